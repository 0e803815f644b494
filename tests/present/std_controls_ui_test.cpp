// One window of every standard control on a real X display, driven by
// real pointer and keys through xdotool: clicks, a held button, a drag,
// Tab through the tab order, the wheel, a double click, and a timer that
// ticks while the loop sleeps in the presenter.
#include <gtest/gtest.h>

#include "platform/vcl/Button.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/ScrollBar.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/TrackBar.h"
#include "tests/present/UiTest.h"

using namespace vcl;
using namespace std::chrono_literals;

namespace present::test {
namespace {

// Fixture with one form holding each control under test. Tests name a point by control and offset:
// At turns it into window coordinates for xdotool, OnScreen into screen coordinates for reading
// pixels. Input comes from a separate process, so its effect is awaited with PumpUntil rather than
// checked straight after Xdo.
class StdControlsUi : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only, so it has to
        // be tested here before a form is made.
        if (IsSkipped() || HasFatalFailure()) return;
        form = NewForm("Pellax controls", 30, 30, 420, 260);
        label = new TLabel(form);
        label->SetParent(form);
        label->SetBounds(10, 10, 100, 20);
        label->Font().SetColor(clMaroon);
        label->SetCaption("Ticks: 0");
        button = new TButton(form);
        button->SetParent(form);
        button->SetBounds(10, 40, 90, 28);
        button->SetCaption("Play");
        button->OnClick = TNotifyEvent::FromFunction([this](TObject*) { ++clicks; });
        check = new TCheckBox(form);
        check->SetParent(form);
        check->SetBounds(10, 80, 120, 20);
        check->SetCaption("Loop");
        track = new TTrackBar(form);
        track->SetParent(form);
        track->SetBounds(10, 110, 200, 45);
        scroll = new TScrollBar(form);
        scroll->SetParent(form);
        scroll->SetBounds(10, 170, 200, 17);
        list = new TListBox(form);
        list->SetParent(form);
        list->SetBounds(230, 10, 170, 120);
        // Twenty rows give the list something to scroll: the wheel test needs top index 3 and then
        // row 5.
        for (int i = 0; i < 20; ++i) list->Items().Add("clip " + std::to_string(i) + ".mkv");
        list->OnDblClick = TNotifyEvent::FromFunction([this](TObject*) { ++doubleClicks; });
        // Tab goes button, list, check box, track bar, scroll bar.
        list->SetTabOrder(1);
        form->Show();
        window = X().FindWindow("Pellax controls", 5s);
        ASSERT_NE(window, 0u);
        // The highlight at the button's corner proves the first paint is on the screen before a
        // test sends input.
        ASSERT_TRUE(PumpUntil([&] { return ShowsAt(button, 0, 0, clBtnHighlight); }));
    }
    // Reads the window's position on each call, then adds the control's own. With the window at
    // (30, 30), the button's (0, 0) is (40, 70). This holds for direct children of the form, since
    // no other parent's offset is added.
    win::POINT OnScreen(TControl* c, int x, int y) {
        const win::RECT g = X().Geometry(window);
        return win::POINT{g.left + c->GetLeft() + x, g.top + c->GetTop() + y};
    }
    bool ShowsAt(TControl* c, int x, int y, TColor color) {
        const win::POINT p = OnScreen(c, x, y);
        return X().PixelAt(p.x, p.y) == ColorToRGB(color);
    }
    // Runs xdotool with (x, y) of control `c` relative to the window.
    void Xdo(const std::string& args) {
        int status = 0;
        RunCommand("xdotool " + args, &status);
        EXPECT_EQ(status, 0) << "xdotool " << args;
    }
    // Returns arguments only, so a caller can append the press and have move and click run in one
    // xdotool call. At(button, 40, 14) ends in "50 54".
    std::string At(TControl* c, int x, int y) {
        return "mousemove --sync --window " + std::to_string(window) + " " + std::to_string(c->GetLeft() + x) + " " +
               std::to_string(c->GetTop() + y);
    }
    // Real key presses (the X test extension) into the focused window.
    std::string Key(const std::string& keys) { return "windowfocus --sync " + std::to_string(window) + " key " + keys; }

    TForm* form = nullptr;
    TLabel* label = nullptr;
    TButton* button = nullptr;
    TCheckBox* check = nullptr;
    TTrackBar* track = nullptr;
    TScrollBar* scroll = nullptr;
    TListBox* list = nullptr;
    unsigned long window = 0;
    int clicks = 0, doubleClicks = 0;
};

TEST_F(StdControlsUi, ButtonCheckBoxAndTabOrderTakeRealInput) {
    // Press and release are separate xdotool runs, so the button stays held while its sunken edge
    // is looked for.
    Xdo(At(button, 40, 14) + " mousedown 1");
    EXPECT_TRUE(PumpUntil([&] { return ShowsAt(button, 1, 1, clBtnShadow); })) << "pressed in on the screen";
    Xdo("mouseup 1");
    ASSERT_TRUE(PumpUntil([&] { return clicks == 1; }));
    EXPECT_TRUE(PumpUntil([&] { return ShowsAt(button, 1, 1, clBtnHighlight); })) << "up again";
    EXPECT_TRUE(button->Focused());

    Xdo(At(check, 6, 10) + " click 1");
    EXPECT_TRUE(PumpUntil([&] { return check->GetChecked(); }));
    // The click also left the focus on the check box, so Space toggles it back.
    Xdo(Key("space"));
    EXPECT_TRUE(PumpUntil([&] { return !check->GetChecked(); }));

    // Puts the focus back at the start of the tab order; two Tabs then reach the check box and two
    // shift+Tabs return.
    button->SetFocus();
    Xdo(Key("Tab"));
    EXPECT_TRUE(PumpUntil([&] { return list->Focused(); }));
    Xdo(Key("Tab"));
    EXPECT_TRUE(PumpUntil([&] { return check->Focused(); }));
    Xdo(Key("shift+Tab shift+Tab"));
    EXPECT_TRUE(PumpUntil([&] { return button->Focused(); }))
        << "focus on the list " << list->Focused() << ", on the check box " << check->Focused();
    Xdo(Key("Return"));
    EXPECT_TRUE(PumpUntil([&] { return clicks == 2; })) << "Enter clicks the focused button";
}

TEST_F(StdControlsUi, TrackBarScrollBarAndListTakeDragKeysAndWheel) {
    // Drag the track bar's thumb to the far end.
    const TRect thumb = track->ThumbRect();
    // The button stays down across the next xdotool run, which makes that plain move a drag.
    Xdo(At(track, (thumb.Left + thumb.Right) / 2, (thumb.Top + thumb.Bottom) / 2) + " mousedown 1");
    Xdo(At(track, track->PixelOf(7), 12));
    EXPECT_TRUE(PumpUntil([&] { return track->GetPosition() == 7; }));
    Xdo("mouseup 1");
    // One key step from the dragged position, 7 to 8.
    Xdo(Key("Right"));
    EXPECT_TRUE(PumpUntil([&] { return track->GetPosition() == 8; }));

    // The bar is 200 wide, so x = 192 lies 8 pixels from its right end.
    Xdo(At(scroll, 192, 8) + " click 1");
    EXPECT_TRUE(PumpUntil([&] { return scroll->GetPosition() == 1; })) << "the right arrow";

    // The wheel scrolls the list under the pointer, though the focus is
    // on the scroll bar.
    Xdo(At(list, 40, 40) + " click 5");
    // X delivers a downward wheel notch as button 5; one notch takes the top row from 0 to 3.
    EXPECT_TRUE(PumpUntil([&] { return list->GetTopIndex() == 3; }));
    EXPECT_TRUE(scroll->Focused());
    // Read after the scroll, because the row's rectangle depends on the top index.
    const TRect row = list->ItemRect(5);
    Xdo(At(list, 40, (row.Top + row.Bottom) / 2) + " click --repeat 2 --delay 80 1");
    EXPECT_TRUE(PumpUntil([&] { return doubleClicks == 1; }));
    EXPECT_EQ(list->GetItemIndex(), 5);
    EXPECT_TRUE(PumpUntil([&] {
        const TRect r = list->ItemRect(5);
        // Sampled near the row's right end, beyond its short text, where the selection colour is
        // plain.
        return ShowsAt(list, r.Right - 4, r.Top + 3, clHighlight);
    }));
}

TEST_F(StdControlsUi, TimerTicksWhileTheLoopSleepsInThePresenter) {
    auto* timer = new TTimer(form);
    int ticks = 0;
    timer->SetInterval(30);
    timer->OnTimer = TNotifyEvent::FromFunction([&](TObject*) {
        ++ticks;
        label->SetCaption("Ticks: " + std::to_string(ticks));
    });
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 5; }, 3s));
    EXPECT_TRUE(PumpUntil([&] { return ShowsAt(label, 1, 1, clBtnFace); }));
    int ink = 0;
    const win::POINT corner = OnScreen(label, 0, 0);
    // A single capture lets all pixels be counted from the same picture, even while the timer
    // keeps changing the caption.
    const win::Surface shot = X().Capture(win::RECT{corner.x, corner.y, corner.x + label->GetWidth(),
                                                    corner.y + label->GetHeight()});
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x)
            if (win::ColorFromPixel(shot.At(x, y)) == ColorToRGB(clMaroon)) ++ink;
    EXPECT_GT(ink, 5) << "the label's text on the screen";
    // The handler refers to the local tick counter, so the timer must go before the test returns,
    // not later with the form.
    delete timer;
}

}  // namespace
}  // namespace present::test
