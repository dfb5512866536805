/*
 * Checks the text of a settings file against the archive's fixed layout before anything else reads
 * it. A SettingsFileChecker runs expat once over the whole text. Its static callbacks pass each
 * event to member functions that track the open elements, compare each element with the expected
 * root, object and settings, and record each good value in order. The first problem stops the
 * parser and is kept with the archive's error code; settings accepted before it stay in the
 * result. Names and values are turned back into the file's own bytes by fileBytes, so a value may
 * hold any byte.
 */
#include "settings/SettingsFileCheck.h"

#include "settings/ArchiveVersion.h"
#include "settings/PersistedFields.h"

#include <algorithm>
#include <boost/archive/archive_exception.hpp>
#include <charconv>
#include <cstdint>
#include <expat.h>
#include <limits>
#include <memory>
#include <type_traits>

namespace quillmarsh {

namespace {

using boost::archive::archive_exception;

// The archive's own codes, so a problem found here carries the code the archive would have reported.
constexpr int kXmlProblem = archive_exception::other_exception; // the archive's XML errors use it
constexpr int kBadSignature = archive_exception::invalid_signature;
// Used both for a root version that is newer than this program reads and for one that is missing
// or not a number.
constexpr int kNewerArchive = archive_exception::unsupported_version;
constexpr int kBadValue = archive_exception::input_stream_error;
// Used for the object's class version, whether it is missing, not a number or newer.
constexpr int kNewerClass = archive_exception::unsupported_class_version;

constexpr std::string_view kRootName = "boost_serialization";
constexpr std::string_view kObjectName = "_globalStatus";
constexpr std::string_view kSignature = "serialization::archive";
// Object class versions 0 and 1 are accepted; the one read is stored in the result.
constexpr unsigned kClassVersion = 1;

// Chooses which check finishSetting applies to a value.
enum class ValueKind { Boolean, Integer, Text };

struct ExpectedSetting {
    std::string key;
    ValueKind kind;
};

// Built once on first use, as a function-local static. The order is the order in which
// forEachPersistedField visits the fields, and startSetting matches the n-th setting element
// against entry n. A member that is neither bool nor int counts as Text.
const std::vector<ExpectedSetting>& expectedSettings() {
    static const std::vector<ExpectedSetting> settings = [] {
        std::vector<ExpectedSetting> list;
        // A default record; only the types of its members matter here, not their values.
        Parameters record;
        forEachPersistedField(record, [&](const char* key, const auto& member) {
            using T = std::remove_cvref_t<decltype(member)>;
            if constexpr (std::is_same_v<T, bool>) {
                list.push_back({key, ValueKind::Boolean});
            } else if constexpr (std::is_same_v<T, int>) {
                list.push_back({key, ValueKind::Integer});
            } else {
                list.push_back({key, ValueKind::Text});
            }
        });
        return list;
    }();
    return settings;
}

// expat reports the file's text, read as ISO-8859-1, in UTF-8: each character there is one byte of the
// file. This gives the bytes back.
std::string fileBytes(const XML_Char* text) {
    std::string bytes;
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        // ISO-8859-1 gives only one- and two-byte UTF-8 sequences, so a lead byte followed by a
        // continuation byte is decoded. For example, the file byte 0xE9 arrives as C3 A9, and
        // ((0xC3 & 0x1F) << 6) | (0xA9 & 0x3F) gives 0xC0 | 0x29 = 0xE9. A lead byte just before
        // the terminator has no continuation and is kept as it is.
        if (*p < 0x80 || (p[1] & 0xC0) != 0x80) {
            bytes += static_cast<char>(*p);
        } else {
            bytes += static_cast<char>(((*p & 0x1F) << 6) | (p[1] & 0x3F));
            ++p;
        }
    }
    return bytes;
}

// Bytes of the file as a message shows them: long ones cut, anything not printable UTF-8 as '?'.
std::string shown(std::string_view bytes) {
    constexpr std::size_t kShown = 60;
    std::string text;
    std::size_t i = 0;
    // At most the first 60 bytes are read, but a multi-byte character that starts before byte 60
    // is copied whole.
    while (i < bytes.size() && i < kShown) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t length = c < 0x80             ? 1
                             : (c & 0xE0) == 0xC0 ? 2
                             : (c & 0xF0) == 0xE0 ? 3
                             : (c & 0xF8) == 0xF0 ? 4
                                                  : 0;
        // Lead bytes 0xC0 and 0xC1 would start overlong two-byte forms, so they are rejected; a
        // sequence cut off by the end of the bytes is invalid too.
        bool valid = length != 0 && i + length <= bytes.size() && (length == 1 || c >= 0xC2);
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
        }
        // Each invalid or control byte becomes one '?' and the scan moves on by a single byte.
        if (!valid || (length == 1 && (c < 0x20 || c == 0x7F))) {
            text += '?';
            ++i;
        } else {
            text.append(bytes.substr(i, length));
            i += length;
        }
    }
    // The total is counted in bytes. A 100-byte value shows its first 60 bytes followed by "...
    // (100 characters)".
    if (bytes.size() > kShown) {
        text += "... (" + std::to_string(bytes.size()) + " characters)";
    }
    return text;
}

std::string element(std::string_view name) {
    return "<" + shown(name) + ">";
}

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isXmlSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isXmlSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A version attribute: digits only, as the archive writes it.
std::optional<unsigned> versionNumber(std::string_view text) {
    unsigned value = 0;
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// A signed decimal number as the archive writes it (a '+' and leading zeros are read too); a number of
// more digits than any 32-bit one counts as too large.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    const bool negative = !text.empty() && text.front() == '-';
    std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // Strips leading zeros but always keeps one digit. "000" keeps its last '0', and "-0042"
    // becomes "42" and returns -42.
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size() - 1));
    // Eleven digits still fit in int64_t, and anything longer is clamped to the int64_t limits.
    // Either way the number is beyond int, so finishSetting reports it as out of range rather than
    // as not a number.
    if (digits.size() > 11) {
        return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    std::int64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return negative ? -value : value;
}

// XML forbids most control characters even as bytes of ISO-8859-1, but the archive writes the bytes of
// a path as they are; the copy expat reads has them as blanks (the file's own bytes are kept).
std::string forExpat(std::string_view text) {
    std::string copy(text);
    for (char& c : copy) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            c = ' ';
        }
    }
    return copy;
}

// Lets the unique_ptr release the parser with XML_ParserFree.
struct ParserDeleter {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// A one-shot checker: construct it over the text and call run once. It holds only a view of the
// text, which must outlive it.
class SettingsFileChecker {
  public:
    explicit SettingsFileChecker(std::string_view fileText) : text(fileText) {}

    CheckedSettingsFile run() {
        // A file that is too large is refused before any parser exists. The result then carries
        // only the problem, with both versions 0 and no settings.
        if (text.size() > kMaxSettingsFileBytes) {
            fail("the file has " + std::to_string(text.size()) + " bytes; a settings file has no more than " +
                     std::to_string(kMaxSettingsFileBytes),
                 kXmlProblem);
            return std::move(result);
        }
        // The bytes are taken as ISO-8859-1 whatever the declaration says: every byte is a character.
        parser.reset(XML_ParserCreate("ISO-8859-1"));
        // XML_ParserCreate returns null only when it cannot allocate, which is reported as
        // bad_alloc.
        if (!parser) {
            throw std::bad_alloc();
        }
        // Gives the static callbacks their object back as the self pointer.
        XML_SetUserData(parser.get(), this);
        XML_SetElementHandler(parser.get(), onStart, onEnd);
        XML_SetCharacterDataHandler(parser.get(), onText);
        // Together with the entity handler, this refuses any document type declaration beyond the
        // bare root name, so no entity can be defined.
        XML_SetStartDoctypeDeclHandler(parser.get(), onDoctype);
        XML_SetEntityDeclHandler(parser.get(), onEntity);
        const std::string input = forExpat(text);
        // The whole text is parsed in one final call. It has at most kMaxSettingsFileBytes bytes,
        // so its size fits in int.
        const auto status = XML_Parse(parser.get(), input.data(), static_cast<int>(input.size()), XML_TRUE);
        // A stop through fail also ends XML_Parse with an error, so expat's own message is
        // reported only when no problem was recorded first.
        if (status == XML_STATUS_ERROR && !result.problem) {
            reportParserError();
        }
        return std::move(result);
    }

  private:
    static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attributes) {
        static_cast<SettingsFileChecker*>(self)->start(fileBytes(name), attributes);
    }
    // expat has already matched the closing tag's name against its start tag, so only the depth
    // matters here.
    static void XMLCALL onEnd(void* self, const XML_Char*) { static_cast<SettingsFileChecker*>(self)->end(); }
    static void XMLCALL onText(void* self, const XML_Char* data, int length) {
        // The text arrives still in UTF-8 and possibly in several pieces; characters gathers them.
        static_cast<SettingsFileChecker*>(self)->characters(
            std::string_view(data, static_cast<std::size_t>(length)));
    }
    static void XMLCALL onDoctype(void* self, const XML_Char* name, const XML_Char* systemId,
                                  const XML_Char* publicId, int hasInternalSubset) {
        auto* checker = static_cast<SettingsFileChecker*>(self);
        if (fileBytes(name) != kRootName || systemId != nullptr || publicId != nullptr ||
            hasInternalSubset != 0) {
            checker->fail(checker->here() + "the document type declaration may only name " +
                              std::string(kRootName),
                          kXmlProblem);
        }
    }
    static void XMLCALL onEntity(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                 const XML_Char*, const XML_Char*, const XML_Char*) {
        auto* checker = static_cast<SettingsFileChecker*>(self);
        checker->fail(checker->here() + "a settings file declares no entities", kXmlProblem);
    }

    unsigned long line() const { return static_cast<unsigned long>(XML_GetCurrentLineNumber(parser.get())); }
    std::string here() const { return "line " + std::to_string(line()) + ": "; }

    // Records the first problem and stops the parser.
    void fail(const std::string& message, int code) {
        // Only the first problem is kept, but every call stops the parser.
        if (!result.problem) {
            result.problem = SettingsFileProblem{message, code};
        }
        // The parser is null only when the size check fails before it is created.
        if (parser) {
            XML_StopParser(parser.get(), XML_FALSE);
        }
    }

    bool failed() const { return result.problem.has_value(); }

    void start(const std::string& name, const XML_Char** attributes) {
        if (failed()) {
            return;
        }
        // The number of open elements gives the depth of the new one: 0 for the root, 1 for the
        // object, 2 for a setting. Anything deeper is refused.
        const std::size_t depth = open.size();
        if (depth == 0) {
            if (name != kRootName) {
                fail(here() + "the root element is " + element(name) + ", not " + element(kRootName),
                     kXmlProblem);
                return;
            }
            checkRootAttributes(attributes);
        } else if (depth == 1) {
            // The object holds every setting, so any element at depth 1 after it is refused.
            if (objectSeen) {
                fail(here() + element(name) + " follows " + element(kObjectName) +
                         ", which holds every setting",
                     kXmlProblem);
                return;
            }
            if (name != kObjectName) {
                fail(here() + element(name) + " where " + element(kObjectName) + " belongs", kXmlProblem);
                return;
            }
            objectSeen = true;
            checkObjectAttributes(attributes);
        } else if (depth == 2) {
            startSetting(name, attributes);
        } else {
            fail(here() + "the element " + element(name) + " inside " + element(open.back()) +
                     ": a setting holds its value alone",
                 kXmlProblem);
            return;
        }
        // Pushed even when an attribute check has failed; once failed, end returns early, so the
        // stack is not used again.
        open.push_back(name);
    }

    void checkRootAttributes(const XML_Char** attributes) {
        std::optional<std::string> signature;
        std::optional<std::string> version;
        // expat gives attributes as name and value pairs ending in a null pointer. Any name other
        // than the two known ones fails.
        for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
            const std::string name = fileBytes(a[0]);
            if (name == "signature") {
                signature = fileBytes(a[1]);
            } else if (name == "version") {
                version = fileBytes(a[1]);
            } else {
                fail(here() + element(kRootName) + " has an attribute '" + shown(name) +
                         "'; its attributes are signature and version",
                     kXmlProblem);
                return;
            }
        }
        // Compared exactly, with no trimming.
        if (!signature || *signature != kSignature) {
            fail(here() + "the signature of " + element(kRootName) + " is " +
                     (signature ? "'" + shown(*signature) + "'" : std::string("missing")) + ", not '" +
                     std::string(kSignature) + "'",
                 kBadSignature);
            return;
        }
        const auto number = version ? versionNumber(*version) : std::nullopt;
        if (!number) {
            fail(here() + "the version of " + element(kRootName) + " is " +
                     (version ? "'" + shown(*version) + "', not a number" : std::string("missing")),
                 kNewerArchive);
            return;
        }
        // Any version up to kSettingsArchiveVersion is accepted, and only then recorded.
        if (*number > kSettingsArchiveVersion) {
            fail(here() + "archive version " + std::to_string(*number) + " is newer than " +
                     std::to_string(kSettingsArchiveVersion) + ", the newest this program reads",
                 kNewerArchive);
            return;
        }
        result.archiveVersion = *number;
    }

    void checkObjectAttributes(const XML_Char** attributes) {
        std::optional<std::string> classId;
        std::optional<std::string> tracking;
        std::optional<std::string> version;
        for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
            const std::string name = fileBytes(a[0]);
            std::optional<std::string>* slot = name == "class_id"         ? &classId
                                               : name == "tracking_level" ? &tracking
                                               : name == "version"        ? &version
                                                                          : nullptr;
            if (slot == nullptr) {
                fail(here() + element(kObjectName) + " has an attribute '" + shown(name) +
                         "'; its attributes are class_id, tracking_level and version",
                     kXmlProblem);
                return;
            }
            *slot = fileBytes(a[1]);
        }
        // Both attributes must be exactly "0"; "00" or " 0" fails.
        for (const auto& [name, value] :
             {std::pair{"class_id", &classId}, std::pair{"tracking_level", &tracking}}) {
            if (!*value || **value != "0") {
                fail(here() + "the " + name + " of " + element(kObjectName) + " is " +
                         (*value ? "'" + shown(**value) + "'" : std::string("missing")) + ", not '0'",
                     kXmlProblem);
                return;
            }
        }
        const auto number = version ? versionNumber(*version) : std::nullopt;
        if (!number) {
            fail(here() + "the version of " + element(kObjectName) + " is " +
                     (version ? "'" + shown(*version) + "', not a number" : std::string("missing")),
                 kNewerClass);
            return;
        }
        if (*number > kClassVersion) {
            fail(here() + "class version " + std::to_string(*number) + " of " + element(kObjectName) +
                     " is newer than " + std::to_string(kClassVersion) + ", the newest this program reads",
                 kNewerClass);
            return;
        }
        result.classVersion = *number;
    }

    void startSetting(const std::string& name, const XML_Char** attributes) {
        const auto& expected = expectedSettings();
        // Every accepted setting adds one entry, and any failure stops parsing. The count is
        // therefore the index of the key expected next: after three settings, the element must be
        // expected[3].key.
        const std::size_t index = result.settings.size();
        if (index >= expected.size()) {
            fail(here() + "the element " + element(name) + " follows the last setting, " +
                     element(expected.back().key),
                 kXmlProblem);
            return;
        }
        const std::string& key = expected[index].key;
        if (name != key) {
            fail(here() + element(name) + " where " + element(key) +
                     " belongs (the settings are in a fixed order)",
                 kXmlProblem);
            return;
        }
        // A non-null first entry means the element has at least one attribute.
        if (*attributes != nullptr) {
            fail(here() + element(key) + " has an attribute '" + shown(fileBytes(attributes[0])) +
                     "'; a setting has none",
                 kXmlProblem);
            return;
        }
        // The start tag's byte index plus its byte count gives the first byte after the tag. For
        // "<a>" at byte 10 this is 13, the position where the value begins in the text.
        valueStart = static_cast<std::size_t>(XML_GetCurrentByteIndex(parser.get())) +
                     static_cast<std::size_t>(XML_GetCurrentByteCount(parser.get()));
        valueText.clear();
        valueLine = line();
    }

    void characters(std::string_view data) {
        if (failed()) {
            return;
        }
        // Three open elements means a setting is open; its text is gathered piece by piece until
        // it ends.
        if (open.size() == 3) {
            valueText.append(data);
        } else if (!trimmed(data).empty()) {
            fail(here() + "the text '" + shown(fileBytes(std::string(trimmed(data)).c_str())) + "' inside " +
                     element(open.back()) + " belongs to no setting",
                 kXmlProblem);
        }
    }

    void end() {
        if (failed()) {
            return;
        }
        // The depth of the element being closed.
        const std::size_t depth = open.size() - 1;
        if (depth == 2) {
            finishSetting();
        } else if (depth == 0 && !objectSeen) {
            fail(here() + element(kRootName) + " ends without " + element(kObjectName), kXmlProblem);
        } else if (depth == 1) {
            const auto& expected = expectedSettings();
            // The object closed before the last expected key, so the error names the first key
            // that was never given.
            if (result.settings.size() < expected.size()) {
                fail(here() + element(kObjectName) + " ends where " +
                         element(expected[result.settings.size()].key) + " belongs",
                     kXmlProblem);
            }
        }
        open.pop_back();
    }

    void finishSetting() {
        const ExpectedSetting& expected = expectedSettings()[result.settings.size()];
        // The byte index of the end tag, so the bytes from valueStart up to here are exactly what
        // lies between the tags.
        const auto end = static_cast<std::size_t>(XML_GetCurrentByteIndex(parser.get()));
        // An empty-element tag (<key/>) has an end with no bytes of its own and no value.
        const bool emptyElement = XML_GetCurrentByteCount(parser.get()) == 0;
        const std::string_view raw =
            emptyElement || end < valueStart ? std::string_view{} : text.substr(valueStart, end - valueStart);
        // Child elements are refused in start, so a '<' here can only open a comment, a CDATA
        // section or a processing instruction.
        if (raw.find('<') != std::string_view::npos) {
            fail("line " + std::to_string(valueLine) + ": the value of " + element(expected.key) +
                     " holds markup (a comment, a CDATA section or an instruction); a setting holds its "
                     "value alone",
                 kXmlProblem);
            return;
        }
        // Built from expat's decoded text, so a character reference such as &#49; counts as the
        // digit it names when a number is read.
        const std::string value = fileBytes(valueText.c_str());
        const std::string_view number = trimmed(value);
        const std::string at = "line " + std::to_string(valueLine) + ": the value of " +
                               element(expected.key) + " is '" + shown(number) + "'";
        if (expected.kind == ValueKind::Boolean) {
            if (number != "0" && number != "1") {
                fail(at + ", not 0 or 1", kBadValue);
                return;
            }
            // Stored trimmed, always "0" or "1".
            result.settings.push_back({std::string(number), valueLine});
        } else if (expected.kind == ValueKind::Integer) {
            const auto parsed = wholeNumber(number);
            if (!parsed) {
                fail(at + ", not a whole number", kBadValue);
                return;
            }
            if (*parsed < std::numeric_limits<int>::min() || *parsed > std::numeric_limits<int>::max()) {
                fail(at + ", outside " + std::to_string(std::numeric_limits<int>::min()) + " to " +
                         std::to_string(std::numeric_limits<int>::max()),
                     kBadValue);
                return;
            }
            // Stored in canonical form: "+007" becomes "7" and "-0" becomes "0".
            result.settings.push_back({std::to_string(*parsed), valueLine});
        } else {
            // A text keeps the raw bytes between its tags, untrimmed and with any references left
            // as written.
            result.settings.push_back({std::string(raw), valueLine});
        }
    }

    // A problem of the XML itself, which expat found.
    void reportParserError() {
        const XML_Error code = XML_GetErrorCode(parser.get());
        // expat counts columns from 0, so the first character on a line is reported as column 1.
        const auto column = static_cast<unsigned long>(XML_GetCurrentColumnNumber(parser.get())) + 1;
        std::string message = "line " + std::to_string(line()) + ", column " + std::to_string(column) + ": " +
                              XML_ErrorString(code);
        if (code == XML_ERROR_TAG_MISMATCH && !open.empty()) {
            // expat stops at the closing tag's name: name it beside the element it should close.
            const auto at = static_cast<std::size_t>(XML_GetCurrentByteIndex(parser.get()));
            // At a mismatched tag, expat's byte index points at the name just after "</". The name
            // runs up to '>' or whitespace, so "</b>" inside <a> adds ": </b> does not close <a>".
            if (at >= 2 && at <= text.size() && text.substr(at - 2, 2) == "</") {
                std::string_view name = text.substr(at);
                name = name.substr(0, std::min(name.find_first_of("> \t\r\n"), name.size()));
                message += ": </" + shown(name) + "> does not close " + element(open.back());
            }
        } else if (!open.empty()) {
            message += " inside " + element(open.back());
        }
        fail(message, kXmlProblem);
    }

    std::string_view text;
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser;
    CheckedSettingsFile result;
    // Pushed by start and popped by end; its size is the current depth.
    std::vector<std::string> open; // the open elements, outermost first
    bool objectSeen = false;
    // Set by startSetting for the setting being read, and used by finishSetting to cut out its
    // bytes and name its line.
    std::size_t valueStart = 0;
    std::string valueText;
    unsigned long valueLine = 0;
};

} // namespace

CheckedSettingsFile checkSettingsFile(std::string_view text) {
    // A byte order mark is not part of the archive's text.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    return SettingsFileChecker(text).run();
}

} // namespace quillmarsh
