#pragma once

#include <locale>

namespace quillmarsh {

// The locale the user's environment names (LANG, LC_*), read once; the classic locale when the
// environment names one the system does not have.
const std::locale& userLocale();

} // namespace quillmarsh
