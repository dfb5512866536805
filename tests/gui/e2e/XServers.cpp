#include "XServers.h"

#include "XDisplay.h"
#include "XInput.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

namespace quillmarsh::e2e {

namespace {

std::filesystem::path homeFolder() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? std::filesystem::path(home) : std::filesystem::temp_directory_path();
}

} // namespace

PrivateXServer::PrivateXServer() {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return;
    }
    ChildProcess::Options options;
    // The server picks a free display number and writes it to descriptor 3.
    options.arguments = {"Xvfb",         "-displayfd", "3",   "-screen", "0",
                         "1600x1200x24", "-nolisten",  "tcp", "-noreset"};
    options.errorFile = homeFolder().parent_path() / "xvfb.log";
    options.passedDescriptor = ends[1];
    server = std::make_unique<ChildProcess>(options);
    ::close(ends[1]);
    std::string number;
    pollfd reader{ends[0], POLLIN, 0};
    while (::poll(&reader, 1, 60'000) > 0) {
        char c = 0;
        if (::read(ends[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number += c;
    }
    ::close(ends[0]);
    if (number.empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return;
    }
    displayName = ":" + number;
    setenv("DISPLAY", displayName.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XAUTHORITY");
}

WindowManager::WindowManager(XDisplay& x) : display(x) {
    ChildProcess::Options options;
    options.arguments = {"openbox", "--sm-disable"};
    options.errorFile = homeFolder() / "openbox.log";
    manager = std::make_unique<ChildProcess>(options);
    EXPECT_TRUE(waitUntil([&] { return display.windowManagerRunning(); })) << "openbox did not start";
}

WindowManager::~WindowManager() {
    manager->stop();
    waitUntil([&] { return !display.windowManagerRunning(); }, 10);
}

NestedWayland::NestedWayland(XDisplay& x) : display(x) {
    const std::filesystem::path config = homeFolder() / "weston.ini";
    writeText(config, "[core]\nidle-time=0\n"
                      "[shell]\nbackground-color=0xffff00ff\npanel-position=none\nlocking=false\n"
                      "animation=none\nclose-animation=none\nstartup-animation=none\nfocus-animation=none\n");
    ChildProcess::Options options;
    options.arguments = {"weston",
                         "--backend=x11-backend.so",
                         "--use-pixman",
                         "--width=1024",
                         "--height=768",
                         "--socket=" + socketName,
                         "--config=" + config.string(),
                         "--idle-time=0"};
    options.errorFile = homeFolder() / "weston.log";
    options.unsetVariables = {"WAYLAND_DISPLAY"};
    compositor = std::make_unique<ChildProcess>(options);
    // Its output window shows at the X screen's top left corner (there is no window manager to place
    // it), and then its background.
    const ScreenRect area{0, 0, 1024, 768};
    const bool shown = waitUntil([&] {
        return compositor->running() && display.countPixels(area, background) > area.width * area.height / 2;
    });
    EXPECT_TRUE(shown) << "weston did not start:\n" << readFile(homeFolder() / "weston.log");
    if (shown) {
        outputArea = area;
    }
}

NestedWayland::~NestedWayland() {
    compositor->stop();
}

bool NestedWayland::background(int red, int green, int blue) {
    return red > 230 && green < 25 && blue > 230;
}

std::optional<ScreenRect> NestedWayland::drawnArea() {
    // The compositor draws its pointer where the X pointer is; parked in the corner it is cut off.
    moveMouse(outputArea.right() - 1, outputArea.bottom() - 1);
    const ScreenRect inner{outputArea.x, outputArea.y, outputArea.width - 32, outputArea.height - 32};
    // Anything far from the background colour: a window's shadow only tints it.
    return display.boundingBox(
        inner, [](int red, int green, int blue) { return !(red > 180 && green < 90 && blue > 180); });
}

} // namespace quillmarsh::e2e
