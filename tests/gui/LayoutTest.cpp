// The main window's controls: ids, labels, tooltips, order, start state, and the context menu.
#include "MainWindowFixture.h"
#include "app/WindowIds.h"
#include "meter/GaugeWithText.h"

#include <string>
#include <vector>
#include <wx/bmpbuttn.h>
#include <wx/generic/statbmpg.h>
#include <wx/generic/stattextg.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace quillmarsh::testing {

namespace {

struct ControlText {
    int id;
    const char* label; // nullptr: the control shows no label of its own
    const char* tooltip;
};

const ControlText kControls[] = {
    {ids::kPicture, nullptr,
     "Drag'n' drop file(s) for instant encryption and/or decryption! Keep [Left Click] of your mouse pressed "
     "while dragging'n dropping files/folders on this dialog. [Double Left Click] in order to zoom in/out "
     "the "
     "application. [Right Click] to open Quillmarsh's menu. Otherwise press [ESC] to exit."},
    {ids::kEncryption, "Encryption", "Click here if you want to encrypt your files."},
    {ids::kDecryption, "Decryption", "Click here if you want to decrypt your files."},
    {ids::kAutomatic, "Automatic",
     "Quillmarsh will try to decrypt your files. If they were not encrypted before or your password were "
     "wrong, it will encrypt them."},
    {ids::kDigest, "Digest", "Click here if you want to calculate digest for your files."},
    {ids::kPasswordLabel, "Password", ""},
    {ids::kPassword, nullptr,
     "Type your password (no more than 32 characters). The indication (length,complexity) means "
     "respectively password's length and complexity."},
    {ids::kRetypeLabel, "Re-type passwd", ""},
    {ids::kRetype, nullptr, "Re-type your password again for check."},
    {ids::kMeter, nullptr, "Show password meter (higher values are better)"},
};

} // namespace

TEST_F(MainWindowTest, WindowIsTheFixedDialog) {
    EXPECT_EQ(window->GetId(), ids::kMainWindow);
    EXPECT_EQ(window->GetName(), "dialog");
    EXPECT_EQ(window->GetTitle(), "Quillmarsh");
    EXPECT_TRUE(window->HasFlag(wxCAPTION));
    EXPECT_TRUE(window->HasFlag(wxSYSTEM_MENU));
    EXPECT_TRUE(window->HasFlag(wxCLOSE_BOX));
    EXPECT_FALSE(window->HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(window->IsShown());
}

TEST_F(MainWindowTest, ControlsCarryTheirIdsLabelsAndTooltips) {
    for (const ControlText& control : kControls) {
        SCOPED_TRACE(control.id);
        wxWindow* found = window->FindWindow(control.id);
        ASSERT_NE(found, nullptr);
        if (control.label != nullptr) {
            EXPECT_EQ(found->GetLabel(), control.label);
        }
        EXPECT_EQ(found->GetToolTipText().utf8_string(), control.tooltip);
    }
    EXPECT_EQ(window->showHideButton->GetToolTipText(), "show/hide password");
    EXPECT_EQ(window->modeLine->GetId() < 0, true) << "the mode line has no id of its own";
}

TEST_F(MainWindowTest, ControlsRunTopToBottomInOneColumn) {
    const std::vector<wxWindow*> order = {
        window->picture,         window->encryptionButton, window->decryptionButton,
        window->automaticButton, window->digestButton,     window->passwordLabel,
        window->passwordField,   window->retypeLabel,      window->retypeField,
        window->meter,           window->modeLine};
    for (std::size_t i = 1; i < order.size(); ++i) {
        EXPECT_LT(order[i - 1]->GetScreenPosition().y, order[i]->GetScreenPosition().y) << "control " << i;
    }
    EXPECT_GT(window->showHideButton->GetScreenPosition().x, window->passwordLabel->GetScreenPosition().x)
        << "the show/hide button follows the password label in its row";
}

TEST_F(MainWindowTest, StartsInAutomaticModeWithEmptyMaskedFields) {
    EXPECT_TRUE(window->automaticButton->GetValue());
    EXPECT_TRUE(window->passwordField->GetValue().empty());
    EXPECT_TRUE(window->retypeField->GetValue().empty());
    EXPECT_TRUE(window->passwordField->HasFlag(wxTE_PASSWORD));
    EXPECT_TRUE(window->retypeField->HasFlag(wxTE_PASSWORD));
    EXPECT_TRUE(window->passwordHidden);
    EXPECT_TRUE(window->passwordField->IsEnabled());
    EXPECT_FALSE(window->retypeLabel->IsEnabled());
    EXPECT_FALSE(window->retypeField->IsEnabled());
    EXPECT_TRUE(window->meter->IsEnabled());
    EXPECT_FALSE(window->meter->greyed());
}

TEST_F(MainWindowTest, PictureAndMeterHaveTheirMinimumSizes) {
    EXPECT_EQ(window->pictureMinSize, window->FromDIP(wxSize(136, 60)));
    EXPECT_EQ(window->picture->GetBitmap().GetSize(), window->FromDIP(wxSize(136, 60)));
    EXPECT_EQ(window->meter->GetMinSize(), window->FromDIP(wxSize(100, 12)));
    EXPECT_EQ(window->meter->GetName(), "panel");
    EXPECT_EQ(window->meter->range(), 100);
    EXPECT_EQ(window->meter->value(), 0);
    EXPECT_EQ(window->showHideButton->GetBitmapLabel().GetSize(), window->FromDIP(wxSize(16, 16)));
}

TEST(ContextMenuTest, HoldsTheElevenCommandsWithTheirSeparators) {
    const std::vector<std::string> expected = {
        "9011 &Verify files...",
        "-",
        "8999 &Open log file\tCtrl-O",
        "9000 &Delete log file\tCtrl-D",
        "-",
        "9001 &Settings...\tCtrl-S",
        "-",
        "9002 &Zoom in/out\tCtrl-Z",
        "9003 &Minimize\tCtrl-M",
        "-",
        "9006 Make a dona&tion! (online)\tCtrl-T",
        "-",
        "9008 &Help (online)\tCtrl-H",
        "9007 &Copyright\tCtrl-C",
        "9009 &About...\tCtrl-A",
        "-",
        "9010 E&xit\tCtrl-X",
    };
    const auto menu = cMain::makeContextMenu();
    std::vector<std::string> entries;
    for (const wxMenuItem* item : menu->GetMenuItems()) {
        entries.push_back(item->IsSeparator()
                              ? std::string("-")
                              : std::to_string(item->GetId()) + " " + item->GetItemLabel().utf8_string());
    }
    EXPECT_EQ(entries, expected);
}

} // namespace quillmarsh::testing
