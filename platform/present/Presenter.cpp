// The SDL presenter. SDL windows show the BGRA surfaces through SDL's
// window surface (the display's own framebuffer path, which needs no GPU
// and works under Xvfb). When that surface has the window surface's bytes
// (32-bit XRGB or ARGB, as on a 24- or 32-bit X visual) the window's
// surface draws straight into it, so that a video frame is copied once, from
// the decoder's buffer to the screen's; only the changed rectangle is then
// pushed to the screen. Any other format is blitted (and converted). SDL events are turned into
// the window system's input calls inside Wait, which the message loop
// calls whenever it would sleep.
#include "platform/present/Presenter.h"

#include <SDL.h>

#include <langinfo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/present/KeyMap.h"
#include "platform/present/MessageForm.h"
#include "platform/present/RepaintOracle.h"
#include "platform/vcl/Forms.h"
#include "platform/win/DropFiles.h"
#include "platform/win/Input.h"
#include "platform/win/MessageWaiter.h"
#include "platform/win/Rect.h"

namespace present {

// What the presenter holds: SDL's windows, cursors and events.
class Presenter::Impl : private win::WindowObserver, private win::MessageWaiter {
public:
    Impl();
    ~Impl() override;

    // The one presenter at a time.
    static inline Impl* current = nullptr;

    bool active_ = false;
    std::uint32_t WindowId(win::HWND hwnd) const;

private:
    struct Shown {
        SDL_Window* window = nullptr;
        bool visible = false;
        bool fullUpload = true;  // the SDL side holds nothing of ours yet
        win::POINT position{};   // where we last put it
        std::string title;
        // The window's surface while it draws straight into SDL's window
        // surface, and that buffer with the size it had.
        std::weak_ptr<win::Surface> sharing;
        const void* sharedPixels = nullptr;
        int sharedWidth = 0, sharedHeight = 0;
        win::ShowState state = win::ShowState::Normal;  // as last carried out
        win::POINT minimum{};    // the minimum size last given to SDL
    };

    // win::WindowObserver
    void TopLevelCreated(win::HWND hwnd) override;
    void TopLevelDestroyed(win::HWND hwnd) override;
    void TopLevelChanged(win::HWND hwnd) override;
    void SurfaceFlushed(win::HWND hwnd) override;
    // win::MessageWaiter
    void Wait(std::chrono::milliseconds timeout) override;
    void Wake() override;

    // Brings the SDL window of `hwnd` in line with it: created, shown or
    // hidden, titled, sized and placed.
    void Sync(win::HWND hwnd);
    void Upload(win::HWND hwnd, Shown& shown);
    // The window's surface takes its pixels back from SDL's buffer, which
    // is still valid (SDL frees it at the next SDL_GetWindowSurface after a
    // resize, or with the window).
    static void StopSharing(Shown& shown);
    // SDL's event watch: a resize makes SDL's window surface stale at once.
    static int WatchEvent(void* self, SDL_Event* event);
    // Maximize, full screen, restore, and the form's minimum size.
    void ApplyState(win::HWND hwnd, Shown& shown);
    void Handle(const SDL_Event& event);
    void HandleWindowEvent(const SDL_Event& event);
    void HandleDrop(const SDL_Event& event);
    win::HWND FromId(std::uint32_t id) const;
    // Pointer input to a disabled top-level window (one behind a modal box)
    // is dropped.
    win::HWND InputTarget(std::uint32_t id) const;
    void Activated(win::HWND hwnd);
    void ApplyCursor(vcl::TCursor cursor);
    void DestroyShown(Shown& shown);

    std::uint32_t wakeEvent_ = 0;
    std::atomic<bool> wakePending_{false};
    std::map<std::uint32_t, Shown> shown_;   // by HWND value
    std::map<int, SDL_Cursor*> cursors_;     // by SDL system cursor id
    std::vector<std::string> dropping_;      // paths of the drop under way
    vcl::ShowMessageHandler previousShowMessage_;
    std::function<void(vcl::TCursor)> previousCursorChanged_;
    // On when PELLAX_REPAINT_CHECK names a folder (RepaintOracle.h).
    std::unique_ptr<RepaintOracle> oracle_;
};

namespace {

// Typed text comes from X's input method in the character set of the
// locale that SDL takes from the environment (when the video starts and
// again for its windows); in a locale without letters beyond ASCII (the C
// locale of a bare environment, no LANG) every other letter would be lost.
// So the environment's character type becomes UTF-8 before the video
// first starts, and stays so: the other categories keep their values, and
// the process's own locale is left as it was.
void UseUtf8TextInput() {
    static const bool done = [] {
        const char* was = setlocale(LC_CTYPE, nullptr);
        const std::string previous = was ? was : "C";
        const char* fromEnvironment = setlocale(LC_CTYPE, "");
        const bool utf8 = fromEnvironment && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
        setlocale(LC_CTYPE, previous.c_str());
        if (utf8) return true;
        if (const char* all = std::getenv("LC_ALL"); all && *all) {
            // LC_ALL would override the character type: its value goes to
            // the other categories through LANG instead.
            setenv("LANG", all, 1);
            unsetenv("LC_ALL");
        }
        setenv("LC_CTYPE", "C.UTF-8", 1);
        return true;
    }();
    (void)done;
}

bool StartVideo() {
    // SDL would otherwise turn SIGINT/SIGTERM into a quit event that nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The display's own framebuffer rather than a renderer: no GL needed.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    UseUtf8TextInput();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool real = driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0 &&
                      SDL_GetNumVideoDisplays() > 0;
    if (!real) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return real;
}

win::input::Modifiers Mods() {
    const SDL_Keymod m = SDL_GetModState();
    return win::input::Modifiers{(m & KMOD_SHIFT) != 0, (m & KMOD_CTRL) != 0};
}

bool ButtonOf(Uint8 sdl, win::input::Button* out) {
    switch (sdl) {
        case SDL_BUTTON_LEFT: *out = win::input::Button::Left; return true;
        case SDL_BUTTON_RIGHT: *out = win::input::Button::Right; return true;
        case SDL_BUTTON_MIDDLE: *out = win::input::Button::Middle; return true;
        default: return false;
    }
}

// Each code point of a UTF-8 string; malformed bytes are skipped.
template <typename F>
void ForEachCodePoint(const char* s, F&& f) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        int len = *p < 0x80 ? 1 : (*p & 0xE0) == 0xC0 ? 2 : (*p & 0xF0) == 0xE0 ? 3 : (*p & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0) {
            ++p;
            continue;
        }
        win::DWORD cp = len == 1 ? *p : (*p & (0xFF >> (len + 1)));
        int k = 1;
        for (; k < len && (p[k] & 0xC0) == 0x80; ++k) cp = (cp << 6) | (p[k] & 0x3F);
        if (k == len) f(cp);
        p += k;
    }
}

}  // namespace

bool Presenter::Available() {
    if (Impl::current) return true;
    if (!StartVideo()) return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

Presenter::Presenter() : impl_(std::make_unique<Impl>()) {}

Presenter::~Presenter() = default;

bool Presenter::Active() const { return impl_->active_; }

std::uint32_t Presenter::WindowId(win::HWND hwnd) const { return impl_->WindowId(hwnd); }

Presenter::Impl::Impl() {
    if (Impl::current || !StartVideo()) return;
    wakeEvent_ = SDL_RegisterEvents(1);
    if (wakeEvent_ == static_cast<std::uint32_t>(-1)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    active_ = true;
    Impl::current = this;
    SDL_AddEventWatch(&Impl::WatchEvent, this);
    previousShowMessage_ = vcl::SetShowMessageHandler([](const std::string& text) { MessageBox(text); });
    previousCursorChanged_ = std::move(vcl::Screen()->CursorChanged);
    vcl::Screen()->CursorChanged = [this](vcl::TCursor c) { ApplyCursor(c); };
    ApplyCursor(vcl::Screen()->GetCursor());
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(0, &screen) == 0) win::SetScreenSize(screen.x + screen.w, screen.y + screen.h);
    win::SetWindowObserver(this);
    win::SetMessageWaiter(this);
    for (win::HWND h : win::GetTopLevelWindows()) Sync(h);
    oracle_ = RepaintOracle::FromEnvironment();
}

Presenter::Impl::~Impl() {
    if (!active_) return;
    win::SetMessageWaiter(nullptr);
    win::SetWindowObserver(nullptr);
    SDL_DelEventWatch(&Impl::WatchEvent, this);
    win::SetScreenSize(0, 0);
    vcl::SetShowMessageHandler(std::move(previousShowMessage_));
    vcl::Screen()->CursorChanged = std::move(previousCursorChanged_);
    for (auto& [hwnd, shown] : shown_) DestroyShown(shown);
    shown_.clear();
    SDL_SetCursor(SDL_GetDefaultCursor());
    for (auto& [id, cursor] : cursors_) SDL_FreeCursor(cursor);
    cursors_.clear();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    Impl::current = nullptr;
}

std::uint32_t Presenter::Impl::WindowId(win::HWND hwnd) const {
    auto it = shown_.find(hwnd.value);
    if (it == shown_.end() || !it->second.visible) return 0;
    return SDL_GetWindowID(it->second.window);
}

// ---- windows -----------------------------------------------------------

void Presenter::Impl::TopLevelCreated(win::HWND hwnd) { Sync(hwnd); }

void Presenter::Impl::TopLevelChanged(win::HWND hwnd) { Sync(hwnd); }

void Presenter::Impl::TopLevelDestroyed(win::HWND hwnd) {
    auto it = shown_.find(hwnd.value);
    if (it == shown_.end()) return;
    DestroyShown(it->second);
    shown_.erase(it);
}

void Presenter::Impl::DestroyShown(Shown& shown) {
    StopSharing(shown);
    if (shown.window) SDL_DestroyWindow(shown.window);
    shown.window = nullptr;
    shown.visible = false;
}

void Presenter::Impl::Sync(win::HWND hwnd) {
    win::RECT r;
    const bool wanted = win::GetWindowRect(hwnd, &r) && !win::GetParent(hwnd) && win::IsWindowVisible(hwnd) &&
                        r.Width() > 0 && r.Height() > 0;
    auto it = shown_.find(hwnd.value);
    if (!wanted) {
        if (it != shown_.end() && it->second.visible) {
            SDL_HideWindow(it->second.window);
            it->second.visible = false;
        }
        return;
    }
    if (it == shown_.end()) {
        Shown s;
        s.title = win::GetWindowText(hwnd);
        // A popup (a menu) has no frame, stays above the others and is
        // left alone by the window manager.
        const Uint32 kind = win::IsPopupWindow(hwnd)
                                ? SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU | SDL_WINDOW_ALWAYS_ON_TOP |
                                      SDL_WINDOW_SKIP_TASKBAR
                                : SDL_WINDOW_RESIZABLE;
        s.window = SDL_CreateWindow(s.title.c_str(), r.left, r.top, r.Width(), r.Height(), SDL_WINDOW_HIDDEN | kind);
        if (!s.window) {
            std::fprintf(stderr, "present: cannot create a window: %s\n", SDL_GetError());
            return;
        }
        s.position = win::POINT{r.left, r.top};
        it = shown_.emplace(hwnd.value, std::move(s)).first;
    }
    Shown& s = it->second;
    const std::string title = win::GetWindowText(hwnd);
    if (title != s.title) {
        s.title = title;
        SDL_SetWindowTitle(s.window, title.c_str());
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(s.window, &w, &h);
    if (w != r.Width() || h != r.Height()) {
        SDL_SetWindowSize(s.window, r.Width(), r.Height());
        s.fullUpload = true;
    }
    if (s.position != win::POINT{r.left, r.top}) {
        s.position = win::POINT{r.left, r.top};
        SDL_SetWindowPosition(s.window, r.left, r.top);
    }
    if (!s.visible) {
        SDL_ShowWindow(s.window);
        s.visible = true;
        s.fullUpload = true;
    }
    ApplyState(hwnd, s);
}

void Presenter::Impl::ApplyState(win::HWND hwnd, Shown& s) {
    if (auto* form = dynamic_cast<vcl::TForm*>(vcl::TWinControl::FromHandle(hwnd))) {
        const vcl::TSizeConstraints& c = form->Constraints();
        const win::POINT minimum{c.MinWidth, c.MinHeight};
        if (minimum != s.minimum) {
            s.minimum = minimum;
            SDL_SetWindowMinimumSize(s.window, std::max(1, minimum.x), std::max(1, minimum.y));
        }
    }
    const win::ShowState state = win::GetShowState(hwnd);
    if (state == s.state) return;
    // The window manager answers with a move and a resize, which reach the
    // window as for any other resize.
    const win::ShowState old = s.state;
    s.state = state;
    s.fullUpload = true;
    if (old == win::ShowState::FullScreen) SDL_SetWindowFullscreen(s.window, 0);
    switch (state) {
        case win::ShowState::FullScreen: SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN_DESKTOP); break;
        case win::ShowState::Maximized: SDL_MaximizeWindow(s.window); break;
        case win::ShowState::Normal:
            if (old == win::ShowState::Maximized) SDL_RestoreWindow(s.window);
            break;
    }
}

void Presenter::Impl::SurfaceFlushed(win::HWND hwnd) {
    auto it = shown_.find(hwnd.value);
    if (it == shown_.end() || !it->second.visible) return;
    Upload(hwnd, it->second);
}

void Presenter::Impl::StopSharing(Shown& shown) {
    if (const std::shared_ptr<win::Surface> surface = shown.sharing.lock()) {
        // A surface resized since (or shared elsewhere) holds its own pixels already.
        if (surface->Shared() && surface->Data() == shown.sharedPixels) surface->Unshare();
    }
    shown.sharing.reset();
    shown.sharedPixels = nullptr;
    shown.sharedWidth = shown.sharedHeight = 0;
}

int Presenter::Impl::WatchEvent(void* self, SDL_Event* event) {
    // Any thread can push an event; window events come from SDL's pump on
    // the UI thread, while the old buffer is still there.
    if (event->type != SDL_WINDOWEVENT || (event->window.event != SDL_WINDOWEVENT_RESIZED &&
                                           event->window.event != SDL_WINDOWEVENT_SIZE_CHANGED))
        return 1;
    auto* presenter = static_cast<Impl*>(self);
    SDL_Window* window = SDL_GetWindowFromID(event->window.windowID);
    for (auto& [hwnd, shown] : presenter->shown_)
        if (shown.window == window) StopSharing(shown);
    return 1;
}

void Presenter::Impl::Upload(win::HWND hwnd, Shown& shown) {
    const std::shared_ptr<win::Surface> surface = win::GetWindowSurface(hwnd);
    if (!surface || surface->Empty()) return;
    // SDL_GetWindowSurface frees a stale buffer: nothing may draw into it
    // by then. The event watch has let go of it on the resize already; a
    // size that differs from the shared one says the same.
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(shown.window, &windowWidth, &windowHeight);
    if (shown.sharedPixels && (windowWidth != shown.sharedWidth || windowHeight != shown.sharedHeight))
        StopSharing(shown);
    SDL_Surface* target = SDL_GetWindowSurface(shown.window);
    if (!target) return;
    if (shown.sharedPixels && target->pixels != shown.sharedPixels) {
        // SDL made a new buffer behind our back: the old one is gone.
        if (const std::shared_ptr<win::Surface> s = shown.sharing.lock())
            if (s->Shared() && s->Data() == shown.sharedPixels) s->Abandon();
        shown.sharing.reset();
        shown.sharedPixels = nullptr;
        win::RedrawWindow(hwnd, nullptr, win::RDW_ALLCHILDREN);
        return;
    }
    const Uint32 format = target->format->format;
    const bool sameBytes = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    const bool sameSize = target->w == surface->Width() && target->h == surface->Height();
    auto* pixels = static_cast<win::Pixel*>(target->pixels);
    const bool sharing = surface->Shared() && surface->Data() == pixels;
    if (!sharing && sameBytes && sameSize && target->pitch % 4 == 0 && !SDL_MUSTLOCK(target) &&
        surface->Share(pixels, target->pitch / 4)) {
        // Share copied the whole picture in.
        shown.sharing = surface;
        shown.sharedPixels = pixels;
        shown.sharedWidth = target->w;
        shown.sharedHeight = target->h;
        shown.fullUpload = true;
    }
    win::RECT area = surface->TakeDirty();
    // A fresh window surface holds nothing of ours: send everything.
    if (shown.fullUpload) area = win::RECT{0, 0, surface->Width(), surface->Height()};
    const win::RECT bounds{0, 0, std::min(target->w, surface->Width()), std::min(target->h, surface->Height())};
    if (!win::IntersectRect(&area, &area, &bounds)) return;
    // The X server puts an upload of whole rows of the window's image with
    // plain row copies, and a narrower part through its general blitter,
    // which costs it more than the rows' few extra pixels: a wide area (a
    // video frame, the position bar) goes up as whole rows.
    if (sameSize && area.Width() * 2 >= target->w) {
        area.left = 0;
        area.right = target->w;
    }
    const SDL_Rect rect{area.left, area.top, area.Width(), area.Height()};
    if (!(surface->Shared() && surface->Data() == pixels)) {
        // Declared in the screen's format when the bytes are the same, so
        // that SDL copies rows instead of converting pixels.
        SDL_Surface* source =
            SDL_CreateRGBSurfaceWithFormatFrom(surface->Data(), surface->Width(), surface->Height(), 32,
                                               surface->Pitch() * 4, sameBytes ? format : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
        if (!source) return;
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_Rect from = rect;
        SDL_Rect to = rect;
        SDL_BlitSurface(source, &from, target, &to);
        SDL_FreeSurface(source);
    }
    SDL_UpdateWindowSurfaceRects(shown.window, &rect, 1);
    if (sameSize) shown.fullUpload = false;
}

win::HWND Presenter::Impl::FromId(std::uint32_t id) const {
    SDL_Window* window = SDL_GetWindowFromID(id);
    if (!window) return win::HWND{};
    for (const auto& [hwnd, shown] : shown_)
        if (shown.window == window) return win::HWND{hwnd};
    return win::HWND{};
}

win::HWND Presenter::Impl::InputTarget(std::uint32_t id) const {
    const win::HWND hwnd = FromId(id);
    return hwnd && win::IsWindowEnabled(hwnd) ? hwnd : win::HWND{};
}

// The focus moves into a window that the user activates, to the control
// that had it last when the window is a form.
void Presenter::Impl::Activated(win::HWND hwnd) {
    if (!win::IsWindowEnabled(hwnd)) return;
    const win::HWND focus = win::GetFocus();
    if (focus && win::GetAncestorTop(focus) == hwnd) return;
    auto* form = dynamic_cast<vcl::TForm*>(vcl::TWinControl::FromHandle(hwnd));
    vcl::TWinControl* last = form ? form->GetActiveControl() : nullptr;
    if (last && last != form && last->CanFocus()) {
        vcl::Application()->Guard(form, [&] { last->SetFocus(); });
    } else {
        win::SetFocus(hwnd);
    }
}

// ---- events ------------------------------------------------------------

void Presenter::Impl::Wait(std::chrono::milliseconds timeout) {
    // The loop would sleep: nothing is queued and nothing waits for paint.
    if (oracle_) oracle_->CheckChanged();
    // A bounded batch per call, so that a flood of pointer motion cannot
    // keep the loop from the messages it posts.
    constexpr int kBatch = 64;
    SDL_Event e;
    int handled = 0;
    while (handled < kBatch && SDL_PollEvent(&e)) {
        Handle(e);
        ++handled;
    }
    if (handled > 0 || timeout <= std::chrono::milliseconds::zero()) return;
    const bool got = timeout == std::chrono::milliseconds::max()
                         ? SDL_WaitEvent(&e) != 0
                         : SDL_WaitEventTimeout(&e, static_cast<int>(std::min<std::int64_t>(timeout.count(), INT_MAX))) != 0;
    if (!got) return;
    Handle(e);
    for (handled = 1; handled < kBatch && SDL_PollEvent(&e); ++handled) Handle(e);
}

void Presenter::Impl::Wake() {
    // One wake event in SDL's queue is enough; Wait clears the flag when it
    // takes the event, before the loop looks at its queue again.
    if (wakePending_.exchange(true)) return;
    SDL_Event e{};
    e.type = wakeEvent_;
    if (SDL_PushEvent(&e) != 1) wakePending_ = false;
}

void Presenter::Impl::Handle(const SDL_Event& e) {
    if (e.type == wakeEvent_) {
        wakePending_ = false;
        return;
    }
    switch (e.type) {
        case SDL_WINDOWEVENT: HandleWindowEvent(e); break;
        case SDL_MOUSEMOTION:
            if (win::HWND top = InputTarget(e.motion.windowID)) win::input::MouseMove(top, e.motion.x, e.motion.y, Mods());
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            win::input::Button button;
            const win::HWND top = InputTarget(e.button.windowID);
            if (!top || !ButtonOf(e.button.button, &button)) break;
            if (e.type == SDL_MOUSEBUTTONUP) {
                win::input::MouseUp(top, button, e.button.x, e.button.y, Mods());
            } else {
                // The window system tells a double click by its own time
                // and distance, as it does for every other source of input.
                win::input::MouseDown(top, button, e.button.x, e.button.y, 1, Mods());
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            const win::HWND top = InputTarget(e.wheel.windowID);
            int steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (!top || steps == 0) break;
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            win::input::MouseWheel(top, x, y, steps * win::WHEEL_DELTA, Mods());
            break;
        }
        case SDL_KEYDOWN: {
            const win::WORD vk = VirtualKeyFromSdl(e.key.keysym.sym);
            if (!vk) break;
            win::input::KeyDown(vk, e.key.repeat != 0);
            if (const win::DWORD ch = ControlCharOfKey(vk)) win::input::Char(ch);
            break;
        }
        case SDL_KEYUP:
            if (const win::WORD vk = VirtualKeyFromSdl(e.key.keysym.sym)) win::input::KeyUp(vk);
            break;
        case SDL_TEXTINPUT: ForEachCodePoint(e.text.text, [](win::DWORD cp) { win::input::Char(cp); }); break;
        case SDL_DROPBEGIN:
        case SDL_DROPFILE:
        case SDL_DROPTEXT:
        case SDL_DROPCOMPLETE: HandleDrop(e); break;
        default: break;
    }
}

void Presenter::Impl::HandleWindowEvent(const SDL_Event& e) {
    const win::HWND hwnd = FromId(e.window.windowID);
    auto it = shown_.find(hwnd.value);
    if (!hwnd || it == shown_.end()) return;
    Shown& s = it->second;
    win::RECT r;
    if (!win::GetWindowRect(hwnd, &r)) return;
    switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // SDL drops its window surface on a resize.
            s.fullUpload = true;
            if (e.window.data1 != r.Width() || e.window.data2 != r.Height()) {
                // The window gets WM_SIZE and lays itself out; the paint
                // that follows is uploaded whole.
                win::MoveWindow(hwnd, r.left, r.top, e.window.data1, e.window.data2);
            } else {
                Upload(hwnd, s);
            }
            break;
        case SDL_WINDOWEVENT_MOVED:
            if (e.window.data1 != r.left || e.window.data2 != r.top) {
                // A maximize or full screen moves and resizes at once, and
                // SDL already holds the new size while its size event is
                // still queued: the window takes both now, or the move would
                // push the old size back to the screen.
                int w = r.Width(), h = r.Height();
                SDL_GetWindowSize(s.window, &w, &h);
                const bool resized = w != r.Width() || h != r.Height();
                if (resized) s.fullUpload = true;
                s.position = win::POINT{e.window.data1, e.window.data2};
                win::MoveWindow(hwnd, e.window.data1, e.window.data2, w, h, resized);
            }
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            s.fullUpload = true;
            Upload(hwnd, s);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            // The window manager maximized or restored the window itself:
            // the window's show state says so (taken as shown, so nothing
            // is asked of SDL again), and a program that leaves full screen
            // later finds the state to go back to.
            if (s.state != win::ShowState::FullScreen) {
                // SDL may hold the new size and place before their own
                // events come: the window takes them first, or the state's
                // change would push the old size back to the screen.
                int x = r.left, y = r.top, w = r.Width(), h = r.Height();
                SDL_GetWindowPosition(s.window, &x, &y);
                SDL_GetWindowSize(s.window, &w, &h);
                if (x != r.left || y != r.top || w != r.Width() || h != r.Height()) {
                    const bool resized = w != r.Width() || h != r.Height();
                    if (resized) s.fullUpload = true;
                    s.position = win::POINT{x, y};
                    win::MoveWindow(hwnd, x, y, w, h, resized);
                }
                s.state = e.window.event == SDL_WINDOWEVENT_MAXIMIZED ? win::ShowState::Maximized
                                                                      : win::ShowState::Normal;
                win::SetShowState(hwnd, s.state);
            }
            break;
        case SDL_WINDOWEVENT_CLOSE:
            if (win::IsWindowEnabled(hwnd)) win::PostMessage(hwnd, win::WM_CLOSE);
            break;
        case SDL_WINDOWEVENT_LEAVE:
            // Whatever the pointer rested on (a hint waits for it) is left.
            win::PostMessage(hwnd, win::WM_MOUSELEAVE);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: Activated(hwnd); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            // Another program took the keyboard (none of ours has it now,
            // which leaves out the focus passing between our own windows
            // as a menu opens): an open menu is done with.
            const win::HWND focus = win::GetFocus();
            if (!SDL_GetKeyboardFocus() && focus && win::IsPopupWindow(win::GetAncestorTop(focus)))
                win::SetFocus(win::HWND{});
            break;
        }
        default: break;
    }
}

// One drag brings DROPBEGIN, a DROPFILE per path and DROPCOMPLETE; the
// paths go to the window in one WM_DROPFILES, at the pointer.
void Presenter::Impl::HandleDrop(const SDL_Event& e) {
    switch (e.type) {
        case SDL_DROPBEGIN: dropping_.clear(); break;
        case SDL_DROPFILE:
            if (e.drop.file) dropping_.emplace_back(e.drop.file);
            break;
        case SDL_DROPCOMPLETE: {
            std::vector<std::string> paths = std::move(dropping_);
            dropping_.clear();
            const win::HWND top = InputTarget(e.drop.windowID);
            if (!top || paths.empty()) break;
            // Where the pointer let go, in the window: a drag holds the
            // pointer, so the window need not have seen it move there.
            int x = 0, y = 0, wx = 0, wy = 0;
            SDL_GetGlobalMouseState(&x, &y);
            if (SDL_Window* w = SDL_GetWindowFromID(e.drop.windowID)) SDL_GetWindowPosition(w, &wx, &wy);
            win::PostMessage(top, win::WM_DROPFILES, win::DragCreate(std::move(paths)), win::MAKELPARAM(x - wx, y - wy));
            break;
        }
        default: break;
    }
    if (e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) SDL_free(e.drop.file);
}

// ---- cursor ------------------------------------------------------------

void Presenter::Impl::ApplyCursor(vcl::TCursor cursor) {
    SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
    switch (cursor) {
        case vcl::crHandPoint: id = SDL_SYSTEM_CURSOR_HAND; break;
        case vcl::crIBeam: id = SDL_SYSTEM_CURSOR_IBEAM; break;
        case vcl::crCross: id = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
        case vcl::crHourGlass: id = SDL_SYSTEM_CURSOR_WAIT; break;
        case vcl::crSizeAll: id = SDL_SYSTEM_CURSOR_SIZEALL; break;
        default: break;
    }
    SDL_ShowCursor(cursor == vcl::crNone ? SDL_DISABLE : SDL_ENABLE);
    SDL_Cursor*& c = cursors_[id];
    if (!c) c = SDL_CreateSystemCursor(id);
    if (c) SDL_SetCursor(c);
}

}  // namespace present
