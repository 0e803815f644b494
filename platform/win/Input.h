// Input entering the window system: pointer moves, button presses and
// releases, wheel and keys, in the coordinates of a top-level window. The
// pointer goes to the capture window, or else to the deepest visible and
// enabled window under it (the wheel too); keys go to the focus window. Messages are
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
// clicks: 1 for a press, which the window system makes a double click
// when it follows the last press closely enough (Window.h); 2 for a press
// that the caller knows is the second of a double click. Either comes as
// WM_xBUTTONDBLCLK only to a window whose class style has CS_DBLCLKS.
void MouseDown(HWND top, Button button, int x, int y, int clicks = 1, Modifiers mods = {});
void MouseUp(HWND top, Button button, int x, int y, Modifiers mods = {});
// WM_MOUSEWHEEL to the window under the pointer (or the capture window):
// wParam holds the key bits and, in its high word, `delta` (WHEEL_DELTA a
// notch, positive away from the user); lParam the point in its client
// coordinates. A window that leaves it to DefWindowProc passes it up.
void MouseWheel(HWND top, int x, int y, int delta, Modifiers mods = {});
// The press a WM_KEYDOWN or WM_CHAR came with (0: none).
inline std::uint32_t KeyPressOf(LPARAM lParam) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(lParam) >> 32);
}
void KeyDown(WORD vk, bool repeat = false);
void KeyUp(WORD vk);
void Char(DWORD codepoint);

// A press and release at the same point.
void Click(HWND top, Button button, int x, int y);

// The window that pointer input at (x, y) of `top` would go to, ignoring
// capture; null when the point is outside `top`.
HWND WindowFromPoint(HWND top, int x, int y);

// Keys held down now (for the shift state of key messages).
bool IsKeyDown(WORD vk);

}  // namespace win::input
