// Controls on real windows and messages: sizes and resize events, the
// panel's client area and face, focus events, keyboard navigation, capture
// and exceptions from handlers.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

using namespace vcl;

namespace {

// Handlers for the events under test, as methods of an object, since the events here bind an
// object and a method. Those that log append one line per call, so a test can compare order and
// count at once.
class Events : public TObject {
public:
    std::vector<std::string> log;
    void Resized(TObject* s) { log.push_back("resize " + static_cast<TComponent*>(s)->GetName()); }
    void Enter(TObject* s) { log.push_back("enter " + static_cast<TComponent*>(s)->GetName()); }
    void Exit(TObject* s) { log.push_back("exit " + static_cast<TComponent*>(s)->GetName()); }
    void Refuse(TObject*, int&, int&, bool& resize) { resize = false; }
    // Logs the button's ordinal and the position relative to the control, such as "down 1 10,20"
    // for the right button.
    void Down(TObject*, TMouseButton b, TShiftState, int x, int y) {
        log.push_back("down " + std::to_string(static_cast<int>(b)) + " " + std::to_string(x) + "," +
                      std::to_string(y));
    }
};

// A control whose focus handlers replace the inherited ones, and that
// claims the arrow keys.
class Greedy : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    int setFocus = 0, killFocus = 0;
    std::vector<win::WORD> keys;

protected:
    // Returning without the inherited Dispatch keeps the base class from seeing these focus
    // messages, which is what the enter and exit test needs: OnEnter and OnExit may not depend on
    // them.
    void Dispatch(TMessage& m) override {
        switch (m.Msg) {
            case win::WM_SETFOCUS: ++setFocus; return;
            case win::WM_KILLFOCUS: ++killFocus; return;
            // Claims the arrows only, so Tab still counts as a navigation key for the form.
            case win::WM_GETDLGCODE: m.Result = win::DLGC_WANTARROWS; return;
            default: TCustomControl::Dispatch(m);
        }
    }
    // Records the key and does not call the inherited handler, so `keys` is exactly what got past
    // the form and reached the control.
    void KeyDown(win::WORD& key, TShiftState) override { keys.push_back(key); }
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 400, 300);
    }
    // Deleting the form takes the controls it owns with it, so the tests free none of them. The
    // application object is shared by the tests, so a handler set on it is taken off here, or it
    // would carry over into the next one.
    void TearDown() override {
        delete form;
        Application()->ProcessMessages();
        Application()->OnException = nullptr;
    }
    TForm* form = nullptr;
    Events events;
};

TEST_F(ControlsTest, ResizeEventsFollowTheWindowButNotWhileLoading) {
    auto* p = new TPanel(form);
    p->SetName("P");
    p->OnResize = TNotifyEvent(&events, &Events::Resized);
    p->SetParent(form);
    form->Show();
    // Setting the parent and showing the form may already have logged resizes; only the ones below
    // count.
    events.log.clear();
    p->SetBounds(0, 0, 100, 50);
    EXPECT_EQ(events.log, (std::vector<std::string>{"resize P"}));
    p->SetLoading(true);
    p->SetBounds(0, 0, 120, 50);
    // Still one entry: the change to 120 wide happened while loading. Loaded ends that state, and
    // the next change makes the second entry.
    EXPECT_EQ(events.log.size(), 1u);
    p->Loaded();
    p->SetBounds(0, 0, 130, 50);
    EXPECT_EQ(events.log.size(), 2u);
}

TEST_F(ControlsTest, AWindowMovedFromOutsideMovesItsControl) {
    form->Show();
    win::MoveWindow(form->GetHandle(), 30, 40, 400, 300);
    // TRect holds edges, not sizes: 30 + 400 = 430 and 40 + 300 = 340.
    EXPECT_EQ(form->BoundsRect(), (TRect{30, 40, 430, 340}));
}

TEST_F(ControlsTest, CanResizeMayRefuseASizeButNotAMove) {
    auto* p = new TPanel(form);
    p->SetParent(form);
    p->SetBounds(0, 0, 100, 50);
    p->OnCanResize = TCanResizeEvent(&events, &Events::Refuse);
    p->SetBounds(10, 20, 300, 200);
    // The move to 10,20 took place while the size stayed 100 by 50, giving a right edge of 110 and
    // a bottom of 70.
    EXPECT_EQ(p->BoundsRect(), (TRect{10, 20, 110, 70}));
}

TEST_F(ControlsTest, ClientAlignedChildFillsThePanelInsideItsBevels) {
    auto* container = new TPanel(form);
    container->SetParent(form);
    container->SetBevelOuter(bvRaised);
    container->SetBevelInner(bvLowered);
    container->SetBounds(0, 0, 304, 244);
    auto* inner = new TPanel(form);
    inner->SetBevelOuter(bvNone);
    // Aligned before it has a parent, so the fitting has to happen when SetParent gives it one.
    inner->SetAlign(alClient);
    inner->SetParent(container);
    // Each of the two bevels takes one pixel per side, so 304 by 244 leaves 2..302 across and
    // 2..242 down.
    EXPECT_EQ(inner->BoundsRect(), (TRect{2, 2, 302, 242}));
    container->SetBounds(0, 0, 504, 404);
    EXPECT_EQ(inner->BoundsRect(), (TRect{2, 2, 502, 402}));
    inner->Hide();
    inner->Show();
    EXPECT_EQ(inner->GetWidth(), 500);
}

TEST_F(ControlsTest, PanelPaintsItsFaceAndBevelOnWmPaint) {
    auto* p = new TPanel(form);
    p->SetParent(form);
    p->SetBounds(10, 10, 50, 40);
    p->SetColor(clTeal);
    form->Show();
    Application()->ProcessMessages();
    // The form's surface also holds its children's pixels, at form coordinates. The panel covers x
    // 10..59 and y 10..49, so the four points are its light top left corner, its dark bottom right
    // corner, its face, and the form outside it.
    auto s = win::GetWindowSurface(form->GetHandle());
    EXPECT_EQ(win::ColorFromPixel(s->At(10, 10)), win::GetSysColor(win::COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(win::ColorFromPixel(s->At(59, 49)), win::GetSysColor(win::COLOR_BTNSHADOW));
    EXPECT_EQ(win::ColorFromPixel(s->At(30, 30)), ColorToRGB(clTeal));
    EXPECT_EQ(win::ColorFromPixel(s->At(5, 5)), ColorToRGB(clBtnFace));
}

TEST_F(ControlsTest, EnterAndExitFollowFocusEvenWhenHandlersAreReplaced) {
    auto* a = new Greedy(form);
    a->SetName("A");
    a->SetParent(form);
    auto* b = new TPanel(form);
    b->SetName("B");
    b->SetParent(form);
    a->OnEnter = TNotifyEvent(&events, &Events::Enter);
    a->OnExit = TNotifyEvent(&events, &Events::Exit);
    b->OnEnter = TNotifyEvent(&events, &Events::Enter);
    form->Show();
    a->SetFocus();
    b->SetFocus();
    EXPECT_EQ(events.log, (std::vector<std::string>{"enter A", "exit A", "enter B"}));
    EXPECT_EQ(a->setFocus, 1);
    EXPECT_EQ(a->killFocus, 1);
    EXPECT_EQ(form->GetActiveControl(), b);
}

TEST_F(ControlsTest, ArrowsGoToTheControlOnlyWhenItAsksForThem) {
    auto* greedy = new Greedy(form);
    greedy->SetParent(form);
    greedy->SetTabStop(true);
    auto* plain = new Greedy(form);  // claims arrows too, but tab moves on
    plain->SetParent(form);
    plain->SetTabStop(true);
    form->Show();
    greedy->SetFocus();
    // Both keys go in before the messages are pumped: the right arrow reaches the control because
    // of its dialog code, while Tab is taken on the way and leaves no entry in `keys`.
    win::input::KeyDown(win::VK_RIGHT);
    win::input::KeyDown(win::VK_TAB);
    Application()->ProcessMessages();
    EXPECT_EQ(greedy->keys, (std::vector<win::WORD>{win::VK_RIGHT}));
    EXPECT_TRUE(plain->Focused()) << "tab is not claimed, so the form moves the focus";
    win::input::KeyUp(win::VK_TAB);
    win::input::KeyUp(win::VK_RIGHT);
}

TEST_F(ControlsTest, KeyPreviewShowsTheFormEveryKeyFirstAndKeepsWhatItClears) {
    auto* greedy = new Greedy(form);
    greedy->SetParent(form);
    greedy->SetTabStop(true);
    std::vector<win::WORD> seen;
    // The form keeps the letter F; everything else goes on to the control.
    form->OnKeyDown = TKeyEvent::FromFunction([&](TObject*, win::WORD& key, TShiftState) {
        seen.push_back(key);
        // Zeroing the key through the reference is how a handler consumes it; the control then
        // gets nothing.
        if (key == 'F') key = 0;
    });
    form->Show();
    greedy->SetFocus();
    const win::WORD keys[] = {'F', win::VK_RIGHT, 'G'};
    auto press = [&] {
        for (win::WORD k : keys) {
            win::input::KeyDown(k);
            win::input::KeyUp(k);
        }
        Application()->ProcessMessages();
    };
    press();
    EXPECT_TRUE(seen.empty()) << "without KeyPreview the form sees nothing";
    EXPECT_EQ(greedy->keys, (std::vector<win::WORD>{'F', win::VK_RIGHT, 'G'}));

    form->SetKeyPreview(true);
    greedy->keys.clear();
    press();
    EXPECT_EQ(seen, (std::vector<win::WORD>{'F', win::VK_RIGHT, 'G'}));
    EXPECT_EQ(greedy->keys, (std::vector<win::WORD>{win::VK_RIGHT, 'G'}));

    // With the focus on the form itself its handler runs once per key.
    seen.clear();
    // The preview and the form's own key handling now meet on the same window; calling the handler
    // from both would list each key twice.
    win::SetFocus(form->GetHandle());
    press();
    EXPECT_EQ(seen, (std::vector<win::WORD>{'F', win::VK_RIGHT, 'G'}));
}

TEST_F(ControlsTest, RightButtonFiresMouseDownAndAnExceptionGoesToTheApplication) {
    auto* p = new TPanel(form);
    p->SetParent(form);
    p->SetBounds(100, 100, 50, 50);
    p->OnMouseDown = TMouseEvent(&events, &Events::Down);
    form->Show();
    // Given in the form's coordinates; the panel at 100,100 turns 110,120 into 10,20 for its
    // handler.
    win::input::MouseDown(form->GetHandle(), win::input::Button::Right, 110, 120);
    win::input::MouseUp(form->GetHandle(), win::input::Button::Right, 110, 120);
    Application()->ProcessMessages();
    EXPECT_EQ(events.log, (std::vector<std::string>{"down 1 10,20"}));

    std::string caught;
    Application()->OnException =
        TExceptionEvent::FromFunction([&](TObject*, const std::exception& e) { caught = e.what(); });
    p->OnMouseDown = TMouseEvent::FromFunction([](TObject*, TMouseButton, TShiftState, int, int) {
        throw Exception("handler failed");
    });
    win::input::Click(form->GetHandle(), win::input::Button::Right, 110, 120);
    // The throw must not leave ProcessMessages: it is caught on the way and handed to OnException.
    Application()->ProcessMessages();
    EXPECT_EQ(caught, "handler failed");
}

TEST_F(ControlsTest, ReparentingKeepsTheWindowAndMovesItsPixels) {
    auto* left = new TPanel(form);
    left->SetParent(form);
    left->SetBounds(0, 0, 100, 100);
    auto* right = new TPanel(form);
    right->SetParent(form);
    right->SetBounds(200, 0, 100, 100);
    auto* child = new TPanel(form);
    child->SetBevelOuter(bvNone);
    child->SetColor(clRed);
    child->SetAlign(alClient);
    child->SetParent(left);
    form->Show();
    // Taken while the child is still in the left panel; an equal handle later shows the window was
    // moved, not made anew.
    const win::HWND h = child->GetHandle();
    child->SetParent(right);
    Application()->ProcessMessages();
    EXPECT_EQ(child->GetHandle(), h);
    auto s = win::GetWindowSurface(form->GetHandle());
    // The right panel spans x 200..299, so 250,50 lies in its middle, while 50,50 is where the
    // child was before and must have been painted over.
    EXPECT_EQ(win::ColorFromPixel(s->At(250, 50)), ColorToRGB(clRed));
    EXPECT_NE(win::ColorFromPixel(s->At(50, 50)), ColorToRGB(clRed));
}

// Bounds past what any window can be are clamped where the control and
// its window take them, so that edges (left + width) never overflow, and
// a form of enormous size costs what the largest window costs.
TEST_F(ControlsTest, BoundsAreClampedToTheLargestWindow) {
    const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
    // The bounds to set, then the bounds expected. A negative size becomes 0, while a negative
    // position keeps its sign and is limited to -kMaxWindowPosition. The 46340 row shows that each
    // side has its own limit, apart from whether their product fits an int.
    const struct {
        int left, top, width, height;
        int wantLeft, wantTop, wantWidth, wantHeight;
    } cases[] = {
        {big, big, big, big, win::kMaxWindowPosition, win::kMaxWindowPosition, win::kMaxWindowSide, win::kMaxWindowSide},
        {small, small, small, small, -win::kMaxWindowPosition, -win::kMaxWindowPosition, 0, 0},
        {10, 20, 46340, 46340, 10, 20, win::kMaxWindowSide, win::kMaxWindowSide},
        {-5, 7, 640, 480, -5, 7, 640, 480},
    };
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    form->Show();
    Application()->ProcessMessages();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.width));
        for (TControl* control : {static_cast<TControl*>(form), static_cast<TControl*>(panel)}) {
            control->SetBounds(c.left, c.top, c.width, c.height);
            EXPECT_EQ(control->GetLeft(), c.wantLeft);
            EXPECT_EQ(control->GetTop(), c.wantTop);
            EXPECT_EQ(control->GetWidth(), c.wantWidth);
            EXPECT_EQ(control->GetHeight(), c.wantHeight);
            win::RECT r{};
            // Only the sizes are compared, since GetWindowRect gives screen coordinates and the
            // panel's Left and Top are relative to the form.
            ASSERT_TRUE(win::GetWindowRect(dynamic_cast<TWinControl*>(control)->GetHandle(), &r));
            EXPECT_EQ(r.right - r.left, c.wantWidth);
            EXPECT_EQ(r.bottom - r.top, c.wantHeight);
        }
        Application()->ProcessMessages();
    }
    // A window made directly is clamped the same way.
    win::CreateParams params;
    params.x = big;
    params.width = big;
    params.height = 10;
    const win::HWND h = win::CreateWindowEx(params);
    win::RECT r{};
    ASSERT_TRUE(win::GetWindowRect(h, &r));
    EXPECT_EQ(r.left, win::kMaxWindowPosition);
    EXPECT_EQ(r.right, win::kMaxWindowPosition + win::kMaxWindowSide);
    EXPECT_TRUE(win::MoveWindow(h, small, 0, small, big, 0));
    ASSERT_TRUE(win::GetWindowRect(h, &r));
    EXPECT_EQ(r.left, -win::kMaxWindowPosition);
    EXPECT_EQ(r.right, r.left);
    EXPECT_EQ(r.bottom - r.top, win::kMaxWindowSide);
    win::DestroyWindow(h);
}

// What a handler's failed allocation shows is said in words, not as the
// standard library's names for it.
TEST_F(ControlsTest, AnAllocationFailureInAHandlerIsShownInWords) {
    std::vector<std::string> shown;
    // The call returns the handler it replaces. It is kept because the new one writes to the local
    // `shown` and is taken out again at the end.
    const ShowMessageHandler previous = SetShowMessageHandler([&](const std::string& t) { shown.push_back(t); });
    auto* p = new TPanel(form);
    p->SetParent(form);
    p->SetBounds(0, 0, 50, 50);
    form->Show();
    // Asking a vector for one element more than max_size() makes reserve throw std::length_error
    // without trying to allocate, a second kind of failure whose what() text is the library's own.
    const struct {
        const char* name;
        std::function<void()> fail;
        const char* says;
    } cases[] = {
        {"bad_alloc", [] { throw std::bad_alloc(); }, "There is not enough memory for this."},
        {"vector past max_size", [] { std::vector<int>().reserve(std::vector<int>().max_size() + 1); },
         "larger than the program can hold in memory"},
        {"own exception", [] { throw Exception("handler failed"); }, "handler failed"},
    };
    for (const auto& c : cases) {
        p->OnMouseDown = TMouseEvent::FromFunction([&](TObject*, TMouseButton, TShiftState, int, int) { c.fail(); });
        win::input::Click(form->GetHandle(), win::input::Button::Left, 10, 10);
        Application()->ProcessMessages();
        ASSERT_FALSE(shown.empty()) << c.name;
        EXPECT_NE(shown.back().find(c.says), std::string::npos) << shown.back();
        EXPECT_EQ(shown.back().find("std::"), std::string::npos) << shown.back();
        EXPECT_EQ(shown.back().find("max_size"), std::string::npos) << shown.back();
    }
    SetShowMessageHandler(previous);
}

// An allocation failure that nothing catches (here on a thread of its
// own) ends the program with one line in words and status 1, not an abort.
TEST(UncaughtException, AFailedAllocationEndsTheProgramWithALineInWords) {
    // The threadsafe style runs the death test in a freshly started copy of the test program
    // instead of a bare fork, which matters because the statements start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            EndWithTextOnUncaughtException("prog");
            std::thread([] { throw std::bad_alloc(); }).join();
        },
        ::testing::ExitedWithCode(1), "^prog: There is not enough memory for this\\.");
    // The same through std::length_error: an exception that leaves a thread's function calls
    // std::terminate, so join does not get to return.
    EXPECT_EXIT(
        {
            EndWithTextOnUncaughtException("prog");
            std::thread([] {
                std::vector<char> v;
                v.reserve(v.max_size() + 1);
            }).join();
        },
        ::testing::ExitedWithCode(1), "^prog: This is larger than the program can hold in memory");
}

}  // namespace
