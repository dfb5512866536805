#include "common/FileNamePattern.h"

#include "settings/SettingPatterns.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace quillmarsh;

namespace {

constexpr auto B = PosixGrammar::Basic;
constexpr auto E = PosixGrammar::Extended;

std::string shown(const std::wstring& text) {
    std::string result;
    for (wchar_t c : text.substr(0, 60)) {
        if (c >= 0x20 && c < 0x7F) {
            result += static_cast<char>(c);
        } else {
            result += "\\x{" + std::to_string(static_cast<unsigned>(c)) + "}";
        }
    }
    return text.size() > 60 ? result + "... (" + std::to_string(text.size()) + " characters)" : result;
}

std::wstring repeated(const std::wstring& piece, std::size_t count) {
    std::wstring text;
    for (std::size_t i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

} // namespace

// What a user writes and what it selects: the search patterns read the POSIX basic grammar, the
// no-compression list the extended one, and the whole name must match.
TEST(FileNamePatternTest, PatternsMatchWholeNamesAsUsersExpect) {
    struct Case {
        const wchar_t* pattern;
        PosixGrammar grammar;
        bool caseSensitive;
        const wchar_t* name;
        bool matches;
    };
    const Case cases[] = {
        // The defaults, and the empty exclude pattern that matches no file name.
        {L".*", B, false, L"anything at all.txt", true},
        {L"", B, false, L"a", false},
        {L".+(zip|rar|gz|bz|bz2|ace|aes|cab)", E, false, L"backup.ZIP", true},
        {L".+(zip|rar|gz|bz|bz2|ace|aes|cab)", E, false, L"a.bz2", true},
        {L".+(zip|rar|gz|bz|bz2|ace|aes|cab)", E, false, L"zip", false},
        {L".+(zip|rar|gz|bz|bz2|ace|aes|cab)", E, false, L"zipped.txt", false},
        {L".+(zip|rar)", E, true, L"backup.ZIP", false},
        // The whole name, not a part of it.
        {L"txt", B, false, L"notes.txt", false},
        {L".*\\.txt", B, false, L"notes.txt", true},
        {L".*\\.txt", B, false, L"notes-txt", false},
        // Case folding.
        {L".*\\.aes", B, false, L"secret.AES", true},
        {L".*\\.aes", B, true, L"secret.AES", false},
        {L"[a-c]x", B, false, L"Bx", true},
        {L"[a-c]x", B, true, L"Bx", false},
        {L"\\(a\\)\\1", B, false, L"aA", true},
        {L"\\(a\\)\\1", B, true, L"aA", false},
        // Basic grammar: \( \) group, \{ \} count, \1 refers back; + ? | ( ) { } are plain characters.
        {L"\\(ab\\)*\\.log", B, false, L"ababab.log", true},
        {L"\\(ab\\)*\\.log", B, false, L"aba.log", false},
        {L"img\\{2\\}", B, false, L"imgg", true},
        {L"[0-9]\\{4\\}-.*", B, false, L"2024-report", true},
        {L"[0-9]\\{4\\}-.*", B, false, L"202-report", false},
        {L"a\\{2,\\}", B, false, L"aaaa", true},
        {L"a\\{1,2\\}", B, false, L"aaa", false},
        {L"\\(.*\\)-\\1", B, false, L"copy-copy", true},
        {L"\\(.*\\)-\\1", B, false, L"copy-paste", false},
        {L"a+", B, false, L"a+", true},
        {L"a+", B, false, L"aa", false},
        {L"a|b", B, false, L"a|b", true},
        {L"(a){2}", B, false, L"(a){2}", true},
        // Bracket expressions and classes.
        {L"[[:digit:]]*\\.jpg", B, false, L"0042.jpg", true},
        {L"[[:digit:]]*\\.jpg", B, false, L"x042.jpg", false},
        {L"[[:upper:]].*", B, true, L"Readme", true},
        {L"[[:upper:]].*", B, true, L"readme", false},
        {L"[[:alpha:]_]*", B, true, L"Ab_c", true},
        {L"[^.]*", B, false, L"Makefile", true},
        {L"[^.]*", B, false, L"main.c", false},
        {L"[]a]", B, false, L"]", true},
        {L"[\\.]", B, true, L"\\", true}, // a backslash is plain inside brackets
        // Extended grammar: alternation, groups, + ? and counts.
        {L".*\\.(tar\\.gz|tgz)", E, false, L"src.TAR.GZ", true},
        {L".*\\.(tar\\.gz|tgz)", E, false, L"src.tar", false},
        {L"colou?r", E, false, L"COLOR", true},
        {L"(ab){2}", E, false, L"abab", true},
        {L"a+b", E, false, L"aaab", true},
        {L"(|a)b", E, false, L"b", true},
        // Anchors hold at the ends of the name only; "." matches a line break in a name.
        {L"^a.*$", B, false, L"abc", true},
        {L"a$", B, false, L"a\n", false},
        {L"^b", E, false, L"a\nb", false},
        {L"a.c", B, false, L"a\nc", true},
        // Beyond ASCII, characters stand for themselves; case folds as the programs' locale says.
        {L"\u4e2d.*", E, true, L"\u4e2d\u6587.txt", true},
        {L"\u00e9t\u00e9", B, false, L"\u00e9T\u00e9", true},
    };
    for (const Case& c : cases) {
        const std::string label = shown(c.pattern) + " ~ " + shown(c.name);
        try {
            const FileNamePattern pattern(c.pattern, c.grammar, c.caseSensitive);
            EXPECT_EQ(pattern.matchesWhole(c.name), c.matches) << label;
        } catch (const PatternSyntaxError& error) {
            ADD_FAILURE() << label << " refused: " << error.what();
        }
    }
}

// Invalid, long and deeply nested patterns (std::regex's recursive compiler overflowed the stack from
// about 20,000 levels or 88,000 characters; Boost's compiler recurses on a long run of "$") are
// compiled or refused with a reason, never a crash.
TEST(FileNamePatternTest, InvalidLongAndNestedPatternsAreRefusedCleanly) {
    struct Case {
        std::string label;
        std::wstring pattern;
        PosixGrammar grammar;
        const char* reason; // a part of the refusal's text; nullptr when the pattern compiles
    };
    const std::vector<Case> cases{
        {"unclosed group", L"\\(a", B, "Unmatched marking parenthesis"},
        {"unopened group", L"a)", E, "no corresponding opening parenthesis"},
        {"unclosed bracket", L"[a", B, "Unmatched ["},
        {"unknown class", L"[[:vowel:]]", B, "character class name"},
        {"backwards range", L"[z-a]", B, "character range"},
        {"count not closed", L"a\\{2", B, "Missing }"},
        {"back-reference to no group", L"\\(a\\)\\2", B, "back reference"},
        {"back-reference in the extended grammar", L"(a)\\1", E, "near character"},
        {"repetition of a repetition", L"a**", E, "prior to repetition operator"},
        {"huge count", L"a{99999999999999999999}", E, "near character"},
        {"1,024 characters", std::wstring(1024, L'a'), B, nullptr},
        {"1,025 characters", std::wstring(1025, L'a'), B, "longer than 1024 characters"},
        {"a million characters", repeated(L".*", 500000), B, "longer than 1024 characters"},
        {"a run of 1,024 '$'", repeated(L"$", 1024), E, nullptr},
        {"a run of 100,000 '$'", repeated(L"$", 100000), E, "longer than 1024 characters"},
        {"long alternation", repeated(L"ab|", 341), E, nullptr},
        {"long bracket", L"[" + std::wstring(1022, L'x') + L"]", B, nullptr},
        {"200 nested basic groups", repeated(L"\\(", 200) + L"a" + repeated(L"\\)", 200), B, nullptr},
        {"399 nested extended groups", repeated(L"(", 399) + L"a" + repeated(L")", 399), E, nullptr},
        {"400 nested extended groups", repeated(L"(", 400) + L"a" + repeated(L")", 400), E,
         "Exceeded nested brace limit"},
        {"500 unclosed groups", repeated(L"(", 500), E, "Exceeded nested brace limit"},
        {"300 nested repetitions", repeated(L"(", 300) + L"a" + repeated(L")*", 300), E, nullptr},
    };
    const std::wstring longName(255, L'a');
    for (const Case& c : cases) {
        for (bool caseSensitive : {false, true}) {
            try {
                const FileNamePattern pattern(c.pattern, c.grammar, caseSensitive);
                EXPECT_EQ(c.reason, nullptr) << c.label << " compiled";
                try {
                    pattern.matchesWhole(longName);
                    pattern.matchesWhole(L"b");
                } catch (const PatternMatchError&) {
                    // giving up on a name is a clean outcome
                }
            } catch (const PatternSyntaxError& error) {
                ASSERT_NE(c.reason, nullptr) << c.label << ": " << error.what();
                EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
                    << c.label << ": " << error.what();
            }
        }
    }
}

// Exponential backtracking is bounded: the engine answers or gives up instead of running for ever.
TEST(FileNamePatternTest, CatastrophicBacktrackingGivesUp) {
    for (const wchar_t* text : {L"\\(a*\\)*b", L"\\(\\(a*\\)*\\)*\\1b", L"\\(.*\\)*\\(.*\\)*x"}) {
        const FileNamePattern pattern(text, B, true);
        try {
            EXPECT_FALSE(pattern.matchesWhole(std::wstring(200, L'a'))) << shown(text);
        } catch (const PatternMatchError& error) {
            EXPECT_NE(std::string(error.what()).find("too long"), std::string::npos);
        }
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
        {[](Parameters& p) { p.includeSearchPattern = repeated(L"\\(", 30000); },
         "(setting aes.includeSearchPattern) is not a valid regular expression: it is longer than"},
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
    settings.encryptWithoutCompressionList = L"a|(b";
    EXPECT_NE(settingPatternProblem(settings), std::nullopt);
    settings = Parameters();
    settings.includeSearchPattern = L"a\\{2\\}";
    settings.excludeSearchPattern = L"a{2}|(b)";
    EXPECT_EQ(settingPatternProblem(settings), std::nullopt);
}
