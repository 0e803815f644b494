// Window-system timers: WM_TIMER handed out by the message loop from its
// own clock, after posted messages and paint, never piling up; a sleeping
// loop wakes for them; killing, restarting and destroying stop them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/win/Window.h"
#include "tests/support/Loop.h"

using namespace win;
using namespace std::chrono_literals;

namespace {

constexpr UINT kPing = WM_USER + 5;

class TimerTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (HWND h : GetTopLevelWindows()) DestroyWindow(h);
        support::DispatchQueued();
    }
    // A window that logs its timer ids and posted pings.
    HWND Window(HWND parent = HWND{}) {
        CreateParams p;
        p.parent = parent;
        p.width = 50;
        p.height = 50;
        p.proc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_TIMER) timers.push_back(w);
            if (m == kPing) pings.push_back(w);
            return DefWindowProc(h, m, w, l);
        };
        return CreateWindowEx(p);
    }
    std::vector<WPARAM> timers, pings;
};

TEST_F(TimerTest, TimerWakesTheSleepingLoopAndRepeatsAtItsInterval) {
    HWND h = Window();
    ASSERT_EQ(SetTimer(h, 7, 20), 7u);
    // Nothing is posted: only the timer can end GetMessage's sleep. The
    // watchdog posts a quit should it never do so.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        const auto until = std::chrono::steady_clock::now() + support::Slack(3s);
        while (!done && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
        if (!done) PostMessage(h, WM_QUIT);
    });
    const auto start = std::chrono::steady_clock::now();
    MSG msg;
    while (timers.size() < 3 && GetMessage(&msg)) DispatchMessage(msg);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    done = true;
    watchdog.join();
    support::DispatchQueued();
    ASSERT_EQ(timers, (std::vector<WPARAM>{7, 7, 7}));
    // Each interval starts when the last one was handed out.
    EXPECT_GE(elapsed, 60ms);
}

TEST_F(TimerTest, TimerComesAfterPostedMessagesAndPaintAndDoesNotPileUp) {
    HWND h = Window();
    SetTimer(h, 1, 10);
    std::this_thread::sleep_for(60ms);  // several intervals pass unserved
    PostMessage(h, kPing, 1, 0);
    InvalidateRect(h, nullptr, 1);
    std::vector<UINT> order;
    MSG msg;
    // Looking without removing leaves the timer due.
    ASSERT_TRUE(PeekMessage(&msg, 0));
    while (PeekMessage(&msg, 1)) {
        order.push_back(msg.message);
        DispatchMessage(msg);
    }
    EXPECT_EQ(order, (std::vector<UINT>{kPing, WM_PAINT, WM_TIMER}));
}

TEST_F(TimerTest, EarlierDueTimerFirstAndEachWindowGetsItsOwn) {
    HWND a = Window();
    HWND b = Window();
    std::vector<std::pair<HWND, WPARAM>> got;
    SetTimer(a, 1, 40);
    SetTimer(b, 1, 15);
    SetTimer(a, 2, 25);
    auto pump = [&] {
        MSG msg;
        while (PeekMessage(&msg, 1)) {
            if (msg.message == WM_TIMER) got.emplace_back(msg.hwnd, msg.wParam);
            DispatchMessage(msg);
        }
    };
    ASSERT_TRUE(support::LoopUntil([&] { return got.size() >= 3; }, 1s, pump));
    // 15, 25 and 30 (b again) or 40 come in due order.
    EXPECT_EQ(got[0], std::make_pair(b, WPARAM{1}));
    EXPECT_EQ(got[1], std::make_pair(a, WPARAM{2}));
}

TEST_F(TimerTest, KillRestartAndDestroyStopTimers) {
    HWND top = Window();
    HWND child = Window(top);
    HWND other = Window();
    EXPECT_EQ(SetTimer(top, 0, 10), 0u) << "id 0 is refused";
    SetTimer(top, 1, 10);
    SetTimer(top, 1, 5000);  // the same id again: a new interval from now
    SetTimer(child, 2, 10);
    SetTimer(other, 3, 10);
    EXPECT_TRUE(KillTimer(other, 3));
    EXPECT_FALSE(KillTimer(other, 3));
    ASSERT_TRUE(DestroyWindow(top));
    EXPECT_EQ(SetTimer(child, 2, 10), 0u) << "a destroyed window takes no timer";
    support::PumpFor(80ms);
    EXPECT_TRUE(timers.empty());
    // The restarted interval was the one that counted.
    HWND again = Window();
    SetTimer(again, 4, 10);
    SetTimer(again, 4, 5000);
    support::PumpFor(60ms);
    EXPECT_TRUE(timers.empty());
}

}  // namespace
