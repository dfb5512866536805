#include "job/JobRunner.h"

#include "TestFolder.h"
#include "unit/support/RecordingFrontEnd.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>

using namespace quillmarsh;
using namespace quillmarsh::test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

Parameters quietSettings(const TestFolder& folder, int mode) {
    Parameters settings;
    settings.mainModality = mode;
    settings.turnOnFileLogging = false;
    settings.tempPath = folder.path().string() + "/";
    settings.resolve();
    return settings;
}

} // namespace

TEST(JobRunnerTest, RefusesBadPasswordsBeforeTouchingAnything) {
    TestFolder folder;
    writeTextFile(folder / "a.txt", "a");
    struct Case {
        std::wstring password;
        std::wstring retyped;
        std::string keyLength;
        std::string expected;
    };
    const Case cases[] = {
        {L"", L"", "256", "Passwords are empty or don't match each other.\nPlease re-type them..."},
        {L"abc", L"abd", "256", "Passwords are empty or don't match each other.\nPlease re-type them..."},
        {std::wstring(33, L'x'), std::wstring(33, L'x'), "256",
         "Secret key's overtaking KeyLen size.\nPlease re-type them..."},
        {std::wstring(17, L'x'), std::wstring(17, L'x'), "128",
         "Secret key's overtaking KeyLen size.\nPlease re-type them..."},
    };
    for (const Case& c : cases) {
        Parameters settings = quietSettings(folder, kModeEncryption);
        settings.keyLengthEncryption = c.keyLength;
        settings.resolve();
        settings.password = c.password;
        settings.passwordRetyped = c.retyped;
        RecordingFrontEnd frontEnd;
        JobSummary summary = JobRunner(settings, frontEnd, frontEnd).run({folder / "a.txt"});
        EXPECT_TRUE(summary.refused);
        EXPECT_THAT(frontEnd.calls, ElementsAre("error ERROR MESSAGE: " + c.expected));
        EXPECT_EQ(readTextFile(folder / "a.txt"), "a");
    }
}

TEST(JobRunnerTest, DigestModeNeedsNoPasswordAndWalksThePhasesInOrder) {
    TestFolder folder;
    writeTextFile(folder / "a.txt", "abc");
    writeTextFile(folder / "b.txt", "de");
    Parameters settings = quietSettings(folder, kModeDigest);
    RecordingFrontEnd frontEnd;
    JobSummary summary = JobRunner(settings, frontEnd, frontEnd).run({folder.path()});
    EXPECT_FALSE(summary.refused);
    EXPECT_EQ(summary.files, 2u);
    EXPECT_EQ(summary.bytes, 5u);
    EXPECT_EQ(summary.processed, 2u);
    EXPECT_THAT(frontEnd.calls, ElementsAre("busy", "open Start job: 2 files, 5 bytes | Applying Digest (",
                                            "close", "report OPERATION COMPLETED!"));
    EXPECT_NEAR(frontEnd.progress, 1'000'000.0, 1.0);
}

TEST(JobRunnerTest, ABadSearchPatternRefusesTheJob) {
    TestFolder folder;
    Parameters settings = quietSettings(folder, kModeDigest);
    settings.excludeSearchPattern = L"\\(";
    RecordingFrontEnd frontEnd;
    JobSummary summary = JobRunner(settings, frontEnd, frontEnd).run({folder.path()});
    EXPECT_TRUE(summary.refused);
    ASSERT_EQ(frontEnd.calls.size(), 1u);
    EXPECT_THAT(frontEnd.calls[0], StartsWith("error ERROR: "));
    EXPECT_THAT(frontEnd.calls[0], HasSubstr("exclude"));
}

TEST(JobRunnerTest, ErrorsOpenTheLogWhenAsked) {
    TestFolder folder;
    writeTextFile(folder / "plain.txt", "not encrypted");
    Parameters settings = quietSettings(folder, kModeDecryption);
    settings.password = settings.passwordRetyped = L"pw";
    settings.automaticOpenLogOnError = true;
    RecordingFrontEnd frontEnd;
    JobSummary summary = JobRunner(settings, frontEnd, frontEnd).run({folder / "plain.txt"});
    EXPECT_EQ(summary.errors, 1u);
    EXPECT_EQ(frontEnd.calls.back(), "open log");
    EXPECT_THAT(summary.reportText, HasSubstr("With 1 error(s), 0 warning(s), 0 break(s)\n"));
}

TEST(JobRunnerTest, SummaryLines) {
    EXPECT_EQ(composeSummaryLines(3, 3145728, 1, 0, 2, 2.0),
              "Processed 3 file(s), 3145728 bytes\nWith 1 error(s), 0 warning(s), 2 break(s)\n"
              "Time elapsed 2.00 sec (1.50 MByte/sec)\n");
    EXPECT_EQ(composeSummaryLines(0, 0, 0, 0, 0, 0.0),
              "Processed 0 file(s), 0 bytes\nWith 0 error(s), 0 warning(s), 0 break(s)\n"
              "Time elapsed 0.00 sec (0.00 MByte/sec)\n");
}

// A dropped path that cannot be looked at (gone since it was dropped) is an error of its own, named, and
// the paths after it are scanned and done; no "maximum path" text is given for it.
TEST(JobRunnerTest, AFailingDroppedPathNeverStopsThePathsAfterIt) {
    TestFolder folder;
    std::filesystem::create_directory(folder / "later");
    writeTextFile(folder / "later" / "b.txt", "b");
    Parameters settings = quietSettings(folder, kModeDigest);
    RecordingFrontEnd frontEnd;
    JobSummary summary = JobRunner(settings, frontEnd, frontEnd).run({folder / "gone", folder / "later"});
    EXPECT_FALSE(summary.refused);
    EXPECT_EQ(summary.processed, 1u);
    EXPECT_EQ(summary.errors, 1u);
    ASSERT_EQ(summary.outcomes.size(), 2u);
    EXPECT_EQ(summary.outcomes[0].path, folder / "gone");
    EXPECT_EQ(summary.outcomes[0].kind, FileOutcome::Kind::Failed);
    EXPECT_EQ(summary.outcomes[0].reason, L"Unable to read: No such file or directory");
    EXPECT_EQ(summary.outcomes[0].reasonCode, 520);
    EXPECT_EQ(summary.outcomes[1].kind, FileOutcome::Kind::Done);
}

// A pipe dropped on the window refuses the job, naming it, before anything is touched.
TEST(JobRunnerTest, APipeAmongTheDroppedPathsRefusesTheJob) {
    TestFolder folder;
    writeTextFile(folder / "a.txt", "a");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    Parameters settings = quietSettings(folder, kModeEncryption);
    settings.password = settings.passwordRetyped = L"pw";
    RecordingFrontEnd frontEnd;
    JobSummary summary = JobRunner(settings, frontEnd, frontEnd).run({folder / "a.txt", folder / "pipe"});
    EXPECT_TRUE(summary.refused);
    EXPECT_THAT(frontEnd.calls,
                ElementsAre("error ERROR MESSAGE: These files or folders cannot be worked on, "
                            "so nothing was done:\n\n" +
                            (folder / "pipe").string() + ": not a regular file or folder\n"));
    EXPECT_EQ(readTextFile(folder / "a.txt"), "a");
}

// A stop that comes when every file is done stopped nothing: the report is the done report (as when the
// window's Cancel is pressed while its progress dialog closes). A stop that keeps the job from a file is
// a break.
TEST(JobRunnerTest, AStopIsABreakOnlyWhenItCostSomething) {
    class LateStop : public RecordingFrontEnd {
      public:
        void closeProgress() override {
            RecordingFrontEnd::closeProgress();
            stop = true;
        }
    };
    for (const bool late : {true, false}) {
        SCOPED_TRACE(late ? "late" : "early");
        TestFolder folder;
        writeTextFile(folder / "a.txt", "abc");
        writeTextFile(folder / "b.txt", "de");
        Parameters settings = quietSettings(folder, kModeDigest);
        settings.useMultithreading = false;
        LateStop frontEnd;
        frontEnd.stopAfterReports = late ? 0 : 1;
        JobSummary summary = JobRunner(settings, frontEnd, frontEnd).run({folder.path()});
        EXPECT_EQ(summary.userBreak, !late);
        EXPECT_THAT(summary.reportText, StartsWith(late ? "OPERATION COMPLETED!" : "USER BREAK!"));
        EXPECT_EQ(summary.outcomes.size(), 2u);
    }
}

// Whatever escapes a phase ends at the job's boundary: the job reports it as its failure, counts one
// error, and every file it did not reach is as it was.
TEST(JobRunnerTest, AnExceptionThatEscapesAPhaseIsAFailureOfTheJob) {
    class ThrowingFrontEnd : public RecordingFrontEnd {
      public:
        void openProgress(const std::string&, const std::string&, std::uint64_t, std::uint64_t) override {
            throw std::logic_error("the progress display broke");
        }
    };
    TestFolder folder;
    writeTextFile(folder / "a.txt", "a");
    Parameters settings = quietSettings(folder, kModeEncryption);
    settings.password = settings.passwordRetyped = L"pw";
    ThrowingFrontEnd frontEnd;
    JobSummary summary = JobRunner(settings, frontEnd, frontEnd).run({folder / "a.txt"});
    EXPECT_FALSE(summary.refused);
    EXPECT_EQ(summary.failure, "the progress display broke");
    EXPECT_EQ(summary.errors, 1u);
    EXPECT_THAT(summary.reportText,
                HasSubstr("The job stopped on an unexpected error: the progress display broke"));
    EXPECT_EQ(readTextFile(folder / "a.txt"), "a");
    EXPECT_FALSE(std::filesystem::exists(folder / "a.txt.aes"));
}
