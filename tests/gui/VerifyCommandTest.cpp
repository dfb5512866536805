// The context menu's "Verify files..." command: the chooser is answered by the test, the job checks the
// chosen files with the password in the window's fields, the report is shown, and neither the files nor
// the window's mode change.
#include "DialogExpectations.h"
#include "MainWindowFixture.h"
#include "MessageBoxExpectation.h"
#include "app/WindowIds.h"

#include <filesystem>
#include <fstream>
#include <wx/filedlg.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace quillmarsh::testing {

namespace fs = std::filesystem;

namespace {

const wxString kChooserText = "Choose encrypted files, or a folder whose encrypted files are all checked.\n"
                              "Nothing is written: the files stay exactly as they are.";

class VerifyCommandTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        folder = fs::temp_directory_path() / "verified";
        fs::remove_all(folder);
        fs::create_directories(folder);
        window->parameters.automaticOpenLogOnError = false;
        typeInto(window->passwordField, "Secret-1");
        typeInto(window->retypeField, "Secret-1");
    }

    void TearDown() override {
        fs::remove_all(folder);
        MainWindowTest::TearDown();
    }

    void command(int id) {
        wxCommandEvent chosen(wxEVT_MENU, id);
        chosen.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(chosen);
    }

    // Two files encrypted by a drop, as the user would have made them.
    void encryptTwoFiles() {
        std::ofstream(folder / "a.txt", std::ios::binary) << "first file";
        std::ofstream(folder / "b.txt", std::ios::binary) << "second file";
        clickMode(window->encryptionButton);
        auto* files = new wxString[2]{wxString::FromUTF8((folder / "a.txt").string()),
                                      wxString::FromUTF8((folder / "b.txt").string())};
        wxDropFilesEvent drop(wxEVT_DROP_FILES, 2, files);
        drop.SetEventObject(window);
        wxTEST_DIALOG(window->GetEventHandler()->ProcessEvent(drop),
                      ExpectMessageBoxStarting("REPORT SUMMARY", "OPERATION COMPLETED!"));
    }

    // The names, sizes and modification times of the folder's files.
    std::vector<std::string> folderState() {
        std::vector<std::string> state;
        for (const auto& entry : fs::directory_iterator(folder)) {
            state.push_back(entry.path().filename().string() + " " + std::to_string(entry.file_size()) + " " +
                            std::to_string(entry.last_write_time().time_since_epoch().count()));
        }
        std::sort(state.begin(), state.end());
        return state;
    }

    std::uintmax_t encryptedBytes() {
        return fs::file_size(folder / "a.txt.aes") + fs::file_size(folder / "b.txt.aes");
    }

    fs::path folder;
};

} // namespace

TEST_F(VerifyCommandTest, VerifiesTheChosenFolderAndChangesNothing) {
    encryptTwoFiles();
    const std::vector<std::string> before = folderState();
    ASSERT_EQ(before.size(), 2U);
    const int mode = window->parameters.mainModality;

    wxTEST_DIALOG(command(ids::kVerifyFiles),
                  ExpectMessageBox("Verify files", kChooserText, wxICON_QUESTION, wxID_NO),
                  RunInModal<wxDirDialog>([&](wxDirDialog* picker) {
                      picker->SetPath(wxString::FromUTF8(folder.string()));
                      return wxID_OK;
                  }),
                  ExpectMessageBoxStarting("REPORT SUMMARY", "OPERATION COMPLETED!\n\nProcessed 2 file(s), " +
                                                                 std::to_string(encryptedBytes()) +
                                                                 " bytes\nWith 0 error(s)"));
    EXPECT_EQ(window->progressDialog, nullptr);
    EXPECT_EQ(folderState(), before);
    EXPECT_EQ(window->parameters.mainModality, mode);
    EXPECT_TRUE(window->encryptionButton->GetValue());
}

TEST_F(VerifyCommandTest, ADamagedChosenFileIsAnError) {
    encryptTwoFiles();
    const fs::path damaged = folder / "a.txt.aes";
    {
        std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(fs::file_size(damaged) - 5));
        file.put('\x7f');
    }
    const std::vector<std::string> before = folderState();

    wxTEST_DIALOG(command(ids::kVerifyFiles),
                  ExpectMessageBox("Verify files", kChooserText, wxICON_QUESTION, wxID_YES),
                  RunInModal<wxFileDialog>([&](wxFileDialog* chooser) {
                      EXPECT_TRUE(chooser->HasFlag(wxFD_MULTIPLE));
                      chooser->SetPath(wxString::FromUTF8(damaged.string()));
                      return wxID_OK;
                  }),
                  ExpectMessageBoxStarting("REPORT SUMMARY", "OPERATION COMPLETED!\n\nProcessed 1 file(s), " +
                                                                 std::to_string(fs::file_size(damaged)) +
                                                                 " bytes\nWith 1 error(s)"));
    EXPECT_EQ(folderState(), before);
}

TEST_F(VerifyCommandTest, CancellingTheChooserRunsNoJob) {
    wxTEST_DIALOG(command(ids::kVerifyFiles),
                  ExpectMessageBox("Verify files", kChooserText, wxICON_QUESTION, wxID_CANCEL));
    EXPECT_EQ(window->progressDialog, nullptr);
}

} // namespace quillmarsh::testing
