// The window table, the message queue, focus, capture and the paint cycle.
//
// Windows live in a table of slots; a handle is the slot index plus the
// slot's generation, so a handle outlives its window harmlessly. Only the
// user-interface thread touches the table. The queue is shared with other
// threads through PostMessage, which checks handles against an array of
// atomics instead of the table.
//
// Painting, the rules this file keeps:
//
// What a window may draw on. Every top-level window has one surface; its
// descendants draw into it. A window's DC (GetDC, BeginPaint, the paint
// overlays) is clipped to what is visible of the window: its client area,
// cut by every ancestor's, less every visible sibling that lies above it
// (later among its parent's children) and the same for each ancestor, less
// its own visible children. So no window ever draws over another, whenever
// it draws (inside WM_PAINT or straight from an input handler), and a
// hidden window (itself or an ancestor) draws nothing.
//
// What invalidates what. Each window keeps the region of its client area
// that waits to be painted (exact, not a bounding box).
// - InvalidateRect adds to the window's own region only: its children are
//   not drawn over by its painting, so they keep their pixels.
// - A window that appears, moves or changes size (MoveWindow, ShowWindow,
//   SetParent into a new place, creation, raising it above its siblings)
//   is invalid whole, with all its visible descendants: none of its old
//   pixels is reused.
// - The area a window leaves or uncovers (the old rectangle of a move or a
//   resize, a hide, a destruction, a move to another parent, a lowering
//   below its siblings) is exposed in the parent's coordinates: invalid in
//   the parent and in every visible window under the parent that it
//   overlaps, down the tree. Whatever lay beneath paints again.
// - A change of the window system's own state of a window (enabled, text)
//   invalidates the window whole; a change a window's owner keeps (a
//   control's colour, caption, checked state) is the owner's to invalidate.
// - A top-level window that changes size has a surface of the new size and
//   is invalid whole, all its descendants with it. Top-level windows do not
//   share pixels: one that closes or hides (a menu, a modal form, a message
//   box) uncovers the others on the screen, which whoever shows the
//   surfaces uploads again (their pixels are whole).
//
// When painting happens. WM_PAINT is produced only when no other message is
// queued, parents before children; the window's region is taken as it is
// delivered, and until its WM_PAINT returns every DC on the window
// (BeginPaint's, GetDC's) is clipped to that region within the visible
// area, so that the window's painting and its overlays cover the same
// pixels; an invalidation made while painting waits for the next paint. UpdateWindow
// paints a window and its descendants at once. The paint overlays of a
// window (video) run after its WM_PAINT, clipped the same way.
#include "platform/win/Window.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/win/DropFiles.h"
#include "platform/win/Input.h"
#include "platform/win/MessageWaiter.h"
#include "platform/win/Rect.h"
#include "platform/win/Region.h"

namespace win {
namespace {

constexpr std::uint32_t kMaxWindows = 1u << 16;

struct Window {
    HWND handle;
    HWND parent;
    std::vector<HWND> children;
    RECT rect{};  // in the parent's client coordinates (top-level: its own)
    bool visible = true;
    bool enabled = true;
    bool destroying = false;
    bool popup = false;
    std::string className;
    std::string text;
    ShowState showState = ShowState::Normal;  // top-level windows only
    UINT classStyle = 0;
    std::shared_ptr<WNDPROC> proc;
    Region invalid;     // what waits to be painted (client coordinates)
    // What is visible of the window (VisibleRegion), as of the layout
    // generation it was worked out at.
    Region visibleCache;
    std::uint64_t visibleGeneration = 0;
    Region painting;    // what the WM_PAINT being handled covers
    bool inPaint = false;
    std::shared_ptr<Surface> surface;  // top-level windows only
};

struct Overlay {
    std::uint64_t token;
    HWND hwnd;
    // Shared so that RunOverlays can finish a drawing function that removes its own overlay.
    std::shared_ptr<PaintOverlay> draw;
    OverlayCover cover;  // may be empty
};

using Clock = std::chrono::steady_clock;

struct Timer {
    HWND hwnd;
    UINT_PTR id = 0;
    std::chrono::milliseconds interval{};
    Clock::time_point due;
};

constexpr UINT kDefaultDoubleClickTime = 500;

struct State {
    std::vector<std::unique_ptr<Window>> slots;     // index = handle low 16 bits - 1
    std::vector<std::uint16_t> generations;
    std::vector<std::uint32_t> freeSlots;
    std::vector<HWND> topLevels;
    HWND focus;
    HWND capture;
    std::vector<Overlay> overlays;
    std::uint64_t nextOverlay = 1;
    WindowObserver* observer = nullptr;
    std::vector<Timer> timers;  // UI thread only
    std::array<bool, 256> queuedKeys{};  // as the keyboard messages taken so far left them
    std::vector<std::uint32_t> keyPressesInHand;  // whose WM_KEYDOWN is being handled
    std::uint32_t usedKeyPress = 0;               // the last press a window used on its key-down
    UINT doubleClickTime = kDefaultDoubleClickTime;
    SIZE screen{};
    // A repaint check paints into a scratch surface: nothing of it may
    // reach the observer (which would show the scratch on the screen).
    bool checking = false;
    // Counts changes of the window tree's layout (creation, destruction,
    // bounds, visibility, stacking, parents): a cached visible region of an
    // older count is stale.
    std::uint64_t layoutGeneration = 1;

    // Shared with other threads.
    std::mutex queueLock;
    std::condition_variable queueWake;
    std::deque<MSG> queue;
    bool quit = false;
    int quitCode = 0;
    // Remembers a wake-up until a wait consumes it, so one that comes just before the sleep is not
    // lost.
    bool woken = false;
    MessageWaiter* waiter = nullptr;  // written by the UI thread under queueLock
};

State& S() {
    // Never destroyed: other threads (the media engine's among them) may
    // post into the queue while the process ends, after static objects
    // have gone.
    static State* state = new State;
    return *state;
}

// The valid handle value of each slot, readable from any thread.
std::array<std::atomic<std::uint32_t>, kMaxWindows>& LiveHandles() {
    static std::array<std::atomic<std::uint32_t>, kMaxWindows> live{};
    return live;
}

// The low half of a handle is the slot plus one: 0x00030005 is slot 4 in generation 3. A low half
// of 0 wraps to 0xFFFFFFFF, which the callers' bounds checks refuse.
std::uint32_t SlotOf(HWND h) { return (h.value & 0xFFFF) - 1; }

// Comparing the whole handle refuses stale ones: once slot 4 is reused, 0x00010005 no longer
// matches 0x00020005. The pointer is good only until the window is destroyed, so code that sends a
// message must look the handle up again afterwards.
Window* Find(HWND h) {
    if (!h) return nullptr;
    const std::uint32_t index = SlotOf(h);
    auto& s = S();
    if (index >= s.slots.size()) return nullptr;
    Window* w = s.slots[index].get();
    if (!w || w->handle != h) return nullptr;
    return w;
}

bool RectEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

RECT Intersect(const RECT& a, const RECT& b) {
    RECT out;
    IntersectRect(&out, &a, &b);
    return out;
}

// There is no frame around a window here: the client area has the full size of `rect`.
RECT ClientOf(const Window& w) { return RECT{0, 0, w.rect.Width(), w.rect.Height()}; }

// Offset of the window's client origin in its top-level window.
POINT TopOrigin(const Window& w) {
    POINT p{0, 0};
    const Window* cur = &w;
    // Stops at the top-level window without adding its position, so the result is not a screen
    // position. A child at (10,20) in a panel at (5,5) gives (15,25).
    while (cur->parent) {
        p.x += cur->rect.left;
        p.y += cur->rect.top;
        cur = Find(cur->parent);
        if (!cur) break;
    }
    return p;
}

// Gives null for a null window or when a parent in the chain can no longer be found.
Window* TopOf(Window* w) {
    while (w && w->parent) w = Find(w->parent);
    return w;
}

RECT RectInTop(const Window& w) {
    const POINT o = TopOrigin(w);
    return RECT{o.x, o.y, o.x + w.rect.Width(), o.y + w.rect.Height()};
}

// What is visible of the window's client area, in top-level coordinates:
// cut by the ancestors' client areas, less the visible siblings above the
// window and above each ancestor, less the window's visible children.
// Empty when the window or an ancestor below the top level is hidden.
Region VisibleRegion(const Window& w) {
    Region visible(RectInTop(w));
    for (HWND ch : w.children) {
        const Window* c = Find(ch);
        if (c && c->visible) visible.Subtract(RectInTop(*c));
    }
    const Window* cur = &w;
    while (cur->parent) {
        if (!cur->visible) return Region{};
        const Window* parent = Find(cur->parent);
        if (!parent) return Region{};
        visible.Intersect(RectInTop(*parent));
        const auto self = std::find(parent->children.begin(), parent->children.end(), cur->handle);
        for (auto it = self == parent->children.end() ? self : self + 1; it != parent->children.end(); ++it) {
            const Window* above = Find(*it);
            if (above && above->visible) visible.Subtract(RectInTop(*above));
        }
        if (visible.Empty()) return visible;
        cur = parent;
    }
    return visible;
}

bool VisibleChain(const Window& w) {
    const Window* cur = &w;
    while (cur) {
        if (!cur->visible) return false;
        cur = cur->parent ? Find(cur->parent) : nullptr;
    }
    return true;
}

// The way messages reach a window procedure. The handler may destroy the window, so `w` is not
// used after it and callers must not trust their own pointers either.
LRESULT Call(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = Find(h);
    if (!w) return 0;
    // This copy keeps the function object alive if the handler calls SetWindowProc or destroys the
    // window.
    std::shared_ptr<WNDPROC> proc = w->proc;
    if (proc && *proc) return (*proc)(h, msg, wp, lp);
    return DefWindowProc(h, msg, wp, lp);
}

void NotifyChanged(Window* w) {
    auto& s = S();
    if (s.observer && !s.checking && w && !w->parent) s.observer->TopLevelChanged(w->handle);
}

// An invalid region of many pieces (a hidden window invalidated over and
// over, which never paints) becomes its bounding box: painting more than
// needed is harmless, and the region stays small.
constexpr std::size_t kMaxInvalidPieces = 32;

void AddInvalid(Window& w, const RECT& clipped) {
    w.invalid.Add(clipped);
    if (w.invalid.Rects().size() > kMaxInvalidPieces) w.invalid = Region(w.invalid.Bounds());
}

// Adds `r` (client coordinates of `w`) to the window's own invalid region.
void InvalidateOwn(Window& w, const RECT& r) {
    const RECT clipped = Intersect(r, ClientOf(w));
    if (!RectEmpty(clipped)) AddInvalid(w, clipped);
}

void LayoutChanged() { ++S().layoutGeneration; }

// Exposes `r` (client coordinates of `w`): invalid in `w` and in each of
// its visible descendants that it overlaps.
void InvalidateTree(Window& w, const RECT& r) {
    RECT clipped = Intersect(r, ClientOf(w));
    if (RectEmpty(clipped)) return;
    AddInvalid(w, clipped);
    for (HWND ch : w.children) {
        Window* c = Find(ch);
        if (!c || !c->visible) continue;
        RECT inChild = clipped;
        OffsetRect(&inChild, -c->rect.left, -c->rect.top);
        InvalidateTree(*c, inChild);
    }
}

// Depth-first, parents before children: the first window that needs paint.
Window* FindPaintTarget(Window& w) {
    if (!w.visible) return nullptr;
    if (!w.invalid.Empty()) return &w;
    for (HWND ch : w.children) {
        Window* c = Find(ch);
        if (!c) continue;
        if (Window* t = FindPaintTarget(*c)) return t;
    }
    return nullptr;
}

Window* NextPaintTarget() {
    auto& s = S();
    for (HWND top : s.topLevels) {
        Window* w = Find(top);
        if (!w) continue;
        if (Window* t = FindPaintTarget(*w)) return t;
    }
    return nullptr;
}

void FlushAll() {
    auto& s = S();
    if (!s.observer || s.checking) return;
    std::vector<HWND> tops = s.topLevels;
    for (HWND top : tops) {
        Window* w = Find(top);
        if (w && w->surface && w->visible) {
            if (!RectEmpty(w->surface->Dirty())) s.observer->SurfaceFlushed(top);
        }
    }
}

void RunOverlays(HWND h, const Region& painted) {
    auto& s = S();
    std::vector<std::shared_ptr<PaintOverlay>> draws;
    for (const Overlay& o : s.overlays)
        if (o.hwnd == h) draws.push_back(o.draw);
    for (auto& d : draws) {
        if (!IsWindow(h)) return;
        DC dc = GetDC(h).Clipped(painted);
        (*d)(h, dc);
    }
}

bool CoveredByOverlay(HWND h, const Region& painted) {
    for (const Overlay& o : S().overlays) {
        if (o.hwnd != h || !o.cover) continue;
        Region rest = painted;
        rest.Subtract(o.cover());
        if (rest.Empty()) return true;
    }
    return false;
}

void DeliverPaint(HWND h) {
    Window* w = Find(h);
    if (!w) return;
    w->painting = std::move(w->invalid);
    w->invalid.Clear();
    w->inPaint = true;
    const Region painted = w->painting;
    if (!CoveredByOverlay(h, painted)) Call(h, WM_PAINT, 0, 0);
    RunOverlays(h, painted);
    if (Window* again = Find(h)) {
        again->painting.Clear();
        again->inPaint = false;
    }
}

// The timer due first, if it is due by `now`.
Timer* DueTimer(Clock::time_point now) {
    // Timers due at the same moment fire in list order. The pointer goes into the vector, so it is
    // valid only until a timer is added or removed.
    Timer* first = nullptr;
    for (Timer& t : S().timers)
        if (t.due <= now && (!first || t.due < first->due)) first = &t;
    return first;
}

// How long until the next timer is due (zero when one is); max() when
// there is no timer.
std::chrono::milliseconds UntilNextTimer() {
    auto& timers = S().timers;
    if (timers.empty()) return std::chrono::milliseconds::max();
    Clock::time_point next = Clock::time_point::max();
    for (const Timer& t : timers) next = std::min(next, t.due);
    const Clock::duration left = next - Clock::now();
    if (left <= Clock::duration::zero()) return std::chrono::milliseconds::zero();
    // Rounds up: 0.4 ms left becomes 1 ms. Rounded down it would be zero, which WaitMessage takes
    // to mean that a timer is already due.
    return std::chrono::ceil<std::chrono::milliseconds>(left);
}

// Lists a window before its children, an order UpdateWindow uses as it is and DestroyWindow also
// walks backwards to free children first.
void CollectSubtree(HWND h, std::vector<HWND>& out) {
    out.push_back(h);
    Window* w = Find(h);
    if (!w) return;
    std::vector<HWND> kids = w->children;
    for (HWND ch : kids) CollectSubtree(ch, out);
}

// A window counts as part of its own subtree, which is what lets SetParent refuse to make a window
// its own parent.
bool IsInSubtree(HWND candidate, HWND root) {
    for (Window* w = Find(candidate); w; w = w->parent ? Find(w->parent) : nullptr)
        if (w->handle == root) return true;
    return false;
}

void InvalidateInParent(Window& w, const RECT& area) {
    if (!w.parent) return;
    if (Window* p = Find(w.parent)) InvalidateTree(*p, area);
}

}  // namespace

// ---- creation and destruction ----------------------------------------

HWND CreateWindowEx(const CreateParams& params) {
    auto& s = S();
    Window* parent = nullptr;
    if (params.parent) {
        parent = Find(params.parent);
        if (!parent) return HWND{};
    }
    std::uint32_t index;
    if (!s.freeSlots.empty()) {
        index = s.freeSlots.back();
        s.freeSlots.pop_back();
    } else {
        if (s.slots.size() >= kMaxWindows - 1) return HWND{};
        index = static_cast<std::uint32_t>(s.slots.size());
        s.slots.emplace_back();
        s.generations.push_back(0);
    }
    std::uint16_t gen = ++s.generations[index];
    if (gen == 0) gen = ++s.generations[index];
    auto w = std::make_unique<Window>();
    w->handle = HWND{(static_cast<std::uint32_t>(gen) << 16) | (index + 1)};
    w->parent = params.parent;
    const int x = ClampWindowPosition(params.x), y = ClampWindowPosition(params.y);
    w->rect = RECT{x, y, x + ClampWindowSide(params.width), y + ClampWindowSide(params.height)};
    w->visible = params.visible;
    w->enabled = params.enabled;
    w->popup = params.popup && !parent;
    w->className = params.className;
    w->text = params.text;
    w->classStyle = params.classStyle;
    if (params.proc) w->proc = std::make_shared<WNDPROC>(params.proc);
    if (!parent) w->surface = std::make_shared<Surface>(w->rect.Width(), w->rect.Height(), PixelFromColor(GetSysColor(COLOR_BTNFACE)));
    const HWND h = w->handle;
    s.slots[index] = std::move(w);
    LiveHandles()[index].store(h.value, std::memory_order_release);
    if (parent) {
        parent->children.push_back(h);
    } else {
        s.topLevels.push_back(h);
    }
    LayoutChanged();
    if (!parent && s.observer) s.observer->TopLevelCreated(h);
    Call(h, WM_CREATE, 0, 0);
    if (Window* cw = Find(h)) {
        Call(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw->rect.Width(), cw->rect.Height()));
    }
    // A new window is drawn whole; it covers what lies beneath, which
    // needs no paint for that.
    if (Window* cw = Find(h)) InvalidateOwn(*cw, ClientOf(*cw));
    return h;
}

BOOL DestroyWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || w->destroying) return 0;
    auto& s = S();
    std::vector<HWND> subtree;
    CollectSubtree(hwnd, subtree);
    for (HWND h : subtree)
        if (Window* d = Find(h)) d->destroying = true;
    if (s.focus && IsInSubtree(s.focus, hwnd)) s.focus = HWND{};
    if (s.capture && IsInSubtree(s.capture, hwnd)) s.capture = HWND{};
    for (HWND h : subtree) Call(h, WM_DESTROY, 0, 0);

    w = Find(hwnd);
    if (!w) return 1;
    if (Window* p = Find(w->parent)) {
        auto& kids = p->children;
        kids.erase(std::remove(kids.begin(), kids.end(), hwnd), kids.end());
        LayoutChanged();
        // What it covered shows again.
        if (w->visible) InvalidateTree(*p, w->rect);
    }
    const bool topLevel = !w->parent;
    std::erase_if(s.overlays, [&](const Overlay& o) {
        return std::find(subtree.begin(), subtree.end(), o.hwnd) != subtree.end();
    });
    std::erase_if(s.timers, [&](const Timer& t) {
        return std::find(subtree.begin(), subtree.end(), t.hwnd) != subtree.end();
    });
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        const std::uint32_t index = SlotOf(*it);
        if (index < s.slots.size() && s.slots[index] && s.slots[index]->handle == *it) {
            LiveHandles()[index].store(0, std::memory_order_release);
            s.slots[index].reset();
            s.freeSlots.push_back(index);
        }
    }
    if (topLevel) {
        std::erase(s.topLevels, hwnd);
        if (s.observer) s.observer->TopLevelDestroyed(hwnd);
    }
    return 1;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

BOOL IsPopupWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && w->popup;
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_RBUTTONUP: {
            // The context menu asks for screen coordinates: the top-level
            // window's position plus the point in it.
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(hwnd, &p);
            SendMessage(hwnd, WM_CONTEXTMENU, hwnd.ToWord(), MAKELPARAM(p.x, p.y));
            return 0;
        }
        case WM_CONTEXTMENU:
            // A context menu request climbs from parent to parent until a procedure handles it; at
            // the top level it is dropped.
            if (HWND parent = GetParent(hwnd)) return SendMessage(parent, WM_CONTEXTMENU, wParam, lParam);
            return 0;
        case WM_DROPFILES:
            DragFinish(static_cast<HDROP>(wParam));
            return 0;
        case WM_MOUSEWHEEL: {
            // A window that does not scroll hands the wheel to its parent,
            // with the point in the parent's client coordinates.
            Window* w = Find(hwnd);
            if (!w || !w->parent) return 0;
            const HWND parent = w->parent;
            // The point moves by the child's position: (5,5) in a child at (10,20) is (15,25) in
            // the parent.
            const LPARAM lp = MAKELPARAM(GET_X_LPARAM(lParam) + w->rect.left, GET_Y_LPARAM(lParam) + w->rect.top);
            return SendMessage(parent, WM_MOUSEWHEEL, wParam, lp);
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        default:
            return 0;
    }
}

// Returns a copy of the old procedure, or an empty one if the window had none. Setting an empty
// procedure sends the messages to DefWindowProc.
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
    Window* w = Find(hwnd);
    if (!w) return {};
    WNDPROC old = w->proc ? *w->proc : WNDPROC{};
    // A new object is made instead of assigning to the old one, because the old procedure may be
    // running right now.
    w->proc = proc ? std::make_shared<WNDPROC>(std::move(proc)) : nullptr;
    return old;
}

// ---- tree and geometry ------------------------------------------------

HWND GetParent(HWND hwnd) {
    Window* w = Find(hwnd);
    return w ? w->parent : HWND{};
}

HWND GetAncestorTop(HWND hwnd) {
    Window* top = TopOf(Find(hwnd));
    return top ? top->handle : HWND{};
}

HWND SetParent(HWND child, HWND newParent) {
    auto& s = S();
    Window* w = Find(child);
    if (!w) return HWND{};
    Window* np = nullptr;
    if (newParent) {
        np = Find(newParent);
        if (!np || IsInSubtree(newParent, child)) return HWND{};
    }
    const HWND old = w->parent;
    if (old == newParent) return old;
    if (Window* op = Find(old)) {
        std::erase(op->children, child);
        if (w->visible) InvalidateTree(*op, w->rect);
    } else {
        std::erase(s.topLevels, child);
        if (s.observer) s.observer->TopLevelDestroyed(child);
        w->surface.reset();
    }
    w->parent = newParent;
    LayoutChanged();
    if (np) {
        np->children.push_back(child);
    } else {
        w->surface = std::make_shared<Surface>(w->rect.Width(), w->rect.Height(), PixelFromColor(GetSysColor(COLOR_BTNFACE)));
        s.topLevels.push_back(child);
        if (s.observer) s.observer->TopLevelCreated(child);
    }
    InvalidateTree(*w, ClientOf(*w));
    return old ? old : HWND{};
}

std::vector<HWND> GetChildren(HWND hwnd) {
    Window* w = Find(hwnd);
    return w ? w->children : std::vector<HWND>{};
}

BOOL SetWindowZOrder(HWND hwnd, bool top) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    Window* p = Find(w->parent);
    if (!p) return 1;  // top-level windows are stacked by whoever shows them
    auto& kids = p->children;
    const bool already = top ? kids.back() == hwnd : kids.front() == hwnd;
    if (already) return 1;
    std::erase(kids, hwnd);
    LayoutChanged();
    if (top) {
        kids.push_back(hwnd);
        if (w->visible) InvalidateTree(*w, ClientOf(*w));
    } else {
        kids.insert(kids.begin(), hwnd);
        if (w->visible) InvalidateTree(*p, w->rect);
    }
    WakeMessageLoop();
    return 1;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    x = ClampWindowPosition(x);
    y = ClampWindowPosition(y);
    width = ClampWindowSide(width);
    height = ClampWindowSide(height);
    const RECT old = w->rect;
    const RECT next{x, y, x + width, y + height};
    if (old == next) return 1;
    const bool sized = old.Width() != width || old.Height() != height;
    w->rect = next;
    LayoutChanged();
    if (w->surface && sized) w->surface->Resize(width, height, PixelFromColor(GetSysColor(COLOR_BTNFACE)));
    // A child's pixels are not carried along: it paints whole where it is
    // now, and the area it left paints in whatever lies there. A top-level
    // window that only moved keeps its surface as it is.
    if (repaint && (w->parent || sized)) {
        InvalidateTree(*w, ClientOf(*w));
        if (w->visible) InvalidateInParent(*w, old);
    }
    NotifyChanged(w);
    if (old.left != next.left || old.top != next.top) Call(hwnd, WM_MOVE, 0, MAKELPARAM(x, y));
    if (sized && IsWindow(hwnd)) Call(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    return 1;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    Window* w = Find(hwnd);
    if (!w || !rect) return 0;
    *rect = w->rect;
    return 1;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    Window* w = Find(hwnd);
    if (!w || !rect) return 0;
    *rect = ClientOf(*w);
    return 1;
}

BOOL ClientToScreen(HWND hwnd, POINT* p) {
    Window* w = Find(hwnd);
    Window* top = TopOf(w);
    if (!w || !top || !p) return 0;
    const POINT o = TopOrigin(*w);
    // Adds the offset inside the top-level window and that window's position: (5,5) in a child at
    // (10,20) of a window at (100,200) gives (115,225).
    p->x += o.x + top->rect.left;
    p->y += o.y + top->rect.top;
    return 1;
}

BOOL ScreenToClient(HWND hwnd, POINT* p) {
    Window* w = Find(hwnd);
    Window* top = TopOf(w);
    if (!w || !top || !p) return 0;
    const POINT o = TopOrigin(*w);
    p->x -= o.x + top->rect.left;
    p->y -= o.y + top->rect.top;
    return 1;
}

// Like ClientToScreen but without the top-level window's position, so the result fits the
// coordinates of its surface.
BOOL ClientToTop(HWND hwnd, POINT* p) {
    Window* w = Find(hwnd);
    if (!w || !p) return 0;
    POINT o = TopOrigin(*w);
    p->x += o.x;
    p->y += o.y;
    return 1;
}

BOOL TopToClient(HWND hwnd, POINT* p) {
    Window* w = Find(hwnd);
    if (!w || !p) return 0;
    POINT o = TopOrigin(*w);
    p->x -= o.x;
    p->y -= o.y;
    return 1;
}

BOOL ShowWindow(HWND hwnd, BOOL show) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    const bool was = w->visible;
    if (was == (show != 0)) return was;
    w->visible = show != 0;
    LayoutChanged();
    if (w->visible) InvalidateTree(*w, ClientOf(*w));
    else InvalidateInParent(*w, w->rect);
    NotifyChanged(w);
    Call(hwnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
    return was;
}

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && VisibleChain(*w);
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    const bool wasDisabled = !w->enabled;
    if (w->enabled == (enable != 0)) return wasDisabled;
    w->enabled = enable != 0;
    InvalidateOwn(*w, ClientOf(*w));
    if (!w->enabled) {
        auto& s = S();
        if (s.capture && IsInSubtree(s.capture, hwnd)) ReleaseCapture();
    }
    Call(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

// Looks at the window's own flag only; a disabled parent does not change the answer.
BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && w->enabled;
}

BOOL SetWindowText(HWND hwnd, const std::string& text) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    if (w->text == text) return 1;
    w->text = text;
    InvalidateOwn(*w, ClientOf(*w));
    NotifyChanged(w);
    return 1;
}

std::string GetWindowText(HWND hwnd) {
    Window* w = Find(hwnd);
    return w ? w->text : std::string{};
}

// Records the state and tells the observer; the rectangle is not touched here. Child windows are
// refused.
BOOL SetShowState(HWND hwnd, ShowState state) {
    Window* w = Find(hwnd);
    if (!w || w->parent) return 0;
    if (w->showState == state) return 1;
    w->showState = state;
    NotifyChanged(w);
    return 1;
}

ShowState GetShowState(HWND hwnd) {
    Window* w = Find(hwnd);
    return w ? w->showState : ShowState::Normal;
}

UINT GetClassStyle(HWND hwnd) {
    Window* w = Find(hwnd);
    return w ? w->classStyle : 0;
}

// ---- double clicks, metrics, timers -----------------------------------

UINT GetDoubleClickTime() { return S().doubleClickTime; }

BOOL SetDoubleClickTime(UINT milliseconds) {
    // Zero restores the default of 500 ms.
    S().doubleClickTime = milliseconds == 0 ? kDefaultDoubleClickTime : milliseconds;
    return 1;
}

void SetScreenSize(int width, int height) { S().screen = SIZE{std::max(width, 0), std::max(height, 0)}; }

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN: return S().screen.cx;
        case SM_CYSCREEN: return S().screen.cy;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL: return 16;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK: return 4;
        default: return 0;
    }
}

// Follows the key messages taken off the queue, not the keyboard at this moment, so a handler sees
// the state that belongs to its message.
BOOL GetKeyState(WORD vk) { return S().queuedKeys[vk & 0xFF] ? 1 : 0; }

// An id already in use for this window restarts that timer with the new interval. Id 0 is refused
// because 0 is the answer for failure.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse) {
    if (!Find(hwnd) || id == 0) return 0;
    // Intervals below 10 ms are raised to 10, so a timer of 0 cannot keep the loop busy without
    // pause.
    const std::chrono::milliseconds interval(std::max<UINT>(elapse, 10));
    auto& timers = S().timers;
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers.end()) it = timers.insert(timers.end(), Timer{hwnd, id, {}, {}});
    it->interval = interval;
    it->due = Clock::now() + interval;
    return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    return std::erase_if(S().timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; }) > 0;
}

// ---- focus and capture ------------------------------------------------

HWND SetFocus(HWND hwnd) {
    auto& s = S();
    if (hwnd && !Find(hwnd)) return HWND{};
    const HWND old = s.focus;
    if (old == hwnd) return old;
    // Changed before the messages go out, so GetFocus gives the new window inside both handlers.
    s.focus = hwnd;
    if (Find(old)) Call(old, WM_KILLFOCUS, hwnd.ToWord(), 0);
    // The WM_KILLFOCUS handler may have moved the focus on or destroyed the window; WM_SETFOCUS is
    // then not sent.
    if (hwnd && Find(hwnd) && s.focus == hwnd) Call(hwnd, WM_SETFOCUS, old.ToWord(), 0);
    return old;
}

HWND GetFocus() { return S().focus; }

// An empty handle is refused and leaves the capture as it is; ReleaseCapture is the call that ends
// it.
HWND SetCapture(HWND hwnd) {
    auto& s = S();
    if (!Find(hwnd)) return HWND{};
    const HWND old = s.capture;
    s.capture = hwnd;
    if (old && old != hwnd && Find(old)) Call(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd.ToWord()));
    return old;
}

BOOL ReleaseCapture() {
    auto& s = S();
    const HWND old = s.capture;
    // Cleared first, so the old window already finds no capture when it handles WM_CAPTURECHANGED.
    s.capture = HWND{};
    if (old && Find(old)) Call(old, WM_CAPTURECHANGED, 0, 0);
    return 1;
}

HWND GetCapture() { return S().capture; }

// ---- painting ---------------------------------------------------------

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    InvalidateOwn(*w, rect ? *rect : ClientOf(*w));
    WakeMessageLoop();
    return 1;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, UINT flags) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    const RECT area = rect ? *rect : ClientOf(*w);
    if (flags & RDW_ALLCHILDREN) InvalidateTree(*w, area);
    else InvalidateOwn(*w, area);
    if (flags & RDW_UPDATENOW) UpdateWindow(hwnd);
    else WakeMessageLoop();
    return 1;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    if (rect) w->invalid.Subtract(*rect);
    else w->invalid.Clear();
    return 1;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    if (rect) *rect = w->invalid.Bounds();
    return !w->invalid.Empty();
}

BOOL GetUpdateRegion(HWND hwnd, Region* region) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    if (region) *region = w->invalid;
    return !w->invalid.Empty();
}

BOOL UpdateWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    // Paint the window and then its descendants, each once, in tree order.
    std::vector<HWND> subtree;
    CollectSubtree(hwnd, subtree);
    for (HWND h : subtree) {
        Window* t = Find(h);
        if (t && VisibleChain(*t) && !t->invalid.Empty()) DeliverPaint(h);
    }
    return 1;
}

DC GetDC(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return DC{};
    Window* top = TopOf(w);
    if (!top || !top->surface) return DC{};
    auto& s = S();
    if (w->visibleGeneration != s.layoutGeneration) {
        w->visibleCache = VisibleRegion(*w);
        w->visibleGeneration = s.layoutGeneration;
    }
    DC dc(top->surface, TopOrigin(*w), w->visibleCache);
    // While the window paints, whatever draws on it draws within the
    // region being painted, as its overlays do after it.
    return w->inPaint ? dc.Clipped(w->painting) : dc;
}

DC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    Window* w = Find(hwnd);
    if (!w) {
        if (ps) ps->rcPaint = RECT{};
        return DC{};
    }
    // Called outside a delivered WM_PAINT: take what is invalid now.
    if (!w->inPaint) {
        w->painting = std::move(w->invalid);
        w->invalid.Clear();
    }
    if (ps) ps->rcPaint = w->painting.Bounds();
    return GetDC(hwnd).Clipped(w->painting);
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT*) { return Find(hwnd) ? 1 : 0; }

std::uint64_t AddPaintOverlay(HWND hwnd, PaintOverlay overlay, OverlayCover cover) {
    auto& s = S();
    if (!Find(hwnd) || !overlay) return 0;
    const std::uint64_t token = s.nextOverlay++;
    s.overlays.push_back(Overlay{token, hwnd, std::make_shared<PaintOverlay>(std::move(overlay)), std::move(cover)});
    return token;
}

void RemovePaintOverlay(std::uint64_t token) {
    std::erase_if(S().overlays, [token](const Overlay& o) { return o.token == token; });
}

std::shared_ptr<Surface> GetWindowSurface(HWND hwnd) {
    Window* top = TopOf(Find(hwnd));
    return top ? top->surface : nullptr;
}

// The observer is not owned: it must outlive its registration, and null ends it.
void SetWindowObserver(WindowObserver* observer) { S().observer = observer; }

void FlushWindow(HWND hwnd) {
    auto& s = S();
    Window* top = TopOf(Find(hwnd));
    if (top && s.observer && !s.checking) s.observer->SurfaceFlushed(top->handle);
}

RepaintCheck CheckRepaint(HWND hwnd) {
    RepaintCheck out;
    Window* top = TopOf(Find(hwnd));
    if (!top || !top->surface) return out;
    const HWND topHandle = top->handle;
    UpdateWindow(topHandle);
    top = Find(topHandle);
    if (!top || !top->surface) return out;
    std::vector<HWND> subtree;
    CollectSubtree(topHandle, subtree);
    // What the paint cycle left pending (a paint handler may invalidate):
    // put back afterwards, as are the surface and its change marks.
    std::vector<Region> pending;
    for (HWND h : subtree) {
        Window* w = Find(h);
        pending.push_back(w ? w->invalid : Region{});
    }
    const std::shared_ptr<Surface> real = top->surface;
    out.painted = *real;
    auto scratch =
        std::make_shared<Surface>(real->Width(), real->Height(), PixelFromColor(GetSysColor(COLOR_BTNFACE)));
    top->surface = scratch;
    InvalidateTree(*top, ClientOf(*top));
    {
        // Off again however the paint ends (a window procedure may throw).
        struct Checking {
            Checking() { S().checking = true; }
            ~Checking() { S().checking = false; }
        } checking;
        UpdateWindow(topHandle);
    }
    for (std::size_t i = 0; i < subtree.size(); ++i)
        if (Window* w = Find(subtree[i])) w->invalid = pending[i];
    if (Window* again = Find(topHandle)) {
        if (again->surface == scratch) again->surface = real;
    }
    out.whole = *scratch;
    out.checked = true;
    const int width = std::min(out.painted.Width(), out.whole.Width());
    const int height = std::min(out.painted.Height(), out.whole.Height());
    for (int y = 0; y < height; ++y) {
        const Pixel* a = out.painted.Row(y);
        const Pixel* b = out.whole.Row(y);
        for (int x = 0; x < width; ++x) {
            if (((a[x] ^ b[x]) & 0x00FFFFFFu) == 0) continue;
            const RECT at{x, y, x + 1, y + 1};
            if (out.differing++ == 0) out.bounds = at;
            else UnionRect(&out.bounds, &out.bounds, &at);
        }
    }
    return out;
}

Surface RepaintDifference(const RepaintCheck& check) {
    Surface out(check.whole);
    for (int y = 0; y < out.Height(); ++y) {
        Pixel* row = out.Row(y);
        for (int x = 0; x < out.Width(); ++x) {
            const bool differs = ((check.painted.At(x, y) ^ row[x]) & 0x00FFFFFFu) != 0;
            // A quarter of the brightness, so that the magenta stands out.
            row[x] = differs ? 0xFFFF00FFu : 0xFF000000u | ((row[x] >> 2) & 0x003F3F3Fu);
        }
    }
    return out;
}

std::vector<HWND> GetTopLevelWindows() { return S().topLevels; }

std::size_t WindowCount() {
    std::size_t n = 0;
    for (auto& slot : S().slots)
        if (slot) ++n;
    return n;
}

// ---- messages ---------------------------------------------------------

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A paint has to go through DeliverPaint, which moves the invalid area over and runs the
    // overlays; calling the procedure directly would skip both.
    if (msg == WM_PAINT) {
        DeliverPaint(hwnd);
        return 0;
    }
    return Call(hwnd, msg, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return PostMessage(MSG{hwnd, msg, wParam, lParam});
}

BOOL PostMessage(const MSG& message) {
    const HWND hwnd = message.hwnd;
    if (hwnd) {
        const std::uint32_t index = SlotOf(hwnd);
        if (index >= kMaxWindows || LiveHandles()[index].load(std::memory_order_acquire) != hwnd.value) return 0;
    }
    auto& s = S();
    {
        std::lock_guard lock(s.queueLock);
        s.queue.push_back(message);
        if (s.waiter) s.waiter->Wake();
    }
    s.queueWake.notify_all();
    return 1;
}

void PostQuitMessage(int exitCode) {
    auto& s = S();
    {
        std::lock_guard lock(s.queueLock);
        // A flag and not a queue entry, so WM_QUIT comes after messages that are still waiting,
        // even those posted later.
        s.quit = true;
        s.quitCode = exitCode;
        if (s.waiter) s.waiter->Wake();
    }
    s.queueWake.notify_all();
}

void WakeMessageLoop() {
    auto& s = S();
    {
        std::lock_guard lock(s.queueLock);
        s.woken = true;
        if (s.waiter) s.waiter->Wake();
    }
    s.queueWake.notify_all();
}

namespace {

bool IsPointerMessage(UINT m) {
    switch (m) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
        case WM_MOUSEWHEEL: return true;
        default: return false;
    }
}

// Hands a pointer message to `to`, at its screen point in to's client
// area as `to` lies now.
void Retarget(MSG& msg, HWND to) {
    Window* target = Find(to);
    Window* top = TopOf(target);
    if (!target || !top) return;
    const POINT origin = TopOrigin(*target);
    msg.hwnd = to;
    msg.lParam = MAKELPARAM(msg.pt.x - top->rect.left - origin.x, msg.pt.y - top->rect.top - origin.y);
}

// The next message, if any: queued messages first, then WM_QUIT, then a
// paint. `remove` takes a queued message off the queue.
bool NextMessage(MSG* msg, bool remove) {
    auto& s = S();
    {
        std::lock_guard lock(s.queueLock);
        if (!s.queue.empty()) {
            *msg = s.queue.front();
            const bool key = msg->message == WM_KEYDOWN || msg->message == WM_KEYUP;
            // Keys from the input go to the window that has the focus when
            // they are taken, after the focus moves that earlier keys made.
            if (!msg->hwnd && (key || msg->message == WM_CHAR)) msg->hwnd = s.focus;
            // Pointer input goes to the window that holds the capture when
            // it is taken: the moves of a quick drag are posted before the
            // press that takes the capture has been handled.
            if (s.capture && msg->hwnd && msg->hwnd != s.capture && IsPointerMessage(msg->message) &&
                msg->input)
                Retarget(*msg, s.capture);
            if (remove) {
                s.queue.pop_front();
                if (key) s.queuedKeys[msg->wParam & 0xFF] = msg->message == WM_KEYDOWN;
            }
            return true;
        }
        if (s.quit) {
            *msg = MSG{HWND{}, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0};
            if (remove) s.quit = false;
            return true;
        }
    }
    if (Window* t = NextPaintTarget()) {
        *msg = MSG{t->handle, WM_PAINT, 0, 0};
        return true;
    }
    const Clock::time_point now = Clock::now();
    if (Timer* t = DueTimer(now)) {
        *msg = MSG{t->hwnd, WM_TIMER, t->id, 0};
        if (remove) t->due = now + t->interval;
        return true;
    }
    return false;
}

}  // namespace

void SetMessageWaiter(MessageWaiter* waiter) {
    auto& s = S();
    std::lock_guard lock(s.queueLock);
    s.waiter = waiter;
}

namespace {

// Sleeps in the waiter, which may feed input into the queue or resize
// windows (which then need paint); Wait is called at least once, so a zero
// timeout still lets the waiter look at its events.
BOOL WaitInWaiter(MessageWaiter& waiter, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    auto& s = S();
    // Beyond a year the deadline arithmetic could overflow; that is forever.
    const bool forever = timeout > std::chrono::hours(24 * 365);
    const Clock::time_point deadline = forever ? Clock::time_point::max() : Clock::now() + timeout;
    bool waited = false;
    for (;;) {
        {
            std::lock_guard lock(s.queueLock);
            const bool got = !s.queue.empty() || s.quit;
            // A bare wake-up ends the wait with 0, and the caller's loop then looks for paints and
            // timers itself.
            if (got || s.woken) {
                s.woken = false;
                return got;
            }
        }
        // Skipped on the first round because WaitMessage has just checked; after a wait the waiter
        // may have resized windows.
        if (waited && NextPaintTarget()) return 1;
        std::chrono::milliseconds left = std::chrono::milliseconds::max();
        if (!forever) {
            const Clock::time_point now = Clock::now();
            if (waited && now >= deadline) return 0;
            // Rounded up so that the wait does not end just short of the deadline and spin with
            // zero timeouts.
            left = std::chrono::ceil<std::chrono::milliseconds>(std::max(deadline - now, Clock::duration::zero()));
        }
        // The queue lock is free here: a waiter that posts input takes the same lock and would
        // block on itself.
        waiter.Wait(left);
        waited = true;
    }
}

}  // namespace

BOOL PeekMessage(MSG* msg, BOOL remove) {
    if (NextMessage(msg, remove != 0)) return 1;
    // Let the waiter hand over input that arrived meanwhile.
    if (MessageWaiter* waiter = S().waiter) {
        waiter->Wait(std::chrono::milliseconds::zero());
        if (NextMessage(msg, remove != 0)) return 1;
    }
    // Surfaces are handed to the observer when no message is left, so a burst of paints is shown
    // together.
    FlushAll();
    return 0;
}

BOOL WaitMessage(std::chrono::milliseconds timeout) {
    auto& s = S();
    if (NextPaintTarget()) return 1;
    // What has been drawn must be shown before the thread goes to sleep.
    FlushAll();
    // The sleep ends at the next timer, which is then a message.
    const std::chrono::milliseconds untilTimer = UntilNextTimer();
    if (untilTimer == std::chrono::milliseconds::zero()) return 1;
    const bool timerFirst = untilTimer <= timeout;
    const std::chrono::milliseconds span = timerFirst ? untilTimer : timeout;
    BOOL got;
    if (s.waiter) {
        got = WaitInWaiter(*s.waiter, span);
    } else {
        std::unique_lock lock(s.queueLock);
        auto ready = [&] { return !s.queue.empty() || s.quit || s.woken; };
        // The longest duration gets an untimed wait, because adding it to the current time would
        // overflow.
        if (span == std::chrono::milliseconds::max()) {
            s.queueWake.wait(lock, ready);
        } else {
            s.queueWake.wait_for(lock, span, ready);
        }
        s.woken = false;
        got = !s.queue.empty() || s.quit;
    }
    // The sleep may have been cut short by a wake-up, so a timer counts only if it is really due
    // now.
    return got || (timerFirst && DueTimer(Clock::now()) != nullptr);
}

BOOL GetMessage(MSG* msg) {
    for (;;) {
        // The result of the wait below is not needed: each round asks NextMessage again, so waking
        // for nothing does no harm.
        if (NextMessage(msg, true)) return msg->message != WM_QUIT;
        WaitMessage();
    }
}

LRESULT DispatchMessage(const MSG& msg) {
    if (!msg.hwnd || !Find(msg.hwnd)) return 0;
    auto& s = S();
    if (msg.message == WM_CHAR) {
        // The character of a press used on its key-down goes nowhere.
        const std::uint32_t press = input::KeyPressOf(msg.lParam);
        if (press != 0 && (press == s.usedKeyPress || std::find(s.keyPressesInHand.begin(), s.keyPressesInHand.end(),
                                                                press) != s.keyPressesInHand.end()))
            return 0;
    }
    if (msg.message == WM_KEYDOWN) {
        const std::uint32_t press = input::KeyPressOf(msg.lParam);
        s.keyPressesInHand.push_back(press);
        const LRESULT used = Call(msg.hwnd, msg.message, msg.wParam, msg.lParam);
        std::erase(s.keyPressesInHand, press);
        if (used != 0 && press != 0) s.usedKeyPress = press;
        return used;
    }
    if (msg.message == WM_PAINT) {
        DeliverPaint(msg.hwnd);
        return 0;
    }
    return Call(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

}  // namespace win
