#pragma once

#include <string>

namespace quillmarsh {

// The settings file carries archive library version 20. The XML of the settings record is the same
// in versions 18 to 20, but the Boost library we link may write or accept only a lower number, so
// the version attribute of the root element is adjusted here and nowhere else.
inline constexpr unsigned kSettingsArchiveVersion = 20;

// Writes kSettingsArchiveVersion into the root element's version attribute of an archive's text.
std::string stampArchiveVersion(std::string xml);

// Prepares an archive's text for the library: a version newer than kSettingsArchiveVersion throws
// boost::archive::archive_exception (unsupported_version); one the library does not know yet but we
// do is lowered to the library's own. Text without a readable version is returned unchanged, for the
// library to report.
std::string acceptArchiveVersion(std::string xml);

} // namespace quillmarsh
