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

#include <cstdint>
#include <memory>

#include "platform/win/Window.h"

namespace present {

class Presenter {
public:
    // Whether SDL's video starts here with a real display (SDL is shut
    // down again afterwards unless a presenter is active).
    static bool Available();

    Presenter();
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    bool Active() const;
    // The SDL window id showing `hwnd` (0: none is shown), for tests and
    // diagnostics.
    std::uint32_t WindowId(win::HWND hwnd) const;

private:
    // SDL's windows, cursors and events: behind the line, so that a
    // program that shows its forms needs none of SDL's headers.
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace present
