#include "crypto/CipherStream.h"

#include "common/SingleFile.h"
#include "common/UserBreak.h"
#include "crypto/HeaderCodec.h"
#include "platform/TextConversion.h"
#include "unit/support/CryptoTestSupport.h"

#include <array>
#include <gtest/gtest.h>
#include <tuple>

using namespace quillmarsh;
using namespace quillmarsh::test;

namespace {

constexpr std::uint64_t kHeader = EncryptedFileHeader::kSize;
constexpr std::size_t kMiB = 1024 * 1024;

const FileMessage* findMessage(const SingleFile& file, MessageKind kind) {
    for (const auto& m : file.messages) {
        if (m.kind == kind) {
            return &m;
        }
    }
    return nullptr;
}

std::array<std::uint8_t, 32> ivOf(const EncryptedFileHeader& header) {
    std::array<std::uint8_t, 32> iv{};
    std::copy_n(header.bytes.begin(), iv.size(), iv.begin());
    return iv;
}

} // namespace

// Every cipher (both names of aes) x mode x key length, over the sizes around one cipher block.
class CipherRoundTrip : public ::testing::TestWithParam<std::tuple<CipherId, ModeId, std::size_t>> {};

TEST_P(CipherRoundTrip, SmallSizesComeBackIdentical) {
    const auto [cipher, mode, keyLength] = GetParam();
    TestFolder dir;
    const auto key = fastKey(L"round trip", keyLength);
    for (std::size_t size : {0u, 1u, 15u, 16u, 17u}) {
        SCOPED_TRACE(size);
        const Bytes content = patternBytes(size, static_cast<std::uint32_t>(size + 7));
        writeBytes(dir / "plain", content);
        encryptFile(dir / "plain", dir / "plain.aes", cipher, mode, key);
        EXPECT_EQ(std::filesystem::file_size(dir / "plain.aes"), kHeader + bodyLength(mode, size));
        ASSERT_EQ(decryptFile(dir / "plain.aes", dir / "restored", cipher, mode, key), kVersionCurrent);
        EXPECT_EQ(readBytes(dir / "restored"), content);
    }
}

INSTANTIATE_TEST_SUITE_P(AllCombinations, CipherRoundTrip,
                         ::testing::Combine(::testing::Values(kCipherAes, kCipherRijndael, kCipherSerpent,
                                                              kCipherTwofish, kCipherRc6, kCipherMars),
                                            ::testing::Values(kModeCbc, kModeCfb, kModeEcb, kModeOfb,
                                                              kModeCtr),
                                            ::testing::Values(16u, 24u, 32u)));

// A few MiB, so that the stream crosses a pump step: each cipher once and each mode once.
class CipherLargeRoundTrip : public ::testing::TestWithParam<std::tuple<CipherId, ModeId>> {};

TEST_P(CipherLargeRoundTrip, SeveralStepsComeBackIdentical) {
    const auto [cipher, mode] = GetParam();
    TestFolder dir;
    const auto key = fastKey(L"large", 32);
    const Bytes content = patternBytes(kCipherStepSize + kMiB / 2 + 3, 5);
    writeBytes(dir / "plain", content);
    encryptFile(dir / "plain", dir / "plain.aes", cipher, mode, key);
    EXPECT_EQ(std::filesystem::file_size(dir / "plain.aes"), kHeader + bodyLength(mode, content.size()));
    ASSERT_EQ(decryptFile(dir / "plain.aes", dir / "restored", cipher, mode, key), kVersionCurrent);
    EXPECT_TRUE(readBytes(dir / "restored") == content);
}

INSTANTIATE_TEST_SUITE_P(EachCipherAndMode, CipherLargeRoundTrip,
                         ::testing::Values(std::tuple{kCipherAes, kModeCbc}, std::tuple{kCipherAes, kModeCfb},
                                           std::tuple{kCipherAes, kModeEcb}, std::tuple{kCipherAes, kModeOfb},
                                           std::tuple{kCipherAes, kModeCtr},
                                           std::tuple{kCipherSerpent, kModeCbc},
                                           std::tuple{kCipherTwofish, kModeCtr},
                                           std::tuple{kCipherRc6, kModeCfb},
                                           std::tuple{kCipherMars, kModeOfb}));

TEST(CipherStreamTest, EncryptedSizesOfTheFormat) {
    struct Case {
        std::size_t plainSize;
        ModeId mode;
        std::uint64_t encryptedSize;
    };
    const Case cases[] = {
        {0, kModeCbc, 2512},       // header and one block of padding
        {0, kModeCtr, 2496},       // the header alone
        {32, kModeEcb, 2496 + 48}, // a full block of padding after two full blocks
        {32, kModeCfb, 2496 + 32}, {33, kModeOfb, 2496 + 33},
    };
    TestFolder dir;
    const auto key = fastKey(L"sizes", 16);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.plainSize << " bytes, mode " << c.mode);
        writeBytes(dir / "plain", patternBytes(c.plainSize));
        encryptFile(dir / "plain", dir / "plain.aes", kCipherAes, c.mode, key);
        EXPECT_EQ(std::filesystem::file_size(dir / "plain.aes"), c.encryptedSize);
    }
}

TEST(CipherStreamTest, AesAndRijndaelReadEachOthersFiles) {
    TestFolder dir;
    const auto key = fastKey(L"alias", 24);
    const Bytes content = patternBytes(1000);
    writeBytes(dir / "plain", content);
    for (auto [writer, reader] :
         {std::pair{kCipherAes, kCipherRijndael}, std::pair{kCipherRijndael, kCipherAes}}) {
        encryptFile(dir / "plain", dir / "plain.aes", writer, kModeCbc, key);
        ASSERT_EQ(decryptFile(dir / "plain.aes", dir / "restored", reader, kModeCbc, key), kVersionCurrent);
        EXPECT_EQ(readBytes(dir / "restored"), content);
    }
}

TEST(CipherStreamTest, SameFileEncryptsDifferentlyEachTime) {
    TestFolder dir;
    const auto key = fastKey(L"twice", 16);
    writeBytes(dir / "plain", patternBytes(64));
    for (ModeId mode : {kModeCbc, kModeCtr}) {
        auto first = encryptFile(dir / "plain", dir / "one.aes", kCipherAes, mode, key);
        auto second = encryptFile(dir / "plain", dir / "two.aes", kCipherAes, mode, key);
        EXPECT_NE(ivOf(first), ivOf(second));
        Bytes one = readBytes(dir / "one.aes");
        Bytes two = readBytes(dir / "two.aes");
        EXPECT_NE(Bytes(one.begin(), one.begin() + kHeader), Bytes(two.begin(), two.begin() + kHeader));
        EXPECT_NE(Bytes(one.begin() + kHeader, one.end()), Bytes(two.begin() + kHeader, two.end()));
    }
}

TEST(CipherStreamTest, MessagesNameTheCipherAndTheDestination) {
    TestFolder dir;
    const auto key = fastKey(L"messages", 16);
    writeBytes(dir / "plain", patternBytes(10));
    writeBytes(dir / "out.aes", {});
    SingleFile source(dir / "plain");
    source.payloadSize = source.size;
    SingleFile destination(dir / "out.aes");
    writeHeader(destination, source, kCipherSerpent, kModeCbc, key);
    encryptBody(destination, source, kCipherSerpent, kModeCbc, key, ivOf(destination.header));
    ASSERT_EQ(destination.messages.size(), 1u);
    EXPECT_EQ(destination.messages[0].kind, MessageKind::Info);
    EXPECT_EQ(destination.messages[0].code, 0);
    EXPECT_EQ(destination.messages[0].text, L"Encrypted (serpent) to " + pathText(dir / "out.aes"));

    writeBytes(dir / "back", {});
    SingleFile restored(dir / "back");
    decryptBody(restored, destination, kCipherSerpent, kModeCbc, key, ivOf(destination.header), kHeader);
    ASSERT_EQ(restored.messages.size(), 1u);
    EXPECT_EQ(restored.messages[0].text, L"Decrypted (serpent) to " + pathText(dir / "back"));
}

TEST(CipherStreamTest, ProgressIsReportedPerStepWithTheFactorAndTheDisplayPath) {
    TestFolder dir;
    const auto key = fastKey(L"progress", 16);
    writeBytes(dir / "plain", patternBytes(2 * kCipherStepSize + 100));
    writeBytes(dir / "out.aes", {});
    SingleFile whole(dir / "plain");
    SingleFile source(dir / "plain");
    source.payloadSize = source.size;
    SingleFile destination(dir / "out.aes");
    FakeProgressSink sink;
    sink.watchedFile = dir / "out.aes";
    destination.progressTarget = &sink;
    destination.progressFactor = 0.5;
    destination.parent = &whole; // the destination stands for a block of whole
    writeHeader(destination, source, kCipherAes, kModeCtr, key);
    encryptBody(destination, source, kCipherAes, kModeCtr, key, ivOf(destination.header));

    const double step = 0.5 * kCipherStepSize;
    const std::vector<double> expected = {0, step, step, 50, 0};
    // The output grows step by step (in ctr nothing is held back), not only when the stream closes.
    const std::vector<std::uint64_t> sizes = {
        kHeader, kHeader + kCipherStepSize, kHeader + 2 * kCipherStepSize,
        kHeader + 2 * kCipherStepSize + 100, kHeader + 2 * kCipherStepSize + 100};
    ASSERT_EQ(sink.reports.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(sink.reports[i].units, expected[i]);
        EXPECT_EQ(sink.reports[i].displayPath, dir / "plain");
        EXPECT_EQ(sink.reports[i].watchedSize, sizes[i]);
    }
}

TEST(CipherStreamTest, StopRequestEndsTheTransformAfterTheCurrentStep) {
    TestFolder dir;
    const auto key = fastKey(L"stop", 16);
    writeBytes(dir / "plain", patternBytes(3 * kCipherStepSize));
    writeBytes(dir / "out.aes", {});
    SingleFile source(dir / "plain");
    source.payloadSize = source.size;
    SingleFile destination(dir / "out.aes");
    FakeProgressSink sink(1);
    destination.progressTarget = &sink;
    destination.progressFactor = 1.0;
    writeHeader(destination, source, kCipherAes, kModeCtr, key);
    EXPECT_THROW(encryptBody(destination, source, kCipherAes, kModeCtr, key, ivOf(destination.header)),
                 UserBreak);

    ASSERT_EQ(sink.reports.size(), 2u); // the opening 0 and the one step
    EXPECT_EQ(std::filesystem::file_size(dir / "out.aes"), kHeader + kCipherStepSize);
    EXPECT_EQ(destination.state, kStateFailed);
    // A break is not an error of the stage: the operation that called it records the break.
    EXPECT_TRUE(destination.messages.empty());
}

TEST(CipherStreamTest, DamagedCbcBodiesFailWithTheDecryptionMessages) {
    TestFolder dir;
    const auto key = fastKey(L"padding", 16);
    writeBytes(dir / "plain", patternBytes(16));
    encryptFile(dir / "plain", dir / "plain.aes", kCipherAes, kModeCbc, key);
    const Bytes good = readBytes(dir / "plain.aes");

    Bytes badPadding = good;
    badPadding[kHeader + 15] ^= 0x01; // the last plaintext byte, a padding length of 16, becomes 17
    Bytes truncated(good.begin(), good.end() - 1);

    for (const Bytes* damaged : {&badPadding, &truncated}) {
        writeBytes(dir / "damaged.aes", *damaged);
        SingleFile source(dir / "damaged.aes");
        ASSERT_EQ(probeHeader(source.path, 0, kCipherAes, kModeCbc, key, source.header), kVersionCurrent);
        writeBytes(dir / "out", {});
        SingleFile destination(dir / "out");
        EXPECT_THROW(
            decryptBody(destination, source, kCipherAes, kModeCbc, key, ivOf(source.header), kHeader),
            std::exception);
        EXPECT_EQ(destination.state, kStateFailed);
        const FileMessage* error = findMessage(destination, MessageKind::Error);
        const FileMessage* debug = findMessage(destination, MessageKind::Debug);
        ASSERT_TRUE(error && debug);
        EXPECT_EQ(error->text, L"Unable to decrypt " + pathText(dir / "out"));
        EXPECT_EQ(error->code, 261);
        EXPECT_EQ(debug->code, 261);
        EXPECT_FALSE(debug->text.empty());
    }
}

TEST(CipherStreamTest, TruncatedCtrBodyDecryptsShortOfTheOriginalSize) {
    // Stream modes cannot tell; the size check after decryption catches it.
    TestFolder dir;
    const auto key = fastKey(L"short", 16);
    writeBytes(dir / "plain", patternBytes(100));
    encryptFile(dir / "plain", dir / "plain.aes", kCipherAes, kModeCtr, key);
    Bytes cut = readBytes(dir / "plain.aes");
    cut.resize(cut.size() - 10);
    writeBytes(dir / "plain.aes", cut);
    ASSERT_EQ(decryptFile(dir / "plain.aes", dir / "restored", kCipherAes, kModeCtr, key), kVersionCurrent);
    EXPECT_EQ(std::filesystem::file_size(dir / "restored"), 90u);
}

TEST(CipherStreamTest, WriteFailuresSurface) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    TestFolder dir;
    const auto key = fastKey(L"full", 16);
    writeBytes(dir / "plain", patternBytes(5000));
    writeBytes(dir / "out.aes", {});
    SingleFile source(dir / "plain");
    source.payloadSize = source.size;
    SingleFile destination(dir / "out.aes");
    destination.path = "/dev/full"; // every write fails with "no space left"

    EXPECT_THROW(writeHeader(destination, source, kCipherAes, kModeCbc, key), std::exception);
    ASSERT_NE(findMessage(destination, MessageKind::Error), nullptr);
    EXPECT_EQ(findMessage(destination, MessageKind::Error)->text, L"Unable to save header file");
    EXPECT_EQ(findMessage(destination, MessageKind::Error)->code, 257);
    EXPECT_EQ(findMessage(destination, MessageKind::Debug)->code, 257);
    EXPECT_EQ(destination.state, kStateFailed);

    destination.messages.clear();
    EXPECT_THROW(encryptBody(destination, source, kCipherAes, kModeCbc, key, ivOf(destination.header)),
                 std::exception);
    ASSERT_NE(findMessage(destination, MessageKind::Error), nullptr);
    EXPECT_EQ(findMessage(destination, MessageKind::Error)->code, 260);
}

TEST(CipherStreamTest, MissingSourceFailsTheStage) {
    TestFolder dir;
    const auto key = fastKey(L"missing", 16);
    writeBytes(dir / "plain", patternBytes(10));
    writeBytes(dir / "out", {});
    SingleFile source(dir / "plain");
    SingleFile destination(dir / "out");
    std::filesystem::remove(dir / "plain");
    const std::array<std::uint8_t, 32> iv{};
    EXPECT_THROW(decryptBody(destination, source, kCipherAes, kModeCbc, key, iv, kHeader), std::exception);
    ASSERT_NE(findMessage(destination, MessageKind::Error), nullptr);
    EXPECT_EQ(findMessage(destination, MessageKind::Error)->code, 261);
}
