#include "common/PosixPattern.h"

#include "common/CodePointSet.h"
#include "common/WideCharacters.h"
#include "platform/TextConversion.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// The scanner and the grammar below follow the C++ standard library's (libstdc++) reading of the POSIX
// grammars token for token, so that a pattern is refused exactly when std::regex refuses it and means
// what it meant there. Where the standard library is lenient only without strict ISO mode (escaped
// ordinary characters), the strict reading the project's build uses holds.

namespace quillmarsh {

namespace {

enum class Token {
    Eof,
    OrdinaryCharacter,
    AnyCharacter,
    BackReference,
    BracketBegin,
    NegatedBracketBegin,
    BracketEnd,
    BracketDash,
    CollatingSymbol,
    EquivalenceClass,
    CharacterClass,
    IntervalBegin,
    IntervalEnd,
    Count,
    Comma,
    Star,
    Plus,
    Question,
    Or,
    LineBegin,
    LineEnd,
    GroupBegin,
    GroupEnd,
};

constexpr const char* kBasicSpecials = ".[\\*^$";
constexpr const char* kExtendedSpecials = ".[\\()*+?{|^$";

// The collating element names of the standard library's regex_traits; a name stands for the character
// whose code is its index.
constexpr std::array<const char*, 128> kCollatingNames{
    "NUL",
    "SOH",
    "STX",
    "ETX",
    "EOT",
    "ENQ",
    "ACK",
    "alert",
    "backspace",
    "tab",
    "newline",
    "vertical-tab",
    "form-feed",
    "carriage-return",
    "SO",
    "SI",
    "DLE",
    "DC1",
    "DC2",
    "DC3",
    "DC4",
    "NAK",
    "SYN",
    "ETB",
    "CAN",
    "EM",
    "SUB",
    "ESC",
    "IS4",
    "IS3",
    "IS2",
    "IS1",
    "space",
    "exclamation-mark",
    "quotation-mark",
    "number-sign",
    "dollar-sign",
    "percent-sign",
    "ampersand",
    "apostrophe",
    "left-parenthesis",
    "right-parenthesis",
    "asterisk",
    "plus-sign",
    "comma",
    "hyphen",
    "period",
    "slash",
    "zero",
    "one",
    "two",
    "three",
    "four",
    "five",
    "six",
    "seven",
    "eight",
    "nine",
    "colon",
    "semicolon",
    "less-than-sign",
    "equals-sign",
    "greater-than-sign",
    "question-mark",
    "commercial-at",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "left-square-bracket",
    "backslash",
    "right-square-bracket",
    "circumflex",
    "underscore",
    "grave-accent",
    "a",
    "b",
    "c",
    "d",
    "e",
    "f",
    "g",
    "h",
    "i",
    "j",
    "k",
    "l",
    "m",
    "n",
    "o",
    "p",
    "q",
    "r",
    "s",
    "t",
    "u",
    "v",
    "w",
    "x",
    "y",
    "z",
    "left-curly-bracket",
    "vertical-line",
    "right-curly-bracket",
    "tilde",
    "DEL",
};

struct ClassName {
    const char* name;
    std::ctype_base::mask mask;
    bool underscore; // "w" adds '_' to the letters and digits
};

// The class names of the standard library's regex_traits, matched after lowering the name's case.
constexpr std::array<ClassName, 15> kClassNames{{
    {"d", std::ctype_base::digit, false},
    {"w", std::ctype_base::alnum, true},
    {"s", std::ctype_base::space, false},
    {"alnum", std::ctype_base::alnum, false},
    {"alpha", std::ctype_base::alpha, false},
    {"blank", std::ctype_base::blank, false},
    {"cntrl", std::ctype_base::cntrl, false},
    {"digit", std::ctype_base::digit, false},
    {"graph", std::ctype_base::graph, false},
    {"lower", std::ctype_base::lower, false},
    {"print", std::ctype_base::print, false},
    {"punct", std::ctype_base::punct, false},
    {"space", std::ctype_base::space, false},
    {"upper", std::ctype_base::upper, false},
    {"xdigit", std::ctype_base::xdigit, false},
}};

bool visible(wchar_t c) {
    return c >= 0x20 && !(c >= 0x7F && c <= 0x9F) && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF;
}

// A character as a message shows it: itself, or its code when it is invisible.
std::string bare(wchar_t c) {
    if (visible(c)) {
        return narrow(std::wstring(1, c));
    }
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    return code;
}

std::string shown(wchar_t c) {
    return visible(c) ? "'" + bare(c) + "'" : bare(c);
}

std::string at(std::size_t position) {
    return " at character " + std::to_string(position + 1);
}

[[noreturn]] void refuse(const std::string& reason) {
    throw PatternSyntaxError(reason);
}

class Scanner {
  public:
    Scanner(std::wstring_view pattern, PosixGrammar syntax, const WideCharacters& table)
        : text(pattern), grammar(syntax), characters(table),
          specials(syntax == PosixGrammar::Basic ? kBasicSpecials : kExtendedSpecials) {
        advance();
    }

    Token token() const { return current; }
    const std::wstring& value() const { return currentValue; }
    std::size_t position() const { return currentStart; }

    void advance() {
        currentValue.clear();
        if (next == text.size()) {
            if (state == State::Bracket) {
                refuse("the bracket expression opened" + at(openedAt) + " is not closed");
            }
            if (state == State::Brace) {
                refuse("the repetition count opened" + at(openedAt) + " is not closed");
            }
            current = Token::Eof;
            currentStart = next;
            return;
        }
        currentStart = next;
        if (state == State::Normal) {
            scanNormal();
        } else if (state == State::Bracket) {
            scanInBracket();
        } else {
            scanInBrace();
        }
    }

  private:
    enum class State { Normal, Bracket, Brace };

    bool atEnd() const { return next == text.size(); }

    void set(Token token, wchar_t c = 0) {
        current = token;
        currentValue.assign(1, c);
    }

    void scanNormal() {
        wchar_t c = text[next++];
        if (std::strchr(specials, characters.narrow(c, ' ')) == nullptr) {
            set(Token::OrdinaryCharacter, c);
            return;
        }
        if (c == L'\\') {
            if (atEnd()) {
                refuse("the backslash" + at(currentStart) + " ends the pattern and escapes nothing");
            }
            if (grammar != PosixGrammar::Basic ||
                (text[next] != L'(' && text[next] != L')' && text[next] != L'{')) {
                eatEscape();
                return;
            }
            c = text[next++];
        }
        if (c == L'(') {
            set(Token::GroupBegin);
        } else if (c == L')') {
            set(Token::GroupEnd);
        } else if (c == L'[') {
            state = State::Bracket;
            openedAt = currentStart;
            atBracketStart = true;
            if (!atEnd() && text[next] == L'^') {
                ++next;
                set(Token::NegatedBracketBegin);
            } else {
                set(Token::BracketBegin);
            }
        } else if (c == L'{') {
            state = State::Brace;
            openedAt = currentStart;
            set(Token::IntervalBegin);
        } else if (c == 0) {
            refuse("the pattern holds a NUL character" + at(currentStart));
        } else {
            switch (characters.narrow(c, '\0')) {
            case '^':
                set(Token::LineBegin);
                break;
            case '$':
                set(Token::LineEnd);
                break;
            case '.':
                set(Token::AnyCharacter);
                break;
            case '*':
                set(Token::Star);
                break;
            case '+':
                set(Token::Plus);
                break;
            case '?':
                set(Token::Question);
                break;
            case '|':
                set(Token::Or);
                break;
            default:
                set(Token::OrdinaryCharacter, c);
                break;
            }
        }
    }

    // After a backslash: a special character stands for itself; in the basic grammar a digit other
    // than 0 is a back-reference; anything else is refused.
    void eatEscape() {
        const wchar_t c = text[next];
        const char* special = std::strchr(specials, characters.narrow(c, '\0'));
        if (special != nullptr && *special != '\0') {
            set(Token::OrdinaryCharacter, c);
        } else if (grammar == PosixGrammar::Basic && characters.isDigit(c) && c != L'0') {
            set(Token::BackReference, c);
        } else {
            refuse("\\" + bare(c) + at(currentStart) + " is not an escape of this grammar");
        }
        ++next;
    }

    void scanInBracket() {
        const wchar_t c = text[next++];
        if (c == L'-') {
            set(Token::BracketDash);
        } else if (c == L'[') {
            if (atEnd()) {
                refuse("the bracket expression opened" + at(openedAt) + " is not closed");
            }
            if (text[next] == L'.') {
                ++next;
                eatClass(Token::CollatingSymbol, L'.');
            } else if (text[next] == L':') {
                ++next;
                eatClass(Token::CharacterClass, L':');
            } else if (text[next] == L'=') {
                ++next;
                eatClass(Token::EquivalenceClass, L'=');
            } else {
                set(Token::OrdinaryCharacter, c);
            }
        } else if (c == L']' && !atBracketStart) {
            set(Token::BracketEnd);
            state = State::Normal;
        } else {
            set(Token::OrdinaryCharacter, c);
        }
        atBracketStart = false;
    }

    // "[:name:]", "[.name.]" or "[=name=]": the name up to the closing pair.
    void eatClass(Token token, wchar_t delimiter) {
        current = token;
        currentValue.clear();
        while (!atEnd() && text[next] != delimiter) {
            currentValue += text[next++];
        }
        if (atEnd() || text[next++] != delimiter || atEnd() || text[next++] != L']') {
            const char d = static_cast<char>(delimiter);
            refuse(std::string("the \"[") + d + "\"" + at(currentStart) + " is not closed by \"" + d + "]\"");
        }
    }

    void scanInBrace() {
        const wchar_t c = text[next++];
        if (characters.isDigit(c)) {
            set(Token::Count, c);
            while (!atEnd() && characters.isDigit(text[next])) {
                currentValue += text[next++];
            }
        } else if (c == L',') {
            set(Token::Comma);
        } else if (grammar == PosixGrammar::Basic && c == L'\\' && !atEnd() && text[next] == L'}') {
            ++next;
            state = State::Normal;
            set(Token::IntervalEnd);
        } else if (grammar == PosixGrammar::Extended && c == L'}') {
            state = State::Normal;
            set(Token::IntervalEnd);
        } else {
            refuse(shown(c) + at(currentStart) + " does not belong in the repetition count opened" +
                   at(openedAt));
        }
    }

    std::wstring_view text;
    PosixGrammar grammar;
    const WideCharacters& characters;
    const char* specials;
    std::size_t next = 0;
    State state = State::Normal;
    bool atBracketStart = false;
    std::size_t openedAt = 0;
    Token current = Token::Eof;
    std::wstring currentValue;
    std::size_t currentStart = 0;
};

// A piece of the rewritten pattern, with what the standard library's automaton would need for it.
struct Piece {
    std::wstring text;
    std::uint64_t states = 0; // the states of the piece, as the automaton copies it for a repetition
    std::size_t nesting = 0;  // parentheses nested in text
};

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                             : a + b;
}

std::uint64_t saturatingMultiply(std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return a * b;
}

class Translator {
  public:
    Translator(std::wstring_view pattern, PosixGrammar grammar, bool ignoreCase)
        : characters(WideCharacters::ofGlobalLocale()), scanner(pattern, grammar, characters),
          icase(ignoreCase) {}

    std::wstring translate() {
        addStates(1); // the whole match's group
        Piece body = disjunction();
        if (scanner.token() != Token::Eof) {
            refuseUnexpected();
        }
        addStates(2);
        checkNesting(body.nesting);
        return L"(?:" + body.text + L")";
    }

  private:
    enum class LastInBracket { None, Character, Class };

    struct BracketContents {
        std::vector<wchar_t> characters;
        std::vector<std::pair<wchar_t, wchar_t>> ranges;
        std::ctype_base::mask classes{};
        bool underscore = false;
        std::vector<wchar_t> equivalents;
    };

    struct BracketState {
        LastInBracket kind = LastInBracket::None;
        wchar_t character = 0;
    };

    bool match(Token token) {
        if (scanner.token() != token) {
            return false;
        }
        value = scanner.value();
        valueAt = scanner.position();
        scanner.advance();
        return true;
    }

    void addStates(std::uint64_t count) {
        states = saturatingAdd(states, count);
        if (states > kMaxPatternStates) {
            refuse("the pattern is too complex: it needs more than " + std::to_string(kMaxPatternStates) +
                   " states (a long pattern, or large repetition counts)");
        }
    }

    // The parentheses around a piece of the given nesting: the whole pattern's and the open groups'.
    void checkNesting(std::size_t nesting) const {
        if (openGroups.size() + nesting > kMaxPatternNesting) {
            refuse("groups and repetitions are nested more than " + std::to_string(kMaxPatternNesting) +
                   " levels deep");
        }
    }

    [[noreturn]] void refuseUnexpected() const {
        const std::size_t where = scanner.position();
        switch (scanner.token()) {
        case Token::GroupEnd:
            refuse("the group closed" + at(where) + " was never opened");
        case Token::Star:
        case Token::Plus:
        case Token::Question:
        case Token::IntervalBegin:
            refuse("the repetition" + at(where) + " has nothing to repeat");
        case Token::Or:
            refuse("the '|'" + at(where) + " is out of place");
        default:
            refuse("unexpected text" + at(where));
        }
    }

    Piece disjunction() {
        Piece result = alternative();
        while (match(Token::Or)) {
            Piece other = alternative();
            addStates(2);
            result.text += L'|';
            result.text += other.text;
            result.states = saturatingAdd(saturatingAdd(result.states, other.states), 2);
            result.nesting = std::max(result.nesting, other.nesting);
        }
        return result;
    }

    Piece alternative() {
        Piece sequence;
        Piece item;
        while (term(item)) {
            sequence.text += item.text;
            sequence.states = saturatingAdd(sequence.states, item.states);
            sequence.nesting = std::max(sequence.nesting, item.nesting);
        }
        addStates(1); // the sequence's end
        sequence.states = saturatingAdd(sequence.states, 1);
        return sequence;
    }

    bool term(Piece& out) {
        if (match(Token::LineBegin)) {
            addStates(1);
            out = Piece{L"\\A", 1, 0};
            return true;
        }
        if (match(Token::LineEnd)) {
            addStates(1);
            out = Piece{L"\\z", 1, 0};
            return true;
        }
        if (!atom(out)) {
            return false;
        }
        while (quantifier(out)) {
        }
        return true;
    }

    bool atom(Piece& out) {
        if (match(Token::AnyCharacter)) {
            // Any character but NUL (nor one whose lower case is NUL's, when case is ignored).
            addStates(1);
            CodePointSet nul;
            if (icase) {
                nul = characters.sameLowerCase(0);
            } else {
                nul.add(0);
            }
            out = Piece{L"[^" + nul.bracketBody() + L"]", 1, 0};
        } else if (match(Token::OrdinaryCharacter)) {
            addStates(1);
            out = Piece{literal(value[0]), 1, 0};
        } else if (match(Token::BackReference)) {
            out = backReference(value[0]);
        } else if (scanner.token() == Token::GroupBegin) {
            out = group();
        } else if (!bracket(out)) {
            return false;
        }
        return true;
    }

    std::wstring literal(wchar_t c) const {
        if (!icase) {
            return regexLiteral(static_cast<std::uint32_t>(c));
        }
        const CodePointSet folded = characters.sameLowerCase(c);
        if (folded.members().size() == 1 && folded.members()[0].first == folded.members()[0].second) {
            return regexLiteral(static_cast<std::uint32_t>(c));
        }
        return L"[" + folded.bracketBody() + L"]";
    }

    Piece backReference(wchar_t digit) {
        const std::size_t index = static_cast<std::size_t>(characters.narrow(digit, '0') - '0');
        if (index >= groupCount) {
            refuse("the back-reference \\" + std::to_string(index) + at(valueAt) +
                   " names a group that does not exist");
        }
        if (std::find(openGroups.begin(), openGroups.end(), index) != openGroups.end()) {
            refuse("the back-reference \\" + std::to_string(index) + at(valueAt) +
                   " names a group that is not closed yet");
        }
        addStates(1);
        // A group that took no part in the match matches nothing here (Boost would match it empty).
        const std::wstring reference = L"\\" + std::to_wstring(index);
        const std::wstring compared = icase ? L"(?i:" + reference + L")" : reference;
        Piece piece{L"(?(" + std::to_wstring(index) + L")" + compared + L"|(?!))", 1, 3};
        checkNesting(piece.nesting);
        return piece;
    }

    Piece group() {
        const std::size_t openedAt = scanner.position();
        checkNesting(1);
        match(Token::GroupBegin);
        addStates(1);
        const std::size_t index = groupCount++;
        openGroups.push_back(index);
        Piece inner = disjunction();
        if (!match(Token::GroupEnd)) {
            if (scanner.token() == Token::Eof) {
                refuse("the group opened" + at(openedAt) + " is not closed");
            }
            refuseUnexpected();
        }
        openGroups.pop_back();
        addStates(1);
        return Piece{L"(" + inner.text + L")", saturatingAdd(inner.states, 2), inner.nesting + 1};
    }

    void repeat(Piece& piece, const std::wstring& operatorText, std::uint64_t repeatedStates) {
        piece.text = L"(?:" + piece.text + L")" + operatorText;
        piece.states = repeatedStates;
        piece.nesting += 1;
        checkNesting(piece.nesting);
    }

    std::uint64_t countValue() const {
        std::uint64_t count = 0;
        for (wchar_t digit : value) {
            count = std::min<std::uint64_t>(
                saturatingAdd(saturatingMultiply(count, 10),
                              static_cast<std::uint64_t>(characters.narrow(digit, '0') - '0')),
                std::numeric_limits<std::uint32_t>::max());
        }
        return count;
    }

    bool quantifier(Piece& piece) {
        const std::size_t where = scanner.position();
        const std::uint64_t r = piece.states;
        if (match(Token::Star)) {
            addStates(1);
            repeat(piece, L"*", saturatingAdd(r, 1));
        } else if (match(Token::Plus)) {
            addStates(1);
            repeat(piece, L"+", saturatingAdd(r, 1));
        } else if (match(Token::Question)) {
            addStates(2);
            repeat(piece, L"?", saturatingAdd(r, 2));
        } else if (match(Token::IntervalBegin)) {
            if (!match(Token::Count)) {
                refuse("the repetition count opened" + at(where) + " does not start with a number");
            }
            const std::uint64_t least = countValue();
            bool unbounded = false;
            std::uint64_t most = least;
            if (match(Token::Comma)) {
                unbounded = true;
                if (match(Token::Count)) {
                    unbounded = false;
                    most = countValue();
                }
            }
            if (!match(Token::IntervalEnd)) {
                refuse("the repetition count opened" + at(where) + " is not closed");
            }
            // The automaton copies the repeated piece once per required and per optional repetition.
            addStates(1);
            addStates(saturatingMultiply(least, r));
            std::uint64_t total = saturatingAdd(1, saturatingMultiply(least, r));
            std::wstring text = L"{" + std::to_wstring(least);
            if (unbounded) {
                addStates(saturatingAdd(r, 1));
                total = saturatingAdd(total, saturatingAdd(r, 1));
                text += L",}";
            } else {
                if (most < least) {
                    refuse("the repetition count" + at(where) + " has a maximum below its minimum");
                }
                const std::uint64_t optional = saturatingMultiply(most - least, saturatingAdd(r, 1));
                addStates(saturatingAdd(optional, 1));
                total = saturatingAdd(total, saturatingAdd(optional, 1));
                text += most == least ? L"}" : L"," + std::to_wstring(most) + L"}";
            }
            repeat(piece, text, total);
        } else {
            return false;
        }
        return true;
    }

    bool bracket(Piece& out) {
        const std::size_t openedAt = scanner.position();
        const bool negated = match(Token::NegatedBracketBegin);
        if (!negated && !match(Token::BracketBegin)) {
            return false;
        }
        BracketState last;
        BracketContents contents;
        if (match(Token::OrdinaryCharacter)) {
            last = {LastInBracket::Character, value[0]};
        } else if (match(Token::BracketDash)) {
            last = {LastInBracket::Character, L'-'};
        }
        while (expressionTerm(last, contents, openedAt)) {
        }
        if (last.kind == LastInBracket::Character) {
            contents.characters.push_back(last.character);
        }
        addStates(1);
        out = Piece{bracketText(contents, negated), 1, 0};
        return true;
    }

    bool expressionTerm(BracketState& last, BracketContents& contents, std::size_t openedAt) {
        if (match(Token::BracketEnd)) {
            return false;
        }
        auto pushCharacter = [&](wchar_t c) {
            if (last.kind == LastInBracket::Character) {
                contents.characters.push_back(last.character);
            }
            last = {LastInBracket::Character, c};
        };
        auto pushClass = [&] {
            if (last.kind == LastInBracket::Character) {
                contents.characters.push_back(last.character);
            }
            last = {LastInBracket::Class, 0};
        };
        if (match(Token::CollatingSymbol)) {
            const wchar_t c = collatingElement("collating element [.", ".]");
            contents.characters.push_back(c);
            pushCharacter(c);
        } else if (match(Token::EquivalenceClass)) {
            pushClass();
            contents.equivalents.push_back(collatingElement("equivalence class [=", "=]"));
        } else if (match(Token::CharacterClass)) {
            pushClass();
            addClass(contents);
        } else if (match(Token::OrdinaryCharacter)) {
            pushCharacter(value[0]);
        } else if (match(Token::BracketDash)) {
            const std::size_t dashAt = valueAt;
            if (match(Token::BracketEnd)) {
                pushCharacter(L'-');
                return false;
            }
            if (last.kind == LastInBracket::Class) {
                refuse("the range" + at(dashAt) + " starts with a class, not a character");
            }
            if (last.kind != LastInBracket::Character) {
                refuse("the '-'" + at(dashAt) +
                       " must start or end the bracket expression or stand between two characters");
            }
            if (match(Token::OrdinaryCharacter)) {
                addRange(contents, last.character, value[0], dashAt);
            } else if (match(Token::BracketDash)) {
                addRange(contents, last.character, L'-', dashAt);
            } else {
                refuse("the range" + at(dashAt) + " has no end");
            }
            last = {};
        } else {
            refuse("unexpected text" + at(scanner.position()) + " in the bracket expression opened" +
                   at(openedAt));
        }
        return true;
    }

    wchar_t collatingElement(const char* before, const char* after) const {
        std::string name;
        for (wchar_t c : value) {
            name += characters.narrow(c, '\0');
        }
        for (std::size_t i = 0; i < kCollatingNames.size(); ++i) {
            if (name == kCollatingNames[i]) {
                return characters.widen(static_cast<char>(i));
            }
        }
        refuse(std::string("the ") + before + narrow(value) + after + at(valueAt) + " is unknown");
    }

    void addClass(BracketContents& contents) const {
        std::string name;
        for (wchar_t c : value) {
            name += characters.narrow(characters.lower(c), '\0');
        }
        for (const ClassName& entry : kClassNames) {
            if (name == entry.name) {
                std::ctype_base::mask mask = entry.mask;
                // Ignoring case, the upper-case and lower-case classes both stand for all letters.
                if (icase && (mask & (std::ctype_base::lower | std::ctype_base::upper)) != 0) {
                    mask = std::ctype_base::alpha;
                }
                contents.classes |= mask;
                contents.underscore = contents.underscore || entry.underscore;
                return;
            }
        }
        refuse("the character class [:" + narrow(value) + ":]" + at(valueAt) + " is unknown");
    }

    static void addRange(BracketContents& contents, wchar_t first, wchar_t last, std::size_t dashAt) {
        if (first > last) {
            refuse("the range " + shown(first) + "-" + shown(last) + at(dashAt) + " runs backwards");
        }
        contents.ranges.emplace_back(first, last);
    }

    // The set the bracket expression matches, made explicit: a character matches as std::regex's
    // bracket matcher would take it (its case folded for single characters, either case in a range,
    // the raw character for a class).
    std::wstring bracketText(const BracketContents& contents, bool negated) const {
        CodePointSet set;
        for (wchar_t c : contents.characters) {
            if (icase) {
                set.add(characters.sameLowerCase(c));
            } else {
                set.add(static_cast<std::uint32_t>(c));
            }
        }
        for (const auto& [first, last] : contents.ranges) {
            if (icase) {
                set.add(characters.eitherCaseIn(first, last));
            } else {
                set.add(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last));
            }
        }
        set.add(characters.members(contents.classes));
        if (contents.underscore) {
            set.add(static_cast<std::uint32_t>(characters.widen('_')));
        }
        // An equivalence class compares the collation keys of lower-case characters; the collation of
        // the locale the programs run in orders characters by their codes.
        for (wchar_t c : contents.equivalents) {
            set.add(characters.sameLowerCase(c));
        }
        if (set.empty()) {
            return negated ? L"(?s:.)" : L"(?!)";
        }
        return (negated ? L"[^" : L"[") + set.bracketBody() + L"]";
    }

    const WideCharacters& characters;
    Scanner scanner;
    bool icase;
    std::wstring value;
    std::size_t valueAt = 0;
    std::uint64_t states = 0;
    std::size_t groupCount = 1; // group 0 is the whole match
    std::vector<std::size_t> openGroups{0};
};

} // namespace

std::wstring translatePosixPattern(std::wstring_view pattern, PosixGrammar grammar, bool ignoreCase) {
    return Translator(pattern, grammar, ignoreCase).translate();
}

} // namespace quillmarsh
