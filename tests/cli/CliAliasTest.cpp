// One file is one file, whatever it is called: a folder named directly and through a link to it, a file
// named twice or through "..", a folder and its own sub-folder, hard links. Each file is processed once,
// with no error, and nothing the user had is lost; given as bare relative paths, as a user types them.
#include "CliRunner.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace quillmarsh::clitest;
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const std::vector<std::string> kWiping{"--set", "aes.turnOnWipingforTempFiles=1"};

std::vector<std::string> job(const std::string& mode, const std::vector<std::string>& settings,
                             const std::vector<std::string>& paths) {
    std::vector<std::string> arguments{"-q", "-m", mode};
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    return arguments;
}

RunOptions inFolder(const fs::path& folder) {
    RunOptions options;
    options.folder = folder;
    return options;
}

ino_t inodeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

struct AliasCase {
    std::string name;
    std::function<void(const fs::path&)> make; // the files, in the data folder
    std::vector<std::string> paths;            // as given, relative to the data folder
    std::vector<std::string> settings;
    std::vector<std::string> encrypted;          // the regular files after encryption
    std::map<std::string, std::string> restored; // after decrypting every .aes file: path -> content
    std::vector<std::string> logSays;            // texts the log holds
};

void linkedFolder(const fs::path& data) {
    writeText(data / "d" / "report.txt", "the report\n");
    fs::create_directory_symlink("d", data / "l");
}

void fileAndFolder(const fs::path& data) {
    writeText(data / "f", "f's words\n");
    fs::create_directories(data / "d");
}

void folderWithSubFolder(const fs::path& data) {
    writeText(data / "d" / "a.txt", "a\n");
    writeText(data / "d" / "sub" / "b.txt", "b\n");
}

void hardLinks(const fs::path& data) {
    writeText(data / "f", "one file, two names\n");
    fs::create_hard_link(data / "f", data / "g");
}

std::vector<AliasCase> aliasCases() {
    return {
        {"FolderAndALinkToIt",
         linkedFolder,
         {"d", "l"},
         kWiping,
         {"d/report.txt.aes"},
         {{"d/report.txt", "the report\n"}},
         {}},
        {"LinkThenFolder",
         linkedFolder,
         {"l", "d"},
         kWiping,
         {"d/report.txt.aes"},
         {{"d/report.txt", "the report\n"}},
         {}},
        {"FileAndDotDot", fileAndFolder, {"f", "d/../f"}, kWiping, {"f.aes"}, {{"f", "f's words\n"}}, {}},
        {"FileNamedTwice", fileAndFolder, {"f", "f"}, kWiping, {"f.aes"}, {{"f", "f's words\n"}}, {}},
        {"FolderAndItsSubFolder",
         folderWithSubFolder,
         {"d", "d/sub"},
         kWiping,
         {"d/a.txt.aes", "d/sub/b.txt.aes"},
         {{"d/a.txt", "a\n"}, {"d/sub/b.txt", "b\n"}},
         {}},
        {"SubFolderAndItsFolder",
         folderWithSubFolder,
         {"d/sub", "d"},
         {},
         {"d/a.txt.aes", "d/sub/b.txt.aes"},
         {{"d/a.txt", "a\n"}, {"d/sub/b.txt", "b\n"}},
         {}},
        // Both names were given to be encrypted: the file is encrypted once, under its first name, and
        // with wiping on its data is overwritten once no other name holds it, so no plaintext stays
        // under the second name.
        {"HardLinksWithWiping",
         hardLinks,
         {"f", "g"},
         {"--set", "aes.turnOnWipingforTempFiles=1", "--set", "aes.logVerboseLevelParam=full"},
         {"f.aes"},
         {{"f", "one file, two names\n"}},
         {"Also named ", "Deleted ", "/data/g\n", "Wiped ", "/data/f\n"}},
        {"HardLinksWithoutWiping",
         hardLinks,
         {"g", "f"},
         {},
         {"g.aes"},
         {{"g", "one file, two names\n"}},
         {}},
        // Keeping the originals keeps both names, still one file.
        {"HardLinksKeptAsTheyWere",
         hardLinks,
         {"f", "g"},
         {"--set", "aes.keepOriginalFileAfterEncDec=1"},
         {"f", "f.aes", "g"},
         {{"f", "one file, two names\n"}, {"g", "one file, two names\n"}},
         {}},
        // A name the job was not given is no name the job may remove: the file is not wiped, and the
        // log says why.
        {"AHardLinkOutsideTheJob",
         hardLinks,
         {"f"},
         kWiping,
         {"f.aes", "g"},
         {{"g", "one file, two names\n"}},
         {"Not wiped, since other names share its data"}},
    };
}

class CliAliasTest : public ::testing::TestWithParam<AliasCase> {};

} // namespace

TEST_P(CliAliasTest, EachFileIsProcessedOnceWithoutAnError) {
    const AliasCase& c = GetParam();
    Sandbox box;
    c.make(box.data());

    CliResult encrypted = box.run(job("encrypt", c.settings, c.paths), "Secret-1", inFolder(box.data()));
    EXPECT_EQ(encrypted.status, 0) << encrypted.err << readText(box.logFile());
    EXPECT_EQ(encrypted.err, "");
    std::vector<std::string> aesFiles;
    for (const std::string& name : c.encrypted) {
        if (name.ends_with(".aes")) {
            aesFiles.push_back(name);
        }
    }
    // Once each: as many files processed as there are results.
    EXPECT_THAT(encrypted.out, HasSubstr("Processed " + std::to_string(aesFiles.size()) + " file(s)"));
    EXPECT_THAT(encrypted.out, HasSubstr("With 0 error(s)"));
    EXPECT_EQ(listFiles(box.data()), c.encrypted);
    EXPECT_TRUE(listFiles(box.temporaries()).empty());
    const std::string log = readText(box.logFile());
    EXPECT_THAT(log, Not(HasSubstr("(Code: 51")));
    for (const std::string& text : c.logSays) {
        EXPECT_THAT(log, HasSubstr(text));
    }

    CliResult decrypted = box.run(job("decrypt", {"--set", "aes.keepOriginalFileAfterEncDec=1"}, aesFiles),
                                  "Secret-1", inFolder(box.data()));
    EXPECT_EQ(decrypted.status, 0) << decrypted.err;
    for (const auto& [name, content] : c.restored) {
        EXPECT_EQ(readText(box.data() / name), content) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Aliases, CliAliasTest, ::testing::ValuesIn(aliasCases()),
                         [](const auto& testInfo) { return testInfo.param.name; });

// Decrypting two hard links of one encrypted file gives one result, and the names go with the source.
TEST(CliAliasTest, HardLinkedEncryptedFilesDecryptOnce) {
    Sandbox box;
    writeText(box.data() / "notes.txt", "notes\n");
    ASSERT_EQ(box.run(job("encrypt", {}, {"notes.txt"}), "Secret-1", inFolder(box.data())).status, 0);
    fs::create_hard_link(box.data() / "notes.txt.aes", box.data() / "copy.aes");
    ASSERT_EQ(inodeOf(box.data() / "notes.txt.aes"), inodeOf(box.data() / "copy.aes"));

    CliResult result =
        box.run(job("decrypt", {}, {"notes.txt.aes", "copy.aes"}), "Secret-1", inFolder(box.data()));

    EXPECT_EQ(result.status, 0) << result.err << readText(box.logFile());
    EXPECT_EQ(listFiles(box.data()), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(readText(box.data() / "notes.txt"), "notes\n");
}
