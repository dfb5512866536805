#pragma once

#include <string>

class wxTopLevelWindow;

namespace quillmarsh {

// Brings the window to the front for a later start of the program: un-minimised, raised and given the
// focus. activationToken is the later start's startup notification id (X11) or activation token
// (Wayland); with it the desktop lets the window take the focus from the program the user started it in.
void presentWindow(wxTopLevelWindow& window, const std::string& activationToken);

// Hands a move of the window with the pressed mouse button to the window manager or compositor, from
// the event being handled; on Wayland the only way a window can move. False when the toolkit could not.
bool beginCompositorMove(wxTopLevelWindow& window, int button, int screenX, int screenY);

} // namespace quillmarsh
