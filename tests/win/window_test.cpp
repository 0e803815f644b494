// The window system on real messages: creation and size messages, the
// paint cycle, focus, capture and pointer routing, stale handles.
#include <gtest/gtest.h>

#include <deque>
#include <thread>
#include <vector>

#include "platform/win/Input.h"
#include "platform/win/Window.h"

using namespace win;

namespace {

// The tests work on messages logged as these records. A Recorder's procedure adds one per message
// its window gets, and the test reads them back by kind, count or order. Creation, size, focus and
// destroy messages arrive inside the call that causes them; posted messages, input and paint wait
// until Pump takes them from the queue. A test therefore drives the window, pumps if it needs to,
// and then compares the log or the pixels of the top-level surface.
struct Logged {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

// Records the messages a window gets; `also` runs after logging.
struct Recorder {
    std::vector<Logged> log;
    // May be empty. The procedure looks it up at the time of the message, so a test can set it
    // after creating the window and leave the creation messages out of its own bookkeeping.
    std::function<void(HWND, UINT, WPARAM, LPARAM)> also;

    // The returned procedure holds this Recorder's address, so the Recorder has to stay in place
    // for as long as its window exists.
    WNDPROC Proc() {
        return [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            // Logged before the hook and the default handling run, so a message that either of
            // them causes stands after the one that caused it.
            log.push_back({h, m, w, l});
            if (also) also(h, m, w, l);
            return DefWindowProc(h, m, w, l);
        };
    }
    // The result repeats the same value once per match; its size is what Count uses.
    std::vector<UINT> Messages(UINT only) const {
        std::vector<UINT> out;
        for (auto& e : log)
            if (e.msg == only) out.push_back(e.msg);
        return out;
    }
    int Count(UINT m) const { return static_cast<int>(Messages(m).size()); }
    // Searches from the newest entry back. With no match it returns a zeroed record, which could
    // pass for a message at point (0, 0), so tests assert the count first.
    Logged Last(UINT m) const {
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if (it->msg == m) return *it;
        return Logged{};
    }
};

// Takes messages off the queue until none is left and does not sleep. Handlers run inside the
// loop, so what they post or invalidate is served by the same call.
void Pump() {
    MSG m;
    while (PeekMessage(&m, 1)) DispatchMessage(m);
}

class WindowTest : public ::testing::Test {
protected:
    // Recorders outlive the windows whose procedures point at them.
    std::deque<Recorder> recorders;
    // Adding at the end of a deque leaves the existing elements where they are, so references
    // handed out earlier, and the procedures that point at them, stay valid. A vector could move
    // them.
    Recorder& Rec() { return recorders.emplace_back(); }
    // Runs before the fixture's members are destroyed, so WM_DESTROY still finds a live Recorder.
    // Children go with their top-level window, and the last pump keeps left-over messages from
    // reaching the next test.
    void TearDown() override {
        for (HWND h : GetTopLevelWindows()) DestroyWindow(h);
        Pump();
    }
    HWND Top(Recorder* rec = nullptr, int w = 200, int h = 100) {
        CreateParams p;
        p.width = w;
        p.height = h;
        if (rec) p.proc = rec->Proc();
        return CreateWindowEx(p);
    }
    // The position is relative to the parent: a child at x 100 sees a press at the parent's x 150
    // as its own x 50.
    HWND Child(HWND parent, int x, int y, int w, int h, Recorder* rec = nullptr) {
        CreateParams p;
        p.parent = parent;
        p.x = x;
        p.y = y;
        p.width = w;
        p.height = h;
        if (rec) p.proc = rec->Proc();
        return CreateWindowEx(p);
    }
};

// Nothing is pumped here: WM_CREATE and then WM_SIZE have to arrive during CreateWindowEx itself.
// WM_SIZE carries the width in the low word of lParam and the height in the high word.
TEST_F(WindowTest, CreationSendsOneSizeWithTheInitialSize) {
    Recorder& rec = Rec();
    HWND h = Top(&rec, 240, 30);
    ASSERT_TRUE(h);
    ASSERT_EQ(rec.Count(WM_SIZE), 1);
    auto it = std::find_if(rec.log.begin(), rec.log.end(), [](auto& e) { return e.msg == WM_SIZE; });
    EXPECT_EQ(LOWORD(it->lp), 240);
    EXPECT_EQ(HIWORD(it->lp), 30);
    EXPECT_EQ(rec.log.front().msg, WM_CREATE);
}

TEST_F(WindowTest, ResizingFromInsideSizeNestsASecondSizeMessage) {
    Recorder& rec = Rec();
    HWND h = Top(&rec);
    rec.log.clear();
    int depth = 0, maxDepth = 0;
    std::vector<int> widthsSeen;
    // Set after creation, so the first WM_SIZE, of width 200, does not start the resizing too
    // early. The move to 240 enters at depth 1 and calls MoveWindow; the message for 253 then
    // arrives at depth 2, before the outer handler has returned.
    rec.also = [&](HWND hw, UINT m, WPARAM, LPARAM l) {
        if (m != WM_SIZE) return;
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        widthsSeen.push_back(LOWORD(l));
        RECT r;
        GetWindowRect(hw, &r);
        EXPECT_EQ(r.Width(), LOWORD(l)) << "the new size is in place when WM_SIZE arrives";
        // The test for 253 ends the recursion; the nested message finds the wanted width and moves
        // nothing.
        if (LOWORD(l) != 253) MoveWindow(hw, 0, 0, 253, 30);
        --depth;
    };
    MoveWindow(h, 0, 0, 240, 30);
    EXPECT_EQ(maxDepth, 2);
    EXPECT_EQ(widthsSeen, (std::vector<int>{240, 253}));
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.Width(), 253);
}

TEST_F(WindowTest, PaintComesAfterQueuedMessagesWithMergedInvalidArea) {
    Recorder& rec = Rec();
    std::vector<RECT> painted;
    rec.also = [&](HWND h, UINT m, WPARAM, LPARAM) {
        if (m == WM_PAINT) {
            PAINTSTRUCT ps;
            BeginPaint(h, &ps);
            painted.push_back(ps.rcPaint);
            EndPaint(h, &ps);
        }
    };
    HWND h = Top(&rec);
    // A new window has its first paint pending. It is served and forgotten here, so that the log
    // below holds just what the test causes.
    Pump();
    rec.log.clear();
    painted.clear();
    // The merged area is the smallest rectangle around both: left min(10, 50) = 10, top min(10, 5)
    // = 5, right max(20, 60) = 60, bottom max(20, 15) = 20.
    RECT a{10, 10, 20, 20}, b{50, 5, 60, 15};
    InvalidateRect(h, &a);
    PostMessage(h, WM_USER + 1);
    InvalidateRect(h, &b);
    PostMessage(h, WM_USER + 2);
    Pump();
    ASSERT_EQ(rec.log.size(), 3u);
    EXPECT_EQ(rec.log[0].msg, WM_USER + 1);
    EXPECT_EQ(rec.log[1].msg, WM_USER + 2);
    EXPECT_EQ(rec.log[2].msg, WM_PAINT);
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0], (RECT{10, 5, 60, 20}));
    // BeginPaint has taken the invalid area, so nothing is left to update and no second WM_PAINT
    // follows.
    EXPECT_FALSE(GetUpdateRect(h, nullptr));
}

TEST_F(WindowTest, PostFromAnotherThreadWakesASleepingLoop) {
    Recorder& rec = Rec();
    HWND h = Top(&rec);
    // Without this, GetMessage could return the new window's pending WM_PAINT at once instead of
    // sleeping until the post.
    Pump();
    std::thread poster([h] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        PostMessage(h, WM_USER + 7, 42, 0);
    });
    MSG m;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(GetMessage(&m));
    const auto waited = std::chrono::steady_clock::now() - start;
    poster.join();
    EXPECT_EQ(m.message, WM_USER + 7u);
    EXPECT_EQ(m.wParam, 42u);
    // Just an upper bound: the clock starts after the thread does, so the measured wait may be
    // shorter than the 30 ms delay.
    EXPECT_LT(waited, std::chrono::seconds(5));
}

TEST_F(WindowTest, InvalidatingAParentPaintsTheParentAlone) {
    Recorder& parentRec = Rec();
    Recorder& childRec = Rec();
    std::vector<HWND> order;
    auto note = [&](HWND h, UINT m, WPARAM, LPARAM) {
        if (m == WM_PAINT) order.push_back(h);
    };
    parentRec.also = note;
    childRec.also = note;
    HWND p = Top(&parentRec);
    HWND c = Child(p, 10, 10, 50, 50, &childRec);
    Pump();
    order.clear();
    // Overlaps the child, which starts at (10, 10), in the square from 10 to 30, so the child
    // would be marked too if invalidation passed down.
    RECT r{0, 0, 30, 30};
    InvalidateRect(p, &r);
    EXPECT_FALSE(GetUpdateRect(c, nullptr));
    Pump();
    // The child is clipped out of the parent's painting: nothing of it
    // needs paint again.
    EXPECT_EQ(order, (std::vector<HWND>{p}));
}

TEST_F(WindowTest, FocusChangeOrderAndGetFocusDuringKillFocus) {
    Recorder& ra = Rec();
    Recorder& rb = Rec();
    HWND top = Top();
    HWND a = Child(top, 0, 0, 10, 10, &ra);
    HWND b = Child(top, 20, 0, 10, 10, &rb);
    std::vector<std::pair<HWND, UINT>> seq;
    HWND focusDuringKill{};
    ra.also = [&](HWND h, UINT m, WPARAM, LPARAM) {
        // The focus has already moved when the loser is told: asked from inside WM_KILLFOCUS,
        // GetFocus names the window that gains it.
        if (m == WM_KILLFOCUS) focusDuringKill = GetFocus();
        if (m == WM_SETFOCUS || m == WM_KILLFOCUS) seq.push_back({h, m});
    };
    rb.also = [&](HWND h, UINT m, WPARAM, LPARAM) {
        if (m == WM_SETFOCUS || m == WM_KILLFOCUS) seq.push_back({h, m});
    };
    // Gives a the focus so that there is something to lose; its own WM_SETFOCUS is then cleared
    // from the sequence.
    SetFocus(a);
    seq.clear();
    EXPECT_EQ(SetFocus(b), a);
    ASSERT_EQ(seq.size(), 2u);
    EXPECT_EQ(seq[0], std::make_pair(a, WM_KILLFOCUS));
    EXPECT_EQ(seq[1], std::make_pair(b, WM_SETFOCUS));
    EXPECT_EQ(focusDuringKill, b);
    EXPECT_EQ(GetFocus(), b);
}

TEST_F(WindowTest, PointerGoesToWindowUnderItOrToCapture) {
    Recorder& ra = Rec();
    Recorder& rb = Rec();
    HWND top = Top(nullptr, 200, 100);
    HWND a = Child(top, 0, 0, 100, 100, &ra);
    Child(top, 100, 0, 100, 100, &rb);
    // Input takes the top window's coordinates. x 150 falls in the right-hand child, which starts
    // at 100, so that child logs (50, 40).
    input::MouseDown(top, input::Button::Left, 150, 40);
    Pump();
    ASSERT_EQ(rb.Count(WM_LBUTTONDOWN), 1);
    auto e = rb.Last(WM_LBUTTONDOWN);
    EXPECT_EQ(GET_X_LPARAM(e.lp), 50);
    EXPECT_EQ(GET_Y_LPARAM(e.lp), 40);
    EXPECT_TRUE(e.wp & MK_LBUTTON);

    // From here a gets the pointer wherever it is. y 120 lies below the 100-high top window, and
    // since a sits at the origin its coordinates equal the top window's and are not cut to its own
    // size.
    SetCapture(a);
    input::MouseMove(top, 150, 120);  // over b, then outside the top window
    input::MouseUp(top, input::Button::Left, 150, 120);
    Pump();
    ASSERT_EQ(ra.Count(WM_MOUSEMOVE), 1);
    ASSERT_EQ(ra.Count(WM_LBUTTONUP), 1);
    EXPECT_EQ(GET_X_LPARAM(ra.Last(WM_LBUTTONUP).lp), 150);
    EXPECT_EQ(GET_Y_LPARAM(ra.Last(WM_LBUTTONUP).lp), 120);
    EXPECT_EQ(rb.Count(WM_MOUSEMOVE), 0);
    ReleaseCapture();
    EXPECT_FALSE(GetCapture());
}

TEST_F(WindowTest, SecondPressCloseInTimeAndPlaceIsADoubleClick) {
    struct Case {
        const char* what;
        bool dblclks;      // the window's class asks for double clicks
        int dx, dy;        // the second press from the first
        int pauseMs;       // between the presses
        bool otherButton;  // the second press is of the right button
        bool dbl;          // the second press comes as a double click
    };
    // Shortened so that the 200 ms pause of the "too late" case is long enough.
    SetDoubleClickTime(150);
    const Case cases[] = {
        {"close in time and place", true, 1, -2, 0, false, true},
        {"class does not ask", false, 0, 0, 0, false, false},
        {"too far across", true, 3, 0, 0, false, false},
        {"too far down", true, 0, 3, 0, false, false},
        {"too late", true, 0, 0, 200, false, false},
        {"another button", true, 0, 0, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder& r = Rec();
        HWND top = Top(nullptr, 200, 100);
        CreateParams p;
        p.parent = top;
        p.width = 100;
        p.height = 100;
        p.classStyle = c.dblclks ? CS_DBLCLKS : 0;
        p.proc = r.Proc();
        CreateWindowEx(p);
        // The first press is at (20, 20). The table accepts a second one at (21, 18) and refuses
        // one 3 away in either direction.
        input::Click(top, input::Button::Left, 20, 20);
        if (c.pauseMs) std::this_thread::sleep_for(std::chrono::milliseconds(c.pauseMs));
        const input::Button second = c.otherButton ? input::Button::Right : input::Button::Left;
        input::MouseDown(top, second, 20 + c.dx, 20 + c.dy);
        input::MouseUp(top, second, 20 + c.dx, 20 + c.dy);
        // Both presses are queued before either is taken, so the pause counts between the moments
        // of input, not between the moments of dispatch.
        Pump();
        // Both buttons are summed, so a left press followed by a right one counts as two plain
        // presses. A double click replaces the second button-down message: one of each, instead of
        // two downs.
        EXPECT_EQ(r.Count(WM_LBUTTONDBLCLK) + r.Count(WM_RBUTTONDBLCLK), c.dbl ? 1 : 0);
        EXPECT_EQ(r.Count(WM_LBUTTONDOWN) + r.Count(WM_RBUTTONDOWN), c.dbl ? 1 : 2);
        // Each case gets new windows. The third case begins with a left press at the very point
        // where the second case ended, and its count holds only if the two do not pair across
        // windows.
        DestroyWindow(top);
    }
    // Zero brings back the default of 500 ms. The setting outlives the windows, and the next test
    // waits by it.
    SetDoubleClickTime(0);
    EXPECT_EQ(GetDoubleClickTime(), 500u);
}

TEST_F(WindowTest, ThirdPressStartsAfreshAndACallerMayNameADoubleClick) {
    Recorder& r = Rec();
    HWND top = Top(nullptr, 200, 100);
    CreateParams p;
    p.parent = top;
    p.width = 100;
    p.height = 100;
    p.classStyle = CS_DBLCLKS;
    p.proc = r.Proc();
    CreateWindowEx(p);
    // The three clicks give down, double click, down: the third does not pair with the second,
    // which has already been used up.
    for (int i = 0; i < 3; ++i) input::Click(top, input::Button::Left, 10, 10);
    Pump();
    EXPECT_EQ(r.Count(WM_LBUTTONDOWN), 2);
    EXPECT_EQ(r.Count(WM_LBUTTONDBLCLK), 1);
    // Waits out the double-click time, so the next press cannot pair by itself and the second
    // double click must come from the click count of 2 passed in.
    std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 20));
    input::MouseDown(top, input::Button::Left, 10, 10, 2);
    Pump();
    EXPECT_EQ(r.Count(WM_LBUTTONDBLCLK), 2);
}

TEST_F(WindowTest, KeysGoToTheFocusOfTheMomentTheyAreTakenWithTheirShift) {
    Recorder& ra = Rec();
    Recorder& rb = Rec();
    HWND top = Top();
    HWND a = Child(top, 0, 0, 50, 50, &ra);
    HWND b = Child(top, 50, 0, 50, 50, &rb);
    SetFocus(a);
    input::KeyDown(VK_SHIFT);
    input::KeyDown(VK_TAB);
    // Shift is already up again before anything is dispatched, which sets the state of the input
    // apart from the state that goes with the queue.
    input::KeyUp(VK_SHIFT);
    EXPECT_FALSE(input::IsKeyDown(VK_SHIFT)) << "the input now";
    EXPECT_FALSE(GetKeyState(VK_SHIFT)) << "nothing taken from the queue yet";
    // The handler of the first key moves the focus before the rest is taken.
    bool shiftWithTab = false;
    ra.also = [&](HWND, UINT m, WPARAM w, LPARAM) {
        // The target is chosen when a key is taken, not when it is pressed: after this handler,
        // Tab and the release of Shift go to b although a had the focus when they were entered.
        if (m == WM_KEYDOWN && w == VK_SHIFT) SetFocus(b);
    };
    rb.also = [&](HWND, UINT m, WPARAM w, LPARAM) {
        // GetKeyState follows the messages taken so far, so Shift still counts as down while Tab
        // is handled.
        if (m == WM_KEYDOWN && w == VK_TAB) shiftWithTab = GetKeyState(VK_SHIFT);
    };
    Pump();
    EXPECT_EQ(ra.Count(WM_KEYDOWN), 1);
    EXPECT_EQ(rb.Count(WM_KEYDOWN), 1);
    EXPECT_EQ(rb.Count(WM_KEYUP), 1);
    EXPECT_TRUE(shiftWithTab);
    EXPECT_FALSE(GetKeyState(VK_SHIFT));
    // Without a focus window keys reach nobody, but their state is kept.
    SetFocus(HWND{});
    input::KeyDown(VK_CONTROL);
    Pump();
    EXPECT_TRUE(GetKeyState(VK_CONTROL));
    input::KeyUp(VK_CONTROL);
    Pump();
    EXPECT_FALSE(GetKeyState(VK_CONTROL));
}

TEST_F(WindowTest, WheelGoesUnderThePointerAndUpToAParentThatTakesIt) {
    Recorder& rt = Rec();
    Recorder& rc = Rec();
    HWND top = Top(&rt, 200, 100);
    HWND focus = Child(top, 0, 0, 50, 50);
    Child(top, 100, 20, 100, 80, &rc);
    SetFocus(focus);
    // The point is in the top window's coordinates. The child starts at (100, 20), so it sees (30,
    // 30), and the parent gets the message with (130, 50) again.
    input::MouseWheel(top, 130, 50, -WHEEL_DELTA, input::Modifiers{true, false});
    Pump();
    // The child under the pointer gets it, not the focus window; the
    // child leaves it to DefWindowProc, which hands it to the parent
    // with the point in the parent's coordinates.
    ASSERT_EQ(rc.Count(WM_MOUSEWHEEL), 1);
    const Logged c = rc.Last(WM_MOUSEWHEEL);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(c.wp), -WHEEL_DELTA);
    EXPECT_TRUE(c.wp & MK_SHIFT);
    EXPECT_EQ(GET_X_LPARAM(c.lp), 30);
    EXPECT_EQ(GET_Y_LPARAM(c.lp), 30);
    ASSERT_EQ(rt.Count(WM_MOUSEWHEEL), 1);
    EXPECT_EQ(GET_X_LPARAM(rt.Last(WM_MOUSEWHEEL).lp), 130);
    EXPECT_EQ(GET_Y_LPARAM(rt.Last(WM_MOUSEWHEEL).lp), 50);
}

TEST_F(WindowTest, HiddenOrDisabledChildTakesNoPointer) {
    Recorder& rp = Rec();
    Recorder& rc = Rec();
    HWND top = Top(&rp);
    HWND c = Child(top, 0, 0, 50, 50, &rc);
    ShowWindow(c, 0);
    EXPECT_EQ(input::WindowFromPoint(top, 10, 10), top);
    ShowWindow(c, 1);
    EXPECT_EQ(input::WindowFromPoint(top, 10, 10), c);
    EnableWindow(c, 0);
    // A disabled child still covers its area: the point yields no window instead of falling
    // through to the parent, as it does for a hidden child.
    EXPECT_FALSE(input::WindowFromPoint(top, 10, 10));
    EXPECT_FALSE(input::WindowFromPoint(top, 500, 10));
}

TEST_F(WindowTest, StaleHandlesAreRefused) {
    HWND top = Top();
    HWND c = Child(top, 0, 0, 10, 10);
    SetFocus(c);
    // The child is destroyed along with its parent, so both handles are stale for the checks that
    // follow.
    ASSERT_TRUE(DestroyWindow(top));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(c));
    EXPECT_FALSE(GetFocus());
    RECT r;
    EXPECT_FALSE(GetWindowRect(c, &r));
    EXPECT_FALSE(MoveWindow(c, 0, 0, 5, 5));
    EXPECT_FALSE(PostMessage(c, WM_USER));
    EXPECT_FALSE(SetFocus(c));
    EXPECT_FALSE(DestroyWindow(c));
    // A new window reusing the slot gets a different handle.
    HWND again = Top();
    EXPECT_NE(again, top);
    EXPECT_NE(again, c);
    EXPECT_FALSE(IsWindow(HWND{0x7FFF1234}));
}

TEST_F(WindowTest, DestroyGoesParentFirstAndLeavesNoMessageBehind) {
    Recorder& rp = Rec();
    Recorder& rc = Rec();
    std::vector<HWND> destroyed;
    auto note = [&](HWND h, UINT m, WPARAM, LPARAM) {
        if (m == WM_DESTROY) destroyed.push_back(h);
    };
    rp.also = note;
    rc.also = note;
    HWND p = Top(&rp);
    HWND c = Child(p, 0, 0, 10, 10, &rc);
    // Posted while the child still exists, so it is in the queue when the window goes.
    PostMessage(c, WM_USER);
    DestroyWindow(p);
    EXPECT_EQ(destroyed, (std::vector<HWND>{p, c}));
    Pump();  // the queued message to the dead child is dropped
    EXPECT_EQ(rc.Count(WM_USER), 0);
}

TEST_F(WindowTest, ChildDrawsIntoItsTopLevelSurfaceClipped) {
    HWND top = Top(nullptr, 100, 100);
    HWND c = Child(top, 10, 20, 30, 30);
    DC dc = GetDC(c);
    // Given in the child's coordinates and larger than the child on all sides. On the surface the
    // child covers x 10 to 39 and y 20 to 49, so (39, 49) is its last pixel and (40, 20) and (9,
    // 20) lie just outside.
    FillRect(dc, RECT{-5, -5, 100, 100}, RGB(255, 0, 0));
    auto s = GetWindowSurface(top);
    EXPECT_EQ(ColorFromPixel(s->At(10, 20)), RGB(255, 0, 0));
    EXPECT_EQ(ColorFromPixel(s->At(39, 49)), RGB(255, 0, 0));
    EXPECT_NE(ColorFromPixel(s->At(40, 20)), RGB(255, 0, 0));
    EXPECT_NE(ColorFromPixel(s->At(9, 20)), RGB(255, 0, 0));
    ShowWindow(c, 0);
    FillRect(GetDC(c), RECT{0, 0, 30, 30}, RGB(0, 0, 255));
    EXPECT_EQ(ColorFromPixel(s->At(15, 25)), RGB(255, 0, 0)) << "a hidden window draws nothing";
}

TEST_F(WindowTest, OverlayDrawsAfterTheWindowsOwnPaint) {
    Recorder& rec = Rec();
    rec.also = [](HWND h, UINT m, WPARAM, LPARAM) {
        if (m == WM_PAINT) {
            PAINTSTRUCT ps;
            DC dc = BeginPaint(h, &ps);
            FillRect(dc, RECT{0, 0, 50, 50}, RGB(0, 255, 0));
            EndPaint(h, &ps);
        }
    };
    HWND top = Top(&rec, 50, 50);
    const auto token = AddPaintOverlay(top, [](HWND, const DC& dc) { FillRect(dc, RECT{5, 5, 10, 10}, RGB(0, 0, 255)); });
    ASSERT_NE(token, 0u);
    Pump();
    auto s = GetWindowSurface(top);
    // Both the window and the overlay fill this pixel, so its colour tells which drew last; (20,
    // 20) lies outside the overlay and shows the window's own paint.
    EXPECT_EQ(ColorFromPixel(s->At(6, 6)), RGB(0, 0, 255));
    EXPECT_EQ(ColorFromPixel(s->At(20, 20)), RGB(0, 255, 0));
    RemovePaintOverlay(token);
    // The window has to paint again to cover the pixels the overlay left on the surface.
    InvalidateRect(top, nullptr);
    Pump();
    EXPECT_EQ(ColorFromPixel(s->At(6, 6)), RGB(0, 255, 0));
}

// A paint wholly inside what the overlay covers skips the window's own
// WM_PAINT; one that reaches past it, or a cover that is empty, does not.
TEST_F(WindowTest, PaintInsideAnOverlaysCoverLeavesTheWindowOut) {
    Recorder& rec = Rec();
    int paints = 0;
    rec.also = [&paints](HWND h, UINT m, WPARAM, LPARAM) {
        if (m == WM_PAINT) {
            ++paints;
            PAINTSTRUCT ps;
            DC dc = BeginPaint(h, &ps);
            FillRect(dc, RECT{0, 0, 50, 50}, RGB(0, 255, 0));
            EndPaint(h, &ps);
        }
    };
    HWND top = Top(&rec, 50, 50);
    // Both overlay callbacks capture this by reference, so each case can change the cover without
    // adding the overlay again.
    RECT cover{10, 10, 30, 30};
    const auto token = AddPaintOverlay(
        top, [&cover](HWND, const DC& dc) { FillRect(dc, cover, RGB(0, 0, 255)); }, [&cover] { return cover; });
    ASSERT_NE(token, 0u);
    Pump();
    auto s = GetWindowSurface(top);
    const struct {
        const char* what;
        RECT invalid;
        RECT cover;
        bool windowPaints;
        COLORREF middle;  // at (20, 20) afterwards
    } cases[] = {
        {"inside the cover", {12, 12, 28, 28}, {10, 10, 30, 30}, false, RGB(0, 0, 255)},
        {"the cover exactly", {10, 10, 30, 30}, {10, 10, 30, 30}, false, RGB(0, 0, 255)},
        {"reaching past the cover", {5, 12, 28, 28}, {10, 10, 30, 30}, true, RGB(0, 0, 255)},
        {"an empty cover", {12, 12, 28, 28}, {0, 0, 0, 0}, true, RGB(0, 255, 0)},
    };
    for (const auto& c : cases) {
        cover = c.cover;
        // The counter runs on through all cases and the first paint, so the difference is what
        // counts.
        const int before = paints;
        InvalidateRect(top, &c.invalid);
        Pump();
        EXPECT_EQ(paints - before, c.windowPaints ? 1 : 0) << c.what;
        // When the paint reaches past the cover, the window fills green and the overlay then turns
        // the middle blue again. With an empty cover the overlay fills nothing, so the green
        // stays.
        EXPECT_EQ(ColorFromPixel(s->At(20, 20)), c.middle) << c.what;
    }
    RemovePaintOverlay(token);
}

}  // namespace

namespace {

TEST_F(WindowTest, ChildThatPaintedEarlyIsPaintedAgainAfterItsParent) {
    Recorder& parentRec = Rec();
    Recorder& childRec = Rec();
    parentRec.also = [](HWND h, UINT m, WPARAM, LPARAM) {
        if (m == WM_PAINT) {
            PAINTSTRUCT ps;
            DC dc = BeginPaint(h, &ps);
            FillRect(dc, RECT{0, 0, 100, 100}, RGB(0, 0, 255));
            EndPaint(h, &ps);
        }
    };
    childRec.also = [](HWND h, UINT m, WPARAM, LPARAM) {
        if (m == WM_PAINT) {
            PAINTSTRUCT ps;
            DC dc = BeginPaint(h, &ps);
            // Larger than the 20 by 20 child on purpose: clipping keeps the red off the rest of
            // the parent.
            FillRect(dc, RECT{0, 0, 100, 100}, RGB(255, 0, 0));
            EndPaint(h, &ps);
        }
    };
    HWND p = Top(&parentRec, 100, 100);
    HWND c = Child(p, 10, 10, 20, 20, &childRec);
    Pump();
    InvalidateRect(p, nullptr);
    UpdateWindow(c);  // the child paints now, the parent's paint is still pending
    Pump();
    auto s = GetWindowSurface(p);
    // (15, 15) lies inside the child, which covers 10 to 29 both ways, and must end red although
    // the parent's handler fills its whole area blue. (50, 50) belongs to the parent alone.
    EXPECT_EQ(ColorFromPixel(s->At(15, 15)), RGB(255, 0, 0));
    EXPECT_EQ(ColorFromPixel(s->At(50, 50)), RGB(0, 0, 255));
}

}  // namespace
