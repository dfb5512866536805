#pragma once

#include <cstdint>
#include <locale>
#include <string>

namespace quillmarsh {

// Scores a password by a fixed additive rule: bonuses for length and variety of characters,
// deductions for runs, alphabet/digit/symbol sequences and repeated characters. The score may fall
// below 0 or rise above 100; the label shows it as a word with the length in parentheses.
// Characters are single bytes classified by a locale (the user's, unless one is given).
class PasswordMeter {
  public:
    std::uint64_t length = 0;
    std::uint64_t upper = 0;
    std::uint64_t lower = 0;
    std::uint64_t digits = 0;
    std::uint64_t symbols = 0;
    std::uint64_t middle = 0;
    std::uint64_t consecutiveUpper = 0;
    std::uint64_t consecutiveLower = 0;
    std::uint64_t consecutiveDigits = 0;
    std::uint64_t sequentialLetters = 0;
    std::uint64_t sequentialDigits = 0;
    std::uint64_t sequentialSymbols = 0;
    std::int64_t repeatDeduction = 0;
    std::string password;
    std::string label;
    std::int64_t score = 0;

    // Starts afresh and fills every counter, the repeat deduction and the score.
    void evaluate(const std::string& password8bit);
    void evaluate(const std::string& password8bit, const std::locale& locale);

    // Fills the label from the score and the length, e.g. "Good (12)".
    void describe();
};

// The meter's input from a typed (wide) password: the low byte of every character.
std::string passwordMeterInput(const std::wstring& typed);

} // namespace quillmarsh
