// Files dropped onto a window. Whoever takes the drop from the screen
// creates a drop holding the paths and posts WM_DROPFILES with it in
// wParam and the drop point (client coordinates) in lParam; the window
// reads the paths and releases the drop. DefWindowProc releases a drop
// that nobody handled.
#pragma once

#include <string>
#include <vector>

#include "platform/win/Types.h"

namespace win {

// A drop: a key into the table of drops, 0 for none. Any thread may create
// and read drops.
using HDROP = WPARAM;

HDROP DragCreate(std::vector<std::string> paths);
// The paths of a drop, in the order they were dropped; empty for an
// unknown or released drop.
std::vector<std::string> DragQueryFiles(HDROP drop);
void DragFinish(HDROP drop);
// Drops not yet released (for tests and diagnostics).
std::size_t DragPendingCount();

}  // namespace win
