#pragma once

#include <boost/regex.hpp>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillmarsh {

// The two POSIX grammars of the settings' patterns.
enum class PosixGrammar {
    Basic,    // \( \) \{ \} and back-references \1 to \9; + ? | ( ) { } are plain characters
    Extended, // ( ) { } | + ?, no back-references
};

// A pattern refused by the grammar or by the length cap; what() says what is wrong and where, in words
// for the user.
class PatternSyntaxError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The engine gave up matching a name: the pattern would take too long on it (Boost.Regex bounds the
// work of a match instead of running for ever).
class PatternMatchError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Longer patterns are refused. Boost.Regex's compiler recurses once per item of some chains (a run of
// "$" in the extended grammar overflowed the stack at 100,000 characters) and its matcher gives up only
// after a number of steps that grows with the square of the pattern's size; this cap keeps the first a
// few hundred frames deep and the second to seconds per name, far beyond any real file-name pattern.
inline constexpr std::size_t kMaxPatternLength = 1024;

// A search pattern of the settings, compiled by Boost.Regex in its POSIX basic or extended grammar
// (case folded by the global locale when case is ignored). Boost's parser refuses groups nested deeper
// than 399 levels and its matcher keeps its backtracking on the heap. Read-only after construction: one
// pattern may be matched from many threads.
class FileNamePattern {
  public:
    // Throws PatternSyntaxError when the pattern does not compile.
    FileNamePattern(std::wstring_view pattern, PosixGrammar grammar, bool caseSensitive);

    // Whether the whole name matches (not a part of it); "^" and "$" hold at the ends of the name only,
    // even when it holds a line break. Throws PatternMatchError when the engine gives up.
    bool matchesWhole(std::wstring_view name) const;

  private:
    // Boost refuses an empty expression; the empty pattern has always matched the empty name alone.
    bool empty;
    boost::wregex expression;
};

} // namespace quillmarsh
