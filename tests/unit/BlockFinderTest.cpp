#include "crypto/BlockFinder.h"

#include "common/SingleFile.h"
#include "crypto/CipherStream.h"
#include "crypto/HeaderCodec.h"
#include "platform/FileStatus.h"
#include "unit/support/CryptoTestSupport.h"

#include <array>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace quillmarsh;
using namespace quillmarsh::test;

namespace {

constexpr std::uint64_t kHeader = EncryptedFileHeader::kSize;

// A partitioned file made as the job makes one: each block encrypted on its own, then joined.
class PartitionedFile {
  public:
    PartitionedFile(ModeId fileMode, std::vector<std::size_t> blockSizes) : mode(fileMode) {
        Bytes whole;
        for (std::size_t i = 0; i < blockSizes.size(); ++i) {
            Bytes part = patternBytes(blockSizes[i], static_cast<std::uint32_t>(i + 11));
            whole.insert(whole.end(), part.begin(), part.end());
        }
        writeBytes(dir / "whole.bin", whole);
        setLastWriteTime(dir / "whole.bin", 1400000000);
        SingleFile file(dir / "whole.bin");

        Bytes joined;
        std::size_t offset = 0;
        for (std::size_t i = 0; i < blockSizes.size(); ++i) {
            const auto partPath = dir / ("part" + std::to_string(i));
            writeBytes(partPath, Bytes(whole.begin() + offset, whole.begin() + offset + blockSizes[i]));
            offset += blockSizes[i];
            SingleFile block(partPath);
            block.parent = &file;
            block.blockNumber = i + 1;
            block.blockCount = blockSizes.size();
            block.payloadSize = block.size;
            writeBytes(dir / "block.aes", {});
            SingleFile encrypted(dir / "block.aes");
            writeHeader(encrypted, block, kCipherAes, mode, key);
            std::array<std::uint8_t, 32> iv{};
            std::copy_n(encrypted.header.bytes.begin(), iv.size(), iv.begin());
            encryptBody(encrypted, block, kCipherAes, mode, key, iv);
            Bytes bytes = readBytes(dir / "block.aes");
            joined.insert(joined.end(), bytes.begin(), bytes.end());
        }
        writeBytes(path(), joined);
    }

    std::filesystem::path path() const { return dir / "whole.bin.aes"; }

    TestFolder dir;
    ModeId mode;
    CryptoPP::SecByteBlock key = fastKey(L"blocks", 16);
};

} // namespace

TEST(BlockFinderTest, CtrBlocksEndExactlyAfterTheirPayload) {
    PartitionedFile partitioned(kModeCtr, {3000, 1234});
    SingleFile file(partitioned.path());
    const auto blocks = findBlocks(file, kCipherAes, kModeCtr, partitioned.key);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].number, 1u);
    EXPECT_EQ(blocks[0].offset, 0u);
    EXPECT_EQ(blocks[0].length, kHeader + 3000);
    EXPECT_EQ(blocks[1].number, 2u);
    EXPECT_EQ(blocks[1].offset, kHeader + 3000);
    EXPECT_EQ(blocks[1].length, kHeader + 1234);
    EXPECT_TRUE(file.messages.empty());
}

TEST(BlockFinderTest, EveryBlockHeaderDescribesTheWholeFile) {
    PartitionedFile partitioned(kModeCbc, {4000, 16, 5});
    SingleFile file(partitioned.path());
    const auto blocks = findBlocks(file, kCipherAes, kModeCbc, partitioned.key);
    ASSERT_EQ(blocks.size(), 3u);
    const std::uint64_t payloads[] = {4000, 16, 5};
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& h = blocks[i].header;
        EXPECT_EQ(blocks[i].offset, offset);
        EXPECT_EQ(blocks[i].length, kHeader + bodyLength(kModeCbc, payloads[i]));
        offset += blocks[i].length;
        EXPECT_EQ(h.originalSize(), 4021u);
        EXPECT_EQ(h.lastWriteTime(), 1400000000);
        EXPECT_EQ(h.name(), u"whole.bin");
        EXPECT_EQ(h.payloadSize(), payloads[i]);
        EXPECT_EQ(h.blockNumber(), i + 1);
        EXPECT_EQ(h.blockCount(), 3u);
    }
    EXPECT_EQ(offset, std::filesystem::file_size(partitioned.path()));
}

TEST(BlockFinderTest, DamagedOrUnmanagedBlockHeadersStopTheSearch) {
    PartitionedFile partitioned(kModeCtr, {100, 200});
    const Bytes good = readBytes(partitioned.path());
    const std::size_t second = kHeader + 100;

    Bytes damaged = good;
    damaged[second + 40] ^= 0x01; // the second block's signature
    Bytes unmanaged = good;
    unmanaged[second + 64] ^= 0x01; // the second block's version byte (ctr: only that byte changes)
    Bytes truncated(good.begin(), good.end() - 1);

    struct Case {
        const Bytes* content;
        std::string error;
        std::wstring message;
        int code;
    };
    const Case cases[] = {
        {&damaged, "NOT QUILLMARSH FILE", L"Unable to read header", 256},
        {&unmanaged, "UNMANAGED VERSION", L"Unmanaged version of Quillmarsh file", 264},
        {&truncated, "TRUNCATED QUILLMARSH FILE", L"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        writeBytes(partitioned.path(), *c.content);
        SingleFile file(partitioned.path());
        try {
            findBlocks(file, kCipherAes, kModeCtr, partitioned.key);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.error);
        }
        if (c.code == 0) {
            EXPECT_TRUE(file.messages.empty());
            continue;
        }
        ASSERT_EQ(file.messages.size(), 2u);
        EXPECT_EQ(file.messages[0].kind, MessageKind::Error);
        EXPECT_EQ(file.messages[0].text, c.message);
        EXPECT_EQ(file.messages[0].code, c.code);
        EXPECT_EQ(file.messages[1].kind, MessageKind::Debug);
        EXPECT_EQ(file.state, kStateFailed);
    }
}
