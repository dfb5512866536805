#include "CliRunner.h"
#include "common/SingleFile.h"
#include "crypto/BlockFinder.h"
#include "crypto/KeyDerivation.h"

#include <csignal>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

using namespace quillmarsh;
using namespace quillmarsh::clitest;
namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

const std::vector<std::string> kPartitioning{
    "--set", "aes.useCHUNKing=1", "--set", "aes.cHunkSizeInMB=10", "--set", "aes.cHunkThreasholdInMB=100"};

std::vector<std::string> with(std::vector<std::string> arguments, const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// The blocks of an encrypted file, read with the default settings' cipher and the test password.
std::vector<BlockExtent> blocksOf(const fs::path& encrypted) {
    SingleFile file(encrypted);
    return findBlocks(file, kCipherAes, kModeCbc, KeyDerivation(L"Secret-1", 32, false));
}

} // namespace

struct PartitionCase {
    std::string name;
    std::uint64_t size;
    std::size_t blocks;
    friend void PrintTo(const PartitionCase& c, std::ostream* os) { *os << c.name; }
};

class PartitionTest : public ::testing::TestWithParam<PartitionCase> {};

TEST_P(PartitionTest, RoundTripsAsASequenceOfCompleteBlocks) {
    const PartitionCase& c = GetParam();
    Sandbox box;
    writeMixedFile(box.data() / "big.bin", c.size);
    fs::copy_file(box.data() / "big.bin", box.root() / "original.bin");

    CliResult encrypted = box.run(with({"-q", "-m", "encrypt"}, with(kPartitioning, {box.data().string()})));
    ASSERT_EQ(encrypted.status, 0) << encrypted.err << encrypted.out;
    fs::path aes = box.data() / "big.bin.aes";
    auto blocks = blocksOf(aes);
    ASSERT_EQ(blocks.size(), c.blocks);
    std::uint64_t expectedOffset = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].offset, expectedOffset);
        EXPECT_EQ(blocks[i].header.blockNumber(), i + 1);
        EXPECT_EQ(blocks[i].header.blockCount(), c.blocks);
        EXPECT_EQ(blocks[i].header.originalSize(), c.size);
        expectedOffset += blocks[i].length;
    }
    EXPECT_EQ(expectedOffset, fs::file_size(aes));
    EXPECT_TRUE(listFiles(box.temporaries()).empty());

    CliResult decrypted = box.run(with({"-q", "-m", "decrypt"}, with(kPartitioning, {box.data().string()})));
    ASSERT_EQ(decrypted.status, 0) << decrypted.err << decrypted.out;
    EXPECT_EQ(listFiles(box.data()), std::vector<std::string>{"big.bin"});
    EXPECT_TRUE(sameContent(box.data() / "big.bin", box.root() / "original.bin"));
    EXPECT_TRUE(listFiles(box.temporaries()).empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, PartitionTest,
                         ::testing::Values(PartitionCase{"JustOverThreshold", 100 * kMiB + 1, 6},
                                           PartitionCase{"ExactMultipleEndsInEmptyBlock", 120 * kMiB, 7}),
                         [](const auto& testInfo) { return testInfo.param.name; });

TEST(CliPartitionTest, DamagedSecondBlockHeaderFailsMappingAndKeepsTheFile) {
    Sandbox box;
    writeMixedFile(box.data() / "big.bin", 101 * kMiB);
    auto arguments = with(kPartitioning, {"--set", "aes.applyCompressionBeforeEnc=0", box.data().string()});
    ASSERT_EQ(box.run(with({"-q", "-m", "encrypt"}, arguments)).status, 0);
    fs::path aes = box.data() / "big.bin.aes";
    auto blocks = blocksOf(aes);
    ASSERT_GE(blocks.size(), 2u);
    {
        std::fstream damaged(aes, std::ios::in | std::ios::out | std::ios::binary);
        // Inverted, so the byte changes whatever the random ciphertext held there.
        damaged.seekg(static_cast<std::streamoff>(blocks[1].offset + 100));
        char byte = static_cast<char>(damaged.get());
        damaged.seekp(static_cast<std::streamoff>(blocks[1].offset + 100));
        damaged.put(static_cast<char>(~byte));
    }
    std::string before = readText(aes);

    CliResult result =
        box.run(with({"-q", "-m", "decrypt", "--set", "aes.logVerboseLevelParam=standard"}, arguments));
    EXPECT_EQ(result.status, 1);
    std::string log = readText(box.logFile());
    EXPECT_THAT(log, HasSubstr("big.bin.aes => Unable to map file (Code: 515) \n"));
    EXPECT_THAT(log, HasSubstr("big.bin.aes => NOT QUILLMARSH FILE (Code: 515) \n"));
    EXPECT_EQ(listFiles(box.data()), std::vector<std::string>{"big.bin.aes"});
    EXPECT_EQ(readText(aes), before);
    EXPECT_TRUE(listFiles(box.temporaries()).empty());
}

TEST(CliInterruptTest, StopSignalStopsCleanlyAndKeepsTheSource) {
    struct Case {
        int signal;
        bool partitioned;
        int status; // 128 + the signal, as the shell reports it
    };
    for (const Case& c : {Case{SIGINT, false, 130}, Case{SIGINT, true, 130}, Case{SIGTERM, false, 143}}) {
        const std::string name = std::string(c.signal == SIGINT ? "SIGINT" : "SIGTERM") +
                                 (c.partitioned ? " partitioned" : " whole");
        Sandbox box;
        writeMixedFile(box.data() / "big.bin", 160 * kMiB);
        fs::copy_file(box.data() / "big.bin", box.root() / "original.bin");
        auto arguments = with({"-m", "encrypt", "--set", "aes.algorithmCompression=bzip2", "--set",
                               "aes.levelCompression=best"},
                              c.partitioned ? kPartitioning : std::vector<std::string>{});
        arguments.push_back(box.data().string());
        int pid = box.start(arguments);
        // Wait until the job is writing its temporaries, then stop it.
        for (int i = 0; i < 600 && listFiles(box.temporaries()).empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(pid, c.signal);
        EXPECT_EQ(Sandbox::wait(pid), c.status) << name;
        EXPECT_TRUE(listFiles(box.temporaries()).empty()) << name;
        EXPECT_EQ(listFiles(box.data()), std::vector<std::string>{"big.bin"}) << name;
        EXPECT_TRUE(sameContent(box.data() / "big.bin", box.root() / "original.bin")) << name;
        EXPECT_THAT(readText(box.logFile()), HasSubstr("big.bin => User Break\n")) << name;
    }
}
