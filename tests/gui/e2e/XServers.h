#pragma once

#include "ChildProcess.h"

#include <memory>
#include <string>

namespace quillmarsh::e2e {

class XDisplay;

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

} // namespace quillmarsh::e2e
