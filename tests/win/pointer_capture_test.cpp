// Pointer input of a quick drag: the press that takes the capture is
// handled after the moves that follow it were already queued (over another
// window); they go to the window that holds the capture when they are
// taken, at their screen point as that window lies then.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace {

using namespace win;

TEST(PointerCapture, QueuedMovesFollowTheCaptureTakenBeforeThem) {
    std::vector<std::string> log;
    auto logger = [&](const char* name, bool grab) {
        return [&log, name, grab](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
            const std::string at = std::to_string(GET_X_LPARAM(lp)) + "," + std::to_string(GET_Y_LPARAM(lp));
            if (msg == WM_LBUTTONDOWN) {
                log.push_back(std::string(name) + " down " + at);
                if (grab) {
                    SetCapture(h);
                    // It moves as the press begins, as a splitter does.
                    MoveWindow(h, 20, 0, 100, 100);
                }
            }
            if (msg == WM_MOUSEMOVE) log.push_back(std::string(name) + " move " + at);
            if (msg == WM_LBUTTONUP) {
                log.push_back(std::string(name) + " up " + at);
                if (GetCapture() == h) ReleaseCapture();
            }
            return DefWindowProc(h, msg, wp, lp);
        };
    };
    CreateParams tp;
    tp.width = 300;
    tp.height = 200;
    tp.x = 40;  // the top-level window's place on the screen
    tp.y = 30;
    const HWND top = CreateWindowEx(tp);
    CreateParams ap;
    ap.parent = top;
    ap.width = ap.height = 100;
    ap.proc = logger("A", true);
    CreateWindowEx(ap);
    CreateParams bp = ap;
    bp.x = 150;
    bp.proc = logger("B", false);
    CreateWindowEx(bp);

    // All of it queued before any of it is handled.
    input::MouseDown(top, input::Button::Left, 50, 50);
    input::MouseMove(top, 160, 50);
    input::MouseMove(top, 200, 60);
    input::MouseUp(top, input::Button::Left, 200, 60);
    MSG m;
    while (PeekMessage(&m)) DispatchMessage(m);
    EXPECT_EQ(log, (std::vector<std::string>{"A down 50,50", "A move 140,50", "A move 180,60", "A up 180,60"}));

    // Without the capture the pointer goes where it is.
    log.clear();
    input::MouseMove(top, 200, 60);
    while (PeekMessage(&m)) DispatchMessage(m);
    EXPECT_EQ(log, (std::vector<std::string>{"B move 50,60"}));
    DestroyWindow(top);
}

}  // namespace
