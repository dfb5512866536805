// The Logging and Advanced pages: enabling rules, buttons, and the checks that run when they are left.
#include "DialogExpectations.h"
#include "OptionsDriver.h"
#include "app/WindowIds.h"
#include "platform/SystemPaths.h"
#include "settings/AdvancedPageTexts.h"
#include "settings/PathChecks.h"
#include "settings/cConfig.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace quillmarsh::testing {

namespace {

using namespace ids::options;

const wxString kLogWarning = "Preferred log filename seems referring to a wrong/readonly path.\n"
                             "Due to that, it has been assigned to the default standard path.\n\n"
                             "LOG='";
const wxString kReaderWarning = "Preferred log reader application seems referring to a wrong path.\n"
                                "Due to that, it has been assigned to the default standard path.\n\n"
                                "APP='";
const wxString kTempWarning = "Preferred temporary path refers to a wrong/readonly filesystem.\n"
                              "Due to that, it has been assigned to the default standard path instead.\n\n"
                              "TEMP='";
const wxString kThresholdWarning = "Minimal threshold file size has to be at least 100 MB.\n"
                                   "Due to that, it has been set to 100 MB.\n";

wxString blockSizeWarning(int size) {
    return wxString::Format("Block partitioning size has to be less than Threshold value.\n"
                            "Due to that, block partitioning size is forced to %d MB.\n",
                            size);
}

class OptionsChecksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        settings = workingSettings(::testing::UnitTest::GetInstance()->current_test_info()->name());
        dialog = std::make_unique<cConfig>(nullptr, &settings);
        driver = std::make_unique<OptionsDriver>(dialog.get());
    }

    void TearDown() override {
        dialog.reset();
        processPendingEvents();
    }

    // Leaves the page in the slot by choosing another topic.
    void leave() { driver->select("Searching"); }

    Parameters settings;
    std::unique_ptr<cConfig> dialog;
    std::unique_ptr<OptionsDriver> driver;
};

} // namespace

TEST_F(OptionsChecksTest, LoggingSwitchGreysAllButTheReaderRow) {
    driver->select("Logging");
    const int followers[] = {kVerbosityLabel, kVerbosity, kOpenLogOnError, kDeleteLogOnExit,
                             kLogFileLabel,   kLogFile,   kOpenLog,        kPickLogFile};
    for (const int id : followers) {
        EXPECT_TRUE(driver->enabled(id)) << id;
    }
    driver->setCheck(kFileLogging, false);
    for (const int id : followers) {
        EXPECT_FALSE(driver->enabled(id)) << id;
    }
    for (const int id : {kReader, kPickReader}) {
        EXPECT_TRUE(driver->enabled(id)) << id;
    }
    // Both labels carry 7507; the reader's stays enabled.
    int enabledLabels = 0;
    for (wxWindow* child : driver->page(kLoggingPage)->GetChildren()) {
        if (child->GetId() == kLogFileLabel && child->IsThisEnabled()) {
            ++enabledLabels;
            EXPECT_EQ(child->GetLabel(), "Set preferred log reader application");
        }
    }
    EXPECT_EQ(enabledLabels, 1);

    driver->choose(kVerbosity, "full");
    driver->setCheck(kDeleteLogOnExit, true);
    leave();
    EXPECT_FALSE(settings.turnOnFileLogging);
    EXPECT_EQ(settings.logVerboseLevelParam, "full");
    EXPECT_TRUE(settings.deleteLogFileOnExit);

    // Shown again, the page applies the same rule.
    driver->select("Logging");
    EXPECT_FALSE(driver->enabled(kVerbosity));
}

TEST_F(OptionsChecksTest, EmptyLogPathBecomesTheDefaultWithAWarning) {
    driver->select("Logging");
    driver->type(kLogFile, "");
    wxTEST_DIALOG(leave(), ExpectSettingWarning(kLogWarning + wxString::FromUTF8(defaultLogPath()) + "'\n"));
    EXPECT_EQ(settings.logFilename, defaultLogPath());
}

TEST_F(OptionsChecksTest, LogPathInAFolderThatCannotBeWrittenBecomesTheDefault) {
    driver->select("Logging");
    driver->type(kLogFile, wxString::FromUTF8((testHome() / "missing" / "log.txt").string()));
    wxTEST_DIALOG(leave(), ExpectSettingWarning(kLogWarning + wxString::FromUTF8(defaultLogPath()) + "'\n"));
    EXPECT_EQ(settings.logFilename, defaultLogPath());
}

TEST_F(OptionsChecksTest, NewLogPathIsKeptAndLeavesNoFileBehind) {
    const std::filesystem::path log = testHome() / "new log.txt";
    driver->select("Logging");
    driver->type(kLogFile, wxString::FromUTF8(log.string()));
    leave();
    EXPECT_EQ(settings.logFilename, log.string());
    EXPECT_FALSE(std::filesystem::exists(log));
}

TEST_F(OptionsChecksTest, MissingReaderBecomesTheDefaultWithAWarning) {
    driver->select("Logging");
    driver->type(kReader, wxString::FromUTF8((testHome() / "no-reader").string()));
    wxTEST_DIALOG(leave(),
                  ExpectSettingWarning(kReaderWarning + wxString::FromUTF8(defaultTextReader()) + "'\n"));
    EXPECT_EQ(settings.textReaderPath, defaultTextReader());
}

TEST_F(OptionsChecksTest, BothLoggingWarningsInOrder) {
    driver->select("Logging");
    driver->type(kLogFile, "");
    driver->type(kReader, "");
    wxTEST_DIALOG(leave(), ExpectSettingWarning(kLogWarning + wxString::FromUTF8(defaultLogPath()) + "'\n"),
                  ExpectSettingWarning(kReaderWarning + wxString::FromUTF8(defaultTextReader()) + "'\n"));
}

TEST_F(OptionsChecksTest, LogFilePickerStartsInTheLogFolderAndFillsTheText) {
    driver->select("Logging");
    const wxString chosen = wxString::FromUTF8((testHome() / "chosen.log").string());
    wxTEST_DIALOG(driver->press(kPickLogFile), RunInModal<wxFileDialog>([&](wxFileDialog* picker) {
                      EXPECT_EQ(picker->GetMessage(), "Save log file");
                      EXPECT_EQ(picker->GetDirectory().utf8_string(), testHome().string());
                      EXPECT_EQ(picker->GetFilename(), "quillmarsh.txt");
                      EXPECT_EQ(picker->GetWildcard(), "Text files (*.txt)|*.txt|Log files (*.log)|*.log");
                      EXPECT_TRUE(picker->HasFlag(wxFD_SAVE));
                      EXPECT_TRUE(picker->HasFlag(wxFD_OVERWRITE_PROMPT));
                      picker->SetPath(chosen);
                      return wxID_OK;
                  }));
    EXPECT_EQ(driver->text(kLogFile), chosen);

    wxTEST_DIALOG(driver->press(kPickReader), RunInModal<wxFileDialog>([&](wxFileDialog* picker) {
                      EXPECT_EQ(picker->GetMessage(), "Save app filename");
                      EXPECT_EQ(picker->GetDirectory().utf8_string(), testHome().string());
                      EXPECT_TRUE(picker->GetFilename().empty());
                      EXPECT_TRUE(picker->HasFlag(wxFD_OPEN));
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(driver->text(kReader).utf8_string(), (testHome() / "reader").string());
}

TEST_F(OptionsChecksTest, OpenStartsTheReaderOnTheLogFile) {
    // A reader that writes down what it was given; both paths hold blanks and a quote, which reach
    // it unchanged.
    const std::filesystem::path reader = testHome() / "my reader's";
    const std::filesystem::path seen = testHome() / "seen";
    std::ofstream(reader) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << seen.string() << ".part\"\nmv \""
                          << seen.string() << ".part\" \"" << seen.string() << "\"\n";
    std::filesystem::permissions(reader, std::filesystem::perms::owner_all);
    const std::string log = (testHome() / "the log's file.txt").string();
    driver->select("Logging");
    driver->type(kReader, wxString::FromUTF8(reader.string()));
    driver->type(kLogFile, wxString::FromUTF8(log));
    driver->press(kOpenLog);
    for (int i = 0; i < 1000 && !std::filesystem::exists(seen); ++i) {
        processPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(std::filesystem::exists(seen));
    std::ifstream text(seen);
    std::string argument;
    std::getline(text, argument);
    EXPECT_EQ(argument, log);
}

TEST_F(OptionsChecksTest, AdvancedEnablingFollowsMultithreadingAndPartitioning) {
    settings.useMultithreading = true;
    settings.useCHUNKing = true;
    driver->select("Advanced");
    const int sizeFields[] = {kBlockSizeLabel, kBlockSize, kThresholdLabel, kThreshold};
    EXPECT_TRUE(driver->enabled(kPartitioning));
    for (const int id : sizeFields) {
        EXPECT_TRUE(driver->enabled(id)) << id;
    }
    driver->setCheck(kMultithreading, false);
    EXPECT_FALSE(driver->enabled(kPartitioning));
    EXPECT_TRUE(driver->control<wxCheckBox>(kPartitioning)->GetValue()); // greyed, value kept
    for (const int id : sizeFields) {
        EXPECT_FALSE(driver->enabled(id)) << id;
    }
    driver->setCheck(kMultithreading, true);
    for (const int id : sizeFields) {
        EXPECT_TRUE(driver->enabled(id)) << id;
    }
    driver->setCheck(kPartitioning, false);
    for (const int id : sizeFields) {
        EXPECT_FALSE(driver->enabled(id)) << id;
    }
    // Without partitioning, multithreading only switches the partitioning checkbox.
    driver->setCheck(kMultithreading, false);
    driver->setCheck(kMultithreading, true);
    EXPECT_TRUE(driver->enabled(kPartitioning));
    EXPECT_FALSE(driver->enabled(kBlockSize));

    driver->setCheck(kMultithreading, false);
    driver->setCheck(kCompatibility, false);
    leave();
    EXPECT_FALSE(settings.useMultithreading);
    EXPECT_FALSE(settings.useCHUNKing);
    EXPECT_FALSE(settings.compatibilityMode);
}

TEST_F(OptionsChecksTest, FreeMemoryAndFreeSpaceTexts) {
    driver->select("Advanced");
    bool foundMemory = false;
    for (wxWindow* box : driver->page(kAdvancedPage)->GetChildren()) {
        for (wxWindow* child : box->GetChildren()) {
            if (auto* label = dynamic_cast<wxStaticText*>(child);
                label != nullptr && label->GetLabel().StartsWith("(Available free memory is now ")) {
                foundMemory = true;
                EXPECT_TRUE(label->GetLabel().EndsWith(")"));
            }
        }
    }
    EXPECT_TRUE(foundMemory);

    wxTextCtrl* freeSpace = nullptr;
    const auto findFreeSpace = [&] {
        for (wxWindow* box : driver->page(kAdvancedPage)->GetChildren()) {
            for (wxWindow* child : box->GetChildren()) {
                if (auto* text = dynamic_cast<wxTextCtrl*>(child);
                    text != nullptr && text->GetId() != kTempFolder && text->IsMultiLine()) {
                    freeSpace = text;
                }
            }
        }
        return freeSpace;
    };
    ASSERT_NE(findFreeSpace(), nullptr);
    EXPECT_TRUE(freeSpace->GetValue().StartsWith("The disk containing the default temporary folder has "));
    EXPECT_TRUE(freeSpace->GetValue().EndsWith(" of free space."));

    driver->press(kRelativeTempFolder);
    EXPECT_EQ(driver->text(kTempFolder), "");
    EXPECT_EQ(freeSpace->GetValue(), kDynamicTempFolderText);

    driver->type(kTempFolder, "/typed/but/not/refreshed");
    EXPECT_EQ(freeSpace->GetValue(), kDynamicTempFolderText);

    driver->press(kSystemTempFolder);
    EXPECT_EQ(driver->text(kTempFolder).utf8_string(), systemTempFolder());
    EXPECT_TRUE(freeSpace->GetValue().StartsWith("The disk containing the default temporary folder has "));

    const std::filesystem::path picked = testHome() / "picked";
    std::filesystem::create_directory(picked);
    driver->press(kRelativeTempFolder);
    wxTEST_DIALOG(driver->press(kPickTempFolder),
                  ExpectFolderPicker("", wxString::FromUTF8(picked.string())));
    EXPECT_EQ(driver->text(kTempFolder).utf8_string(), picked.string());
    EXPECT_TRUE(freeSpace->GetValue().StartsWith("The disk containing the default temporary folder has "));
    leave();
    EXPECT_EQ(settings.tempPath, picked.string());
}

TEST_F(OptionsChecksTest, FolderPickerStartsWithoutTrailingSeparators) {
    driver->select("Advanced");
    const std::string home = testHome().string();
    const struct {
        std::string typed;
        std::string start;
    } cases[] = {{"/", "/"}, {home + "/", home}, {home + "///", home}, {home, home}};
    for (const auto& c : cases) {
        driver->type(kTempFolder, wxString::FromUTF8(c.typed));
        wxTEST_DIALOG(driver->press(kPickTempFolder),
                      ExpectFolderPicker(wxString::FromUTF8(c.start), wxEmptyString, wxID_CANCEL));
        EXPECT_EQ(driver->text(kTempFolder).utf8_string(), c.typed); // Cancel changes nothing
    }
}

TEST_F(OptionsChecksTest, TemporaryFolderChecks) {
    driver->select("Advanced");
    driver->type(kTempFolder, "");
    leave();
    EXPECT_EQ(settings.tempPath, "");

    driver->select("Advanced");
    driver->type(kTempFolder, wxString::FromUTF8((testHome() / "missing").string()));
    wxTEST_DIALOG(leave(),
                  ExpectSettingWarning(kTempWarning + wxString::FromUTF8(systemTempFolder()) + "'\n"));
    EXPECT_EQ(settings.tempPath, systemTempFolder());
}

TEST_F(OptionsChecksTest, PartitionSizeChecks) {
    const struct {
        const char* threshold;
        const char* blockSize;
        int expectedThreshold;
        int expectedBlockSize;
        bool thresholdWarning;
        int blockSizeWarning; // 0: none
    } cases[] = {
        {"150", "20", 150, 20, false, 0},     {"50", "20", 100, 20, true, 0},
        {"MB", "20", 100, 20, false, 0},      {"150MB", "20", 150, 20, false, 0},
        {"  +200", "10", 200, 10, false, 0},  {"100", "5", 100, 100, false, 100},
        {"100", "120", 100, 100, false, 100}, {"100", "letters", 100, 10, false, 0},
        {"50", "120", 100, 100, true, 100},   {"99999999999", "20", 100, 20, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.threshold) + " / " + c.blockSize);
        driver->select("Advanced");
        driver->type(kThreshold, c.threshold);
        driver->type(kBlockSize, c.blockSize);
        if (c.thresholdWarning && c.blockSizeWarning != 0) {
            wxTEST_DIALOG(leave(), ExpectSettingWarning(kThresholdWarning),
                          ExpectSettingWarning(blockSizeWarning(c.blockSizeWarning)));
        } else if (c.thresholdWarning) {
            wxTEST_DIALOG(leave(), ExpectSettingWarning(kThresholdWarning));
        } else if (c.blockSizeWarning != 0) {
            wxTEST_DIALOG(leave(), ExpectSettingWarning(blockSizeWarning(c.blockSizeWarning)));
        } else {
            leave();
        }
        EXPECT_EQ(settings.cHunkThreasholdInMB, c.expectedThreshold);
        EXPECT_EQ(settings.cHunkSizeInMB, c.expectedBlockSize);
    }
    // The page shows the stored numbers when it comes back.
    driver->select("Advanced");
    EXPECT_EQ(driver->text(kThreshold), "100");
    EXPECT_EQ(driver->control<wxTextCtrl>(kThreshold)->HasFlag(wxTE_RIGHT), true);
}

TEST_F(OptionsChecksTest, ChecksAlsoRunWhenTheDialogCloses) {
    driver->select("Advanced");
    driver->type(kThreshold, "50");
    wxTEST_DIALOG(dialog.reset(), ExpectSettingWarning(kThresholdWarning));
    EXPECT_EQ(settings.cHunkThreasholdInMB, 100);
}

} // namespace quillmarsh::testing
