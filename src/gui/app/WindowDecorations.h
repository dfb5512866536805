#pragma once

#include <functional>

class wxTopLevelWindow;
class wxSize;

namespace quillmarsh {

// What a window asks of the window manager: the parts of the frame it shows (WindowHints::k*Decor*)
// and what the user may do to it (WindowHints::k*Function*), with the values of the Motif hints.
struct WindowHints {
    static constexpr unsigned kBorderDecor = 1u << 1;
    static constexpr unsigned kResizeDecor = 1u << 2;
    static constexpr unsigned kTitleDecor = 1u << 3;
    static constexpr unsigned kMenuDecor = 1u << 4;
    static constexpr unsigned kMinimizeDecor = 1u << 5;
    static constexpr unsigned kMaximizeDecor = 1u << 6;
    static constexpr unsigned kResizeFunction = 1u << 1;
    static constexpr unsigned kMoveFunction = 1u << 2;
    static constexpr unsigned kMinimizeFunction = 1u << 3;
    static constexpr unsigned kMaximizeFunction = 1u << 4;
    static constexpr unsigned kCloseFunction = 1u << 5;

    unsigned decorations = 0;
    unsigned functions = 0;
};

// The hints for a window of the given wxWidgets style, as wxWidgets gives them to a window it creates:
// a caption, a system menu, minimise and maximise boxes and a resize border each ask for their part of
// the frame; moving is always allowed, closing with a close box, resizing with a resize border.
WindowHints windowHintsForStyle(long style);

// Shows or hides a top-level window's title bar and frame while it exists. wxWidgets keeps the style
// flags under GTK but only applies them when the window is created, so this asks GTK directly. Shown
// again, the frame has exactly the parts of the window's current style (GTK alone would ask for every
// decoration). Where the window manager ignores the request (or there is none) nothing changes.
void setWindowDecorated(wxTopLevelWindow& window, bool decorated);

// Gives the window this client size after setWindowDecorated, where GTK draws the title bar itself
// (Wayland). wxWidgets would go on counting the old title bar and shadow in the window's size, so that
// a zoom out and in grows the window and GTK complains of sizes below zero; here the size is asked of
// GTK directly, one turn of the event loop later, once GTK has taken in the change of decorations.
// then runs after that.
void resizeClientAfterDecorationChange(wxTopLevelWindow& window, const wxSize& clientSize,
                                       std::function<void()> then = {});

} // namespace quillmarsh
