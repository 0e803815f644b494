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

#include "platform/win/Snapshot.h"
#include "tests/apps/XClose.h"
#include "tests/present/XServer.h"
#include "tests/support/MediaFiles.h"

extern char** environ;

namespace {

using present::test::RunCommand;
using present::test::XServer;
using present::test::XServerTest;
using Clock = std::chrono::steady_clock;

// Where the form file puts things, in the form's client coordinates: the
// bar panel is the bottom 36 pixels, the bar sits at (4, 3) inside it with
// cells 29 pixels wide sharing a column.
constexpr int kBarPanelHeight = 36;
constexpr int kBarLeft = 4, kBarTop = 3;
constexpr int kCell = 28;

bool Near(win::COLORREF c, win::COLORREF want, int tolerance = 60) {
    return std::abs(win::GetRValue(c) - win::GetRValue(want)) <= tolerance &&
           std::abs(win::GetGValue(c) - win::GetGValue(want)) <= tolerance &&
           std::abs(win::GetBValue(c) - win::GetBValue(want)) <= tolerance;
}

bool PollFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(8)) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

class PlayerUi : public XServerTest {
protected:
    void SetUp() override {
        XServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        clip_ = dir_.File("clip.avi");
        ASSERT_TRUE(support::MakeTestVideo(clip_, support::Container::Avi, 150, 160, 120, 25, true));
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    void Start(const std::string& file) {
        const std::string out = dir_.File("player.out");
        std::string cmd = std::string(PELLAX_PLAYER) + " --size 480x400 '" + file + "' > '" + out + "' 2>&1";
        const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
        setenv("PELLAX_AUDIO", "null", 1);
        ASSERT_EQ(posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    }

    std::string Output() const {
        std::ifstream in(dir_.File("player.out"));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    void Xdo(const std::string& args) {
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
    bool PictureFitted() const {
        const int panelW = geometry_.Width() - 2, panelH = geometry_.Height() - kBarPanelHeight - 2;
        const int innerW = panelW - 20, innerH = panelH - 20;
        int w = innerW, h = innerW * 100 / 133, left = 10, top = 10;
        if (innerH < h) {
            h = innerH;
            w = 133 * innerH / 100;
            left = 10 + (innerW - w) / 2;
        } else {
            top = 10 + (innerH - h) / 2;
        }
        const int x0 = 1 + left, y0 = 1 + top;
        const bool red = Near(At(x0 + w / 4, y0 + h / 4), win::RGB(255, 0, 0));
        const bool blue = Near(At(x0 + w / 4, y0 + h * 3 / 4), win::RGB(0, 0, 255));
        const bool redEdge = Near(At(x0 + 2, y0 + 2), win::RGB(255, 0, 0));
        const bool marginBlack = Near(At(x0 + w / 2, y0 - 4), win::RGB(0, 0, 0), 30);
        return red && blue && redEdge && marginBlack;
    }

    void SendClose() { ASSERT_TRUE(apptest::RequestClose(server_->Display(), window_)); }

    support::TempDir dir_;
    std::string clip_;
    pid_t pid_ = -1;
    unsigned long window_ = 0;
    win::RECT geometry_{};
};

TEST_F(PlayerUi, ClickPlayFitResizeStopCursorAndClose) {
    Start(clip_);
    window_ = server_->FindWindow("Pellax player", std::chrono::seconds(15));
    ASSERT_NE(window_, 0u) << Output();
    RefreshGeometry();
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

    Xdo("windowsize " + std::to_string(window_) + " 360 420");
    ASSERT_TRUE(PollFor([&] {
        RefreshGeometry();
        return geometry_.Width() == 360 && geometry_.Height() == 420 && PictureFitted();
    })) << "fitted again after the resize";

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
    // The automatic open runs while the form is being shown: the box, under
    // the program's title, comes first.
    const unsigned long box = server_->FindWindow("Pellax player", std::chrono::seconds(15));
    ASSERT_NE(box, 0u) << Output();
    const win::RECT boxArea = server_->Geometry(box);
    ASSERT_LT(boxArea.Width(), 480) << "the message box, not the player";
    win::SavePng(server_->Capture(boxArea), dir_.File("box.png"));
    Xdo("windowfocus --sync " + std::to_string(box) + " key Return");
    // Then the player's own window, which still works: it closes cleanly.
    ASSERT_TRUE(PollFor([&] {
        window_ = server_->FindWindow("Pellax player", std::chrono::milliseconds(200));
        RefreshGeometry();
        return window_ != 0 && geometry_.Width() == 480 && geometry_.Height() == 400;
    })) << Output();
    SendClose();
    int status = -1;
    ASSERT_TRUE(PollFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; })) << Output();
    pid_ = -1;
    EXPECT_TRUE(WIFEXITED(status)) << Output();
}

}  // namespace
