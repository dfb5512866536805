#pragma once

#include "GuiTestSupport.h"
#include "app/cMain.h"

namespace quillmarsh::testing {

// The main window with its controls and state opened up for the tests.
class TestableMain : public cMain {
  public:
    using cMain::cMain;

    using cMain::_OnProgressReport;
    using cMain::automaticButton;
    using cMain::breakRequested;
    using cMain::busyInfo;
    using cMain::decryptionButton;
    using cMain::digestButton;
    using cMain::dragging;
    using cMain::encryptionButton;
    using cMain::laidOutSize;
    using cMain::meter;
    using cMain::modeLine;
    using cMain::parameters;
    using cMain::passwordField;
    using cMain::passwordHidden;
    using cMain::passwordLabel;
    using cMain::picture;
    using cMain::pictureMinSize;
    using cMain::progressDialog;
    using cMain::progressDone;
    using cMain::retypeField;
    using cMain::retypeLabel;
    using cMain::showHideButton;
    using cMain::windowAlpha;
};

// A fresh home folder and a main window built in it for every test.
class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Closes the current window (saving its settings) and builds a new one, as a restart would.
    void restart();

    // Types text into a password field as the user would end an edit: the text, then a key release.
    void typeInto(wxTextCtrl* field, const wxString& text);
    void clickMode(wxRadioButton* button);
    void clickShowHide();

    TestableMain* window = nullptr;
};

} // namespace quillmarsh::testing
