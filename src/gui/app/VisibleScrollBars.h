#pragma once

class wxWindow;

namespace quillmarsh {

// Makes a scrolled control (a multi-line text field) show its scroll bars whenever its content does not
// fit, as ordinary bars beside the content. GTK otherwise draws them as overlays that appear only while
// the pointer moves over the control, so nothing tells the reader that there is more to see.
void keepScrollBarsVisible(wxWindow& scrolledControl);

} // namespace quillmarsh
