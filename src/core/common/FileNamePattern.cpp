#include "common/FileNamePattern.h"

namespace quillmarsh {

FileNamePattern::FileNamePattern(std::wstring_view pattern, PosixGrammar grammar, bool caseSensitive) {
    const std::wstring translated = translatePosixPattern(pattern, grammar, !caseSensitive);
    try {
        expression.assign(translated, boost::regex_constants::perl);
    } catch (const boost::regex_error&) {
        // The rewrite stays inside the engine's limits; this is a last line of defence.
        throw PatternSyntaxError("the pattern is too complex for the regular-expression engine");
    }
}

bool FileNamePattern::matchesWhole(std::wstring_view name) const {
    try {
        return boost::regex_match(name.begin(), name.end(), expression);
    } catch (const std::runtime_error&) {
        throw PatternMatchError("matching it against this name would take too long");
    }
}

} // namespace quillmarsh
