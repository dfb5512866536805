// A partitioned file is decrypted only when its blocks make it, as verification checks them: numbered 1
// to n in order, all saying n, all describing the same whole file. Blocks swapped, lost, repeated or
// taken from another file of the same password fail, and a failure leaves the encrypted file as it was
// and no temporary anywhere.
#include "CliRunner.h"
#include "common/SingleFile.h"
#include "crypto/BlockFinder.h"
#include "crypto/HeaderCodec.h"
#include "crypto/KeyDerivation.h"
#include "platform/TextConversion.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quillmarsh;
using namespace quillmarsh::clitest;
namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

const fs::path kPair = fs::path(QUILLMARSH_TEST_DATA_DIR) / "golden" / "partitioned-pair.aes";
const std::string kPassword = "golden-vectors-1"; // the golden files' password (vectors.txt)

const std::vector<std::string> kGoldenSettings{"--set", "aes.encryptionAlgorithm=aes",
                                               "--set", "aes.keyLengthEncryption=256",
                                               "--set", "aes.operationMode=cbc",
                                               "--set", "aes.turnOnWipingforTempFiles=1",
                                               "--set", "aes.logVerboseLevelParam=standard"};

CryptoPP::SecByteBlock goldenKey() {
    return KeyDerivation(widen(kPassword), 32, false);
}

// The golden pair cut into its two blocks, each with its header and body.
std::vector<std::string> goldenBlocks() {
    SingleFile file(kPair);
    const std::string bytes = readText(kPair);
    std::vector<std::string> blocks;
    for (const BlockExtent& extent : findBlocks(file, kCipherAes, kModeCbc, goldenKey())) {
        blocks.push_back(bytes.substr(extent.offset, extent.length));
    }
    return blocks;
}

// The block with its header changed as change says and sealed again, as if it came from another file of
// the same password; its body, and so its content, stays as it is.
std::string withHeader(const std::string& block, const std::function<void(EncryptedFileHeader&)>& change,
                       const fs::path& scratch) {
    writeText(scratch, block);
    EncryptedFileHeader header;
    EXPECT_EQ(probeHeader(scratch, 0, kCipherAes, kModeCbc, goldenKey(), header), kVersionCurrent);
    change(header);
    sealHeader(header);
    std::string encrypted(EncryptedFileHeader::kSize, '\0');
    transformHeaderBytes(Direction::Encrypt, kCipherAes, kModeCbc, goldenKey(), header.bytes.data(),
                         reinterpret_cast<std::uint8_t*>(encrypted.data()), EncryptedFileHeader::kSize);
    return encrypted + block.substr(EncryptedFileHeader::kSize);
}

struct BlockCase {
    std::string name;
    // Makes the damaged file's bytes from the golden blocks; scratch is a file it may use.
    std::function<std::string(const std::vector<std::string>&, const fs::path&)> make;
    std::string reason; // what verification says
};

std::vector<BlockCase> blockCases() {
    return {
        {"Swapped", [](const auto& b, const auto&) { return b[1] + b[0]; },
         "block 1 of 2 says it is block 2 of 2"},
        {"CutAfterTheFirstBlock", [](const auto& b, const auto&) { return b[0]; },
         "block 1 of 1 says it is block 1 of 2"},
        {"FirstBlockTwice", [](const auto& b, const auto&) { return b[0] + b[0]; },
         "block 2 of 2 says it is block 1 of 2"},
        {"SecondBlockRepeated", [](const auto& b, const auto&) { return b[0] + b[1] + b[1]; },
         "block 1 of 3 says it is block 1 of 2"},
        {"SplicedFromAFileOfAnotherName",
         [](const auto& b, const auto& scratch) {
             return b[0] + withHeader(
                               b[1], [](EncryptedFileHeader& h) { h.setName(u"other.bin"); }, scratch);
         },
         "block 2 of 2 belongs to another file"},
        {"SplicedFromAFileOfAnotherSize",
         [](const auto& b, const auto& scratch) {
             return b[0] + withHeader(
                               b[1],
                               [](EncryptedFileHeader& h) {
                                   h.putU64(EncryptedFileHeader::kOriginalSize, h.originalSize() + 16);
                               },
                               scratch);
         },
         "block 2 of 2 belongs to another file"},
        {"SplicedFromAFileOfOtherTimes",
         [](const auto& b, const auto& scratch) {
             return b[0] + withHeader(
                               b[1],
                               [](EncryptedFileHeader& h) {
                                   h.putU64(EncryptedFileHeader::kLastWriteTime,
                                            static_cast<std::uint64_t>(h.lastWriteTime() + 3600));
                               },
                               scratch);
         },
         "block 2 of 2 belongs to another file"},
    };
}

class CliBlockCheckTest : public ::testing::TestWithParam<BlockCase> {};

std::vector<std::string> withSettings(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin() + 3, kGoldenSettings.begin(), kGoldenSettings.end());
    return arguments;
}

} // namespace

TEST_P(CliBlockCheckTest, BlocksThatDoNotMakeTheFileFailDecryptionAndVerificationAlike) {
    const BlockCase& c = GetParam();
    Sandbox box;
    const fs::path damaged = box.data() / "pair.aes";
    writeText(damaged, c.make(goldenBlocks(), box.root() / "scratch"));
    const std::string before = readText(damaged);

    CliResult verified = box.run(withSettings({"-q", "-m", "verify", damaged.string()}), kPassword);
    EXPECT_EQ(verified.status, 1) << verified.out << verified.err;
    EXPECT_THAT(verified.out,
                HasSubstr("FAILED  " + damaged.string() + ": Verification failed: " + c.reason));

    CliResult decrypted = box.run(withSettings({"-q", "-m", "decrypt", damaged.string()}), kPassword);
    EXPECT_EQ(decrypted.status, 1) << decrypted.out << decrypted.err;
    EXPECT_THAT(decrypted.err, HasSubstr(damaged.string()));
    EXPECT_THAT(readText(box.logFile()), HasSubstr(c.reason));
    EXPECT_EQ(listFiles(box.data()), std::vector<std::string>{"pair.aes"});
    EXPECT_EQ(readText(damaged), before);
    EXPECT_TRUE(listFiles(box.temporaries()).empty());
    EXPECT_TRUE(listFiles(box.systemTemporaries()).empty());
}

INSTANTIATE_TEST_SUITE_P(DamagedPairs, CliBlockCheckTest, ::testing::ValuesIn(blockCases()),
                         [](const auto& testInfo) { return testInfo.param.name; });
