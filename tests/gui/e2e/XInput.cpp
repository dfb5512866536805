#include "XInput.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

namespace quillmarsh::e2e {

void xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const ToolResult result = runTool(command);
    EXPECT_EQ(result.status, 0) << "xdotool " << arguments.front() << ": " << result.errors;
}

void moveMouse(int x, int y) {
    // Not "--sync": xdotool then waits for the pointer to leave where it is, which it never does when it
    // is already at the target. The server handles the move before any later input from the tests.
    xdotool({"mousemove", std::to_string(x), std::to_string(y)});
}

void click(int x, int y, int button) {
    moveMouse(x, y);
    xdotool({"click", std::to_string(button)});
}

void doubleClick(int x, int y) {
    moveMouse(x, y);
    xdotool({"click", "--repeat", "2", "--delay", "120", "1"});
}

void pressKeys(const std::string& keys) {
    xdotool({"key", "--delay", "60", keys});
}

void typeText(const std::string& text) {
    xdotool({"type", "--delay", "80", text});
}

void focusWindow(XWindow window) {
    xdotool({"windowfocus", "--sync", std::to_string(window)});
}

void pressAndMove(int fromX, int fromY, int toX, int toY) {
    std::vector<std::string> steps{
        "mousemove", std::to_string(fromX), std::to_string(fromY), "sleep", "0.2", "mousedown", "1", "sleep",
        "0.2"};
    constexpr int kSteps = 24;
    for (int i = 1; i <= kSteps; ++i) {
        const int x = fromX + (toX - fromX) * i / kSteps;
        const int y = fromY + (toY - fromY) * i / kSteps;
        steps.insert(steps.end(), {"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.05"});
    }
    xdotool(steps);
}

void releaseButton() {
    xdotool({"mouseup", "1"});
}

void dragWithMouse(int fromX, int fromY, int toX, int toY) {
    pressAndMove(fromX, fromY, toX, toY);
    xdotool({"mousemove", std::to_string(toX + 2), std::to_string(toY), "sleep", "0.2", "mousemove",
             std::to_string(toX), std::to_string(toY), "sleep", "0.2"});
    releaseButton();
}

} // namespace quillmarsh::e2e
