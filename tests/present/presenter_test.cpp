// The presenter on a real X display: forms appear as X windows of their
// size showing their pixels, only changed regions are uploaded, real
// pointer and key input reaches the controls at the right coordinates,
// resizing either side follows on the other, and the screen cursor is the
// real cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Rect.h"
#include "tests/present/UiTest.h"

using namespace vcl;
using namespace std::chrono_literals;

namespace present::test {
namespace {

class Events : public TObject {
public:
    struct Mouse {
        std::string what;
        TMouseButton button;
        int x, y;
    };
    std::vector<Mouse> mouse;
    std::vector<win::WORD> keys;
    int doubleClicks = 0;
    void Down(TObject*, TMouseButton b, TShiftState, int x, int y) { mouse.push_back({"down", b, x, y}); }
    void Up(TObject*, TMouseButton b, TShiftState, int x, int y) { mouse.push_back({"up", b, x, y}); }
    void Double(TObject*) { ++doubleClicks; }
    void Key(TObject*, win::WORD& key, TShiftState) { keys.push_back(key); }
};

class PresenterUi : public UiTest {
protected:
    // A form at (40, 30) with a teal panel at (20, 30) sized 120 x 80.
    void ShowFormWithPanel(const std::string& title) {
        form = NewForm(title, 40, 30, 320, 200);
        panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(20, 30, 120, 80);
        panel->SetBevelOuter(bvNone);
        panel->SetColor(clTeal);
        panel->OnMouseDown = TMouseEvent(&events, &Events::Down);
        panel->OnMouseUp = TMouseEvent(&events, &Events::Up);
        panel->OnDblClick = TNotifyEvent(&events, &Events::Double);
        panel->OnKeyDown = TKeyEvent(&events, &Events::Key);
        form->Show();
        window = X().FindWindow(title, 5s);
        ASSERT_NE(window, 0u) << "no X window titled " << title;
    }
    // Screen position of a point of the form's client area.
    win::POINT OnScreen(int x, int y) {
        const win::RECT g = X().Geometry(window);
        return win::POINT{g.left + x, g.top + y};
    }
    bool ShowsAt(int x, int y, TColor color) {
        const win::POINT p = OnScreen(x, y);
        return X().PixelAt(p.x, p.y) == ColorToRGB(color);
    }
    std::string Xdo(const std::string& args) {
        int status = 0;
        std::string out = RunCommand("xdotool " + args, &status);
        EXPECT_EQ(status, 0) << "xdotool " << args;
        return out;
    }
    std::string Id() const { return std::to_string(window); }
    bool DrawsOnTheScreen() const { return win::GetWindowSurface(form->GetHandle())->Shared(); }

    TForm* form = nullptr;
    TPanel* panel = nullptr;
    unsigned long window = 0;
    Events events;
};

TEST_F(PresenterUi, FormAppearsAsAWindowOfItsSizeShowingItsPixels) {
    ShowFormWithPanel("Pellax shown");
    EXPECT_EQ(X().Geometry(window), (win::RECT{40, 30, 360, 230}));
    EXPECT_NE(P().WindowId(form->GetHandle()), 0u);
    EXPECT_TRUE(PumpUntil([&] { return ShowsAt(60, 70, clTeal); })) << "the panel's face";
    EXPECT_TRUE(ShowsAt(5, 5, clBtnFace)) << "the form's face";
    EXPECT_TRUE(ShowsAt(315, 195, clBtnFace));
    // On a 24-bit screen the form draws straight into the window's buffer
    // on the screen side, with nothing copied or converted after it.
    EXPECT_TRUE(DrawsOnTheScreen());

    // A repaint reaches the screen; a caption change renames the window.
    panel->SetColor(clMaroon);
    EXPECT_TRUE(PumpUntil([&] { return ShowsAt(60, 70, clMaroon); }));
    form->SetCaption("Pellax renamed");
    EXPECT_NE(X().FindWindow("Pellax renamed", 5s), 0u);

    // Hidden, it leaves the screen; shown again, it comes back whole.
    form->Hide();
    EXPECT_TRUE(PumpUntil([&] { return !X().HasWindow("Pellax renamed"); }));
    EXPECT_EQ(P().WindowId(form->GetHandle()), 0u);
    form->Show();
    window = X().FindWindow("Pellax renamed", 5s);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(PumpUntil([&] { return ShowsAt(60, 70, clMaroon) && ShowsAt(5, 5, clBtnFace); }));
}

TEST_F(PresenterUi, OnlyTheChangedRegionIsUploaded) {
    ShowFormWithPanel("Pellax partial");
    ASSERT_TRUE(PumpUntil([&] { return ShowsAt(60, 70, clTeal) && ShowsAt(250, 150, clBtnFace); }));
    // Pixels written behind the surface's bookkeeping are not part of any
    // changed region: they must not reach the screen with the next upload.
    // (Written behind the paint cycle's back too, on purpose: the repaint
    // check would rightly call them a fault, so it is not read here.)
    repaint_.reset();
    auto surface = win::GetWindowSurface(form->GetHandle());
    for (int y = 140; y < 160; ++y)
        for (int x = 240; x < 260; ++x) surface->Set(x, y, win::PixelFromColor(ColorToRGB(clRed)));
    panel->SetColor(clNavy);
    ASSERT_TRUE(PumpUntil([&] { return ShowsAt(60, 70, clNavy); }));
    EXPECT_TRUE(ShowsAt(250, 150, clBtnFace)) << "only the panel's area was sent";

    // Marked as changed, the same pixels go out.
    surface->MarkDirty(win::RECT{240, 140, 260, 160});
    win::FlushWindow(form->GetHandle());
    EXPECT_TRUE(PumpUntil([&] { return ShowsAt(250, 150, clRed); }));
}

TEST_F(PresenterUi, PointerAndKeysReachThePanel) {
    ShowFormWithPanel("Pellax input");
    ASSERT_TRUE(PumpUntil([&] { return ShowsAt(60, 70, clTeal); }));
    Xdo("mousemove --sync --window " + Id() + " 50 70 click 1");
    ASSERT_TRUE(PumpUntil([&] { return events.mouse.size() >= 2; }));
    ASSERT_EQ(events.mouse[0].what, "down");
    EXPECT_EQ(events.mouse[0].button, mbLeft);
    EXPECT_EQ(events.mouse[0].x, 30) << "client coordinates of the panel";
    EXPECT_EQ(events.mouse[0].y, 40);
    EXPECT_EQ(events.mouse[1].what, "up");

    events.mouse.clear();
    Xdo("mousemove --sync --window " + Id() + " 25 35 click 3");
    ASSERT_TRUE(PumpUntil([&] { return !events.mouse.empty(); }));
    EXPECT_EQ(events.mouse[0].button, mbRight);
    EXPECT_EQ(events.mouse[0].x, 5);
    EXPECT_EQ(events.mouse[0].y, 5);

    Xdo("click --repeat 2 --delay 80 1");
    EXPECT_TRUE(PumpUntil([&] { return events.doubleClicks == 1; })) << "the second press is a double click";

    panel->SetFocus();
    Xdo("windowfocus --sync " + Id());
    Xdo("key --delay 30 a 7 Return Home Delete BackSpace");
    const std::vector<win::WORD> expected{'A', '7', win::VK_RETURN, win::VK_HOME, win::VK_DELETE, win::VK_BACK};
    EXPECT_TRUE(PumpUntil([&] { return events.keys.size() >= expected.size(); }));
    EXPECT_EQ(events.keys, expected);
}

TEST_F(PresenterUi, ResizingEitherSideFollowsOnTheOther) {
    ShowFormWithPanel("Pellax resize");
    panel->SetAlign(alBottom);
    ASSERT_TRUE(PumpUntil([&] { return ShowsAt(300, 190, clTeal); }));

    // The user resizes the X window: the form takes the size and lays out.
    Xdo("windowsize --sync " + Id() + " 400 300");
    ASSERT_TRUE(PumpUntil([&] { return form->GetWidth() == 400 && form->GetHeight() == 300; }))
        << form->GetWidth() << "x" << form->GetHeight();
    EXPECT_EQ(panel->BoundsRect(), (TRect{0, 220, 400, 300}));
    EXPECT_TRUE(PumpUntil([&] { return ShowsAt(395, 295, clTeal) && ShowsAt(395, 200, clBtnFace); }))
        << "the new area is on the screen";
    EXPECT_TRUE(ShowsAt(5, 5, clBtnFace) && ShowsAt(5, 215, clBtnFace) && ShowsAt(5, 225, clTeal))
        << "and the rest of it";
    EXPECT_TRUE(DrawsOnTheScreen()) << "into the new buffer";

    // The program resizes the form: the X window follows.
    form->SetBounds(form->GetLeft(), form->GetTop(), 250, 150);
    EXPECT_TRUE(PumpUntil([&] {
        const win::RECT g = X().Geometry(window);
        return g.Width() == 250 && g.Height() == 150;
    }));
    EXPECT_TRUE(PumpUntil([&] { return ShowsAt(245, 145, clTeal) && ShowsAt(5, 5, clBtnFace); }));
    EXPECT_TRUE(DrawsOnTheScreen());
    // Drawn after the resize, a change reaches the screen through the new buffer.
    panel->SetColor(clMaroon);
    EXPECT_TRUE(PumpUntil([&] { return ShowsAt(245, 145, clMaroon) && ShowsAt(5, 75, clMaroon); }));
}

TEST_F(PresenterUi, ScreenCursorIsTheRealCursor) {
    ShowFormWithPanel("Pellax cursor");
    Xdo("mousemove --sync --window " + Id() + " 200 20");
    // Whatever shows before the pointer's first visit is the server's.
    const std::string before = X().CursorSignature();
    ASSERT_FALSE(before.empty());
    Screen()->SetCursor(crHandPoint);
    EXPECT_TRUE(PumpUntil([&] { return X().CursorSignature() != before; })) << "the hand pointer shows";
    const std::string hand = X().CursorSignature();
    Screen()->SetCursor(crDefault);
    EXPECT_TRUE(PumpUntil([&] { return X().CursorSignature() != hand; })) << "the arrow comes back";
    const std::string arrow = X().CursorSignature();
    Screen()->SetCursor(crIBeam);
    EXPECT_TRUE(PumpUntil([&] {
        const std::string now = X().CursorSignature();
        return now != hand && now != arrow;
    }));
    Screen()->SetCursor(crDefault);
    EXPECT_TRUE(PumpUntil([&] { return X().CursorSignature() == arrow; }));
    Screen()->SetCursor(crHandPoint);
    EXPECT_TRUE(PumpUntil([&] { return X().CursorSignature() == hand; })) << "the same hand again";
    Screen()->SetCursor(crDefault);
}

}  // namespace
}  // namespace present::test
