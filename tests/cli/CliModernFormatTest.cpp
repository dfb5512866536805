// The modern format through the program as a user runs it: both formats side by side in one folder, the
// format chosen by the settings or for one run, passwords beyond Latin-1, a wrong password told from a
// damaged file, and the real key derivation's cost paid once per job.
#include "CliRunner.h"
#include "crypto/modern/ModernFormat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quillmarsh;
using namespace quillmarsh::clitest;
namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

RunOptions fast(const fs::path& folder = {}) {
    RunOptions options;
    options.fastKeyDerivation = true;
    options.folder = folder;
    return options;
}

bool isModern(const fs::path& file) {
    const std::string text = readText(file);
    return modern::startsWithMagic(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::uint64_t readU32(const std::string& bytes, std::size_t at) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

} // namespace

// A user's folder holding files of both formats and plain ones: Automatic mode decrypts what is encrypted,
// in either format, and encrypts the rest in the format asked for; and back again.
TEST(CliModernFormatTest, BothFormatsMixedInOneFolderRoundTripInAutomaticMode) {
    Sandbox box;
    const fs::path work = box.data() / "work";
    writeMixedFile(work / "old.txt", 3000, 1);
    writeMixedFile(work / "new.bin", 300000, 2);
    writeMixedFile(work / "sub" / "empty", 0, 3);
    writeMixedFile(work / "sub" / "plain.log", 70000, 4);
    fs::copy(work, box.root() / "original", fs::copy_options::recursive);

    ASSERT_EQ(box.run({"-q", "-m", "encrypt", "--format", "compatible", "work/old.txt"}, "Secret-1",
                      fast(box.data()))
                  .status,
              0);
    ASSERT_EQ(box.run({"-q", "-m", "encrypt", "--format", "modern", "work/new.bin", "work/sub/empty"},
                      "Secret-1", fast(box.data()))
                  .status,
              0);
    EXPECT_FALSE(isModern(work / "old.txt.aes"));
    EXPECT_TRUE(isModern(work / "new.bin.aes"));

    // The compatible format is the setting: encrypted files of both formats are recognised all the same.
    CliResult automatic = box.run({"-q", "-m", "auto", "work"}, "Secret-1", fast(box.data()));
    ASSERT_EQ(automatic.status, 0) << automatic.err;
    EXPECT_EQ(listFiles(work),
              (std::vector<std::string>{"new.bin", "old.txt", "sub/empty", "sub/plain.log.aes"}));
    EXPECT_FALSE(isModern(work / "sub" / "plain.log.aes"));

    // Everything into the modern format, and back.
    automatic = box.run({"-q", "-m", "auto", "--format", "modern", "work"}, "Secret-1", fast(box.data()));
    ASSERT_EQ(automatic.status, 0) << automatic.err;
    EXPECT_EQ(listFiles(work),
              (std::vector<std::string>{"new.bin.aes", "old.txt.aes", "sub/empty.aes", "sub/plain.log"}));
    EXPECT_TRUE(isModern(work / "old.txt.aes"));
    automatic = box.run({"-q", "-m", "auto", "--format", "modern", "work"}, "Secret-1", fast(box.data()));
    ASSERT_EQ(automatic.status, 0) << automatic.err;
    CliResult decrypted =
        box.run({"-q", "-m", "decrypt", "work/sub/plain.log.aes"}, "Secret-1", fast(box.data()));
    ASSERT_EQ(decrypted.status, 0) << decrypted.err;
    ASSERT_EQ(listFiles(work), listFiles(box.root() / "original"));
    for (const auto& name : listFiles(work)) {
        EXPECT_TRUE(sameContent(work / name, box.root() / "original" / name)) << name;
    }
    EXPECT_TRUE(listFiles(box.temporaries()).empty());
}

// The format lives in our own file beside the settings file, which keeps its layout; --format overrides it
// for one run; a format that does not exist refuses the job.
TEST(CliModernFormatTest, TheSettingChoosesTheFormatAndTheOptionOverridesItForOneRun) {
    Sandbox box;
    const fs::path extra =
        box.home() / "Documents" / "Quillmarsh Professional" / "x64" / "quillmarsh-extra.conf";
    writeText(extra, "# ours\nfileFormat = modern\n");
    writeMixedFile(box.data() / "a", 1000, 1);
    writeMixedFile(box.data() / "b", 1000, 2);
    ASSERT_EQ(box.run({"-q", "-m", "encrypt", "a"}, "Secret-1", fast(box.data())).status, 0);
    EXPECT_TRUE(isModern(box.data() / "a.aes"));
    ASSERT_EQ(
        box.run({"-q", "-m", "encrypt", "--format", "compatible", "b"}, "Secret-1", fast(box.data())).status,
        0);
    EXPECT_FALSE(isModern(box.data() / "b.aes"));
    EXPECT_FALSE(fs::exists(extra.parent_path() / "quillmarsh.xml")); // the program only reads settings

    writeMixedFile(box.data() / "c", 1000, 3);
    writeText(extra, "fileFormat=compatible\n");
    ASSERT_EQ(
        box.run({"-q", "-m", "encrypt", "--set", "fileFormat=modern", "c"}, "Secret-1", fast(box.data()))
            .status,
        0);
    EXPECT_TRUE(isModern(box.data() / "c.aes"));

    const CliResult refused =
        box.run({"-q", "-m", "encrypt", "--format", "newest", "a.aes"}, "Secret-1", fast(box.data()));
    EXPECT_EQ(refused.status, 2);
    EXPECT_THAT(refused.err, HasSubstr("unknown format 'newest'"));
}

// The compatible format keeps only the low byte of each character, so two passwords in other scripts can
// be the same key there; the modern format takes the password's UTF-8 bytes and tells them apart.
TEST(CliModernFormatTest, PasswordsThatCollapseInTheCompatibleFormatStayApartInTheModernOne) {
    Sandbox box;
    const std::string chinese = "\xe5\xaf\x86\xe7\xa0\x81"; // U+5BC6 U+7801: low bytes C6 01
    const std::string latin = "\xc7\x86\xc4\x81";           // U+01C6 U+0101: low bytes C6 01 as well
    writeMixedFile(box.data() / "compatible.txt", 2000, 1);
    writeMixedFile(box.data() / "modern.txt", 2000, 2);
    fs::copy(box.data(), box.root() / "original", fs::copy_options::recursive);
    ASSERT_EQ(box.run({"-q", "-m", "encrypt", "--format", "compatible", "compatible.txt"}, chinese,
                      fast(box.data()))
                  .status,
              0);
    ASSERT_EQ(box.run({"-q", "-m", "encrypt", "--format", "modern", "modern.txt"}, chinese, fast(box.data()))
                  .status,
              0);

    const CliResult compatible =
        box.run({"-q", "-m", "decrypt", "compatible.txt.aes"}, latin, fast(box.data()));
    EXPECT_EQ(compatible.status, 0) << compatible.err;
    EXPECT_TRUE(sameContent(box.data() / "compatible.txt", box.root() / "original" / "compatible.txt"));

    const CliResult refused = box.run({"-q", "-m", "decrypt", "modern.txt.aes"}, latin, fast(box.data()));
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.err,
                HasSubstr("modern.txt.aes: Unable to decrypt: wrong password, or the file is damaged"));
    EXPECT_EQ(listFiles(box.data()), (std::vector<std::string>{"compatible.txt", "modern.txt.aes"}));

    const CliResult opened = box.run({"-q", "-m", "decrypt", "modern.txt.aes"}, chinese, fast(box.data()));
    EXPECT_EQ(opened.status, 0) << opened.err;
    EXPECT_TRUE(sameContent(box.data() / "modern.txt", box.root() / "original" / "modern.txt"));
}

// A wrong password and a damaged file are told apart, in decryption and verification, and neither loses
// the file or leaves anything behind.
TEST(CliModernFormatTest, WrongPasswordAndDamageAreToldApart) {
    Sandbox box;
    writeMixedFile(box.data() / "f.bin", 200000, 3);
    ASSERT_EQ(
        box.run({"-q", "-m", "encrypt", "--format", "modern", "f.bin"}, "Secret-1", fast(box.data())).status,
        0);
    const fs::path file = box.data() / "f.bin.aes";
    std::string bytes = readText(file);
    const std::uint64_t contentStart = modern::kHeaderSize + modern::kSealedKeySize +
                                       (static_cast<unsigned char>(bytes[10]) | (bytes[11] << 8)) + 16;
    const std::uint64_t secondChunk = contentStart + modern::kSealedChunkSize;
    bytes[secondChunk + 1000] ^= 0x20;
    writeText(box.data() / "damaged.bin.aes", bytes);

    const CliResult wrong = box.run({"-q", "-m", "decrypt", "f.bin.aes"}, "Secret-2", fast(box.data()));
    EXPECT_EQ(wrong.status, 1);
    EXPECT_THAT(wrong.err, HasSubstr("f.bin.aes: Unable to decrypt: wrong password, or the file is damaged"));
    const CliResult damaged =
        box.run({"-q", "-m", "decrypt", "damaged.bin.aes"}, "Secret-1", fast(box.data()));
    EXPECT_EQ(damaged.status, 1);
    EXPECT_THAT(damaged.err, HasSubstr("damaged.bin.aes: Unable to decrypt: damaged at byte " +
                                       std::to_string(secondChunk)));
    const CliResult verified = box.run({"-q", "-m", "verify", "."}, "Secret-1", fast(box.data()));
    EXPECT_EQ(verified.status, 1);
    EXPECT_THAT(verified.out,
                HasSubstr("FAILED  " + (box.data() / "damaged.bin.aes").string() +
                          ": Verification failed: damaged at byte " + std::to_string(secondChunk)));
    EXPECT_THAT(verified.out, HasSubstr("OK  " + file.string()));
    EXPECT_EQ(listFiles(box.data()), (std::vector<std::string>{"damaged.bin.aes", "f.bin.aes"}));
    EXPECT_TRUE(listFiles(box.temporaries()).empty());
}

// The program users get writes libsodium's moderate Argon2id cost into every file, one salt for the whole
// job, and reads such files back.
TEST(CliModernFormatTest, TheRealProgramWritesTheModerateCostOncePerJob) {
    Sandbox box;
    for (int i = 0; i < 3; ++i) {
        writeMixedFile(box.data() / ("f" + std::to_string(i)), 500 + i, i);
    }
    fs::copy(box.data(), box.root() / "original", fs::copy_options::recursive);
    RunOptions real;
    real.folder = box.data();
    ASSERT_EQ(box.run({"-q", "-m", "encrypt", "--format", "modern", "."}, "Secret-1", real).status, 0);
    const std::string first = readText(box.data() / "f0.aes");
    EXPECT_EQ(readU32(first, modern::kOffsetOpsLimit), 3u);
    EXPECT_EQ(readU32(first, modern::kOffsetMemoryKiB), 256u * 1024);
    for (const char* name : {"f1.aes", "f2.aes"}) {
        const std::string other = readText(box.data() / name);
        EXPECT_EQ(other.substr(modern::kOffsetSalt, modern::kSaltSize),
                  first.substr(modern::kOffsetSalt, modern::kSaltSize));
    }
    const CliResult decrypted = box.run({"-q", "-m", "decrypt", "."}, "Secret-1", real);
    EXPECT_EQ(decrypted.status, 0) << decrypted.err;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "f" + std::to_string(i);
        EXPECT_TRUE(sameContent(box.data() / name, box.root() / "original" / name)) << name;
    }
}
