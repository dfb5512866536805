#pragma once

#include "common/FileNamePattern.h"
#include "settings/Parameters.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace quillmarsh {

// A search pattern of the settings does not compile, or could not be matched against a name. what()
// names the setting, the pattern and the reason, in words fit to show the user.
class PatternError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The three patterns of the settings, each compiled as its setting reads it; each throws PatternError.
// aes.includeSearchPattern and aes.excludeSearchPattern: the POSIX basic grammar, case ignored unless
// aes.caseSensitiveSearchMode is on.
FileNamePattern includePattern(const Parameters& settings);
FileNamePattern excludePattern(const Parameters& settings);
// aes.encryptWithoutCompressionList: the POSIX extended grammar, case ignored unless
// aes.caseSensitiveSearchingCompressionMode is on.
FileNamePattern noCompressionPattern(const Parameters& settings);

// What is wrong with the first of the three patterns that does not compile; nullopt when all do.
std::optional<std::string> settingPatternProblem(const Parameters& settings);

// The text of a PatternError for a pattern that could not be matched against a name.
std::string patternMatchProblem(const char* key, const std::wstring& pattern, const std::wstring& name,
                                const PatternMatchError& error);

} // namespace quillmarsh
