// Start-up checks and what the main window keeps or removes when it is closed.
#include "MainWindowFixture.h"
#include "MessageBoxExpectation.h"
#include "app/AvxRefusal.h"
#include "app/WindowIds.h"
#include "log/ActivityLog.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsXml.h"

#include <filesystem>
#include <fstream>
#include <wx/radiobut.h>
#include <wx/weakref.h>

namespace quillmarsh::testing {

TEST(AvxRefusalTest, NeedsAvxWithTheOperatingSystemsSupport) {
#if defined(__x86_64__)
    struct Case {
        bool avx;
        bool osAvx;
        bool runs;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false},
                         Case{false, false, false}}) {
        ProcessorFeatures features;
        features.avx = c.avx;
        features.osAvx = c.osAvx;
        EXPECT_EQ(processorSupportsBuild(features), c.runs) << c.avx << c.osAvx;
    }
#else
    EXPECT_TRUE(processorSupportsBuild(ProcessorFeatures{}));
#endif
}

TEST(AvxRefusalTest, MessageNamesTheWebSite) {
    EXPECT_EQ(avxRefusalMessage(), "This build of Quillmarsh needs AVX Advanced Instruction Set to run.\n"
                                   "Your CPU does not support it. Try to download a different build\n"
                                   "from 'https://www.quillmarsh.example/'.\n\nUnable to continue.");
}

TEST_F(MainWindowTest, SettingsSurviveARestart) {
    clickMode(window->digestButton);
    window->Move(250, 200);
    processPendingEvents();
    restart();
    EXPECT_TRUE(std::filesystem::exists(settingsFilePath()));
    EXPECT_TRUE(window->digestButton->GetValue());
    EXPECT_EQ(window->parameters.mainModality, 4);
    EXPECT_EQ(window->modeLine->GetLabel(), "Digest mode");
    EXPECT_TRUE(settlesTo([&] { return window->GetPosition() == wxPoint(250, 200); }))
        << window->GetPosition();
}

TEST_F(MainWindowTest, RestoringFactorySettingsLeavesNoSettingsFile) {
    clickMode(window->digestButton);
    restart(); // a settings file now exists
    ASSERT_TRUE(std::filesystem::exists(settingsFilePath()));
    window->parameters.restoreFactorySettings = true;
    restart();
    EXPECT_FALSE(std::filesystem::exists(settingsFilePath()));
    EXPECT_TRUE(window->automaticButton->GetValue()) << "the next start has the factory defaults";
}

TEST_F(MainWindowTest, TheLogIsDeletedAtExitWhenAsked) {
    const std::filesystem::path log = window->parameters.logFilename;
    ASSERT_TRUE(writeLogRecord("a job's line\n"));
    ASSERT_TRUE(std::filesystem::exists(log));
    window->parameters.deleteLogFileOnExit = true;
    restart();
    EXPECT_FALSE(std::filesystem::exists(log));
}

TEST_F(MainWindowTest, TheLogStaysOtherwise) {
    const std::filesystem::path log = window->parameters.logFilename;
    ASSERT_TRUE(writeLogRecord("a job's line\n"));
    restart();
    EXPECT_TRUE(std::filesystem::exists(log));
}

TEST_F(MainWindowTest, ADamagedSettingsFileIsReportedAndTheDefaultsStay) {
    window->Destroy();
    window = nullptr;
    processPendingEvents();
    std::ofstream(settingsFilePath()) << "not a settings archive";
    wxTEST_DIALOG(window = new TestableMain(), ExpectMessageBoxStarting("ERROR", "Errors while parsing "));
    processPendingEvents();
    EXPECT_TRUE(window->automaticButton->GetValue());
}

// A closing tag of half a million characters (which made the settings reader run past its buffer) and a
// search pattern that does not compile are both reported at start-up, with the line and the setting.
TEST_F(MainWindowTest, DamageAndBadPatternsInTheSettingsFileAreReportedAtStartUp) {
    struct Case {
        std::string text;
        const char* part;
    };
    std::string hugeTag = writeSettingsXml(Parameters());
    hugeTag.replace(hugeTag.find("</aes.filenameMangling>"), 23,
                    "</aes.filenameMangling" + std::string(500000, 'x') + ">");
    Parameters badPattern;
    badPattern.includeSearchPattern = L"\\(";
    const Case cases[] = {
        {hugeTag, "Error Msg = 'line 6, column 27: mismatched tag: </aes.filenameManglingxxx"},
        {writeSettingsXml(badPattern),
         "(setting aes.includeSearchPattern) is not a valid regular expression"},
    };
    for (const Case& c : cases) {
        window->Destroy();
        window = nullptr;
        processPendingEvents();
        std::ofstream(settingsFilePath(), std::ios::binary) << c.text;
        wxTEST_DIALOG(window = new TestableMain(), ExpectMessageBoxHolding("ERROR", c.part));
        processPendingEvents();
        EXPECT_TRUE(window->automaticButton->GetValue());
    }
}

TEST_F(MainWindowTest, EscClosesTheWindowWithoutQuestionAndSaves) {
    wxWeakRef<wxWindow> alive(window);
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(escape);
    processPendingEvents();
    EXPECT_EQ(alive.get(), nullptr);
    window = nullptr;
    EXPECT_TRUE(std::filesystem::exists(settingsFilePath()));
}

TEST_F(MainWindowTest, ExitCommandClosesTheWindow) {
    wxWeakRef<wxWindow> alive(window);
    wxCommandEvent exitCommand(wxEVT_MENU, ids::kExit);
    exitCommand.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(exitCommand);
    processPendingEvents();
    EXPECT_EQ(alive.get(), nullptr);
    window = nullptr;
}

TEST_F(MainWindowTest, DeletingTheLogAsksFirst) {
    const std::filesystem::path log = window->parameters.logFilename;
    ASSERT_TRUE(writeLogRecord("a job's line\n"));
    const wxString question = "Are you sure to delete '" + wxString::FromUTF8(log.string()) + "'?";
    wxCommandEvent deleteCommand(wxEVT_MENU, ids::kDeleteLog);
    deleteCommand.SetEventObject(window);

    wxTEST_DIALOG(window->GetEventHandler()->ProcessEvent(deleteCommand),
                  ExpectMessageBox("Question", question, wxICON_QUESTION, wxID_NO));
    EXPECT_TRUE(std::filesystem::exists(log));

    wxTEST_DIALOG(window->GetEventHandler()->ProcessEvent(deleteCommand),
                  ExpectMessageBox("Question", question, wxICON_QUESTION, wxID_YES));
    EXPECT_FALSE(std::filesystem::exists(log));
    ASSERT_TRUE(writeLogRecord("logging goes on\n"));
    EXPECT_TRUE(std::filesystem::exists(log));
}

} // namespace quillmarsh::testing
