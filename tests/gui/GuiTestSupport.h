#pragma once

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <wx/gdicmn.h>
#include <wx/string.h>

// Readable sizes and points in failure messages.
inline std::ostream& operator<<(std::ostream& out, const wxSize& size) {
    return out << size.GetWidth() << "x" << size.GetHeight();
}
inline std::ostream& operator<<(std::ostream& out, const wxPoint& point) {
    return out << "(" << point.x << ", " << point.y << ")";
}

// Modal dialogs shown inside wxTEST_DIALOG() are answered by the test; a wrong or missing one fails the
// running GoogleTest test instead of raising a wxWidgets assertion.
#include <wx/modalhook.h>
class wxTestingModalHook;
class GTestModalHook;
#define wxTEST_DIALOG_HOOK_CLASS GTestModalHook
#include <wx/testing.h>

class GTestModalHook : public wxTestingModalHook {
  public:
    GTestModalHook(const char* file, int line, const char* func) : wxTestingModalHook(file, line, func) {}

  protected:
    void ReportFailure(const wxString& message) override { ADD_FAILURE() << message.utf8_string(); }
};

namespace quillmarsh::testing {

// Runs the tests of the program in a wxWidgets application. prepareDisplay, when given, runs once
// before the toolkit starts (after a request to list the tests has been answered); false ends the run.
// A GLib or GTK critical or warning message fails the test during which it is logged.
int runGuiTests(int argc, char** argv, const std::function<bool()>& prepareDisplay = {});

// Lets modal dialogs show for real, for the tests that take pictures of them (off by default: an
// unexpected dialog fails its test).
void allowRealModalDialogs(bool allowed);

// Handles the events queued so far, as the event loop would between two user actions.
void processPendingEvents();

// Handles events until the condition holds or a second has passed; returns the condition. The X server
// answers size and position requests asynchronously, so a late answer to an earlier request may show
// for a moment before the last one arrives.
bool settlesTo(const std::function<bool()>& condition);

// Gives every test its own home, configuration and temporary folders, so settings, logs and GTK's
// files of one test never reach another test or the real user's folders.
void useFreshHome(const std::string& testName);

} // namespace quillmarsh::testing
