#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace quillmarsh::e2e {

using XWindow = unsigned long;

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
};

// The parts of a window manager's frame around a window's client area; all 0 without one.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

// What the tests see of the X server, through a connection of their own: the windows of a process,
// where they are on the screen, their properties, and the colours of the screen's pixels. Windows may
// vanish while they are looked at; such errors on this connection are ignored.
class XDisplay {
  public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // The shown top-level windows of a process with this exact title.
    std::vector<XWindow> windowsOf(int pid, const std::string& title);
    // The shown top-level windows of a process, whatever their titles.
    std::vector<XWindow> windowsOf(int pid);
    std::string title(XWindow window);
    bool shown(XWindow window);

    // The client area in screen coordinates, and the frame a window manager has put around it.
    ScreenRect clientRect(XWindow window);
    FrameExtents frameExtents(XWindow window);
    ScreenRect frameRect(XWindow window);

    // A property of 32-bit items (CARDINAL and the like), empty when the window has none.
    std::vector<long> numbers(XWindow window, const char* property);
    // A property listing atoms, as their names.
    std::vector<std::string> atomNames(XWindow window, const char* property);

    bool windowManagerRunning();
    int screenWidth();
    int screenHeight();

    // How many pixels of the area (screen coordinates) have a colour the test accepts.
    int countPixels(const ScreenRect& area, const std::function<bool(int red, int green, int blue)>& accept);
    // The smallest rectangle holding every pixel of the area whose colour the test accepts.
    std::optional<ScreenRect> boundingBox(const ScreenRect& area,
                                          const std::function<bool(int red, int green, int blue)>& accept);

  private:
    void visitPixels(const ScreenRect& area,
                     const std::function<void(int x, int y, int red, int green, int blue)>& visit);

    _XDisplay* display = nullptr;
};

// Polls the condition until it holds or the time is up, letting this process's own windows handle
// their events meanwhile. The generous default keeps the tests steady on a loaded machine.
bool waitUntil(const std::function<bool()>& condition, int seconds = 60);

} // namespace quillmarsh::e2e
