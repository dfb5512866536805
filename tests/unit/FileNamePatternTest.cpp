#include "common/FileNamePattern.h"

#include "common/WideCharacters.h"
#include "settings/SettingPatterns.h"

#include <chrono>
#include <gtest/gtest.h>
#include <random>
#include <regex>
#include <string>
#include <vector>

using namespace quillmarsh;

namespace {

// The settings' patterns used to be compiled by std::regex (basic grammar for the search patterns,
// extended for the no-compression list, icase when case is ignored) and matched with regex_match.
// The tests below hold the engine that replaced it to std::regex's answers: the standard library
// is built into this test exactly as it was into the programs.
std::regex_constants::syntax_option_type standardFlags(PosixGrammar grammar, bool caseSensitive) {
    auto flags =
        grammar == PosixGrammar::Basic ? std::regex_constants::basic : std::regex_constants::extended;
    if (!caseSensitive) {
        flags |= std::regex_constants::icase;
    }
    return flags;
}

// std::regex's verdict: nullopt when it refuses the pattern, else whether each name matches.
std::optional<std::vector<bool>> standardAnswers(const std::wstring& pattern, PosixGrammar grammar,
                                                 bool caseSensitive, const std::vector<std::wstring>& names) {
    std::wregex expression;
    try {
        expression.assign(pattern, standardFlags(grammar, caseSensitive));
    } catch (const std::regex_error&) {
        return std::nullopt;
    }
    std::vector<bool> answers;
    for (const auto& name : names) {
        answers.push_back(std::regex_match(name, expression, std::regex_constants::match_any));
    }
    return answers;
}

std::optional<std::vector<bool>> ourAnswers(const std::wstring& pattern, PosixGrammar grammar,
                                            bool caseSensitive, const std::vector<std::wstring>& names) {
    std::optional<FileNamePattern> compiled;
    try {
        compiled.emplace(pattern, grammar, caseSensitive);
    } catch (const PatternSyntaxError&) {
        return std::nullopt;
    }
    std::vector<bool> answers;
    for (const auto& name : names) {
        answers.push_back(compiled->matchesWhole(name));
    }
    return answers;
}

std::string shown(const std::wstring& text) {
    std::string result;
    for (wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            result += static_cast<char>(c);
        } else {
            result += "\\x{" + std::to_string(static_cast<unsigned>(c)) + "}";
        }
    }
    return result;
}

struct MatchCase {
    const wchar_t* pattern;
    PosixGrammar grammar;
    bool caseSensitive;
    const wchar_t* name;
    bool matches;
};

constexpr auto B = PosixGrammar::Basic;
constexpr auto E = PosixGrammar::Extended;

} // namespace

// Each setting's syntax and matching, case by case, as the programs have always read them.
TEST(FileNamePatternTest, TableOfPatternsAndNames) {
    const std::vector<MatchCase> cases{
        // The whole name must match; the defaults.
        {L".*", B, false, L"anything at all.txt", true},
        {L"txt", B, false, L"notes.txt", false},
        {L".*\\.aes", B, false, L"secret.AES", true},
        {L".*\\.aes", B, true, L"secret.AES", false},
        {L".+(zip|rar|gz|bz|bz2|ace|aes|cab)", E, false, L"backup.ZIP", true},
        {L".+(zip|rar|gz|bz|bz2|ace|aes|cab)", E, false, L"zip", false},
        {L".+(zip|rar|gz|bz|bz2|ace|aes|cab)", E, false, L"zipped.txt", false},
        {L"", B, false, L"a", false},
        // Basic grammar: + ? | ( ) { } are plain characters, \( \) \{ \} are operators.
        {L"a+", B, false, L"a+", true},
        {L"a+", B, false, L"aa", false},
        {L"a?", B, false, L"a?", true},
        {L"a|b", B, false, L"a|b", true},
        {L"(a)", B, false, L"(a)", true},
        {L"a{2}", B, false, L"a{2}", true},
        {L"a\\{2\\}", B, false, L"aa", true},
        {L"a\\{2,\\}", B, false, L"aaaa", true},
        {L"a\\{1,2\\}", B, false, L"aaa", false},
        {L"\\(ab\\)*", B, false, L"ababab", true},
        {L"\\(a*\\)b\\1", B, false, L"aabaa", true},
        {L"\\(a*\\)b\\1", B, false, L"aaba", false},
        {L"\\(a\\)\\1", B, false, L"aA", true},
        {L"\\(a\\)\\1", B, true, L"aA", false},
        {L"\\(a\\)*x\\1", B, false, L"x", false}, // a group that took no part matches nothing
        {L"*a", B, false, L"*a", false},          // refused, so it matches nothing (see below)
        // Extended grammar.
        {L"a+", E, false, L"aaa", true},
        {L"colou?r", E, false, L"COLOR", true},
        {L"a|b", E, false, L"b", true},
        {L"(ab){2}", E, false, L"abab", true},
        {L"a{2}{3}", E, false, L"aaaaaa", true},
        {L"a**", E, false, L"aaa", true},
        {L"(|a)b", E, false, L"b", true},
        // Anchors hold at the ends of the name only, wherever they stand.
        {L"^a.*$", B, false, L"abc", true},
        {L"a^b", B, false, L"a^b", false},
        {L"a$b", E, false, L"a$b", false},
        {L"a.c", B, false, L"a\nc", true}, // names may hold line breaks: "." matches them
        // Bracket expressions.
        {L"[]a]", B, false, L"]", true},
        {L"[^]a]", B, false, L"b", true},
        {L"[a-c]x", B, false, L"Bx", true},
        {L"[a-c]x", B, true, L"Bx", false},
        {L"[Z-a]", B, false, L"z", true}, // either case of the character lies in the range
        {L"[Z-a]", B, true, L"z", false},
        {L"[[:upper:]]", B, false, L"q", true}, // ignoring case, upper and lower are all letters
        {L"[[:upper:]]", B, true, L"q", false},
        {L"[[:ALPHA:]_]*", B, true, L"Ab_c", true},
        {L"[[:w:]]*", B, true, L"a_1", true},
        {L"[[:blank:]]", B, true, L"\v", false},
        {L"[[.hyphen.]a]", B, true, L"-", true},
        {L"[[=a=]]", B, true, L"A", true}, // equivalence classes compare lower-case characters
        {L"[a-]", B, true, L"-", true},
        {L"[--0]", B, true, L"/", true},
        {L"[\\.]", B, true, L"\\", true}, // a backslash is plain inside brackets
        {L"[^a]", B, true, L"\n", true},
        // Characters beyond ASCII fold only as the locale says (the classic locale folds ASCII alone).
        {L"\u00e9t\u00e9", B, false, L"\u00c9T\u00c9", false},
        {L"\u00e9t\u00e9", B, false, L"\u00e9T\u00e9", true},
        {L"\u4e2d.*", E, true, L"\u4e2d\u6587.txt", true},
    };
    for (const MatchCase& c : cases) {
        const std::vector<std::wstring> names{c.name};
        const auto standard = standardAnswers(c.pattern, c.grammar, c.caseSensitive, names);
        const auto ours = ourAnswers(c.pattern, c.grammar, c.caseSensitive, names);
        const std::string label = shown(c.pattern) + " ~ " + shown(c.name);
        EXPECT_EQ(ours.has_value(), standard.has_value()) << label;
        EXPECT_EQ(ours.value_or(std::vector<bool>{false}).front(), c.matches) << label;
        EXPECT_EQ(standard.value_or(std::vector<bool>{false}).front(), c.matches) << label << " (std::regex)";
    }
}

// Thousands of random patterns made of the grammars' special characters, against names made of the
// same characters: the new engine refuses exactly what std::regex refuses and matches exactly what it
// matches.
TEST(FileNamePatternTest, RandomPatternsMeanWhatStdRegexMeant) {
    const std::vector<std::wstring> basicPieces{
        L"a",      L"b",         L"A",     L".",     L"*",   L"[",         L"]",         L"^",
        L"$",      L"\\",        L"\\(",   L"\\)",   L"\\{", L"\\}",       L"1",         L"2",
        L",",      L"-",         L"\\1",   L"\\2",   L"\\.", L"\\*",       L"(",         L")",
        L"{",      L"}",         L"+",     L"?",     L"|",   L"[:alpha:]", L"_",         L"\u00e9",
        L"\u00c9", L"[:upper:]", L"[.a.]", L"[=a=]", L"[^",  L"\\{1\\}",   L"\\{0,2\\}", L"\\w"};
    const std::vector<std::wstring> extendedPieces{
        L"a",      L"b",         L"A",         L".",     L"*",     L"[",   L"]",     L"^",    L"$", L"\\",
        L"(",      L")",         L"{",         L"}",     L"1",     L"2",   L",",     L"-",    L"|", L"+",
        L"?",      L"\\(",       L"\\.",       L"\\|",   L"\\1",   L"{1}", L"{0,2}", L"{2,}", L"_", L"\u00e9",
        L"\u00c9", L"[:alpha:]", L"[:lower:]", L"[.a.]", L"[=A=]", L"[^",  L"\\}",   L"[:w:]"};
    const std::wstring nameCharacters = L"abAB._-1\u00e9\u00c9\n]{}()+";

    std::mt19937 random(20240611);
    auto randomName = [&] {
        std::wstring name;
        const std::size_t length = random() % 6;
        for (std::size_t i = 0; i < length; ++i) {
            name += nameCharacters[random() % nameCharacters.size()];
        }
        return name;
    };
    std::size_t valid = 0;
    std::size_t refused = 0;
    for (PosixGrammar grammar : {B, E}) {
        const auto& pieces = grammar == B ? basicPieces : extendedPieces;
        for (bool caseSensitive : {false, true}) {
            for (int round = 0; round < 1500; ++round) {
                std::wstring pattern;
                const std::size_t length = 1 + random() % 7;
                for (std::size_t i = 0; i < length; ++i) {
                    pattern += pieces[random() % pieces.size()];
                }
                std::vector<std::wstring> names{L"", pattern};
                for (int n = 0; n < 12; ++n) {
                    names.push_back(randomName());
                }
                const auto standard = standardAnswers(pattern, grammar, caseSensitive, names);
                const auto ours = ourAnswers(pattern, grammar, caseSensitive, names);
                ASSERT_EQ(ours.has_value(), standard.has_value())
                    << shown(pattern) << (grammar == B ? " basic" : " extended")
                    << (caseSensitive ? "" : " icase");
                if (!standard) {
                    ++refused;
                    continue;
                }
                ++valid;
                for (std::size_t n = 0; n < names.size(); ++n) {
                    ASSERT_EQ((*ours)[n], (*standard)[n])
                        << shown(pattern) << " ~ " << shown(names[n])
                        << (grammar == B ? " basic" : " extended") << (caseSensitive ? "" : " icase");
                }
            }
        }
    }
    // Both outcomes were exercised plentifully.
    EXPECT_GT(valid, 1000u);
    EXPECT_GT(refused, 1000u);
}

// Patterns that crash or hang std::regex (its compiler and matcher recurse per character and per
// level, and it copies repetitions): each is compiled or refused with a reason, and a compiled one
// matches or gives up on a name, quickly and without a crash.
TEST(FileNamePatternTest, HostilePatternsAreCompiledOrRefusedCleanly) {
    struct Case {
        std::string label;
        std::wstring pattern;
        PosixGrammar grammar;
        bool compiles;
        const char* reason; // a part of the refusal's text
    };
    auto repeated = [](const std::wstring& piece, std::size_t count) {
        std::wstring text;
        for (std::size_t i = 0; i < count; ++i) {
            text += piece;
        }
        return text;
    };
    const std::vector<Case> cases{
        {"88,000 plain characters", std::wstring(88000, L'a'), B, true, nullptr},
        {"200,000 plain characters", std::wstring(200000, L'a'), B, false, "too complex"},
        {"1,000,000 dots and stars", repeated(L".*", 500000), B, false, "too complex"},
        {"20,000 nested basic groups", repeated(L"\\(", 20000) + L"a" + repeated(L"\\)", 20000), B, false,
         "nested more than"},
        {"20,000 nested extended groups", repeated(L"(", 20000) + L"a" + repeated(L")", 20000), E, false,
         "nested more than"},
        {"20,000 unclosed groups", repeated(L"(", 20000), E, false, "nested more than"},
        {"140 nested groups", repeated(L"(", 140) + L"a" + repeated(L")", 140), E, true, nullptr},
        {"10,000 stacked stars", L"a" + std::wstring(10000, L'*'), E, false, "nested more than"},
        {"repetition of a repetition", L"\\(a\\{1000\\}\\)\\{1000\\}", B, false, "too complex"},
        {"huge count", L"a{99999999999999999999}", E, false, "too complex"},
        {"huge range", L"a{0,4294967296}", E, false, "too complex"},
        {"long bracket", L"[" + std::wstring(300000, L'x') + L"]", B, true, nullptr},
        {"long alternation", repeated(L"ab|", 10000) + L"c", E, true, nullptr},
        {"too long an alternation", repeated(L"ab|", 20000) + L"c", E, false, "too complex"},
        {"unclosed bracket", L"[" + std::wstring(100000, L'a'), B, false, "is not closed"},
        {"unclosed class", L"[[:alpha", B, false, "is not closed"},
        {"unknown class", L"[[:vowel:]]", B, false, "[:vowel:] at character 2 is unknown"},
        {"backwards range", L"[z-a]", B, false, "runs backwards"},
        {"escape of an ordinary character", L"\\w+", B, false, "\\w at character 1 is not an escape"},
        {"back-reference in the extended grammar", L"(a)\\1", E, false, "not an escape"},
        {"back-reference to no group", L"\\(a\\)\\2", B, false, "does not exist"},
        {"back-reference inside its group", L"\\(a\\1\\)", B, false, "not closed yet"},
        {"nothing to repeat", L"*a", B, false, "nothing to repeat"},
        {"unmatched closing group", L"a)", E, false, "was never opened"},
        {"count not closed", L"a\\{2", B, false, "is not closed"},
        {"backslash at the end", L"a\\", B, false, "escapes nothing"},
        {"NUL character", std::wstring(L"a\0b", 3), B, false, "NUL"},
    };
    const std::wstring longName(255, L'a');
    for (const Case& c : cases) {
        try {
            FileNamePattern pattern(c.pattern, c.grammar, false);
            EXPECT_TRUE(c.compiles) << c.label;
            const auto started = std::chrono::steady_clock::now();
            try {
                pattern.matchesWhole(longName);
                pattern.matchesWhole(L"b");
            } catch (const PatternMatchError&) {
                // giving up on a name is a clean outcome
            }
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << c.label;
        } catch (const PatternSyntaxError& error) {
            EXPECT_FALSE(c.compiles) << c.label << ": " << error.what();
            if (c.reason != nullptr) {
                EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
                    << c.label << ": " << error.what();
            }
        }
    }
}

// Exponential backtracking is bounded: the engine gives up instead of running for ever.
TEST(FileNamePatternTest, CatastrophicBacktrackingGivesUp) {
    for (const wchar_t* text : {L"\\(a*\\)*b", L"\\(\\(a*\\)*\\)*\\1b", L"\\(.*\\)*\\(.*\\)*x"}) {
        FileNamePattern pattern(text, B, true);
        try {
            EXPECT_FALSE(pattern.matchesWhole(std::wstring(200, L'a'))) << shown(text);
        } catch (const PatternMatchError& error) {
            EXPECT_NE(std::string(error.what()).find("too long"), std::string::npos);
        }
    }
}

// The programs compile patterns in the classic locale, whose tables are built from ASCII alone: asking
// the locale about every code point gives the same classes and the same case mapping.
TEST(FileNamePatternTest, ClassicLocaleClassifiesAndFoldsAsciiOnly) {
    const std::locale classic = std::locale::classic();
    const auto& facet = std::use_facet<std::ctype<wchar_t>>(classic);
    const WideCharacters table(classic);
    const std::ctype_base::mask classes[] = {
        std::ctype_base::space,  std::ctype_base::print, std::ctype_base::cntrl, std::ctype_base::upper,
        std::ctype_base::lower,  std::ctype_base::alpha, std::ctype_base::digit, std::ctype_base::punct,
        std::ctype_base::xdigit, std::ctype_base::blank, std::ctype_base::alnum, std::ctype_base::graph};
    for (std::ctype_base::mask mask : classes) {
        const CodePointSet members = table.members(mask);
        for (wchar_t c = 0; c <= 0x10FFFF; c += (c < 0x3000 ? 1 : 7)) {
            ASSERT_EQ(members.contains(static_cast<std::uint32_t>(c)), facet.is(mask, c))
                << mask << " " << static_cast<int>(c);
        }
    }
    for (wchar_t c = 0x80; c <= 0x10FFFF; ++c) {
        ASSERT_EQ(facet.tolower(c), c);
        ASSERT_EQ(facet.toupper(c), c);
    }
    for (wchar_t c = 0; c <= 0x7F; ++c) {
        CodePointSet expected;
        for (wchar_t d = 0; d <= 0x7F; ++d) {
            if (facet.tolower(d) == facet.tolower(c)) {
                expected.add(static_cast<std::uint32_t>(d));
            }
        }
        EXPECT_EQ(table.sameLowerCase(c).members(), expected.members()) << static_cast<int>(c);
    }
}

TEST(SettingPatternsTest, RefusalsNameTheSettingAndThePattern) {
    struct Case {
        void (*spoil)(Parameters&);
        const char* named;
    };
    const Case cases[] = {
        {[](Parameters& p) { p.includeSearchPattern = L"[a"; },
         "include search pattern '[a' (setting aes.includeSearchPattern)"},
        {[](Parameters& p) { p.excludeSearchPattern = L"\\(x"; },
         "exclude search pattern '\\(x' (setting aes.excludeSearchPattern)"},
        {[](Parameters& p) { p.encryptWithoutCompressionList = L".+(zip"; },
         "no-compression pattern '.+(zip' (setting aes.encryptWithoutCompressionList)"},
        {[](Parameters& p) {
             for (int i = 0; i < 30000; ++i) {
                 p.includeSearchPattern += L"\\(";
             }
         },
         "(setting aes.includeSearchPattern) is not a valid regular expression: groups and repetitions"},
    };
    EXPECT_EQ(settingPatternProblem(Parameters()), std::nullopt);
    for (const Case& c : cases) {
        Parameters settings;
        c.spoil(settings);
        const auto problem = settingPatternProblem(settings);
        ASSERT_TRUE(problem.has_value()) << c.named;
        EXPECT_NE(problem->find(c.named), std::string::npos) << *problem;
        EXPECT_LT(problem->size(), 400u) << "a long pattern is cut in the message";
    }
    // The no-compression list reads the extended grammar, the search patterns the basic one.
    Parameters settings;
    settings.encryptWithoutCompressionList = L"a\\{2\\}";
    EXPECT_NE(settingPatternProblem(settings), std::nullopt);
    settings = Parameters();
    settings.includeSearchPattern = L"a\\{2\\}";
    settings.excludeSearchPattern = L"a{2}|(b)";
    EXPECT_EQ(settingPatternProblem(settings), std::nullopt);
}
