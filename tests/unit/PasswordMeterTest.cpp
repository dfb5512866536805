#include "meter/PasswordMeter.h"

#include <gtest/gtest.h>
#include <locale>
#include <string>
#include <vector>

using namespace quillmarsh;

namespace {

PasswordMeter meterFor(const std::string& password) {
    PasswordMeter meter;
    meter.evaluate(password, std::locale::classic());
    meter.describe();
    return meter;
}

struct ScoreCase {
    std::string password;
    std::int64_t score;
    std::string label;
};

// Scores worked out by hand from the rule (s = running score):
//  ""             nothing counts: 0.
//  "abc"          3*4 = 12; letters only -3 -> 9; 2 lower pairs -4 -> 5; "abc" -3 -> 2.
//  "CBA"          as "abc": sequences are searched in lower case and backwards too -> 2.
//  "xyz"          12 - 3 - 4 = 5; "xyz" is the untested last window.
//  "./:"          3*4 + 3 symbols*6 + 1 middle*2 = 32; symbol window "./:" -3 -> 29.
//  "aa"           8 - 2 (letters only) - 2 (one lower pair) = 4; repeats: j=0 adds 2/1, R=1, /1 -> 2;
//                 j=1 adds 2 -> 4, R=2 = n so no division; ceil(4) = 4 -> 0.
//  "a1a1"         16 + middle "1"(i=1) *2 = 18; lower 2<4: +(4-2)*2 -> 22; digits: +2*4 -> 30;
//                 repeats: j=0 +4/2 -> 2, /3 -> 0.667; j=1 +2 -> 2.667, /2 -> 1.333;
//                 j=2 +2 -> 3.333, /1; j=3 +2 -> 5.333 (R = n); ceil -> 6 -> 24.
//  "Zebra7!Q"     n=8, 2 upper, 4 lower, 1 digit, 1 symbol, middle 2 ("7", "!"):
//                 32 + 6 + 4 = 42; +(8-2)*2 = 54; +(8-4)*2 = 62; +1*4 = 66; all 5 requirements +10 = 76;
//                 3 lower pairs ("eb", "br", "ra") -6 -> 70; no sequences, no repeats.
//  "K9#m$Lp2&vQ!" n=12, 3 upper, 3 lower, 2 digits, 4 symbols, middle 5 ("9#$2&"):
//                 48 + 24 + 10 = 82; +(12-3)*2 = 100; +(12-3)*2 = 118; +2*4 = 126; +5*2 = 136.
const std::vector<ScoreCase> kScoreCases = {
    {"", 0, "Very weak (0)"},    {"abc", 2, "Very weak (3)"},    {"CBA", 2, "Very weak (3)"},
    {"xyz", 5, "Very weak (3)"}, {"./:", 29, "Weak (3)"},        {"aa", 0, "Very weak (2)"},
    {"a1a1", 24, "Weak (4)"},    {"Zebra7!Q", 70, "Strong (8)"}, {"K9#m$Lp2&vQ!", 136, "Very strong (12)"},
};

} // namespace

TEST(PasswordMeterTest, ScoresAndLabels) {
    for (const auto& c : kScoreCases) {
        const PasswordMeter meter = meterFor(c.password);
        EXPECT_EQ(meter.score, c.score) << c.password;
        EXPECT_EQ(meter.label, c.label) << c.password;
        EXPECT_EQ(meter.password, c.password);
    }
}

TEST(PasswordMeterTest, EvaluatingAgainStartsAfresh) {
    PasswordMeter meter;
    meter.evaluate("aaaaaaa", std::locale::classic());
    meter.evaluate("Zebra7!Q", std::locale::classic());
    EXPECT_EQ(meter.score, 70);
    EXPECT_EQ(meter.lower, 4u);
}

TEST(PasswordMeterTest, SevenEqualLowerCaseLettersScoreBelowZero) {
    const PasswordMeter meter = meterFor("aaaaaaa");
    EXPECT_LT(meter.score, 0);
    EXPECT_EQ(meter.consecutiveLower, 6u);
    EXPECT_EQ(meter.repeatDeduction, 59); // the single-precision sum ends at 58.21...
    EXPECT_EQ(meter.label, "Very weak (7)");
}

TEST(PasswordMeterTest, CountersOfAMixedPassword) {
    const PasswordMeter meter = meterFor("Ab1!Cd22");
    EXPECT_EQ(meter.length, 8u);
    EXPECT_EQ(meter.upper, 2u);
    EXPECT_EQ(meter.lower, 2u);
    EXPECT_EQ(meter.digits, 3u);
    EXPECT_EQ(meter.symbols, 1u);
    EXPECT_EQ(meter.middle, 3u); // "1", "!" and the first "2"; the last character never counts
    EXPECT_EQ(meter.consecutiveUpper, 0u);
    EXPECT_EQ(meter.consecutiveLower, 0u);
    EXPECT_EQ(meter.consecutiveDigits, 1u);
}

TEST(PasswordMeterTest, SequenceWindows) {
    struct Case {
        std::string password;
        std::uint64_t letters, digits, symbols;
    };
    const std::vector<Case> cases = {
        {"xabcx", 1, 0, 0},                                      // anywhere in the password
        {"xCBAx", 1, 0, 0},                                      // backwards and in capitals
        {"abcabc", 1, 0, 0},                                     // the same window twice counts once
        {"abcd", 2, 0, 0},                                       // "abc" and "bcd"
        {"wxyz", 1, 0, 0},                                       // "wxy" only
        {"789", 0, 1, 0},    {"890", 0, 0, 0},                   // last digit window is not tested
        {"x./:y", 0, 0, 1},  {"}|{", 0, 0, 1}, {"|}~", 0, 0, 0}, // last symbol window
        {"a.b/c:", 0, 0, 0},
    };
    for (const auto& c : cases) {
        const PasswordMeter meter = meterFor(c.password);
        EXPECT_EQ(meter.sequentialLetters, c.letters) << c.password;
        EXPECT_EQ(meter.sequentialDigits, c.digits) << c.password;
        EXPECT_EQ(meter.sequentialSymbols, c.symbols) << c.password;
    }
    // One letter window costs 3 points.
    EXPECT_EQ(meterFor("qabcq").score, meterFor("qacbq").score - 3);
}

TEST(PasswordMeterTest, LabelWordsFollowTheClampedScore) {
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {-50, "Very weak (5)"},  {19, "Very weak (5)"},    {20, "Weak (5)"},   {39, "Weak (5)"},
        {40, "Good (5)"},        {59, "Good (5)"},         {60, "Strong (5)"}, {79, "Strong (5)"},
        {80, "Very strong (5)"}, {250, "Very strong (5)"},
    };
    for (const auto& [score, label] : cases) {
        PasswordMeter meter;
        meter.length = 5;
        meter.score = score;
        meter.describe();
        EXPECT_EQ(meter.label, label) << score;
    }
}

TEST(PasswordMeterTest, BytesAboveAsciiFollowTheLocale) {
    // A locale whose table makes 0xC4 an upper-case letter and 0xE4 its lower-case form, like the
    // single-byte Western European locales do.
    struct LatinCtype : std::ctype<char> {
        static const mask* table() {
            static mask t[table_size];
            std::copy_n(classic_table(), table_size, t);
            t[0xC4] = upper | alpha | print | graph;
            t[0xE4] = lower | alpha | print | graph;
            return t;
        }
        LatinCtype() : std::ctype<char>(table()) {}
        char do_tolower(char c) const override {
            return c == '\xC4' ? '\xE4' : std::ctype<char>::do_tolower(c);
        }
        const char* do_tolower(char* first, const char* last) const override {
            for (char* c = first; c != last; ++c) {
                *c = do_tolower(*c);
            }
            return last;
        }
    };
    const std::locale latin(std::locale::classic(), new LatinCtype);

    PasswordMeter meter;
    meter.evaluate("\xC4\xE4", latin);
    EXPECT_EQ(meter.upper, 1u);
    EXPECT_EQ(meter.lower, 1u);
    EXPECT_EQ(meter.symbols, 0u);

    PasswordMeter classic;
    classic.evaluate("\xC4\xE4", std::locale::classic());
    EXPECT_EQ(classic.symbols, 2u);
}

TEST(PasswordMeterTest, InputKeepsTheLowByteOfEveryCharacter) {
    EXPECT_EQ(passwordMeterInput(L""), "");
    EXPECT_EQ(passwordMeterInput(L"Ab1!"), "Ab1!");
    EXPECT_EQ(passwordMeterInput(std::wstring{L'\u00E9', L'\u0141', L'\u20AC'}), "\xE9\x41\xAC");
}
