#include "settings/Validate.h"

#include "platform/SystemPaths.h"
#include "settings/PathChecks.h"
#include "settings/SettingsXml.h"
#include "unit/TestFolder.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>

using namespace quillmarsh;
using quillmarsh::test::TestFolder;
using quillmarsh::test::writeTextFile;

namespace {

constexpr ScreenSize kScreen{1920, 1080};

struct Case {
    const char* name;
    std::function<void(Parameters&)> input; // applied to a valid record
    // What validate must make of the valid record: null when the input must stay as it is; a lambda
    // that changes nothing when the valid record's (factory) value must come back.
    std::function<void(Parameters&)> expected;
};

} // namespace

class ValidateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        writeTextFile(folder / "reader", "#!/bin/sh\n");
        valid = Parameters(kScreen);
        valid.logFilename = (folder / "activity.log").string();
        valid.textReaderPath = (folder / "reader").string();
        valid.tempPath = (folder / "temp").string() + "/";
        std::filesystem::create_directory(folder / "temp");
    }

    void run(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            Parameters actual = valid;
            c.input(actual);
            Parameters expected = actual;
            if (c.expected) {
                expected = valid;
                c.expected(expected);
            }
            validate(actual, kScreen);
            // Comparing the whole file text also shows that no other field changed.
            EXPECT_EQ(writeSettingsXml(actual), writeSettingsXml(expected)) << c.name;
        }
    }

    TestFolder folder;
    Parameters valid;
};

TEST_F(ValidateTest, ValidRecordIsLeftAlone) {
    run({{"valid record", [](Parameters&) {}, nullptr}});
    // The checks leave no probe file and no empty log behind.
    EXPECT_TRUE(std::filesystem::is_empty(folder / "temp"));
    EXPECT_FALSE(std::filesystem::exists(folder / "activity.log"));
}

TEST_F(ValidateTest, NumbersAndNames) {
    run({
        {"passes 0", [](Parameters& p) { p.wipingPassCounter = 0; },
         [](Parameters& p) { p.wipingPassCounter = 3; }},
        {"passes 1", [](Parameters& p) { p.wipingPassCounter = 1; }, nullptr},
        {"passes 5", [](Parameters& p) { p.wipingPassCounter = 5; }, nullptr},
        {"passes 6", [](Parameters& p) { p.wipingPassCounter = 6; },
         [](Parameters& p) { p.wipingPassCounter = 3; }},
        {"passes -1", [](Parameters& p) { p.wipingPassCounter = -1; },
         [](Parameters& p) { p.wipingPassCounter = 3; }},

        {"verbosity na", [](Parameters& p) { p.logVerboseLevelParam = "na"; }, [](Parameters&) {}},
        {"verbosity Full", [](Parameters& p) { p.logVerboseLevelParam = "Full"; }, [](Parameters&) {}},
        {"verbosity empty", [](Parameters& p) { p.logVerboseLevelParam = ""; }, [](Parameters&) {}},
        {"verbosity essential", [](Parameters& p) { p.logVerboseLevelParam = "essential"; }, nullptr},
        {"verbosity standard", [](Parameters& p) { p.logVerboseLevelParam = "standard"; }, nullptr},
        {"verbosity full", [](Parameters& p) { p.logVerboseLevelParam = "full"; }, nullptr},

        {"transparency in -1", [](Parameters& p) { p.transparencyZoomedIn = -1; }, [](Parameters&) {}},
        {"transparency in 10", [](Parameters& p) { p.transparencyZoomedIn = 10; }, nullptr},
        {"transparency in 11", [](Parameters& p) { p.transparencyZoomedIn = 11; }, [](Parameters&) {}},
        {"transparency in INT_MIN", [](Parameters& p) { p.transparencyZoomedIn = INT_MIN; },
         [](Parameters&) {}},
        {"transparency out -1", [](Parameters& p) { p.transparencyZoomedOut = -1; }, [](Parameters&) {}},
        {"transparency out 10", [](Parameters& p) { p.transparencyZoomedOut = 10; }, nullptr},
        {"transparency out 11", [](Parameters& p) { p.transparencyZoomedOut = 11; }, [](Parameters&) {}},

        {"modality 0", [](Parameters& p) { p.mainModality = 0; }, [](Parameters&) {}},
        {"modality 1", [](Parameters& p) { p.mainModality = 1; }, nullptr},
        {"modality 4", [](Parameters& p) { p.mainModality = 4; }, nullptr},
        {"modality 5", [](Parameters& p) { p.mainModality = 5; }, [](Parameters&) {}},

        {"digest SHA1", [](Parameters& p) { p.digestAlgorithm = "SHA1"; },
         [](Parameters& p) { p.digestAlgorithm = "sha1"; }},
        {"digest unknown", [](Parameters& p) { p.digestAlgorithm = "md5"; },
         [](Parameters& p) { p.digestAlgorithm = "sha1"; }},
        {"digest known", [](Parameters& p) { p.digestAlgorithm = "tiger"; }, nullptr},
        {"compression ZSTD", [](Parameters& p) { p.algorithmCompression = "ZSTD"; }, [](Parameters&) {}},
        {"compression gzip", [](Parameters& p) { p.algorithmCompression = "gzip"; }, nullptr},
        {"level max", [](Parameters& p) { p.levelCompression = "max"; }, [](Parameters&) {}},
        {"level fastest", [](Parameters& p) { p.levelCompression = "fastest"; }, nullptr},
        {"cipher AES", [](Parameters& p) { p.encryptionAlgorithm = "AES"; }, [](Parameters&) {}},
        {"cipher rijndael", [](Parameters& p) { p.encryptionAlgorithm = "rijndael"; }, nullptr},
        {"cipher blank", [](Parameters& p) { p.encryptionAlgorithm = " mars"; }, [](Parameters&) {}},
        {"key 512", [](Parameters& p) { p.keyLengthEncryption = "512"; }, [](Parameters&) {}},
        {"key 128", [](Parameters& p) { p.keyLengthEncryption = "128"; }, nullptr},
        {"mode gcm", [](Parameters& p) { p.operationMode = "gcm"; }, [](Parameters&) {}},
        {"mode ofb", [](Parameters& p) { p.operationMode = "ofb"; }, nullptr},
        {"encryption digest md5", [](Parameters& p) { p.digestForEncryption = "md5"; }, [](Parameters&) {}},
        {"encryption digest shake-256", [](Parameters& p) { p.digestForEncryption = "shake-256"; }, nullptr},
    });
}

TEST_F(ValidateTest, WindowPosition) {
    // Centred for a 152 by 356 window on a 1920 by 1080 screen: 884, 362.
    run({
        {"x at right edge", [](Parameters& p) { p.startupCoordX = 1920; }, nullptr},
        {"x one past", [](Parameters& p) { p.startupCoordX = 1921; },
         [](Parameters& p) { p.startupCoordX = 884; }},
        {"x at -152", [](Parameters& p) { p.startupCoordX = -152; }, nullptr},
        {"x at -153", [](Parameters& p) { p.startupCoordX = -153; },
         [](Parameters& p) { p.startupCoordX = 884; }},
        {"y at bottom edge", [](Parameters& p) { p.startupCoordY = 1080; }, nullptr},
        {"y one past", [](Parameters& p) { p.startupCoordY = 1081; },
         [](Parameters& p) { p.startupCoordY = 362; }},
        {"y at -356", [](Parameters& p) { p.startupCoordY = -356; }, nullptr},
        {"y at -357", [](Parameters& p) { p.startupCoordY = -357; },
         [](Parameters& p) { p.startupCoordY = 362; }},
    });
    EXPECT_EQ(valid.startupCoordX, 884);
    EXPECT_EQ(valid.startupCoordY, 362);
}

TEST_F(ValidateTest, BlockSizes) {
    auto sizes = [](int size, int threshold) {
        return [=](Parameters& p) {
            p.cHunkSizeInMB = size;
            p.cHunkThreasholdInMB = threshold;
        };
    };
    run({
        {"5 of 200", sizes(5, 200), sizes(200, 200)},
        {"10 of 50", sizes(10, 50), sizes(10, 100)},
        {"5 of 50", sizes(5, 50), sizes(100, 100)},
        {"150 of 100", sizes(150, 100), sizes(100, 100)},
        {"10 of 100", sizes(10, 100), nullptr},
        {"100 of 100", sizes(100, 100), nullptr},
        {"9 of 100", sizes(9, 100), sizes(100, 100)},
        {"-1 of -1", sizes(-1, -1), sizes(100, 100)},
    });
}

TEST_F(ValidateTest, Paths) {
    const std::string missingFolder = (folder / "no-such-folder").string();
    const std::string kept = (folder / "temp").string();
    run({
        {"temp folder missing", [&](Parameters& p) { p.tempPath = missingFolder + "/"; },
         [](Parameters& p) { p.tempPath = systemTempFolder(); }},
        {"temp folder is a file", [&](Parameters& p) { p.tempPath = valid.textReaderPath; },
         [](Parameters& p) { p.tempPath = systemTempFolder(); }},
        {"temp folder empty", [](Parameters& p) { p.tempPath.clear(); }, nullptr},
        {"temp folder without separator", [&](Parameters& p) { p.tempPath = kept; }, nullptr},
        {"log in missing folder", [&](Parameters& p) { p.logFilename = missingFolder + "/x.log"; },
         [](Parameters& p) { p.logFilename = defaultLogPath(); }},
        {"reader missing", [&](Parameters& p) { p.textReaderPath = missingFolder + "/reader"; },
         [](Parameters& p) { p.textReaderPath = defaultTextReader(); }},
        {"reader notepad", [](Parameters& p) { p.textReaderPath = "c:\\windows\\notepad.exe"; },
         [](Parameters& p) { p.textReaderPath = defaultTextReader(); }},
    });
    EXPECT_FALSE(std::filesystem::exists(missingFolder));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "temp"));
}
