#include "meter/PasswordMeter.h"

#include "platform/UserLocale.h"

#include <cmath>
#include <string_view>
#include <utility>

namespace quillmarsh {

namespace {

constexpr std::string_view kLetterSequence = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kDigitSequence = "01234567890";

// The 33 printable ASCII characters that are neither letters nor digits, in code order. The ranges
// meet without a gap, so "/" is followed directly by ":".
std::string symbolSequence() {
    std::string sequence;
    for (const auto& [first, last] : {std::pair{' ', '/'}, {':', '@'}, {'[', '`'}, {'{', '~'}}) {
        for (char c = first; c <= last; ++c) {
            sequence.push_back(c);
        }
    }
    return sequence;
}

// Every window of three characters, except the last one of the sequence, counts once when the
// text holds it forwards or backwards.
std::uint64_t countSequenceWindows(std::string_view sequence, const std::string& text) {
    std::uint64_t count = 0;
    for (std::size_t start = 0; start + 4 <= sequence.size(); ++start) {
        const std::string window(sequence.substr(start, 3));
        const std::string reversed(window.rbegin(), window.rend());
        if (text.find(window) != std::string::npos || text.find(reversed) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

// Each repeated character adds the length divided by its distance to every other occurrence; the
// running sum is divided by the number of characters not yet seen repeated. Kept in single precision
// and rounded up at the end, as the score has always been computed.
std::int64_t repeatDeductionOf(const std::string& p) {
    const std::size_t n = p.size();
    float sum = 0.0f;
    std::size_t repeated = 0;
    for (std::size_t j = 0; j < n; ++j) {
        bool found = false;
        for (std::size_t k = 0; k < n; ++k) {
            if (k != j && p[k] == p[j]) {
                found = true;
                const std::size_t distance = j > k ? j - k : k - j;
                sum += static_cast<float>(n) / static_cast<float>(distance);
            }
        }
        if (found) {
            ++repeated;
            if (n != repeated) {
                sum /= static_cast<float>(n - repeated);
            }
        }
    }
    return static_cast<std::int64_t>(std::ceil(sum));
}

} // namespace

void PasswordMeter::evaluate(const std::string& password8bit) {
    evaluate(password8bit, userLocale());
}

void PasswordMeter::evaluate(const std::string& password8bit, const std::locale& locale) {
    const auto& ctype = std::use_facet<std::ctype<char>>(locale);
    const auto isUpper = [&](char c) { return ctype.is(std::ctype_base::upper, c); };
    const auto isLower = [&](char c) { return ctype.is(std::ctype_base::lower, c); };
    const auto isDigit = [&](char c) { return ctype.is(std::ctype_base::digit, c); };
    const auto isSymbol = [&](char c) { return !ctype.is(std::ctype_base::alpha, c) && !isDigit(c); };

    std::string copy = password8bit; // the argument may be this meter's own password
    *this = PasswordMeter{};
    password = std::move(copy);
    const std::string& p = password;
    const std::size_t n = p.size();
    length = n;

    for (std::size_t i = 0; i < n; ++i) {
        const char c = p[i];
        upper += isUpper(c);
        lower += isLower(c);
        digits += isDigit(c);
        symbols += isSymbol(c);
        if ((isDigit(c) || isSymbol(c)) && i > 0 && i + 1 < n) {
            ++middle;
        }
        if (i + 1 < n) {
            const char d = p[i + 1];
            consecutiveUpper += isUpper(c) && isUpper(d);
            consecutiveLower += isLower(c) && isLower(d);
            consecutiveDigits += isDigit(c) && isDigit(d);
        }
    }

    repeatDeduction = repeatDeductionOf(p);

    std::string lowered = p;
    ctype.tolower(lowered.data(), lowered.data() + lowered.size());
    sequentialLetters = countSequenceWindows(kLetterSequence, lowered);
    sequentialDigits = countSequenceWindows(kDigitSequence, lowered);
    sequentialSymbols = countSequenceWindows(symbolSequence(), lowered);

    const auto len = static_cast<std::int64_t>(n);
    const auto up = static_cast<std::int64_t>(upper);
    const auto low = static_cast<std::int64_t>(lower);
    const auto dig = static_cast<std::int64_t>(digits);
    const auto sym = static_cast<std::int64_t>(symbols);
    const std::int64_t requirements = (n >= 8) + (up > 0) + (low > 0) + (dig > 0) + (sym > 0);

    std::int64_t s = len * 4 + sym * 6 + static_cast<std::int64_t>(middle) * 2;
    if (up != 0 && up < len) {
        s += (len - up) * 2;
    }
    if (low != 0 && low < len) {
        s += (len - low) * 2;
    }
    if (dig != 0 && dig < len) {
        s += dig * 4;
    }
    if (requirements > 3) {
        s += requirements * 2;
    }
    if (up + low == len) {
        s -= up + low;
    }
    if (dig == len) {
        s -= dig;
    }
    s -= 2 * static_cast<std::int64_t>(consecutiveUpper + consecutiveLower + consecutiveDigits);
    s -= 3 * static_cast<std::int64_t>(sequentialLetters + sequentialDigits + sequentialSymbols);
    s -= repeatDeduction;
    score = s;
}

void PasswordMeter::describe() {
    const std::int64_t s = score < 0 ? 0 : (score > 100 ? 100 : score);
    const char* word = "Very strong";
    if (s < 20) {
        word = "Very weak";
    } else if (s < 40) {
        word = "Weak";
    } else if (s < 60) {
        word = "Good";
    } else if (s < 80) {
        word = "Strong";
    }
    label = std::string(word) + " (" + std::to_string(length) + ")";
}

std::string passwordMeterInput(const std::wstring& typed) {
    std::string bytes;
    bytes.reserve(typed.size());
    for (const wchar_t c : typed) {
        bytes.push_back(static_cast<char>(static_cast<unsigned char>(static_cast<std::uint32_t>(c) & 0xFFu)));
    }
    return bytes;
}

} // namespace quillmarsh
