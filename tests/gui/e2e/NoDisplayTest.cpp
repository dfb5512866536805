// The window program started where there is no display: it says so and what to do instead.
#include "ChildProcess.h"

#include <filesystem>
#include <gmock/gmock.h>

namespace quillmarsh::e2e {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(NoDisplayTest, TheProgramExplainsAndEndsWithAnError) {
    // A display number nothing serves.
    int unused = 900;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(unused))) {
        ++unused;
    }
    struct Case {
        const char* name;
        std::vector<std::string> unset;
        std::vector<std::string> set;
    };
    const Case cases[] = {
        {"no display named", {"DISPLAY", "WAYLAND_DISPLAY"}, {}},
        {"a display that is not there", {"WAYLAND_DISPLAY"}, {"DISPLAY=:" + std::to_string(unused)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto errors = std::filesystem::temp_directory_path() / "no-display-errors.txt";
        ChildProcess::Options options;
        options.arguments = {QUILLMARSH_PROGRAM};
        options.errorFile = errors;
        options.unsetVariables = c.unset;
        options.setVariables = c.set;
        ChildProcess program(options);
        const auto status = program.waitForExit(std::chrono::seconds(60));
        ASSERT_TRUE(status.has_value());
        EXPECT_NE(*status, 0);
        const std::string text = readFile(errors);
        EXPECT_THAT(text, HasSubstr("no display found"));
        EXPECT_THAT(text, HasSubstr("start it from a desktop session"));
        EXPECT_THAT(text, HasSubstr("quillmarsh-cli"));
        EXPECT_THAT(text, Not(HasSubstr("GTK")));
    }
}

} // namespace quillmarsh::e2e
