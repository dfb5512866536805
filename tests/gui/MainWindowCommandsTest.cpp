// The main window's "Settings" and "About" commands: the dialogs open on the window, and accepted
// options are applied to it.
#include "DialogExpectations.h"
#include "MainWindowFixture.h"
#include "OptionsDriver.h"
#include "about/cAbout.h"
#include "app/WindowIds.h"
#include "settings/SettingsXml.h"
#include "settings/cConfig.h"

#include <chrono>
#include <functional>
#include <wx/textctrl.h>

namespace quillmarsh::testing {

namespace {

using namespace std::chrono_literals;
using namespace ids::options;

class MainWindowCommandsTest : public MainWindowTest {
  protected:
    void command(int id) {
        wxCommandEvent chosen(wxEVT_MENU, id);
        chosen.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(chosen);
    }

    void typePasswords() {
        typeInto(window->passwordField, "Marsh-quill 42");
        typeInto(window->retypeField, "Marsh-quill 42");
        ASSERT_EQ(window->parameters.password, L"Marsh-quill 42");
    }

    // Runs the Settings command with the user's part played by actions.
    void runOptions(const std::function<int(OptionsDriver&)>& actions) {
        wxTEST_DIALOG(command(ids::kSettings), RunInModal<cConfig>([&](cConfig* dialog) {
                          EXPECT_EQ(dialog->GetParent(), window);
                          OptionsDriver driver(dialog);
                          return actions(driver);
                      }));
    }
};

} // namespace

TEST_F(MainWindowCommandsTest, NewKeyLengthEmptiesThePasswordFields) {
    typePasswords();
    runOptions([](OptionsDriver& driver) {
        driver.select("General");
        driver.choose(kKeyLength, "128");
        return driver.ok();
    });
    EXPECT_EQ(window->parameters.keyLengthEncryption, "128");
    EXPECT_EQ(window->parameters.keyLengthBytes, 16);
    EXPECT_TRUE(window->passwordField->GetValue().empty());
    EXPECT_TRUE(window->retypeField->GetValue().empty());
    EXPECT_TRUE(window->parameters.password.empty());
    EXPECT_TRUE(window->parameters.passwordRetyped.empty());
    EXPECT_FALSE(window->retypeField->IsThisEnabled());
}

TEST_F(MainWindowCommandsTest, OtherOptionsKeepThePasswordAndAreApplied) {
    typePasswords();
    runOptions([](OptionsDriver& driver) {
        driver.select("General");
        driver.choose(kCipher, "serpent");
        driver.select("Miscellaneus");
        driver.setCheck(kStayOnTop, false);
        return driver.ok();
    });
    EXPECT_EQ(window->parameters.password, L"Marsh-quill 42");
    EXPECT_EQ(window->passwordField->GetValue(), "Marsh-quill 42");
    EXPECT_EQ(window->parameters.encryptionAlgorithm, "serpent");
    EXPECT_EQ(window->parameters.cipherId, kCipherSerpent); // resolved
    EXPECT_FALSE(window->parameters.alwaysStayOnTop);
    EXPECT_FALSE(window->HasFlag(wxSTAY_ON_TOP));
}

TEST_F(MainWindowCommandsTest, CancelDropsTheCopy) {
    typePasswords();
    const std::string before = writeSettingsXml(window->parameters);
    runOptions([](OptionsDriver& driver) {
        driver.select("General");
        driver.choose(kKeyLength, "128");
        driver.choose(kMode, "ctr");
        driver.select("Searching");
        driver.setCheck(kRecursive, false);
        return driver.cancel();
    });
    EXPECT_EQ(writeSettingsXml(window->parameters), before);
    EXPECT_EQ(window->parameters.password, L"Marsh-quill 42");
    EXPECT_EQ(window->passwordField->GetValue(), "Marsh-quill 42");
}

TEST_F(MainWindowCommandsTest, AboutOpensOnTheMainWindow) {
    std::shared_ptr<UpdateHandOver> handOver;
    wxTEST_DIALOG(command(ids::kAbout), RunInModal<cAbout>([&](cAbout* box) {
                      EXPECT_EQ(box->GetParent(), window);
                      handOver = box->updateHandOver();
                      return wxID_OK;
                  }));
    ASSERT_NE(handOver, nullptr);
    // The check against the maker's server (unreachable here) ends on its own.
    EXPECT_TRUE(handOver->waitUntilFinished(30s));
    processPendingEvents();
}

} // namespace quillmarsh::testing
