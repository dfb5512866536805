#pragma once

namespace quillmarsh {

// Whether a modal window (a dialog, a message box, a file chooser) or a menu holds the program's input.
bool modalWindowOpen();

// Answers every open modal dialog and message box with Cancel (or its only button), as Esc would, so
// that the program can end when its session does.
void closeModalWindows();

} // namespace quillmarsh
