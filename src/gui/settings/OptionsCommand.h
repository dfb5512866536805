#pragma once

namespace quillmarsh {

class cMain;

// The main window's "Settings" command: the options dialog runs modally on a copy of the window's
// settings, and the window takes the copy over only when the dialog ends with OK.
void runOptionsDialog(cMain& window);

} // namespace quillmarsh
