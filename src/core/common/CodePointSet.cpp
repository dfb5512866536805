#include "common/CodePointSet.h"

#include <algorithm>
#include <cwchar>

namespace quillmarsh {

namespace {

std::wstring escapedIf(std::uint32_t c, const wchar_t* operators) {
    const auto character = static_cast<wchar_t>(c);
    if (character != L'\0' && std::wcschr(operators, character) != nullptr) {
        return std::wstring{L'\\', character};
    }
    return std::wstring(1, character);
}

std::wstring inBracket(std::uint32_t c) {
    return escapedIf(c, L"]\\^-[");
}

} // namespace

std::wstring regexLiteral(std::uint32_t c) {
    return escapedIf(c, L".[]{}()\\*+?|^$#");
}

void CodePointSet::add(std::uint32_t first, std::uint32_t last) {
    if (first > last) {
        return;
    }
    // The ranges that overlap [first, last] or touch it merge with it (written so nothing wraps).
    auto begin =
        std::lower_bound(ranges.begin(), ranges.end(), first,
                         [](const Range& range, std::uint32_t c) { return c != 0 && range.second < c - 1; });
    auto end = begin;
    while (end != ranges.end() && (end->first <= last || end->first - 1 == last)) {
        first = std::min(first, end->first);
        last = std::max(last, end->second);
        ++end;
    }
    begin = ranges.erase(begin, end);
    ranges.insert(begin, Range{first, last});
}

void CodePointSet::add(const CodePointSet& other) {
    for (const Range& range : other.ranges) {
        add(range.first, range.second);
    }
}

void CodePointSet::remove(std::uint32_t first, std::uint32_t last) {
    if (first > last) {
        return;
    }
    std::vector<Range> kept;
    kept.reserve(ranges.size() + 1);
    for (const Range& range : ranges) {
        if (range.second < first || range.first > last) {
            kept.push_back(range);
            continue;
        }
        if (range.first < first) {
            kept.emplace_back(range.first, first - 1);
        }
        if (range.second > last) {
            kept.emplace_back(last + 1, range.second);
        }
    }
    ranges = std::move(kept);
}

bool CodePointSet::contains(std::uint32_t c) const {
    auto at = std::lower_bound(ranges.begin(), ranges.end(), c,
                               [](const Range& range, std::uint32_t value) { return range.second < value; });
    return at != ranges.end() && at->first <= c;
}

std::wstring CodePointSet::bracketBody() const {
    std::wstring body;
    for (const Range& range : ranges) {
        body += inBracket(range.first);
        if (range.second != range.first) {
            body += L'-';
            body += inBracket(range.second);
        }
    }
    return body;
}

} // namespace quillmarsh
