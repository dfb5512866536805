// The main window across a desktop session: settings written as they change, requests of later starts,
// the end of the session, the digest report and a text reader that cannot show the log.
#include "DialogExpectations.h"
#include "MainWindowFixture.h"
#include "MessageBoxExpectation.h"
#include "app/DigestReport.h"
#include "app/WindowIds.h"
#include "settings/SettingsFile.h"

#include <filesystem>
#include <fstream>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

namespace quillmarsh::testing {

namespace fs = std::filesystem;

namespace {

class SessionWindowTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        folder = fs::temp_directory_path() / "session-window";
        fs::remove_all(folder);
        fs::create_directories(folder);
        window->parameters.automaticOpenLogOnError = false;
        window->parameters.logFilename = (folder / "log.txt").string();
    }

    void TearDown() override {
        MainWindowTest::TearDown();
        fs::remove_all(folder);
    }

    static Parameters saved() {
        Parameters settings;
        EXPECT_EQ(readSettingsFrom(settingsFileLocation(), settings), std::nullopt);
        return settings;
    }

    void command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }

    fs::path write(const std::string& name, const std::string& content) {
        std::ofstream(folder / name, std::ios::binary) << content;
        return folder / name;
    }

    fs::path folder;
};

// The report box of a digest job: its text, and the digests offered beside it.
class ExpectDigestReport : public wxExpectModalBase<DigestReportDialog, ExpectDigestReport> {
  public:
    ExpectDigestReport(std::string start, std::string lines)
        : textStart(std::move(start)), digestLines(std::move(lines)) {}

  protected:
    int OnInvoked(DigestReportDialog* box) const override {
        EXPECT_EQ(box->GetCaption().utf8_string(), "REPORT SUMMARY");
        EXPECT_TRUE(box->GetMessage().StartsWith(wxString::FromUTF8(textStart)))
            << box->GetMessage().utf8_string();
        EXPECT_EQ(box->GetDetailedText().utf8_string(), digestLines);
        return wxID_OK;
    }

  private:
    std::string textStart;
    std::string digestLines;
};

} // namespace

TEST_F(SessionWindowTest, ModeZoomAndOptionsAreWrittenWhenTheyChange) {
    clickMode(window->encryptionButton);
    EXPECT_EQ(saved().mainModality, 1);
    clickMode(window->digestButton);
    EXPECT_EQ(saved().mainModality, 4);

    command(ids::kZoom);
    EXPECT_FALSE(saved().showNormal);
    command(ids::kZoom);
    EXPECT_TRUE(saved().showNormal);

    Parameters edited = window->parameters;
    edited.wipingPassCounter = 5;
    window->applyOptions(edited);
    EXPECT_EQ(saved().wipingPassCounter, 5);
    // Written whole each time, with the file of the settings beyond its layout: a temporary file renamed
    // into place leaves nothing else beside them.
    for (const auto& entry : fs::directory_iterator(settingsFileLocation().parent_path())) {
        const auto name = entry.path().filename();
        EXPECT_TRUE(name == "quillmarsh.xml" || name == "quillmarsh-extra.conf") << name;
    }
}

TEST_F(SessionWindowTest, TheEndOfTheSessionSavesTheSettingsAndClosesTheWindow) {
    clickMode(window->decryptionButton);
    fs::remove(settingsFileLocation());
    const wxWeakRef<wxWindow> ended(window);
    window->endSession();
    EXPECT_EQ(saved().mainModality, 2) << "written at once, before anything else can go wrong";
    window = nullptr; // the end of the session destroys it
    for (int i = 0; i < 20 && ended; ++i) {
        processPendingEvents();
    }
    EXPECT_FALSE(ended) << "the window is still there";
}

TEST_F(SessionWindowTest, PathsOfLaterStartsRunAsDropsInTheirOrder) {
    const fs::path first = write("first.txt", "one");
    const fs::path second = write("second.txt", "two");
    clickMode(window->digestButton);
    wxTEST_DIALOG(
        {
            window->takeRequest({{first}, ""});
            window->takeRequest({{second}, ""});
            for (int i = 0; i < 20; ++i) {
                processPendingEvents();
            }
        },
        ExpectDigestReport("OPERATION COMPLETED!\n\nProcessed 1 file(s), 3 bytes",
                           "fe05bcdcdc4928012781a5f1a2a77cbb5398e106  " + first.string() + "\n"),
        ExpectDigestReport("OPERATION COMPLETED!\n\nProcessed 1 file(s), 3 bytes",
                           "ad782ecdac770fc6eb9a62e44f90873fb97fb26b  " + second.string() + "\n"));

    // A path that cannot be read is named, as on the command line, and nothing is done.
    wxTEST_DIALOG(
        {
            window->takeRequest({{folder / "gone.txt"}, ""});
            processPendingEvents();
        },
        ExpectMessageBoxStarting("ERROR MESSAGE", "These files or folders cannot be worked on"));
}

TEST_F(SessionWindowTest, ADigestJobsReportOffersTheDigestsAsSha1sumWritesThem) {
    const fs::path a = write("a.txt", "abc");
    const fs::path b = write("b c.txt", "");
    clickMode(window->digestButton);
    const std::string lines = "a9993e364706816aba3e25717850c26c9cd0d89d  " + a.string() + "\n" +
                              "da39a3ee5e6b4b0d3255bfef95601890afd80709  " + b.string() + "\n";
    wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, new wxString[1]{wxString::FromUTF8(folder.string())});
    drop.SetEventObject(window);
    wxTEST_DIALOG(window->GetEventHandler()->ProcessEvent(drop),
                  ExpectDigestReport("OPERATION COMPLETED!\n\nProcessed 2 file(s), 3 bytes\n", lines));
}

// The report box as ShowModal() builds it, which the test hooks never reach.
class BuiltDigestReport : public DigestReportDialog {
  public:
    using DigestReportDialog::DigestReportDialog;
    void buildDetails() {
        wxDialog::Create(nullptr, wxID_ANY, GetCaption());
        auto* column = new wxBoxSizer(wxVERTICAL);
        AddMessageDialogDetails(column);
        SetSizer(column);
    }
};

wxTextCtrl* findTextField(wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* field = dynamic_cast<wxTextCtrl*>(child)) {
            return field;
        }
        if (wxTextCtrl* inside = findTextField(child)) {
            return inside;
        }
    }
    return nullptr;
}

TEST(DigestReportTest, TheDigestsCanBeSelectedAndCopiedButNotChanged) {
    const std::string lines = "0fa0  /data/a\n1b2c  /data/b c\n";
    auto* box = new BuiltDigestReport(nullptr, "OPERATION COMPLETED!", wxString::FromUTF8(lines),
                                      wxOK | wxICON_INFORMATION);
    box->buildDetails();
    wxTextCtrl* field = findTextField(box);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetValue().utf8_string(), lines);
    EXPECT_FALSE(field->IsEditable());
    EXPECT_TRUE(field->IsMultiLine());
    field->SelectAll();
    EXPECT_TRUE(field->CanCopy());
    box->Destroy();
    processPendingEvents();
}

TEST(DigestReportTest, AtMostAFewHundredDigestsAreOfferedTheRestStayInTheLog) {
    std::vector<FileOutcome> outcomes(kMaxReportedDigests + 3);
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        outcomes[i].path = "/data/f" + std::to_string(i);
        outcomes[i].digest = {0x0f, 0xa0};
        outcomes[i].kind = FileOutcome::Kind::Done;
    }
    outcomes.push_back({}); // a file the job never digested
    const std::string lines = reportedDigestLines(outcomes);
    EXPECT_EQ(lines.rfind("0fa0  /data/f0\n", 0), 0u);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), static_cast<long>(kMaxReportedDigests + 1));
    EXPECT_TRUE(lines.ends_with("(3 more in the activity log)\n")) << lines.substr(lines.size() - 80);
    EXPECT_EQ(reportedDigestLines({}), "");
}

TEST_F(SessionWindowTest, AReaderThatCannotShowTheLogIsNamedWithItsCommand) {
    const std::string log = window->parameters.logFilename;
    window->parameters.textReaderPath = (folder / "no such reader").string();
    wxTEST_DIALOG(command(ids::kOpenLog),
                  ExpectMessageBox("ERROR",
                                   "Unable to show '" + log + "'.\n\nThe command\n\n" + folder.string() +
                                       "/no such reader " + log +
                                       "\n\nfailed: No such file or directory.\n\nThe text reader is set on "
                                       "the Logging page of the settings.",
                                   wxICON_ERROR));

    // A launcher that starts but finds nothing to show the file with ends at once with a failure.
    const fs::path launcher = write("launcher.sh", "#!/bin/sh\nexit 3\n");
    fs::permissions(launcher, fs::perms::owner_all);
    window->parameters.textReaderPath = launcher.string();
    bool told = false;
    wxTEST_DIALOG(
        {
            command(ids::kOpenLog);
            for (int i = 0; i < 600 && !told; ++i) {
                wxMilliSleep(50);
                processPendingEvents();
            }
        },
        RunInModal<wxMessageDialogBase>([&](wxMessageDialogBase* box) {
            told = true;
            EXPECT_EQ(box->GetCaption(), "ERROR");
            EXPECT_TRUE(box->GetMessage().Contains(launcher.string() + " " + log)) << box->GetMessage();
            EXPECT_TRUE(box->GetMessage().Contains("failed: it ended with status 3.")) << box->GetMessage();
            return wxID_OK;
        }));
    EXPECT_TRUE(told);
}

} // namespace quillmarsh::testing
