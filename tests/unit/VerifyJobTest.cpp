// Verification jobs in process: every file step the engine takes is watched, so a verification that
// wrote, moved or removed anything fails here; progress fills the scale; Cancel is a break.
#include "StageTestHelpers.h"
#include "crypto/CompressionCodecs.h"
#include "crypto/KeyDerivation.h"
#include "job/JobRunner.h"
#include "platform/FaultInjection.h"
#include "unit/support/LiteFileEncoder.h"
#include "unit/support/RecordingFrontEnd.h"

#include <atomic>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>

using namespace quillmarsh;
using namespace quillmarsh::test;
namespace fs = std::filesystem;

namespace {

// Counts the file-system steps that change something: a verification may open files, never more.
class StepCounter {
  public:
    StepCounter() {
        setFileStepHook([this](FileStep step, const fs::path& path) {
            if (step == FileStep::Open) {
                return;
            }
            ++steps;
            std::lock_guard<std::mutex> lock(mutex);
            paths.push_back(path.string());
        });
    }
    ~StepCounter() { setFileStepHook({}); }
    StepCounter(const StepCounter&) = delete;
    StepCounter& operator=(const StepCounter&) = delete;

    std::atomic<int> steps{0};
    std::mutex mutex;
    std::vector<std::string> paths;
};

struct VerifyFolder {
    TestFolder root;
    fs::path data() const { return root / "data"; }
    fs::path temporaries() const { return root / "tmp"; }
    VerifyFolder() {
        fs::create_directory(data());
        fs::create_directory(temporaries());
    }
};

Parameters settingsFor(const VerifyFolder& folder, int mode) {
    Parameters settings;
    settings.mainModality = mode;
    settings.turnOnFileLogging = false;
    settings.automaticOpenLogOnError = false;
    settings.tempPath = folder.temporaries().string() + "/";
    settings.password = settings.passwordRetyped = L"pw";
    settings.compatibilityMode = true;
    // Files above 1 MiB are partitioned (into blocks of whole 20 MiB reads).
    settings.useMultithreading = true;
    settings.useCHUNKing = true;
    settings.cHunkThreasholdInMB = 1;
    settings.cHunkSizeInMB = 1;
    settings.resolve();
    return settings;
}

// A partitioned file, a small compressed one and a lighter-edition file, all encrypted with "pw".
void makeEncryptedFiles(const VerifyFolder& folder, const Parameters& settings) {
    writeTextFile(folder.data() / "big.bin", sampleBytes(24 * 1024 * 1024, 4)); // blocks of 20 and 4 MiB
    writeTextFile(folder.data() / "small.txt", sampleBytes(5000, 2));
    Parameters encrypting = settings;
    encrypting.mainModality = kModeEncryption;
    RecordingFrontEnd frontEnd;
    JobSummary encrypted = JobRunner(encrypting, frontEnd, frontEnd).run({folder.data()});
    ASSERT_EQ(encrypted.errors, 0u);
    LiteFileContent lite;
    const std::string text = sampleBytes(3000, 9);
    lite.payload = Bytes(text.begin(), text.end());
    writeLiteFile(folder.data() / "old.lit", lite, settings.modeId,
                  KeyDerivation(settings.password, settings.keyLengthBytes, true));
}

} // namespace

TEST(VerifyJobTest, ChecksEveryKindOfFileWithoutAFileStepAndFillsTheProgress) {
    VerifyFolder folder;
    const Parameters settings = settingsFor(folder, kModeDigest); // the mode in the settings is not used
    makeEncryptedFiles(folder, settings);

    StepCounter counter;
    RecordingFrontEnd frontEnd;
    JobSummary summary = JobRunner(settings, frontEnd, frontEnd, JobKind::Verification).run({folder.data()});

    EXPECT_EQ(counter.steps.load(), 0) << ::testing::PrintToString(counter.paths);
    EXPECT_EQ(summary.errors, 0u) << frontEnd.reportText;
    ASSERT_EQ(summary.outcomes.size(), 3u);
    for (const FileOutcome& outcome : summary.outcomes) {
        EXPECT_EQ(outcome.kind, FileOutcome::Kind::Done) << outcome.path;
    }
    EXPECT_THAT(frontEnd.calls, ::testing::Contains(::testing::EndsWith("| Applying Verification (")));
    // Reading blocks in place copies nothing, so the progress counts no copying it never sees.
    EXPECT_GT(frontEnd.progress, 0.9 * kProgressScale);
    EXPECT_LE(frontEnd.progress, 1.01 * kProgressScale);
    for (const auto& entry : fs::directory_iterator(folder.temporaries())) {
        ADD_FAILURE() << entry.path();
    }
}

TEST(VerifyJobTest, CancelStopsTheJobAsABreak) {
    VerifyFolder folder;
    Parameters settings = settingsFor(folder, kModeDecryption);
    makeEncryptedFiles(folder, settings);
    settings.useMultithreading = false; // one block after the other, so the stop finds work left

    StepCounter counter;
    RecordingFrontEnd frontEnd;
    frontEnd.stopAfterReports = 2;
    JobSummary summary =
        JobRunner(settings, frontEnd, frontEnd, JobKind::Verification).run({folder.data() / "big.bin.aes"});

    EXPECT_EQ(counter.steps.load(), 0);
    EXPECT_TRUE(summary.userBreak);
    EXPECT_EQ(summary.breaks, 1u);
    EXPECT_EQ(summary.errors, 0u);
    ASSERT_EQ(summary.outcomes.size(), 1u);
    EXPECT_EQ(summary.outcomes[0].kind, FileOutcome::Kind::UserBreak);
    // The stop is seen after the step that asked for it: only the pieces already in flight report, and
    // the second block never starts.
    EXPECT_LE(frontEnd.reports, 8u);
    EXPECT_LT(frontEnd.progress, 0.9 * kProgressScale);
}
