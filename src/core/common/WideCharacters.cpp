#include "common/WideCharacters.h"

#include <algorithm>
#include <vector>

namespace quillmarsh {

namespace {

// The wide characters a name can hold: Unicode's code points (a name's undecodable bytes are kept as
// lone surrogates, which lie inside this range).
constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

// The classic locale classifies and maps the case of ASCII characters only (a unit test checks this
// against the whole range), so its tables are built from ASCII; any other locale is asked about every
// code point.
std::uint32_t lastCharacterToAsk(const std::locale& locale) {
    return locale == std::locale::classic() ? 0x7F : kLastCodePoint;
}

} // namespace

const WideCharacters& WideCharacters::ofGlobalLocale() {
    static const WideCharacters characters{std::locale()};
    return characters;
}

WideCharacters::WideCharacters(const std::locale& chosen)
    : locale(chosen), facet(std::use_facet<std::ctype<wchar_t>>(locale)) {
    // The facet's array forms answer for many characters in one call.
    constexpr std::uint32_t kChunk = 4096;
    std::vector<wchar_t> characters(kChunk);
    std::vector<wchar_t> lowered(kChunk);
    std::vector<wchar_t> raised(kChunk);
    std::vector<std::ctype_base::mask> masks(kChunk);
    const std::uint32_t last = lastCharacterToAsk(locale);
    for (std::uint32_t first = 0; first <= last; first += kChunk) {
        const std::uint32_t count = std::min(kChunk, last - first + 1);
        for (std::uint32_t i = 0; i < count; ++i) {
            characters[i] = static_cast<wchar_t>(first + i);
        }
        const wchar_t* begin = characters.data();
        const wchar_t* end = begin + count;
        std::copy(begin, end, lowered.begin());
        std::copy(begin, end, raised.begin());
        facet.tolower(lowered.data(), lowered.data() + count);
        facet.toupper(raised.data(), raised.data() + count);
        facet.is(begin, end, masks.data());
        for (std::uint32_t i = 0; i < count; ++i) {
            if (lowered[i] != characters[i] || raised[i] != characters[i]) {
                caseChanging.push_back({first + i, lowered[i], raised[i]});
            }
            for (std::size_t bit = 0; bit < bitMembers.size(); ++bit) {
                if ((static_cast<unsigned>(masks[i]) >> bit) & 1U) {
                    bitMembers[bit].add(first + i);
                }
            }
        }
    }
}

CodePointSet WideCharacters::members(std::ctype_base::mask mask) const {
    CodePointSet set;
    for (std::size_t bit = 0; bit < bitMembers.size(); ++bit) {
        if ((static_cast<unsigned>(mask) >> bit) & 1U) {
            set.add(bitMembers[bit]);
        }
    }
    return set;
}

CodePointSet WideCharacters::sameLowerCase(wchar_t x) const {
    const wchar_t lowered = lower(x);
    CodePointSet set;
    // A character outside the case-changing ones is its own lower case.
    for (wchar_t candidate : {x, lowered}) {
        if (lower(candidate) == lowered) {
            set.add(static_cast<std::uint32_t>(candidate));
        }
    }
    for (const CaseMapping& mapping : caseChanging) {
        if (mapping.lower == lowered) {
            set.add(mapping.c);
        }
    }
    return set;
}

CodePointSet WideCharacters::eitherCaseIn(wchar_t first, wchar_t last) const {
    // Characters whose case never changes are in the set exactly when they are in the range.
    CodePointSet set;
    set.add(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last));
    for (const CaseMapping& mapping : caseChanging) {
        const bool inRange = (first <= mapping.lower && mapping.lower <= last) ||
                             (first <= mapping.upper && mapping.upper <= last);
        if (inRange) {
            set.add(mapping.c);
        } else {
            set.remove(mapping.c);
        }
    }
    return set;
}

} // namespace quillmarsh
