#pragma once

class wxWindow;

namespace quillmarsh {

// The main window's "About" command: the About box, modal, destroyed when it is closed. A check still
// running then never touches it.
void runAboutBox(wxWindow* parent);

} // namespace quillmarsh
