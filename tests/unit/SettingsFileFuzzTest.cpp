/*
 * Damages one good settings file in thousands of ways and feeds each result to readSettingsXml.
 * Each must either load or throw a SettingsFileError whose message names a line (or the file size)
 * and stays under 500 characters. goodFile writes a record whose texts need escaping and UTF-8,
 * and mutants derives every variant from that text. The generator has a fixed seed, so every run
 * tests the same set of mutants.
 */
#include "settings/SettingsFileCheck.h"
#include "settings/SettingsXml.h"

#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace quillmarsh;

// Thousands of damaged settings files, made from a good one by every kind of damage a disk or a hand
// can do: each must end in a load or a clean refusal (a SettingsFileError naming its line), never in a
// crash, a hang or, under AddressSanitizer, a read out of bounds. CI runs this under the sanitizers.
namespace {

// A damaged text, and the label that failure messages report for it.
struct Mutant {
    std::string label;
    std::string text;
};

// A settings file whose texts are not the factory ones, so values of every kind are present.
std::string goodFile() {
    // The values make the writer escape &, <, > and quotes and encode wide characters as UTF-8.
    // They also leave a unique >4< and a negative number in the text for the mutants to find.
    Parameters p;
    p.includeSearchPattern = L"Gr\u00fc\u00dfe.*\\.(txt|doc) & <\u4e2d\u6587>";
    p.excludeSearchPattern = L"^~\\$.*";
    p.logFilename = "/var/tmp/journal \"quoted\" & 'single'.log";
    p.wipingPassCounter = 4;
    p.startupCoordX = -20;
    return writeSettingsXml(p);
}

// getline drops each newline, so joinLines restores a text that ended in a newline.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Replaces only the first occurrence. When from is absent the text comes back unchanged, so such a
// mutant is simply the good file and should load.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::vector<Mutant> mutants() {
    const std::string good = goodFile();
    const std::vector<std::string> lines = splitLines(good);
    std::vector<Mutant> all;
    // A fixed seed, so a failing label can be reproduced on the next run.
    std::mt19937 random(20);

    // Truncations at every byte.
    for (std::size_t length = 0; length < good.size(); ++length) {
        // Lengths run from 0 to one short of the full size, so the intact file is never among
        // them.
        all.push_back({"truncated to " + std::to_string(length), good.substr(0, length)});
    }
    // Every line removed, doubled, and swapped with the next.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto without = lines;
        without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
        all.push_back({"line " + std::to_string(i + 1) + " removed", joinLines(without)});
        auto doubled = lines;
        doubled.insert(doubled.begin() + static_cast<std::ptrdiff_t>(i), lines[i]);
        all.push_back({"line " + std::to_string(i + 1) + " doubled", joinLines(doubled)});
        if (i + 1 < lines.size()) {
            auto swapped = lines;
            std::swap(swapped[i], swapped[i + 1]);
            all.push_back({"lines " + std::to_string(i + 1) + " swapped", joinLines(swapped)});
        }
    }
    // Mismatched tags: each setting's closing tag replaced by the next one's, its opening tag by the
    // previous one's, and each name grown by one character at either end.
    for (std::size_t i = 4; i + 1 < lines.size() - 2; ++i) {
        // The loop starts after the four header lines (declaration, doctype, root and object), so
        // line i holds one setting tag.
        const std::string& line = lines[i];
        const auto open = line.find('<');
        const auto close = line.find('>');
        const std::string name = line.substr(open + 1, close - open - 1);
        // The next line's tag name: the text after its first '<' up to the '>'.
        const std::string next = splitLines(lines[i + 1].substr(lines[i + 1].find('<') + 1))[0];
        const std::string nextName = next.substr(0, next.find('>'));
        // edited is reused, but each assignment starts again from the original line i. Each mutant
        // therefore differs from the good file in one tag only.
        auto edited = lines;
        edited[i] = replaced(line, "</" + name + ">", "</" + nextName + ">");
        all.push_back({"closing tag of line " + std::to_string(i + 1) + " mismatched", joinLines(edited)});
        edited[i] = replaced(line, "<" + name + ">", "<" + nextName + ">");
        all.push_back({"opening tag of line " + std::to_string(i + 1) + " mismatched", joinLines(edited)});
        edited[i] = replaced(line, "</" + name + ">", "</" + name + "x>");
        all.push_back({"closing tag of line " + std::to_string(i + 1) + " longer", joinLines(edited)});
        // The shorter variant drops the last character of the closing tag's name.
        edited[i] = replaced(line, "</" + name + ">", "</" + name.substr(0, name.size() - 1) + ">");
        all.push_back({"closing tag of line " + std::to_string(i + 1) + " shorter", joinLines(edited)});
    }
    // Long tags, names, attributes and values.
    for (std::size_t length : {1000u, 100000u, 500000u, 600000u}) {
        // Lengths from 1,000 to 600,000 characters, so that messages naming such tags, attributes
        // or values must be cut, which the message-length check below verifies.
        const std::string longText(length, 'x');
        const std::string n = std::to_string(length);
        all.push_back({"closing tag + " + n,
                       replaced(good, "</aes.filenameMangling>", "</aes.filenameMangling" + longText + ">")});
        all.push_back({"opening tag + " + n,
                       replaced(good, "<aes.filenameMangling>", "<aes.filenameMangling" + longText + ">")});
        all.push_back({"root closing tag + " + n,
                       replaced(good, "</boost_serialization>", "</boost_serialization" + longText + ">")});
        all.push_back({"object closing tag + " + n,
                       replaced(good, "</_globalStatus>", "</_globalStatus" + longText + ">")});
        // Replaces the archive's signature text with a run of x.
        all.push_back({"signature of " + n, replaced(good, "serialization::archive", longText)});
        all.push_back({"version of " + n + " digits",
                       replaced(good, "version=\"20\"", "version=\"" + std::string(length, '9') + "\"")});
        all.push_back(
            {"class id of " + n, replaced(good, "class_id=\"0\"", "class_id=\"" + longText + "\"")});
        all.push_back({"attribute name of " + n, replaced(good, "tracking_level=", longText + "=")});
        all.push_back({"text value of " + n, replaced(good, "/var/tmp/journal", longText)});
        all.push_back(
            {"number of " + n + " digits", replaced(good, ">4<", ">" + std::string(length, '7') + "<")});
        all.push_back({"root name of " + n,
                       replaced(good, "<boost_serialization ", "<boost_serialization" + longText + " ")});
    }
    // Numbers and booleans that are no such thing, or too large.
    for (const char* value :
         {"99999999999999999999999", "-2147483649", "2147483648", "2147483647", "-2147483648", "1e9", "0x10",
          "", " ", "+", "-", "--1", "+-1", "4 4", "\xff", "&#52;", "&amp;", "184467440737095516160"}) {
        // Each odd value goes both into the number slot that held 4 and into the boolean slot of
        // filenameMangling. The values are at and just past the 32-bit range, lone or doubled
        // signs, blanks, exponent and hexadecimal forms, a byte that is not UTF-8, and character
        // references.
        all.push_back(
            {std::string("number '") + value + "'", replaced(good, ">4<", std::string(">") + value + "<")});
        all.push_back({std::string("boolean '") + value + "'",
                       replaced(good, "<aes.filenameMangling>0<",
                                std::string("<aes.filenameMangling>") + value + "<")});
    }
    // Bytes that are not UTF-8 (or not XML), anywhere.
    const std::vector<std::string> badBytes{
        "\x80", "\xC0\xAF", "\xFF",         "\xED\xA0\x80", "\xF4\x90\x80\x80", std::string(1, '\0'),
        "\x01", "\x1b[31m", "\xEF\xBB\xBF", "\xFE\xFF"};
    // Inserts one bad sequence at a random offset. There are size + 1 offsets, so the end of the
    // text is included.
    for (int i = 0; i < 600; ++i) {
        std::string text = good;
        text.insert(random() % (text.size() + 1), badBytes[random() % badBytes.size()]);
        all.push_back({"bad bytes #" + std::to_string(i), text});
    }
    // Random damage: a few bytes replaced by markup characters or anything at all.
    const std::string markup = "<>&/\"'=;#![]?- \t\n\r";
    // Overwrites one to three bytes, each with a markup character or any byte at all; the text
    // keeps its length.
    for (int i = 0; i < 1500; ++i) {
        std::string text = good;
        const int changes = 1 + static_cast<int>(random() % 3);
        for (int c = 0; c < changes; ++c) {
            const char byte =
                random() % 2 == 0 ? markup[random() % markup.size()] : static_cast<char>(random());
            text[random() % text.size()] = byte;
        }
        all.push_back({"random damage #" + std::to_string(i), text});
    }
    // XML that is well formed but no settings file, and XML's own traps.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n";
    // Four levels of entities, each ten times the one before, the well-known entity expansion
    // trap.
    const std::string laughs =
        "<!DOCTYPE boost_serialization [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
        "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>\n";
    std::string deep;
    // 100,000 nested opening tags with no closing ones, so a parser that recurses once per level
    // would run out of stack.
    for (int i = 0; i < 100000; ++i) {
        deep += "<a>";
    }
    // Hand-shaped texts: empty and blank input, XML traps, forms the archive itself writes
    // differently, wrong versions and ids, and a file over 1 MiB.
    const std::vector<Mutant> shaped{
        {"empty", ""},
        {"blanks", " \n\t\r\n"},
        {"declaration alone", head},
        {"billion laughs", head + laughs + "<boost_serialization>&d;&d;&d;</boost_serialization>"},
        {"external entity",
         head + "<!DOCTYPE boost_serialization SYSTEM \"/etc/passwd\">\n<boost_serialization/>"},
        {"undefined entity", replaced(good, "/var/tmp/journal", "&nothing;")},
        {"character reference to NUL", replaced(good, "/var/tmp/journal", "&#0;")},
        {"character reference beyond Unicode", replaced(good, "/var/tmp/journal", "&#x110000;")},
        {"character reference to a wide character", replaced(good, "/var/tmp/journal", "&#x4e2d;&#233;")},
        {"CDATA value", replaced(good, "/var/tmp/journal", "<![CDATA[x]]>")},
        {"comment value", replaced(good, "/var/tmp/journal", "<!-- x -->")},
        {"instruction value", replaced(good, "/var/tmp/journal", "<?x y?>")},
        {"element in a value", replaced(good, "/var/tmp/journal", "<b>x</b>")},
        {"deep elements in a value", replaced(good, "/var/tmp/journal", deep)},
        {"deep elements as the root", head + deep},
        {"empty-element setting",
         replaced(good, "<aes.excludeSearchPattern>^~\\$.*</aes.excludeSearchPattern>",
                  "<aes.excludeSearchPattern/>")},
        {"empty-element object",
         replaced(good, "<_globalStatus class_id=\"0\" tracking_level=\"0\" version=\"1\">",
                  "<_globalStatus class_id=\"0\" tracking_level=\"0\" version=\"1\"/>")},
        {"empty-element root",
         head + "<boost_serialization signature=\"serialization::archive\" version=\"20\"/>"},
        {"attribute twice", replaced(good, "version=\"20\"", "version=\"20\" version=\"20\"")},
        {"namespace", replaced(good, "version=\"20\"", "version=\"20\" xmlns=\"urn:x\"")},
        {"class version 0",
         replaced(good, "tracking_level=\"0\" version=\"1\"", "tracking_level=\"0\" version=\"0\"")},
        {"archive version 1", replaced(good, "version=\"20\"", "version=\"1\"")},
        {"archive version 0", replaced(good, "version=\"20\"", "version=\"0\"")},
        {"tracking level 1", replaced(good, "tracking_level=\"0\"", "tracking_level=\"1\"")},
        {"object id", replaced(good, "class_id=\"0\"", "class_id=\"0\" object_id=\"_0\"")},
        {"UTF-16 declaration", replaced(good, "UTF-8", "UTF-16")},
        {"two roots", good + good},
        {"two objects", replaced(good, "</_globalStatus>", "</_globalStatus><_globalStatus/>")},
        {"windows line ends", replaced(good, "\n", "\r\n")},
        {"only NULs", std::string(5000, '\0')},
        {"more than 1 MiB", good + std::string(1 << 20, ' ')},
    };
    all.insert(all.end(), shaped.begin(), shaped.end());
    return all;
}

} // namespace

// Only SettingsFileError counts as a clean refusal. Any other std::exception is reported as a
// failure, and anything else escapes and fails the test.
TEST(SettingsFileFuzzTest, EveryDamagedFileLoadsOrIsRefusedCleanly) {
    std::size_t loaded = 0;
    std::size_t refused = 0;
    for (const Mutant& mutant : mutants()) {
        Parameters settings;
        try {
            readSettingsXml(mutant.text, settings);
            ++loaded;
        } catch (const SettingsFileError& error) {
            ++refused;
            const std::string message = error.what();
            // A refusal either names its line or, for oversized input, starts with the file's
            // size.
            const bool namesALine = message.starts_with("line ") || message.starts_with("the file has ");
            EXPECT_TRUE(namesALine) << mutant.label << ": " << message;
            EXPECT_LT(message.size(), 500u) << mutant.label << ": a long name is cut in the message";
        } catch (const std::exception& error) {
            ADD_FAILURE() << mutant.label << ": not a clean refusal: " << error.what();
        }
    }
    // Lower bounds that catch the mutants turning into nearly all loads or nearly all refusals.
    EXPECT_GT(loaded, 100u);
    EXPECT_GT(refused, 3000u);
}
