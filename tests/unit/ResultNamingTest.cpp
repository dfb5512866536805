/*
 * Tests where encrypted and decrypted results are written. encryptedDestination takes the input
 * path and two switches. With the second set and the first clear it appends .aes; with both clear
 * the path is unchanged; with the first set the name becomes a 36-character run of hex digits and
 * dashes in the same folder, different on each call. decryptedDestination uses the name stored in
 * the header only when it is a plain file name, and otherwise takes the encrypted file's name
 * without its .aes ending.
 */
#include "job/ResultNaming.h"

#include "platform/TextConversion.h"

#include <gtest/gtest.h>
#include <regex>

using namespace quillmarsh;
namespace fs = std::filesystem;

namespace {

// A header whose only content is the stored name.
EncryptedFileHeader headerNamed(const std::u16string& name) {
    EncryptedFileHeader header;
    header.setName(name);
    return header;
}

} // namespace

TEST(ResultNamingTest, EncryptedDestination) {
    EXPECT_EQ(encryptedDestination("/d/report.pdf", false, true), fs::path("/d/report.pdf.aes"));
    EXPECT_EQ(encryptedDestination("/d/report.pdf", false, false), fs::path("/d/report.pdf"));
    fs::path mangled = encryptedDestination("/d/report.pdf", true, true);
    EXPECT_EQ(mangled.parent_path(), fs::path("/d"));
    EXPECT_TRUE(std::regex_match(mangled.filename().string(), std::regex("[0-9a-f-]{36}\\.aes")));
    // Two calls for the same input give different names, so the mangled name does not follow from
    // the input alone.
    EXPECT_NE(mangled, encryptedDestination("/d/report.pdf", true, true));
}

// The stored name is outside input: nothing may lead the result out of the encrypted file's folder.
TEST(ResultNamingTest, DecryptedDestinationStaysInTheFolder) {
    struct Case {
        std::u16string stored;
        fs::path encrypted;
        fs::path expected;
    };
    // Empty, dot, parent, absolute and backslashed stored names all fall back on the encrypted
    // name without .aes. A name containing a folder is refused as well. When no name is left after
    // the ending is stripped, or there is no .aes ending, the encrypted name is kept as it is, as
    // the /d/renamed and /d/.aes cases show.
    const Case cases[] = {
        {u"report.pdf", "/d/x.aes", "/d/report.pdf"},
        {u"r\u00e9sum\u00e9 \u6587\u4ef6.txt", "/d/x.aes",
         fs::path("/d") / pathFromText(L"r\u00e9sum\u00e9 \u6587\u4ef6.txt")},
        {u"", "/d/report.pdf.aes", "/d/report.pdf"},
        {u".", "/d/report.pdf.aes", "/d/report.pdf"},
        {u"..", "/d/report.pdf.aes", "/d/report.pdf"},
        {u"../../etc/passwd", "/d/report.pdf.aes", "/d/report.pdf"},
        {u"/etc/passwd", "/d/report.pdf.aes", "/d/report.pdf"},
        {u"..\\..\\evil", "/d/report.pdf.aes", "/d/report.pdf"},
        {u"sub/name", "/d/renamed", "/d/renamed"},
        {u"", "/d/.aes", "/d/.aes"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decryptedDestination(c.encrypted, headerNamed(c.stored)), c.expected) << c.encrypted;
    }
}
