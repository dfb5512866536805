// The About box: its texts, the update status per state, the links, and a box closed while the check
// still waits for the server.
#include "DialogExpectations.h"
#include "LocalUpdateServer.h"
#include "ProductInfo.h"
#include "about/cAbout.h"
#include "app/WindowIds.h"
#include "platform/ProcessorDescription.h"
#include "platform/ProcessorFeatures.h"
#include "platform/SystemInfo.h"

#include <chrono>
#include <memory>
#include <thread>
#include <vector>
#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace quillmarsh::testing {

namespace {

using namespace std::chrono_literals;

const wxColour kDarkRed(160, 0, 0);

// The box with its protected parts opened up, and links recorded instead of opened.
class TestableAbout : public cAbout {
  public:
    using cAbout::cAbout;
    using cAbout::showUpdateState;
    using cAbout::statusIcon;
    using cAbout::statusLine;

    std::vector<wxString> opened;

  protected:
    void openLink(const wxString& address) override { opened.push_back(address); }
};

class AboutBoxTest : public ::testing::Test {
  protected:
    void SetUp() override { useFreshHome(::testing::UnitTest::GetInstance()->current_test_info()->name()); }

    // Waits until the box's check has ended and the box has taken its result over (the check queues
    // the take-over right after it has delivered).
    void waitForResult(TestableAbout& box) {
        ASSERT_TRUE(box.updateHandOver()->waitUntilFinished(20s));
        for (int i = 0; i < 2000 && box.updateState() == UpdateState::Checking; ++i) {
            processPendingEvents();
            std::this_thread::sleep_for(5ms);
        }
    }

    template <class T> T* control(wxWindow* box, int id) {
        T* found = dynamic_cast<T*>(box->FindWindow(id));
        EXPECT_NE(found, nullptr) << id;
        return found;
    }
};

} // namespace

TEST_F(AboutBoxTest, LayoutAndTexts) {
    RefusingPort noServer;
    TestableAbout box(nullptr, noServer.endpoint());
    EXPECT_EQ(box.GetId(), ids::kAboutDialog);
    EXPECT_EQ(box.GetTitle(), "About Quillmarsh");
    EXPECT_TRUE(box.HasFlag(wxSTAY_ON_TOP));
    EXPECT_TRUE(box.HasFlag(wxCLOSE_BOX));
    EXPECT_FALSE(box.HasFlag(wxRESIZE_BORDER));
    // The width is fixed; the height is the box's usual one or more, as the licence text needs.
    EXPECT_EQ(box.GetClientSize().GetWidth(), box.FromDIP(468));
    EXPECT_GE(box.GetClientSize().GetHeight(), box.FromDIP(455));

    EXPECT_EQ(control<wxStaticBitmap>(&box, ids::about::kLogo)->GetBitmap().GetSize(),
              box.FromDIP(wxSize(450, 84)));
    auto* version = control<wxStaticText>(&box, ids::about::kVersion);
    EXPECT_EQ(version->GetLabel(), "Version 1.1.2  build Oct 20 2024  (Release x64 edition)");
    EXPECT_TRUE(version->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
    // Texts too long for the box are wrapped at a blank.
    const auto unwrapped = [&](int id) {
        wxString text = control<wxStaticText>(&box, id)->GetLabel();
        text.Replace("\n", " ");
        return text.utf8_string();
    };
    EXPECT_EQ(unwrapped(ids::about::kSystem), "Running on " + operatingSystemDescription());
    ProcessorFeatures features;
    probeProcessorFeatures(features);
    EXPECT_EQ(unwrapped(ids::about::kProcessor), processorDescription(features));
    EXPECT_FALSE(control<wxStaticText>(&box, ids::about::kRights)->GetLabel().empty());
    auto* site = control<wxHyperlinkCtrl>(&box, ids::about::kWebSite);
    EXPECT_EQ(site->GetURL(), kWebSite);
    EXPECT_EQ(site->GetLabel(), kWebSite);
    EXPECT_EQ(control<wxStaticText>(&box, ids::about::kLicenceTitle)->GetLabel(), "License  Information:");

    auto* licence = control<wxTextCtrl>(&box, ids::about::kLicence);
    for (const long style : {wxTE_MULTILINE, wxTE_READONLY, wxTE_AUTO_URL, wxTE_WORDWRAP}) {
        EXPECT_TRUE(licence->HasFlag(style)) << style;
    }
    EXPECT_FALSE(licence->HasFlag(wxTE_CHARWRAP)) << "words are never broken";
    EXPECT_TRUE(licence->GetValue().Contains(kDonationPage));
    EXPECT_EQ(licence->GetInsertionPoint(), 0);

    auto* status = control<wxTextCtrl>(&box, ids::about::kStatus);
    for (const long style : {wxTE_MULTILINE, wxTE_READONLY, wxTE_AUTO_URL, wxTE_NO_VSCROLL}) {
        EXPECT_TRUE(status->HasFlag(style)) << style;
    }
    // Before the first paint the status line shows the text set during construction.
    EXPECT_EQ(status->GetValue(), "Try to looking for new version. Waiting for suitable connection...");
    EXPECT_EQ(control<wxButton>(&box, wxID_OK)->GetLabel(), "OK");
    EXPECT_EQ(box.updateState(), UpdateState::Checking);
    waitForResult(box);
}

TEST_F(AboutBoxTest, StatusWhileChecking) {
    LocalUpdateServer server(std::nullopt);
    TestableAbout box(nullptr, server.endpoint());
    box.showUpdateState(); // what every repaint does
    EXPECT_EQ(box.statusLine->GetValue(), "Checking new release. Please wait...");
    EXPECT_EQ(box.statusLine->GetForegroundColour(), kDarkRed);
    EXPECT_EQ(box.statusIcon->GetBitmap().GetSize(), box.FromDIP(wxSize(12, 12)));
    server.release();
    waitForResult(box);
}

TEST_F(AboutBoxTest, StatusPerResultOfTheCheck) {
    const struct {
        const char* answer; // nullptr: no server at all
        UpdateState state;
        const char* version;
        wxString status;
        wxColour colour;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\n\r\n<version>1.2.0</version>\r\n", UpdateState::NewerAvailable, "1.2.0",
         wxString("A new version of Quillmarsh is available (1.2.0).\nGet here ") + kDownloadPage, *wxBLACK},
        {"HTTP/1.1 200 OK\r\n\r\n<version>1.1.2</version>\r\n", UpdateState::UpToDate, "",
         "This version of Quillmarsh Pro is updated.", *wxBLACK},
        {nullptr, UpdateState::Failed, "", "Unable to check for updating. Internet is down. Try later...",
         kDarkRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer != nullptr ? c.answer : "no server");
        std::unique_ptr<LocalUpdateServer> server;
        RefusingPort noServer;
        UpdateServer endpoint = noServer.endpoint();
        if (c.answer != nullptr) {
            server = std::make_unique<LocalUpdateServer>(std::string(c.answer));
            endpoint = server->endpoint();
        }
        TestableAbout box(nullptr, endpoint);
        box.showUpdateState();
        waitForResult(box);
        EXPECT_EQ(box.updateState(), c.state);
        EXPECT_EQ(box.remoteVersion(), c.version);
        EXPECT_EQ(box.statusLine->GetValue(), c.status);
        EXPECT_EQ(box.statusLine->GetForegroundColour(), c.colour);
        EXPECT_TRUE(box.statusIcon->GetBitmap().IsOk());
    }
}

TEST_F(AboutBoxTest, LinksOpenOncePerClick) {
    RefusingPort noServer;
    TestableAbout box(nullptr, noServer.endpoint());
    auto* licence = control<wxTextCtrl>(&box, ids::about::kLicence);
    const long start = licence->GetValue().Find(kDonationPage);
    ASSERT_NE(start, wxNOT_FOUND);
    const long end = start + static_cast<long>(wxString(kDonationPage).length());
    for (const wxEventType type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent mouse(type);
        wxTextUrlEvent link(ids::about::kLicence, mouse, start, end);
        link.SetEventObject(licence);
        licence->GetEventHandler()->ProcessEvent(link);
    }
    ASSERT_EQ(box.opened.size(), 1u);
    EXPECT_EQ(box.opened[0], kDonationPage);
    waitForResult(box);
}

TEST_F(AboutBoxTest, ClosedWhileTheServerSaysNothingClosesAtOnceAndIsNeverTouchedAgain) {
    LocalUpdateServer server(std::nullopt);
    std::shared_ptr<UpdateHandOver> handOver;
    {
        cAbout box(nullptr, server.endpoint(10s));
        handOver = box.updateHandOver();
        ASSERT_TRUE(server.requestArrived(10s)); // the check now waits for an answer
        wxTEST_DIALOG(box.ShowModal(), RunInModal<cAbout>([](cAbout*) { return wxID_CANCEL; }));
    }
    // The box is gone and the check has not ended: closing did not wait for it.
    EXPECT_FALSE(handOver->waitUntilFinished(0ms));

    // The server hangs up; the check ends, and its result is dropped instead of reaching the box.
    server.release();
    ASSERT_TRUE(handOver->waitUntilFinished(20s));
    processPendingEvents();
    EXPECT_EQ(handOver->result().state, UpdateState::Checking);
    // The check's thread lets go of the hand-over as its last act.
    for (int i = 0; i < 2000 && handOver.use_count() > 1; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(handOver.use_count(), 1);
}

} // namespace quillmarsh::testing
