#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillmarsh {

// The two grammars of the settings' patterns, as the C++ standard library reads them.
enum class PosixGrammar {
    Basic,    // std::regex_constants::basic: \( \) \{ \} and back-references \1 to \9
    Extended, // std::regex_constants::extended: ( ) { } | + ?, no back-references
};

// A pattern refused by the grammar, or too large or too deeply nested for the engine; what() says
// what is wrong and where, in words for the user.
class PatternSyntaxError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Groups and repetitions nested deeper than this are refused: the engine's compiler is bounded by it.
inline constexpr std::size_t kMaxPatternNesting = 150;
// The standard library refuses an expression that needs more states than this; so does the rewrite.
inline constexpr std::uint64_t kMaxPatternStates = 100000;

// Rewrites a pattern of the POSIX basic or extended grammar, exactly as the C++ standard library's
// std::regex reads it (an escaped ordinary character is an error there), into the Perl syntax of
// Boost.Regex with the same meaning for a match of a whole name:
// - every literal character stands for itself (escaped when it is an operator of the Perl syntax), and
//   when case is ignored becomes the set of characters with the same lower case, as std::regex folds;
// - every bracket expression and "." becomes an explicit set of characters, computed from the global
//   locale's classes and case mapping as std::regex computes them;
// - "^" and "$" become \A and \z (anchors at the ends of the name only, wherever they stand);
// - each repetition wraps what it repeats in (?:...), so stacked repetitions keep their meaning;
// - a back-reference to a group that took part in no match fails, as in std::regex.
// Throws PatternSyntaxError for the patterns std::regex refuses, and for those nested deeper than
// kMaxPatternNesting levels.
std::wstring translatePosixPattern(std::wstring_view pattern, PosixGrammar grammar, bool ignoreCase);

} // namespace quillmarsh
