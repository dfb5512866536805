#include "platform/DocumentsFolder.h"

#include "unit/TestFolder.h"

#include <gtest/gtest.h>

using namespace quillmarsh;
using quillmarsh::test::ScopedEnvironment;
using quillmarsh::test::TestFolder;
using quillmarsh::test::writeTextFile;

TEST(DocumentsFolderTest, UserDirsValues) {
    const std::filesystem::path home = "/home/ann";
    struct Case {
        const char* text;
        std::optional<std::filesystem::path> expected;
    };
    const Case cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", home / "Dokumente"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/My Documents \xc3\xa9\"", home / "My Documents \xc3\xa9"},
        {"XDG_DOCUMENTS_DIR=\"/data/docs\"\n", std::filesystem::path("/data/docs")},
        {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", home},
        {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", home},
        {"# a comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_DOCUMENTS_DIR = \"$HOME/Docs\"\n",
         home / "Docs"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/a\\\"b\"\n", home / "a\"b"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/first\"\nXDG_DOCUMENTS_DIR=\"$HOME/second\"\n", home / "second"},
        {"XDG_DOCUMENTS_DIR=\"relative/docs\"\n", std::nullopt},
        {"XDG_DOCUMENTS_DIR=\"$HOMEWORK\"\n", std::nullopt},
        {"XDG_DOCUMENTS_DIR=$HOME/unquoted\n", std::nullopt},
        {"XDG_DOCUMENTS_DIR=\"$HOME/unterminated\n", std::nullopt},
        {"#XDG_DOCUMENTS_DIR=\"$HOME/commented\"\n", std::nullopt},
        {"XDG_DOCUMENTS_DIRS=\"$HOME/other\"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(documentsDirFromUserDirs(c.text, home), c.expected) << c.text;
    }
}

TEST(DocumentsFolderTest, FollowsTheEnvironment) {
    TestFolder home;
    ScopedEnvironment homeVariable("HOME", home.path().string());
    ScopedEnvironment configVariable("XDG_CONFIG_HOME", std::nullopt);

    // No user-dirs.dirs anywhere.
    EXPECT_EQ(documentsFolder(), home / "Documents");

    // ~/.config/user-dirs.dirs is the default place.
    std::filesystem::create_directories(home / ".config");
    writeTextFile(home / ".config" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papiers\"\n");
    EXPECT_EQ(documentsFolder(), home / "Papiers");

    // XDG_CONFIG_HOME moves it.
    std::filesystem::create_directories(home / "conf");
    writeTextFile(home / "conf" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"\n");
    {
        ScopedEnvironment moved("XDG_CONFIG_HOME", (home / "conf").string());
        EXPECT_EQ(documentsFolder(), home / "Elsewhere");
    }
    // A relative XDG_CONFIG_HOME is not valid and is ignored.
    {
        ScopedEnvironment relative("XDG_CONFIG_HOME", "conf");
        EXPECT_EQ(documentsFolder(), home / "Papiers");
    }
    // A file without the key falls back to ~/Documents.
    writeTextFile(home / ".config" / "user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Music\"\n");
    EXPECT_EQ(documentsFolder(), home / "Documents");
}

TEST(DocumentsFolderTest, NoHomeGivesEmptyFolder) {
    ScopedEnvironment noHome("HOME", std::nullopt);
    EXPECT_TRUE(documentsFolder().empty());
}
