#pragma once

#include "ChildProcess.h"
#include "XDisplay.h"

#include <memory>
#include <optional>
#include <string>

namespace quillmarsh::e2e {

// An X server of the test program's own (Xvfb, 1600 x 1200, 24 bits), so the tests neither see nor
// disturb any other windows, and a window manager one test starts ends with it. Sets DISPLAY for the
// test program and everything it starts.
class PrivateXServer {
  public:
    PrivateXServer();
    bool started() const { return !displayName.empty(); }

  private:
    std::unique_ptr<ChildProcess> server;
    std::string displayName;
};

// A small window manager (openbox) on the test's X server, from construction until destruction, with
// its files in the test's home folder.
class WindowManager {
  public:
    explicit WindowManager(XDisplay& display);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

  private:
    XDisplay& display;
    std::unique_ptr<ChildProcess> manager;
};

// A Wayland compositor (weston, with its desktop shell) shown in a window on the test's X server, as
// weston's X11 backend nests it: the test's X input reaches its Wayland clients as pointer and keyboard
// events, and what the clients draw can be read off the X screen. Its background is one colour, without
// a panel, so that the clients' windows stand out. Needs XDG_RUNTIME_DIR (the sandbox sets it).
class NestedWayland {
  public:
    explicit NestedWayland(XDisplay& display);
    ~NestedWayland();
    NestedWayland(const NestedWayland&) = delete;
    NestedWayland& operator=(const NestedWayland&) = delete;

    bool started() const { return outputArea.width > 0; }
    // The socket name clients are given in WAYLAND_DISPLAY.
    const std::string& socket() const { return socketName; }
    // Where the compositor's output is on the X screen.
    ScreenRect output() const { return outputArea; }
    // The smallest rectangle holding everything drawn on the background (the pointer parked in the
    // output's bottom right corner, out of the way), or nothing when only the background shows.
    std::optional<ScreenRect> drawnArea();
    static bool background(int red, int green, int blue);

  private:
    XDisplay& display;
    std::string socketName = "wayland-quillmarsh-test";
    std::unique_ptr<ChildProcess> compositor;
    ScreenRect outputArea;
};

} // namespace quillmarsh::e2e
