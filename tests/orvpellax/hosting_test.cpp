// Hosting the video: construction, the container wiring, the open and close
// overrides with their refusals, the automatic open, the notify re-arming,
// the cursor feedback, the setters, and who outlives whom.
#include <climits>
#include <functional>

#include "PlayerFixture.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace orvtest {
namespace {

using namespace mci;

// Runs a live player against the scripted device and compares its state, its message boxes and the
// commands the device recorded. A test wires a container and opens a clip, calls ClearCalls, then
// takes the step under test, so that only the commands of that step are counted. Two pieces of
// player state run through the tests: MediaReady decides whether a setter or a resize fits the
// picture, and a NaturalWidth of -1 means that the picture and frame sizes are to be captured
// again. Tests that delete a control early also null the fixture's pointer to it.
const std::string kNoDisplay = "Error: the KorvelMediaPlayer.Display property has not been set.";

TEST_F(PlayerTest, FreshPlayer) {
    TKorvelMediaPlayer* p = player;
    EXPECT_EQ(player->GetDisplayZoom(), 100);
    EXPECT_EQ(player->GetDisplayMargin(), 10);
    EXPECT_TRUE(player->GetTruncate());
    EXPECT_EQ(player->GetDisplayHPos(), haCenter);
    EXPECT_EQ(player->GetDisplayVPos(), vaCenter);
    EXPECT_EQ(player->GetDisplayAlign(), alignNone);
    // -1 marks the sizes as not captured yet, while the frame extras simply start at 0.
    EXPECT_EQ(player->NaturalWidth, -1);
    EXPECT_EQ(player->NaturalHeight, -1);
    EXPECT_EQ(player->AspectPercent, -1);
    EXPECT_EQ(player->FrameExtraWidth, 0);
    EXPECT_EQ(player->FrameExtraHeight, 0);
    EXPECT_EQ(player->GetDisplay(), nullptr);
    EXPECT_EQ(player->DisplayHost, nullptr);
    EXPECT_EQ(player->BarDisplay(), nullptr);
    EXPECT_FALSE(player->MediaReady);
    EXPECT_FALSE(player->AutoOpened);

    vcl::TPanel* panel = player->DisplayPanel;
    ASSERT_NE(panel, nullptr);
    // The player owns the panel from construction on, but the panel has no parent, and so no place
    // on the form, until SetDisplay supplies a container.
    EXPECT_EQ(panel->GetOwner(), player);
    EXPECT_EQ(panel->GetParent(), nullptr);
    EXPECT_EQ(panel->GetCaption(), "");
    EXPECT_EQ(panel->GetAlign(), vcl::alClient);
    EXPECT_EQ(panel->GetBevelInner(), vcl::bvNone);
    EXPECT_EQ(panel->GetBevelOuter(), vcl::bvNone);

    // The player occupies its own event slots from the start. A user who assigns one of them
    // replaces the built-in behaviour, as the notify test below relies on.
    EXPECT_EQ(player->OnResize, vcl::TNotifyEvent(p, &TKorvelMediaPlayer::KorvelOnresize));
    EXPECT_EQ(player->OnNotify, vcl::TNotifyEvent(p, &TKorvelMediaPlayer::MPNotify));
    EXPECT_EQ(player->OnMouseDown, vcl::TMouseEvent(p, &TKorvelMediaPlayer::AdvMouseDown));
    EXPECT_EQ(player->OnMouseUp, vcl::TMouseEvent(p, &TKorvelMediaPlayer::AdvMouseUp));
}

TEST_F(PlayerTest, WiringPutsThePanelIntoTheContainer) {
    TKorvelMediaPlayer* p = player;
    player->SetDisplay(container);
    vcl::TPanel* panel = player->DisplayPanel;
    EXPECT_EQ(player->GetDisplay(), container);
    EXPECT_EQ(player->DisplayHost, container);
    EXPECT_EQ(player->BarDisplay(), panel);
    EXPECT_EQ(panel->GetParent(), container);
    EXPECT_EQ(panel->GetColor(), vcl::clNavy);
    // TRect holds edges, so this is 2, 2, 302, 242: a 300 x 240 panel inside the frame. The
    // rectangles that Puts returns carry width and height in their last two fields instead.
    EXPECT_EQ(panel->BoundsRect(), (vcl::TRect{kFrame, kFrame, 304 - kFrame, 244 - kFrame}));
    // OnCanResize is asked about a proposed size and can refuse it; OnResize reports a size that
    // has been taken. The player needs both, one to veto and one to fit at the final size.
    EXPECT_EQ(container->OnCanResize, vcl::TCanResizeEvent(p, &TKorvelMediaPlayer::ParentPanelCanResize));
    EXPECT_EQ(container->OnResize, vcl::TNotifyEvent(p, &TKorvelMediaPlayer::OnresizeWindows));
    // Nothing is open: nothing is sent, and the capture is untouched.
    EXPECT_TRUE(dev.Calls().empty()) << dev.Describe();
    EXPECT_EQ(player->NaturalWidth, -1);
}

TEST_F(PlayerTest, OpenFitsWhileThePanelIsHiddenThenShowsIt) {
    ScriptVideo(320, 240);
    player->SetFileName(clip);
    player->SetDisplay(container);
    player->SetDisplayAlign(alignClient);
    // Starts as true so that the check below also fails when no rectangle is sent at all.
    bool visibleAtFit = true;
    dev.ClearCalls();
    // The rectangle goes out while the panel is still hidden.
    mci::CommandObserver previous;
    // The lambda reads previous by reference, because the old observer is only known once this
    // call returns. No command is sent in between, so it is filled before the first use.
    previous = mci::SetCommandObserver([&](const mci::CommandEvent& e) {
        if (e.command == MCI_PUT) visibleAtFit = player->DisplayPanel->GetVisible();
        if (previous) previous(e);  // the scripted device records through it
    });
    player->Open();
    // The observer refers to locals of this test, so it has to be taken out before they go.
    mci::SetCommandObserver(previous);
    EXPECT_FALSE(visibleAtFit);
    EXPECT_TRUE(player->DisplayPanel->GetVisible());
    EXPECT_TRUE(player->MediaReady);
    EXPECT_EQ(player->NaturalWidth, 320);
    EXPECT_EQ(player->NaturalHeight, 240);
    // 320 * 100 / 240 is 133.3, cut to 133. With the margin of 10 the full inner width of 280
    // gives a height of 210, which leaves (240 - 210) / 2 = 15 above the picture.
    EXPECT_EQ(player->AspectPercent, 133);
    // 300 x 240 panel: inner 280 x 220, height 28000 div 133 = 210.
    EXPECT_EQ(Puts(), (std::vector<win::RECT>{win::RECT{10, 15, 280, 210}})) << dev.Describe();
    const auto windows = dev.CallsOf(MCI_WINDOW);
    ASSERT_EQ(windows.size(), 1u) << dev.Describe();
    // The device draws into the inner panel's window, not into the container's.
    EXPECT_EQ(windows[0].hWnd, player->DisplayPanel->GetHandle());
}

// One call of Open that must be turned down before the device hears of it. The file name and the
// wiring select the reason; an empty name is the one refused without a message box.
struct RefusalCase {
    const char* name;
    enum { Empty, Missing, Existing } file;
    bool openFirst;  // a video is open when Open is called again
    bool unwire;     // the container is taken away before
    bool expectMessage;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusals : public PlayerTest, public ::testing::WithParamInterface<RefusalCase> {};

// Brings the player into the state of the case, calls Open once and checks that the only traces
// are the message, if one is due, and NaturalWidth at -1. With a video already open, the refusal
// must not close it.
TEST_P(Refusals, SendNothingAndRearmTheCapture) {
    const RefusalCase& c = GetParam();
    if (c.openFirst) {
        OpenVideo(320, 240);
        ASSERT_EQ(player->NaturalWidth, 320);
    }
    // Read before the refused Open and used only when a video was opened first.
    const MCIDEVICEID id = dev.LastDevice();
    if (c.unwire) player->SetDisplay(nullptr);
    const std::string missing = dir.File("no such clip.avi");
    std::string expected;
    switch (c.file) {
        case RefusalCase::Empty: player->SetFileName(""); break;
        case RefusalCase::Missing:
            player->SetFileName(missing);
            expected = missing + " is not available.";
            break;
        case RefusalCase::Existing:
            player->SetFileName(clip);
            expected = kNoDisplay;
            break;
    }
    if (!c.openFirst) player->NaturalWidth = 7;  // so that the re-arming shows
    messages.clear();
    // Opening and unwiring during the preparation may have sent commands; they must not count
    // against the refusal.
    dev.ClearCalls();

    player->Open();

    EXPECT_EQ(messages, c.expectMessage ? std::vector<std::string>{expected} : std::vector<std::string>{});
    EXPECT_TRUE(dev.Calls().empty()) << dev.Describe();
    EXPECT_EQ(player->NaturalWidth, -1);
    // An open device stays open and ready.
    EXPECT_EQ(player->MediaReady, c.openFirst);
    if (c.openFirst) {
        EXPECT_TRUE(dev.IsOpen(id));
    }
}

// The flags after the file are openFirst, unwire and expectMessage. The last two rows reach the
// same message by different ways: a player that never had a container, and one whose container was
// taken away while its video stayed open.
const RefusalCase kRefusals[] = {
    {"empty_file_name", RefusalCase::Empty, true, false, false},
    {"missing_file", RefusalCase::Missing, true, false, true},
    {"never_wired", RefusalCase::Existing, false, false, true},
    {"unwired_again", RefusalCase::Existing, true, true, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, Refusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The frame extras are the container's outer size less the panel's, taken together with the
// natural size. They are kept until NaturalWidth is -1 again, so a bevel changed in the meantime
// goes unnoticed.
TEST_F(PlayerTest, EmptyFileNameRearmsTheFrameCapture) {
    OpenVideo(320, 240);
    // A wider frame: 6 pixels a side, the panel shrinks to 292 x 232.
    container->SetBevelWidth(3);
    Pump();
    ResizeContainer(404, 304);
    EXPECT_EQ(player->FrameExtraWidth, 4);  // captured once, not followed

    player->SetFileName("");
    // Refused for the empty name, yet it sets NaturalWidth to -1 and leaves the device open and
    // ready. The next resize therefore captures anew: 6 pixels on either side make 12, and the
    // device reports the width of 320 again.
    player->Open();
    ResizeContainer(504, 404);
    EXPECT_EQ(player->FrameExtraWidth, 12);
    EXPECT_EQ(player->FrameExtraHeight, 12);
    EXPECT_EQ(player->NaturalWidth, 320);
}

TEST_F(PlayerTest, ZoomBelowTwoIsIgnored) {
    OpenVideo(320, 240);
    dev.ClearCalls();
    // A refused value is dropped without changing the stored zoom and without a fit; INT_MIN
    // covers the far end of the range.
    for (int v : {1, 0, -1, INT_MIN}) {
        player->SetDisplayZoom(v);
        EXPECT_EQ(player->GetDisplayZoom(), 100) << v;
    }
    EXPECT_TRUE(Puts().empty()) << dev.Describe();
    // The smallest zoom accepted. Both sides are cut, not rounded: 6.4 becomes 6 and 4.8 becomes
    // 4, which puts the corner at (300 - 6) / 2 = 147 and (240 - 4) / 2 = 118.
    player->SetDisplayZoom(2);
    EXPECT_EQ(player->GetDisplayZoom(), 2);
    // 320 x 240 at 2 percent is 6 x 4, centred in 300 x 240.
    EXPECT_EQ(Puts(), (std::vector<win::RECT>{win::RECT{147, 118, 6, 4}})) << dev.Describe();
}

// A setter with the check that its value was stored, and the number of rectangles it must send
// once a video is open.
struct SetterCase {
    const char* name;
    std::function<void(ProbePlayer&)> assign;
    std::function<bool(const ProbePlayer&)> stored;
    std::size_t fitsWhenReady;
};

// Goes through the same setters twice, first wired but closed, then with a video open.
// DisplayMargin is the exception in the second round: it is stored without a fit, so a new margin
// shows only when something else fits the picture.
TEST_F(PlayerTest, SettersStoreAndFitOnlyWhileReady) {
    const SetterCase cases[] = {
        {"DisplayAlign", [](ProbePlayer& p) { p.SetDisplayAlign(alignClient); },
         [](const ProbePlayer& p) { return p.GetDisplayAlign() == alignClient; }, 1},
        {"DisplayHPos", [](ProbePlayer& p) { p.SetDisplayHPos(haRight); },
         [](const ProbePlayer& p) { return p.GetDisplayHPos() == haRight; }, 1},
        {"DisplayVPos", [](ProbePlayer& p) { p.SetDisplayVPos(vaBottom); },
         [](const ProbePlayer& p) { return p.GetDisplayVPos() == vaBottom; }, 1},
        {"Truncate", [](ProbePlayer& p) { p.SetTruncate(false); },
         [](const ProbePlayer& p) { return !p.GetTruncate(); }, 1},
        {"DisplayZoom", [](ProbePlayer& p) { p.SetDisplayZoom(50); },
         [](const ProbePlayer& p) { return p.GetDisplayZoom() == 50; }, 1},
        {"DisplayMargin", [](ProbePlayer& p) { p.SetDisplayMargin(25); },
         [](const ProbePlayer& p) { return p.GetDisplayMargin() == 25; }, 0},
    };
    player->SetDisplay(container);
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        dev.ClearCalls();
        c.assign(*player);
        EXPECT_TRUE(c.stored(*player));
        EXPECT_TRUE(dev.Calls().empty()) << dev.Describe();
    }
    // The values from the first round are still in force here, so the video opens with
    // alignClient, and the setters below assign what is already stored.
    OpenVideo(320, 240);
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        dev.ClearCalls();
        c.assign(*player);  // the value it already holds: it fits all the same
        EXPECT_EQ(Puts().size(), c.fitsWhenReady) << dev.Describe();
    }
}

// The attempt hangs on the player's own OnResize and is used up whether it succeeds or not.
// Otherwise a missing file would bring up a message box at every resize.
TEST_F(PlayerTest, AutoOpenTriesOnlyTheFirstResize) {
    struct Case {
        const char* name;
        bool fileThere;
    };
    for (const Case& c : {Case{"opens", true}, Case{"refused", false}}) {
        SCOPED_TRACE(c.name);
        auto* p = new ProbePlayer(form);
        p->SetParent(form);
        p->SetBounds(8, 300, 253, 30);
        // Switched on after SetBounds, so that the change of width from 253 to 300 is the first
        // resize that can open the file.
        p->SetAutoOpen(true);
        const std::string missing = dir.File("absent.avi");
        ScriptVideo(320, 240);
        p->SetFileName(c.fileThere ? clip : missing);
        p->SetDisplay(container);
        messages.clear();
        dev.ClearCalls();

        p->SetWidth(300);
        Pump();
        EXPECT_TRUE(p->AutoOpened);
        EXPECT_EQ(dev.CallsOf(MCI_OPEN).size(), c.fileThere ? 1u : 0u) << dev.Describe();
        EXPECT_EQ(messages.size(), c.fileThere ? 0u : 1u);

        p->SetFileName(clip);  // even a file that is there now is not tried again
        // With the device closed and the existing file named, nothing but AutoOpened keeps the
        // next resizes from opening it.
        p->Close();
        p->SetWidth(320);
        p->SetHeight(40);
        Pump();
        // The calls have not been cleared since the first attempt, so an unchanged count means
        // that no second open was sent.
        EXPECT_EQ(dev.CallsOf(MCI_OPEN).size(), c.fileThere ? 1u : 0u) << dev.Describe();
        EXPECT_EQ(messages.size(), c.fileThere ? 0u : 1u);
        // Lets go of the shared container before the next case wires its own player to it.
        delete p;
    }
}

// Moving to another container while a video is open keeps the panel object and its window; only
// the parent, the colour and the size change. The old container must lose both handlers, or its
// resizes would go on steering the picture.
TEST_F(PlayerTest, SecondContainerTakesThePanelAndThePicture) {
    OpenVideo(320, 240);
    vcl::TPanel* panel = player->DisplayPanel;
    const win::HWND panelWindow = panel->GetHandle();
    vcl::TPanel* second = NewContainer(330, 48, 364, 284, vcl::clMaroon);
    dev.ClearCalls();

    player->SetDisplay(second);
    EXPECT_EQ(player->DisplayPanel, panel);
    EXPECT_EQ(panel->GetParent(), second);
    EXPECT_EQ(panel->GetHandle(), panelWindow);  // the same window moved over
    EXPECT_EQ(win::GetParent(panelWindow), second->GetHandle());
    EXPECT_EQ(panel->GetColor(), vcl::clMaroon);
    // 364 outside less the 2-pixel frame on both sides.
    EXPECT_EQ(panel->GetWidth(), 360);
    EXPECT_EQ(container->ControlCount(), 0);
    const auto windows = dev.CallsOf(MCI_WINDOW);
    ASSERT_EQ(windows.size(), 1u) << dev.Describe();
    // The handle is sent again although it has not changed.
    EXPECT_EQ(windows[0].hWnd, panelWindow);
    EXPECT_TRUE(Puts().empty()) << "wiring does not fit";

    // The first container is let go: it resizes freely and steers nothing.
    EXPECT_FALSE(container->OnCanResize);
    EXPECT_FALSE(container->OnResize);
    ResizeContainer(100, 80);
    EXPECT_EQ(container->GetWidth(), 100);
    EXPECT_TRUE(Puts().empty()) << dev.Describe();

    second->SetBounds(second->GetLeft(), second->GetTop(), 404, 304);
    Pump();
    // One rectangle for the proposed size and one for the final size.
    EXPECT_EQ(Puts().size(), 2u) << dev.Describe();
}

// Notify applies to a single command, so it has to be set again after a notification arrives. The
// built-in OnNotify handler does that; a user handler takes its slot, and the next command then
// goes out without MCI_NOTIFY.
TEST_F(PlayerTest, NotifyIsRearmedUntilTheUserTakesOnNotify) {
    for (bool userHandler : {false, true}) {
        SCOPED_TRACE(userHandler ? "user handler" : "own handler");
        auto* p = new ProbePlayer(form);
        p->SetParent(form);
        int userCalls = 0;
        // Assigned before Open, so the built-in handler never sees a notification in this pass.
        if (userHandler) p->OnNotify = vcl::TNotifyEvent::FromFunction([&](vcl::TObject*) { ++userCalls; });
        ScriptVideo(320, 240);
        p->SetFileName(clip);
        p->SetDisplay(container);
        p->Open();
        p->Play();
        // Play has asked for a notification. The post only queues it, and the Pump that follows
        // delivers it to the handler.
        ASSERT_TRUE(dev.PostNotify(MCI_NOTIFY_SUCCESSFUL)) << dev.Describe();
        Pump();
        dev.ClearCalls();
        p->Stop();
        const auto stops = dev.CallsOf(MCI_STOP);
        ASSERT_EQ(stops.size(), 1u) << dev.Describe();
        // Stop shows the state of Notify: with the built-in handler its flags still include
        // MCI_NOTIFY.
        EXPECT_EQ(stops[0].flags, userHandler ? MCI_WAIT : (MCI_WAIT | MCI_NOTIFY));
        EXPECT_EQ(userCalls, userHandler ? 1 : 0);
        delete p;
    }
}

TEST_F(PlayerTest, RightButtonShowsTheHandWhileHeld) {
    const win::HWND top = form->GetHandle();
    win::POINT at{20, 12};
    // Mouse input is injected into the top window, so the point inside the player is converted to
    // that window's coordinates.
    ASSERT_TRUE(win::ClientToTop(player->GetHandle(), &at));

    win::input::MouseDown(top, win::input::Button::Right, at.x, at.y);
    Pump();
    EXPECT_EQ(vcl::Screen()->GetCursor(), vcl::crHandPoint);
    win::input::MouseUp(top, win::input::Button::Right, at.x, at.y);
    Pump();
    EXPECT_EQ(vcl::Screen()->GetCursor(), vcl::crDefault);

    // The bar keeps the left button to itself.
    vcl::Screen()->SetCursor(vcl::crHourGlass);
    // The hourglass is neither of the two cursors the handlers set, so it would be lost if either
    // the press or the release reached them.
    win::input::Click(top, win::input::Button::Left, at.x, at.y);
    Pump();
    EXPECT_EQ(vcl::Screen()->GetCursor(), vcl::crHourGlass);
}

// A device that fails to close must not leave the player ready, or later resizes would send
// rectangles to it.
TEST_F(PlayerTest, CloseDisarmsWhateverTheDeviceAnswers) {
    for (MCIERROR answer : {MCIERROR{0}, MCIERR_HARDWARE}) {
        SCOPED_TRACE(answer);
        // Closing succeeds again while the video is opened, so that only the Close under test gets
        // the failing answer.
        dev.SetAnswer(MCI_CLOSE, 0);
        OpenVideo(320, 240);
        dev.SetAnswer(MCI_CLOSE, answer);
        player->Close();
        EXPECT_FALSE(player->MediaReady);
        // Resetting the width alone arms the next capture.
        EXPECT_EQ(player->NaturalWidth, -1);
        EXPECT_EQ(player->NaturalHeight, 240);  // kept until the next capture
        EXPECT_TRUE(player->DisplayPanel->GetVisible());
        dev.ClearCalls();
        ResizeContainer(120, 90);
        EXPECT_EQ(container->GetWidth(), 120);
        EXPECT_TRUE(Puts().empty()) << dev.Describe();
        // Back to the starting size for the next pass; the closed player does not object.
        ResizeContainer(304, 244);
    }
}

TEST_F(PlayerTest, FailedOpenLeavesThePanelHidden) {
    ScriptVideo(320, 240);
    dev.SetAnswer(MCI_OPEN, MCIERR_FILE_NOT_FOUND);
    player->SetFileName(clip);
    player->SetDisplay(container);
    // The file exists and the container is wired, so the failure comes from the device. The panel
    // was hidden for the open, and the exception leaves before it is shown again.
    EXPECT_THROW(player->Open(), mplayer2::EMCIDeviceError);
    EXPECT_FALSE(player->DisplayPanel->GetVisible());
    EXPECT_FALSE(player->MediaReady);
    EXPECT_TRUE(Puts().empty());
}

// A picture without an aspect ratio cannot fill the panel: no division, no
// rectangle, no event, and the container stays free.
TEST_F(PlayerTest, NoAspectRatioFillsNothing) {
    struct Case {
        const char* name;
        bool video;
        int width, height;
    };
    // Three ways to an aspect of 0: a height of 0, 1 * 100 / 200 cut to 0, and a device without
    // video. alignClient divides by the aspect to get the height, so 0 has to be caught first.
    const Case cases[] = {
        {"height_0", true, 320, 0}, {"narrow", true, 1, 200}, {"audio", false, 0, 0}};
    int events = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->OnNewMediaSize = TOnNewMediaSize::FromFunction([&](vcl::TObject*, int, int, int, bool&) { ++events; });
        player->SetDisplayAlign(alignClient);
        player->SetTruncate(false);
        ScriptVideo(c.width, c.height);
        if (!c.video) dev.SetItem(MCI_GETDEVCAPS, MCI_GETDEVCAPS_HAS_VIDEO, 0);
        player->SetFileName(clip);
        player->SetDisplay(container);
        dev.ClearCalls();
        ASSERT_NO_THROW(player->Open());
        EXPECT_TRUE(player->MediaReady);
        EXPECT_EQ(player->AspectPercent, 0);
        // Taken from the current size, because the container keeps its growth from case to case;
        // this way the resize is a real change in each of them.
        const int height = container->GetHeight() + 10;
        ResizeContainer(container->GetWidth() + 10, height);
        EXPECT_EQ(container->GetHeight(), height);
        EXPECT_TRUE(Puts().empty()) << dev.Describe();
        EXPECT_EQ(events, 0);
        player->Close();
    }
}

// The zoomed natural size needs no aspect ratio: alignNone places, tests
// and reports such a picture as any other. The open fits the 300 x 240
// panel; the container then grows by 10 on each axis.
TEST_F(PlayerTest, NoAspectRatioStillPlacesTheZoomedPicture) {
    struct Case {
        const char* name;
        bool video;
        int width, height, zoom;
        bool truncate;
        std::vector<win::RECT> atOpen;  // sent by the open's fit
        bool grows;                     // the container takes the larger size
        std::vector<win::RECT> atResize;
        std::vector<std::pair<int, int>> events;  // sizes OnNewMediaSize is told, open and resize
    };
    // In the first row the left edge is (300 - 1) / 2 = 149, then (310 - 1) / 2 = 154 after the
    // growth. At zoom 200 the picture is 2 x 400 and too tall: without Truncate it is refused
    // before the event, with it the top is held at the margin of 10. Three events are one from the
    // open and two from the resize.
    const Case cases[] = {
        {"narrow_centred", true, 1, 200, 100, true, {win::RECT{149, 20, 1, 200}}, true,
         {win::RECT{154, 25, 1, 200}, win::RECT{154, 25, 1, 200}}, {{1, 200}, {1, 200}, {1, 200}}},
        {"narrow_too_tall_is_refused", true, 1, 200, 200, false, {}, false, {}, {}},
        {"narrow_too_tall_truncated", true, 1, 200, 200, true, {win::RECT{149, 10, 2, 400}}, true,
         {win::RECT{154, 10, 2, 400}, win::RECT{154, 10, 2, 400}}, {{2, 400}, {2, 400}, {2, 400}}},
        {"audio_sends_nothing_but_reports", false, 0, 0, 100, false, {}, true, {}, {{0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, int>> events;
        player->OnNewMediaSize = TOnNewMediaSize::FromFunction(
            [&](vcl::TObject*, int w, int h, int, bool&) { events.emplace_back(w, h); });
        player->SetDisplayAlign(alignNone);
        player->SetDisplayZoom(c.zoom);
        player->SetTruncate(c.truncate);
        ScriptVideo(c.width, c.height);
        if (!c.video) dev.SetItem(MCI_GETDEVCAPS, MCI_GETDEVCAPS_HAS_VIDEO, 0);
        player->SetFileName(clip);
        player->SetDisplay(container);
        // The previous case may have left the container at 314 x 254. It is reset while the player
        // is closed, when no size is refused.
        ResizeContainer(304, 244);
        dev.ClearCalls();
        ASSERT_NO_THROW(player->Open());
        EXPECT_EQ(player->AspectPercent, 0);
        EXPECT_EQ(Puts(), c.atOpen) << dev.Describe();
        dev.ClearCalls();
        ResizeContainer(314, 254);
        EXPECT_EQ(container->GetWidth(), c.grows ? 314 : 304);
        EXPECT_EQ(Puts(), c.atResize) << dev.Describe();
        EXPECT_EQ(events, c.events);
        player->Close();
    }
}

// The player owns the panel, but the container is its parent and destroys it along with itself.
// The player has to drop its pointers to both and take the device off the dead window.
TEST_F(PlayerTest, ContainerDestroyedFirst) {
    OpenVideo(320, 240);
    // Kept here because the panel can no longer be asked for it afterwards.
    const win::HWND panelWindow = player->DisplayPanel->GetHandle();
    dev.ClearCalls();
    delete container;
    container = nullptr;

    EXPECT_EQ(player->DisplayPanel, nullptr);
    EXPECT_EQ(player->GetDisplay(), nullptr);
    EXPECT_EQ(player->DisplayHost, nullptr);
    EXPECT_EQ(player->BarDisplay(), nullptr);
    EXPECT_FALSE(win::IsWindow(panelWindow));
    const auto windows = dev.CallsOf(MCI_WINDOW);
    ASSERT_EQ(windows.size(), 1u) << dev.Describe();
    EXPECT_FALSE(windows[0].hWnd) << "the device goes back to its own window";

    // Nothing left to fit into; Open asks for a container.
    player->SetDisplayZoom(200);
    EXPECT_TRUE(Puts().empty()) << dev.Describe();
    messages.clear();
    player->Open();
    // The first video is still open, but without a container Open is refused all the same.
    EXPECT_EQ(messages, std::vector<std::string>{kNoDisplay});

    // A new container gets a new panel, and the picture again.
    vcl::TPanel* next = NewContainer(8, 48, 304, 244, vcl::clTeal);
    // The old panel is gone, so wiring has to create another before the device can be given a
    // window.
    player->SetDisplay(next);
    ASSERT_NE(player->DisplayPanel, nullptr);
    EXPECT_EQ(player->DisplayPanel->GetOwner(), player);
    EXPECT_EQ(player->DisplayPanel->GetParent(), next);
    dev.ClearCalls();
    player->Open();
    EXPECT_EQ(Puts().size(), 1u) << dev.Describe();
}

// Deleting the player closes its device and takes its panel out of the container, which lives on.
TEST_F(PlayerTest, PlayerDestroyedFirst) {
    OpenVideo(320, 240);
    const MCIDEVICEID id = dev.LastDevice();
    delete player;
    player = nullptr;

    EXPECT_EQ(container->ControlCount(), 0);
    // A handler left behind would call into the deleted player at the resize below.
    EXPECT_FALSE(container->OnCanResize);
    EXPECT_FALSE(container->OnResize);
    EXPECT_FALSE(dev.IsOpen(id));
    ResizeContainer(404, 304);
    EXPECT_EQ(container->GetWidth(), 404);
}

// A panel inside itself would make the parent chain a loop. The call throws before it touches the
// existing wiring, so the player stays usable with its old container.
TEST_F(PlayerTest, PanelCannotHostItself) {
    player->SetDisplay(container);
    EXPECT_THROW(player->SetDisplay(player->DisplayPanel), vcl::EInvalidOperation);
    EXPECT_EQ(player->GetDisplay(), container);
    EXPECT_EQ(player->DisplayPanel->GetParent(), container);
}

}  // namespace
}  // namespace orvtest
