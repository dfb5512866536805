#include "StageTestHelpers.h"
#include "common/SingleFile.h"
#include "common/UserBreak.h"
#include "crypto/CipherStream.h"
#include "crypto/CompressionStage.h"
#include "crypto/DigestStage.h"
#include "crypto/HeaderCodec.h"
#include "crypto/OnePassDecryption.h"
#include "crypto/OnePassEncryption.h"
#include "platform/TextConversion.h"
#include "unit/support/CryptoTestSupport.h"

#include <array>
#include <fstream>
#include <gtest/gtest.h>
#include <tuple>

using namespace quillmarsh;
using namespace quillmarsh::test;

namespace {

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::uint64_t kHeader = EncryptedFileHeader::kSize;

const CryptoPP::SecByteBlock& key() {
    static const CryptoPP::SecByteBlock k = fastKey(L"one pass", 32);
    return k;
}

std::unique_ptr<SingleFile> makeFile(const std::filesystem::path& path, const std::string& content = {}) {
    std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    return std::make_unique<SingleFile>(path);
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

EncryptionChoice choiceFor(CompressionId compression, ModeId mode = kModeCbc) {
    EncryptionChoice choice;
    choice.digestId = kDigestSha3_512;
    choice.compress = compression != kCompressionNone;
    choice.compressionId = compression;
    choice.compressionLevel = 5;
    choice.cipher = kCipherAes;
    choice.mode = mode;
    return choice;
}

// A source record as the job makes it: a file of one block.
std::unique_ptr<SingleFile> sourceFile(const std::filesystem::path& path, const std::string& content) {
    auto source = makeFile(path, content);
    source->blockNumber = 1;
    source->blockCount = 1;
    return source;
}

// Reads the header of an encrypted file into a record ready for decryption.
std::unique_ptr<SingleFile> encryptedRecord(const std::filesystem::path& path, ModeId mode = kModeCbc) {
    auto record = std::make_unique<SingleFile>(path);
    EXPECT_EQ(probeHeader(path, 0, kCipherAes, mode, key(), record->header), kVersionCurrent);
    return record;
}

std::array<std::uint8_t, 32> ivOf(const EncryptedFileHeader& header) {
    std::array<std::uint8_t, 32> iv{};
    std::copy_n(header.bytes.begin(), iv.size(), iv.begin());
    return iv;
}

void flipBytes(const std::filesystem::path& path, std::uint64_t at, std::size_t count) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    for (std::size_t i = 0; i < count; ++i) {
        file.seekg(static_cast<std::streamoff>(at + i));
        char c = 0;
        file.get(c);
        file.seekp(static_cast<std::streamoff>(at + i));
        file.put(static_cast<char>(c ^ 0x5a));
    }
}

} // namespace

// Sizes around the piece size (one piece, exactly one, several and a rest) with and without compression:
// what one pass encrypts, one pass decrypts into a file and into a sink that keeps nothing.
class OnePassRoundTrip : public ::testing::TestWithParam<std::tuple<std::size_t, CompressionId>> {};

TEST_P(OnePassRoundTrip, DecryptsToTheSameBytes) {
    auto [size, compression] = GetParam();
    TestFolder dir;
    const std::string content = sampleBytes(size, 11);
    auto source = sourceFile(dir / "plain.txt", content);
    auto encrypted = makeFile(dir / "plain.txt.aes");

    const std::uint64_t written = encryptInOnePass(*encrypted, *source, choiceFor(compression), key());
    EXPECT_EQ(written, std::filesystem::file_size(encrypted->path));
    EXPECT_EQ(source->compressionId, compression);
    EXPECT_EQ(written, kHeader + bodyLength(kModeCbc, source->payloadSize));
    EXPECT_EQ(source->digest.size(), 64u);

    auto record = encryptedRecord(encrypted->path);
    EXPECT_EQ(record->header.payloadSize(), source->payloadSize);
    EXPECT_EQ(record->header.originalSize(), size);
    auto restored = makeFile(dir / "restored");
    auto file = fileContentSink(restored->path);
    EXPECT_EQ(decryptInOnePass(*restored, *record, *file, kCipherAes, kModeCbc, key(), kHeader), size);
    EXPECT_TRUE(readAll(restored->path) == content);
    EXPECT_EQ(restored->digest, source->digest);

    auto checked = makeFile(dir / "checked");
    auto nothing = discardingContentSink();
    EXPECT_EQ(decryptInOnePass(*checked, *record, *nothing, kCipherAes, kModeCbc, key(), kHeader), size);
    EXPECT_EQ(std::filesystem::file_size(checked->path), 0u);
}

INSTANTIATE_TEST_SUITE_P(SizesAndCompressions, OnePassRoundTrip,
                         ::testing::Combine(::testing::Values(0, 1, 4 * kMiB, 9 * kMiB + 3),
                                            ::testing::Values(0, kCompressionZstd, kCompressionGzip,
                                                              kCompressionBzip2, kCompressionLzma)));

// The format does not change: what one pass writes decrypts with the separate stages, and what the
// separate stages wrote decrypts in one pass.
TEST(OnePassTest, FilesOfTheSeparateStagesAndOfOnePassAreInterchangeable) {
    TestFolder dir;
    const std::string content = sampleBytes(5 * kMiB + 77, 12);
    auto source = sourceFile(dir / "plain.txt", content);
    auto encrypted = makeFile(dir / "new.aes");
    encryptInOnePass(*encrypted, *source, choiceFor(kCompressionZstd), key());

    auto record = encryptedRecord(encrypted->path);
    auto packed = makeFile(dir / "packed");
    decryptBody(*packed, *record, kCipherAes, kModeCbc, key(), ivOf(record->header), kHeader);
    auto plain = makeFile(dir / "plain-by-stages");
    decompressFile(*plain, *packed, kCompressionZstd);
    EXPECT_TRUE(readAll(plain->path) == content);
    std::wstring noText;
    digestFile(*plain, record->header.digestId(), noText);
    EXPECT_TRUE(sameDigest(*plain, record->header));

    // The separate stages, as encryption ran them before: digest, compression, header, body.
    auto staged = sourceFile(dir / "staged.txt", content);
    digestFile(*staged, kDigestSha3_512, noText);
    auto compressed = makeFile(dir / "staged.zst");
    staged->payloadSize = compressFile(*compressed, *staged, kCompressionZstd, 5);
    staged->compressionId = kCompressionZstd;
    auto old = makeFile(dir / "old.aes");
    writeHeader(*old, *staged, kCipherAes, kModeCbc, key());
    encryptBody(*old, *compressed, kCipherAes, kModeCbc, key(), ivOf(old->header));

    auto oldRecord = encryptedRecord(old->path);
    auto restored = makeFile(dir / "restored");
    auto sink = fileContentSink(restored->path);
    decryptInOnePass(*restored, *oldRecord, *sink, kCipherAes, kModeCbc, key(), kHeader);
    EXPECT_TRUE(readAll(restored->path) == content);
}

TEST(OnePassTest, ProgressCoversEveryStageAndMessagesComeInTheOrderOfTheStages) {
    TestFolder dir;
    const std::string content = sampleBytes(9 * kMiB, 13);
    auto source = sourceFile(dir / "plain.txt", content);
    auto encrypted = makeFile(dir / "plain.txt.aes");
    encrypted->messageOwner = source.get();
    RecordingSink progress;
    encrypted->progressTarget = &progress;
    encrypted->progressFactor = 0.5;
    encryptInOnePass(*encrypted, *source, choiceFor(kCompressionZstd), key());

    EXPECT_DOUBLE_EQ(progress.totalUnits(), 3 * 0.5 * content.size()); // digest, compression, cipher
    ASSERT_EQ(source->messages.size(), 3u);
    EXPECT_EQ(source->messages[0].text, L"Digest (sha3-512) " + pathText(source->path));
    EXPECT_EQ(source->messages[1].text, L"Compressed (zstd) to " + pathText(encrypted->path));
    EXPECT_EQ(source->messages[2].text, L"Encrypted (aes) to " + pathText(encrypted->path));

    auto record = encryptedRecord(encrypted->path);
    auto restored = makeFile(dir / "restored");
    RecordingSink back;
    restored->progressTarget = &back;
    restored->progressFactor = 1.0;
    auto sink = discardingContentSink();
    decryptInOnePass(*restored, *record, *sink, kCipherAes, kModeCbc, key(), kHeader);
    const double body = static_cast<double>(record->size - kHeader);
    EXPECT_DOUBLE_EQ(back.totalUnits(), 2 * body + static_cast<double>(content.size()));
    ASSERT_EQ(restored->messages.size(), 3u);
    EXPECT_EQ(restored->messages[0].text, L"Decrypted (aes) to " + pathText(restored->path));
    EXPECT_EQ(restored->messages[1].text, L"Decompressed (zstd) to " + pathText(restored->path));
    EXPECT_EQ(restored->messages[2].text, L"Digest (sha3-512) " + pathText(restored->path));
}

TEST(OnePassTest, StopRequestEndsEitherDirectionWithinAPiece) {
    TestFolder dir;
    auto source = sourceFile(dir / "plain.txt", sampleBytes(40 * kMiB, 14));
    auto encrypted = makeFile(dir / "plain.txt.aes");
    RecordingSink progress;
    progress.stopAfterReports = 2; // the start and the first piece
    encrypted->progressTarget = &progress;
    EXPECT_THROW(encryptInOnePass(*encrypted, *source, choiceFor(kCompressionZstd), key()), UserBreak);
    EXPECT_EQ(encrypted->state, kStateFailed);
    EXPECT_TRUE(encrypted->messages.empty());    // a break is not an error of a stage
    EXPECT_LE(progress.reports.size(), 2u + 4u); // at most the pieces already on their way

    auto whole = makeFile(dir / "whole.aes");
    encryptInOnePass(*whole, *source, choiceFor(kCompressionNone), key());
    auto record = encryptedRecord(whole->path);
    auto restored = makeFile(dir / "restored");
    RecordingSink back;
    back.stopAfterReports = 2;
    restored->progressTarget = &back;
    auto sink = fileContentSink(restored->path);
    EXPECT_THROW(decryptInOnePass(*restored, *record, *sink, kCipherAes, kModeCbc, key(), kHeader),
                 UserBreak);
    EXPECT_TRUE(restored->messages.empty());
    EXPECT_LE(std::filesystem::file_size(restored->path), 6 * kCipherStepSize);
}

// Every failure is the failure of the stage it happens in, with that stage's messages and code.
struct DamageCase {
    const char* name;
    CompressionId compression;
    ModeId mode;
    std::uint64_t flipAt; // from the start of the body; 0: none
    bool truncate;
    int expectedCode; // 0: no stage message (a digest that does not match)
};

class DamagedBody : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedBody, FailsWithTheMessagesOfItsStage) {
    const DamageCase c = GetParam();
    TestFolder dir;
    const std::string content = sampleBytes(6 * kMiB + 5, 15);
    auto source = sourceFile(dir / "plain.txt", content);
    auto encrypted = makeFile(dir / "plain.txt.aes");
    encryptInOnePass(*encrypted, *source, choiceFor(c.compression, c.mode), key());
    if (c.flipAt != 0) {
        flipBytes(encrypted->path, kHeader + c.flipAt, 16);
    }
    if (c.truncate) {
        std::filesystem::resize_file(encrypted->path, std::filesystem::file_size(encrypted->path) - 8);
    }
    auto record = encryptedRecord(encrypted->path, c.mode);
    auto restored = makeFile(dir / "restored");
    auto sink = discardingContentSink();
    EXPECT_ANY_THROW(decryptInOnePass(*restored, *record, *sink, kCipherAes, c.mode, key(), kHeader));
    EXPECT_EQ(restored->state, kStateFailed);
    if (c.expectedCode == 0) {
        EXPECT_FALSE(restored->hasMessage(MessageKind::Error));
        return;
    }
    ASSERT_GE(restored->messages.size(), 2u);
    const auto& error = restored->messages[restored->messages.size() - 2];
    EXPECT_EQ(error.kind, MessageKind::Error);
    EXPECT_EQ(error.code, c.expectedCode);
    EXPECT_EQ(error.text,
              std::wstring(c.expectedCode == 259 ? L"Unable to decompress " : L"Unable to decrypt ") +
                  pathText(restored->path));
    EXPECT_EQ(restored->messages.back().kind, MessageKind::Debug);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedBody,
    ::testing::Values(
        DamageCase{"cbcCutShort", kCompressionNone, kModeCbc, 0, true, 261},
        DamageCase{"ctrCutShortHasTooFewPayloadBytes", kCompressionNone, kModeCtr, 0, true, 261},
        DamageCase{"zstdFrameStartChanged", kCompressionZstd, kModeCtr, 1, false, 259},
        DamageCase{"gzipMiddleChanged", kCompressionGzip, kModeCtr, 1000, false, 259},
        DamageCase{"plainMiddleChangedFailsTheDigest", kCompressionNone, kModeCtr, 5 * kMiB, false, 0}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(OnePassTest, WriteFailuresAreTheCipherStagesAndReadFailuresNoStages) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    TestFolder dir;
    auto source = sourceFile(dir / "plain.txt", sampleBytes(5 * kMiB, 16));
    for (CompressionId compression : {kCompressionNone, kCompressionZstd}) {
        auto full = makeFile(dir / "x");
        full->path = "/dev/full";
        EXPECT_ANY_THROW(encryptInOnePass(*full, *source, choiceFor(compression), key()));
        ASSERT_EQ(full->messages.size(), 2u);
        EXPECT_EQ(full->messages[0].code, 260);
        EXPECT_EQ(full->messages[0].text, L"Unable to encrypt /dev/full");
    }
    // Content that cannot be written fails the stage producing it: the cipher's without compression.
    for (CompressionId compression : {kCompressionNone, kCompressionZstd}) {
        auto encrypted = makeFile(dir / "plain.txt.aes");
        encryptInOnePass(*encrypted, *source, choiceFor(compression), key());
        auto record = encryptedRecord(encrypted->path);
        auto restored = makeFile(dir / "restored");
        restored->path = dir / "absent" / "restored";
        auto sink = fileContentSink(restored->path);
        EXPECT_ANY_THROW(decryptInOnePass(*restored, *record, *sink, kCipherAes, kModeCbc, key(), kHeader));
        ASSERT_EQ(restored->messages.size(), 2u);
        EXPECT_EQ(restored->messages[0].code, compression == kCompressionNone ? 261 : 259);
    }
    // A source shorter than its record: reading is the digest's part, which records nothing.
    source->size += 100;
    auto encrypted = makeFile(dir / "plain.txt.aes");
    EXPECT_ANY_THROW(encryptInOnePass(*encrypted, *source, choiceFor(kCompressionZstd), key()));
    EXPECT_EQ(encrypted->state, kStateFailed);
    EXPECT_TRUE(encrypted->messages.empty());
}
