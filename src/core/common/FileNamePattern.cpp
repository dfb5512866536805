#include "common/FileNamePattern.h"

namespace quillmarsh {

namespace {

boost::regex_constants::syntax_option_type syntaxFor(PosixGrammar grammar, bool caseSensitive) {
    boost::regex_constants::syntax_option_type flags =
        grammar == PosixGrammar::Basic ? boost::regex_constants::basic : boost::regex_constants::extended;
    if (!caseSensitive) {
        flags |= boost::regex_constants::icase;
    }
    return flags;
}

// Boost's message without the copy of the pattern it appends, then where the problem was found.
std::string reasonOf(const boost::regex_error& error) {
    std::string reason = error.what();
    const std::size_t copy = reason.find("  The error occurred");
    if (copy != std::string::npos) {
        reason.erase(copy);
    }
    if (!reason.empty() && reason.back() == '.') {
        reason.pop_back();
    }
    return reason + " (near character " + std::to_string(error.position() + 1) + ")";
}

} // namespace

FileNamePattern::FileNamePattern(std::wstring_view pattern, PosixGrammar grammar, bool caseSensitive)
    : empty(pattern.empty()) {
    if (empty) {
        return;
    }
    if (pattern.size() > kMaxPatternLength) {
        throw PatternSyntaxError("it is longer than " + std::to_string(kMaxPatternLength) + " characters");
    }
    try {
        expression.assign(pattern.begin(), pattern.end(), syntaxFor(grammar, caseSensitive));
    } catch (const boost::regex_error& error) {
        throw PatternSyntaxError(reasonOf(error));
    }
}

bool FileNamePattern::matchesWhole(std::wstring_view name) const {
    if (empty) {
        return name.empty();
    }
    try {
        return boost::regex_match(name.begin(), name.end(), expression,
                                  boost::regex_constants::match_single_line);
    } catch (const std::runtime_error&) {
        throw PatternMatchError("matching it against this name would take too long");
    }
}

} // namespace quillmarsh
