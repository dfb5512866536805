#include "XServers.h"

#include "XDisplay.h"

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

} // namespace quillmarsh::e2e
