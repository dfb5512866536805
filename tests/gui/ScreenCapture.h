#pragma once

#include <wx/string.h>
#include <wx/window.h>

namespace quillmarsh::testing {

// The folder named by QUILLMARSH_SCREENSHOT_DIR, or null: the picture-taking tests skip without it.
const char* screenshotFolder();

// Lets the window draw itself in its active colours, then copies its part of the screen (and a margin)
// into file with ImageMagick.
void captureWindow(wxWindow* window, const wxString& file);

// The whole screen, cut down to what is drawn on it (Xvfb's empty screen is black).
void captureScreen(const wxString& file);

} // namespace quillmarsh::testing
