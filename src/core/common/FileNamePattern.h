#pragma once

#include "common/PosixPattern.h"

#include <boost/regex.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillmarsh {

// The engine gave up matching a name: the pattern would take too long on it (Boost.Regex bounds the
// work of a match instead of running for ever).
class PatternMatchError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A search pattern of the settings, compiled: the POSIX grammar as std::regex reads it, run by
// Boost.Regex, whose compiler and matcher use no recursion that input can deepen and whose matcher
// bounds its work. Read-only after construction: one pattern may be matched from many threads.
class FileNamePattern {
  public:
    // Throws PatternSyntaxError when the pattern does not compile.
    FileNamePattern(std::wstring_view pattern, PosixGrammar grammar, bool caseSensitive);

    // Whether the whole name matches (not a part of it). Throws PatternMatchError when the engine gives up.
    bool matchesWhole(std::wstring_view name) const;

  private:
    boost::wregex expression;
};

} // namespace quillmarsh
