#pragma once

#include <gtest/gtest.h>

#include <wx/string.h>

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

// Handles the events queued so far, as the event loop would between two user actions.
void processPendingEvents();

// Gives every test its own home, configuration and temporary folders, so settings, logs and GTK's
// files of one test never reach another test or the real user's folders.
void useFreshHome(const std::string& testName);

} // namespace quillmarsh::testing
