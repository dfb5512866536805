#include "crypto/CompressionStage.h"

#include "StageTestHelpers.h"
#include "common/SingleFile.h"
#include "common/UserBreak.h"
#include "platform/TextConversion.h"
#include "settings/Parameters.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace quillmarsh;
using namespace quillmarsh::test;

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

std::unique_ptr<SingleFile> makeFile(const std::filesystem::path& path, const std::string& bytes = {}) {
    writeTextFile(path, bytes);
    return std::make_unique<SingleFile>(path);
}

struct RoundTripCase {
    CompressionId id;
    int level;
    std::size_t size;
};

class CompressionRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(CompressionRoundTrip, RestoresTheBytes) {
    TestFolder folder;
    const RoundTripCase& c = GetParam();
    std::string original = sampleBytes(c.size, static_cast<std::uint32_t>(idNumber(c.id) * 100 + c.level));
    auto source = makeFile(folder / "source", original);
    auto packed = makeFile(folder / "packed");
    auto restored = makeFile(folder / "restored");

    std::uint64_t packedSize = compressFile(*packed, *source, c.id, c.level);
    EXPECT_EQ(packedSize, std::filesystem::file_size(packed->path));
    EXPECT_EQ(packed->compressionId, c.id);
    std::uint64_t restoredSize = decompressFile(*restored, *packed, c.id);
    EXPECT_EQ(restoredSize, original.size());
    EXPECT_EQ(readTextFile(restored->path), original);
    if (c.id != kCompressionNone && c.size > 64 * 1024) {
        EXPECT_LT(packedSize, original.size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    AlgorithmsAndLevels, CompressionRoundTrip,
    ::testing::Values(RoundTripCase{kCompressionGzip, 1, 0}, RoundTripCase{kCompressionGzip, 9, 70000},
                      RoundTripCase{kCompressionGzip, 1, 4 * kMiB + 123},
                      RoundTripCase{kCompressionBzip2, 1, 0}, RoundTripCase{kCompressionBzip2, 9, 70000},
                      RoundTripCase{kCompressionBzip2, 1, 4 * kMiB + 123},
                      RoundTripCase{kCompressionLzma, 1, 0}, RoundTripCase{kCompressionLzma, 5, 70000},
                      RoundTripCase{kCompressionLzma, 1, 4 * kMiB + 123},
                      RoundTripCase{kCompressionZstd, 1, 0}, RoundTripCase{kCompressionZstd, 9, 70000},
                      RoundTripCase{kCompressionZstd, 1, 4 * kMiB + 123},
                      RoundTripCase{kCompressionNone, 0, 70000}),
    [](const auto& testInfo) {
        return "id" + std::to_string(idNumber(testInfo.param.id)) + "_level" +
               std::to_string(testInfo.param.level) + "_size" + std::to_string(testInfo.param.size);
    });

std::string compressToBytes(CompressionId id, int level, const std::string& original) {
    TestFolder folder;
    auto source = makeFile(folder / "source", original);
    auto packed = makeFile(folder / "packed");
    compressFile(*packed, *source, id, level);
    return readTextFile(packed->path);
}

TEST(CompressionStage, GzipOutputIsAStandardStreamWithoutNameOrTime) {
    std::string original = sampleBytes(100000);
    std::string packed = compressToBytes(kCompressionGzip, 9, original);
    ASSERT_GE(packed.size(), 18u);
    EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0x8b);
    EXPECT_EQ(packed[2], 8);                              // deflate
    EXPECT_EQ(packed[3], 0);                              // no name, no comment
    EXPECT_EQ(packed.substr(4, 4), std::string(4, '\0')); // modification time 0

    std::string inflated(original.size() + 1, '\0');
    z_stream zs{};
    ASSERT_EQ(inflateInit2(&zs, 15 + 16), Z_OK);
    zs.next_in = reinterpret_cast<Bytef*>(packed.data());
    zs.avail_in = static_cast<uInt>(packed.size());
    zs.next_out = reinterpret_cast<Bytef*>(inflated.data());
    zs.avail_out = static_cast<uInt>(inflated.size());
    EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
    inflated.resize(zs.total_out);
    inflateEnd(&zs);
    EXPECT_EQ(inflated, original);
}

TEST(CompressionStage, OtherFormatsCarryTheirStandardSignatures) {
    std::string original = sampleBytes(5000);
    EXPECT_EQ(compressToBytes(kCompressionBzip2, 9, original).substr(0, 4), "BZh9"); // 900 000-byte blocks
    EXPECT_EQ(compressToBytes(kCompressionBzip2, 1, original).substr(0, 4), "BZh1");
    const std::string xzMagic("\xfd\x37\x7a\x58\x5a\x00", 6);
    std::string xz = compressToBytes(kCompressionLzma, 1, original);
    EXPECT_EQ(xz.substr(0, 6), xzMagic);
    // The first block header names the LZMA2 filter (0x21, one property byte): the dictionary of preset 1.
    std::size_t filter = xz.find(std::string("\x21\x01", 2), 12);
    ASSERT_LT(filter, 32u);
    EXPECT_EQ(xz[filter + 2], 0x10); // 1 MiB
    EXPECT_EQ(compressToBytes(kCompressionZstd, 3, original).substr(0, 4), "\x28\xb5\x2f\xfd");
}

TEST(CompressionStage, ReportsProgressAndMessagesForTheDroppedFile) {
    TestFolder folder;
    auto dropped = makeFile(folder / "dropped.txt", "x");
    auto block = makeFile(folder / "block");
    block->parent = dropped.get();
    std::string original = sampleBytes(9 * kMiB);
    auto source = makeFile(folder / "source", original);
    auto packed = makeFile(folder / "packed");
    packed->messageOwner = block.get();
    RecordingSink sink;
    packed->progressTarget = &sink;
    packed->progressFactor = 0.5;

    compressFile(*packed, *source, kCompressionZstd, 3);

    ASSERT_EQ(sink.reports.size(), 4u); // start, two full steps, the rest
    EXPECT_EQ(sink.reports.front().first, 0.0);
    EXPECT_DOUBLE_EQ(sink.totalUnits(), original.size() * 0.5);
    for (const auto& report : sink.reports) {
        EXPECT_EQ(report.second, dropped->path);
    }
    ASSERT_EQ(block->messages.size(), 1u);
    EXPECT_EQ(block->messages[0].kind, MessageKind::Info);
    EXPECT_EQ(block->messages[0].code, 0);
    EXPECT_EQ(block->messages[0].text, L"Compressed (zstd) to " + pathText(packed->path));
    EXPECT_TRUE(packed->messages.empty());

    auto restored = makeFile(folder / "restored");
    decompressFile(*restored, packed->path, kCompressionZstd);
    ASSERT_EQ(restored->messages.size(), 1u);
    EXPECT_EQ(restored->messages[0].text, L"Decompressed (zstd) to " + pathText(restored->path));
}

TEST(CompressionStage, StopRequestEndsTheStageAsAFailure) {
    TestFolder folder;
    auto source = makeFile(folder / "source", sampleBytes(9 * kMiB));
    auto packed = makeFile(folder / "packed");
    RecordingSink sink;
    sink.stopAfterReports = 2; // the start and the first step
    packed->progressTarget = &sink;
    EXPECT_THROW(compressFile(*packed, *source, kCompressionGzip, 1), UserBreak);
    EXPECT_EQ(sink.reports.size(), 2u);
    EXPECT_EQ(packed->state, kStateFailed);
    EXPECT_TRUE(packed->messages.empty()); // a break is not an error of the stage
}

// Damage of every kind must end in the failure messages, never in a short file passed as restored.
enum class Damage { FlipStart, FlipMiddle, Truncate, NotCompressed };

class DamagedPayload : public ::testing::TestWithParam<std::tuple<CompressionId, Damage>> {};

TEST_P(DamagedPayload, FailsDecompression) {
    auto [id, damage] = GetParam();
    TestFolder folder;
    std::string original = sampleBytes(300000, 7);
    std::string packed = compressToBytes(id, 5, original);
    switch (damage) {
    case Damage::FlipStart:
        for (std::size_t i = 4; i < 20; ++i) {
            packed[i] = static_cast<char>(packed[i] ^ 0x5a);
        }
        break;
    case Damage::FlipMiddle:
        for (std::size_t i = packed.size() / 2; i < packed.size() / 2 + 16; ++i) {
            packed[i] = static_cast<char>(packed[i] ^ 0x5a);
        }
        break;
    case Damage::Truncate:
        packed.resize(packed.size() / 2);
        break;
    case Damage::NotCompressed:
        packed = original;
        break;
    }
    auto damaged = makeFile(folder / "damaged", packed);
    auto restored = makeFile(folder / "restored");

    EXPECT_ANY_THROW(decompressFile(*restored, *damaged, id));
    EXPECT_EQ(restored->state, kStateFailed);
    ASSERT_EQ(restored->messages.size(), 2u);
    EXPECT_EQ(restored->messages[0].kind, MessageKind::Error);
    EXPECT_EQ(restored->messages[0].code, 259);
    EXPECT_EQ(restored->messages[0].text, L"Unable to decompress " + pathText(restored->path));
    EXPECT_EQ(restored->messages[1].kind, MessageKind::Debug);
    EXPECT_EQ(restored->messages[1].code, 259);
    EXPECT_FALSE(restored->messages[1].text.empty());
}

INSTANTIATE_TEST_SUITE_P(AllAlgorithms, DamagedPayload,
                         ::testing::Combine(::testing::Values(kCompressionGzip, kCompressionBzip2,
                                                              kCompressionLzma, kCompressionZstd),
                                            ::testing::Values(Damage::FlipStart, Damage::Truncate,
                                                              Damage::NotCompressed)));

// zstd frames written with the library defaults carry no checksum, so changed bytes inside stored
// literals decode without an error there; the content digest of the decrypt operation catches those.
INSTANTIATE_TEST_SUITE_P(ChecksummedFormats, DamagedPayload,
                         ::testing::Combine(::testing::Values(kCompressionGzip, kCompressionBzip2,
                                                              kCompressionLzma),
                                            ::testing::Values(Damage::FlipMiddle)));

TEST(CompressionStage, FullDestinationFailsCompression) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    TestFolder folder;
    auto source = makeFile(folder / "source", sampleBytes(100000));
    for (CompressionId id : {kCompressionNone, kCompressionGzip, kCompressionZstd}) {
        auto packed = makeFile(folder / "packed");
        packed->path = "/dev/full"; // every write fails with "no space left"
        EXPECT_ANY_THROW(compressFile(*packed, *source, id, 1)) << id;
        EXPECT_EQ(packed->state, kStateFailed);
        ASSERT_EQ(packed->messages.size(), 2u);
        EXPECT_EQ(packed->messages[0].text, L"Unable to compress /dev/full");
        EXPECT_EQ(packed->messages[0].code, 258);
        EXPECT_EQ(packed->messages[1].kind, MessageKind::Debug);
    }
}

TEST(CompressionStage, MissingSourceFails) {
    TestFolder folder;
    auto packed = makeFile(folder / "packed");
    EXPECT_THROW(decompressFile(*packed, folder / "absent", kCompressionGzip),
                 std::filesystem::filesystem_error);
    EXPECT_EQ(packed->state, kStateFailed);
    EXPECT_EQ(packed->messages.size(), 2u);
}

struct SkipCase {
    const char* name;
    const wchar_t* pattern; // null: the factory default
    bool caseSensitive;
    bool skipped;
};

class SkipCompression : public ::testing::TestWithParam<SkipCase> {};

TEST_P(SkipCompression, MatchesTheWholeFinalName) {
    const SkipCase& c = GetParam();
    TestFolder folder;
    auto dropped = makeFile(folder / c.name);
    Parameters settings;
    if (c.pattern != nullptr) {
        settings.encryptWithoutCompressionList = c.pattern;
    }
    settings.caseSensitiveSearchingCompressionMode = c.caseSensitive;
    EXPECT_EQ(skipCompression(*dropped, settings), c.skipped);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SkipCompression,
    ::testing::Values(SkipCase{"backup.ZIP", nullptr, false, true},
                      SkipCase{"backup.ZIP", nullptr, true, false},
                      SkipCase{"backup.zip", nullptr, true, true}, SkipCase{"zip", nullptr, false, false},
                      SkipCase{"myzip", nullptr, false, true}, SkipCase{"notes.txt", nullptr, false, false},
                      SkipCase{"archive.tar.bz2", nullptr, false, true},
                      SkipCase{"zipped.txt", nullptr, false, false}, // a search would find "zip"
                      SkipCase{"notes.txt", L".+(zip", false, true}, // cannot be built
                      SkipCase{"notes.txt", L"[[:alpha:]]+\\.txt", false, true}));

TEST(CompressionStage, DefaultPatternIsTheFactoryOne) {
    EXPECT_EQ(Parameters().encryptWithoutCompressionList, L".+(zip|rar|gz|bz|bz2|ace|aes|cab)");
}

} // namespace
