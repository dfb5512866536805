#pragma once

class wxTopLevelWindow;

namespace quillmarsh {

// Shows or hides a top-level window's title bar and frame while it exists. wxWidgets keeps the style
// flags under GTK but only applies them when the window is created, so this asks GTK directly; where
// the window manager ignores the request (or there is none) the window simply keeps its frame.
void setWindowDecorated(wxTopLevelWindow& window, bool decorated);

} // namespace quillmarsh
