// The mode buttons and mode line, enabling per mode, the password fields and the show/hide button.
#include "MainWindowFixture.h"
#include "app/WindowIds.h"
#include "meter/GaugeWithText.h"

#include <wx/bmpbuttn.h>
#include <wx/generic/stattextg.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace quillmarsh::testing {

namespace {

const char* const kEncoderSummary =
    "Using encoder: aes (keylen: 256, mode: cbc), compression: zstd (level: normal), digest: sha3-512";

const wxColour kRed(255, 0, 0);

// Types characters one at a time, as a keyboard does, and returns how many the field kept.
std::size_t typeCharacters(wxTextCtrl* field, int count) {
    for (int i = 0; i < count; ++i) {
        field->AppendText("x");
    }
    return field->GetValue().length();
}

} // namespace

TEST_F(MainWindowTest, ModeLineNamesTheModeAndItsAlgorithms) {
    EXPECT_EQ(window->modeLine->GetLabel(), "Automatic mode");
    EXPECT_EQ(window->modeLine->GetToolTipText(), kEncoderSummary);

    struct Click {
        wxRadioButton* button;
        int mode;
        const char* label;
        const char* tooltip;
    };
    const Click clicks[] = {
        {window->encryptionButton, 1, "Encryption mode", kEncoderSummary},
        {window->decryptionButton, 2, "Decryption mode", ""},
        {window->digestButton, 4, "Digest mode", "Using digest: sha1"},
        {window->automaticButton, 3, "Automatic mode", kEncoderSummary},
    };
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.label);
        clickMode(click.button);
        EXPECT_EQ(window->parameters.mainModality, click.mode);
        EXPECT_EQ(window->modeLine->GetLabel(), click.label);
        EXPECT_EQ(window->modeLine->GetToolTipText(), click.tooltip);
    }
}

TEST_F(MainWindowTest, EncryptionModeReadsEncodingModeAtStartUp) {
    clickMode(window->encryptionButton);
    restart();
    EXPECT_TRUE(window->encryptionButton->GetValue());
    EXPECT_EQ(window->modeLine->GetLabel(), "Encoding mode");
    clickMode(window->encryptionButton);
    EXPECT_EQ(window->modeLine->GetLabel(), "Encryption mode");
}

TEST_F(MainWindowTest, EncoderSummaryLeavesOutCompressionWhenItIsOff) {
    Parameters edited = window->parameters;
    edited.applyCompressionBeforeEnc = false;
    edited.encryptionAlgorithm = "serpent";
    edited.keyLengthEncryption = "192";
    edited.operationMode = "ctr";
    window->applyOptions(edited);
    EXPECT_EQ(window->modeLine->GetToolTipText(),
              "Using encoder: serpent (keylen: 192, mode: ctr), digest: sha3-512");
}

// The compatible format is named by its algorithms; the modern one by its name (its cipher and key
// derivation do not follow those settings).
TEST_F(MainWindowTest, EncoderSummaryNamesTheModernFormat) {
    Parameters edited = window->parameters;
    edited.fileFormat = FileFormat::Modern;
    window->applyOptions(edited);
    EXPECT_EQ(
        window->modeLine->GetToolTipText(),
        "Using the modern file format: Argon2id, XChaCha20-Poly1305 in authenticated chunks, compression: "
        "zstd (level: normal)");
    edited.applyCompressionBeforeEnc = false;
    window->applyOptions(edited);
    EXPECT_EQ(window->modeLine->GetToolTipText(),
              "Using the modern file format: Argon2id, XChaCha20-Poly1305 in authenticated chunks");
    clickMode(window->decryptionButton); // both formats are read whatever the setting: no summary
    EXPECT_EQ(window->modeLine->GetToolTipText(), "");
}

TEST_F(MainWindowTest, DigestModeDisablesThePasswordControlsAndLeavingItRestoresThem) {
    typeInto(window->passwordField, "abc");
    clickMode(window->digestButton);
    EXPECT_FALSE(window->passwordLabel->IsEnabled());
    EXPECT_FALSE(window->passwordField->IsEnabled());
    EXPECT_FALSE(window->retypeLabel->IsEnabled());
    EXPECT_FALSE(window->retypeField->IsEnabled());
    EXPECT_FALSE(window->showHideButton->IsEnabled());
    EXPECT_FALSE(window->meter->IsEnabled());
    EXPECT_TRUE(window->meter->greyed());

    clickMode(window->decryptionButton);
    EXPECT_TRUE(window->passwordLabel->IsEnabled());
    EXPECT_TRUE(window->passwordField->IsEnabled());
    EXPECT_TRUE(window->showHideButton->IsEnabled());
    EXPECT_TRUE(window->retypeLabel->IsEnabled()) << "a password is typed";
    EXPECT_TRUE(window->retypeField->IsEnabled());
    EXPECT_TRUE(window->meter->IsEnabled());
    EXPECT_FALSE(window->meter->greyed());
}

TEST_F(MainWindowTest, LeavingDigestModeWithoutPasswordKeepsTheRetypeFieldOff) {
    clickMode(window->digestButton);
    clickMode(window->encryptionButton);
    EXPECT_TRUE(window->passwordField->IsEnabled());
    EXPECT_FALSE(window->retypeLabel->IsEnabled());
    EXPECT_FALSE(window->retypeField->IsEnabled());
}

TEST_F(MainWindowTest, StartsWithPasswordControlsOffInDigestMode) {
    clickMode(window->digestButton);
    restart();
    EXPECT_TRUE(window->digestButton->GetValue());
    EXPECT_FALSE(window->passwordField->IsEnabled());
    EXPECT_TRUE(window->meter->greyed());
}

TEST_F(MainWindowTest, RetypedTextIsRedUntilItMatches) {
    typeInto(window->passwordField, "abc");
    ASSERT_TRUE(window->retypeField->IsEnabled());
    typeInto(window->retypeField, "abd");
    EXPECT_EQ(window->retypeField->GetForegroundColour(), kRed);
    EXPECT_EQ(window->parameters.passwordRetyped, L"abd");
    typeInto(window->retypeField, "abc");
    EXPECT_EQ(window->retypeField->GetForegroundColour(), *wxBLACK);
    typeInto(window->passwordField, "abcd");
    EXPECT_EQ(window->retypeField->GetForegroundColour(), kRed) << "a password edit compares too";
    EXPECT_EQ(window->parameters.password, L"abcd");
}

TEST_F(MainWindowTest, DeletingThePasswordEmptiesAndDisablesTheRetypeField) {
    typeInto(window->passwordField, "abc");
    typeInto(window->retypeField, "abc");
    typeInto(window->passwordField, "");
    EXPECT_TRUE(window->parameters.password.empty());
    EXPECT_TRUE(window->parameters.passwordRetyped.empty());
    EXPECT_TRUE(window->retypeField->GetValue().empty());
    EXPECT_FALSE(window->retypeLabel->IsEnabled());
    EXPECT_FALSE(window->retypeField->IsEnabled());
    EXPECT_TRUE(window->meter->greyed());
    EXPECT_FALSE(window->meter->IsEnabled());
}

TEST_F(MainWindowTest, TheMeterShowsTheClampedScoreAndItsLabel) {
    EXPECT_TRUE(window->meter->IsEnabled());
    EXPECT_FALSE(window->meter->greyed());
    typeInto(window->passwordField, "aaaaaaa"); // scores below 0
    EXPECT_EQ(window->meter->value(), 0);
    EXPECT_EQ(window->meter->text(), "Very weak (7)");
    typeInto(window->passwordField, "Qx7!mZ2@pL9#wR4%tY6^vB8&kN3*hJ5("); // scores above 100
    EXPECT_EQ(window->meter->value(), 100);
    EXPECT_EQ(window->meter->text(), "Very strong (32)");
    EXPECT_TRUE(window->meter->IsEnabled());
    EXPECT_FALSE(window->meter->greyed());
}

TEST_F(MainWindowTest, FieldsTakeNoMoreCharactersThanTheKeyLength) {
    EXPECT_EQ(typeCharacters(window->passwordField, 40), 32u);
}

TEST_F(MainWindowTest, AKeyLengthChangeEmptiesTheFieldsAndSetsTheNewLimit) {
    typeInto(window->passwordField, "secret");
    typeInto(window->retypeField, "secret");
    Parameters edited = window->parameters;
    edited.keyLengthEncryption = "128";
    window->applyOptions(edited);

    EXPECT_EQ(window->parameters.keyLengthBytes, 16);
    EXPECT_TRUE(window->passwordField->GetValue().empty());
    EXPECT_TRUE(window->retypeField->GetValue().empty());
    EXPECT_TRUE(window->parameters.password.empty());
    EXPECT_TRUE(window->parameters.passwordRetyped.empty());
    EXPECT_FALSE(window->retypeField->IsEnabled());
    EXPECT_TRUE(window->meter->greyed());
    EXPECT_EQ(typeCharacters(window->passwordField, 20), 16u);
}

TEST_F(MainWindowTest, OtherOptionChangesKeepThePassword) {
    typeInto(window->passwordField, "secret");
    typeInto(window->retypeField, "secret");
    Parameters edited = window->parameters;
    edited.digestAlgorithm = "sha256";
    window->applyOptions(edited);
    EXPECT_EQ(window->passwordField->GetValue(), "secret");
    EXPECT_EQ(window->parameters.password, L"secret");
    EXPECT_EQ(window->parameters.passwordRetyped, L"secret");
    EXPECT_EQ(window->parameters.digestAlgorithm, "sha256");
}

TEST_F(MainWindowTest, ShowAndHideKeepTheTextsAndTheLimit) {
    typeInto(window->passwordField, "secret");
    typeInto(window->retypeField, "secrets");
    const wxString passwordTip = window->passwordField->GetToolTipText();

    clickShowHide();
    EXPECT_FALSE(window->passwordHidden);
    for (wxTextCtrl* field : {window->passwordField, window->retypeField}) {
        EXPECT_FALSE(field->HasFlag(wxTE_PASSWORD));
        EXPECT_TRUE(field->IsEnabled());
    }
    EXPECT_EQ(window->FindWindow(ids::kPassword), window->passwordField);
    EXPECT_EQ(window->FindWindow(ids::kRetype), window->retypeField);
    EXPECT_EQ(window->passwordField->GetValue(), "secret");
    EXPECT_EQ(window->retypeField->GetValue(), "secrets");
    EXPECT_EQ(window->passwordField->GetToolTipText(), passwordTip);
    EXPECT_EQ(window->retypeField->GetForegroundColour(), kRed);

    clickShowHide();
    EXPECT_TRUE(window->passwordHidden);
    EXPECT_TRUE(window->passwordField->HasFlag(wxTE_PASSWORD));
    EXPECT_TRUE(window->retypeField->HasFlag(wxTE_PASSWORD));
    EXPECT_EQ(window->passwordField->GetValue(), "secret");
    EXPECT_EQ(typeCharacters(window->passwordField, 40), 32u);
    EXPECT_EQ(typeCharacters(window->retypeField, 40), 32u);
}

TEST_F(MainWindowTest, RebuiltFieldsStillReportTheirEdits) {
    clickShowHide();
    typeInto(window->passwordField, "visible");
    EXPECT_EQ(window->parameters.password, L"visible");
    ASSERT_TRUE(window->retypeField->IsEnabled());
    typeInto(window->retypeField, "visible");
    EXPECT_EQ(window->parameters.passwordRetyped, L"visible");
    EXPECT_EQ(window->retypeField->GetForegroundColour(), *wxBLACK);
}

TEST_F(MainWindowTest, ADisabledFieldKeepsItsMasking) {
    clickShowHide(); // the re-type field is disabled: no password yet
    EXPECT_FALSE(window->passwordField->HasFlag(wxTE_PASSWORD));
    EXPECT_TRUE(window->retypeField->HasFlag(wxTE_PASSWORD));
}

// A paste with the middle button or the context menu, dropped text and an input method change a field's
// text without any key release: the stored texts, the colour and the meter follow all the same.
TEST_F(MainWindowTest, TextChangedWithoutAKeyIsThePasswordOfTheJob) {
    typeInto(window->passwordField, "alpha");
    typeInto(window->retypeField, "alpha");
    ASSERT_EQ(window->retypeField->GetForegroundColour(), *wxBLACK);

    window->passwordField->SetInsertionPointEnd();
    window->passwordField->WriteText("beta"); // as a paste inserts it
    EXPECT_EQ(window->parameters.password, L"alphabeta");
    EXPECT_EQ(window->retypeField->GetForegroundColour(), kRed);
    EXPECT_TRUE(window->meter->text().EndsWith("(9)")) << window->meter->text();

    window->retypeField->AppendText("beta");
    EXPECT_EQ(window->parameters.passwordRetyped, L"alphabeta");
    EXPECT_EQ(window->retypeField->GetForegroundColour(), *wxBLACK);

    window->passwordField->Remove(0, 9); // cutting everything empties the re-type field, as deleting does
    EXPECT_TRUE(window->parameters.password.empty());
    EXPECT_TRUE(window->parameters.passwordRetyped.empty());
    EXPECT_FALSE(window->retypeField->IsEnabled());
    EXPECT_TRUE(window->meter->greyed());
}

TEST_F(MainWindowTest, RebuiltFieldsFollowTextChangesToo) {
    typeInto(window->passwordField, "alpha");
    clickShowHide();
    window->passwordField->AppendText("beta");
    window->retypeField->AppendText("alphabeta");
    EXPECT_EQ(window->parameters.password, L"alphabeta");
    EXPECT_EQ(window->parameters.passwordRetyped, L"alphabeta");
    EXPECT_EQ(window->retypeField->GetForegroundColour(), *wxBLACK);
}

} // namespace quillmarsh::testing
