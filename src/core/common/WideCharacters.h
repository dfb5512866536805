#pragma once

#include "common/CodePointSet.h"

#include <array>
#include <locale>
#include <string>

namespace quillmarsh {

// What a locale's ctype facet says about wide characters, as sets: the classes and the case mapping
// the C++ standard library's regular expressions use to match a character. The standard library asks
// the facet for each character it matches; the search patterns are compiled into explicit sets of
// characters instead, and these are the sets.
class WideCharacters {
  public:
    // The global C++ locale at the first call (the programs never change it: it is the classic one).
    static const WideCharacters& ofGlobalLocale();

    explicit WideCharacters(const std::locale& locale);

    wchar_t lower(wchar_t c) const { return facet.tolower(c); }
    wchar_t upper(wchar_t c) const { return facet.toupper(c); }
    wchar_t widen(char c) const { return facet.widen(c); }
    char narrow(wchar_t c, char fallback) const { return facet.narrow(c, fallback); }
    bool isDigit(wchar_t c) const { return facet.is(std::ctype_base::digit, c); }

    // The characters c with facet.is(mask, c): those of any class named in the mask.
    CodePointSet members(std::ctype_base::mask mask) const;
    // The characters whose lower case is that of x: what x matches when case is ignored.
    CodePointSet sameLowerCase(wchar_t x) const;
    // The characters whose lower or upper case lies in [first, last]: what the range matches when
    // case is ignored.
    CodePointSet eitherCaseIn(wchar_t first, wchar_t last) const;

  private:
    struct CaseMapping {
        std::uint32_t c;
        wchar_t lower;
        wchar_t upper;
    };

    std::locale locale;
    const std::ctype<wchar_t>& facet;
    // Every character whose lower or upper case differs from itself.
    std::vector<CaseMapping> caseChanging;
    // The members of each single bit of ctype_base::mask.
    std::array<CodePointSet, 8 * sizeof(std::ctype_base::mask)> bitMembers;
};

} // namespace quillmarsh
