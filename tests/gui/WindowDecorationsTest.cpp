// The frame a window asks the window manager for, per wxWidgets style.
#include "app/WindowDecorations.h"

#include "GuiTestSupport.h"

#include <wx/toplevel.h>

namespace quillmarsh::testing {

TEST(WindowDecorationsTest, HintsFollowTheStyle) {
    using H = WindowHints;
    struct Case {
        const char* name;
        long style;
        unsigned decorations;
        unsigned functions;
    };
    const Case cases[] = {
        {"the main window zoomed in: caption, system menu, close box, not resizable", wxDEFAULT_DIALOG_STYLE,
         H::kBorderDecor | H::kTitleDecor | H::kMenuDecor, H::kMoveFunction | H::kCloseFunction},
        {"the main window zoomed out: borderless", wxBORDER_NONE, 0, H::kMoveFunction},
        {"borderless on top", wxBORDER_NONE | wxSTAY_ON_TOP, 0, H::kMoveFunction},
        {"a simple border has no frame", wxSIMPLE_BORDER | wxCAPTION, 0, H::kMoveFunction},
        {"a full frame", wxDEFAULT_FRAME_STYLE,
         H::kBorderDecor | H::kTitleDecor | H::kMenuDecor | H::kMinimizeDecor | H::kMaximizeDecor |
             H::kResizeDecor,
         H::kMoveFunction | H::kCloseFunction | H::kMinimizeFunction | H::kMaximizeFunction |
             H::kResizeFunction},
        {"a resizable dialog", wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
         H::kBorderDecor | H::kTitleDecor | H::kMenuDecor | H::kResizeDecor,
         H::kMoveFunction | H::kCloseFunction | H::kResizeFunction},
        {"a caption without close box", wxCAPTION, H::kBorderDecor | H::kTitleDecor, H::kMoveFunction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowHints hints = windowHintsForStyle(c.style);
        EXPECT_EQ(hints.decorations, c.decorations);
        EXPECT_EQ(hints.functions, c.functions);
    }
}

} // namespace quillmarsh::testing
