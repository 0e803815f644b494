// Asks an X window to close, as a window manager does when its user
// clicks the close box (WM_DELETE_WINDOW), so that the program closes it.
#pragma once

#include <string>

namespace apptest {

bool RequestClose(const std::string& display, unsigned long window);

// Asks the window manager to maximize the window or to restore it.
bool RequestMaximized(const std::string& display, unsigned long window, bool maximized);

}  // namespace apptest
