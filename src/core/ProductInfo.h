#pragma once

#include "Version.h"

// Facts about this build and the maker's addresses, kept in one place.
namespace quillmarsh {

inline constexpr const char* kProductName = "Quillmarsh";
inline constexpr const char* kWebSite = "https://www.quillmarsh.example/";
inline constexpr const char* kDonationPage = "https://www.quillmarsh.example/donate";
inline constexpr const char* kHelpPage = "https://www.quillmarsh.example/help";
inline constexpr const char* kDownloadPage = "https://www.quillmarsh.example/download";
inline constexpr const char* kUpdateHost = "www.quillmarsh.example";
inline constexpr unsigned short kUpdatePort = 80;

} // namespace quillmarsh
