// Windows and their message queue. All functions but PostMessage and
// WakeMessageLoop belong to the user-interface thread (the thread that
// created the first window); every function that takes a window handle
// refuses a stale or unknown one (answers false, 0 or a null handle).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/win/Gdi.h"
#include "platform/win/Message.h"
#include "platform/win/Region.h"
#include "platform/win/Types.h"

namespace win {

// A window procedure. The window system calls it for every message sent or
// dispatched to the window; DefWindowProc gives the default handling.
using WNDPROC = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// The largest window: 8192 pixels a side (an 8K screen's 7680 x 4320
// fits; a top-level window's surface is then at most 256 MiB), and its
// position at most this far from its parent's origin either way. Bounds beyond are clamped where a window is made or moved,
// so that no arithmetic on them (x + width, a child's screen position
// through deep nesting) can overflow.
inline constexpr int kMaxWindowSide = 8192;
inline constexpr int kMaxWindowPosition = 1 << 20;

inline int ClampWindowSide(int v) { return v < 0 ? 0 : v > kMaxWindowSide ? kMaxWindowSide : v; }
inline int ClampWindowPosition(int v) {
    return v < -kMaxWindowPosition ? -kMaxWindowPosition : v > kMaxWindowPosition ? kMaxWindowPosition : v;
}

struct CreateParams {
    HWND parent;                 // null for a top-level window
    int x = 0, y = 0;            // relative to the parent's client area
    int width = 0, height = 0;
    bool visible = true;
    bool enabled = true;
    std::string className;       // free text, for diagnostics
    std::string text;            // caption
    UINT classStyle = 0;         // CS_ flags
    WNDPROC proc;                // may be empty: DefWindowProc alone
    // A top-level window without a frame that shows above the others and
    // goes away when the user is done with it (menus).
    bool popup = false;
};

// Creates the window, sends WM_CREATE, then WM_SIZE once with its size.
HWND CreateWindowEx(const CreateParams& params);
// Sends WM_DESTROY to the window and then to every descendant, frees the
// handles (they become stale), drops focus and capture held by any of them.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// Whether the window was created as a popup (CreateParams::popup).
BOOL IsPopupWindow(HWND hwnd);

// Besides painting and closing: a right button released sends
// WM_CONTEXTMENU to the window, and WM_CONTEXTMENU goes on to the parent
// of a window that does not handle it; a WM_DROPFILES nobody handled has
// its drop released.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Replaces the window procedure (the old one is returned).
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc);

HWND GetParent(HWND hwnd);
// The top-level window that holds `hwnd` (itself when it is top-level).
HWND GetAncestorTop(HWND hwnd);
// Moves the window under a new parent (null: makes it top-level), keeping
// its position relative to the parent's client area.
HWND SetParent(HWND child, HWND newParent);
// Children in creation order (the first is at the bottom).
std::vector<HWND> GetChildren(HWND hwnd);
// Puts the window above all its siblings (top) or below them all. What it
// now covers needs no paint; raised, it paints whole; lowered, the area it
// covered is exposed in the parent.
BOOL SetWindowZOrder(HWND hwnd, bool top);

// Position and size relative to the parent's client area. A size change
// sends WM_SIZE synchronously, before the call returns, so a handler that
// resizes again nests a second WM_SIZE. With `repaint` the window and its
// descendants are invalidated whole and the old area is exposed in the
// parent (a top-level window that only moved paints nothing).
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint = 1);
BOOL GetWindowRect(HWND hwnd, RECT* rect);   // in the parent's client coordinates
BOOL GetClientRect(HWND hwnd, RECT* rect);   // (0, 0, width, height)
// Client coordinates of `hwnd` to those of its top-level window, and back.
BOOL ClientToTop(HWND hwnd, POINT* p);
BOOL TopToClient(HWND hwnd, POINT* p);
// Client coordinates of `hwnd` to screen coordinates (where the top-level
// windows are placed), and back.
BOOL ClientToScreen(HWND hwnd, POINT* p);
BOOL ScreenToClient(HWND hwnd, POINT* p);

BOOL ShowWindow(HWND hwnd, BOOL show);
// Visible itself and all its ancestors.
BOOL IsWindowVisible(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);

// The CS_ flags the window was created with.
UINT GetClassStyle(HWND hwnd);

BOOL SetWindowText(HWND hwnd, const std::string& text);
std::string GetWindowText(HWND hwnd);

// How a top-level window asks to be shown on a screen: in a frame of its
// own size, maximized, or covering the whole screen without a frame. The
// presenter carries it out; the window learns its new size from WM_SIZE as
// for any other resize. Child windows refuse it.
enum class ShowState { Normal, Maximized, FullScreen };
BOOL SetShowState(HWND hwnd, ShowState state);
ShowState GetShowState(HWND hwnd);

// Focus: WM_KILLFOCUS to the old window (GetFocus already names the new
// one), then WM_SETFOCUS to the new one. Returns the previous focus.
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// Capture: pointer input goes to the capture window wherever the pointer is.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// Double clicks: a press on a window whose class style has CS_DBLCLKS
// that follows the previous press of the same button on the same window
// within the double-click time, and no further away than the double-click
// rectangle's half-size on either axis, comes as WM_xBUTTONDBLCLK. The
// press after a double click starts afresh.
UINT GetDoubleClickTime();             // milliseconds, 500 unless set
BOOL SetDoubleClickTime(UINT milliseconds);  // 0 restores the default
inline constexpr int SM_CXSCREEN = 0;        // the screen's size; 0 while no screen is known
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;       // width of a vertical scroll bar
inline constexpr int SM_CYHSCROLL = 3;       // height of a horizontal scroll bar
inline constexpr int SM_CXDOUBLECLK = 36;    // the double-click rectangle
inline constexpr int SM_CYDOUBLECLK = 37;
int GetSystemMetrics(int index);             // 0 for an unknown index
// Whoever shows the windows on a screen tells its size (popups keep on it).
void SetScreenSize(int width, int height);

// Keyboard messages (WM_KEYDOWN, WM_KEYUP, WM_CHAR) posted without a
// window go to the focus window of the moment they are taken from the
// queue, so a key typed after a Tab reaches the window the Tab moved to.
//
// A window procedure that answers WM_KEYDOWN with nonzero used the key (a
// shortcut, a move of the focus): the characters typed with that press
// are dropped, so a key that opens a dialog types nothing into it. So are
// the characters of a press whose WM_KEYDOWN is still being handled (its
// handler runs a loop of its own: the dialog).
//
// Whether a key was down as of the keyboard messages taken from the queue
// so far: a handler of a key sees the Shift that went with it, however
// much later it runs (input::IsKeyDown is the state of the input now).
BOOL GetKeyState(WORD vk);

// Timers. A timer posts nothing: when the queue is empty and no window
// needs paint, a timer that is due hands out WM_TIMER (wParam: its id) to
// its window and starts its next interval from then, so a slow handler
// delays it rather than piling messages up. The loop's sleep ends at the
// next due timer; no thread is involved. SetTimer on an existing id of the
// window restarts it with the new interval. Intervals below 10 ms are
// 10 ms. Destroying the window kills its timers.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse);  // 0 when refused
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Painting (the rules stand at the top of Window.cpp). The invalid region
// of a window is the union of its invalidations since its last paint.
// InvalidateRect invalidates the window alone: its children are clipped
// out of its painting and keep their pixels. WM_PAINT is produced only when
// no other message is queued.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase = 1);  // null: whole client area
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;  // the visible descendants it overlaps too
inline constexpr UINT RDW_UPDATENOW = 0x0100;    // and paint them before returning
BOOL RedrawWindow(HWND hwnd, const RECT* rect, UINT flags);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
// The bounding rectangle of the invalid region; false when it is empty.
BOOL GetUpdateRect(HWND hwnd, RECT* rect);
BOOL GetUpdateRegion(HWND hwnd, Region* region);
// Sends WM_PAINT at once to the window and its descendants that have an
// invalid area.
BOOL UpdateWindow(HWND hwnd);

struct PAINTSTRUCT {
    RECT rcPaint;
};
// A device context on the window's client area, usable at any time: origin
// at the client's top-left corner, clipped to what is visible of the
// window (the client area and its ancestors', less the visible siblings
// above it and above each ancestor, less its visible children). A window
// that is hidden (itself or a parent) draws nothing. While the window
// handles WM_PAINT, also clipped to the region being painted.
DC GetDC(HWND hwnd);
// Within WM_PAINT: the device context clipped to the invalid region, which
// is then validated.
DC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

// Messages. SendMessage calls the window procedure at once (UI thread);
// PostMessage queues and may be called from any thread: it wakes a loop
// sleeping in GetMessage or WaitMessage.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// The same with the whole message (pointer input keeps its screen point:
// taken from the queue while a window holds the capture, it goes to that
// window, at that point).
BOOL PostMessage(const MSG& msg);
void PostQuitMessage(int exitCode);
// Blocks until a message is there (a paint counts); false on WM_QUIT.
BOOL GetMessage(MSG* msg);
// remove: take the message off the queue. False when none is there.
BOOL PeekMessage(MSG* msg, BOOL remove = 1);
// Sleeps until a message is queued or `timeout` has passed; true when one is.
// With a MessageWaiter installed (MessageWaiter.h) the sleep happens there,
// and PeekMessage lets it hand over its input first.
BOOL WaitMessage(std::chrono::milliseconds timeout = std::chrono::milliseconds::max());
LRESULT DispatchMessage(const MSG& msg);
// Wakes a waiting loop without queuing anything (any thread).
void WakeMessageLoop();

// Hooks for the pieces that put windows on a screen and draw video.
// A paint overlay runs after every WM_PAINT of its window, with a DC on the
// window's client area clipped to the painted area; it draws what the window's own
// painting does not know about (video frames).
using PaintOverlay = std::function<void(HWND, const DC&)>;
// The client area that an overlay's next run covers with opaque pixels
// (empty when none). A paint that lies wholly inside it skips the window's
// own WM_PAINT, whose pixels the overlay would hide at once.
using OverlayCover = std::function<RECT()>;
// Returns a token for RemovePaintOverlay; 0 when the window is unknown.
std::uint64_t AddPaintOverlay(HWND hwnd, PaintOverlay overlay, OverlayCover cover = nullptr);
void RemovePaintOverlay(std::uint64_t token);

// The surface of a top-level window (children draw into their ancestor's).
std::shared_ptr<Surface> GetWindowSurface(HWND hwnd);

// Observes top-level windows for a presenter: called on the UI thread when
// a top-level window is created, destroyed, resized, shown/hidden, renamed,
// and after painting changed its surface ("flush").
struct WindowObserver {
    virtual ~WindowObserver() = default;
    virtual void TopLevelCreated(HWND) {}
    virtual void TopLevelDestroyed(HWND) {}
    virtual void TopLevelChanged(HWND) {}
    virtual void SurfaceFlushed(HWND) {}
};
void SetWindowObserver(WindowObserver* observer);  // null to stop
// Tells the observer that the surface of the top-level window holding
// `hwnd` changed and should be shown now (video drawn outside WM_PAINT,
// a loop that blocks the UI thread).
void FlushWindow(HWND hwnd);

// The repaint check: paints the top-level window that holds `hwnd` and all
// its descendants whole, from scratch (a fresh surface of the colour a new
// window starts with, everything invalid), and compares that with the
// surface as the ordinary paint cycle left it. Pending paints are done
// first; the window's own surface and invalid regions are left as they
// were. Any difference is an invalidation that was missed (or a paint
// that depends on what was there before).
struct RepaintCheck {
    bool checked = false;    // false when there is no such window
    long long differing = 0; // pixels that differ
    RECT bounds{};           // around them (top-level client coordinates)
    Surface painted;         // as the paint cycle left it
    Surface whole;           // painted from scratch
};
RepaintCheck CheckRepaint(HWND hwnd);
// A picture of where the two differ: the whole paint dimmed, the pixels
// that differ in magenta.
Surface RepaintDifference(const RepaintCheck& check);

// Every window, top-level first; for tests and diagnostics.
std::vector<HWND> GetTopLevelWindows();
std::size_t WindowCount();

}  // namespace win
