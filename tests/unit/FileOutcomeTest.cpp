#include "job/FileOutcome.h"

#include "TestFolder.h"
#include "common/Catalogue.h"
#include "job/JobRunner.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace quillmarsh;
using namespace quillmarsh::test;
using Kind = FileOutcome::Kind;

namespace {

class SilentFrontEnd : public ProgressSink, public JobDialogue {
  public:
    void report(double, const std::filesystem::path&) override {}
    void yield() override {}
    bool stopRequested() const override { return false; }
    void showError(const std::string&, const std::string&) override {}
    void showBusy() override {}
    void openProgress(const std::string&, const std::string&, std::uint64_t, std::uint64_t) override {}
    void closeProgress() override {}
    void showReport(const std::string&, bool) override {}
    void openLog(const std::string&, const std::string&) override {}
};

} // namespace

TEST(FileOutcomeTest, KindFollowsTheMessagesTheJobCountsThenTheState) {
    TestFolder folder;
    struct Case {
        std::string name;
        std::int32_t state;
        std::vector<FileMessage> messages;
        Kind kind;
        std::wstring reason;
        std::int32_t code;
    };
    const std::vector<Case> cases{
        {"e-untouched", kStateUntouched, {}, Kind::Untouched, L"", 0},
        {"d-done", kStateDone, {{MessageKind::Result, L"Encrypted to x", 0, {}}}, Kind::Done, L"", 0},
        {"c-failed",
         kStateFailed,
         {{MessageKind::Info, L"Mapped (1)", 0, {}},
          {MessageKind::Error, L"Unable to encrypt", 259, {}},
          {MessageKind::Debug, L"disk full", 259, {}},
          {MessageKind::Error, L"Unable to delete", 263, {}}},
         Kind::Failed,
         L"Unable to encrypt",
         259},
        // A clean-up that failed after the file was done still makes it an error.
        {"b-done-then-error",
         kStateDone,
         {{MessageKind::Error, L"Unable to delete", 263, {}}},
         Kind::Failed,
         L"Unable to delete",
         263},
        {"a-break", kStateFailed, {{MessageKind::Fatal, L"User Break", 0, {}}}, Kind::UserBreak, L"", 0},
        {"f-break-and-error",
         kStateFailed,
         {{MessageKind::Fatal, L"User Break", 0, {}}, {MessageKind::Error, L"Unable to delete", 263, {}}},
         Kind::Failed,
         L"Unable to delete",
         263},
    };
    FileList files;
    for (const Case& c : cases) {
        writeTextFile(folder / c.name, c.name);
        auto file = std::make_unique<SingleFile>(folder / c.name);
        file->state = c.state;
        for (const auto& m : c.messages) {
            file->messages.push_back(m);
        }
        files.push_back(std::move(file));
    }
    const auto outcomes = collectFileOutcomes(files);
    ASSERT_EQ(outcomes.size(), cases.size());
    for (std::size_t i = 1; i < outcomes.size(); ++i) {
        EXPECT_LT(outcomes[i - 1].path, outcomes[i].path);
    }
    for (const Case& c : cases) {
        auto outcome = std::find_if(outcomes.begin(), outcomes.end(),
                                    [&](const FileOutcome& o) { return o.path == folder / c.name; });
        ASSERT_NE(outcome, outcomes.end()) << c.name;
        EXPECT_EQ(outcome->kind, c.kind) << c.name;
        EXPECT_EQ(outcome->reason, c.reason) << c.name;
        EXPECT_EQ(outcome->reasonCode, c.code) << c.name;
    }
}

TEST(FileOutcomeTest, TheJobReportsEveryFileWithItsDigestOrItsReason) {
    TestFolder folder;
    writeTextFile(folder / "abc.txt", "abc");
    writeTextFile(folder / "plain.txt", "plain");
    Parameters settings;
    settings.turnOnFileLogging = false;
    settings.tempPath = folder.path().string() + "/";
    settings.mainModality = kModeDigest;
    settings.resolve();
    SilentFrontEnd frontEnd;

    JobSummary digested = JobRunner(settings, frontEnd, frontEnd).run({folder / "abc.txt"});
    ASSERT_EQ(digested.outcomes.size(), 1u);
    EXPECT_EQ(digested.outcomes[0].kind, Kind::Done);
    EXPECT_EQ(digested.outcomes[0].digestId, kDigestSha1);
    // SHA-1 of "abc".
    EXPECT_EQ(digested.outcomes[0].digest,
              (std::vector<std::uint8_t>{0xA9, 0x99, 0x3E, 0x36, 0x47, 0x06, 0x81, 0x6A, 0xBA, 0x3E,
                                         0x25, 0x71, 0x78, 0x50, 0xC2, 0x6C, 0x9C, 0xD0, 0xD8, 0x9D}));

    settings.mainModality = kModeDecryption;
    settings.password = settings.passwordRetyped = L"pw";
    JobSummary decrypted = JobRunner(settings, frontEnd, frontEnd).run({folder.path()});
    ASSERT_EQ(decrypted.outcomes.size(), 2u);
    EXPECT_EQ(decrypted.errors, 2u);
    for (const FileOutcome& outcome : decrypted.outcomes) {
        EXPECT_EQ(outcome.kind, Kind::Failed);
        EXPECT_EQ(outcome.reason, L"File not encrypted");
        EXPECT_EQ(outcome.reasonCode, 513);
    }
}
