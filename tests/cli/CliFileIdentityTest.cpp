// A file is one file, however it is named: a folder reached through a link, a second hard link, or a
// destination spelt another way all meet the file they lead to. And a file that is no part of the job is
// never overwritten by a result that holds other content.
#include "CliRunner.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quillmarsh::clitest;
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

std::vector<std::string> quiet(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "-q");
    return arguments;
}

const std::string kWiping = "aes.turnOnWipingforTempFiles=1";

} // namespace

TEST(CliFileIdentityTest, AFileNamedTwoWaysIsOneFile) {
    struct AliasCase {
        const char* name;
        std::function<void(const Sandbox&)> prepare;
        std::vector<std::string> arguments; // relative to the data folder
        int status;
        std::function<void(const Sandbox&, const CliResult&)> check;
    };
    const AliasCase cases[] = {
        {"automatic mode, the folder named once directly and once through its link: the newer text stays",
         [](const Sandbox& box) {
             writeText(box.data() / "d" / "report.txt", "older text");
             ASSERT_EQ(box.run(quiet({"-m", "encrypt", (box.data() / "d" / "report.txt").string()})).status,
                       0);
             writeText(box.data() / "d" / "report.txt", "newer text");
             fs::create_directory_symlink(box.data() / "d", box.data() / "l");
         },
         {"-m", "auto", "d/report.txt.aes", "l/report.txt"},
         1,
         [](const Sandbox& box, const CliResult&) {
             EXPECT_EQ(readText(box.data() / "d" / "report.txt"), "newer text");
             EXPECT_THAT(readText(box.logFile()), HasSubstr("another file of this job (Code: 517)"));
             ASSERT_EQ(box.run(quiet({"-m", "decrypt", (box.data() / "d" / "report.txt.aes").string(),
                                      "--set", "aes.logFilename=" + (box.root() / "other.log").string()}))
                           .status,
                       0); // the older copy is whole too, and decrypts beside the newer text
             EXPECT_EQ(readText(box.data() / "d" / "report (2).txt"), "older text");
         }},
        {"two hard links of one file in one job, wiping on: removing one name is no change of the file",
         [](const Sandbox& box) {
             writeText(box.data() / "f", "linked content");
             fs::create_hard_link(box.data() / "f", box.data() / "g");
         },
         {"-m", "encrypt", "--set", kWiping, "f", "g"},
         0,
         [](const Sandbox& box, const CliResult& result) {
             EXPECT_THAT(result.err, Not(HasSubstr("518")));
             ASSERT_TRUE(fs::exists(box.data() / "f.aes"));
             ASSERT_EQ(box.run(quiet({"-m", "decrypt", (box.data() / "f.aes").string()})).status, 0);
             EXPECT_EQ(readText(box.data() / "f"), "linked content");
         }},
        {"two hard links encrypted in place, each taking its own name",
         [](const Sandbox& box) {
             writeText(box.data() / "f", "linked content");
             fs::create_hard_link(box.data() / "f", box.data() / "g");
         },
         {"-m", "encrypt", "--set", "aes.filenameExtension=0", "--set", kWiping, "f", "g"},
         0,
         [](const Sandbox& box, const CliResult& result) {
             EXPECT_THAT(result.err, Not(HasSubstr("518")));
             EXPECT_NE(readText(box.data() / "f"), "linked content");
             ASSERT_EQ(box.run(quiet({"-m", "decrypt", "--set", "aes.filenameExtension=0",
                                      (box.data() / "f").string()}))
                           .status,
                       0);
             EXPECT_EQ(readText(box.data() / "f"), "linked content");
         }},
        {"a result whose name is another file's source spelt through a link",
         [](const Sandbox& box) {
             writeText(box.data() / "d" / "a.txt", "first");
             ASSERT_EQ(box.run(quiet({"-m", "encrypt", (box.data() / "d" / "a.txt").string()})).status, 0);
             fs::rename(box.data() / "d" / "a.txt.aes", box.data() / "d" / "x.aes");
             writeText(box.data() / "d" / "a.txt", "second, not encrypted");
             fs::create_directory_symlink(box.data() / "d", box.data() / "l");
         },
         {"-m", "auto", "l/x.aes", "d/a.txt"},
         1,
         [](const Sandbox& box, const CliResult& result) {
             EXPECT_THAT(result.err, HasSubstr("x.aes: Unable to reduce: the result would replace " +
                                               (box.data() / "d" / "a.txt").string()));
             EXPECT_TRUE(fs::exists(box.data() / "d" / "x.aes"));
             ASSERT_EQ(box.run(quiet({"-m", "decrypt", (box.data() / "d" / "a.txt.aes").string()})).status,
                       0);
             EXPECT_EQ(readText(box.data() / "d" / "a.txt"), "second, not encrypted");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        fs::create_directories(box.data() / "d");
        c.prepare(box);
        RunOptions inData;
        inData.folder = box.data();
        CliResult result = box.run(quiet(c.arguments), "Secret-1", inData);
        EXPECT_EQ(result.status, c.status) << result.err;
        c.check(box, result);
        EXPECT_TRUE(listFiles(box.temporaries()).empty());
    }
}

TEST(CliFileIdentityTest, AnExistingFileThatIsNoPartOfTheJobIsReplacedOnlyByTheSameContent) {
    struct ExistingCase {
        const char* name;
        std::function<void(const Sandbox&)> prepare;
        std::vector<std::string> arguments;
        std::vector<std::string> files; // the data folder afterwards
        std::function<void(const Sandbox&)> check;
    };
    const ExistingCase cases[] = {
        {"an older encrypted copy decrypted beside a newer text",
         [](const Sandbox& box) {
             writeText(box.data() / "notes.txt", "old notes");
             ASSERT_EQ(box.run(quiet({"-m", "encrypt", (box.data() / "notes.txt").string()})).status, 0);
             writeText(box.data() / "notes.txt", "new notes");
         },
         {"-m", "decrypt", "notes.txt.aes"},
         {"notes (2).txt", "notes.txt"},
         [](const Sandbox& box) {
             EXPECT_EQ(readText(box.data() / "notes.txt"), "new notes");
             EXPECT_EQ(readText(box.data() / "notes (2).txt"), "old notes");
             EXPECT_THAT(readText(box.logFile()),
                         HasSubstr("Another file already has the name " +
                                   (box.data() / "notes.txt").string() + "; the result is saved as " +
                                   (box.data() / "notes (2).txt").string()));
         }},
        {"an encryption beside an encrypted copy of other content",
         [](const Sandbox& box) {
             writeText(box.data() / "photo.jpg", "another picture");
             ASSERT_EQ(box.run(quiet({"-m", "encrypt", (box.data() / "photo.jpg").string()})).status, 0);
             writeText(box.data() / "photo.jpg", "the picture");
         },
         {"-m", "encrypt", "photo.jpg"},
         {"photo (2).jpg.aes", "photo.jpg.aes"},
         [](const Sandbox& box) {
             ASSERT_EQ(box.run(quiet({"-m", "decrypt", (box.data() / "photo.jpg.aes").string()})).status, 0);
             EXPECT_EQ(readText(box.data() / "photo.jpg"), "another picture");
         }},
        {"an unchanged file encrypted again replaces its old copy",
         [](const Sandbox& box) {
             writeText(box.data() / "photo.jpg", "the picture");
             ASSERT_EQ(box.run(quiet({"-m", "encrypt", "--set", "aes.keepOriginalFileAfterEncDec=1",
                                      (box.data() / "photo.jpg").string()}))
                           .status,
                       0);
         },
         {"-m", "encrypt", "photo.jpg"},
         {"photo.jpg.aes"},
         [](const Sandbox& box) {
             ASSERT_EQ(box.run(quiet({"-m", "decrypt", (box.data() / "photo.jpg.aes").string()})).status, 0);
             EXPECT_EQ(readText(box.data() / "photo.jpg"), "the picture");
         }},
        {"a decryption beside the same text replaces it",
         [](const Sandbox& box) {
             writeText(box.data() / "notes.txt", "same notes");
             ASSERT_EQ(box.run(quiet({"-m", "encrypt", "--set", "aes.keepOriginalFileAfterEncDec=1",
                                      (box.data() / "notes.txt").string()}))
                           .status,
                       0);
         },
         {"-m", "decrypt", "notes.txt.aes"},
         {"notes.txt"},
         [](const Sandbox& box) { EXPECT_EQ(readText(box.data() / "notes.txt"), "same notes"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        c.prepare(box);
        RunOptions inData;
        inData.folder = box.data();
        CliResult result = box.run(quiet(c.arguments), "Secret-1", inData);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(listFiles(box.data()), c.files);
        c.check(box);
    }
}
