#include "crypto/HeaderCodec.h"

#include "common/SingleFile.h"
#include "platform/FileStatus.h"
#include "unit/support/CryptoTestSupport.h"

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>
#include <cryptopp/sha3.h>
#include <gtest/gtest.h>

using namespace quillmarsh;
using namespace quillmarsh::test;

namespace {

constexpr std::size_t kHeader = EncryptedFileHeader::kSize;

std::uint64_t le(const Bytes& b, std::size_t offset, std::size_t width) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i) {
        v |= static_cast<std::uint64_t>(b[offset + i]) << (8 * i);
    }
    return v;
}

bool allZero(const Bytes& b, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        if (b[i] != 0) {
            return false;
        }
    }
    return true;
}

// Replaces the encrypted header of a file by the encryption of a changed plaintext header.
void rewriteHeader(const std::filesystem::path& file, const EncryptedFileHeader& plain, CipherId cipher,
                   ModeId mode, const CryptoPP::SecByteBlock& key) {
    Bytes bytes = readBytes(file);
    transformHeaderBytes(Direction::Encrypt, cipher, mode, key, plain.bytes.data(), bytes.data(), kHeader);
    writeBytes(file, bytes);
}

} // namespace

TEST(HeaderCodecTest, FieldsSitAtTheirOffsetsAfterDecryption) {
    TestFolder dir;
    const auto key = fastKey(L"offsets", 16);
    const auto plainPath = dir / "R\xC3\xA9sum\xC3\xA9.txt"; // "Résumé.txt"
    writeBytes(plainPath, patternBytes(1234));
    setLastWriteTime(plainPath, 1600000000);
    writeBytes(dir / "out.aes", {});
    SingleFile source(plainPath);
    source.payloadSize = 777;
    source.blockNumber = 1;
    source.blockCount = 1;
    source.digestId = DigestId{3};
    source.digest = patternBytes(32, 42);
    source.compressionId = kCompressionZstd;
    SingleFile destination(dir / "out.aes");
    writeHeader(destination, source, kCipherAes, kModeCbc, key);

    // Decrypted here with the library directly: aes-cbc, IV = the key's first 16 bytes, no padding.
    const Bytes encrypted = readBytes(dir / "out.aes");
    ASSERT_EQ(encrypted.size(), kHeader);
    Bytes h(kHeader);
    CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption aes(key.data(), key.size(), key.data());
    aes.ProcessData(h.data(), encrypted.data(), kHeader);
    EXPECT_TRUE(std::equal(h.begin(), h.end(), destination.header.bytes.begin()));

    EXPECT_FALSE(allZero(h, 0, 32));
    EXPECT_EQ(std::string(h.begin() + 32, h.begin() + 48), "_Quillmarsh2021_");
    EXPECT_EQ(le(h, 48, 2), 1u);
    EXPECT_EQ(le(h, 56, 8), 2496u);
    EXPECT_EQ(h[64], 32);
    EXPECT_EQ(le(h, 72, 8), 1234u);
    EXPECT_EQ(le(h, 80, 8), static_cast<std::uint64_t>(source.creationTime));
    EXPECT_EQ(le(h, 88, 8), 1600000000u);
    const std::u16string name = u"R\u00e9sum\u00e9.txt";
    for (std::size_t i = 0; i < name.size(); ++i) {
        EXPECT_EQ(le(h, 96 + 2 * i, 2), name[i]);
    }
    EXPECT_TRUE(allZero(h, 96 + 2 * name.size(), 2144)); // terminator and the rest of the field
    EXPECT_EQ(le(h, 2144, 8), 777u);
    EXPECT_EQ(le(h, 2152, 8), 1u);
    EXPECT_EQ(le(h, 2160, 8), 1u);
    EXPECT_EQ(h[2168], 3);
    EXPECT_EQ(Bytes(h.begin() + 2169, h.begin() + 2169 + 32), source.digest);
    EXPECT_TRUE(allZero(h, 2169 + 32, 2426));
    EXPECT_EQ(le(h, 2426, 2), 32u);
    EXPECT_EQ(h[2428], 4);
    EXPECT_TRUE(allZero(h, 2429, 2432));
    Bytes digest(64);
    CryptoPP::SHA3_512().CalculateDigest(digest.data(), h.data(), 2432);
    EXPECT_EQ(Bytes(h.begin() + 2432, h.end()), digest);
}

TEST(HeaderCodecTest, ProbeReadsBackWhatWasWritten) {
    TestFolder dir;
    const auto key = fastKey(L"probe", 32);
    writeBytes(dir / "plain", patternBytes(50));
    const auto written = encryptFile(dir / "plain", dir / "plain.aes", kCipherTwofish, kModeOfb, key);
    EncryptedFileHeader read;
    EXPECT_EQ(probeHeader(dir / "plain.aes", 0, kCipherTwofish, kModeOfb, key, read), kVersionCurrent);
    EXPECT_EQ(read.bytes, written.bytes);
    EXPECT_EQ(read.name(), u"plain");
}

TEST(HeaderCodecTest, DamageToTheEncryptedHeader) {
    // In ctr a changed ciphertext byte changes exactly that plaintext byte.
    struct Case {
        std::size_t offset;
        HeaderVersion expected;
    };
    const Case cases[] = {
        {0, kVersionNotRecognised},    // random prefix: header digest fails
        {40, kVersionNotRecognised},   // signature
        {64, kVersionUnmanaged},       // version byte only
        {100, kVersionNotRecognised},  // name
        {2440, kVersionNotRecognised}, // the header digest itself
    };
    TestFolder dir;
    const auto key = fastKey(L"damage", 16);
    writeBytes(dir / "plain", patternBytes(20));
    encryptFile(dir / "plain", dir / "good.aes", kCipherAes, kModeCtr, key);
    const Bytes good = readBytes(dir / "good.aes");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        Bytes damaged = good;
        damaged[c.offset] ^= 0x04;
        writeBytes(dir / "damaged.aes", damaged);
        EncryptedFileHeader out;
        EXPECT_EQ(probeHeader(dir / "damaged.aes", 0, kCipherAes, kModeCtr, key, out), c.expected);
        EXPECT_EQ(out.version(), c.expected);
        EXPECT_EQ(out.blockCount(), 1u);
        EXPECT_EQ(out.originalSize(), 0u); // nothing else survives
    }
}

TEST(HeaderCodecTest, UnknownVersionBytesGiveUnmanaged) {
    TestFolder dir;
    const auto key = fastKey(L"version", 16);
    writeBytes(dir / "plain", patternBytes(20));
    const auto plain = encryptFile(dir / "plain", dir / "file.aes", kCipherAes, kModeCbc, key);
    for (std::uint8_t version : {31, 33, 0, 16}) {
        SCOPED_TRACE(static_cast<int>(version));
        EncryptedFileHeader changed = plain;
        changed.setVersion(version);
        sealHeader(changed);
        rewriteHeader(dir / "file.aes", changed, kCipherAes, kModeCbc, key);
        EncryptedFileHeader out;
        EXPECT_EQ(probeHeader(dir / "file.aes", 0, kCipherAes, kModeCbc, key, out), kVersionUnmanaged);
    }
}

TEST(HeaderCodecTest, FilesThatAreNotOursOrNotOpenedByTheseSettings) {
    TestFolder dir;
    const auto key = fastKey(L"right", 16);
    writeBytes(dir / "plain", patternBytes(3000));
    encryptFile(dir / "plain", dir / "file.aes", kCipherAes, kModeCbc, key);
    writeBytes(dir / "small", patternBytes(100));

    struct Case {
        const char* what;
        std::filesystem::path path;
        CipherId cipher;
        ModeId mode;
        CryptoPP::SecByteBlock key;
    };
    const Case cases[] = {
        {"a 100-byte file", dir / "small", kCipherAes, kModeCbc, key},
        {"a plain file", dir / "plain", kCipherAes, kModeCbc, key},
        {"a missing file", dir / "none", kCipherAes, kModeCbc, key},
        {"another password", dir / "file.aes", kCipherAes, kModeCbc, fastKey(L"wrong", 16)},
        {"another key length", dir / "file.aes", kCipherAes, kModeCbc, fastKey(L"right", 24)},
        {"another cipher", dir / "file.aes", kCipherSerpent, kModeCbc, key},
        {"another mode", dir / "file.aes", kCipherAes, kModeEcb, key},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EncryptedFileHeader out;
        out.bytes.fill(0xEE);
        EXPECT_EQ(probeHeader(c.path, 0, c.cipher, c.mode, c.key, out), kVersionNotRecognised);
        EncryptedFileHeader expected;
        expected.resetTo(kVersionNotRecognised);
        EXPECT_EQ(out.bytes, expected.bytes);
    }
}

TEST(HeaderCodecTest, ReadWithMessagesReportsAndFailsTheFile) {
    TestFolder dir;
    const auto key = fastKey(L"messages", 16);
    writeBytes(dir / "plain", patternBytes(20));
    auto plain = encryptFile(dir / "plain", dir / "file.aes", kCipherAes, kModeCbc, key);

    SingleFile good(dir / "file.aes");
    EncryptedFileHeader out;
    EXPECT_EQ(readHeaderWithMessages(good, 0, kCipherAes, kModeCbc, key, out), kVersionCurrent);
    EXPECT_TRUE(good.messages.empty());
    EXPECT_EQ(good.state, kStateUntouched);

    SingleFile notOurs(dir / "plain");
    EXPECT_EQ(readHeaderWithMessages(notOurs, 0, kCipherAes, kModeCbc, key, out), kVersionNotRecognised);
    ASSERT_EQ(notOurs.messages.size(), 2u);
    EXPECT_EQ(notOurs.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(notOurs.messages[1].kind, MessageKind::Debug);
    for (const auto& m : notOurs.messages) {
        EXPECT_EQ(m.text, L"Unable to read header");
        EXPECT_EQ(m.code, 256);
    }
    EXPECT_EQ(notOurs.state, kStateFailed);

    plain.setVersion(33);
    rewriteHeader(dir / "file.aes", plain, kCipherAes, kModeCbc, key);
    SingleFile unmanaged(dir / "file.aes");
    EXPECT_EQ(readHeaderWithMessages(unmanaged, 0, kCipherAes, kModeCbc, key, out), kVersionUnmanaged);
    ASSERT_EQ(unmanaged.messages.size(), 2u);
    EXPECT_EQ(unmanaged.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(unmanaged.messages[1].kind, MessageKind::Debug);
    for (const auto& m : unmanaged.messages) {
        EXPECT_EQ(m.text, L"Unmanaged version of Quillmarsh file");
        EXPECT_EQ(m.code, 264);
    }
    EXPECT_EQ(unmanaged.state, kStateFailed);
}
