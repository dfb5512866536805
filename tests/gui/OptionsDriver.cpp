#include "OptionsDriver.h"

#include <cstdlib>
#include <fstream>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

namespace quillmarsh::testing {

namespace {

wxTreeItemId findItem(wxTreeCtrl* tree, const wxTreeItemId& parent, const wxString& text) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk();
         item = tree->GetNextChild(parent, cookie)) {
        if (tree->GetItemText(item) == text) {
            return item;
        }
        if (const wxTreeItemId inner = findItem(tree, item, text); inner.IsOk()) {
            return inner;
        }
    }
    return {};
}

void send(wxWindow* control, wxCommandEvent& event) {
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
}

} // namespace

wxTreeCtrl* OptionsDriver::tree() const {
    return control<wxTreeCtrl>(7200);
}

void OptionsDriver::select(const wxString& itemText) {
    wxTreeCtrl* items = tree();
    const wxTreeItemId item = findItem(items, items->GetRootItem(), itemText);
    ASSERT_TRUE(item.IsOk()) << itemText.utf8_string();
    items->SelectItem(item);
    processPendingEvents();
}

wxWindow* OptionsDriver::page(int pageId) const {
    return dialog->FindWindow(pageId);
}

void OptionsDriver::setCheck(int id, bool checked) {
    auto* box = control<wxCheckBox>(id);
    box->SetValue(checked);
    wxCommandEvent toggled(wxEVT_CHECKBOX, id);
    toggled.SetInt(checked ? 1 : 0);
    send(box, toggled);
}

void OptionsDriver::press(int id) {
    auto* button = control<wxButton>(id);
    wxCommandEvent pressed(wxEVT_BUTTON, id);
    send(button, pressed);
}

void OptionsDriver::choose(int id, const wxString& item) {
    auto* choice = control<wxChoice>(id);
    ASSERT_TRUE(choice->SetStringSelection(item)) << item.utf8_string();
    wxCommandEvent chosen(wxEVT_CHOICE, id);
    chosen.SetInt(choice->GetSelection());
    chosen.SetString(item);
    send(choice, chosen);
}

void OptionsDriver::type(int id, const wxString& text) {
    control<wxTextCtrl>(id)->ChangeValue(text);
}

wxString OptionsDriver::text(int id) const {
    return control<wxTextCtrl>(id)->GetValue();
}

bool OptionsDriver::enabled(int id) const {
    return dialog->FindWindow(id)->IsThisEnabled();
}

int OptionsDriver::ok() {
    wxCommandEvent pressed(wxEVT_BUTTON, wxID_OK);
    send(dialog->FindWindow(wxID_OK), pressed);
    return wxID_OK;
}

int OptionsDriver::cancel() {
    wxCommandEvent pressed(wxEVT_BUTTON, wxID_CANCEL);
    send(dialog->FindWindow(wxID_CANCEL), pressed);
    return wxID_CANCEL;
}

std::filesystem::path testHome() {
    return std::filesystem::path(std::getenv("HOME"));
}

Parameters workingSettings(const std::string& testName) {
    useFreshHome(testName);
    const std::filesystem::path reader = testHome() / "reader";
    std::ofstream(reader) << "#!/bin/sh\n";
    Parameters settings;
    settings.logFilename = (testHome() / "activity.log").string();
    settings.textReaderPath = reader.string();
    return settings;
}

} // namespace quillmarsh::testing
