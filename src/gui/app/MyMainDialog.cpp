#include "app/MyMainDialog.h"

#include "app/Artwork.h"
#include "app/Fonts.h"
#include "meter/GaugeWithText.h"

#include <wx/bmpbuttn.h>
#include <wx/generic/statbmpg.h>
#include <wx/generic/stattextg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace quillmarsh {

// The picture and the two labels are the generic (self-drawn) controls because the user drags the
// window by them, and GTK's native picture and label widgets receive no mouse events.
MyMainDialog::MyMainDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                           const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name) {
    auto* column = new wxBoxSizer(wxVERTICAL);

    picture = new wxGenericStaticBitmap(this, ids::kPicture, wxNullBitmap, wxDefaultPosition, wxDefaultSize,
                                        wxBORDER_NONE);
    picture->SetMinSize(FromDIP(wxSize(136, 60)));
    picture->SetToolTip(
        _("Drag'n' drop file(s) for instant encryption and/or decryption! Keep [Left Click] of your mouse "
          "pressed while dragging'n dropping files/folders on this dialog. [Double Left Click] in order to "
          "zoom in/out the application. [Right Click] to open Quillmarsh's menu. Otherwise press [ESC] to "
          "exit."));
    column->Add(picture, 0, wxEXPAND, 0);
    column->Add(4, 4);

    auto* modality = new wxStaticBoxSizer(wxVERTICAL, this, _("Set Modality"));
    wxStaticBox* modalityBox = modality->GetStaticBox();
    encryptionButton = new wxRadioButton(modalityBox, ids::kEncryption, _("Encryption"), wxDefaultPosition,
                                         wxDefaultSize, wxRB_GROUP);
    encryptionButton->SetToolTip(_("Click here if you want to encrypt your files."));
    modality->Add(encryptionButton, 0, wxTOP | wxBOTTOM, 3);
    decryptionButton = new wxRadioButton(modalityBox, ids::kDecryption, _("Decryption"));
    decryptionButton->SetToolTip(_("Click here if you want to decrypt your files."));
    modality->Add(decryptionButton, 0, wxTOP | wxBOTTOM, 3);
    automaticButton = new wxRadioButton(modalityBox, ids::kAutomatic, _("Automatic"));
    automaticButton->SetToolTip(_("Quillmarsh will try to decrypt your files. If they were not encrypted "
                                  "before or your password were wrong, it will encrypt them."));
    automaticButton->SetValue(true);
    automaticButton->SetFocus();
    modality->Add(automaticButton, 0, wxTOP | wxBOTTOM, 3);
    digestButton = new wxRadioButton(modalityBox, ids::kDigest, _("Digest"));
    digestButton->SetToolTip(_("Click here if you want to calculate digest for your files."));
    modality->Add(digestButton, 0, wxTOP | wxBOTTOM, 3);
    column->Add(modality, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    column->Add(4, 4);

    auto* passwords = new wxStaticBoxSizer(wxVERTICAL, this, _("Set password"));
    wxStaticBox* passwordBox = passwords->GetStaticBox();
    // GTK leaves no room for the box's frame beside its contents; keep the fields off the frame line.
    int labelSpace = 0;
    int frameSpace = 0;
    passwordBox->GetBordersForSizer(&labelSpace, &frameSpace);
    const int inset = frameSpace > 0 ? 0 : FromDIP(3);
    auto* passwordColumn = new wxBoxSizer(wxVERTICAL);
    passwords->Add(passwordColumn, 1, wxEXPAND | wxLEFT | wxRIGHT, inset);
    auto* labelRow = new wxBoxSizer(wxHORIZONTAL);
    passwordLabel = new wxGenericStaticText(passwordBox, ids::kPasswordLabel, _("Password"));
    passwordLabel->SetMinSize(wxSize(FromDIP(100), wxDefaultCoord));
    labelRow->Add(passwordLabel, 0, wxTOP, 3);
    showHideButton =
        new wxBitmapButton(passwordBox, wxID_ANY, scaledArtwork(Artwork::EyeCrossed, FromDIP(wxSize(16, 16))),
                           wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT | wxBORDER_NONE);
    showHideButton->SetMinSize(FromDIP(wxSize(16, 16)));
    showHideButton->SetToolTip(_("show/hide password"));
    labelRow->Add(showHideButton, 0, wxALIGN_BOTTOM, 0);
    passwordColumn->Add(labelRow, 1, wxEXPAND, 0);

    passwordField = new wxTextCtrl(passwordBox, ids::kPassword, wxEmptyString, wxDefaultPosition,
                                   wxDefaultSize, wxTE_PASSWORD);
    passwordField->SetToolTip(_("Type your password (no more than 32 characters). The indication "
                                "(length,complexity) means respectively password's length and complexity."));
    passwordColumn->Add(passwordField, 0, wxEXPAND | wxBOTTOM, 0);

    retypeLabel = new wxGenericStaticText(passwordBox, ids::kRetypeLabel, _("Re-type passwd"));
    retypeLabel->Enable(false);
    passwordColumn->Add(retypeLabel, 0, wxTOP, 4);
    retypeField = new wxTextCtrl(passwordBox, ids::kRetype, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxTE_PASSWORD);
    retypeField->Enable(false);
    retypeField->SetToolTip(_("Re-type your password again for check."));
    passwordColumn->Add(retypeField, 0, wxEXPAND | wxBOTTOM, 2);

    meter = new GaugeWithText(passwordBox);
    meter->SetMinSize(FromDIP(wxSize(100, 12)));
    meter->SetToolTip(_("Show password meter (higher values are better)"));
    passwordColumn->Add(meter, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);
    column->Add(passwords, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
    column->Add(2, 2);

    modeLine = new wxStaticText(this, wxID_ANY, wxEmptyString);
    modeLine->SetFont(fontOrFallback(8, wxFONTFAMILY_DEFAULT, wxFONTWEIGHT_NORMAL, "Segoe UI"));
    column->Add(modeLine, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);

    SetSizer(column);
    Layout();
    column->Fit(this);
    Centre(wxBOTH);
}

} // namespace quillmarsh
