#include "settings/SettingPatterns.h"

#include "platform/TextConversion.h"

namespace quillmarsh {

namespace {

struct PatternSetting {
    const char* key;
    const char* description;
    PosixGrammar grammar;
};

constexpr PatternSetting kInclude{"aes.includeSearchPattern", "include search pattern", PosixGrammar::Basic};
constexpr PatternSetting kExclude{"aes.excludeSearchPattern", "exclude search pattern", PosixGrammar::Basic};
constexpr PatternSetting kNoCompression{"aes.encryptWithoutCompressionList", "no-compression pattern",
                                        PosixGrammar::Extended};

// The text of a pattern or a name in a message: a long one is cut, so the reason stays readable.
// Bytes that were not UTF-8 show as replacement characters, so the message itself is valid UTF-8.
std::string excerpt(const std::wstring& text) {
    constexpr std::size_t kShown = 80;
    std::wstring shown = text.substr(0, kShown);
    for (wchar_t& c : shown) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
    }
    if (text.size() <= kShown) {
        return narrow(shown);
    }
    return narrow(shown) + "... (" + std::to_string(text.size()) + " characters)";
}

FileNamePattern compile(const PatternSetting& setting, const std::wstring& pattern, bool caseSensitive) {
    try {
        return FileNamePattern(pattern, setting.grammar, caseSensitive);
    } catch (const PatternSyntaxError& error) {
        throw PatternError(std::string("The ") + setting.description + " '" + excerpt(pattern) +
                           "' (setting " + setting.key +
                           ") is not a valid regular expression: " + error.what());
    }
}

} // namespace

FileNamePattern includePattern(const Parameters& settings) {
    return compile(kInclude, settings.includeSearchPattern, settings.caseSensitiveSearchMode);
}

FileNamePattern excludePattern(const Parameters& settings) {
    return compile(kExclude, settings.excludeSearchPattern, settings.caseSensitiveSearchMode);
}

FileNamePattern noCompressionPattern(const Parameters& settings) {
    return compile(kNoCompression, settings.encryptWithoutCompressionList,
                   settings.caseSensitiveSearchingCompressionMode);
}

std::optional<std::string> settingPatternProblem(const Parameters& settings) {
    try {
        includePattern(settings);
        excludePattern(settings);
        noCompressionPattern(settings);
    } catch (const PatternError& error) {
        return error.what();
    }
    return std::nullopt;
}

std::string patternMatchProblem(const char* key, const std::wstring& pattern, const std::wstring& name,
                                const PatternMatchError& error) {
    return std::string("The pattern '") + excerpt(pattern) + "' (setting " + key +
           ") could not be matched against '" + excerpt(name) + "': " + error.what();
}

} // namespace quillmarsh
