// Input entering the window system. Pointer events are hit-tested (or sent
// to the capture window) and posted with client coordinates; keys go to the
// focus window. Both tests and the screen presenter come in through here.
#include "platform/win/Input.h"

#include <array>
#include <chrono>
#include <cstdlib>

#include "platform/win/Rect.h"
#include "platform/win/Window.h"

namespace win::input {
namespace {

// The last press, for telling a double click.
struct LastPress {
    HWND target;
    Button button = Button::Left;
    POINT at{};  // top-level coordinates
    std::chrono::steady_clock::time_point when;
};

struct InputState {
    bool left = false, right = false, middle = false;
    std::array<bool, 256> keys{};
    LastPress last;
    std::uint32_t keySerial = 0;  // counts the key presses
    WORD typingKey = 0;           // the key held down last, while it is down
    std::uint32_t typingSerial = 0;
};

InputState& State() {
    static InputState state;
    return state;
}

WPARAM KeyBits(Modifiers mods) {
    const InputState& s = State();
    WPARAM bits = 0;
    if (s.left) bits |= MK_LBUTTON;
    if (s.right) bits |= MK_RBUTTON;
    if (s.middle) bits |= MK_MBUTTON;
    if (mods.shift || s.keys[VK_SHIFT]) bits |= MK_SHIFT;
    if (mods.control || s.keys[VK_CONTROL]) bits |= MK_CONTROL;
    return bits;
}

HWND HitTest(HWND hwnd, POINT pInParent) {
    RECT r;
    if (!GetWindowRect(hwnd, &r) || !PtInRect(&r, pInParent)) return HWND{};
    POINT local{pInParent.x - r.left, pInParent.y - r.top};
    auto children = GetChildren(hwnd);
    // Later children lie on top.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        RECT cr;
        if (!GetWindowRect(*it, &cr)) continue;
        // Hidden children take no input; their own visibility is what counts.
        if (!IsWindowVisible(*it)) continue;
        // A disabled window swallows the pointer over it.
        if (PtInRect(&cr, local)) return HitTest(*it, local);
    }
    return IsWindowEnabled(hwnd) ? hwnd : HWND{};
}

// Target window and client coordinates for a pointer event at (x, y) of top.
bool Route(HWND top, int x, int y, HWND* target, POINT* client) {
    HWND t = GetCapture();
    if (!t) t = WindowFromPoint(top, x, y);
    if (!t) return false;
    POINT p{x, y};
    if (GetAncestorTop(t) != GetAncestorTop(top)) {
        // The capture lies in another top-level window (an open menu):
        // the point travels there through screen coordinates.
        ClientToScreen(top, &p);
        ScreenToClient(t, &p);
    } else {
        TopToClient(t, &p);
    }
    *target = t;
    *client = p;
    return true;
}

void PostPointer(HWND top, UINT msg, int x, int y, Modifiers mods, WPARAM extra = 0) {
    HWND target;
    POINT p;
    if (!Route(top, x, y, &target, &p)) return;
    MSG m{target, msg, KeyBits(mods) | extra, MAKELPARAM(p.x, p.y)};
    RECT r;
    GetWindowRect(top, &r);
    m.pt = POINT{r.left + x, r.top + y};
    m.input = true;
    PostMessage(m);
}

bool& Held(Button b) {
    InputState& s = State();
    switch (b) {
        case Button::Left: return s.left;
        case Button::Right: return s.right;
        default: return s.middle;
    }
}

// Whether this press makes a double click with the one before it; the
// press is remembered either way (a double click is remembered as none, so
// that the press after it starts afresh).
bool IsDoubleClick(HWND top, Button button, int x, int y, int clicks) {
    HWND target;
    POINT p;
    LastPress& last = State().last;
    const auto now = std::chrono::steady_clock::now();
    if (!Route(top, x, y, &target, &p)) {
        last = LastPress{};
        return false;
    }
    const bool asks = (GetClassStyle(target) & CS_DBLCLKS) != 0;
    const bool inTime = now - last.when <= std::chrono::milliseconds(GetDoubleClickTime());
    const bool near = std::abs(x - last.at.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                      std::abs(y - last.at.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    const bool second = last.target == target && last.button == button && inTime && near;
    const bool dbl = asks && (clicks >= 2 || second);
    last = dbl ? LastPress{} : LastPress{target, button, POINT{x, y}, now};
    return dbl;
}

}  // namespace

HWND WindowFromPoint(HWND top, int x, int y) {
    RECT r;
    if (!GetWindowRect(top, &r)) return HWND{};
    // Top-level coordinates are the window's own client coordinates.
    return HitTest(top, POINT{x + r.left, y + r.top});
}

void MouseMove(HWND top, int x, int y, Modifiers mods) { PostPointer(top, WM_MOUSEMOVE, x, y, mods); }

void MouseDown(HWND top, Button button, int x, int y, int clicks, Modifiers mods) {
    Held(button) = true;
    const bool dbl = IsDoubleClick(top, button, x, y, clicks);
    UINT msg;
    switch (button) {
        case Button::Left: msg = dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN; break;
        case Button::Right: msg = dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN; break;
        default: msg = dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN; break;
    }
    PostPointer(top, msg, x, y, mods);
}

void MouseUp(HWND top, Button button, int x, int y, Modifiers mods) {
    Held(button) = false;
    UINT msg;
    switch (button) {
        case Button::Left: msg = WM_LBUTTONUP; break;
        case Button::Right: msg = WM_RBUTTONUP; break;
        default: msg = WM_MBUTTONUP; break;
    }
    PostPointer(top, msg, x, y, mods);
}

void MouseWheel(HWND top, int x, int y, int delta, Modifiers mods) {
    // The wheel goes where the pointer is (or to the capture window), so
    // a list scrolls under the pointer without taking the focus first.
    PostPointer(top, WM_MOUSEWHEEL, x, y, mods, static_cast<WPARAM>(static_cast<WORD>(delta)) << 16);
}

// Keys are posted without a window: the queue gives them to the focus
// window of the moment they are taken (Window.h), and keeps the key state
// they bring (GetKeyState) even when no window has the focus.
//
// Each press carries a serial number (KeyPressOf), and so do the
// characters typed while that key is the last one held down: the window
// system drops the characters of a press that a window used on its
// key-down (Window.h).
void KeyDown(WORD vk, bool repeat) {
    InputState& s = State();
    s.keys[vk & 0xFF] = true;
    if (++s.keySerial == 0) ++s.keySerial;
    s.typingKey = vk;
    s.typingSerial = s.keySerial;
    const LPARAM bits = repeat ? (LPARAM{1} << 30) | 1 : 1;
    PostMessage(HWND{}, WM_KEYDOWN, vk, bits | (static_cast<LPARAM>(s.keySerial) << 32));
}

void KeyUp(WORD vk) {
    InputState& s = State();
    s.keys[vk & 0xFF] = false;
    if (vk == s.typingKey) s.typingSerial = 0;
    PostMessage(HWND{}, WM_KEYUP, vk, (LPARAM{3} << 30) | 1);
}

void Char(DWORD codepoint) {
    PostMessage(HWND{}, WM_CHAR, codepoint, 1 | (static_cast<LPARAM>(State().typingSerial) << 32));
}

void Click(HWND top, Button button, int x, int y) {
    MouseDown(top, button, x, y);
    MouseUp(top, button, x, y);
}

bool IsKeyDown(WORD vk) { return State().keys[vk & 0xFF]; }

}  // namespace win::input
