#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quillmarsh {

// A set of wide characters kept as sorted, disjoint, non-adjacent closed ranges.
class CodePointSet {
  public:
    using Range = std::pair<std::uint32_t, std::uint32_t>;

    void add(std::uint32_t first, std::uint32_t last);
    void add(std::uint32_t c) { add(c, c); }
    void add(const CodePointSet& other);
    void remove(std::uint32_t first, std::uint32_t last);
    void remove(std::uint32_t c) { remove(c, c); }

    bool contains(std::uint32_t c) const;
    bool empty() const { return ranges.empty(); }
    const std::vector<Range>& members() const { return ranges; }

    // The members as the inside of a bracket expression of Boost.Regex's Perl syntax (characters that
    // are operators there escaped).
    std::wstring bracketBody() const;

  private:
    std::vector<Range> ranges;
};

// One character as a literal of Boost.Regex's Perl syntax outside brackets. Characters are written as
// themselves (its parser handles a long run of \x{...} escapes in quadratic time), operators escaped.
std::wstring regexLiteral(std::uint32_t c);

} // namespace quillmarsh
