#include "crypto/DigestStage.h"

#include "StageTestHelpers.h"
#include "common/EncryptedFileHeader.h"
#include "common/SingleFile.h"
#include "common/UserBreak.h"
#include "platform/TextConversion.h"
#include "unit/support/PublishedDigests.h"

#include <algorithm>
#include <cwctype>
#include <gtest/gtest.h>

using namespace quillmarsh;
using namespace quillmarsh::test;

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

std::unique_ptr<SingleFile> makeFile(const std::filesystem::path& path, const std::string& bytes) {
    writeTextFile(path, bytes);
    return std::make_unique<SingleFile>(path);
}

std::wstring digestText(const std::filesystem::path& path, DigestId id) {
    SingleFile file(path);
    std::wstring text = L"digest mode";
    digestFile(file, id, text);
    return text;
}

std::wstring upper(std::string hex) {
    std::wstring text = widen(hex);
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towupper(c); });
    return text;
}

struct KnownAnswer {
    DigestId id;
    const char* hex; // lower case, as the reference tools print it
};

// Values of tests/data/digest-fixture.txt from sha1sum, sha256sum, sha512sum, b2sum, Python's hashlib
// (sha3, shake, blake2s), zlib.crc32 and openssl's legacy whirlpool.
class DigestKnownAnswer : public ::testing::TestWithParam<KnownAnswer> {};

TEST_P(DigestKnownAnswer, MatchesTheReferenceTools) {
    const KnownAnswer& answer = GetParam();
    std::filesystem::path fixture = std::filesystem::path(QUILLMARSH_TEST_DATA_DIR) / "digest-fixture.txt";
    EXPECT_EQ(digestText(fixture, answer.id), upper(answer.hex));
}

INSTANTIATE_TEST_SUITE_P(
    Fixture, DigestKnownAnswer,
    ::testing::Values(
        KnownAnswer{DigestId{1}, "3f9705c3"},
        KnownAnswer{DigestId{2}, "3501f08fb12fca145492cfd934473da5307e487e"},
        KnownAnswer{DigestId{3}, "d6e2f896ab0f16645fc316fe4f65f98df3cdaf77c0e4201312c8bef031958e14"},
        KnownAnswer{
            DigestId{4},
            "b98c50c29aa1872df906671b4bc3c004b8831d857c61ea555cdc2e6507ef16ed091a35cd3bdd5016eab5945d2a"
            "9977ecf152e91dc7738a77c537dc55ce1bc9cd"},
        KnownAnswer{DigestId{5}, "2b794f291bb4478fb93aec1086e2aa1539f3fbe4117cceb85f9ae30781f3cfa0"},
        KnownAnswer{
            DigestId{6},
            "40f97f81f95cdddf427d8fc066873998eec6c0364020e156b50ee35731ecb3250a884b5f6e8655af5096b6abda"
            "4d126ae2fe333aff5011e6599a4a19ef161743"},
        KnownAnswer{DigestId{7}, "9dc0a90c199bed8f0610f31c928a27f24b6c47a706fa0f60091ead3a30243f63"},
        KnownAnswer{
            DigestId{8},
            "aefb13f3827079ac1319bb50d832e1ee781e520544d4afe6649f47493f09efcb89cc5ad06771312aaeff373e0f"
            "3e65e5bae3014a8da54255604a3a41ca07f840"},
        KnownAnswer{
            DigestId{9},
            "4faa84dee17a8770777b128106c7e56fc6968aef5285ce22ed8ddbd77a8b8d439da4333d0d6250e0d2ff5bf0f8"
            "f481f8069826150438c9499ad6d7b24049a36c"},
        KnownAnswer{
            DigestId{14},
            "e39a349c15824540088ec430da810f52bb40a5a1c4591810daea681321de33aae38456f81df46b7410a8eb4fb4"
            "d6b3fba1f4d5cba0acdf8cdb8493f12a8609ad"},
        KnownAnswer{DigestId{15}, "8607047c8f8521fca5ccd672f12e5bb7060129e99fe1b11efe2630cf8b82f8c0"}));

// Digest mode by name on files holding the published messages shows the published digests, in full
// length and in upper case, for every digest of the catalogue ("crc32" most significant byte first).
TEST(DigestStage, DigestModeShowsThePublishedDigestOfEveryName) {
    TestFolder folder;
    DigestCatalogue catalogue;
    for (const PublishedDigest& row : kPublishedDigests) {
        SCOPED_TRACE(std::string(row.name) + " of \"" + row.message + "\"");
        const DigestId id = catalogue.digests.lookup(row.name);
        ASSERT_NE(id, kDigestNone);
        auto file = makeFile(folder / "message", row.message);
        std::wstring text = L"digest mode";
        digestFile(*file, id, text);
        EXPECT_EQ(text, upper(row.hex));
        EXPECT_EQ(file->digest.size(), DigestCatalogue::digestSize(id));
    }
}

TEST(DigestStage, Crc32IsShownMostSignificantByteFirst) {
    TestFolder folder;
    auto file = makeFile(folder / "check.txt", "123456789");
    std::wstring text = L"x";
    digestFile(*file, kDigestCrc32, text);
    EXPECT_EQ(text, L"CBF43926");
    EXPECT_EQ(file->digest, (std::vector<std::uint8_t>{0xcb, 0xf4, 0x39, 0x26}));
    ASSERT_EQ(file->messages.size(), 1u);
    EXPECT_EQ(file->messages[0].kind, MessageKind::Result);
    EXPECT_EQ(file->messages[0].code, 0);
    EXPECT_EQ(file->messages[0].text, L"Digest (crc32) CBF43926");

    // Taken while encrypting, the bytes stay in the library's order, as headers store them.
    auto again = makeFile(folder / "again.txt", "123456789");
    std::wstring none;
    digestFile(*again, kDigestCrc32, none);
    EXPECT_EQ(again->digest, (std::vector<std::uint8_t>{0x26, 0x39, 0xf4, 0xcb}));
}

TEST(DigestStage, Sha1OfAnEmptyFile) {
    TestFolder folder;
    auto file = makeFile(folder / "empty", "");
    std::wstring text = L"x";
    digestFile(*file, kDigestSha1, text);
    EXPECT_EQ(text, L"DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
    EXPECT_EQ(file->digestId, kDigestSha1);
    EXPECT_EQ(file->messages[0].text, L"Digest (sha1) DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
}

TEST(DigestStage, DigestTakenWhileEncryptingNamesThePath) {
    TestFolder folder;
    auto dropped = makeFile(folder / "dropped.txt", "x");
    auto block = makeFile(folder / "block", "abc");
    block->parent = dropped.get();
    std::wstring text;
    digestFile(*block, kDigestSha3_512, text);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(block->digest.size(), 64u);
    EXPECT_EQ(block->digestId, kDigestSha3_512);
    ASSERT_EQ(block->messages.size(), 1u);
    EXPECT_EQ(block->messages[0].kind, MessageKind::Info);
    EXPECT_EQ(block->messages[0].text, L"Digest (sha3-512) " + pathText(block->path));
}

TEST(DigestStage, ReportsEachStepForTheDroppedFile) {
    TestFolder folder;
    auto dropped = makeFile(folder / "dropped.txt", "x");
    std::string bytes = sampleBytes(9 * kMiB);
    auto block = makeFile(folder / "block", bytes);
    block->parent = dropped.get();
    RecordingSink sink;
    block->progressTarget = &sink;
    block->progressFactor = 2.0;
    std::wstring text;
    digestFile(*block, DigestId{3}, text);

    std::vector<double> units;
    for (const auto& report : sink.reports) {
        units.push_back(report.first);
        EXPECT_EQ(report.second, dropped->path);
    }
    EXPECT_EQ(units, (std::vector<double>{0, 8.0 * kMiB, 8.0 * kMiB, 2.0 * kMiB, 0}));

    // The same bytes from memory give the same digest, without any report when there is no target.
    DigestStage memory(DigestId{3});
    EXPECT_EQ(memory.digestOfMemory(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
              block->digest);
}

TEST(DigestStage, StopRequestEndsTheDigestAfterTheCurrentStep) {
    TestFolder folder;
    auto file = makeFile(folder / "large", sampleBytes(9 * kMiB));
    RecordingSink sink;
    sink.stopAfterReports = 2; // the start and the first 4 MiB step
    file->progressTarget = &sink;
    std::wstring text = L"x";
    EXPECT_THROW(digestFile(*file, kDigestSha1, text), UserBreak);
    EXPECT_EQ(sink.reports.size(), 2u);
    EXPECT_EQ(text, L"x");
    EXPECT_TRUE(file->messages.empty()); // the caller records the break
}

TEST(DigestStage, UnreadableFileThrows) {
    TestFolder folder;
    auto file = makeFile(folder / "vanishing", "abc");
    std::filesystem::remove(file->path);
    std::wstring text;
    EXPECT_THROW(digestFile(*file, kDigestSha1, text), std::filesystem::filesystem_error);
    EXPECT_TRUE(file->messages.empty());
}

TEST(DigestStage, SameDigestComparesLengthAndBytes) {
    TestFolder folder;
    auto file = makeFile(folder / "f", "content");
    std::wstring text;
    digestFile(*file, DigestId{5}, text);
    EncryptedFileHeader header;
    header.setDigest(DigestId{5}, file->digest);
    EXPECT_TRUE(sameDigest(*file, header));

    EncryptedFileHeader longer = header;
    longer.putU16(EncryptedFileHeader::kDigestLength, 33);
    EXPECT_FALSE(sameDigest(*file, longer));

    EncryptedFileHeader changed = header;
    changed.bytes[EncryptedFileHeader::kDigest + 31] ^= 1;
    EXPECT_FALSE(sameDigest(*file, changed));

    EncryptedFileHeader oversized = header;
    oversized.putU16(EncryptedFileHeader::kDigestLength, 0xffff);
    EXPECT_FALSE(sameDigest(*file, oversized));
}

} // namespace
