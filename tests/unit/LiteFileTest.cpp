#include "common/SingleFile.h"
#include "crypto/CipherStream.h"
#include "crypto/HeaderCodec.h"
#include "crypto/KeyDerivation.h"
#include "crypto/LiteHeader.h"
#include "platform/TextConversion.h"
#include "unit/support/LiteFileEncoder.h"

#include <gtest/gtest.h>

using namespace quillmarsh;
using namespace quillmarsh::test;

namespace {

const CryptoPP::SecByteBlock& liteKey() {
    static const CryptoPP::SecByteBlock key = KeyDerivation(L"lite pass", 16, true);
    return key;
}

std::uint64_t decryptLite(const std::filesystem::path& from, const std::filesystem::path& to, ModeId mode,
                          const EncryptedFileHeader& header) {
    writeBytes(to, {});
    SingleFile source(from);
    SingleFile destination(to);
    return decryptLiteFile(destination, source, mode, liteKey(), header.headerSize(), header.originalSize());
}

} // namespace

class LiteFileInMode : public ::testing::TestWithParam<ModeId> {};

TEST_P(LiteFileInMode, DecryptsToExactlyItsPayload) {
    const ModeId mode = GetParam();
    TestFolder dir;
    for (std::size_t size : {1000u, 300u, 0u, 5000u}) { // 300 and 0: files shorter than a current header
        SCOPED_TRACE(size);
        LiteFileContent content;
        content.payload = patternBytes(size, 3);
        content.lastWriteTime = 1500000000;
        writeLiteFile(dir / "old.lit", content, mode, liteKey());

        EncryptedFileHeader header;
        ASSERT_EQ(probeHeader(dir / "old.lit", 0, kCipherAes, mode, liteKey(), header), kVersionLite);
        EXPECT_EQ(header.originalSize(), size);
        EXPECT_EQ(header.headerSize(), LiteHeader::kSize);
        EXPECT_EQ(header.getU16(EncryptedFileHeader::kRevision), 256);
        EXPECT_EQ(header.lastWriteTime(), 1500000000);
        EXPECT_GT(header.creationTime(), 1600000000); // the time of reading
        EXPECT_EQ(header.digestId(), kDigestCrc32);
        EXPECT_EQ(header.digest(), liteCrc(content.payload));
        EXPECT_EQ(header.compressionId(), kCompressionNone);
        EXPECT_EQ(header.blockNumber(), 0u);
        EXPECT_EQ(header.blockCount(), 1u);
        EXPECT_EQ(header.payloadSize(), 0u);
        EXPECT_EQ(header.name(), u"payload.bin");

        EXPECT_EQ(decryptLite(dir / "old.lit", dir / "out", mode, header), size);
        EXPECT_EQ(readBytes(dir / "out"), content.payload);
    }
}

INSTANTIATE_TEST_SUITE_P(AllModes, LiteFileInMode,
                         ::testing::Values(kModeCbc, kModeCfb, kModeEcb, kModeOfb, kModeCtr));

TEST(LiteFileTest, NamesAndCompressionFlags) {
    struct Case {
        std::string stored;
        std::uint16_t flag;
        std::u16string name;
        CompressionId compressionId;
    };
    const Case cases[] = {
        {"report.doc.gz", 1, u"report.doc", kCompressionGzip},
        {"report.doc.gz", 0, u"report.doc.gz", kCompressionNone},
        {"data.bz2", 2, u"data2", kCompressionBzip2},
        {"a.gz.bz.txt", 3, u"a.txt", kCompressionNone}, // any flag but 0 strips; only 1 and 2 compress
        {"caf\xE9 \xFF.txt", 0, u"caf\u00e9 \u00ff.txt", kCompressionNone},
        {std::string(1100, 'x'), 0, std::u16string(1023, u'x'),
         kCompressionNone}, // no terminator in the field
    };
    TestFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.substr(0, 20));
        LiteFileContent content;
        content.payload = patternBytes(40);
        content.name = c.stored;
        content.compressionFlag = c.flag;
        writeLiteFile(dir / "named.lit", content, kModeCbc, liteKey());
        EncryptedFileHeader header;
        ASSERT_EQ(probeHeader(dir / "named.lit", 0, kCipherAes, kModeCbc, liteKey(), header), kVersionLite);
        EXPECT_EQ(header.name(), c.name);
        EXPECT_EQ(header.compressionId(), c.compressionId);
    }
}

TEST(LiteFileTest, NotRecognisedWithTheCurrentKeyOrWhenTooShort) {
    TestFolder dir;
    LiteFileContent content;
    content.payload = patternBytes(2000);
    writeLiteFile(dir / "old.lit", content, kModeCbc, liteKey());
    EncryptedFileHeader header;
    const auto fileKey = deriveKeyWithIterations(L"lite pass", 16, false, 1);
    EXPECT_EQ(probeHeader(dir / "old.lit", 0, kCipherAes, kModeCbc, fileKey, header), kVersionNotRecognised);

    Bytes cut = readBytes(dir / "old.lit");
    cut.resize(LiteHeader::kSize - 16); // not even the whole lighter-edition header
    writeBytes(dir / "cut.lit", cut);
    EXPECT_EQ(probeHeader(dir / "cut.lit", 0, kCipherAes, kModeCbc, liteKey(), header),
              kVersionNotRecognised);
}

TEST(LiteFileTest, BodyShorterThanItsPayloadFails) {
    TestFolder dir;
    LiteFileContent content;
    content.payload = patternBytes(1000);
    writeLiteFile(dir / "old.lit", content, kModeCtr, liteKey());
    EncryptedFileHeader header;
    ASSERT_EQ(probeHeader(dir / "old.lit", 0, kCipherAes, kModeCtr, liteKey(), header), kVersionLite);
    Bytes cut = readBytes(dir / "old.lit");
    cut.resize(cut.size() - 100);
    writeBytes(dir / "old.lit", cut);

    writeBytes(dir / "out", {});
    SingleFile source(dir / "old.lit");
    SingleFile destination(dir / "out");
    EXPECT_THROW(
        decryptLiteFile(destination, source, kModeCtr, liteKey(), header.headerSize(), header.originalSize()),
        std::exception);
    EXPECT_EQ(destination.state, kStateFailed);
    ASSERT_FALSE(destination.messages.empty());
    EXPECT_EQ(destination.messages[0].text, L"Unable to decrypt " + pathText(dir / "out"));
    EXPECT_EQ(destination.messages[0].code, 261);
}

TEST(LiteFileTest, SuccessMessageNamesTheCipher) {
    TestFolder dir;
    LiteFileContent content;
    content.payload = patternBytes(10);
    writeLiteFile(dir / "old.lit", content, kModeOfb, liteKey());
    EncryptedFileHeader header;
    ASSERT_EQ(probeHeader(dir / "old.lit", 0, kCipherAes, kModeOfb, liteKey(), header), kVersionLite);
    writeBytes(dir / "out", {});
    SingleFile source(dir / "old.lit");
    SingleFile destination(dir / "out");
    decryptLiteFile(destination, source, kModeOfb, liteKey(), header.headerSize(), header.originalSize());
    ASSERT_EQ(destination.messages.size(), 1u);
    EXPECT_EQ(destination.messages[0].kind, MessageKind::Info);
    EXPECT_EQ(destination.messages[0].text, L"Decrypted LITE (aes) to " + pathText(dir / "out"));
}
