// The options dialog: its tree, the page lifecycle and the six pages that check nothing.
#include "DialogExpectations.h"
#include "OptionsDriver.h"
#include "app/WindowIds.h"
#include "settings/SettingsXml.h"
#include "settings/cConfig.h"

#include <memory>
#include <vector>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/hyperlink.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

namespace quillmarsh::testing {

namespace {

using namespace ids::options;

class OptionsDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        settings = workingSettings(::testing::UnitTest::GetInstance()->current_test_info()->name());
        original = settings;
        dialog = std::make_unique<cConfig>(nullptr, &settings);
        driver = std::make_unique<OptionsDriver>(dialog.get());
        processPendingEvents();
    }

    void TearDown() override { closeDialog(); }

    // Destroys the dialog, which destroys the page still shown.
    void closeDialog() {
        dialog.reset();
        processPendingEvents();
    }

    Parameters settings;
    Parameters original;
    std::unique_ptr<cConfig> dialog;
    std::unique_ptr<OptionsDriver> driver;
};

} // namespace

TEST_F(OptionsDialogTest, DialogAndTree) {
    EXPECT_EQ(dialog->GetId(), ids::kOptionsDialog);
    EXPECT_EQ(dialog->GetTitle(), "Quillmarsh Options");
    EXPECT_TRUE(dialog->HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(dialog->HasFlag(wxCLOSE_BOX));
    EXPECT_EQ(dialog->GetBackgroundColour(), *wxWHITE);
    EXPECT_EQ(dialog->GetSize(), dialog->FromDIP(wxSize(620, 560)));

    wxTreeCtrl* tree = driver->tree();
    EXPECT_EQ(tree->GetToolTipText(), "Customize Quillmarsh internal parameters");
    EXPECT_TRUE(tree->HasFlag(wxTR_HIDE_ROOT));
    EXPECT_EQ(tree->GetItemText(tree->GetRootItem()), "Configuration");
    // Items in display order with their depth.
    std::vector<std::pair<wxString, int>> shown;
    for (wxTreeItemId item = tree->GetFirstVisibleItem(); item.IsOk(); item = tree->GetNextVisible(item)) {
        shown.emplace_back(tree->GetItemText(item), tree->GetItemParent(item) == tree->GetRootItem() ? 0 : 1);
    }
    const std::vector<std::pair<wxString, int>> expected{
        {"File handling", 0}, {"Searching", 0}, {"Encryption", 0}, {"General", 1},     {"Compression", 1},
        {"Advanced", 1},      {"Digest", 0},    {"Logging", 0},    {"Miscellaneus", 0}};
    EXPECT_EQ(shown, expected);

    // Built with the File handling page in the slot and no topic selected (the tree itself may mark
    // its hidden root).
    const wxTreeItemId selected = tree->GetSelection();
    EXPECT_TRUE(!selected.IsOk() || selected == tree->GetRootItem());
    ASSERT_NE(driver->page(kFileHandlingPage), nullptr);
    EXPECT_EQ(driver->control<wxStaticText>(kFileHandlingPage + 1)->GetLabel(), "File Handling");
    EXPECT_EQ(driver->control<wxStaticText>(kFileHandlingPage + 1)->GetFont().GetPointSize(), 13);
    EXPECT_EQ(driver->control<wxTextCtrl>(kFileHandlingPage + 2)->GetBackgroundColour(),
              wxColour(232, 232, 232));
}

TEST_F(OptionsDialogTest, EveryTopicShowsItsPageWithTitleAndExactlyOnePageExists) {
    const struct {
        const char* item;
        int page;
        const char* title;
    } topics[] = {
        {"Searching", kSearchingPage, "Searching"},
        {"Encryption", kEncryptionPage, "Encryption"},
        {"General", kEncryptionPage, "Encryption"},
        {"Compression", kCompressionPage, "Compression"},
        {"Advanced", kAdvancedPage, "Advanced configuration"},
        {"Digest", kDigestPage, "Digest"},
        {"Logging", kLoggingPage, "Logging"},
        {"Miscellaneus", kMiscellaneusPage, "Miscellaneus"},
        {"File handling", kFileHandlingPage, "File Handling"},
    };
    for (const auto& topic : topics) {
        driver->select(topic.item);
        wxWindow* page = driver->page(topic.page);
        ASSERT_NE(page, nullptr) << topic.item;
        EXPECT_TRUE(page->HasFlag(wxBORDER_SIMPLE));
        EXPECT_EQ(driver->control<wxStaticText>(topic.page + 1)->GetLabel(), topic.title) << topic.item;
        int pages = 0;
        for (const int id : {kFileHandlingPage, kSearchingPage, kEncryptionPage, kCompressionPage,
                             kAdvancedPage, kDigestPage, kLoggingPage, kMiscellaneusPage}) {
            pages += driver->page(id) != nullptr ? 1 : 0;
        }
        EXPECT_EQ(pages, 1) << topic.item;
    }
}

TEST_F(OptionsDialogTest, ControlsCarryLabelsAndTooltips) {
    const struct {
        const char* item;
        std::vector<std::pair<int, const char*>> labels; // id and label ("" for a control without one)
    } pages[] = {
        {"File handling",
         {{kWipeTemporaries, "Turn on wiping for temporary files"},
          {kWipePassesLabel, "Number of passes for wiping files"},
          {kWipePasses, ""},
          {kFilenameMangling, "Filename mangling/restoring"},
          {kFilenameExtension, "Append filename extension to \".aes\""},
          {kKeepOriginal, "Keep original file after cryption/decryption"},
          {kForceNormalAttributes, "Force file attribute to normal"},
          {kRestoreLastWrite, "Restore last time write attribute"}}},
        {"Searching",
         {{kRecursive, "Recursive subdirectory"},
          {kCaseSensitiveSearch, "Case sensitive search modality"},
          {kIncludeLabel, "Include pattern"},
          {kInclude, ""},
          {kExcludeLabel, "Exclude pattern"},
          {kExclude, ""}}},
        {"General",
         {{kCipherLabel, "Set encryption algorithm"},
          {kCipher, ""},
          {kKeyLengthLabel, "Key length (bit) parameter"},
          {kKeyLength, ""},
          {kCipherBlockLabel, "Block size (bit) parameter"},
          {kCipherBlock, ""},
          {kModeLabel, "Operation model parameter"},
          {kMode, ""},
          {kEncryptionDigestLabel, "Set digest algorithm"},
          {kEncryptionDigest, ""},
          {kFileFormatLabel, "File format"},
          {kFileFormat, ""}}},
        {"Compression",
         {{kCompress, "Apply compression before encrypting"},
          {kCompressionLabel, "Algorithm"},
          {kCompression, ""},
          {kLevelLabel, "Level"},
          {kLevel, ""},
          {kCaseSensitiveExclusion, "Case sensitive searching mode"},
          {kUncompressedLabel, "File to encrypt without compression"},
          {kUncompressed, ""}}},
        {"Digest",
         {{kDigestLabel, "Set digest algorithm"},
          {kDigest, ""},
          {kDigestBitsLabel, "Key length (bit) parameter"},
          {kDigestBits, ""},
          {kDigestBlockLabel, "Block size (bit) parameter"},
          {kDigestBlock, ""}}},
        {"Miscellaneus",
         {{kStayOnTop, "Always stay on top"},
          {kStartMinimized, "Start up minimized"},
          {kFactoryReset, "Restore factory settings"}}},
        {"Logging",
         {{kFileLogging, "Turn on file logging"},
          {kVerbosityLabel, "Log verbose level parameter"},
          {kVerbosity, ""},
          {kOpenLogOnError, "Automatically open log file on error(s)"},
          {kDeleteLogOnExit, "Delete log file on exit"},
          {kLogFileLabel, "Set log filename"},
          {kLogFile, ""},
          {kOpenLog, "Open"},
          {kPickLogFile, "Save"},
          {kReader, ""},
          {kPickReader, "Save"}}},
        {"Advanced",
         {{kCompatibility, "Quillmarsh Lite Compatibility mode"},
          {kMultithreading, "Use multithreading"},
          {kPartitioning, "Use block partitioning feature"},
          {kBlockSizeLabel, "Block partitioning size (in MB)"},
          {kBlockSize, ""},
          {kThresholdLabel, "Minimal threshold file size (in MB)"},
          {kThreshold, ""},
          {kTempFolderLabel, "Set preferred temporary path"},
          {kSystemTempFolder, "STD"},
          {kRelativeTempFolder, "REL"},
          {kTempFolder, ""},
          {kPickTempFolder, "Save"}}},
    };
    for (const auto& page : pages) {
        driver->select(page.item);
        for (const auto& [id, label] : page.labels) {
            wxWindow* control = dialog->FindWindow(id);
            ASSERT_NE(control, nullptr) << page.item << " " << id;
            if (*label != '\0') {
                EXPECT_EQ(control->GetLabel().utf8_string(), label) << id;
            }
            // The folder label is the one control of the pages without a tooltip of its own.
            if (id != kTempFolderLabel) {
                EXPECT_FALSE(control->GetToolTipText().empty()) << page.item << " " << id;
            }
        }
    }
}

TEST_F(OptionsDialogTest, OkWithoutTouchingAnythingChangesNothingElse) {
    // Values the other pages would change if they were left: an unusable log path, a reader that does
    // not exist, and block partitioning together with a mode other than cbc.
    settings.logFilename = "/no/such/folder/activity.log";
    settings.textReaderPath = "/no/such/reader";
    settings.operationMode = "ecb";
    settings.useCHUNKing = true;
    settings.cHunkThreasholdInMB = 20;
    original = settings;
    dialog.reset();
    dialog = std::make_unique<cConfig>(nullptr, &settings);
    driver = std::make_unique<OptionsDriver>(dialog.get());
    processPendingEvents();

    driver->ok();
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(driver->page(kFileHandlingPage), nullptr);
    closeDialog();
    EXPECT_EQ(writeSettingsXml(settings), writeSettingsXml(original));
}

TEST_F(OptionsDialogTest, FileHandlingPageStoresItsValuesAndGreysThePasses) {
    EXPECT_TRUE(driver->enabled(kWipePasses) == settings.turnOnWipingforTempFiles);
    driver->setCheck(kWipeTemporaries, true);
    EXPECT_TRUE(driver->enabled(kWipePasses));
    EXPECT_TRUE(driver->enabled(kWipePassesLabel));
    driver->control<wxSpinCtrl>(kWipePasses)->SetValue(5);
    driver->setCheck(kFilenameMangling, true);
    driver->setCheck(kKeepOriginal, true);
    driver->setCheck(kRestoreLastWrite, false);
    driver->setCheck(kWipeTemporaries, false);
    EXPECT_FALSE(driver->enabled(kWipePasses));
    EXPECT_FALSE(driver->enabled(kWipePassesLabel));
    driver->ok();

    EXPECT_FALSE(settings.turnOnWipingforTempFiles);
    EXPECT_EQ(settings.wipingPassCounter, 5); // stored although greyed out
    EXPECT_TRUE(settings.filenameMangling);
    EXPECT_TRUE(settings.keepOriginalFileAfterEncDec);
    EXPECT_FALSE(settings.restoreLastWriteFileAttrib);
}

TEST_F(OptionsDialogTest, SearchingPageKeepsWideTexts) {
    driver->select("Searching");
    EXPECT_EQ(driver->text(kInclude), ".*");
    driver->setCheck(kRecursive, false);
    driver->setCheck(kCaseSensitiveSearch, true);
    driver->type(kInclude, L"^Bücher.*\\.txt$");
    driver->type(kExclude, L"日記");
    driver->select("File handling");
    EXPECT_FALSE(settings.recursiveSubdirectory);
    EXPECT_TRUE(settings.caseSensitiveSearchMode);
    EXPECT_EQ(settings.includeSearchPattern, L"^Bücher.*\\.txt$");
    EXPECT_EQ(settings.excludeSearchPattern, L"日記");
}

TEST_F(OptionsDialogTest, GeneralPageStoresNamesAndShowsTheBlockSize) {
    driver->select("General");
    EXPECT_EQ(driver->control<wxChoice>(kCipher)->GetStringSelection(), "aes");
    EXPECT_EQ(driver->control<wxChoice>(kCipher)->GetString(0), "mars");
    EXPECT_EQ(driver->control<wxChoice>(kMode)->GetCount(), 5u);
    EXPECT_EQ(driver->control<wxChoice>(kEncryptionDigest)->GetCount(), 15u);
    EXPECT_EQ(driver->text(kCipherBlock), "128");
    driver->control<wxTextCtrl>(kCipherBlock)->ChangeValue("");
    driver->choose(kCipher, "serpent");
    EXPECT_EQ(driver->text(kCipherBlock), "128"); // refreshed by the choice
    driver->choose(kKeyLength, "128");
    driver->choose(kEncryptionDigest, "blake2s");
    driver->ok();
    EXPECT_EQ(settings.encryptionAlgorithm, "serpent");
    EXPECT_EQ(settings.keyLengthEncryption, "128");
    EXPECT_EQ(settings.digestForEncryption, "blake2s");
    EXPECT_EQ(settings.operationMode, "cbc");
}

TEST_F(OptionsDialogTest, GeneralPageChoosesTheFormatOfNewFiles) {
    driver->select("General");
    auto* format = driver->control<wxChoice>(kFileFormat);
    ASSERT_EQ(format->GetCount(), 2u);
    EXPECT_EQ(format->GetStringSelection(), "compatible");
    driver->choose(kFileFormat, "modern");
    driver->ok();
    EXPECT_EQ(settings.fileFormat, FileFormat::Modern);
}

TEST_F(OptionsDialogTest, ModeOtherThanCbcSwitchesBlockPartitioningOff) {
    driver->select("Advanced");
    driver->setCheck(kPartitioning, true);
    driver->select("General");
    driver->choose(kMode, "ecb");
    driver->ok();
    EXPECT_EQ(settings.operationMode, "ecb");
    EXPECT_FALSE(settings.useCHUNKing);
}

TEST_F(OptionsDialogTest, PartitioningCheckedAfterLeavingGeneralStaysOnWithEcb) {
    driver->select("General");
    driver->choose(kMode, "ecb");
    driver->select("Advanced");
    EXPECT_FALSE(driver->control<wxCheckBox>(kPartitioning)->GetValue());
    driver->setCheck(kPartitioning, true);
    driver->ok();
    EXPECT_EQ(settings.operationMode, "ecb");
    EXPECT_TRUE(settings.useCHUNKing);
}

TEST_F(OptionsDialogTest, CompressionSwitchGreysEveryOtherControlAndValuesAreStillStored) {
    driver->select("Compression");
    const int followers[] = {kCompressionLabel,       kCompression,       kLevelLabel,  kLevel,
                             kCaseSensitiveExclusion, kUncompressedLabel, kUncompressed};
    for (const int id : followers) {
        EXPECT_TRUE(driver->enabled(id)) << id;
    }
    driver->choose(kCompression, "bzip2");
    driver->choose(kLevel, "best");
    driver->setCheck(kCaseSensitiveExclusion, true);
    driver->type(kUncompressed, ".+\\.(jpg|png)");
    driver->setCheck(kCompress, false);
    for (const int id : followers) {
        EXPECT_FALSE(driver->enabled(id)) << id;
    }
    int links = 0;
    for (wxWindow* child : driver->page(kCompressionPage)->GetChildren()) {
        for (wxWindow* inner : child->GetChildren()) {
            if (auto* link = dynamic_cast<wxHyperlinkCtrl*>(inner)) {
                ++links;
                EXPECT_FALSE(link->IsThisEnabled());
                EXPECT_EQ(link->GetLabel(), "Regular expression examples");
                EXPECT_EQ(link->GetToolTipText(), "Regular expression examples... Follow link");
            }
        }
    }
    EXPECT_EQ(links, 1);
    driver->ok();
    EXPECT_FALSE(settings.applyCompressionBeforeEnc);
    EXPECT_EQ(settings.algorithmCompression, "bzip2");
    EXPECT_EQ(settings.levelCompression, "best");
    EXPECT_TRUE(settings.caseSensitiveSearchingCompressionMode);
    EXPECT_EQ(settings.encryptWithoutCompressionList, L".+\\.(jpg|png)");

    // Shown again, the page applies the same rule.
    dialog = std::make_unique<cConfig>(nullptr, &settings);
    driver = std::make_unique<OptionsDriver>(dialog.get());
    driver->select("Compression");
    EXPECT_FALSE(driver->enabled(kCompression));
}

TEST_F(OptionsDialogTest, DigestPageShowsTheSizesOfTheChosenDigest) {
    driver->select("Digest");
    EXPECT_EQ(driver->control<wxChoice>(kDigest)->GetStringSelection(), "sha1");
    EXPECT_EQ(driver->text(kDigestBits), "160");
    EXPECT_EQ(driver->text(kDigestBlock), "512");
    EXPECT_EQ(driver->control<wxTextCtrl>(kDigestBits)->GetToolTipText(),
              "Show key length parameter according to choosen digest algorithm ");
    driver->choose(kDigest, "sha3-256");
    EXPECT_EQ(driver->text(kDigestBits), "256");
    EXPECT_EQ(driver->text(kDigestBlock), "1088");
    driver->choose(kDigest, "crc32");
    EXPECT_EQ(driver->text(kDigestBits), "32");
    EXPECT_EQ(driver->text(kDigestBlock), "32");
    driver->ok();
    EXPECT_EQ(settings.digestAlgorithm, "crc32");
}

TEST_F(OptionsDialogTest, MiscellaneusPageStoresSwitchesAndTransparency) {
    driver->select("Miscellaneus");
    std::vector<wxSlider*> sliders;
    for (wxWindow* child : driver->page(kMiscellaneusPage)->GetChildren()) {
        for (wxWindow* inner : child->GetChildren()) {
            if (auto* slider = dynamic_cast<wxSlider*>(inner)) {
                sliders.push_back(slider);
            }
        }
    }
    ASSERT_EQ(sliders.size(), 2u);
    EXPECT_EQ(sliders[0]->GetMin(), 0);
    EXPECT_EQ(sliders[0]->GetMax(), 10);
    sliders[0]->SetValue(4);
    sliders[1]->SetValue(10);
    driver->setCheck(kStayOnTop, false);
    driver->setCheck(kStartMinimized, true);
    driver->setCheck(kFactoryReset, true);
    driver->ok();
    EXPECT_EQ(settings.transparencyZoomedIn, 4);
    EXPECT_EQ(settings.transparencyZoomedOut, 10);
    EXPECT_FALSE(settings.alwaysStayOnTop);
    EXPECT_TRUE(settings.startUpMinimized);
    EXPECT_TRUE(settings.restoreFactorySettings);
}

TEST_F(OptionsDialogTest, PagesNeverShownDoNotTouchTheirSettings) {
    driver->select("Digest");
    settings.cHunkThreasholdInMB = 7; // would be corrected by the Advanced page
    settings.textReaderPath = "/no/such/reader";
    driver->select("Searching");
    closeDialog();
    EXPECT_EQ(settings.cHunkThreasholdInMB, 7);
    EXPECT_EQ(settings.textReaderPath, "/no/such/reader");
}

// GTK reports a control given less room than its parts need with a critical message, which fails the
// running test by itself (see the test main); every page is shown on the screen for it.
TEST_F(OptionsDialogTest, EveryPageShowsWithoutToolkitWarnings) {
    dialog->Show();
    auto* passes = driver->control<wxSpinCtrl>(kWipePasses);
    EXPECT_TRUE(settlesTo([&] { return passes->IsShownOnScreen() && passes->GetSize().GetWidth() > 0; }));
    EXPECT_GE(passes->GetSize().GetWidth(), passes->GetBestSize().GetWidth()) << "room for both buttons";
    for (const char* topic : {"Searching", "Encryption", "General", "Compression", "Advanced", "Digest",
                              "Logging", "Miscellaneus", "File handling"}) {
        SCOPED_TRACE(topic);
        driver->select(topic);
        for (int i = 0; i < 5; ++i) {
            processPendingEvents();
        }
    }
    dialog->Hide();
}

} // namespace quillmarsh::testing
