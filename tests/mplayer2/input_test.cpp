// Pointer and key input on the bar, driven through the window system's
// input (real hit-testing, capture and focus): which button a press takes,
// the press that follows the pointer, the click events around the command,
// the automatic set after a click, the arrow keys and failures.
#include <functional>

#include "DeviceFixture.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Input.h"

namespace bartest {
namespace {

using V = std::vector<std::string>;
using win::input::Button;

// What the click events saw, in order.
struct Events {
    // Each entry is the event name, the button's ordinal and the auto-enabled set as Bits() at
    // that moment, such as "click 0 default set ..." for Play, so one comparison checks order,
    // arguments and timing together.
    std::vector<std::string> log;
    // Makes OnClick clear doDefault, which keeps the command from being sent and suppresses the
    // post event.
    bool veto = false;
    // Called after the entry is logged and before the veto is applied, so a handler that throws
    // still leaves its "click" entry behind.
    std::function<void()> onClick;  // runs inside OnClick
};

// Input goes in at the form and has to find its way to the bar, so the tests cover hit-testing and
// capture as well as the bar's own handlers. What comes back is read from the event log, the
// exceptions caught by the application and the bar's public state.
class InputTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // The form's window, not the bar's: sending input to the bar directly would bypass the
        // routing that these tests rely on.
        top = form->GetHandle();
        bar->OnClick = EMPNotify::FromFunction([this](vcl::TObject* s, TMPBtnType b, bool& doDefault) {
            EXPECT_EQ(s, bar);
            // doDefault is logged as it arrives, before a veto can change it, so a vetoed click
            // still reads "default".
            events.log.push_back("click " + std::to_string(static_cast<int>(b)) +
                                 (doDefault ? " default" : " no-default") + " set " +
                                 std::to_string(bar->GetAutoEnabledButtons().Bits()));
            if (events.onClick) events.onClick();
            if (events.veto) doDefault = false;
        });
        bar->OnPostClick = EMPPostNotify::FromFunction([this](vcl::TObject* s, TMPBtnType b) {
            EXPECT_EQ(s, bar);
            events.log.push_back("post " + std::to_string(static_cast<int>(b)) + " set " +
                                 std::to_string(bar->GetAutoEnabledButtons().Bits()));
        });
        // An exception that leaves a message handler ends up here instead of in the test body, so
        // tests compare the collected messages rather than expecting a throw.
        vcl::Application()->OnException = vcl::TExceptionEvent::FromFunction(
            [this](vcl::TObject*, const std::exception& e) { raised.push_back(e.what()); });
    }

    // Bar client coordinates to the form's, where input enters.
    win::POINT Top(int x, int y) const {
        win::POINT p{x, y};
        win::ClientToTop(bar->GetHandle(), &p);
        return p;
    }
    // `clicks` of 2 sends the second press of a double click. The Pump lets the bar handle the
    // press and its painting before the test looks at either.
    void Down(int x, int y = 10, int clicks = 1) {
        const win::POINT p = Top(x, y);
        win::input::MouseDown(top, Button::Left, p.x, p.y, clicks);
        Pump();
    }
    void Move(int x, int y = 10) {
        const win::POINT p = Top(x, y);
        win::input::MouseMove(top, p.x, p.y);
        Pump();
    }
    void Up(int x, int y = 10) {
        const win::POINT p = Top(x, y);
        win::input::MouseUp(top, Button::Left, p.x, p.y);
        Pump();
    }
    // Keys go to the window that has the focus, so a test must call bar->SetFocus() first. The
    // Pump also paints, which is why the arrow key test sends its keys without this helper.
    void Key(win::WORD vk) {
        win::input::KeyDown(vk);
        win::input::KeyUp(vk);
        Pump();
    }
    // The cell of `b` matches its picture, raised or pressed.
    void ExpectCellDrawn(TMPBtnType b, bool down, TMPGlyph kind) {
        // Compares the cell on screen with a picture built from the module's own glyph, so the
        // bevel, the glyph's place and its kind are checked at once.
        const int w = bar->ButtonWidth, h = bar->GetHeight();
        const auto shown = ShownCell(bar->GetHandle(), CellLeft(*bar, b), w, h);
        EXPECT_EQ(CellDifferences(ExpectedCell(w, h, down, ModuleGlyph(b, kind)), shown, w), "")
            << (down ? "pressed" : "raised");
    }
    // Builds the expected entry from the set as it is now. That fits only while the set has not
    // changed since the event; where a click moves the set, the test has to save the earlier bits
    // itself.
    std::string Click(TMPBtnType b, bool def = true) const {
        return "click " + std::to_string(static_cast<int>(b)) + (def ? " default" : " no-default") + " set " +
               std::to_string(bar->GetAutoEnabledButtons().Bits());
    }

    win::HWND top;
    Events events;
    std::vector<std::string> raised;
};

// The auto-enabled sets for a device opened with kEverything: stopped offers Play and Record,
// running offers Pause and Stop in their place, and the other five buttons are in both.
const TButtonSet kIdle{btPlay, btNext, btPrev, btStep, btBack, btRecord, btEject};
const TButtonSet kRunning{btPause, btStop, btNext, btPrev, btStep, btBack, btEject};

TEST_F(InputTest, APressTakesTheFirstVisibleCellWhoseColumnsHoldIt) {
    bar->SetAutoEnable(false);  // every button usable by its Enabled flag
    struct Case {
        TButtonSet visible;
        TButtonSet enabled;
        int x;
        int want;  // ordinal, or -1 for no press
    };
    const TButtonSet noPause = kAllButtons - TButtonSet{btPause};
    // Cells are 29 wide but start every 28 pixels, because neighbours share a border column. A
    // cell's hit range runs from its left edge to left + 29 with both ends included: Play takes 0
    // to 29, Pause starts at 28 yet gets its first press at 30 and its last at 28 + 29 = 57.
    const Case cases[] = {
        {kAllButtons, kAllButtons, 0, 0},    {kAllButtons, kAllButtons, 28, 0},  // the shared border
        {kAllButtons, kAllButtons, 29, 0},   // X0 + ButtonWidth, inclusive
        {kAllButtons, kAllButtons, 30, 1},   {kAllButtons, kAllButtons, 57, 1},
        {kAllButtons, kAllButtons, 252, 8},  {noPause, kAllButtons, 30, 2},  // invisible buttons take no room
        {kAllButtons, kAllButtons - TButtonSet{btPlay}, 29, -1},  // hit but unusable: later cells not tried
        {kAllButtons, kAllButtons - TButtonSet{btPlay}, 30, 1},
    };
    events.veto = true;  // no commands: only the press is of interest
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " visible " << c.visible.Bits());
        // Changing the visible set moves the cells, so this must come before the press. With Pause
        // hidden, Stop starts at 28 and x 30 falls in it.
        bar->SetVisible(c.visible);
        bar->SetEnabledButtons(c.enabled);
        // Both marks are parked on Eject so that a refused press can be seen to have left them
        // alone.
        bar->ActiveButton = btEject;
        bar->FocusedButton = btEject;
        events.log.clear();
        Down(c.x);
        EXPECT_EQ(bar->TrackingPress, c.want >= 0);
        // The capture must go with the tracked press: a press that is refused may not hold the
        // mouse.
        EXPECT_EQ(win::GetCapture() == bar->GetHandle(), c.want >= 0);
        if (c.want >= 0) {
            EXPECT_EQ(static_cast<int>(bar->ActiveButton), c.want);
            EXPECT_EQ(static_cast<int>(bar->FocusedButton), c.want);
            const int left = CellLeft(*bar, bar->ActiveButton);
            // ActiveRect is in bar coordinates and follows the current layout: Stop with Pause
            // hidden spans 28 to 57.
            EXPECT_EQ(bar->ActiveRect, (vcl::TRect{left, 0, left + bar->ButtonWidth, bar->GetHeight()}));
        } else {
            EXPECT_EQ(bar->ActiveButton, btEject);
            EXPECT_EQ(bar->FocusedButton, btEject);
        }
        Up(c.x);
        EXPECT_FALSE(bar->TrackingPress);
        EXPECT_FALSE(win::GetCapture());
        // A release in the pressed cell gives one entry, the vetoed click without its post event.
        // Where no press was taken, the release must log nothing.
        EXPECT_EQ(events.log.size(), c.want >= 0 ? 1u : 0u);
    }
}

TEST_F(InputTest, ThePressFollowsThePointerInAndOutOfItsCell) {
    // With AutoEnable off, Stop can be pressed although no device is open, and its glyph stays
    // coloured.
    bar->SetAutoEnable(false);
    bar->SetDesigning(false);
    events.veto = true;
    const int stop = CellLeft(*bar, btStop);

    Down(stop + 10);
    ExpectCellDrawn(btStop, true, mgColored);
    // The press stays with Stop while the pointer is over another cell: Stop is drawn raised, and
    // returning to it sinks it again.
    Move(stop + 100);  // another cell
    EXPECT_FALSE(bar->ShownDown);
    ExpectCellDrawn(btStop, false, mgColored);
    Move(stop + 5);
    EXPECT_TRUE(bar->ShownDown);
    ExpectCellDrawn(btStop, true, mgColored);
    Move(stop + 5, bar->GetHeight() + 6);  // below the bar: the capture keeps it coming
    EXPECT_FALSE(bar->ShownDown);
    ExpectCellDrawn(btStop, false, mgColored);
    Up(stop + 5, bar->GetHeight() + 6);  // released outside: no click
    EXPECT_TRUE(events.log.empty());
    EXPECT_FALSE(bar->TrackingPress);
    EXPECT_FALSE(win::GetCapture());

    // Back over the cell before the release clicks after all.
    Down(stop + 10);
    Move(stop - 40);
    Move(stop + 12);
    Up(stop + 12);
    // The expected entry is built after the release, so it matches only if the click left the
    // set's bits as the event saw them.
    EXPECT_EQ(events.log, (V{Click(btStop, true)}));
    ExpectCellDrawn(btStop, false, mgColored);

    // A move without a press does nothing.
    Move(stop + 3);
    EXPECT_FALSE(bar->ShownDown);
}

TEST_F(InputTest, AClickRunsTheCommandBetweenItsEventsAndThenMovesTheSet) {
    OpenWith(kEverything);
    const int play = CellLeft(*bar, btPlay);
    // Saved before the click, since the set has moved on by the time the log is compared.
    const auto idleBits = std::to_string(kIdle.Bits());
    Down(play + 5);
    Up(play + 5);
    // Both events see the set from before the click.
    EXPECT_EQ(events.log, (V{"click 0 default set " + idleBits, "post 0 set " + idleBits}));
    EXPECT_EQ(dev.CallsOf(MCI_PLAY).size(), 1u);
    EXPECT_EQ(bar->GetAutoEnabledButtons(), kRunning);
    // The Auto flag of each button must follow the set, not just the set itself.
    for (TMPBtnType b : kButtons) EXPECT_EQ(bar->Buttons[b].Auto, kRunning.Contains(b));

    // A failed command leaves the set.
    dev.SetAnswer(MCI_STOP, MCIERR_HARDWARE);
    const int stop = CellLeft(*bar, btStop);
    Down(stop + 5);
    Up(stop + 5);
    EXPECT_EQ(bar->GetError(), MCIERR_HARDWARE);
    EXPECT_EQ(bar->GetAutoEnabledButtons(), kRunning);
}

TEST_F(InputTest, AVetoedClickSendsNothingButStillMovesTheSet) {
    OpenWith(kEverything);
    events.veto = true;
    // Drops the messages that opening the device sent, so the trace below holds just what the
    // click causes.
    ClearCalls();
    const int play = CellLeft(*bar, btPlay);
    Down(play + 5);
    Up(play + 5);
    EXPECT_EQ(events.log, (V{"click 0 default set " + std::to_string(kIdle.Bits())}));
    EXPECT_TRUE(Trace().empty());
    // The transition follows from the button clicked, not from the device: Play was never sent,
    // yet the set is the running one.
    EXPECT_EQ(bar->GetAutoEnabledButtons(), kRunning);

    // After a failed command the pointer path skips the transition...
    dev.SetAnswer(MCI_PAUSE, MCIERR_HARDWARE);
    // Run only for the error it leaves. The vetoed Stop click sends no command that could replace
    // that error, so the pointer path still finds it and keeps the set at kRunning.
    bar->PauseOnly();
    const int stop = CellLeft(*bar, btStop);
    Down(stop + 5);
    Up(stop + 5);
    EXPECT_EQ(bar->GetAutoEnabledButtons(), kRunning);
    // ... and the space key applies it all the same.
    bar->SetFocus();
    // The space key acts on the focused button, so the mark is put on Stop. The veto and the old
    // error both still hold, and the set moves to kIdle regardless.
    bar->FocusedButton = btStop;
    Key(win::VK_SPACE);
    EXPECT_EQ(bar->GetAutoEnabledButtons(), kIdle);
}

TEST_F(InputTest, ADoubleClickRunsTheCommandTwice) {
    OpenWith(kEverything);
    const int next = CellLeft(*bar, btNext);
    Down(next + 5);
    Up(next + 5);
    // The second press arrives as a double click. If the bar treated only single presses as
    // presses, one seek and two of the four events would be missing.
    Down(next + 5, 10, 2);
    Up(next + 5);
    EXPECT_EQ(dev.CallsOf(MCI_SEEK).size(), 2u);
    EXPECT_EQ(events.log.size(), 4u);
}

TEST_F(InputTest, NextThatRestartsPlaybackIsReportedAndTreatedAsPlay) {
    // Opened while playing, so the set starts as kRunning and Next has playback to resume.
    OpenWith(kEverything, MCI_MODE_PLAY);
    ASSERT_EQ(bar->GetAutoEnabledButtons(), kRunning);
    Answer(MCI_STATUS_TIME_FORMAT, MCI_FORMAT_TMSF);
    Answer(MCI_STATUS_NUMBER_OF_TRACKS, 4);
    // Track 2 of 4, one minute in: there is a later track for Next to move to.
    Answer(MCI_STATUS_POSITION, MCI_MAKE_TMSF(2, 1, 0, 0));
    const int next = CellLeft(*bar, btNext);
    Down(next + 5);
    Up(next + 5);
    ASSERT_EQ(events.log.size(), 2u);
    // The post event names Play (0) although Next (3) was clicked, because the command ended by
    // playing again. The comparison stops after six characters to leave out the set's bits.
    EXPECT_EQ(events.log[1].substr(0, 6), "post 0");
    EXPECT_EQ(dev.CallsOf(MCI_PLAY).size(), 1u);
    EXPECT_EQ(bar->GetAutoEnabledButtons(), kRunning);  // running, not stopped
}

TEST_F(InputTest, WithNothingAutoEnabledPressesDoNothingButSpaceRunsTheFocusedCommand) {
    // No device open: nothing is auto-enabled.
    Down(CellLeft(*bar, btPlay) + 5);
    Up(CellLeft(*bar, btPlay) + 5);
    EXPECT_TRUE(events.log.empty());
    EXPECT_FALSE(bar->TrackingPress);

    bar->SetFocus();
    ASSERT_EQ(win::GetFocus(), bar->GetHandle());
    // The keyboard path looks at the Enabled flag instead of the Auto flag, so it gets through
    // where the pointer did not.
    Key(win::VK_SPACE);  // Play is in EnabledButtons: it runs, and finds no device
    EXPECT_EQ(events.log, (V{Click(btPlay, true)}));
    EXPECT_EQ(raised, (V{vcl::SNotOpenErr}));
    EXPECT_TRUE(bar->GetAutoEnabledButtons().Empty());  // the exception skipped the set

    // Vetoed, the space key still applies the transition without a device.
    events.veto = true;
    Key(win::VK_SPACE);
    // Smaller than kRunning: with no device open, the transition for Play leaves just Pause and
    // Stop.
    EXPECT_EQ(bar->GetAutoEnabledButtons(), (TButtonSet{btPause, btStop}));

    // Not in EnabledButtons: nothing, whatever the Auto flag or visibility say.
    events.log.clear();
    bar->SetEnabledButtons(kAllButtons - TButtonSet{btPlay});
    // Set by hand to show that the Auto flag cannot stand in for the missing Enabled flag.
    bar->Buttons[btPlay].Auto = true;
    Key(win::VK_SPACE);
    EXPECT_TRUE(events.log.empty());
    bar->SetEnabledButtons(kAllButtons);
    // Hiding Play does not take the focus mark off it, so the space key still clicks it. The veto
    // is still on, hence a single entry.
    bar->SetVisible(kAllButtons - TButtonSet{btPlay});
    Key(win::VK_SPACE);
    EXPECT_EQ(events.log.size(), 1u);
}

TEST_F(InputTest, TheArrowKeysMoveTheMarkToTheNearestVisibleButton) {
    struct Case {
        TButtonSet visible;
        TMPBtnType from;
        win::WORD key;
        TMPBtnType want;
    };
    // The mark passes over hidden buttons until it meets a visible one or the end of the row. With
    // Pause and Stop hidden, Left from Next (3) passes 2 and 1 and lands on Play (0); with Play
    // and Pause hidden, Left from Stop finds nothing visible and rests on Play all the same.
    const Case cases[] = {
        {kAllButtons, btPlay, win::VK_LEFT, btPlay},
        {kAllButtons, btEject, win::VK_RIGHT, btEject},
        {kAllButtons, btStop, win::VK_LEFT, btPause},
        {kAllButtons, btStop, win::VK_RIGHT, btNext},
        {kAllButtons - TButtonSet{btPause, btStop}, btNext, win::VK_LEFT, btPlay},
        {kAllButtons - TButtonSet{btPlay, btPause}, btStop, win::VK_LEFT, btPlay},  // ends invisible
        {kAllButtons - TButtonSet{btRecord, btEject}, btBack, win::VK_RIGHT, btEject},
        {kAllButtons - TButtonSet{btStep}, btPrev, win::VK_RIGHT, btBack},
    };
    bar->SetFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << static_cast<int>(c.from) << " key " << c.key);
        bar->SetVisible(c.visible);
        bar->FocusedButton = c.from;
        // Paints whatever the setup invalidated, so any area found dirty later comes from the key.
        Pump();
        win::RECT dirty;
        ASSERT_FALSE(win::GetUpdateRect(bar->GetHandle(), &dirty));
        // Sent without Key(), whose Pump would paint and wipe the very update area that is checked
        // below.
        win::input::KeyDown(c.key);
        win::input::KeyUp(c.key);
        // Delivered but not yet painted: did the key invalidate?
        while (win::GetUpdateRect(bar->GetHandle(), &dirty) == 0) {
            // Messages are dispatched one at a time and the loop stops as soon as the bar is
            // dirty, before a paint can clear it. If the key changes nothing, the queue simply
            // runs empty.
            win::MSG msg;
            if (!win::PeekMessage(&msg)) break;
            win::DispatchMessage(msg);
        }
        EXPECT_EQ(bar->FocusedButton, c.want);
        // A key that cannot move the mark, such as Left on Play, must not cause a repaint either.
        EXPECT_EQ(win::GetUpdateRect(bar->GetHandle(), &dirty) != 0, c.want != c.from);
        EXPECT_EQ(win::GetFocus(), bar->GetHandle());  // the bar claims the arrows
        Pump();
    }
    EXPECT_TRUE(events.log.empty());
}

TEST_F(InputTest, APressOnTheFocusedButtonRepaintsOnlyItsCell) {
    bar->SetAutoEnable(false);
    events.veto = true;
    bar->FocusedButton = btPlay;
    PaintNow();
    // Counts paints of the whole bar. Drawing a single pressed or released cell does not add to
    // it.
    const int before = bar->paints;
    Down(5);  // the focused button
    // The mark is already on Play, so sinking the cell is enough and no full paint follows.
    EXPECT_EQ(bar->paints, before);
    Up(5);
    Down(CellLeft(*bar, btStop) + 5);  // another one: the mark moves, the bar is painted
    EXPECT_EQ(bar->paints, before + 1);
    EXPECT_EQ(bar->FocusedButton, btStop);
    ExpectCellDrawn(btStop, true, mgColored);
    Up(CellLeft(*bar, btStop) + 5);

    // Focus changes paint at once.
    bar->SetFocus();
    // There is no Pump in between: the count has to be up by the time SetFocus returns. It also
    // shows that releasing Stop added no full paint.
    EXPECT_EQ(bar->paints, before + 2);
    form->SetFocus();
    EXPECT_EQ(bar->paints, before + 3);
}

TEST_F(InputTest, OnlyTheRightAndMiddleButtonsReachTheGenericMouseEvents) {
    std::vector<std::string> generic;
    bar->OnMouseDown = vcl::TMouseEvent::FromFunction(
        [&](vcl::TObject*, vcl::TMouseButton b, vcl::TShiftState, int, int) {
            generic.push_back("down " + std::to_string(static_cast<int>(b)));
        });
    bar->OnMouseUp = vcl::TMouseEvent::FromFunction([&](vcl::TObject*, vcl::TMouseButton b, vcl::TShiftState, int,
                                                        int) { generic.push_back("up " + std::to_string(static_cast<int>(b))); });
    bar->OnMouseMove = vcl::TMouseMoveEvent::FromFunction(
        [&](vcl::TObject*, vcl::TShiftState, int, int) { generic.push_back("move"); });
    // Qualified because the bar's own OnClick hides the inherited event of the same name.
    bar->vcl::TControl::OnClick = vcl::TNotifyEvent::FromFunction([&](vcl::TObject*) { generic.push_back("click"); });
    bar->OnDblClick = vcl::TNotifyEvent::FromFunction([&](vcl::TObject*) { generic.push_back("dblclick"); });
    bar->SetAutoEnable(false);
    events.veto = true;

    // Press, move, release and double click with the left button all belong to the bar's own click
    // handling; none may show up in `generic`.
    Down(5);
    Move(8);
    Up(8);
    Down(5, 10, 2);
    Up(5);
    EXPECT_TRUE(generic.empty());
    EXPECT_EQ(events.log.size(), 2u);

    // These two buttons come through as ordinals 1 and 2, with plain down and up events and no
    // click, and they do not start a tracked press.
    for (Button b : {Button::Right, Button::Middle}) {
        const win::POINT p = Top(5, 10);
        win::input::MouseDown(top, b, p.x, p.y);
        win::input::MouseUp(top, b, p.x, p.y);
        Pump();
    }
    EXPECT_EQ(generic, (V{"down 1", "up 1", "down 2", "up 2"}));
    EXPECT_EQ(events.log.size(), 2u);
    EXPECT_FALSE(bar->TrackingPress);
}

TEST_F(InputTest, AnExceptionFromTheCommandOrAHandlerEndsThePress) {
    bar->SetAutoEnable(false);  // presses taken without a device
    const int stop = CellLeft(*bar, btStop);
    struct Case {
        const char* name;
        std::function<void()> onClick;
        std::string message;
    };
    // The two cases fail at different points: with no handler the command itself raises because no
    // device is open, while the second raises inside OnClick before any command runs.
    const Case cases[] = {
        {"the command finds no device", nullptr, vcl::SNotOpenErr},
        {"the click handler raises", [] { throw vcl::Exception("from the handler"); }, "from the handler"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raised.clear();
        events.log.clear();
        events.onClick = c.onClick;
        Down(stop + 5);
        Up(stop + 5);
        EXPECT_EQ(raised, (V{c.message}));
        // The click entry is logged before either exception, and both skip the post event.
        EXPECT_EQ(events.log.size(), 1u);  // no post-click event
        EXPECT_FALSE(bar->TrackingPress);
        EXPECT_FALSE(bar->ShownDown);
        // The press must be undone although the exception cuts the click short; a capture left
        // behind would keep sending the mouse to the bar.
        EXPECT_FALSE(win::GetCapture());
        ExpectCellDrawn(btStop, false, mgColored);
        EXPECT_TRUE(bar->GetAutoEnabledButtons().Empty());
    }
}

}  // namespace
}  // namespace bartest
