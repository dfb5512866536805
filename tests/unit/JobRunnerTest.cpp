#include "job/JobRunner.h"

#include "TestFolder.h"
#include "unit/support/RecordingFrontEnd.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
