// Paths as a person types them: relative to the shell's folder, through links, missing or unreadable.
#include "CliRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quillmarsh::clitest;
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(CliPathTest, RelativePathsWorkBesideAbsoluteOnesAndTheLogNamesFullPaths) {
    Sandbox box;
    writeText(box.data() / "a.txt", "a");
    writeText(box.data() / "docs" / "b.txt", "b");
    writeText(box.data() / "d.txt", "d");
    writeText(box.root() / "elsewhere" / "c.txt", "c");
    fs::create_directory_symlink(box.root() / "elsewhere", box.data() / "link");
    const RunOptions inData{box.data()};

    CliResult encrypted =
        box.run({"-q", "-m", "encrypt", "a.txt", "./docs/", "link/c.txt", (box.data() / "d.txt").string()},
                "Secret-1", inData);
    ASSERT_EQ(encrypted.status, 0) << encrypted.err << encrypted.out;
    EXPECT_THAT(encrypted.out, HasSubstr("Processed 4 file(s)"));
    EXPECT_EQ(listFiles(box.data()), (std::vector<std::string>{"a.txt.aes", "d.txt.aes", "docs/b.txt.aes"}));
    EXPECT_EQ(listFiles(box.root() / "elsewhere"), std::vector<std::string>{"c.txt.aes"});
    // Full paths, the link kept as given.
    const std::string log = readText(box.logFile());
    for (const fs::path& file : {box.data() / "a.txt", box.data() / "docs" / "b.txt",
                                 box.data() / "link" / "c.txt", box.data() / "d.txt"}) {
        EXPECT_THAT(log, HasSubstr(" (info) " + file.string() + " => Encrypted to ")) << log;
    }

    // The decryption example of --help: a bare name in the current folder.
    CliResult decrypted = box.run({"-q", "-m", "decrypt", "a.txt.aes"}, "Secret-1", inData);
    ASSERT_EQ(decrypted.status, 0) << decrypted.err << decrypted.out;
    EXPECT_EQ(readText(box.data() / "a.txt"), "a");
    EXPECT_FALSE(fs::exists(box.data() / "a.txt.aes"));
    EXPECT_TRUE(listFiles(box.temporaries()).empty());
}

TEST(CliPathTest, AMissingPathRefusesTheJobBeforeAnythingIsTouched) {
    Sandbox box;
    writeText(box.data() / "real.txt", "real");
    const auto before = snapshotTree(box.root());

    CliResult result = box.run({"-q", "-m", "encrypt", "missing.txt", "real.txt"}, "Secret-1",
                               RunOptions{.folder = box.data()});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "quillmarsh-cli: missing.txt: No such file or directory\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(snapshotTree(box.root()), before);
    EXPECT_EQ(readText(box.data() / "real.txt"), "real");
}

TEST(CliPathTest, EveryPathThatCannotBeReadIsNamedWithItsReason) {
    Sandbox box;
    writeText(box.data() / "real.txt", "real");
    writeText(box.data() / "unreadable.txt", "secret");
    fs::permissions(box.data() / "unreadable.txt", fs::perms::none);
    fs::create_directory(box.data() / "closed");
    writeText(box.data() / "closed" / "inside.txt", "inside");
    fs::create_directory(box.data() / "unsearchable");
    writeText(box.data() / "unsearchable" / "inside.txt", "inside");
    fs::create_symlink(box.data() / "nowhere", box.data() / "dangling");
    const auto before = snapshotTree(box.root());
    fs::permissions(box.data() / "closed", fs::perms::none);
    fs::permissions(box.data() / "unsearchable", fs::perms::owner_read | fs::perms::owner_write);

    // As an ordinary user: root reads everything.
    CliResult result = box.run({"-q", "-m", "encrypt", "real.txt", "unreadable.txt", "closed",
                                "unsearchable/", "dangling", "real.txt/inside", "gone/x.txt", "with space"},
                               "Secret-1", RunOptions{.folder = box.data(), .ordinaryUser = true});
    fs::permissions(box.data() / "closed", fs::perms::owner_all);
    fs::permissions(box.data() / "unsearchable", fs::perms::owner_all);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "quillmarsh-cli: unreadable.txt: Permission denied\n"
                          "quillmarsh-cli: closed: Permission denied\n"
                          "quillmarsh-cli: unsearchable/: Permission denied\n"
                          "quillmarsh-cli: dangling: No such file or directory\n"
                          "quillmarsh-cli: real.txt/inside: Not a directory\n"
                          "quillmarsh-cli: gone/x.txt: No such file or directory\n"
                          "quillmarsh-cli: 'with space': No such file or directory\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(snapshotTree(box.root()), before);
}
