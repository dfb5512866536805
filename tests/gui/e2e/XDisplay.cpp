#include "XDisplay.h"

#include "GuiTestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace quillmarsh::e2e {

namespace {

Display* ownConnection = nullptr;
XErrorHandler previousHandler = nullptr;

// The toolkit of the test process shares Xlib's process-wide error handler: its errors go on to its
// own handler, only this connection's are ignored.
int ignoreOwnErrors(Display* display, XErrorEvent* error) {
    if (display == ownConnection || previousHandler == nullptr) {
        return 0;
    }
    return previousHandler(display, error);
}

void collectWindows(Display* display, Window parent, int depth, int pid, Atom pidAtom,
                    std::vector<Window>& found) {
    Window root = 0;
    Window parentOfParent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) == 0) {
        return;
    }
    for (unsigned int i = 0; i < count; ++i) {
        const Window child = children[i];
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, child, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                               &left, &data) == Success &&
            data != nullptr && items == 1 && format == 32) {
            if (*reinterpret_cast<long*>(data) == pid) {
                found.push_back(child);
            }
        } else if (depth < 3) {
            // A window manager puts each client inside a frame window of its own.
            collectWindows(display, child, depth + 1, pid, pidAtom, found);
        }
        if (data != nullptr) {
            XFree(data);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
}

} // namespace

XDisplay::XDisplay() : display(XOpenDisplay(nullptr)) {
    if (display == nullptr) {
        throw std::runtime_error("cannot open the X display");
    }
    ownConnection = display;
    previousHandler = XSetErrorHandler(ignoreOwnErrors);
}

XDisplay::~XDisplay() {
    XSetErrorHandler(previousHandler);
    ownConnection = nullptr;
    XCloseDisplay(display);
}

std::vector<XWindow> XDisplay::windowsOf(int pid) {
    XSync(display, False);
    std::vector<Window> all;
    collectWindows(display, DefaultRootWindow(display), 0, pid, XInternAtom(display, "_NET_WM_PID", False),
                   all);
    std::vector<XWindow> shownWindows;
    for (const Window window : all) {
        if (shown(window)) {
            shownWindows.push_back(window);
        }
    }
    return shownWindows;
}

std::vector<XWindow> XDisplay::windowsOf(int pid, const std::string& wanted) {
    std::vector<XWindow> matching;
    for (const XWindow window : windowsOf(pid)) {
        if (title(window) == wanted) {
            matching.push_back(window);
        }
    }
    return matching;
}

std::string XDisplay::title(XWindow window) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &items, &left,
                           &data) == Success &&
        data != nullptr && format == 8) {
        text.assign(reinterpret_cast<const char*>(data), items);
    } else {
        char* name = nullptr;
        if (XFetchName(display, window, &name) != 0 && name != nullptr) {
            text = name;
            XFree(name);
        }
    }
    if (data != nullptr) {
        XFree(data);
    }
    return text;
}

bool XDisplay::shown(XWindow window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

ScreenRect XDisplay::clientRect(XWindow window) {
    XSync(display, False);
    XWindowAttributes attributes{};
    ScreenRect rect;
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return rect;
    }
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rect.x, &rect.y, &child);
    rect.width = attributes.width;
    rect.height = attributes.height;
    return rect;
}

FrameExtents XDisplay::frameExtents(XWindow window) {
    const std::vector<long> values = numbers(window, "_NET_FRAME_EXTENTS");
    FrameExtents extents;
    if (values.size() == 4) {
        extents = {static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                   static_cast<int>(values[3])};
    }
    return extents;
}

ScreenRect XDisplay::frameRect(XWindow window) {
    const ScreenRect client = clientRect(window);
    const FrameExtents frame = frameExtents(window);
    return {client.x - frame.left, client.y - frame.top, client.width + frame.left + frame.right,
            client.height + frame.top + frame.bottom};
}

std::vector<long> XDisplay::numbers(XWindow window, const char* property) {
    XSync(display, False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 1024, False,
                           AnyPropertyType, &type, &format, &items, &left, &data) == Success &&
        data != nullptr && format == 32) {
        const auto* items32 = reinterpret_cast<const long*>(data);
        values.assign(items32, items32 + items);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return values;
}

std::vector<std::string> XDisplay::atomNames(XWindow window, const char* property) {
    std::vector<std::string> names;
    for (const long atom : numbers(window, property)) {
        if (char* name = XGetAtomName(display, static_cast<Atom>(atom)); name != nullptr) {
            names.emplace_back(name);
            XFree(name);
        }
    }
    return names;
}

bool XDisplay::windowManagerRunning() {
    // The property may outlive its window manager; the window it names does not.
    const std::vector<long> check = numbers(DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK");
    XWindowAttributes attributes{};
    return check.size() == 1 &&
           XGetWindowAttributes(display, static_cast<Window>(check.front()), &attributes) != 0;
}

int XDisplay::screenWidth() {
    return DisplayWidth(display, DefaultScreen(display));
}

int XDisplay::screenHeight() {
    return DisplayHeight(display, DefaultScreen(display));
}

void XDisplay::visitPixels(const ScreenRect& area,
                           const std::function<void(int x, int y, int red, int green, int blue)>& visit) {
    XSync(display, False);
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), area.x, area.y, static_cast<unsigned>(area.width),
                  static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return;
    }
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<int>(((pixel >> shift) & mask) * 255 / (mask == 0 ? 1 : mask));
    };
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            visit(area.x + x, area.y + y, channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                  channel(pixel, image->blue_mask));
        }
    }
    XDestroyImage(image);
}

int XDisplay::countPixels(const ScreenRect& area, const std::function<bool(int, int, int)>& accept) {
    int count = 0;
    visitPixels(area,
                [&](int, int, int red, int green, int blue) { count += accept(red, green, blue) ? 1 : 0; });
    return count;
}

std::optional<ScreenRect> XDisplay::boundingBox(const ScreenRect& area,
                                                const std::function<bool(int, int, int)>& accept) {
    int left = area.right();
    int top = area.bottom();
    int right = area.x - 1;
    int bottom = area.y - 1;
    visitPixels(area, [&](int x, int y, int red, int green, int blue) {
        if (accept(red, green, blue)) {
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    });
    if (right < left) {
        return std::nullopt;
    }
    return ScreenRect{left, top, right - left + 1, bottom - top + 1};
}

bool waitUntil(const std::function<bool()>& condition, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        testing::processPendingEvents();
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

} // namespace quillmarsh::e2e
