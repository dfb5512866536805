// What the window program says when it finds no display.
#include "app/NoDisplayMessage.h"

#include "GuiTestSupport.h"

#include <gmock/gmock.h>

namespace quillmarsh::testing {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(NoDisplayMessageTest, NamesTheDisplayAndWhatToDoInstead) {
    struct Case {
        const char* display;
        const char* wayland;
        const char* named;
    };
    const Case cases[] = {
        {nullptr, nullptr, ""},
        {"", "", ""},
        {":7", nullptr, " (cannot open DISPLAY=:7)"},
        {nullptr, "wayland-0", " (cannot open WAYLAND_DISPLAY=wayland-0)"},
        {":7", "wayland-0", " (cannot open DISPLAY=:7 or WAYLAND_DISPLAY=wayland-0)"},
    };
    for (const Case& c : cases) {
        const std::string text = noDisplayMessage(c.display, c.wayland);
        SCOPED_TRACE(text);
        EXPECT_THAT(text, HasSubstr(std::string("quillmarsh: no display found") + c.named + ".\n"));
        EXPECT_THAT(text, HasSubstr("start it from a desktop session"));
        EXPECT_THAT(text, HasSubstr("quillmarsh-cli"));
        EXPECT_THAT(text, Not(HasSubstr("GTK")));
        EXPECT_EQ(text.back(), '\n');
    }
}

} // namespace quillmarsh::testing
