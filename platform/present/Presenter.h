// The screen presenter: every visible top-level window of the window system
// becomes an SDL window of the same size and title, showing the window's
// surface (only what changed is uploaded); SDL's pointer, button, wheel,
// key, resize, close and file-drop events go back into the window system. While it
// is active the message loop sleeps in SDL (and still wakes for posts from
// other threads), the screen cursor is the real cursor and ShowMessage
// shows a real modal box.
//
// One presenter at a time, created and destroyed on the UI thread. With no
// display it stays inactive and changes nothing. With PELLAX_REPAINT_CHECK
// set it runs the repaint check whenever the loop goes idle
// (RepaintOracle.h).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/win/MessageWaiter.h"
#include "platform/win/Window.h"

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

namespace present {

class RepaintOracle;

class Presenter : private win::WindowObserver, private win::MessageWaiter {
public:
    // Whether SDL's video starts here with a real display (SDL is shut
    // down again afterwards unless a presenter is active).
    static bool Available();

    Presenter();
    ~Presenter() override;
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    bool Active() const { return active_; }
    // The SDL window id showing `hwnd` (0: none is shown), for tests and
    // diagnostics.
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

    bool active_ = false;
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

}  // namespace present
