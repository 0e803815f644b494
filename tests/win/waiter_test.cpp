// The message loop sleeping in an installed waiter: posts from other
// threads wake it, input it hands over inside Wait is returned, timeouts
// hold, and removing it brings back the loop's own sleep.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win/MessageWaiter.h"
#include "platform/win/Window.h"

using namespace win;
using namespace std::chrono_literals;

namespace {

// Sleeps on its own condition variable, as a display connection would;
// `during` runs inside the next Wait, standing in for an arriving event.
class FakeWaiter : public MessageWaiter {
public:
    std::vector<std::chrono::milliseconds> waits;  // UI thread only
    std::function<void()> during;

    void Wait(std::chrono::milliseconds timeout) override {
        waits.push_back(timeout);
        if (during) {
            auto f = std::move(during);
            during = nullptr;
            f();
            return;
        }
        std::unique_lock lock(m_);
        const auto ready = [&] { return pending_; };
        if (timeout == std::chrono::milliseconds::max()) cv_.wait(lock, ready);
        else cv_.wait_for(lock, timeout, ready);
        pending_ = false;
    }
    void Wake() override {
        {
            std::lock_guard lock(m_);
            pending_ = true;
            ++wakes_;
        }
        cv_.notify_all();
    }
    int Wakes() {
        std::lock_guard lock(m_);
        return wakes_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool pending_ = false;
    int wakes_ = 0;
};

class Waiter : public ::testing::Test {
protected:
    void SetUp() override {
        CreateParams cp;
        cp.width = 40;
        cp.height = 30;
        cp.proc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m >= WM_APP) got.push_back(m);
            return DefWindowProc(h, m, w, l);
        };
        window = CreateWindowEx(cp);
        Drain();
        SetMessageWaiter(&waiter);
    }
    void TearDown() override {
        SetMessageWaiter(nullptr);
        DestroyWindow(window);
        Drain();
    }
    static void Drain() {
        MSG m;
        while (PeekMessage(&m, 1)) DispatchMessage(m);
    }
    FakeWaiter waiter;
    HWND window;
    std::vector<UINT> got;
};

TEST_F(Waiter, PostFromAnotherThreadWakesTheWaiter) {
    const auto start = std::chrono::steady_clock::now();
    std::thread poster([h = window] {
        std::this_thread::sleep_for(30ms);
        PostMessage(h, WM_APP + 1);
    });
    const BOOL got1 = WaitMessage(10s);
    poster.join();
    EXPECT_TRUE(got1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_FALSE(waiter.waits.empty()) << "the loop slept in the waiter";
    EXPECT_GE(waiter.Wakes(), 1);
    Drain();
    EXPECT_EQ(got, (std::vector<UINT>{WM_APP + 1}));

    // A bare wake-up ends the wait too, with nothing to deliver.
    std::thread waker([] {
        std::this_thread::sleep_for(20ms);
        WakeMessageLoop();
    });
    EXPECT_FALSE(WaitMessage(10s));
    waker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(Waiter, WhatTheWaiterHandsOverIsReturned) {
    // Input posted while the waiter handles its events.
    waiter.during = [h = window] { PostMessage(h, WM_APP + 2); };
    EXPECT_TRUE(WaitMessage());
    Drain();
    EXPECT_EQ(got, (std::vector<UINT>{WM_APP + 2}));

    // PeekMessage with an empty queue asks the waiter without sleeping.
    got.clear();
    waiter.waits.clear();
    waiter.during = [h = window] { PostMessage(h, WM_APP + 3); };
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, 1));
    EXPECT_EQ(m.message, WM_APP + 3);
    EXPECT_EQ(waiter.waits, (std::vector<std::chrono::milliseconds>{0ms}));

    // A window resized inside Wait needs paint: the wait ends for it.
    waiter.during = [h = window] { MoveWindow(h, 0, 0, 80, 60); };
    EXPECT_TRUE(WaitMessage(10s));
    RECT r;
    EXPECT_TRUE(GetUpdateRect(window, &r));
}

TEST_F(Waiter, TimeoutsHoldAndRemovalRestoresTheOwnSleep) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaitMessage(40ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms);
    ASSERT_FALSE(waiter.waits.empty());
    EXPECT_LE(waiter.waits.front(), 40ms);

    // A zero timeout still lets the waiter look once.
    waiter.waits.clear();
    EXPECT_FALSE(WaitMessage(0ms));
    EXPECT_EQ(waiter.waits, (std::vector<std::chrono::milliseconds>{0ms}));

    SetMessageWaiter(nullptr);
    waiter.waits.clear();
    const int wakes = waiter.Wakes();
    std::thread poster([h = window] {
        std::this_thread::sleep_for(20ms);
        PostMessage(h, WM_APP + 4);
    });
    EXPECT_TRUE(WaitMessage(10s));
    poster.join();
    EXPECT_TRUE(waiter.waits.empty());
    EXPECT_EQ(waiter.Wakes(), wakes);
}

}  // namespace
