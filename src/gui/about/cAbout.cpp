#include "about/cAbout.h"

#include "ProductInfo.h"
#include "about/AboutArtwork.h"
#include "app/Artwork.h"
#include "platform/ProcessorDescription.h"
#include "platform/ProcessorFeatures.h"
#include "platform/SystemInfo.h"

#include <utility>
#include <wx/log.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace quillmarsh {

namespace {

const wxColour kWaitingColour(160, 0, 0);

} // namespace

wxString aboutVersionText() {
    return wxString("Version ") + kVersion + "  build Oct 20 2024  (Release x64 edition)";
}

wxString aboutLicenceText() {
    return _("Quillmarsh is free for personal use on your own computer. It comes without any warranty: keep "
             "copies of the files you cannot afford to lose, and remember your passwords, as nobody can open "
             "an encrypted file without its password.\n\n"
             "The libraries Quillmarsh is built on keep their own licences; \"Copyright\" in the main "
             "window's menu lists them.\n\n"
             "Quillmarsh is made in its developers' spare time. If it is useful to you, please consider a "
             "donation: ") +
           kDonationPage + _(" - thank you!\n\nNews, help and new releases: ") + kWebSite;
}

wxString updateStatusText(UpdateState state, const std::string& remoteVersion) {
    switch (state) {
    case UpdateState::Checking:
        break;
    case UpdateState::Failed:
        return _("Unable to check for updating. Internet is down. Try later...");
    case UpdateState::NewerAvailable:
        return _("A new version of Quillmarsh is available (") + wxString::FromUTF8(remoteVersion) +
               _(").\nGet here ") + kDownloadPage;
    case UpdateState::UpToDate:
        return _("This version of Quillmarsh Pro is updated.");
    }
    return _("Checking new release. Please wait...");
}

cAbout::cAbout(wxWindow* parent, UpdateServer server) : MyAboutDialog(parent) {
    versionText->SetLabel(aboutVersionText());
    systemText->SetLabel(_("Running on ") + wxString::FromUTF8(operatingSystemDescription()));
    ProcessorFeatures features;
    probeProcessorFeatures(features);
    processorText->SetLabel(wxString::FromUTF8(processorDescription(features)));
    Bind(wxEVT_PAINT, &cAbout::onPaint, this);
    Bind(wxEVT_TEXT_URL, &cAbout::onLink, this);
    statusLine->ChangeValue(_("Try to looking for new version. Waiting for suitable connection..."));

    // Runs on the check thread: it only queues the take-over for the GUI thread. After detach() in
    // the destructor it is never called again.
    handOver = std::make_shared<UpdateHandOver>([this] { CallAfter(&cAbout::takeOverResult); });
    startUpdateCheck(handOver, std::move(server));

    licenceText->ChangeValue(aboutLicenceText());
    licenceText->SetInsertionPoint(0);
    fitToTexts();
}

cAbout::~cAbout() {
    handOver->detach();
}

void cAbout::onPaint(wxPaintEvent& event) {
    showUpdateState();
    event.Skip();
}

void cAbout::onLink(wxTextUrlEvent& event) {
    // One click opens the link once: on the release of the left button. Moving over a link, and the
    // other halves of a click, do nothing.
    if (!event.GetMouseEvent().LeftUp()) {
        return;
    }
    const auto* text = dynamic_cast<wxTextCtrl*>(event.GetEventObject());
    if (text != nullptr) {
        openLink(text->GetRange(event.GetURLStart(), event.GetURLEnd()));
    }
}

void cAbout::openLink(const wxString& address) {
    wxBusyCursor busy;
    wxLogNull quiet; // no browser is not reported
    wxLaunchDefaultBrowser(address);
}

void cAbout::takeOverResult() {
    const UpdateResult result = handOver->result();
    state = result.state;
    newerVersion = result.remoteVersion;
    showUpdateState();
    Refresh();
}

void cAbout::showUpdateState() {
    if (shownState == state) {
        return;
    }
    shownState = state;
    const bool waitingOrFailed = state == UpdateState::Checking || state == UpdateState::Failed;
    statusLine->SetForegroundColour(waitingOrFailed ? kWaitingColour : *wxBLACK);
    // The colour is the control's; as a style of the inserted text it would hide the link's own.
    statusLine->SetDefaultStyle(wxTextAttr());
    statusLine->ChangeValue(updateStatusText(state, newerVersion));
    statusLine->Refresh();
    statusIcon->SetBitmap(scaledImage(loadStatusPicture(state), FromDIP(wxSize(12, 12))));
}

} // namespace quillmarsh
