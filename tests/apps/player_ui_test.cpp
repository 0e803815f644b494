// The player program in a real window on a private X display, worked the
// way a person works it: xdotool clicks the bar, the screen is read back.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win/Snapshot.h"
#include "tests/apps/XClose.h"
#include "tests/present/DragSource.h"
#include "tests/apps/WindowManager.h"
#include "tests/present/XServer.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/RepaintLog.h"
#include "tests/support/SoundServer.h"

extern char** environ;

namespace {

using present::test::DragSource;
using present::test::RunCommand;
using present::test::XServer;
using apptest::PollFor;
using Clock = std::chrono::steady_clock;

// Where the form file puts things, in the form's client coordinates: the
// controls are the bottom 66 pixels, the position bar's row on top, then
// the bar's row of 36 pixels; the bar sits at (4, 3) inside it with cells
// 29 pixels wide sharing a column.
constexpr int kControlsHeight = 66;
constexpr int kBarPanelHeight = 36;
constexpr int kBarLeft = 4, kBarTop = 3;
constexpr int kCell = 28;

bool Near(win::COLORREF c, win::COLORREF want, int tolerance = 60) {
    return std::abs(win::GetRValue(c) - win::GetRValue(want)) <= tolerance &&
           std::abs(win::GetGValue(c) - win::GetGValue(want)) <= tolerance &&
           std::abs(win::GetBValue(c) - win::GetBValue(want)) <= tolerance;
}

// Under a real window manager, as a user's desktop has.
class PlayerUi : public apptest::WindowManagerTest {
protected:
    void SetUp() override {
        WindowManagerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        clip_ = dir_.File("clip.avi");
        ASSERT_TRUE(support::MakeTestVideo(clip_, support::Container::Avi, 250, 160, 120, 25, true));
    }
    void TearDown() override {
        if (pid_ > 0) {
            repaint_.Settle(step_);
            EXPECT_GT(repaint_.Checks(), 0) << "the player ran no repaint check";
        }
        present::test::EndChild(pid_, std::chrono::milliseconds(0));
    }

    // `env`: variables of the player's environment, NAME=VALUE pairs.
    void Start(const std::string& file, const std::string& options = "",
               const std::vector<std::pair<std::string, std::string>>& env = {}) {
        const std::string out = dir_.File("player.out");
        // Every paint of the player is checked against a paint of the
        // whole window from scratch.
        std::string cmd = "exec env " + repaint_.Assignment();
        for (const auto& [name, value] : env) cmd += " " + name + "=" + support::ShellQuote(value);
        cmd += std::string(" ") + PELLAX_PLAYER + " --size 480x400 " + options + " '" + file + "' > '" + out +
               "' 2>&1";
        setenv("PELLAX_AUDIO", "null", 1);
        pid_ = present::test::StartChild({"/bin/sh", "-c", cmd});
        ASSERT_GT(pid_, 0);
    }

    std::string Output() const {
        std::ifstream in(dir_.File("player.out"));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    void Xdo(const std::string& args) {
        repaint_.Read(step_);
        step_ = "xdotool " + args;
        int status = -1;
        RunCommand("xdotool " + args, &status);
        ASSERT_EQ(status, 0) << "xdotool " << args;
    }

    // A point of the form's client area on the screen.
    win::POINT Screen(int x, int y) const { return win::POINT{geometry_.left + x, geometry_.top + y}; }
    win::COLORREF At(int x, int y) const {
        const win::POINT p = Screen(x, y);
        return server_->PixelAt(p.x, p.y);
    }
    int BarY() const { return geometry_.Height() - kBarPanelHeight + kBarTop; }
    // The middle of the glyph of cell `k`.
    win::POINT CellCentre(int k) const { return win::POINT{kBarLeft + k * kCell + 14, BarY() + 15}; }
    // Whether cell `k` shows its coloured glyph: any pixel near `colour`.
    bool CellShows(int k, win::COLORREF colour) const {
        const win::POINT c = CellCentre(k);
        const win::POINT s = Screen(c.x - 8, c.y - 7);
        win::Surface cell = server_->Capture(win::RECT{s.x, s.y, s.x + 17, s.y + 15});
        for (int y = 0; y < cell.Height(); ++y)
            for (int x = 0; x < cell.Width(); ++x)
                if (Near(win::ColorFromPixel(cell.At(x, y)), colour, 40)) return true;
        return false;
    }
    void ClickCell(int k) {
        const win::POINT c = Screen(CellCentre(k).x, CellCentre(k).y);
        Xdo("mousemove " + std::to_string(c.x) + " " + std::to_string(c.y) + " click 1");
    }
    void RefreshGeometry() { geometry_ = server_->Geometry(window_); }

    // The picture fills the fitted rectangle of a panel w x h (less the
    // container's 1-pixel bevel and the 10-pixel margin), keeping 4:3:
    // red above, blue below, the container's black around.
    bool PictureFitted(int barPanelHeight = kControlsHeight) const {
        const Fit f = Fitted(barPanelHeight);
        const bool red = Near(At(f.x0 + f.w / 4, f.y0 + f.h / 4), win::RGB(255, 0, 0));
        const bool blue = Near(At(f.x0 + f.w / 4, f.y0 + f.h * 3 / 4), win::RGB(0, 0, 255));
        const bool redEdge = Near(At(f.x0 + 2, f.y0 + 2), win::RGB(255, 0, 0));
        const bool marginBlack = Near(At(f.x0 + f.w / 2, f.y0 - 4), win::RGB(0, 0, 0), 30);
        const bool sideBlack = Near(At(f.x0 - 4, f.y0 + f.h / 2), win::RGB(0, 0, 0), 30) &&
                               Near(At(f.x0 + f.w + 3, f.y0 + f.h / 2), win::RGB(0, 0, 0), 30);
        return red && blue && redEdge && marginBlack && sideBlack;
    }
    // Where the picture is: its top-left corner and size in the client area.
    struct Fit {
        int x0, y0, w, h;
    };
    Fit Fitted(int barPanelHeight = kControlsHeight) const {
        const int panelW = geometry_.Width() - 2, panelH = geometry_.Height() - barPanelHeight - 2;
        const int innerW = panelW - 20, innerH = panelH - 20;
        int w = innerW, h = innerW * 100 / 133, left = 10, top = 10;
        if (innerH < h) {
            h = innerH;
            w = 133 * innerH / 100;
            left = 10 + (innerW - w) / 2;
        } else {
            top = 10 + (innerH - h) / 2;
        }
        return Fit{1 + left, 1 + top, w, h};
    }
    // The frame shown, modulo 20: the test clip's white bar moves 8 of its
    // 160 pixels a frame. -1 when no bar is seen.
    int FrameShown(int barPanelHeight = kControlsHeight) const {
        const Fit f = Fitted(barPanelHeight);
        const int y = f.y0 + f.h * 3 / 4;
        for (int x = 0; x < f.w; ++x)
            if (Near(At(f.x0 + x, y), win::RGB(255, 255, 255), 50)) return (x * 160 / f.w + 4) / 8 % 20;
        return -1;
    }
    void Key(const std::string& keys) { Xdo("key --clearmodifiers " + keys); }
    void Activate() { Xdo("windowactivate --sync " + std::to_string(window_)); }
    std::string Title(const std::string& file) const { return file + " - Pellax player"; }
    unsigned long FindPlayer(const std::string& file) {
        window_ = server_->FindWindow(Title(file), std::chrono::seconds(15));
        if (window_) RefreshGeometry();
        return window_;
    }

    void SendClose() { ASSERT_TRUE(apptest::RequestClose(server_->Display(), window_)); }

    support::TempDir dir_;
    support::RepaintLog repaint_;
    std::string step_ = "the start";
    std::string clip_;
    pid_t pid_ = -1;
    unsigned long window_ = 0;
    win::RECT geometry_{};
};

TEST_F(PlayerUi, ClickPlayFitResizeStopCursorAndClose) {
    Start(clip_);
    ASSERT_NE(FindPlayer("clip.avi"), 0u) << Output();
    ASSERT_EQ(geometry_.Width(), 480);
    ASSERT_EQ(geometry_.Height(), 400);
    // Opened on its first resize: the idle set shows Play in green.
    ASSERT_TRUE(PollFor([&] { return CellShows(0, win::RGB(0, 128, 0)); })) << Output();
    EXPECT_FALSE(CellShows(1, win::RGB(255, 255, 0)));

    ClickCell(0);
    ASSERT_TRUE(PollFor([&] { return CellShows(1, win::RGB(255, 255, 0)) && CellShows(2, win::RGB(255, 0, 0)); }))
        << "Pause and Stop enabled while playing\n" << Output();
    EXPECT_FALSE(CellShows(0, win::RGB(0, 128, 0)));
    ASSERT_TRUE(PollFor([&] { return PictureFitted(); })) << "the clip's colours at the fitted rectangle";
    win::SavePng(server_->Capture(geometry_), dir_.File("playing.png"));

    Xdo("windowsize " + std::to_string(window_) + " 460 420");
    ASSERT_TRUE(PollFor([&] {
        RefreshGeometry();
        return geometry_.Width() == 460 && geometry_.Height() == 420 && PictureFitted();
    })) << "fitted again after the resize";
    // The window does not shrink below the size that shows every button.
    Xdo("windowsize " + std::to_string(window_) + " 150 120");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(PollFor([&] {
        RefreshGeometry();
        return geometry_.Width() >= 440 && geometry_.Height() >= 200 && CellShows(8, win::RGB(128, 128, 128));
    })) << "minimum size " << geometry_.Width() << "x" << geometry_.Height();
    Xdo("windowsize " + std::to_string(window_) + " 460 420");
    ASSERT_TRUE(PollFor([&] {
        RefreshGeometry();
        return geometry_.Width() == 460 && geometry_.Height() == 420 && PictureFitted();
    }));

    ClickCell(2);
    ASSERT_TRUE(PollFor([&] { return CellShows(0, win::RGB(0, 128, 0)) && !CellShows(1, win::RGB(255, 255, 0)); }))
        << "Play enabled, Pause disabled after Stop\n" << Output();
    EXPECT_FALSE(CellShows(2, win::RGB(255, 0, 0)));

    const std::string before = server_->CursorSignature();
    const win::POINT bar = Screen(CellCentre(4).x, CellCentre(4).y);
    Xdo("mousemove " + std::to_string(bar.x) + " " + std::to_string(bar.y) + " mousedown 3");
    EXPECT_TRUE(PollFor([&] { return server_->CursorSignature() != before; })) << "hand pointer while pressed";
    Xdo("mouseup 3");
    EXPECT_TRUE(PollFor([&] { return server_->CursorSignature() == before; })) << "default cursor again";

    SendClose();
    int status = -1;
    const bool exited = PollFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
    ASSERT_TRUE(exited) << "the player exits when its window is closed\n" << Output();
    pid_ = -1;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << Output();
    EXPECT_NE(Output().find("notify aborted"), std::string::npos) << Output();
}

TEST_F(PlayerUi, AMissingFileIsReportedAndThePlayerStaysResponsive) {
    Start(dir_.File("no such clip.avi"));
    // The player's window, then the box naming the file under the program's title.
    ASSERT_NE(FindPlayer("no such clip.avi"), 0u) << Output();
    const unsigned long box = server_->FindWindow("Pellax player", std::chrono::seconds(15));
    ASSERT_NE(box, 0u) << Output();
    win::SavePng(server_->Capture(server_->Geometry(box)), dir_.File("box.png"));
    Xdo("windowactivate --sync " + std::to_string(box) + " key Return");
    ASSERT_TRUE(PollFor([&] { return !server_->HasWindow("Pellax player"); })) << "the box closes";
    // The player still works: it closes cleanly, and says the file failed.
    RefreshGeometry();
    EXPECT_EQ(geometry_.Width(), 480);
    SendClose();
    int status = -1;
    ASSERT_TRUE(PollFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; })) << Output();
    pid_ = -1;
    ASSERT_TRUE(WIFEXITED(status)) << Output();
    EXPECT_EQ(WEXITSTATUS(status), 1) << Output();
}

// Record where the machine has no sound input: a box under the program's
// title tells the service's text and what to do, the bar stays stopped,
// and the player plays on and closes cleanly.
TEST_F(PlayerUi, RecordWithoutAnInputDeviceSaysSo) {
    const std::string wav = dir_.File("tone.wav");
    ASSERT_TRUE(support::WriteToneWav(wav, 22050, 440.0));
    support::TempDir home;
    Start(wav, "", support::NoSoundDevices(home));
    ASSERT_NE(FindPlayer("tone.wav"), 0u) << Output();
    ASSERT_TRUE(PollFor([&] { return CellShows(0, win::RGB(0, 128, 0)); })) << Output();

    ClickCell(7);  // Record
    const unsigned long box = server_->FindWindow("Pellax player", std::chrono::seconds(15));
    ASSERT_NE(box, 0u) << Output();
    EXPECT_NE(Output().find("message: Cannot record into " + wav +
                            ":\nNo sound input is available for recording.\nConnect a microphone"),
              std::string::npos)
        << Output();
    Xdo("windowactivate --sync " + std::to_string(box) + " key Return");
    ASSERT_TRUE(PollFor([&] { return !server_->HasWindow("Pellax player"); })) << "the box closes";
    EXPECT_TRUE(CellShows(0, win::RGB(0, 128, 0))) << "Play still enabled";
    EXPECT_FALSE(CellShows(2, win::RGB(255, 0, 0))) << "Stop not enabled: nothing is recording";

    ClickCell(0);
    EXPECT_TRUE(PollFor([&] { return CellShows(2, win::RGB(255, 0, 0)); })) << "it plays\n" << Output();
    SendClose();
    int status = -1;
    ASSERT_TRUE(PollFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; })) << Output();
    pid_ = -1;
    ASSERT_TRUE(WIFEXITED(status)) << Output();
    EXPECT_EQ(WEXITSTATUS(status), 0) << Output();
}

// Keys reach the player wherever the focus is: seeks and frame steps move
// the picture; with the bar focused (Tab) its own arrow keys move its focus.
TEST_F(PlayerUi, KeysSeekAndStepTheShownFrame) {
    Start(clip_);
    ASSERT_NE(FindPlayer("clip.avi"), 0u) << Output();
    Activate();
    ASSERT_TRUE(PollFor([&] { return PictureFitted() && FrameShown() == 0; })) << Output();
    struct Step {
        const char* keys;
        int frame;  // modulo 20
    } steps[] = {
        {"Right", 5},            // 5 s on: frame 125
        {"period", 6},           // one frame on
        {"period period", 8},
        {"comma", 7},            // one frame back
        {"Left", 2},             // 5 s back: frame 2
        {"End Home", 0},
    };
    for (const Step& s : steps) {
        Key(s.keys);
        EXPECT_TRUE(PollFor([&] { return FrameShown() == s.frame; }))
            << s.keys << ": frame " << FrameShown() << ", wanted " << s.frame << "\n" << Output();
    }
    Key("Tab Right Right");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(FrameShown(), 0) << "the bar's arrows move its focus, not the position";
    SendClose();
}

// F fills the screen with the picture alone, letterboxed; Escape brings
// the window and its bar back. A maximize from the window manager refits.
TEST_F(PlayerUi, FullScreenAndMaximizeRefitThePicture) {
    Start(clip_, "--play");
    ASSERT_NE(FindPlayer("clip.avi"), 0u) << Output();
    Activate();
    ASSERT_TRUE(PollFor([&] { return PictureFitted(); })) << Output();

    Key("f");
    ASSERT_TRUE(PollFor([&] {
        RefreshGeometry();
        return geometry_.Width() == 1024 && geometry_.Height() == 768 && PictureFitted(0);
    })) << "full screen: " << geometry_.Width() << "x" << geometry_.Height() << "\n" << Output();
    win::SavePng(server_->Capture(geometry_), dir_.File("full.png"));
    EXPECT_FALSE(CellShows(2, win::RGB(255, 0, 0))) << "no bar in full screen";

    Key("Escape");
    ASSERT_TRUE(PollFor([&] {
        RefreshGeometry();
        return geometry_.Width() == 480 && geometry_.Height() == 400 && PictureFitted();
    })) << "back: " << geometry_.Width() << "x" << geometry_.Height() << "\n" << Output();
    auto barShown = [&] { return CellShows(0, win::RGB(0, 128, 0)) || CellShows(2, win::RGB(255, 0, 0)); };
    EXPECT_TRUE(PollFor(barShown)) << "the bar is back";
    if (const char* keep = std::getenv("PELLAX_UI_KEEP")) win::SavePng(server_->Capture(geometry_), std::string(keep) + "/back.png");

    ASSERT_TRUE(apptest::RequestMaximized(server_->Display(), window_, true));
 const bool maximized = PollFor([&] {
        RefreshGeometry();
        return geometry_.Width() > 900 && geometry_.Height() > 600 && PictureFitted() && barShown();
    });
    if (const char* keep = std::getenv("PELLAX_UI_KEEP")) win::SavePng(server_->Capture(geometry_), std::string(keep) + "/maximized.png");
    ASSERT_TRUE(maximized) << "maximized: " << geometry_.Width() << "x" << geometry_.Height() << "\n" << Output();
    if (const char* keep = std::getenv("PELLAX_UI_KEEP")) win::SavePng(server_->Capture(geometry_), std::string(keep) + "/maximized.png");
    ASSERT_TRUE(apptest::RequestMaximized(server_->Display(), window_, false));
    ASSERT_TRUE(PollFor([&] {
        RefreshGeometry();
        return geometry_.Width() == 480 && geometry_.Height() == 400 && PictureFitted();
    })) << "restored: " << geometry_.Width() << "x" << geometry_.Height() << "\n" << Output();
    SendClose();
}

// Two files dropped on the picture become the playlist: both play in turn.
TEST_F(PlayerUi, DroppedFilesPlayOneAfterTheOther) {
    const std::string first = dir_.File("first clip.avi"), second = dir_.File("second.avi");
    ASSERT_TRUE(support::MakeTestVideo(first, support::Container::Avi, 25, 160, 120, 25, true));
    ASSERT_TRUE(support::MakeTestVideo(second, support::Container::Avi, 25, 160, 120, 25, true));
    Start(clip_);
    ASSERT_NE(FindPlayer("clip.avi"), 0u) << Output();
    ASSERT_TRUE(PollFor([&] { return PictureFitted(); })) << Output();
    const win::POINT at = Screen(100, 100);
    DragSource source(window_, at.x, at.y,
                      "file://" + dir_.Path() + "/first%20clip.avi\r\nfile://" + dir_.Path() + "/second.avi\r\n");
    EXPECT_EQ(source.Finish(), "");
    ASSERT_TRUE(PollFor([&] { return Output().find("the playlist has ended") != std::string::npos; },
                        std::chrono::seconds(15)))
        << Output();
    const std::string out = Output();
    const auto a = out.find("opened " + first), b = out.find("opened " + second);
    ASSERT_NE(a, std::string::npos) << out;
    ASSERT_NE(b, std::string::npos) << out;
    EXPECT_LT(a, b);
    EXPECT_NE(server_->FindWindow(Title("second.avi"), std::chrono::seconds(2)), 0u) << "titled after the file playing";
    SendClose();
}

// Dragging the position bar's thumb seeks while the pointer moves; the time
// beside it changes with it. The volume keys and mute reach the device.
TEST_F(PlayerUi, DraggingThePositionSeeksAndVolumeKeysReachTheDevice) {
    Start(clip_);
    ASSERT_NE(FindPlayer("clip.avi"), 0u) << Output();
    Activate();
    ASSERT_TRUE(PollFor([&] { return PictureFitted() && FrameShown() == 0; })) << Output();
    const int top = geometry_.Height() - kControlsHeight;
    const win::POINT labelAt = Screen(geometry_.Width() - 132, top);
    auto label = [&] { return server_->Capture(win::RECT{labelAt.x, labelAt.y, labelAt.x + 132, labelAt.y + 30}); };
    const win::Surface before = label();
    // The thumb of position 0 is centred 10 pixels in; the track runs to
    // 11 pixels short of the bar's end. Halfway is 5 s: frame 125.
    const int trackWidth = geometry_.Width() - 132;
    const win::POINT thumb = Screen(10, top + 12);
    const win::POINT half = Screen(10 + (trackWidth - 21) / 2, top + 12);
    Xdo("mousemove --sync " + std::to_string(thumb.x) + " " + std::to_string(thumb.y) + " mousedown 1");
    for (int step = 1; step <= 4; ++step)
        Xdo("mousemove --sync " + std::to_string(thumb.x + (half.x - thumb.x) * step / 4) + " " +
            std::to_string(thumb.y));
    Xdo("mouseup 1");
    EXPECT_TRUE(PollFor([&] {
        const int f = FrameShown();
        return f >= 4 && f <= 6;
    })) << "frame " << FrameShown() << "\n" << Output();
    bool labelChanged = false;
    PollFor([&] {
        const win::Surface now = label();
        for (int y = 0; y < now.Height() && !labelChanged; ++y)
            for (int x = 0; x < now.Width() && !labelChanged; ++x) labelChanged = now.At(x, y) != before.At(x, y);
        return labelChanged;
    });
    EXPECT_TRUE(labelChanged) << "the time shows the new position";

    Key("Down Down");
    EXPECT_TRUE(PollFor([&] { return Output().find("volume 900, audio on") != std::string::npos; })) << Output();
    Key("m");
    EXPECT_TRUE(PollFor([&] { return Output().find("volume 900, audio off") != std::string::npos; })) << Output();
    Key("m Up");
    EXPECT_TRUE(PollFor([&] { return Output().find("volume 950, audio on") != std::string::npos; })) << Output();
    SendClose();
}

// O opens the class library's open dialog; a file typed there plays.
TEST_F(PlayerUi, TheOpenDialogPlaysTheChosenFile) {
    const std::string other = dir_.File("other.avi");
    ASSERT_TRUE(support::MakeTestVideo(other, support::Container::Avi, 50, 160, 120, 25, true));
    Start(clip_);
    ASSERT_NE(FindPlayer("clip.avi"), 0u) << Output();
    Activate();
    Key("o");
    const unsigned long dialog = server_->FindWindow("Open a media file", std::chrono::seconds(5));
    ASSERT_NE(dialog, 0u) << Output();
    Xdo("windowactivate --sync " + std::to_string(dialog));
    Key("ctrl+a BackSpace");
    Xdo("type --delay 5 '" + other + "'");
    Key("Return");
    EXPECT_TRUE(PollFor([&] { return !server_->HasWindow("Open a media file"); })) << "the dialog closes";
    EXPECT_NE(server_->FindWindow(Title("other.avi"), std::chrono::seconds(5)), 0u) << Output();
    EXPECT_TRUE(PollFor([&] { return Output().find("opened " + other) != std::string::npos; })) << Output();
    EXPECT_TRUE(PollFor([&] { return CellShows(1, win::RGB(255, 255, 0)); })) << "playing: Pause enabled";
    SendClose();
}

// The open dialog after an error: its own message for a name that does
// not exist, then a file chosen that cannot be played and the player's box
// that says so; the dialog, and the dialog opened again, are drawn whole
// (their fields and list white on the screen as the first time, and the
// repaint check clean after every step).
TEST_F(PlayerUi, TheOpenDialogIsDrawnWholeAfterAnErrorMessage) {
    const std::string bad = dir_.File("not a clip.avi");
    std::ofstream(bad) << "these are no pictures\n";
    Start(clip_);
    ASSERT_NE(FindPlayer("clip.avi"), 0u) << Output();
    Activate();
    auto openDialog = [&] {
        Key("ctrl+o");
        const unsigned long dialog = server_->FindWindow("Open a media file", std::chrono::seconds(5));
        if (dialog) Xdo("windowactivate --sync " + std::to_string(dialog));
        return dialog;
    };
    auto whiteIn = [&](unsigned long window) {
        const win::Surface shot = server_->Capture(server_->Geometry(window));
        int n = 0;
        for (int y = 0; y < shot.Height(); ++y)
            for (int x = 0; x < shot.Width(); ++x) n += win::ColorFromPixel(shot.At(x, y)) == win::RGB(255, 255, 255);
        return n;
    };
    unsigned long dialog = openDialog();
    ASSERT_NE(dialog, 0u) << Output();
    int drawn = 0;
    ASSERT_TRUE(PollFor([&] { return (drawn = whiteIn(dialog)) > 2000; })) << "the dialog's fields and list";
    // A name that does not exist: the dialog says so under its fields, and
    // stays drawn whole.
    Key("ctrl+a BackSpace");
    Xdo("type --delay 5 '" + dir_.File("no such clip.avi") + "'");
    Key("Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(server_->HasWindow("Open a media file"));
    EXPECT_TRUE(PollFor([&] { return whiteIn(dialog) > drawn * 9 / 10; }))
        << whiteIn(dialog) << " white pixels after the dialog's message, " << drawn << " before";
    Key("ctrl+a BackSpace");
    Xdo("type --delay 5 '" + bad + "'");
    Key("Return");
    const unsigned long box = server_->FindWindow("Pellax player", std::chrono::seconds(15));
    ASSERT_NE(box, 0u) << Output();
    Xdo("windowactivate --sync " + std::to_string(box) + " key Return");
    ASSERT_TRUE(PollFor([&] { return !server_->HasWindow("Pellax player"); })) << "the box closes";
    Activate();
    dialog = openDialog();
    ASSERT_NE(dialog, 0u) << Output();
    EXPECT_TRUE(PollFor([&] { return whiteIn(dialog) > drawn * 9 / 10; }))
        << whiteIn(dialog) << " white pixels, " << drawn << " the first time";
    repaint_.Settle("the dialog after the error");
    Key("Escape");
    SendClose();
}

// The O that opens the dialog types nothing into it: its name box holds
// the playing file's name as the player put it there, and Return opens
// that file again.
TEST_F(PlayerUi, TheKeyThatOpensTheDialogTypesNothingIntoIt) {
    Start(clip_);
    ASSERT_NE(FindPlayer("clip.avi"), 0u) << Output();
    Activate();
    Key("o");
    const unsigned long dialog = server_->FindWindow("Open a media file", std::chrono::seconds(5));
    ASSERT_NE(dialog, 0u) << Output();
    Xdo("windowactivate --sync " + std::to_string(dialog));
    Key("Return");
    EXPECT_TRUE(PollFor([&] { return !server_->HasWindow("Open a media file"); })) << "the dialog closes";
    auto opened = [&] {
        const std::string out = Output(), line = "opened " + clip_;
        int n = 0;
        for (std::size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++n;
        return n;
    };
    EXPECT_TRUE(PollFor([&] { return opened() == 2; })) << Output();
    EXPECT_EQ(Output().find("message: "), std::string::npos) << Output();
    SendClose();
}

// The right-click menu, the mute box and a double click on the picture.
TEST_F(PlayerUi, MenuMuteBoxAndDoubleClickWork) {
    Start(clip_);
    ASSERT_NE(FindPlayer("clip.avi"), 0u) << Output();
    Activate();
    ASSERT_TRUE(PollFor([&] { return PictureFitted(); })) << Output();
    const win::POINT picture = Screen(200, 150);
    const std::string at = std::to_string(picture.x) + " " + std::to_string(picture.y);
    Xdo("mousemove --sync " + at + " click 3");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Key("f");  // the menu's accelerator of Full screen
    EXPECT_TRUE(PollFor([&] {
        RefreshGeometry();
        return geometry_.Width() == 1024 && geometry_.Height() == 768 && PictureFitted(0);
    })) << "full screen from the menu: " << geometry_.Width() << "x" << geometry_.Height();
    // A double click on the picture goes back.
    Xdo("mousemove --sync 500 380 click --repeat 2 --delay 80 1");
    EXPECT_TRUE(PollFor([&] {
        RefreshGeometry();
        return geometry_.Width() == 480 && geometry_.Height() == 400 && PictureFitted();
    })) << "back after a double click: " << geometry_.Width() << "x" << geometry_.Height();

    const win::POINT mute = Screen(geometry_.Width() - 50, geometry_.Height() - 18);
    Xdo("mousemove --sync " + std::to_string(mute.x) + " " + std::to_string(mute.y) + " click 1");
    EXPECT_TRUE(PollFor([&] { return Output().find("volume 1000, audio off") != std::string::npos; })) << Output();
    Key("m");
    EXPECT_TRUE(PollFor([&] { return Output().find("volume 1000, audio on") != std::string::npos; })) << Output();
    SendClose();
}

// While the thumb is held the play pauses on the frame the drag reached;
// letting go plays on. Next and Previous on the bar move through the list.
TEST_F(PlayerUi, ADragPausesThePlayAndNextMovesThroughTheList) {
    const std::string second = dir_.File("second.avi");
    ASSERT_TRUE(support::MakeTestVideo(second, support::Container::Avi, 50, 160, 120, 25, true));
    Start(second, "--play '" + clip_ + "'");
    ASSERT_NE(FindPlayer("clip.avi"), 0u) << Output();
    Activate();
    ASSERT_TRUE(PollFor([&] { return PictureFitted() && CellShows(1, win::RGB(255, 255, 0)); })) << Output();
    const int top = geometry_.Height() - kControlsHeight;
    const int trackWidth = geometry_.Width() - 132;
    // The thumb moves as the play goes (33 pixels a second here): find it
    // on the screen, by its light edge above the channel, and press there.
    int thumbLeft = -1;
    PollFor([&] {
        const win::POINT row = Screen(0, top + 6);
        const win::Surface line = server_->Capture(win::RECT{row.x, row.y, row.x + trackWidth, row.y + 1});
        for (int x = 0; x < line.Width(); ++x)
            if (!Near(win::ColorFromPixel(line.At(x, 0)), win::RGB(192, 192, 192), 30)) return (thumbLeft = x) >= 0;
        return false;
    });
    ASSERT_GE(thumbLeft, 0) << "no thumb seen";
    const win::POINT thumb = Screen(thumbLeft + 5, top + 12);
    const win::POINT quarter = Screen(10 + (trackWidth - 21) / 4, top + 12);
    Xdo("mousemove --sync " + std::to_string(thumb.x) + " " + std::to_string(thumb.y) + " mousedown 1");
    Xdo("mousemove --sync " + std::to_string(quarter.x) + " " + std::to_string(quarter.y));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int held = FrameShown();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(FrameShown(), held) << "paused while the thumb is held";
    Xdo("mouseup 1");
    EXPECT_TRUE(PollFor([&] { return FrameShown() != held; })) << "playing again after the release\n" << Output();

    ClickCell(3);  // Next
    EXPECT_NE(server_->FindWindow(Title("second.avi"), std::chrono::seconds(5)), 0u) << Output();
    ClickCell(4);  // Previous
    EXPECT_NE(server_->FindWindow(Title("clip.avi"), std::chrono::seconds(5)), 0u) << Output();
    SendClose();
}

TEST_F(PlayerUi, FullScreenFromTheCommandLine) {
    Start(clip_, "--fullscreen --play");
    ASSERT_NE(FindPlayer("clip.avi"), 0u) << Output();
    EXPECT_TRUE(PollFor([&] {
        RefreshGeometry();
        return geometry_.Width() == 1024 && geometry_.Height() == 768 && PictureFitted(0);
    })) << geometry_.Width() << "x" << geometry_.Height() << "\n" << Output();
    SendClose();
}

TEST_F(PlayerUi, UntilEndClosesTheWindowWhenTheListHasPlayed) {
    const std::string shortClip = dir_.File("short.avi");
    ASSERT_TRUE(support::MakeTestVideo(shortClip, support::Container::Avi, 25, 160, 120, 25, true));
    Start(shortClip, "--until-end");
    ASSERT_NE(FindPlayer("short.avi"), 0u) << Output();
    int status = -1;
    ASSERT_TRUE(PollFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; })) << Output();
    pid_ = -1;
    ASSERT_TRUE(WIFEXITED(status)) << Output();
    EXPECT_EQ(WEXITSTATUS(status), 0) << Output();
    EXPECT_NE(Output().find("the playlist has ended"), std::string::npos) << Output();
}

// An audio file's cover and tags fill the window where a picture would be.
TEST_F(PlayerUi, AnAudioFileShowsItsCoverInTheWindow) {
    const std::string make = "cd '" + dir_.Path() +
                             "' && ffmpeg -loglevel error -y -f lavfi -i color=c=0x00C040:s=64x64 -frames:v 1 cover.png"
                             " && ffmpeg -loglevel error -y -f lavfi -i sine=duration=2 -i cover.png -map 0:a -map 1:v"
                             " -c:a libmp3lame -c:v png -disposition:v attached_pic -metadata title=Green song.mp3";
    ASSERT_EQ(std::system(make.c_str()), 0);
    Start(dir_.File("song.mp3"), "--play");
    ASSERT_NE(FindPlayer("song.mp3"), 0u) << Output();
    // The container is 478 x 332 inside its bevel: the cover is the square
    // of its upper two thirds less the margins, centred.
    EXPECT_TRUE(PollFor([&] { return Near(At(geometry_.Width() / 2, 100), win::RGB(0, 192, 64), 30); }))
        << Output();
    EXPECT_TRUE(Near(At(40, 100), win::RGB(0, 0, 0), 20)) << "black beside the cover";
    EXPECT_NE(Output().find("tags: title 'Green'"), std::string::npos) << Output();
    SendClose();
}

}  // namespace
