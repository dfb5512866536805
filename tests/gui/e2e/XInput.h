#pragma once

#include "XDisplay.h"

#include <string>
#include <vector>

namespace quillmarsh::e2e {

// A person's mouse and keyboard: input events made by the X server's test extension (through xdotool),
// so they reach the programs exactly as real ones would, with grabs, focus and drag-and-drop.
void xdotool(const std::vector<std::string>& arguments);

void moveMouse(int x, int y);
void click(int x, int y, int button = 1);
void doubleClick(int x, int y);
// Keys as xdotool names them: "Return", "Escape", "ctrl+s".
void pressKeys(const std::string& keys);
void typeText(const std::string& text);
// Gives a window the keyboard focus, as a click on its title bar would.
void focusWindow(XWindow window);
// Presses the left button at one point and moves the pointer in small steps to the other.
void pressAndMove(int fromX, int fromY, int toX, int toY);
void releaseButton();
// The whole drag: press, move, linger a moment at the end as a hand does, release.
void dragWithMouse(int fromX, int fromY, int toX, int toY);

} // namespace quillmarsh::e2e
