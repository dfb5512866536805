// Whole jobs started by dropping files on the main window, with their boxes answered by the test.
#include "MainWindowFixture.h"
#include "MessageBoxExpectation.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <wx/progdlg.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

namespace quillmarsh::testing {

namespace fs = std::filesystem;

namespace {

class JobDropTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        folder = fs::temp_directory_path() / "dropped";
        fs::remove_all(folder);
        fs::create_directories(folder);
        window->parameters.automaticOpenLogOnError = false;
    }

    void TearDown() override {
        fs::remove_all(folder);
        MainWindowTest::TearDown();
    }

    void write(const std::string& name, const std::string& content) {
        std::ofstream(folder / name, std::ios::binary) << content;
    }

    std::string read(const std::string& name) {
        std::ifstream in(folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    void drop(const std::vector<fs::path>& paths) {
        auto* files = new wxString[paths.size()];
        for (std::size_t i = 0; i < paths.size(); ++i) {
            files[i] = wxString::FromUTF8(paths[i].string());
        }
        wxDropFilesEvent event(wxEVT_DROP_FILES, static_cast<int>(paths.size()), files);
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }

    void typePassword(const wxString& password) {
        typeInto(window->passwordField, password);
        typeInto(window->retypeField, password);
    }

    std::vector<std::string> names() {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path folder;
};

} // namespace

TEST_F(JobDropTest, DigestOfADroppedFolder) {
    write("a.txt", "abc");
    write("b.txt", "12345");
    clickMode(window->digestButton);
    wxTEST_DIALOG(drop({folder}),
                  ExpectMessageBoxStarting("REPORT SUMMARY",
                                           "OPERATION COMPLETED!\n\nProcessed 2 file(s), 8 bytes\n"
                                           "With 0 error(s), 0 warning(s), 0 break(s)\n"));
    EXPECT_EQ(window->progressDialog, nullptr);
    EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(JobDropTest, EncryptThenDecryptDroppedFiles) {
    write("a.txt", "first file");
    write("b.txt", "second file");
    typePassword("Secret-1");
    clickMode(window->encryptionButton);
    wxTEST_DIALOG(drop({folder / "a.txt", folder / "b.txt"}),
                  ExpectMessageBoxStarting("REPORT SUMMARY",
                                           "OPERATION COMPLETED!\n\nProcessed 2 file(s), 21 bytes\n"
                                           "With 0 error(s)"));
    EXPECT_EQ(names(), (std::vector<std::string>{"a.txt.aes", "b.txt.aes"}));

    clickMode(window->decryptionButton);
    wxTEST_DIALOG(drop({folder / "a.txt.aes", folder / "b.txt.aes"}),
                  ExpectMessageBoxStarting("REPORT SUMMARY", "OPERATION COMPLETED!\n\nProcessed 2 file(s)"));
    EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(read("a.txt"), "first file");
    EXPECT_EQ(read("b.txt"), "second file");
}

TEST_F(JobDropTest, PasswordsThatDoNotMatchRefuseTheJob) {
    write("a.txt", "abc");
    typeInto(window->passwordField, "one");
    typeInto(window->retypeField, "two");
    clickMode(window->encryptionButton);
    wxTEST_DIALOG(drop({folder / "a.txt"}),
                  ExpectMessageBox("ERROR MESSAGE",
                                   "Passwords are empty or don't match each other.\nPlease re-type them...",
                                   wxICON_ERROR));
    EXPECT_EQ(names(), std::vector<std::string>{"a.txt"});
}

TEST_F(JobDropTest, CancellingTheProgressDialogBreaksTheJob) {
    // Large and slow enough (bzip2 at its best level) that the job is still running when the test cancels.
    {
        std::ofstream big(folder / "big.bin", std::ios::binary);
        std::mt19937 generator(3);
        std::vector<char> chunk(1 << 20);
        for (int mib = 0; mib < 96; ++mib) {
            for (auto& c : chunk) {
                c = static_cast<char>(generator());
            }
            big.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        }
    }
    window->parameters.algorithmCompression = "bzip2";
    window->parameters.levelCompression = "best";
    window->parameters.resolve();
    typePassword("Secret-1");
    clickMode(window->encryptionButton);

    // Clicks Cancel once the progress dialog shows some progress; timer events arrive during the job's
    // safe yields.
    wxTimer canceller;
    bool cancelled = false;
    canceller.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxProgressDialog* dialog = window->progressDialog.get();
        if (cancelled || dialog == nullptr || window->progressDone <= 0.0) {
            return;
        }
        wxWindow* cancel = dialog->FindWindow(wxID_CANCEL);
        wxCommandEvent clicked(wxEVT_BUTTON, wxID_CANCEL);
        clicked.SetEventObject(cancel);
        cancel->GetEventHandler()->ProcessEvent(clicked);
        cancelled = true;
    });
    canceller.Start(20);
    wxTEST_DIALOG(drop({folder / "big.bin"}), ExpectMessageBoxStarting("REPORT SUMMARY", "USER BREAK!\n\n"));
    canceller.Stop();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(names(), std::vector<std::string>{"big.bin"});
    EXPECT_EQ(fs::file_size(folder / "big.bin"), 96u << 20);
}

// A pipe or a device among the dropped paths refuses the job before anything is touched, and the box
// names each of them.
TEST_F(JobDropTest, APipeOrADeviceAmongTheDroppedPathsIsNamedAndNothingIsTouched) {
    write("a.txt", "abc");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    typePassword("Secret-1");
    clickMode(window->encryptionButton);
    wxTEST_DIALOG(drop({folder / "a.txt", folder / "pipe", "/dev/null"}),
                  ExpectMessageBox("ERROR MESSAGE",
                                   "These files or folders cannot be worked on, so nothing was done:\n\n" +
                                       (folder / "pipe").string() + ": not a regular file or folder\n" +
                                       "/dev/null: not a regular file or folder\n",
                                   wxICON_ERROR));
    EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "pipe"}));
    EXPECT_EQ(read("a.txt"), "abc");
}

// The user's Cancel that comes as the progress dialog closes, when every file is already done, stops
// nothing: the report is the done report.
TEST_F(JobDropTest, ACancelThatComesWhenEveryFileIsDoneIsNoBreak) {
    class LateCancel : public TestableMain {
      public:
        void closeProgress() override {
            TestableMain::closeProgress();
            breakRequested = true;
        }
    };
    window->Destroy();
    processPendingEvents();
    window = new LateCancel();
    window->parameters.automaticOpenLogOnError = false;
    write("a.txt", "abc");
    clickMode(window->digestButton);
    wxTEST_DIALOG(drop({folder}), ExpectMessageBoxStarting("REPORT SUMMARY", "OPERATION COMPLETED!\n\n"));
}

} // namespace quillmarsh::testing
