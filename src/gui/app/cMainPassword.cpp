// The mode buttons, the mode line, the two password fields and the strength meter.
#include "app/Artwork.h"
#include "app/FieldDropTarget.h"
#include "app/cMain.h"
#include "meter/GaugeWithText.h"
#include "meter/PasswordMeter.h"

#include <algorithm>
#include <wx/bmpbuttn.h>
#include <wx/generic/stattextg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace quillmarsh {

namespace {

wxString fromUtf8(const std::string& text) {
    return wxString::FromUTF8(text);
}

} // namespace

// Checks the stored mode's radio button and shows the start-up wording of the mode line. The
// stored mode is clamped first, and indexing with mode minus one relies on the modes being
// numbered from one in the order of the array; a stored 9, for example, becomes the digest mode.
void cMain::applyStartupMode() {
    wxRadioButton* const buttons[] = {encryptionButton, decryptionButton, automaticButton, digestButton};
    const int mode = std::clamp(parameters.mainModality, int{kModeEncryption}, int{kModeDigest});
    buttons[mode - 1]->SetValue(true);
    setModeLine(mode, true);
    if (parameters.startUpMinimized) {
        Iconize(true);
    }
}

void cMain::applyPasswordLimit() {
    passwordField->SetMaxLength(parameters.keyLengthBytes);
    retypeField->SetMaxLength(parameters.keyLengthBytes);
}

// Returns the mode of the first checked button in this order, falling back to the stored mode when
// none is checked.
int cMain::checkedMode() const {
    if (encryptionButton->GetValue()) {
        return kModeEncryption;
    }
    if (decryptionButton->GetValue()) {
        return kModeDecryption;
    }
    if (automaticButton->GetValue()) {
        return kModeAutomatic;
    }
    if (digestButton->GetValue()) {
        return kModeDigest;
    }
    return parameters.mainModality;
}

wxString cMain::encoderSummary() const {
    // The compatible format is described by its algorithms, as ever; the modern one by its name and its own.
    if (parameters.fileFormat == FileFormat::Modern) {
        wxString summary =
            _("Using the modern file format: Argon2id, XChaCha20-Poly1305 in authenticated chunks");
        if (parameters.applyCompressionBeforeEnc) {
            summary += wxString::Format(_(", compression: %s (level: %s)"),
                                        fromUtf8(parameters.algorithmCompression),
                                        fromUtf8(parameters.levelCompression));
        }
        return summary;
    }
    if (parameters.applyCompressionBeforeEnc) {
        return wxString::Format(
            _("Using encoder: %s (keylen: %s, mode: %s), compression: %s (level: %s), digest: %s"),
            fromUtf8(parameters.encryptionAlgorithm), fromUtf8(parameters.keyLengthEncryption),
            fromUtf8(parameters.operationMode), fromUtf8(parameters.algorithmCompression),
            fromUtf8(parameters.levelCompression), fromUtf8(parameters.digestForEncryption));
    }
    return wxString::Format(_("Using encoder: %s (keylen: %s, mode: %s), digest: %s"),
                            fromUtf8(parameters.encryptionAlgorithm),
                            fromUtf8(parameters.keyLengthEncryption), fromUtf8(parameters.operationMode),
                            fromUtf8(parameters.digestForEncryption));
}

// Decryption gets no tooltip, so any earlier one is removed, and an unknown mode leaves the label
// empty. At start-up the encryption mode reads Encoding mode rather than Encryption mode.
void cMain::setModeLine(int mode, bool atStartUp) {
    wxString label;
    wxString tooltip;
    switch (mode) {
    case kModeEncryption:
        label = atStartUp ? _("Encoding mode") : _("Encryption mode");
        tooltip = encoderSummary();
        break;
    case kModeDecryption:
        label = _("Decryption mode");
        break;
    case kModeAutomatic:
        label = _("Automatic mode");
        tooltip = encoderSummary();
        break;
    case kModeDigest:
        label = _("Digest mode");
        tooltip = wxString::Format(_("Using digest: %s"), fromUtf8(parameters.digestAlgorithm));
        break;
    default:
        break;
    }
    modeLine->SetLabel(label);
    if (tooltip.empty()) {
        modeLine->UnsetToolTip();
    } else {
        modeLine->SetToolTip(tooltip);
    }
}

// Stores and shows the mode of the first checked button; when none is checked nothing changes.
void cMain::refreshModeLine() {
    const wxRadioButton* const buttons[] = {encryptionButton, decryptionButton, automaticButton,
                                            digestButton};
    for (int mode = kModeEncryption; mode <= kModeDigest; ++mode) {
        if (buttons[mode - 1]->GetValue()) {
            parameters.mainModality = mode;
            setModeLine(mode, false);
            return;
        }
    }
}

// The digest mode needs no password, so both fields, their labels, the show/hide button and the
// meter are disabled. In the other modes the retype field is enabled only once the password field
// holds text, the same rule passwordEdited keeps.
void cMain::enableForMode(int buttonId) {
    if (buttonId == ids::kDigest) {
        passwordLabel->Enable(false);
        passwordField->Enable(false);
        retypeLabel->Enable(false);
        retypeField->Enable(false);
        meter->setGreyed(true);
        meter->Refresh();
        meter->Enable(false);
        showHideButton->Enable(false);
        return;
    }
    passwordLabel->Enable(true);
    passwordField->Enable(true);
    showHideButton->Enable(true);
    const bool typed = !passwordField->GetValue().empty();
    retypeLabel->Enable(typed);
    retypeField->Enable(typed);
    meter->Enable(true);
    meter->setGreyed(false);
    meter->Refresh();
}

// The new mode is saved at once; refreshModeLine stores it in parameters first.
void cMain::_OnModeButton(wxCommandEvent& event) {
    enableForMode(event.GetId());
    refreshModeLine();
    saveSettingsNow();
}

// Compares the two fields' current texts, not the stored ones. Any difference, including an empty
// retype against a typed password, turns the retyped text red.
void cMain::colourRetypedText() {
    const bool same = retypeField->GetValue() == passwordField->GetValue();
    retypeField->SetForegroundColour(same ? *wxBLACK : wxColour(255, 0, 0));
    retypeField->Refresh();
}

// Rates the stored password, so it must run after parameters.password is updated. The score is
// clamped to the meter's 0 to 100 range, so 130 shows as 100 and a negative score as 0.
void cMain::updateMeter() {
    PasswordMeter strength;
    strength.evaluate(passwordMeterInput(parameters.password));
    strength.describe();
    meter->setValue(static_cast<int>(std::clamp<std::int64_t>(strength.score, 0, 100)));
    meter->setText(wxString::FromUTF8(strength.label));
    meter->Refresh();
}

// Clearing the retype field also clears the stored retyped text, so an empty password never leaves
// an old confirmation behind.
void cMain::passwordEmptied() {
    retypeLabel->Enable(false);
    retypeField->Enable(false);
    retypeField->Clear();
    meter->setGreyed(true);
    meter->Refresh();
    meter->Enable(false);
    parameters.passwordRetyped.clear();
}

// The stored texts follow every change of a field's text: typing, pasting with the middle button or
// the context menu, dropped text and input methods all change it, and not all of them release a key.
// The key-released handlers stay as well.
void cMain::bindPasswordField(wxTextCtrl* field) {
    field->Bind(wxEVT_KEY_UP, &cMain::_OnPasswordKeyUp, this);
    field->Bind(wxEVT_TEXT, &cMain::_OnPasswordText, this);
    // As with any SetDropTarget call, the control takes ownership of the drop target.
    field->SetDropTarget(new FieldDropTarget(*field, *this));
}

void cMain::bindRetypeField(wxTextCtrl* field) {
    field->Bind(wxEVT_KEY_UP, &cMain::_OnRetypeKeyUp, this);
    field->Bind(wxEVT_TEXT, &cMain::_OnRetypeText, this);
    field->SetDropTarget(new FieldDropTarget(*field, *this));
}

// Skip lets the field handle the key itself; this handler only resyncs the stored text.
void cMain::_OnPasswordKeyUp(wxKeyEvent& event) {
    event.Skip();
    passwordEdited();
}

void cMain::_OnPasswordText(wxCommandEvent& event) {
    event.Skip();
    passwordEdited();
}

// Stores the field's text first because updateMeter reads the stored password. An empty password
// then disables the retype field and greys the meter; any other text enables both.
void cMain::passwordEdited() {
    parameters.password = passwordField->GetValue().ToStdWstring();
    colourRetypedText();
    updateMeter();
    if (parameters.password.empty()) {
        passwordEmptied();
        return;
    }
    retypeLabel->Enable(true);
    retypeField->Enable(true);
    meter->setGreyed(false);
    meter->Refresh();
    meter->Enable(true);
}

void cMain::_OnRetypeKeyUp(wxKeyEvent& event) {
    event.Skip();
    retypeEdited();
}

void cMain::_OnRetypeText(wxCommandEvent& event) {
    event.Skip();
    retypeEdited();
}

// Only the match colour depends on the retyped text; the meter rates the first field alone.
void cMain::retypeEdited() {
    parameters.passwordRetyped = retypeField->GetValue().ToStdWstring();
    colourRetypedText();
}

// Builds a replacement with masking off when passwordHidden is set and on otherwise. It carries
// over text, tooltip, maximum length and tab position, takes the old field's sizer slot, destroys
// the old field and is bound through bindField. The caller must keep the returned pointer, since
// the old one no longer points to a live control.
wxTextCtrl* cMain::rebuildField(wxTextCtrl* field, void (cMain::*bindField)(wxTextCtrl*)) {
    // A GTK entry cannot switch masking once created, so the field is replaced by a new one.
    auto* replacement = new wxTextCtrl(field->GetParent(), field->GetId(), field->GetValue(),
                                       wxDefaultPosition, wxDefaultSize, passwordHidden ? 0 : wxTE_PASSWORD);
    replacement->SetToolTip(field->GetToolTipText());
    replacement->SetMaxLength(parameters.keyLengthBytes);
    // Placed in the tab order while the old field still exists to be placed after.
    replacement->MoveAfterInTabOrder(field);
    field->GetContainingSizer()->Replace(field, replacement);
    field->Destroy();
    replacement->Enable(true);
    replacement->Refresh();
    (this->*bindField)(replacement);
    Layout();
    return replacement;
}

// Only enabled fields are rebuilt. The retyped text is recoloured because the new control starts
// with default colours, and the eye picture is chosen from passwordHidden before it is toggled.
void cMain::_OnShowHideButton(wxCommandEvent&) {
    if (passwordField->IsEnabled()) {
        passwordField = rebuildField(passwordField, &cMain::bindPasswordField);
    }
    if (retypeField->IsEnabled()) {
        retypeField = rebuildField(retypeField, &cMain::bindRetypeField);
        colourRetypedText();
    }
    const wxBitmap eye =
        scaledArtwork(passwordHidden ? Artwork::EyeOpen : Artwork::EyeCrossed, FromDIP(wxSize(16, 16)));
    showHideButton->SetBitmapLabel(eye);
    showHideButton->SetBitmapDisabled(eye);
    passwordHidden = !passwordHidden;
}

} // namespace quillmarsh
