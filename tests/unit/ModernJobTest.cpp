// Jobs in the modern format, in process: round trips of every size that matters to the chunking, one key
// derivation per job, and the table of damage every file must survive: each case fails in decryption and in
// verification alike, says where, writes nothing and keeps its source as it was.
#include "StageTestHelpers.h"
#include "crypto/modern/ModernFormat.h"
#include "crypto/modern/ModernKeys.h"
#include "job/JobRunner.h"
#include "platform/TextConversion.h"
#include "unit/support/CryptoTestSupport.h"
#include "unit/support/RecordingFrontEnd.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quillmarsh;
using namespace quillmarsh::test;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChunk = modern::kChunkSize;
constexpr std::size_t kSealed = modern::kSealedChunkSize;

// New files get Argon2id's cheapest cost while a test runs: these tests are not about its cost.
class CheapDerivation {
  public:
    CheapDerivation() { modern::setWritingParametersForTesting(modern::Argon2Parameters{1, 8}); }
    ~CheapDerivation() { modern::setWritingParametersForTesting(std::nullopt); }
    CheapDerivation(const CheapDerivation&) = delete;
    CheapDerivation& operator=(const CheapDerivation&) = delete;
};

struct JobFolder {
    TestFolder root;
    fs::path data() const { return root / "data"; }
    fs::path temporaries() const { return root / "tmp"; }
    JobFolder() {
        fs::create_directory(data());
        fs::create_directory(temporaries());
    }
};

Parameters settingsFor(const JobFolder& folder, int mode, FileFormat format = FileFormat::Modern,
                       const std::wstring& password = L"pw-1") {
    Parameters settings;
    settings.mainModality = mode;
    settings.fileFormat = format;
    settings.turnOnFileLogging = false;
    settings.automaticOpenLogOnError = false;
    settings.tempPath = folder.temporaries().string() + "/";
    settings.password = settings.passwordRetyped = password;
    settings.applyCompressionBeforeEnc = false;
    settings.resolve();
    return settings;
}

JobSummary runJob(const Parameters& settings, const std::vector<fs::path>& paths,
                  JobKind kind = JobKind::AsModeSays) {
    RecordingFrontEnd frontEnd;
    return JobRunner(settings, frontEnd, frontEnd, kind).run(paths);
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string reasonOf(const JobSummary& summary) {
    return summary.outcomes.empty() ? std::string() : narrow(summary.outcomes[0].reason);
}

// Where the metadata starts in a file this build writes: after the clear header and the sealed content key.
constexpr std::uint64_t kHeaderEnd = modern::kHeaderSize + modern::kSealedKeySize;

std::uint64_t contentStart(const Bytes& file) {
    return kHeaderEnd + (file[10] | (std::uint64_t{file[11]} << 8)) + modern::kTagSize;
}

// Encrypts content as data/name in the modern format and returns the encrypted file's bytes.
Bytes encryptOne(const JobFolder& folder, const std::string& name, const std::string& content,
                 bool compress = false) {
    writeTextFile(folder.data() / name, content);
    Parameters settings = settingsFor(folder, kModeEncryption);
    settings.applyCompressionBeforeEnc = compress;
    settings.resolve();
    const JobSummary summary = runJob(settings, {folder.data() / name});
    EXPECT_EQ(summary.errors, 0u) << reasonOf(summary);
    return readBytes(folder.data() / (name + ".aes"));
}

} // namespace

TEST(ModernJobTest, RoundTripsEverySizeTheChunkingDistinguishes) {
    CheapDerivation cheap;
    const std::vector<std::size_t> sizes = {
        0,          1,          kChunk - 1,       kChunk,
        kChunk + 1, 3 * kChunk, 40 * kChunk + 123}; // the last spans several groups of chunks
    for (bool compress : {false, true}) {
        for (std::size_t size : sizes) {
            SCOPED_TRACE(std::to_string(size) + (compress ? " compressed" : ""));
            JobFolder folder;
            const std::string content = sampleBytes(size, static_cast<std::uint32_t>(size + 3));
            const Bytes encrypted = encryptOne(folder, "file.bin", content, compress);
            EXPECT_EQ(namesIn(folder.data()), std::vector<std::string>{"file.bin.aes"});
            ASSERT_GE(encrypted.size(), contentStart(encrypted));
            EXPECT_TRUE(modern::startsWithMagic(encrypted));
            if (!compress) {
                const std::uint64_t chunks = modern::contentChunkCount(size);
                EXPECT_EQ(encrypted.size(), contentStart(encrypted) + size + chunks * modern::kTagSize);
            }
            const JobSummary summary =
                runJob(settingsFor(folder, kModeDecryption), {folder.data() / "file.bin.aes"});
            EXPECT_EQ(summary.errors, 0u) << reasonOf(summary);
            EXPECT_EQ(namesIn(folder.data()), std::vector<std::string>{"file.bin"});
            EXPECT_EQ(readTextFile(folder.data() / "file.bin"), content);
            EXPECT_TRUE(namesIn(folder.temporaries()).empty());
        }
    }
}

// One Argon2id derivation per job: a folder is encrypted under one salt, and decrypting it costs one more.
TEST(ModernJobTest, OneKeyDerivationPerJobEachWay) {
    CheapDerivation cheap;
    JobFolder folder;
    for (int i = 0; i < 6; ++i) {
        writeTextFile(folder.data() / ("f" + std::to_string(i)), sampleBytes(1000 + i, i));
    }
    std::size_t before = modern::masterKeyDerivations();
    JobSummary encrypted = runJob(settingsFor(folder, kModeEncryption), {folder.data()});
    ASSERT_EQ(encrypted.errors, 0u) << reasonOf(encrypted);
    EXPECT_EQ(modern::masterKeyDerivations() - before, 1u);
    const Bytes first = readBytes(folder.data() / "f0.aes");
    for (int i = 1; i < 6; ++i) {
        const Bytes other = readBytes(folder.data() / ("f" + std::to_string(i) + ".aes"));
        // The same salt and parameters, another file id and nonce prefix.
        EXPECT_TRUE(std::equal(first.begin() + 12, first.begin() + 40, other.begin() + 12));
        EXPECT_FALSE(std::equal(first.begin() + 40, first.begin() + 72, other.begin() + 40));
    }
    before = modern::masterKeyDerivations();
    JobSummary decrypted = runJob(settingsFor(folder, kModeDecryption), {folder.data()});
    EXPECT_EQ(decrypted.errors, 0u) << reasonOf(decrypted);
    EXPECT_EQ(modern::masterKeyDerivations() - before, 1u);
    EXPECT_EQ(readTextFile(folder.data() / "f5"), sampleBytes(1005, 5));
}

// Every damage a stored file may suffer, and every change an attacker may make, fails in decryption and
// verification alike with the place it was found, leaves nothing behind and keeps the file as it was.
TEST(ModernJobTest, DamageFailsDecryptionAndVerificationAlikeAndLosesNothing) {
    CheapDerivation cheap;
    JobFolder made;
    // Four content chunks, the last one short.
    const Bytes original = encryptOne(made, "f.bin", sampleBytes(3 * kChunk + 100, 9));
    const std::uint64_t start = contentStart(original);
    auto at = [&](std::uint64_t chunk) { return start + chunk * kSealed; };
    auto chunk = [&](const Bytes& file, std::uint64_t i) {
        const auto begin = file.begin() + static_cast<std::ptrdiff_t>(at(i));
        const auto end = i == 3 ? file.end() : begin + static_cast<std::ptrdiff_t>(kSealed);
        return Bytes(begin, end);
    };
    auto damagedAt = [](std::uint64_t byte) { return "damaged at byte " + std::to_string(byte); };
    const std::string wrongPassword = "wrong password, or the file is damaged";

    struct Case {
        std::string what;
        std::function<Bytes(Bytes)> damage;
        std::string reason;
    };
    std::vector<Case> cases;
    auto flip = [](std::uint64_t byte) {
        return [byte](Bytes file) {
            file[byte] ^= 0x01;
            return file;
        };
    };
    auto setByte = [](std::uint64_t byte, std::uint8_t value) {
        return [byte, value](Bytes file) {
            file[byte] = value;
            return file;
        };
    };
    auto cutTo = [](std::uint64_t size) {
        return [size](Bytes file) {
            file.resize(size);
            return file;
        };
    };
    // The content key opens only with the right password and an intact header; once it has opened, a
    // metadata that does not is damage.
    cases.push_back({"sealed content key flipped", flip(modern::kHeaderSize + 5), wrongPassword});
    cases.push_back({"content key's tag flipped", flip(kHeaderEnd - 1), wrongPassword});
    cases.push_back({"metadata flipped", flip(kHeaderEnd + 3), damagedAt(kHeaderEnd)});
    cases.push_back({"metadata tag flipped", flip(start - 1), damagedAt(kHeaderEnd)});
    for (std::uint64_t i = 0; i < 4; ++i) {
        cases.push_back({"chunk " + std::to_string(i) + " flipped", flip(at(i) + 17), damagedAt(at(i))});
        cases.push_back({"chunk " + std::to_string(i) + " tag flipped",
                         flip(i == 3 ? original.size() - 1 : at(i + 1) - 1), damagedAt(at(i))});
    }
    cases.push_back({"chunks 1 and 2 swapped",
                     [&](Bytes file) {
                         Bytes one = chunk(file, 1), two = chunk(file, 2);
                         std::copy(two.begin(), two.end(), file.begin() + static_cast<std::ptrdiff_t>(at(1)));
                         std::copy(one.begin(), one.end(), file.begin() + static_cast<std::ptrdiff_t>(at(2)));
                         return file;
                     },
                     damagedAt(at(1))});
    cases.push_back({"chunk 1 duplicated",
                     [&](Bytes file) {
                         Bytes one = chunk(file, 1);
                         file.insert(file.begin() + static_cast<std::ptrdiff_t>(at(2)), one.begin(),
                                     one.end());
                         return file;
                     },
                     damagedAt(at(2))});
    cases.push_back({"chunk 1 dropped",
                     [&](Bytes file) {
                         file.erase(file.begin() + static_cast<std::ptrdiff_t>(at(1)),
                                    file.begin() + static_cast<std::ptrdiff_t>(at(2)));
                         return file;
                     },
                     damagedAt(at(1))});
    cases.push_back({"last chunk dropped", cutTo(at(3)), damagedAt(at(2))});
    for (std::uint64_t k = 0; k < 3; ++k) {
        cases.push_back({"cut after " + std::to_string(k) + " chunks", cutTo(at(k)),
                         k == 0 ? damagedAt(start) : damagedAt(at(k - 1))});
    }
    cases.push_back({"cut inside chunk 2", cutTo(at(2) + 5000), damagedAt(at(2))});
    cases.push_back({"cut inside a tag", cutTo(at(2) + 8), damagedAt(at(2))});
    cases.push_back({"cut inside the metadata", cutTo(kHeaderEnd + 10), damagedAt(kHeaderEnd + 10)});
    cases.push_back({"cut inside the sealed content key", cutTo(modern::kHeaderSize + 10),
                     damagedAt(modern::kHeaderSize + 10)});
    cases.push_back({"cut inside the header", cutTo(40), damagedAt(40)});
    cases.push_back({"bytes added",
                     [&](Bytes file) {
                         file.push_back(0);
                         return file;
                     },
                     damagedAt(at(3))});
    cases.push_back({"a whole chunk added",
                     [&](Bytes file) {
                         Bytes last = chunk(file, 3);
                         file.insert(file.end(), last.begin(), last.end());
                         return file;
                     },
                     damagedAt(at(3))});
    cases.push_back({"passes changed", flip(modern::kOffsetOpsLimit + 1), "key derivation asks for"});
    cases.push_back({"passes raised within the limits", setByte(modern::kOffsetOpsLimit, 2), wrongPassword});
    cases.push_back({"memory changed", flip(modern::kOffsetMemoryKiB), wrongPassword});
    cases.push_back(
        {"memory beyond the limit", setByte(modern::kOffsetMemoryKiB + 3, 0x40), "key derivation asks for"});
    cases.push_back({"salt changed", flip(modern::kOffsetSalt + 5), wrongPassword});
    cases.push_back({"file id changed", flip(modern::kOffsetFileId), wrongPassword});
    cases.push_back({"nonce prefix changed", flip(modern::kOffsetNoncePrefix + 15), wrongPassword});
    cases.push_back({"metadata length changed", setByte(modern::kOffsetMetadataLength, 128), wrongPassword});
    cases.push_back({"version raised", setByte(modern::kOffsetVersion, 3), "newer program"});
    // Read as the first version, the file has no content key and its chunks do not open with the file key.
    cases.push_back({"version lowered to 1", setByte(modern::kOffsetVersion, 1), wrongPassword});
    cases.push_back(
        {"version cleared", setByte(modern::kOffsetVersion, 0), damagedAt(modern::kOffsetVersion)});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JobFolder folder;
        const fs::path file = folder.data() / "f.bin.aes";
        const Bytes damaged = c.damage(original);
        writeBytes(file, damaged);
        for (JobKind kind : {JobKind::AsModeSays, JobKind::Verification}) {
            const JobSummary summary = runJob(settingsFor(folder, kModeDecryption), {file}, kind);
            EXPECT_EQ(summary.errors, 1u);
            const std::string reason = reasonOf(summary);
            EXPECT_THAT(reason, ::testing::HasSubstr(c.reason));
            EXPECT_THAT(reason, ::testing::StartsWith(kind == JobKind::Verification ? "Verification failed: "
                                                                                    : "Unable to decrypt: "));
            EXPECT_EQ(namesIn(folder.data()), std::vector<std::string>{"f.bin.aes"});
            EXPECT_EQ(readBytes(file), damaged);
            EXPECT_TRUE(namesIn(folder.temporaries()).empty());
        }
    }
}

TEST(ModernJobTest, AnotherPasswordIsToldAsSuchAndNeverEncryptsTheFileAgain) {
    CheapDerivation cheap;
    JobFolder folder;
    const Bytes encrypted = encryptOne(folder, "a.txt", "secret text");
    for (int mode : {kModeDecryption, kModeAutomatic}) {
        const JobSummary summary =
            runJob(settingsFor(folder, mode, FileFormat::Modern, L"pw-2"), {folder.data() / "a.txt.aes"});
        EXPECT_EQ(summary.errors, 1u);
        EXPECT_EQ(reasonOf(summary), "Unable to decrypt: wrong password, or the file is damaged");
        EXPECT_EQ(namesIn(folder.data()), std::vector<std::string>{"a.txt.aes"});
        EXPECT_EQ(readBytes(folder.data() / "a.txt.aes"), encrypted);
    }
    // Encrypting it again is the user's choice: with the password it opens with, it is already encrypted.
    const JobSummary again = runJob(settingsFor(folder, kModeEncryption), {folder.data() / "a.txt.aes"});
    EXPECT_EQ(reasonOf(again), "File already encrypted");
    EXPECT_EQ(readBytes(folder.data() / "a.txt.aes"), encrypted);
}

// Automatic mode recognises both formats by their first bytes, whatever the setting says, and encrypts the
// rest in the format the setting names.
TEST(ModernJobTest, AutomaticModeTakesBothFormatsInOneFolder) {
    CheapDerivation cheap;
    for (FileFormat setting : {FileFormat::Compatible, FileFormat::Modern}) {
        SCOPED_TRACE(static_cast<int>(setting));
        JobFolder folder;
        writeTextFile(folder.data() / "old", "compatible content");
        writeTextFile(folder.data() / "new", "modern content");
        ASSERT_EQ(
            runJob(settingsFor(folder, kModeEncryption, FileFormat::Compatible), {folder.data() / "old"})
                .errors,
            0u);
        ASSERT_EQ(
            runJob(settingsFor(folder, kModeEncryption, FileFormat::Modern), {folder.data() / "new"}).errors,
            0u);
        writeTextFile(folder.data() / "plain", "plain content");

        const JobSummary summary = runJob(settingsFor(folder, kModeAutomatic, setting), {folder.data()});
        EXPECT_EQ(summary.errors, 0u) << reasonOf(summary);
        EXPECT_EQ(namesIn(folder.data()), (std::vector<std::string>{"new", "old", "plain.aes"}));
        EXPECT_EQ(readTextFile(folder.data() / "old"), "compatible content");
        EXPECT_EQ(readTextFile(folder.data() / "new"), "modern content");
        EXPECT_EQ(modern::startsWithMagic(readBytes(folder.data() / "plain.aes")),
                  setting == FileFormat::Modern);

        // And back: the setting only chooses the format of the files a job encrypts.
        const JobSummary back = runJob(settingsFor(folder, kModeAutomatic, setting), {folder.data()});
        EXPECT_EQ(back.errors, 0u) << reasonOf(back);
        EXPECT_EQ(namesIn(folder.data()), (std::vector<std::string>{"new.aes", "old.aes", "plain"}));
        EXPECT_EQ(readTextFile(folder.data() / "plain"), "plain content");
        for (const char* name : {"new.aes", "old.aes"}) {
            EXPECT_EQ(modern::startsWithMagic(readBytes(folder.data() / name)),
                      setting == FileFormat::Modern);
        }
    }
}

// A stop in the middle of a file leaves neither a temporary nor a result, and the source as it was.
TEST(ModernJobTest, CancelInTheMiddleOfABigFileLeavesNothing) {
    CheapDerivation cheap;
    for (bool compress : {false, true}) {
        JobFolder folder;
        const std::string content = sampleBytes(12 * 1024 * 1024, 5);
        writeTextFile(folder.data() / "big", content);
        Parameters settings = settingsFor(folder, kModeEncryption);
        settings.applyCompressionBeforeEnc = compress;
        settings.resolve();
        RecordingFrontEnd frontEnd;
        frontEnd.stopAfterReports = 2;
        const JobSummary summary = JobRunner(settings, frontEnd, frontEnd).run({folder.data() / "big"});
        EXPECT_TRUE(summary.userBreak);
        EXPECT_EQ(summary.errors, 0u);
        EXPECT_EQ(namesIn(folder.data()), std::vector<std::string>{"big"});
        EXPECT_EQ(readTextFile(folder.data() / "big"), content);
        EXPECT_TRUE(namesIn(folder.temporaries()).empty());
    }
}

// A big compressed file is compressed on zstd's own threads too: still one frame, sealed in order.
TEST(ModernJobTest, BigCompressedFileRoundTrips) {
    CheapDerivation cheap;
    JobFolder folder;
    const std::string content = sampleBytes(33 * 1024 * 1024 + 5, 11);
    const Bytes encrypted = encryptOne(folder, "big.log", content, true);
    EXPECT_LT(encrypted.size(), content.size() / 2);
    const JobSummary summary = runJob(settingsFor(folder, kModeDecryption), {folder.data() / "big.log.aes"});
    EXPECT_EQ(summary.errors, 0u) << reasonOf(summary);
    EXPECT_TRUE(readTextFile(folder.data() / "big.log") == content);
}
