// The player program in a real window on a private X display, worked the
// way a person works it: xdotool clicks the bar, the screen is read back.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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
        // whole window from scratch; its history lives in the test's folder
        // unless `env` says otherwise.
        std::string cmd = "exec env " + repaint_.Assignment() + " XDG_STATE_HOME=" + support::ShellQuote(dir_.File("state"));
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
        ASSERT_EQ(status, 0) << "xdotool " << args << "\nthe player said:\n" << Output();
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
        if (barPanelHeight == 0) return FullScreenFitted();
        const bool red = Near(At(f.x0 + f.w / 4, f.y0 + f.h / 4), win::RGB(255, 0, 0));
        const bool blue = Near(At(f.x0 + f.w / 4, f.y0 + f.h * 3 / 4), win::RGB(0, 0, 255));
        const bool redEdge = Near(At(f.x0 + 2, f.y0 + 2), win::RGB(255, 0, 0));
        const bool marginBlack = Near(At(f.x0 + f.w / 2, f.y0 - 4), win::RGB(0, 0, 0), 30);
        const bool sideBlack = Near(At(f.x0 - 4, f.y0 + f.h / 2), win::RGB(0, 0, 0), 30) &&
                               Near(At(f.x0 + f.w + 3, f.y0 + f.h / 2), win::RGB(0, 0, 0), 30);
        return red && blue && redEdge && marginBlack && sideBlack;
    }
    // Full screen of the 4:3 clip on the 4:3 screen: the picture from edge
    // to edge, but for the few pixels that the fit's whole-percent aspect
    // (133 %: 1020 x 765 of 1024 x 768) leaves; no margin of 10.
    bool FullScreenFitted() const {
        const Fit f = Fitted(0);
        return Near(At(f.x0 + 4, f.y0 + 3), win::RGB(255, 0, 0)) &&
               Near(At(f.x0 + f.w - 5, f.y0 + 3), win::RGB(255, 0, 0)) &&
               Near(At(f.x0 + f.w / 4, f.y0 + f.h / 4), win::RGB(255, 0, 0)) &&
               Picture(At(f.x0 + 4, f.y0 + f.h - 4)) && Picture(At(f.x0 + f.w - 5, f.y0 + f.h - 4));
    }
    // The lower half of the clip: blue, or its moving white bar.
    static bool Picture(win::COLORREF c) { return Near(c, win::RGB(0, 0, 255)) || Near(c, win::RGB(255, 255, 255)); }
    // Where the picture is: its top-left corner and size in the client area.
    struct Fit {
        int x0, y0, w, h;
    };
    Fit Fitted(int barPanelHeight = kControlsHeight) const {
        // Full screen: the picture alone, with no bevel and no margin.
        if (barPanelHeight == 0) {
            const int w = geometry_.Width(), h = geometry_.Height();
            int pw = w, ph = w * 3 / 4;
            if (ph > h) {
                ph = h;
                pw = h * 4 / 3;
            }
            return Fit{(w - pw) / 2, (h - ph) / 2, pw, ph};
        }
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

    Xdo("windowsize " + std::to_string(window_) + " 520 420");
    ASSERT_TRUE(PollFor([&] {
        RefreshGeometry();
        return geometry_.Width() == 520 && geometry_.Height() == 420 && PictureFitted();
    })) << "fitted again after the resize";
    // The window does not shrink below the size that shows every button
    // with the volume bar, its level and the mute box beside them.
    Xdo("windowsize " + std::to_string(window_) + " 150 120");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(PollFor([&] {
        RefreshGeometry();
        return geometry_.Width() >= 480 && geometry_.Height() >= 200 && CellShows(8, win::RGB(128, 128, 128));
    })) << "minimum size " << geometry_.Width() << "x" << geometry_.Height();
    Xdo("windowsize " + std::to_string(window_) + " 520 420");
    ASSERT_TRUE(PollFor([&] {
        RefreshGeometry();
        return geometry_.Width() == 520 && geometry_.Height() == 420 && PictureFitted();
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
    EXPECT_NE(Output().find("message: Nothing was recorded, and " + wav +
                            " was not changed:\nNo sound input is available for recording.\nConnect a microphone"),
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

// A frame step while playing pauses the play and steps from the frame it
// was showing, as the players people know do; the next step goes one on.
TEST_F(PlayerUi, AFrameStepWhilePlayingPausesThere) {
    Start(clip_, "--play");
    ASSERT_NE(FindPlayer("clip.avi"), 0u) << Output();
    Activate();
    ASSERT_TRUE(PollFor([&] { return PictureFitted() && CellShows(1, win::RGB(255, 255, 0)); })) << Output();
    for (const char* key : {"period", "comma"}) {
        SCOPED_TRACE(key);
        if (!CellShows(1, win::RGB(255, 255, 0))) Key("space");
        ASSERT_TRUE(PollFor([&] { return CellShows(1, win::RGB(255, 255, 0)); })) << "playing\n" << Output();
        Key(key);
        int held = -1;
        ASSERT_TRUE(PollFor([&] {
            const int a = FrameShown();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return a >= 0 && (held = FrameShown()) == a;
        })) << "the picture stands\n" << Output();
        EXPECT_TRUE(PollFor([&] { return CellShows(0, win::RGB(0, 128, 0)); })) << "paused: Play enabled\n" << Output();
        Key(key);
        const int next = std::string(key) == "period" ? (held + 1) % 20 : (held + 19) % 20;
        EXPECT_TRUE(PollFor([&] { return FrameShown() == next; }))
            << "frame " << FrameShown() << " after " << held << "\n" << Output();
    }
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

// The first frame step after a pause steps, every time: a play paused
// with Space, then ".", shows the next frame.
TEST_F(PlayerUi, AStepRightAfterAPauseShowsTheNextFrame) {
    Start(clip_, "--play");
    ASSERT_NE(FindPlayer("clip.avi"), 0u) << Output();
    Activate();
    ASSERT_TRUE(PollFor([&] { return PictureFitted() && CellShows(1, win::RGB(255, 255, 0)); })) << Output();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) {
            Key("space");
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        Key("space");
        // Paused: the picture stands still.
        int held = -1;
        ASSERT_TRUE(PollFor([&] {
            const int a = FrameShown();
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            return a >= 0 && (held = FrameShown()) == a;
        })) << Output();
        Key("period");
        EXPECT_TRUE(PollFor([&] { return FrameShown() == (held + 1) % 20; }, std::chrono::seconds(3)))
            << "frame " << FrameShown() << " after " << held << "\n" << Output();
    }
    SendClose();
}

// Every key of the table does the same in a window, maximized and full
// screen, and in full screen with the focus left on the bar (given by Tab
// before full screen hid it; in a window the bar's focus keeps its own
// arrows and Space). Space comes first.
TEST_F(PlayerUi, EveryKeyWorksInEveryModeWhereverTheFocusIs) {
    enum class Mode { FullScreen, FullScreenFromTheBar, Maximized, Window };
    const struct {
        const char* name;
        Mode mode;
        const char* quit;
    } cases[] = {{"--fullscreen", Mode::FullScreen, "q"},
                 {"full screen with the bar focused", Mode::FullScreenFromTheBar, "ctrl+w"},
                 {"maximized", Mode::Maximized, "q"},
                 {"window", Mode::Window, "ctrl+w"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool full = c.mode == Mode::FullScreen || c.mode == Mode::FullScreenFromTheBar;
        Start(clip_, c.mode == Mode::FullScreen ? "--fullscreen" : "");
        ASSERT_NE(FindPlayer("clip.avi"), 0u) << Output();
        Activate();
        const int bar = full ? 0 : kControlsHeight;
        auto inMode = [&] {
            RefreshGeometry();
            if (full) return geometry_.Width() == 1024 && geometry_.Height() == 768;
            if (c.mode == Mode::Maximized) return geometry_.Width() > 900 && geometry_.Height() > 600;
            return geometry_.Width() == 480 && geometry_.Height() == 400;
        };
        if (c.mode == Mode::FullScreenFromTheBar) {
            ASSERT_TRUE(PollFor([&] { return PictureFitted(); })) << Output();
            Key("Tab f");
        }
        if (c.mode == Mode::Maximized) ASSERT_TRUE(apptest::RequestMaximized(server_->Display(), window_, true));
        ASSERT_TRUE(PollFor([&] { return inMode() && PictureFitted(bar) && FrameShown(bar) == 0; }))
            << geometry_.Width() << "x" << geometry_.Height() << "\n" << Output();

        // Space plays: the picture moves; Space again pauses: it stands.
        Key("space");
        const int first = FrameShown(bar);
        EXPECT_TRUE(PollFor([&] { return FrameShown(bar) != first; })) << "Space plays\n" << Output();
        Key("space");
        EXPECT_TRUE(PollFor([&] {
            const int a = FrameShown(bar);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return a == FrameShown(bar);
        })) << "Space pauses";

        const struct {
            const char* keys;
            int frame;  // modulo 20
        } steps[] = {{"Home", 0}, {"Right", 5}, {"period", 6}, {"comma", 5}, {"Left", 0}, {"End", 9}, {"Home", 0}};
        for (const auto& s : steps) {
            Key(s.keys);
            EXPECT_TRUE(PollFor([&] { return FrameShown(bar) == s.frame; }))
                << s.keys << ": frame " << FrameShown(bar) << ", wanted " << s.frame << "\n" << Output();
        }

        const struct {
            const char* keys;
            const char* line;
        } audio[] = {{"Down", "volume 950, audio on"}, {"Up", "volume 1000, audio on"},
                     {"m", "volume 1000, audio off"}, {"m", "volume 1000, audio on"},
                     {"bracketright", "speed 1100"}, {"bracketleft", "speed 1000"},
                     {"shift+bracketright", "speed 2000"}, {"shift+bracketleft", "speed 1000"},
                     {"shift+bracketleft", "speed 500"}, {"BackSpace", "speed 1000"}};
        for (const auto& a : audio) {
            const std::size_t from = Output().size();
            Key(a.keys);
            EXPECT_TRUE(PollFor([&] { return Output().find(a.line, from) != std::string::npos; }))
                << a.keys << "\n" << Output();
        }

        Key("o");
        const unsigned long dialog = server_->FindWindow("Open a media file", std::chrono::seconds(5));
        EXPECT_NE(dialog, 0u) << "O opens the dialog\n" << Output();
        if (dialog) {
            Xdo("windowactivate --sync " + std::to_string(dialog));
            Key("Escape");
            EXPECT_TRUE(PollFor([&] { return !server_->HasWindow("Open a media file"); }));
            Activate();
        }

        // F and Escape: off and on again, or on and off.
        Key(full ? "Escape" : "f");
        EXPECT_TRUE(PollFor([&] {
            RefreshGeometry();
            return full ? geometry_.Width() < 1024 : (geometry_.Width() == 1024 && geometry_.Height() == 768);
        })) << geometry_.Width() << "x" << geometry_.Height();
        Key(full ? "f" : "Escape");
        EXPECT_TRUE(PollFor([&] { return inMode(); })) << geometry_.Width() << "x" << geometry_.Height();

        Key(c.quit);
        int status = -1;
        ASSERT_TRUE(PollFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; })) << c.quit << "\n" << Output();
        pid_ = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Output();
    }
}

// A click on the position bar goes to the time clicked; the thumb and the
// picture follow. Holding on after the click drags from there.
TEST_F(PlayerUi, AClickOnThePositionBarGoesToTheClickedTime) {
    Start(clip_);
    ASSERT_NE(FindPlayer("clip.avi"), 0u) << Output();
    Activate();
    ASSERT_TRUE(PollFor([&] { return PictureFitted() && FrameShown() == 0; })) << Output();
    const int top = geometry_.Height() - kControlsHeight;
    const int trackWidth = geometry_.Width() - 132;
    // The thumb's centre runs from 10 to the bar's width less 11.
    const int first = 10, last = trackWidth - 11;
    auto thumbCentre = [&] {
        const win::POINT row = Screen(0, top + 6);
        const win::Surface line = server_->Capture(win::RECT{row.x, row.y, row.x + trackWidth, row.y + 1});
        for (int x = 0; x < line.Width(); ++x)
            if (!Near(win::ColorFromPixel(line.At(x, 0)), win::RGB(192, 192, 192), 30)) return x + 5;
        return -1;
    };
    const win::POINT at = Screen(first + (last - first) * 3 / 4, top + 25);  // below the channel, off the thumb
    Xdo("mousemove --sync " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1");
    // 10 s long: 7.5 s is frame 187, and a second either side is 33 pixels.
    const int want = first + (last - first) * 3 / 4, second = (last - first) / 10;
    EXPECT_TRUE(PollFor([&] { return std::abs(thumbCentre() - want) <= second; }))
        << "thumb at " << thumbCentre() << ", wanted " << want << " +- " << second << "\n" << Output();
    EXPECT_TRUE(PollFor([&] {
        const int f = FrameShown();
        return f >= 6 && f <= 8;
    })) << "frame " << FrameShown() << "\n" << Output();

    // Pressed at a quarter and dragged to the middle: the drag goes on from
    // the time clicked.
    const win::POINT quarter = Screen(first + (last - first) / 4, top + 12);
    const win::POINT half = Screen(first + (last - first) / 2, top + 12);
    Xdo("mousemove --sync " + std::to_string(quarter.x) + " " + std::to_string(quarter.y) + " mousedown 1");
    EXPECT_TRUE(PollFor([&] { return std::abs(thumbCentre() - (first + (last - first) / 4)) <= second; }))
        << "thumb at " << thumbCentre();
    for (int step = 1; step <= 4; ++step)
        Xdo("mousemove --sync " + std::to_string(quarter.x + (half.x - quarter.x) * step / 4) + " " +
            std::to_string(half.y));
    Xdo("mouseup 1");
    EXPECT_TRUE(PollFor([&] { return std::abs(thumbCentre() - (first + (last - first) / 2)) <= 3; }))
        << "thumb at " << thumbCentre();
    EXPECT_TRUE(PollFor([&] {
        const int f = FrameShown();
        return f >= 4 && f <= 6;
    })) << "frame " << FrameShown() << "\n" << Output();
    SendClose();
}

// With a window as without: a list in which a file could not be played
// ends with status 1, after the files that could be played have played;
// the list goes on past the one that failed.
TEST_F(PlayerUi, AListWithAFileThatFailedExitsWithOne) {
    const std::string good = dir_.File("good.avi"), last = dir_.File("last.avi");
    ASSERT_TRUE(support::MakeTestVideo(good, support::Container::Avi, 25, 160, 120, 25, true));
    ASSERT_TRUE(support::MakeTestVideo(last, support::Container::Avi, 25, 160, 120, 25, true));
    Start(last, "--until-end '" + good + "' '" + dir_.File("missing.avi") + "'");
    const unsigned long box = server_->FindWindow("Pellax player", std::chrono::seconds(15));
    ASSERT_NE(box, 0u) << Output();
    Xdo("windowactivate --sync " + std::to_string(box) + " key Return");
    int status = -1;
    ASSERT_TRUE(PollFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, std::chrono::seconds(15)))
        << Output();
    pid_ = -1;
    ASSERT_TRUE(WIFEXITED(status)) << Output();
    EXPECT_EQ(WEXITSTATUS(status), 1) << Output();
    EXPECT_NE(Output().find("opened " + good), std::string::npos) << Output();
    EXPECT_NE(Output().find("opened " + last), std::string::npos) << Output();
    EXPECT_NE(Output().find("the playlist has ended"), std::string::npos) << Output();
}

// Full screen of a paused picture shows the frame decoded at the screen's
// size, not the window's frame blown up: on fine stripes (two pixels white,
// two black) a blown-up frame is a grey blur. The 2:1 clip fills the width
// exactly, 1024 x 512, so the frame decoded at full size is the clip's own.
TEST_F(PlayerUi, FullScreenOfAPausedPictureIsDecodedAtTheNewSize) {
    const std::string stripes = dir_.File("stripes.avi"), ref = dir_.File("stripes.rgb");
    ASSERT_TRUE(support::RunTool("ffmpeg -loglevel error -y -f lavfi -i color=c=black:s=1024x512:r=25:d=4 -vf "
                                 "\"geq=lum='if(mod(floor(X/2),2),235,16)':cb=128:cr=128\" -c:v mjpeg -q:v 1 " +
                                 support::ShellQuote(stripes)));
    ASSERT_TRUE(support::RunTool("ffmpeg -loglevel error -y -i " + support::ShellQuote(stripes) +
                                 " -frames:v 1 -f rawvideo -pix_fmt rgb24 " + support::ShellQuote(ref)));
    std::ifstream in(ref, std::ios::binary);
    const std::vector<unsigned char> frame((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(frame.size(), 1024u * 512 * 3);

    Start(stripes, "--play");
    ASSERT_NE(FindPlayer("stripes.avi"), 0u) << Output();
    Activate();
    ASSERT_TRUE(PollFor([&] { return CellShows(1, win::RGB(255, 255, 0)); })) << "playing\n" << Output();
    Key("space");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Key("f");
    ASSERT_TRUE(PollFor([&] {
        RefreshGeometry();
        return geometry_.Width() == 1024 && geometry_.Height() == 768;
    })) << geometry_.Width() << "x" << geometry_.Height();
    // The mean difference from the decoded frame over the middle of the
    // picture, which lies from y = 128 to 640, in green (grey stripes).
    auto difference = [&] {
        const win::POINT o = Screen(0, 128);
        const win::Surface shot = server_->Capture(win::RECT{o.x + 100, o.y + 64, o.x + 924, o.y + 448});
        long long sum = 0, n = 0;
        for (int y = 0; y < shot.Height(); y += 3)
            for (int x = 0; x < shot.Width(); ++x, ++n)
                sum += std::abs(win::GetGValue(win::ColorFromPixel(shot.At(x, y))) -
                                frame[((64 + y) * 1024 + 100 + x) * 3 + 1]);
        return n ? static_cast<int>(sum / n) : 255;
    };
    EXPECT_TRUE(PollFor([&] { return difference() < 24; }))
        << "mean difference " << difference() << " from the frame decoded at 1024 x 512\n" << Output();
    SendClose();
}

// The right-click menu shows a tick at Mute while muted, and none after.
TEST_F(PlayerUi, TheMenuTicksMuteWhileMuted) {
    Start(clip_);
    ASSERT_NE(FindPlayer("clip.avi"), 0u) << Output();
    Activate();
    ASSERT_TRUE(PollFor([&] { return PictureFitted(); })) << Output();
    const win::POINT at = Screen(100, 80);
    // The menu opens at the pointer; its left column holds the ticks.
    auto menuColumn = [&] {
        // (--sync would wait for good on a pointer already there.)
        Xdo("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 3");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        win::Surface shot = server_->Capture(win::RECT{at.x, at.y, at.x + 24, at.y + 160});
        Key("Escape");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return shot;
    };
    auto differing = [](const win::Surface& a, const win::Surface& b) {
        int n = 0;
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x) n += a.At(x, y) != b.At(x, y);
        return n;
    };
    const win::Surface unmuted = menuColumn();
    Key("m");
    ASSERT_TRUE(PollFor([&] { return Output().find("audio off") != std::string::npos; })) << Output();
    const win::Surface muted = menuColumn();
    EXPECT_GT(differing(unmuted, muted), 10) << "a tick beside Mute";
    Key("m");
    ASSERT_TRUE(PollFor([&] { return Output().find("volume 1000, audio on", Output().find("audio off")) !=
                                       std::string::npos; }))
        << Output();
    EXPECT_EQ(differing(unmuted, menuColumn()), 0) << "no tick once the sound is back";
    SendClose();
}

// Previous in the first three seconds of a file goes to the one before;
// later it starts the file over.
TEST_F(PlayerUi, PreviousRestartsTheFileAfterItsFirstSeconds) {
    const std::string second = dir_.File("second.avi");
    ASSERT_TRUE(support::MakeTestVideo(second, support::Container::Avi, 50, 160, 120, 25, true));
    Start(second, "'" + clip_ + "'");
    ASSERT_NE(FindPlayer("clip.avi"), 0u) << Output();
    Activate();
    ASSERT_TRUE(PollFor([&] { return PictureFitted() && FrameShown() == 0; })) << Output();
    Key("Right");  // 5 s in: frame 125
    ASSERT_TRUE(PollFor([&] { return FrameShown() == 5; })) << Output();
    ClickCell(4);  // Previous
    EXPECT_TRUE(PollFor([&] { return FrameShown() == 0; })) << "started over: frame " << FrameShown();
    EXPECT_TRUE(server_->HasWindow(Title("clip.avi")));
    EXPECT_EQ(Output().find("opened " + second), std::string::npos) << Output();
    ClickCell(4);  // at the start now: the file before (the list wraps round)
    EXPECT_NE(server_->FindWindow(Title("second.avi"), std::chrono::seconds(5)), 0u) << Output();
    SendClose();
}

// A file played before opens where it was left, with a line on the
// picture that says so; Home goes to the start. The right-click menu's
// Recent files lists the files played lately, latest first; a digit
// chooses one.
TEST_F(PlayerUi, AFilePlayedBeforeResumesAndTheRecentFilesReopen) {
    Start(clip_);
    ASSERT_NE(FindPlayer("clip.avi"), 0u) << Output();
    Activate();
    ASSERT_TRUE(PollFor([&] { return PictureFitted() && FrameShown() == 0; })) << Output();
    Key("Right");  // 5 s: frame 125
    ASSERT_TRUE(PollFor([&] { return FrameShown() == 5; })) << Output();
    Key("q");
    int status = -1;
    ASSERT_TRUE(PollFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; })) << Output();
    pid_ = -1;
    const std::string history = dir_.File("state/pellax/history");
    ASSERT_TRUE(std::filesystem::exists(history));

    Start(clip_);
    ASSERT_NE(FindPlayer("clip.avi"), 0u) << Output();
    Activate();
    EXPECT_TRUE(PollFor([&] { return FrameShown() == 5; })) << "resumed at frame 125\n" << Output();
    EXPECT_NE(Output().find("resumed at 5000 ms"), std::string::npos) << Output();
    // The note: white text on a dark strip at the picture's top left.
    int light = 0;
    const win::POINT note = Screen(10, 10);
    const win::Surface strip = server_->Capture(win::RECT{note.x, note.y, note.x + 200, note.y + 16});
    for (int y = 0; y < strip.Height(); ++y)
        for (int x = 0; x < strip.Width(); ++x) light += win::GetGValue(win::ColorFromPixel(strip.At(x, y))) > 200;
    EXPECT_GT(light, 30) << "a line on the picture";
    Key("Home");
    EXPECT_TRUE(PollFor([&] { return FrameShown() == 0; })) << Output();

    // Another file, then the menu: Recent files (R), its second entry (2)
    // is clip.avi.
    const std::string other = dir_.File("other.avi");
    ASSERT_TRUE(support::MakeTestVideo(other, support::Container::Avi, 50, 160, 120, 25, true));
    Key("q");
    ASSERT_TRUE(PollFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; })) << Output();
    pid_ = -1;
    Start(other);
    ASSERT_NE(FindPlayer("other.avi"), 0u) << Output();
    Activate();
    ASSERT_TRUE(PollFor([&] { return PictureFitted(); })) << Output();
    const win::POINT picture = Screen(200, 150);
    Xdo("mousemove --sync " + std::to_string(picture.x) + " " + std::to_string(picture.y) + " click 3");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Key("r");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Key("2");
    EXPECT_NE(server_->FindWindow(Title("clip.avi"), std::chrono::seconds(5)), 0u) << Output();
    EXPECT_TRUE(PollFor([&] { return Output().find("opened " + clip_) != std::string::npos; })) << Output();
    SendClose();
}

#ifdef PELLAX_DESIGNER
// A designed form in a window: the keys play it and take its picture to
// full screen, where the panel fills the screen and the rest is hidden;
// Escape gives the form back as it was designed.
TEST_F(PlayerUi, TheKeysWorkOnADesignedForm) {
    const std::string form = dir_.File("designed.txt");
    const std::string design = std::string(PELLAX_DESIGNER) + " " + PELLAX_PACKAGE +
                               " --set Form1:Width=420 --set Form1:Height=330"
                               " --add TPanel:Picture --set Left=20 --set Top=10 --set Width=320 --set Height=240"
                               " --set Color=clBlack"
                               " --add TKorvelMediaPlayer:Bar --set Left=8 --set Top=260 --set Display=Picture"
                               " --set DisplayAlign=alignClient --out " +
                               support::ShellQuote(form);
    ASSERT_TRUE(support::RunTool(design + " > /dev/null")) << design;
    Start(clip_, "--form " + support::ShellQuote(form));
    ASSERT_NE(FindPlayer("clip.avi"), 0u) << Output();
    Activate();
    // The picture in the panel (320 x 240 at 20, 10), at the window's size
    // given by --size.
    auto redAt = [&](int x, int y) { return Near(At(x, y), win::RGB(255, 0, 0)); };
    ASSERT_TRUE(PollFor([&] { return redAt(20 + 160, 10 + 60); })) << Output();
    EXPECT_FALSE(redAt(380, 60)) << "nothing beside the panel";
    // Where the moving white bar is, along a row of the lower half.
    auto barAt = [&] {
        for (int x = 36; x < 324; ++x)  // inside the panel's bevel and margin
            if (Near(At(x, 10 + 200), win::RGB(255, 255, 255), 50)) return x;
        return -1;
    };
    const int still = barAt();
    Key("space");
    EXPECT_TRUE(PollFor([&] { return barAt() != still; })) << "Space plays\n" << Output();
    Key("f");
    EXPECT_TRUE(PollFor([&] {
        RefreshGeometry();
        return geometry_.Width() == 1024 && geometry_.Height() == 768 && PictureFitted(0);
    })) << geometry_.Width() << "x" << geometry_.Height() << "\n" << Output();
    Key("Escape");
    EXPECT_TRUE(PollFor([&] {
        RefreshGeometry();
        return geometry_.Width() == 480 && redAt(20 + 160, 10 + 60) && !redAt(380, 60);
    })) << geometry_.Width() << "x" << geometry_.Height();
    Key("q");
    int status = -1;
    ASSERT_TRUE(PollFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; })) << Output();
    pid_ = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Output();
}
#endif

}  // namespace

// The list moves on to its next file while the bar is hidden in full
// screen: back in a window, the bar's buttons show the play that runs
// (Pause and Stop, not Play), as after a click on Play.
TEST_F(PlayerUi, TheBarFollowsAPlayStartedInFullScreen) {
    const std::string first = dir_.File("first.avi");
    ASSERT_TRUE(support::MakeTestVideo(first, support::Container::Avi, 15, 160, 120, 25, true));
    Start(clip_, "--play --fullscreen " + support::ShellQuote(first));
    ASSERT_NE(FindPlayer("first.avi"), 0u) << Output();
    Activate();
    ASSERT_NE(FindPlayer("clip.avi"), 0u) << "the list moved on\n" << Output();
    Activate();
    Key("Escape");
    ASSERT_TRUE(PollFor([&] {
        RefreshGeometry();
        return geometry_.Width() == 480 && geometry_.Height() == 400;
    })) << geometry_.Width() << "x" << geometry_.Height();
    EXPECT_TRUE(PollFor([&] {
        return CellShows(1, win::RGB(255, 255, 0)) && CellShows(2, win::RGB(255, 0, 0)) &&
               !CellShows(0, win::RGB(0, 128, 0));
    })) << "Pause and Stop enabled, Play not, while the second file plays\n" << Output();
    SendClose();
}
