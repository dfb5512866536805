#include "settings/SettingsFile.h"

#include "platform/TextConversion.h"
#include "settings/ArchiveVersion.h"
#include "settings/ExtraSettings.h"
#include "settings/SettingsXml.h"
#include "unit/TestFolder.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/basic_archive.hpp>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace quillmarsh;
using quillmarsh::test::readTextFile;
using quillmarsh::test::ScopedEnvironment;
using quillmarsh::test::TestFolder;
using quillmarsh::test::writeTextFile;

namespace {

// The screen size handed to every Parameters. Defaults that depend on it, such as the startup
// position, appear in the expected texts.
constexpr ScreenSize kScreen{1920, 1080};

// Hand-written fixture files, in a folder whose path is set at build time.
const std::filesystem::path kFixtures = std::filesystem::path(QUILLMARSH_TEST_DATA_DIR) / "settings";

// The keys of the settings file in their order, as the file format lays them out.
const std::vector<std::string> kKeys{"aes.turnOnWipingforTempFiles",
                                     "aes.filenameMangling",
                                     "aes.filenameExtension",
                                     "aes.keepOriginalFileAfterEncDec",
                                     "aes.forceFileAttribToNorm",
                                     "aes.restoreLastWriteFileAttrib",
                                     "aes.wipingPassCounter",
                                     "aes.recursiveSubdirectory",
                                     "aes.caseSensitiveSearchMode",
                                     "aes.includeSearchPattern",
                                     "aes.excludeSearchPattern",
                                     "aes.turnOnFileLogging",
                                     "aes.logVerboseLevelParam",
                                     "aes.automaticOpenLogOnError",
                                     "aes.deleteLogFileOnExit",
                                     "aes.logFilename",
                                     "aes.textReaderPath",
                                     "aes.encryptionAlgorithm",
                                     "aes.keyLengthEncryption",
                                     "aes.operationMode",
                                     "aes.digestForEncryption",
                                     "aes.applyCompressionBeforeEnc",
                                     "aes.algorithmCompression",
                                     "aes.levelCompression",
                                     "aes.caseSensitiveSearchingCompressionMode",
                                     "aes.encryptWithoutCompressionList",
                                     "aes.digestAlgorithm",
                                     "aes.compatibilityMode",
                                     "aes.useMultithreading",
                                     "aes.useCHUNKing",
                                     "aes.cHunkSizeInMB",
                                     "aes.cHunkThreasholdInMB",
                                     "aes.tempPath",
                                     "aes.alwaysStayOnTop",
                                     "aes.startUpMinimized",
                                     "aes.restoreFactorySettings",
                                     "aes.transparencyZoomedIn",
                                     "aes.transparencyZoomedOut",
                                     "aes.mainModality",
                                     "aes.startupCoordX",
                                     "aes.startupCoordY",
                                     "aes.showNormal"};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        result.push_back(line);
    }
    return result;
}

// One "\t<key>value</key>" line per persisted field, keyed by the field's name.
std::map<std::string, std::string> fieldLines(const Parameters& p) {
    std::map<std::string, std::string> result;
    auto all = lines(writeSettingsXml(p));
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        result[kKeys[i]] = all.at(4 + i);
    }
    return result;
}

// A record with the values a user might have chosen, none of them a factory default, and wide texts
// outside ASCII; paths point into the given folder so that validation keeps them.
Parameters customRecord(const TestFolder& folder) {
    // The reader file is created before the record refers to it.
    writeTextFile(folder / "reader", "#!/bin/sh\n");
    Parameters p(kScreen);
    p.turnOnWipingforTempFiles = true;
    p.filenameMangling = true;
    p.wipingPassCounter = 4;
    p.includeSearchPattern = L"Gr\u00fc\u00dfe \u4e2d\u6587 \U0001F510 <&>\"' .*";
    p.excludeSearchPattern = L" leading and trailing blanks ";
    p.encryptWithoutCompressionList = L".+(\u00e9t\u00e9|7z)";
    p.logVerboseLevelParam = "standard";
    p.logFilename = (folder / "journal \xc3\xa9.log").string();
    p.textReaderPath = (folder / "reader").string();
    p.encryptionAlgorithm = "twofish";
    p.keyLengthEncryption = "128";
    p.operationMode = "ofb";
    p.digestForEncryption = "ripemd320";
    p.algorithmCompression = "bzip2";
    p.levelCompression = "fast";
    p.digestAlgorithm = "crc32";
    p.useCHUNKing = true;
    p.cHunkSizeInMB = 64;
    p.cHunkThreasholdInMB = 512;
    p.tempPath = folder.path().string() + "/";
    p.startUpMinimized = true;
    p.transparencyZoomedIn = 3;
    p.transparencyZoomedOut = 7;
    p.mainModality = kModeDecryption;
    p.startupCoordX = -100;
    p.startupCoordY = 1000;
    p.showNormal = false;
    p.fileFormat = FileFormat::Modern;
    // resolve derives fields such as cipherId, keyLengthBytes and digestId from the texts; the
    // round-trip test compares them.
    p.resolve();
    return p;
}

} // namespace

TEST(SettingsFileTest, FileLayout) {
    Parameters p(kScreen);
    auto all = lines(writeSettingsXml(p));
    ASSERT_GE(all.size(), 48U);
    EXPECT_EQ(all[0], "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>");
    EXPECT_EQ(all[1], "<!DOCTYPE boost_serialization>");
    EXPECT_EQ(all[2], "<boost_serialization signature=\"serialization::archive\" version=\"20\">");
    EXPECT_EQ(all[3], "<_globalStatus class_id=\"0\" tracking_level=\"0\" version=\"1\">");
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        const std::string& key = kKeys[i];
        const std::string& line = all[4 + i];
        EXPECT_TRUE(line.starts_with("\t<" + key + ">")) << line;
        EXPECT_TRUE(line.ends_with("</" + key + ">")) << line;
    }
    EXPECT_EQ(all[46], "</_globalStatus>");
    EXPECT_EQ(all[47], "</boost_serialization>");
    // A few encodings: booleans as 0 or 1, numbers in decimal, the mode as its number.
    EXPECT_EQ(all[4], "\t<aes.turnOnWipingforTempFiles>0</aes.turnOnWipingforTempFiles>");
    // filenameExtension is on by default, so it is written as 1.
    EXPECT_EQ(all[6], "\t<aes.filenameExtension>1</aes.filenameExtension>");
    EXPECT_EQ(all[29], "\t<aes.encryptWithoutCompressionList>.+(zip|rar|gz|bz|bz2|ace|aes|cab)"
                       "</aes.encryptWithoutCompressionList>");
    EXPECT_EQ(all[42], "\t<aes.mainModality>3</aes.mainModality>");
    // The default X position for the 1920 by 1080 screen.
    EXPECT_EQ(all[43], "\t<aes.startupCoordX>884</aes.startupCoordX>");
}

TEST(SettingsFileTest, WideTextsAreUtf8AndEscaped) {
    Parameters p(kScreen);
    // é becomes its two UTF-8 bytes, and <, & and > become entities.
    p.includeSearchPattern = L"\u00e9<&>";
    EXPECT_EQ(fieldLines(p)["aes.includeSearchPattern"],
              "\t<aes.includeSearchPattern>\xc3\xa9&lt;&amp;&gt;</aes.includeSearchPattern>");
}

TEST(SettingsFileTest, SaveThenLoadGivesTheSameRecord) {
    TestFolder folder;
    const Parameters saved = customRecord(folder);
    const auto file = folder / "quillmarsh.xml";
    // saveSettingsTo returns nullopt on success and an error text otherwise; loadSettingsFrom
    // follows the same rule.
    ASSERT_EQ(saveSettingsTo(saved, file), std::nullopt);

    Parameters loaded(kScreen);
    EXPECT_EQ(loadSettingsFrom(file, loaded, kScreen), std::nullopt);
    // The loaded record is resolved like the saved one before their texts and derived fields are
    // compared.
    loaded.resolve();
    EXPECT_EQ(writeSettingsXml(loaded), writeSettingsXml(saved));
    EXPECT_EQ(loaded.includeSearchPattern, saved.includeSearchPattern);
    EXPECT_EQ(loaded.excludeSearchPattern, saved.excludeSearchPattern);
    EXPECT_EQ(loaded.encryptWithoutCompressionList, saved.encryptWithoutCompressionList);
    EXPECT_EQ(loaded.logFilename, saved.logFilename);
    EXPECT_EQ(loaded.cipherId, kCipherTwofish);
    EXPECT_EQ(loaded.keyLengthBytes, 16);
    EXPECT_EQ(loaded.digestId, kDigestCrc32);
    EXPECT_EQ(loaded.fileFormat, FileFormat::Modern);
    // Only the settings file and the file of the settings beyond its layout are left in the folder: no
    // temporary from the save.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"quillmarsh.xml", "quillmarsh-extra.conf", "reader"}));
}

// The settings file keeps its established layout whatever our own settings say: those go to the file
// beside it, which a reader without it, or with values it does not know, takes as the factory settings.
TEST(SettingsFileTest, SettingsBeyondTheLayoutLiveInTheirOwnFileBesideIt) {
    TestFolder folder;
    const auto file = folder / "quillmarsh.xml";
    Parameters compatible(kScreen);
    Parameters modern(kScreen);
    modern.fileFormat = FileFormat::Modern;
    ASSERT_EQ(saveSettingsTo(modern, file), std::nullopt);
    const std::string xml = readTextFile(file);
    // Even with fileFormat set to Modern, the XML equals that of a default record, so fileFormat
    // lives only in the extra file.
    EXPECT_EQ(xml, writeSettingsXml(compatible));
    EXPECT_NE(xml.find("version=\"20\""), std::string::npos);
    EXPECT_NE(readTextFile(folder / "quillmarsh-extra.conf").find("fileFormat=modern\n"), std::string::npos);

    struct Case {
        const char* text;
        FileFormat expected;
    };
    // The extra file's parser skips comments, blank lines and unknown keys, and copes with spaces
    // around the key and value and with a CR before the newline. A value it does not know means
    // Compatible.
    for (const Case& c : {Case{"fileFormat=modern\n", FileFormat::Modern},
                          Case{"# comment\n\n  fileFormat = modern \r\nunknown=1\n", FileFormat::Modern},
                          Case{"fileFormat=compatible\n", FileFormat::Compatible},
                          Case{"fileFormat=newest\n", FileFormat::Compatible},
                          Case{"fileFormat\n", FileFormat::Compatible}}) {
        writeTextFile(folder / "quillmarsh-extra.conf", c.text);
        Parameters loaded(kScreen);
        // Each case starts from the opposite of the value it expects, so a pass proves the load
        // set the field.
        loaded.fileFormat = FileFormat::Modern == c.expected ? FileFormat::Compatible : FileFormat::Modern;
        EXPECT_EQ(loadSettingsFrom(file, loaded, kScreen), std::nullopt) << c.text;
        // A key with no value leaves the field as it was, which here is Modern.
        if (std::string(c.text) == "fileFormat\n") {
            EXPECT_EQ(loaded.fileFormat, FileFormat::Modern) << "a line without a value changes nothing";
        } else {
            EXPECT_EQ(loaded.fileFormat, c.expected) << c.text;
        }
    }
    std::filesystem::remove(folder / "quillmarsh-extra.conf");
    Parameters factory(kScreen);
    // With the extra file gone the load still succeeds, and fileFormat is Compatible.
    EXPECT_EQ(loadSettingsFrom(file, factory, kScreen), std::nullopt);
    EXPECT_EQ(factory.fileFormat, FileFormat::Compatible);
}

// Something else than a file in the place of the file beside the settings file (a pipe nobody writes to
// would block a plain open) is told as unreadable, at once, and its settings keep their factory values.
TEST(SettingsFileTest, NoFileInThePlaceOfTheSettingsBeyondTheLayoutIsToldNotWaitedFor) {
    TestFolder folder;
    const auto file = folder / "quillmarsh.xml";
    ASSERT_EQ(saveSettingsTo(Parameters(kScreen), file), std::nullopt);
    const auto extra = folder / "quillmarsh-extra.conf";
    for (const bool pipe : {true, false}) {
        std::filesystem::remove(extra);
        if (pipe) {
            // A named pipe stands where the extra file belongs; in the other round a folder does.
            ASSERT_EQ(::mkfifo(extra.c_str(), 0600), 0);
        } else {
            std::filesystem::create_directory(extra);
        }
        Parameters loaded(kScreen);
        const auto problem = loadSettingsFrom(file, loaded, kScreen);
        ASSERT_TRUE(problem.has_value()) << (pipe ? "pipe" : "folder");
        EXPECT_NE(problem->find("Unable to read the settings file '" + extra.string() + "'"),
                  std::string::npos)
            << *problem;
        EXPECT_EQ(loaded.fileFormat, FileFormat::Compatible);
    }
}

TEST(SettingsFileTest, ReadsAHandWrittenVersion20File) {
    Parameters p(kScreen);
    // Read straight from the text, every value is compared as the fixture holds it, paths
    // included.
    readSettingsXml(readTextFile(kFixtures / "version20.xml"), p);
    EXPECT_TRUE(p.turnOnWipingforTempFiles);
    EXPECT_TRUE(p.filenameMangling);
    EXPECT_FALSE(p.filenameExtension);
    EXPECT_TRUE(p.keepOriginalFileAfterEncDec);
    EXPECT_TRUE(p.forceFileAttribToNorm);
    EXPECT_FALSE(p.restoreLastWriteFileAttrib);
    EXPECT_EQ(p.wipingPassCounter, 5);
    EXPECT_FALSE(p.recursiveSubdirectory);
    EXPECT_TRUE(p.caseSensitiveSearchMode);
    EXPECT_EQ(p.includeSearchPattern, L"Gr\u00fc\u00dfe.*\\.(txt|doc) & <\u4e2d\u6587>");
    EXPECT_EQ(p.excludeSearchPattern, L"^~\\$.*");
    EXPECT_FALSE(p.turnOnFileLogging);
    EXPECT_EQ(p.logVerboseLevelParam, "full");
    EXPECT_FALSE(p.automaticOpenLogOnError);
    EXPECT_TRUE(p.deleteLogFileOnExit);
    EXPECT_EQ(p.logFilename, "/var/tmp/quillmarsh-fixture.log");
    EXPECT_EQ(p.textReaderPath, "/usr/bin/less");
    EXPECT_EQ(p.encryptionAlgorithm, "serpent");
    EXPECT_EQ(p.keyLengthEncryption, "192");
    EXPECT_EQ(p.operationMode, "ctr");
    EXPECT_EQ(p.digestForEncryption, "blake2b");
    EXPECT_TRUE(p.applyCompressionBeforeEnc);
    EXPECT_EQ(p.algorithmCompression, "lzma");
    EXPECT_EQ(p.levelCompression, "best");
    EXPECT_TRUE(p.caseSensitiveSearchingCompressionMode);
    EXPECT_EQ(p.encryptWithoutCompressionList, L".+(7z|xz|\u00e9t\u00e9)");
    EXPECT_EQ(p.digestAlgorithm, "whirlpool");
    EXPECT_FALSE(p.compatibilityMode);
    EXPECT_FALSE(p.useMultithreading);
    EXPECT_TRUE(p.useCHUNKing);
    EXPECT_EQ(p.cHunkSizeInMB, 25);
    EXPECT_EQ(p.cHunkThreasholdInMB, 300);
    EXPECT_EQ(p.tempPath, "");
    EXPECT_FALSE(p.alwaysStayOnTop);
    EXPECT_TRUE(p.startUpMinimized);
    EXPECT_TRUE(p.restoreFactorySettings);
    EXPECT_EQ(p.transparencyZoomedIn, 4);
    EXPECT_EQ(p.transparencyZoomedOut, 10);
    EXPECT_EQ(p.mainModality, kModeDigest);
    EXPECT_EQ(p.startupCoordX, -20);
    EXPECT_EQ(p.startupCoordY, 700);
    EXPECT_FALSE(p.showNormal);

    // Through the loader: no error, and written back it is the same text as the hand-written file
    // (the paths aside, which validation may replace on this machine).
    Parameters loaded(kScreen);
    EXPECT_EQ(loadSettingsFrom(kFixtures / "version20.xml", loaded, kScreen), std::nullopt);
    loaded.logFilename = p.logFilename;
    loaded.textReaderPath = p.textReaderPath;
    // The written text ends in one newline more than the fixture's text.
    EXPECT_EQ(writeSettingsXml(loaded), readTextFile(kFixtures / "version20.xml") + "\n");
}

TEST(SettingsFileTest, DamagedFilesKeepWhatWasReadBeforeTheError) {
    Parameters fromFile(kScreen);
    // fileValues holds each field's line as read from the fixture; factoryValues holds the
    // default's line.
    readSettingsXml(readTextFile(kFixtures / "version20.xml"), fromFile);
    const auto fileValues = fieldLines(fromFile);
    const auto factoryValues = fieldLines(Parameters(kScreen));

    struct Case {
        const char* file;
        std::set<std::string> readFromFile; // every other field keeps its factory value
        const char* errorMessage;           // the start of the message: the line, then the element
        int code;
    };
    // The first count keys in file order: the settings read before the damaged line.
    auto firstKeys = [](std::size_t count) {
        return std::set<std::string>(kKeys.begin(), kKeys.begin() + count);
    };
    // Six settings come before the missing wipingPassCounter.
    std::set<std::string> beforeMissing = firstKeys(6);
    const Case cases[] = {
        {"out_of_order.xml", firstKeys(1),
         "line 6: <aes.filenameExtension> where <aes.filenameMangling> belongs", 1},
        {"missing_element.xml", beforeMissing,
         "line 11: <aes.recursiveSubdirectory> where <aes.wipingPassCounter> belongs", 1},
        {"bad_value.xml", firstKeys(30),
         "line 35: the value of <aes.cHunkSizeInMB> is 'many', not a whole number", 8},
        {"truncated.xml", firstKeys(19), "line 24, column 2: unclosed token inside <_globalStatus>", 1},
        {"newer_class_version.xml", {}, "line 4: class version 2 of <_globalStatus> is newer than 1", 11},
        {"newer_archive_version.xml", {}, "line 3: archive version 21 is newer than 20", 4},
        {"garbage.xml", {}, "line 1, column 1: syntax error", 1},
    };
    for (const Case& c : cases) {
        Parameters p(kScreen);
        const auto path = kFixtures / c.file;
        // A damaged file yields an error text, and the fields read before the error keep their
        // file values instead of being reset.
        auto message = loadSettingsFrom(path, p, kScreen);
        ASSERT_TRUE(message.has_value()) << c.file;
        // The parser's text is wrapped in the fixed advice of the settings error, and the code
        // closes the message.
        const std::string prefix = "Errors while parsing " + path.string() +
                                   " (configuration file).\n\nIt's suggested to check the whole program "
                                   "settings or, even better, restore configuration to default values "
                                   "(goto Settings|Miscellaneus|Restore factory settings).\n\nError Msg = '";
        EXPECT_TRUE(message->starts_with(prefix)) << *message;
        EXPECT_NE(message->find(std::string("Error Msg = '") + c.errorMessage), std::string::npos)
            << *message;
        EXPECT_TRUE(message->ends_with("' (Code=" + std::to_string(c.code) + ")")) << *message;

        const auto actual = fieldLines(p);
        for (const std::string& key : kKeys) {
            if (key == "aes.logFilename" || key == "aes.textReaderPath" || key == "aes.tempPath") {
                continue; // validation may replace paths on this machine
            }
            const auto& expected = c.readFromFile.contains(key) ? fileValues : factoryValues;
            EXPECT_EQ(actual.at(key), expected.at(key)) << c.file << " " << key;
        }
    }
}

namespace {

// The factory settings file with one line (0-based) replaced; lines 4 to 45 hold the 42 settings.
std::string withLine(std::size_t index, const std::string& replacement) {
    auto all = lines(writeSettingsXml(Parameters(kScreen)));
    // at throws if the index is past the last line.
    all.at(index) = replacement;
    std::string text;
    for (const auto& line : all) {
        text += line + "\n";
    }
    return text;
}

std::string element(const std::string& key, const std::string& value) {
    // A setting line laid out as the writer does it: a tab, the opening tag, the value and the
    // closing tag.
    return "\t<" + key + ">" + value + "</" + key + ">";
}

} // namespace

// Opening and closing tags, attributes and values are checked against the file's layout, and each
// refusal names its line and its element; what the check lets through, the archive reads.
TEST(SettingsFileTest, TagsAttributesAndValuesAreCheckedWithTheirLine) {
    // Long enough that a message must cut it. A message shows the first 60 characters of the name,
    // then the total length; for the closing tag the 60 are the 20 of aes.filenameMangling plus 40
    // x.
    const std::string longName(500000, 'x');
    struct Case {
        std::string label;
        std::string text;
        std::string message; // empty: the file loads
        int code;
        std::size_t loaded; // the settings read from the file before the problem
    };
    // loaded counts the settings read before the problem, and the final check turns it into the
    // expected wipingPassCounter.
    const std::vector<Case> cases{
        {"a foreign opening tag", withLine(4, "\t<aes.other>0</aes.turnOnWipingforTempFiles>"),
         "line 5: <aes.other> where <aes.turnOnWipingforTempFiles> belongs", 1, 0},
        {"a foreign closing tag", withLine(5, "\t<aes.filenameMangling>1</aes.other>"),
         "line 6, column 27: mismatched tag: </aes.other> does not close <aes.filenameMangling>", 1, 1},
        {"a closing tag of 500,000 characters",
         withLine(5, "\t<aes.filenameMangling>1</aes.filenameMangling" + longName + ">"),
         "line 6, column 27: mismatched tag: </aes.filenameMangling" + std::string(40, 'x') +
             "... (500020 characters)> does not close <aes.filenameMangling>",
         1, 1},
        {"an opening tag of 500,000 characters", withLine(6, "\t<" + longName + ">1</" + longName + ">"),
         "line 7: <" + std::string(60, 'x') +
             "... (500000 characters)> where <aes.filenameExtension> belongs",
         1, 2},
        {"a signature of 100,000 characters",
         withLine(2, "<boost_serialization signature=\"" + std::string(100000, 's') + "\" version=\"20\">"),
         "line 3: the signature of <boost_serialization> is '" + std::string(60, 's') +
             "... (100000 characters)', not 'serialization::archive'",
         3, 0},
        {"an unknown root attribute",
         withLine(2, "<boost_serialization signature=\"serialization::archive\" version=\"20\" x=\"1\">"),
         "line 3: <boost_serialization> has an attribute 'x'", 1, 0},
        {"a wrong class id", withLine(3, "<_globalStatus class_id=\"7\" tracking_level=\"0\" version=\"1\">"),
         "line 4: the class_id of <_globalStatus> is '7', not '0'", 1, 0},
        {"an attribute on a setting",
         withLine(10, "\t<aes.wipingPassCounter x=\"1\">3</aes.wipingPassCounter>"),
         "line 11: <aes.wipingPassCounter> has an attribute 'x'; a setting has none", 1, 6},
        {"an element inside a setting", withLine(13, element("aes.includeSearchPattern", "<b>.*</b>")),
         "line 14: the element <b> inside <aes.includeSearchPattern>", 1, 9},
        {"a comment inside a value", withLine(13, element("aes.includeSearchPattern", ".*<!-- all -->")),
         "line 14: the value of <aes.includeSearchPattern> holds markup", 1, 9},
        {"a CDATA section inside a value",
         withLine(13, element("aes.includeSearchPattern", "<![CDATA[.*]]>")),
         "line 14: the value of <aes.includeSearchPattern> holds markup", 1, 9},
        {"a boolean of 2", withLine(4, element("aes.turnOnWipingforTempFiles", "2")),
         "line 5: the value of <aes.turnOnWipingforTempFiles> is '2', not 0 or 1", 8, 0},
        {"a huge number", withLine(10, element("aes.wipingPassCounter", "99999999999999999999")),
         "line 11: the value of <aes.wipingPassCounter> is '99999999999999999999', outside -2147483648 to "
         "2147483647",
         8, 6},
        {"a number one past the range", withLine(10, element("aes.wipingPassCounter", "-2147483649")),
         "line 11: the value of <aes.wipingPassCounter> is '-2147483649', outside", 8, 6},
        {"text for a number", withLine(10, element("aes.wipingPassCounter", "3x")),
         "line 11: the value of <aes.wipingPassCounter> is '3x', not a whole number", 8, 6},
        {"an element after the last setting",
         withLine(45, element("aes.showNormal", "1") + element("aes.extra", "1")),
         "line 46: the element <aes.extra> follows the last setting, <aes.showNormal>", 1, 42},
        {"a missing last setting", withLine(45, ""),
         "line 47: <_globalStatus> ends where <aes.showNormal> belongs", 1, 41},
        {"text between settings", withLine(45, element("aes.showNormal", "1") + "stray"),
         "line 46: the text 'stray' inside <_globalStatus> belongs to no setting", 1, 42},
        {"entities declared",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE boost_serialization [<!ENTITY a \"aaaa\">]>\n",
         "line 2: the document type declaration may only name boost_serialization", 1, 0},
        {"junk after the archive", writeSettingsXml(Parameters(kScreen)) + "<more/>",
         "line 50, column 1: junk after document element", 1, 42},
        {"more than 1 MiB", withLine(13, element("aes.includeSearchPattern", std::string(1 << 20, 'a'))),
         "the file has 1051183 bytes; a settings file has no more than 1048576", 1, 0},
        // Let through: what the archive itself writes, and what XML writes in other words.
        {"an empty-element tag", withLine(14, "\t<aes.excludeSearchPattern/>"), "", 0, 42},
        {"numbers with a sign, zeros and blanks", withLine(10, element("aes.wipingPassCounter", " +004 ")),
         "", 0, 42},
        {"comments between settings",
         withLine(12, "<!-- mine -->" + element("aes.caseSensitiveSearchMode", "0")), "", 0, 42},
        {"a byte order mark", "\xEF\xBB\xBF" + writeSettingsXml(Parameters(kScreen)), "", 0, 42},
        {"single-quoted attributes",
         withLine(3, "<_globalStatus class_id='0' tracking_level='0' version='1'>"), "", 0, 42},
    };
    for (const Case& c : cases) {
        Parameters p(kScreen);
        p.wipingPassCounter = 5; // a value a setting read from the file replaces
        std::optional<SettingsFileError> error;
        try {
            readSettingsXml(c.text, p);
        } catch (const SettingsFileError& e) {
            // The error is copied so that the checks below run outside the catch block.
            error = e;
        }
        if (c.message.empty()) {
            EXPECT_FALSE(error) << c.label << ": " << error->what();
        } else {
            ASSERT_TRUE(error) << c.label;
            EXPECT_TRUE(std::string(error->what()).starts_with(c.message))
                << c.label << ": " << error->what();
            // Even for the 500,000-character names the message stays under 400 characters.
            EXPECT_LT(std::string(error->what()).size(), 400u) << c.label;
            EXPECT_EQ(error->code, c.code) << c.label;
        }
        // wipingPassCounter is setting index 6, so it is read from the file only when more than 6
        // settings were read. Then it holds 3, the default written into the file, or 4 from ' +004
        // '. Otherwise it keeps the 5 set above.
        EXPECT_EQ(p.wipingPassCounter, c.loaded > 6 ? (c.label.starts_with("numbers") ? 4 : 3) : 5)
            << c.label;
    }
}

// Whatever bytes the texts of the settings hold (a path need not be UTF-8), the file the archive writes
// is read back the same.
TEST(SettingsFileTest, AnyBytesInTextsSurviveARoundTrip) {
    // A fixed seed, so the 200 rounds repeat exactly.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        auto bytes = [&] {
            std::string text;
            const std::size_t length = random() % 40;
            for (std::size_t i = 0; i < length; ++i) {
                // Bytes 1 to 255, which is every byte but NUL, whether or not they form UTF-8.
                text += static_cast<char>(1 + random() % 255);
            }
            return text;
        };
        Parameters saved(kScreen);
        saved.logFilename = bytes();
        saved.textReaderPath = bytes();
        saved.tempPath = bytes();
        // The wide fields get their random bytes through widen.
        saved.includeSearchPattern = widen(bytes());
        saved.encryptWithoutCompressionList = widen(bytes());
        Parameters loaded(kScreen);
        const std::string text = writeSettingsXml(saved);
        ASSERT_NO_THROW(readSettingsXml(text, loaded)) << text;
        // Written texts are compared, so the check demands that a second write reproduces the
        // first byte for byte.
        EXPECT_EQ(writeSettingsXml(loaded), text);
    }
}

TEST(SettingsFileTest, ParsingErrorTextCarriesAdviceAfterTheSuggestion) {
    // Advice goes after the suggestion's full stop, separated by a blank, and before the error
    // part.
    EXPECT_EQ(settingsParsingErrorText("/s.xml", "line 3: why", 4, "From a terminal: do this."),
              "Errors while parsing /s.xml (configuration file).\n\n"
              "It's suggested to check the whole program settings or, even better, restore configuration "
              "to default values (goto Settings|Miscellaneus|Restore factory settings). From a terminal: do "
              "this.\n\nError Msg = 'line 3: why' (Code=4)");
}

TEST(SettingsFileTest, ParsingErrorTextIsExact) {
    // Without advice the suggestion ends its paragraph, and the path is used as given, blanks
    // included.
    EXPECT_EQ(settingsParsingErrorText("/home/ann/Documents/Quillmarsh Professional/x64/quillmarsh.xml",
                                       "XML start/end tag mismatch - aes.filenameMangling", 1),
              "Errors while parsing /home/ann/Documents/Quillmarsh Professional/x64/quillmarsh.xml "
              "(configuration file).\n\n"
              "It's suggested to check the whole program settings or, even better, restore configuration "
              "to default values (goto Settings|Miscellaneus|Restore factory settings).\n\n"
              "Error Msg = 'XML start/end tag mismatch - aes.filenameMangling' (Code=1)");
}

TEST(SettingsFileTest, MissingFileIsSilentAndValidated) {
    TestFolder folder;
    Parameters p(kScreen);
    p.wipingPassCounter = 9;
    // A missing file is not an error, yet the record is still validated: the 9 becomes 3.
    EXPECT_EQ(loadSettingsFrom(folder / "absent.xml", p, kScreen), std::nullopt);
    EXPECT_EQ(p.wipingPassCounter, 3);
    // A folder in the file's place counts as missing too.
    std::filesystem::create_directory(folder / "folder.xml");
    EXPECT_EQ(loadSettingsFrom(folder / "folder.xml", p, kScreen), std::nullopt);
}

TEST(SettingsFileTest, LoadedValuesAreValidated) {
    TestFolder folder;
    Parameters p(kScreen);
    // Values that validation corrects on load: the cipher name is lower-cased, a negative
    // transparency becomes 0, and the chunk size of 5 rises to the threshold of 200.
    p.encryptionAlgorithm = "AES";
    p.transparencyZoomedIn = -1;
    p.cHunkSizeInMB = 5;
    p.cHunkThreasholdInMB = 200;
    writeTextFile(folder / "settings.xml", writeSettingsXml(p));

    Parameters loaded(kScreen);
    EXPECT_EQ(loadSettingsFrom(folder / "settings.xml", loaded, kScreen), std::nullopt);
    EXPECT_EQ(loaded.encryptionAlgorithm, "aes");
    EXPECT_EQ(loaded.transparencyZoomedIn, 0);
    EXPECT_EQ(loaded.cHunkSizeInMB, 200);
    EXPECT_EQ(loaded.cHunkThreasholdInMB, 200);
}

TEST(SettingsFileTest, ArchiveVersionShim) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
                             "<!DOCTYPE boost_serialization>\n";
    auto root = [&](const std::string& version) {
        return head + "<boost_serialization signature=\"serialization::archive\" version=\"" + version +
               "\">\n";
    };
    // stampArchiveVersion writes 20 whatever version the root carries.
    EXPECT_EQ(stampArchiveVersion(root("18")), root("20"));
    EXPECT_EQ(stampArchiveVersion(root("7")), root("20"));

    // acceptArchiveVersion lowers a version up to 20 to the Boost library's own version when it is
    // above that, keeps it otherwise, and throws archive_exception above 20.
    const unsigned library = boost::archive::BOOST_ARCHIVE_VERSION();
    for (unsigned version : {1U, 17U, 18U, 19U, 20U}) {
        const std::string expected = version > library ? std::to_string(library) : std::to_string(version);
        EXPECT_EQ(acceptArchiveVersion(root(std::to_string(version))), root(expected)) << version;
    }
    // 4294967296 is refused as well; it does not wrap round to a small number in 32 bits.
    for (const char* newer : {"21", "99", "4294967296"}) {
        EXPECT_THROW(acceptArchiveVersion(root(newer)), boost::archive::archive_exception) << newer;
    }
    // The attribute may come first and have blanks around "=".
    const std::string swapped =
        head + "<boost_serialization version = \"21\" signature=\"serialization::archive\">";
    EXPECT_THROW(acceptArchiveVersion(swapped), boost::archive::archive_exception);
    // Text without a readable version is left for the library to reject.
    EXPECT_EQ(acceptArchiveVersion("garbage"), "garbage");
    EXPECT_EQ(acceptArchiveVersion(root("x")), root("x"));
}

// Members are built in declaration order, so the home folder exists before HOME is pointed at it,
// and the settings file then belongs at HOME/Documents/Quillmarsh Professional/x64/quillmarsh.xml.
class UserSettingsTest : public ::testing::Test {
  protected:
    TestFolder home;
    ScopedEnvironment homeVariable{"HOME", home.path().string()};
    ScopedEnvironment configVariable{"XDG_CONFIG_HOME", std::nullopt};
    std::filesystem::path expectedFile =
        home / "Documents" / "Quillmarsh Professional" / "x64" / "quillmarsh.xml";
};

TEST_F(UserSettingsTest, PathCreatesTheFolders) {
    // settingsFilePath creates the folders but not the file.
    EXPECT_EQ(settingsFilePath(), expectedFile);
    EXPECT_TRUE(std::filesystem::is_directory(expectedFile.parent_path()));
    EXPECT_FALSE(std::filesystem::exists(expectedFile));
    EXPECT_EQ(settingsFilePath(), expectedFile); // existing folders are fine
}

TEST_F(UserSettingsTest, SaveLoadDelete) {
    Parameters saved = customRecord(home);
    ASSERT_EQ(saveSettings(saved), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_regular_file(expectedFile));

    Parameters loaded(kScreen);
    EXPECT_EQ(loadSettings(loaded, kScreen), std::nullopt);
    EXPECT_EQ(writeSettingsXml(loaded), writeSettingsXml(saved));

    // Saving again replaces the file.
    saved.wipingPassCounter = 1;
    ASSERT_EQ(saveSettings(saved), std::nullopt);
    EXPECT_NE(readTextFile(expectedFile).find("<aes.wipingPassCounter>1<"), std::string::npos);

    const auto extraFile = expectedFile.parent_path() / "quillmarsh-extra.conf";
    EXPECT_TRUE(std::filesystem::is_regular_file(extraFile)); // saved with it
    EXPECT_EQ(deleteSettingsFile(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(expectedFile));
    EXPECT_FALSE(std::filesystem::exists(extraFile)); // a factory reset resets ours too
    EXPECT_EQ(deleteSettingsFile(), std::nullopt);    // a missing file is not an error

    Parameters factory(kScreen);
    EXPECT_EQ(loadSettings(factory, kScreen), std::nullopt);
    // After deletion the load gives the factory values: automatic mode, 32-byte keys, zstd at
    // normal level.
    EXPECT_EQ(factory.mainModality, kModeAutomatic);
    EXPECT_EQ(factory.keyLengthBytes, 32);
    EXPECT_EQ(factory.algorithmCompression, "zstd");
    EXPECT_EQ(factory.levelCompression, "normal");
}

TEST_F(UserSettingsTest, FolderThatCannotBeCreated) {
    std::filesystem::create_directories(home / "Documents");
    // A plain file takes the name of the first folder that must be created.
    writeTextFile(home / "Documents" / "Quillmarsh Professional", "a file where the folder belongs");

    // settingsFilePath throws, while saveSettings and loadSettings turn the same failure into an
    // error text.
    EXPECT_THROW(settingsFilePath(), std::filesystem::filesystem_error);

    auto saveError = saveSettings(Parameters(kScreen));
    ASSERT_TRUE(saveError.has_value());
    EXPECT_TRUE(saveError->starts_with("Unable to create the settings folder '" +
                                       (home / "Documents" / "Quillmarsh Professional").string()))
        << *saveError;

    Parameters p(kScreen);
    // A mode that validation replaces even though the folder could not be created.
    p.mainModality = 9;
    auto loadError = loadSettings(p, kScreen);
    ASSERT_TRUE(loadError.has_value());
    EXPECT_TRUE(loadError->starts_with("Unable to create the settings folder")) << *loadError;
    EXPECT_EQ(p.mainModality, kModeAutomatic); // validated all the same

    // Deleting reports no error and leaves the blocking file untouched.
    EXPECT_EQ(deleteSettingsFile(), std::nullopt);
    EXPECT_EQ(readTextFile(home / "Documents" / "Quillmarsh Professional"),
              "a file where the folder belongs");
}

TEST_F(UserSettingsTest, FailedSaveKeepsThePreviousFile) {
    // The settings file's name is taken by a folder with something in it: the rename into place fails.
    std::filesystem::create_directories(expectedFile / "inside");
    auto error = saveSettings(Parameters(kScreen));
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->starts_with("Unable to save the settings to '" + expectedFile.string() + "'"))
        << *error;
    EXPECT_TRUE(std::filesystem::is_directory(expectedFile / "inside"));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(expectedFile.parent_path())) {
        ++entries;
    }
    // Only the blocking folder remains, so the temporary written before the rename was removed.
    EXPECT_EQ(entries, 1U); // no temporary left behind

    TestFolder other;
    // saveSettingsTo does not create a missing parent folder, and its error text carries the
    // system's message.
    auto missingFolder = saveSettingsTo(Parameters(kScreen), other / "no-such-folder" / "quillmarsh.xml");
    ASSERT_TRUE(missingFolder.has_value());
    EXPECT_NE(missingFolder->find("No such file or directory"), std::string::npos) << *missingFolder;
}

TEST(SettingsFileTest, EmptyDocumentsFolderMeansTheCurrentDirectory) {
    TestFolder folder;
    // Without HOME the documents folder is empty, so the settings path is relative and its folders
    // are created under the current directory.
    ScopedEnvironment noHome("HOME", std::nullopt);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    const auto path = settingsFilePath();
    const bool created = std::filesystem::is_directory(folder / "Quillmarsh Professional" / "x64");
    // The working directory is restored before the checks, while the test folder still exists.
    std::filesystem::current_path(previous);
    EXPECT_EQ(path, std::filesystem::path("Quillmarsh Professional") / "x64" / "quillmarsh.xml");
    EXPECT_TRUE(created);
}
