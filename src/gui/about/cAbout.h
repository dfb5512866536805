#pragma once

#include "about/CheckLatestVersion.h"
#include "about/MyAboutDialog.h"
#include "about/UpdateHandOver.h"
#include "about/UpdateState.h"

#include <memory>
#include <optional>
#include <string>

class wxPaintEvent;
class wxTextUrlEvent;

namespace quillmarsh {

// The About box: version, system and processor, rights, licence and donation text, and the state of
// the update check it starts when it opens. The check runs on a thread of its own and hands its result
// over through an UpdateHandOver: the check thread only queues a call to the box, and the box detaches
// from the hand-over when it is destroyed, so a check that is still running never touches a closed
// box and closing never waits for the check.
class cAbout : public MyAboutDialog {
  public:
    explicit cAbout(wxWindow* parent, UpdateServer server = {});
    ~cAbout() override;

    // The check's state and newer version as the box has taken them over (GUI thread).
    UpdateState updateState() const { return state; }
    const std::string& remoteVersion() const { return newerVersion; }

    // The hand-over shared with the check thread.
    std::shared_ptr<UpdateHandOver> updateHandOver() const { return handOver; }

  protected:
    void onPaint(wxPaintEvent& event);
    void onLink(wxTextUrlEvent& event);

    // Opens a link of the licence text or the status line in the web browser.
    virtual void openLink(const wxString& address);

    // On the GUI thread, after the check has delivered: takes the result over and shows it.
    void takeOverResult();
    // Sets the status line and icon from the update state, unless they show it already.
    void showUpdateState();

  private:
    UpdateState state = UpdateState::Checking;
    std::string newerVersion;
    std::shared_ptr<UpdateHandOver> handOver;
    std::optional<UpdateState> shownState;
};

// The texts of the box.
wxString aboutVersionText();
wxString aboutLicenceText();
wxString updateStatusText(UpdateState state, const std::string& remoteVersion);

} // namespace quillmarsh
