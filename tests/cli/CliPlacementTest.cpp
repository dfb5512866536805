// Putting results in place: nothing irreversible on a noisy signal, a result over its own source that
// never leaves the path without a whole version nor the source under a name nobody is told, and error
// lines that name the user's file and the system's reason.
#include "CliRunner.h"

#include <chrono>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

using namespace quillmarsh::clitest;
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

std::vector<std::string> quiet(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "-q");
    return arguments;
}

// Waits until the job writes its first temporary (it is then well inside its work).
void waitForTemporaries(const Sandbox& box) {
    for (int i = 0; i < 600 && listFiles(box.temporaries()).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

TEST(CliPlacementTest, WhatMovesTheChangeTimeButNotTheContentIsNoChange) {
    struct SignalCase {
        const char* name;
        std::function<void(const fs::path&)> touch;
    };
    const SignalCase cases[] = {
        {"the source's mode is changed during the job",
         [](const fs::path& source) { fs::permissions(source, static_cast<fs::perms>(0640)); }},
        {"a second link to the source is made during the job",
         [](const fs::path& source) {
             fs::create_hard_link(source, source.parent_path().parent_path() / "second-name");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        const fs::path source = box.data() / "big.bin";
        writeMixedFile(source, 48 * kMiB);
        fs::copy_file(source, box.root() / "original.bin");
        const int pid =
            box.start({"-m", "encrypt", "--set", "aes.turnOnWipingforTempFiles=1", source.string()});
        waitForTemporaries(box);
        c.touch(source);
        EXPECT_EQ(Sandbox::wait(pid), 0);
        EXPECT_EQ(listFiles(box.data()), std::vector<std::string>{"big.bin.aes"});
        ASSERT_EQ(box.run(quiet({"-m", "decrypt", box.data().string()})).status, 0);
        EXPECT_TRUE(sameContent(source, box.root() / "original.bin"));
    }
}

TEST(CliPlacementTest, AResultOverItsSourceKeepsTheSourceUnderANameThatSaysWhatItIs) {
    struct InPlaceCase {
        const char* name;
        std::vector<std::string> settings;
        bool ordinaryUser;
        std::function<void(const Sandbox&)> prepare;
        int status;
        std::vector<std::string> files; // the data folder afterwards
        std::string logged;             // in the log, with DATA for the data folder
    };
    const InPlaceCase cases[] = {
        {"keep the originals: the original stays beside its result",
         {"--set", "aes.keepOriginalFileAfterEncDec=1"},
         false,
         [](const Sandbox&) {},
         0,
         {"report", "report.original"},
         "The original is kept as DATA/report.original"},
        {"a name that is taken already is left alone",
         {"--set", "aes.keepOriginalFileAfterEncDec=1"},
         false,
         [](const Sandbox& box) { writeText(box.data() / "report.original", "someone's file"); },
         0,
         {"report", "report (2).original", "report.original"},
         "The original is kept as DATA/report (2).original"},
        {"a read-only source that an ordinary user may not wipe is named",
         {"--set", "aes.turnOnWipingforTempFiles=1"},
         true,
         [](const Sandbox& box) { fs::permissions(box.data() / "report", fs::perms::owner_read); },
         1,
         {"report", "report.original"},
         "the result is kept as DATA/report and the source as DATA/report.original"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        writeText(box.data() / "report", "private notes\n");
        c.prepare(box);
        RunOptions options;
        options.ordinaryUser = c.ordinaryUser;
        std::vector<std::string> arguments{
            "-m", "encrypt", "--set", "aes.filenameExtension=0", "--set", "aes.logVerboseLevelParam=full"};
        arguments.insert(arguments.end(), c.settings.begin(), c.settings.end());
        arguments.push_back((box.data() / "report").string());
        CliResult result = box.run(quiet(arguments), "Secret-1", options);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(listFiles(box.data()), c.files);
        std::string logged = c.logged;
        logged.replace(logged.find("DATA"), 4, box.data().string());
        if (logged.find("DATA") != std::string::npos) {
            logged.replace(logged.find("DATA"), 4, box.data().string());
        }
        EXPECT_THAT(readText(box.logFile()), HasSubstr(logged));
        const fs::path original = box.data() / c.files.back();
        fs::permissions(original, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(readText(c.files.size() == 3 ? box.data() / "report (2).original" : original),
                  "private notes\n");
        ASSERT_EQ(box.run(quiet({"-m", "decrypt", "--set", "aes.filenameExtension=0",
                                 (box.data() / "report").string()}),
                          "Secret-1", options)
                      .status,
                  0);
        EXPECT_EQ(readText(box.data() / "report"), "private notes\n");
        EXPECT_TRUE(listFiles(box.temporaries()).empty());
    }
}

TEST(CliPlacementTest, AFailedMoveNamesTheUsersFileAndTheSystemsReason) {
    struct MoveCase {
        const char* name;
        std::string file;
        std::function<void(const Sandbox&)> prepare;
        std::vector<std::string> arguments;
        std::string destination;
        std::string reason;
    };
    const std::string longName(252, 'n');
    const MoveCase cases[] = {
        {"a folder has the result's name",
         "notes.txt.aes",
         [](const Sandbox& box) {
             writeText(box.data() / "notes.txt", "notes");
             ASSERT_EQ(box.run(quiet({"-m", "encrypt", (box.data() / "notes.txt").string()})).status, 0);
             fs::create_directory(box.data() / "notes.txt");
         },
         {"-m", "decrypt"},
         "notes.txt",
         "Is a directory"},
        {"the result's name is too long",
         longName,
         [&](const Sandbox& box) { writeText(box.data() / longName, "x"); },
         {"-m", "encrypt"},
         longName + ".aes",
         "File name too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        c.prepare(box);
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back((box.data() / c.file).string());
        CliResult result = box.run(quiet(arguments));
        EXPECT_EQ(result.status, 1);
        EXPECT_THAT(result.err,
                    HasSubstr("quillmarsh-cli: " + (box.data() / c.file).string() +
                              ": Unable to move the result to " + (box.data() / c.destination).string() +
                              ": " + c.reason + " (Code: 262)\n"));
        EXPECT_THAT(result.err, Not(HasSubstr(box.temporaries().string())));
        EXPECT_THAT(readText(box.logFile()), HasSubstr("=> Unable to move "));
        EXPECT_TRUE(fs::exists(box.data() / c.file));
        EXPECT_TRUE(listFiles(box.temporaries()).empty());
    }
}
