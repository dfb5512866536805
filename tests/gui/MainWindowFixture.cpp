#include "MainWindowFixture.h"

#include <wx/bmpbuttn.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace quillmarsh::testing {

void MainWindowTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    useFreshHome(std::string(info->test_suite_name()) + "." + info->name());
    window = new TestableMain();
    processPendingEvents();
}

void MainWindowTest::TearDown() {
    if (window != nullptr) {
        window->Destroy();
        processPendingEvents();
    }
}

void MainWindowTest::restart() {
    window->Destroy();
    processPendingEvents();
    window = new TestableMain();
    processPendingEvents();
}

void MainWindowTest::typeInto(wxTextCtrl* field, const wxString& text) {
    field->ChangeValue(text);
    wxKeyEvent released(wxEVT_KEY_UP);
    released.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(released);
}

void MainWindowTest::clickMode(wxRadioButton* button) {
    button->SetValue(true);
    wxCommandEvent clicked(wxEVT_RADIOBUTTON, button->GetId());
    clicked.SetEventObject(button);
    clicked.SetInt(1);
    button->GetEventHandler()->ProcessEvent(clicked);
}

void MainWindowTest::clickShowHide() {
    wxCommandEvent clicked(wxEVT_BUTTON, window->showHideButton->GetId());
    clicked.SetEventObject(window->showHideButton);
    window->showHideButton->GetEventHandler()->ProcessEvent(clicked);
}

} // namespace quillmarsh::testing
