// Input entering the window system: pointer moves, button presses and
// releases, wheel and keys, in the coordinates of a top-level window. The
// pointer goes to the capture window, or else to the deepest visible and
// enabled window under it; keys go to the focus window. Messages are
// posted; the message loop delivers them.
#pragma once

#include "platform/win/Types.h"

namespace win::input {

enum class Button { Left, Right, Middle };

// Modifier keys held, for the MK_ bits of mouse messages.
struct Modifiers {
    bool shift = false;
    bool control = false;
};

void MouseMove(HWND top, int x, int y, Modifiers mods = {});
// clicks: 1 for a press, 2 for the second press of a double click (sent
// as WM_xBUTTONDBLCLK).
void MouseDown(HWND top, Button button, int x, int y, int clicks = 1, Modifiers mods = {});
void MouseUp(HWND top, Button button, int x, int y, Modifiers mods = {});
void MouseWheel(HWND top, int x, int y, int delta);
void KeyDown(WORD vk, bool repeat = false);
void KeyUp(WORD vk);
void Char(DWORD codepoint);

// A press and release at the same point.
void Click(HWND top, Button button, int x, int y);

// The window that pointer input at (x, y) of `top` would go to, ignoring
// capture; null when the point is outside `top`.
HWND WindowFromPoint(HWND top, int x, int y);

// Keys held down as of the key message being handled, not as of the keys
// that came in since: a Shift+Left that arrived as four messages before
// the loop ran still reads Shift held while Left is handled.
bool IsKeyDown(WORD vk);
// The message loop tells of each WM_KEYDOWN and WM_KEYUP it dispatches.
void KeyMessageDispatched(WORD vk, bool down);

}  // namespace win::input
