// The video drivers on clips made by the test: sizes, frames in the
// window's pixels at the destination rectangle, put, step, time formats,
// drawing while a waiting command blocks, and the device's own window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "platform/mci/Statistics.h"
#include "platform/win/Gdi.h"
#include "tests/mci/MciHelpers.h"
#include "tests/support/Timing.h"
#include "tests/support/MediaFiles.h"

using namespace mcitest;
using support::Container;
using support::TempDir;

namespace {

constexpr int kW = 160, kH = 120, kFps = 25, kFrames = 50;
constexpr int kWideW = 480;
constexpr win::COLORREF kBackground = win::RGB(40, 200, 40);

struct Clips {
    TempDir dir;
    std::string avi = dir.File("moving pattern #1.avi");
    std::string mkv = dir.File("moving pattern 100%.mkv");
    std::string sound = dir.File("wide pattern with sound.mkv");  // kWideW wide, a tone under it
};
Clips* gClips = nullptr;

bool Near(win::COLORREF c, int r, int g, int b, int tolerance = 60) {
    return std::abs(win::GetRValue(c) - r) <= tolerance && std::abs(win::GetGValue(c) - g) <= tolerance &&
           std::abs(win::GetBValue(c) - b) <= tolerance;
}

// A top-level window that paints itself in one colour.
class Screen {
public:
    explicit Screen(int w = 240, int h = 180) {
        win::CreateParams cp;
        cp.width = w;
        cp.height = h;
        cp.proc = [](win::HWND hwnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp) -> win::LRESULT {
            if (msg == win::WM_PAINT) {
                win::PAINTSTRUCT ps;
                win::DC dc = win::BeginPaint(hwnd, &ps);
                win::FillRect(dc, ps.rcPaint, kBackground);
                win::EndPaint(hwnd, &ps);
                return 0;
            }
            return win::DefWindowProc(hwnd, msg, wp, lp);
        };
        hwnd = win::CreateWindowEx(cp);
        win::UpdateWindow(hwnd);
    }
    ~Screen() { win::DestroyWindow(hwnd); }
    win::COLORREF At(int x, int y) const { return win::ColorFromPixel(win::GetWindowSurface(hwnd)->At(x, y)); }
    win::HWND hwnd;
};

class VideoTest : public RealDeviceTest {
protected:
    static void SetUpTestSuite() {
        gClips = new Clips;
        ASSERT_TRUE(support::MakeTestVideo(gClips->avi, Container::Avi, kFrames, kW, kH, kFps));
        ASSERT_TRUE(support::MakeTestVideo(gClips->mkv, Container::Matroska, kFrames, kW, kH, kFps));
        ASSERT_TRUE(support::MakeTestVideo(gClips->sound, Container::Matroska, kFrames, kWideW, kH, kFps, true));
    }
    static void TearDownTestSuite() {
        delete gClips;
        gClips = nullptr;
    }
    MCIERROR Window(win::HWND hwnd) {
        MCI_ANIM_WINDOW_PARMS p;
        p.hWnd = hwnd;
        return mciSendCommandA(id_, MCI_WINDOW, MCI_ANIM_WINDOW_HWND | MCI_WAIT, &p);
    }
    win::RECT Where(DWORD which) {
        MCI_ANIM_RECT_PARMS p;
        EXPECT_EQ(mciSendCommandA(id_, MCI_WHERE, which, &p), 0u);
        return p.rc;
    }
    MCIERROR Put(win::RECT rc) {
        MCI_ANIM_RECT_PARMS p;
        p.rc = rc;
        return mciSendCommandA(id_, MCI_PUT, MCI_ANIM_RECT | MCI_ANIM_PUT_DESTINATION, &p);
    }
    MCIERROR Step(DWORD frames, bool back = false) {
        MCI_ANIM_STEP_PARMS p;
        p.dwFrames = frames;
        return mciSendCommandA(id_, MCI_STEP, MCI_WAIT | MCI_ANIM_STEP_FRAMES | (back ? MCI_ANIM_STEP_REVERSE : 0), &p);
    }
    MCIDEVICEID id_ = 0;
};

TEST_F(VideoTest, BothVideoTypesKnowTheirClip) {
    const struct {
        const std::string* file;
        const char* type;
    } cases[] = {{&gClips->avi, nullptr}, {&gClips->avi, "AVIVideo"}, {&gClips->mkv, nullptr},
                 {&gClips->mkv, "DigitalVideo"}};
    for (const auto& c : cases) {
        ASSERT_EQ(Open(*c.file, &id_, c.type), 0u) << *c.file;
        EXPECT_EQ(Status(id_, MCI_STATUS_TIME_FORMAT), MCI_FORMAT_FRAMES);
        EXPECT_EQ(Status(id_, MCI_STATUS_LENGTH), static_cast<DWORD_PTR>(kFrames));
        EXPECT_EQ(Where(MCI_ANIM_WHERE_SOURCE), (win::RECT{0, 0, kW, kH}));
        EXPECT_EQ(Where(MCI_ANIM_WHERE_DESTINATION), (win::RECT{0, 0, kW, kH}));
        MCI_GETDEVCAPS_PARMS caps;
        caps.dwItem = MCI_GETDEVCAPS_DEVICE_TYPE;
        ASSERT_EQ(mciSendCommandA(id_, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM, &caps), 0u);
        EXPECT_EQ(caps.dwReturn, MCI_DEVTYPE_DIGITAL_VIDEO);
        caps.dwItem = MCI_GETDEVCAPS_HAS_VIDEO;
        ASSERT_EQ(mciSendCommandA(id_, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM, &caps), 0u);
        EXPECT_EQ(caps.dwReturn, 1u);
        ASSERT_EQ(SetFormat(id_, MCI_FORMAT_MILLISECONDS), 0u);
        EXPECT_EQ(Status(id_, MCI_STATUS_LENGTH), 2000u);
        ASSERT_EQ(SeekTo(id_, 1000), 0u);
        ASSERT_EQ(SetFormat(id_, MCI_FORMAT_FRAMES), 0u);
        EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), 25u);
        EXPECT_EQ(SetFormat(id_, MCI_FORMAT_SAMPLES), MCIERR_BAD_TIME_FORMAT);
        ASSERT_EQ(Simple(id_, MCI_CLOSE), 0u);
    }
}

TEST_F(VideoTest, AnOpenWithoutWaitAnswersTheFirstQueriesAtOnce) {
    NoticeWindow w;
    ASSERT_EQ(Open(gClips->mkv, &id_, nullptr, MCI_NOTIFY, w.Callback()), 0u);
    EXPECT_EQ(Status(id_, MCI_STATUS_LENGTH), static_cast<DWORD_PTR>(kFrames));
    EXPECT_EQ(Where(MCI_ANIM_WHERE_SOURCE), (win::RECT{0, 0, kW, kH}));
    MCI_GETDEVCAPS_PARMS caps;
    caps.dwItem = MCI_GETDEVCAPS_CAN_PLAY;
    ASSERT_EQ(mciSendCommandA(id_, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM, &caps), 0u);
    EXPECT_EQ(caps.dwReturn, 1u);
    ASSERT_TRUE(w.WaitFor(1, std::chrono::seconds(1)));
    EXPECT_EQ(w.Codes(), std::vector<win::WPARAM>{MCI_NOTIFY_SUCCESSFUL});
}

TEST_F(VideoTest, FramesShowAtTheDestinationAndFollowAPut) {
    Screen screen;
    ASSERT_EQ(Open(gClips->avi, &id_), 0u);
    ASSERT_EQ(Window(screen.hwnd), 0u);
    // Frame 0: red above, blue below with the white bar at the left edge.
    ASSERT_TRUE(RunLoopUntil([&] { return Near(screen.At(80, 30), 255, 0, 0); }, std::chrono::seconds(3)));
    EXPECT_TRUE(Near(screen.At(80, 90), 0, 0, 255));
    EXPECT_TRUE(Near(screen.At(4, 90), 255, 255, 255));
    EXPECT_TRUE(Near(screen.At(200, 30), 40, 200, 40, 0));  // outside the picture: the window's own paint

    // A put moves and scales the picture; the old place gets the window's paint back.
    ASSERT_EQ(Put({100, 60, 80, 60}), 0u);
    EXPECT_EQ(Where(MCI_ANIM_WHERE_DESTINATION), (win::RECT{100, 60, 80, 60}));
    ASSERT_TRUE(RunLoopUntil([&] { return Near(screen.At(10, 10), 40, 200, 40, 0); }, std::chrono::seconds(3)));
    ASSERT_TRUE(RunLoopUntil(
        [&] { return Near(screen.At(140, 70), 255, 0, 0) && Near(screen.At(140, 110), 0, 0, 255); },
        std::chrono::seconds(3)));
    EXPECT_TRUE(Near(screen.At(99, 70), 40, 200, 40, 0));
    EXPECT_TRUE(Near(screen.At(181, 110), 40, 200, 40, 0));
    EXPECT_TRUE(Near(screen.At(101, 110), 255, 255, 255));  // the bar, scaled to half

    // A repaint of the window draws the kept frame again.
    win::InvalidateRect(screen.hwnd, nullptr, 1);
    win::UpdateWindow(screen.hwnd);
    EXPECT_TRUE(Near(screen.At(140, 70), 255, 0, 0));
}

// Resizes one after another right after the open, while the first frame
// is on its way to the window at the first one's size: the stream goes on
// (a caps change in the middle of that frame's negotiation stopped it, not
// negotiated), the picture comes at the last rectangle, and a play runs.
TEST_F(VideoTest, ResizesInARowAfterTheOpenLeaveTheStreamWhole) {
    Screen screen;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(Open(round % 2 ? gClips->mkv : gClips->avi, &id_), 0u);
        ASSERT_EQ(Window(screen.hwnd), 0u);
        for (const win::RECT& r : {win::RECT{0, 0, 80, 60}, win::RECT{0, 0, 200, 150}, win::RECT{0, 0, 120, 90},
                                   win::RECT{10, 10, 220, 165}})
            ASSERT_EQ(Put(r), 0u);
        EXPECT_TRUE(RunLoopUntil(
            [&] { return Near(screen.At(120, 40), 255, 0, 0) && Near(screen.At(120, 150), 0, 0, 255); },
            std::chrono::seconds(5)))
            << "the picture at the last rectangle";
        MCI_PLAY_PARMS play{};
        play.dwFrom = 0;
        play.dwTo = 3;
        EXPECT_EQ(mciSendCommandA(id_, MCI_PLAY, MCI_FROM | MCI_TO | MCI_WAIT, &play), 0u);
        ASSERT_EQ(Simple(id_, MCI_CLOSE), 0u);
        id_ = 0;
    }
}

TEST_F(VideoTest, StepMovesOneFrameAndChangesThePixels) {
    Screen screen;
    ASSERT_EQ(Open(gClips->mkv, &id_), 0u);
    ASSERT_EQ(Window(screen.hwnd), 0u);
    ASSERT_EQ(SeekTo(id_, 10), 0u);
    const int bar10 = support::BarX(10, kW);
    EXPECT_TRUE(Near(screen.At(bar10 + 4, 100), 255, 255, 255));
    EXPECT_TRUE(Near(screen.At(bar10 + 12, 100), 255, 255, 255));

    ASSERT_EQ(Step(1), 0u);
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), 11u);
    // The bar moved 8 pixels right: its left part is blue now.
    EXPECT_TRUE(Near(screen.At(bar10 + 4, 100), 0, 0, 255));
    EXPECT_TRUE(Near(screen.At(bar10 + 12, 100), 255, 255, 255));
    EXPECT_TRUE(Near(screen.At(bar10 + 20, 100), 255, 255, 255));

    ASSERT_EQ(Step(3, true), 0u);
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), 8u);
    EXPECT_TRUE(Near(screen.At(support::BarX(8, kW) + 4, 100), 255, 255, 255));
    // Steps stop at either end.
    ASSERT_EQ(Step(100, true), 0u);
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), 0u);
    ASSERT_EQ(Step(500), 0u);
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), static_cast<DWORD_PTR>(kFrames - 1));
}

// Frame f of a clip shows a white bar 16 pixels wide from BarX(f), blue
// beside it in the lower half.
bool ShowsFrame(const Screen& screen, int frame, int width) {
    const int x = support::BarX(frame, width);
    return x >= 4 && x + 20 < width && Near(screen.At(x - 4, 100), 0, 0, 255) &&
           Near(screen.At(x + 4, 100), 255, 255, 255) && Near(screen.At(x + 12, 100), 255, 255, 255) &&
           Near(screen.At(x + 20, 100), 0, 0, 255);
}

TEST_F(VideoTest, StepsFromAPauseShowEachNextFrameAndResumeGoesOnFromTheLast) {
    Screen screen(kWideW, kH);
    ASSERT_EQ(Open(gClips->sound, &id_), 0u);
    ASSERT_EQ(Window(screen.hwnd), 0u);
    // Paused mid-play, the pipeline may hold a frame past the position it
    // reported; the first step has to start from the position all the same.
    ASSERT_EQ(Play(id_, MCI_FROM, 0, 5), 0u);
    ASSERT_TRUE(RunLoopUntil([&] { return Status(id_, MCI_STATUS_POSITION) >= 12; }, std::chrono::seconds(5)));
    ASSERT_EQ(Simple(id_, MCI_PAUSE), 0u);
    const int here = static_cast<int>(Status(id_, MCI_STATUS_POSITION));
    ASSERT_LT(here, 30);
    const struct {
        DWORD frames;
        int at;
    } steps[] = {{1, here + 1}, {1, here + 2}, {1, here + 3}, {3, here + 6}, {1, here + 7}};
    for (const auto& step : steps) {
        ASSERT_EQ(Step(step.frames), 0u);
        EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), static_cast<DWORD_PTR>(step.at));
        EXPECT_TRUE(ShowsFrame(screen, step.at, kWideW)) << "frame " << step.at;
    }
    // Sound and picture play on together from the last frame stepped to:
    // the sound that reaches the null output to the end is that of the
    // frames left, not of the ones stepped over.
    const int stepped = here + 7;
    const std::uint64_t before = GetPlaybackStatistics().audioSamples;
    ASSERT_EQ(Simple(id_, MCI_RESUME, MCI_WAIT), 0u);
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), static_cast<DWORD_PTR>(kFrames));
    const double heardFrames =
        static_cast<double>(GetPlaybackStatistics().audioSamples - before) * kFps / support::kTestVideoRate;
    // More sound would be that of frames stepped over; less is sound that
    // came too late for the clock, which an instrumented build on a small
    // machine drops (the time slack widens only that side).
    EXPECT_LE(heardFrames, kFrames - stepped + 2.0);
    EXPECT_GE(heardFrames, support::LeastHeard(kFrames - stepped, 2.0));
}

// As a player pauses: a play with a notice, a pause that does not wait, the
// loop running while the user looks. The frame the picture stands on is the
// position, and the first step shows the frame after it.
TEST_F(VideoTest, AStepAfterAPauseThatDidNotWaitShowsTheNextFrame) {
    Screen screen(kWideW, kH);
    ASSERT_EQ(Open(gClips->sound, &id_), 0u);
    ASSERT_EQ(Window(screen.hwnd), 0u);
    NoticeWindow notices;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        MCI_PLAY_PARMS play;
        play.dwCallback = notices.Callback();
        ASSERT_EQ(mciSendCommandA(id_, MCI_PLAY, MCI_NOTIFY, &play), 0u);
        const DWORD_PTR from = Status(id_, MCI_STATUS_POSITION);
        ASSERT_TRUE(RunLoopUntil([&] { return Status(id_, MCI_STATUS_POSITION) >= from + 6; },
                                 std::chrono::seconds(5)));
        ASSERT_EQ(Simple(id_, MCI_PAUSE, 0), 0u);
        RunLoopFor(std::chrono::milliseconds(300));
        const int here = static_cast<int>(Status(id_, MCI_STATUS_POSITION));
        ASSERT_LT(here + 2, kFrames);
        EXPECT_TRUE(ShowsFrame(screen, here, kWideW)) << "the picture stands on the position " << here;
        ASSERT_EQ(Step(1), 0u);
        EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), static_cast<DWORD_PTR>(here + 1));
        EXPECT_TRUE(ShowsFrame(screen, here + 1, kWideW)) << "frame " << here + 1;
    }
}

// A put while paused shows the kept frame in the new rectangle at once;
// a play then goes on from the paused frame, at the new size.
TEST_F(VideoTest, APutWhilePausedShowsTheKeptFrameAndPlayGoesOnFromIt) {
    Screen screen(kWideW, kH);
    ASSERT_EQ(Open(gClips->sound, &id_), 0u);
    ASSERT_EQ(Window(screen.hwnd), 0u);
    ASSERT_EQ(SeekTo(id_, 10), 0u);
    ASSERT_TRUE(RunLoopUntil([&] { return ShowsFrame(screen, 10, kWideW); }, std::chrono::seconds(2)));

    constexpr int kHalfW = kWideW / 2, kHalfH = kH / 2;
    ASSERT_EQ(Put(win::RECT{0, 0, kHalfW, kHalfH}), 0u);
    RunLoopUntil([] { return false; }, std::chrono::milliseconds(50));
    // A frame at half size: its bar 8 pixels wide, under a red top.
    auto halfShows = [&](int frame) {
        const int x = support::BarX(frame, kWideW) / 2, y = kHalfH * 3 / 4;
        return Near(screen.At(x - 2, y), 0, 0, 255) && Near(screen.At(x + 1, y), 255, 255, 255) &&
               Near(screen.At(x + 6, y), 255, 255, 255) && Near(screen.At(x + 10, y), 0, 0, 255) &&
               Near(screen.At(x + 4, kHalfH / 4), 255, 0, 0);
    };
    EXPECT_TRUE(halfShows(10));
    EXPECT_TRUE(Near(screen.At(kWideW * 3 / 4, 100), 40, 200, 40)) << "the window paints where the picture left";

    const std::uint64_t before = GetPlaybackStatistics().audioSamples;
    ASSERT_EQ(Play(id_, MCI_WAIT | MCI_TO, 0, 0, 20), 0u);
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), 20u);
    const double heardFrames =
        static_cast<double>(GetPlaybackStatistics().audioSamples - before) * kFps / support::kTestVideoRate;
    EXPECT_LE(heardFrames, 10 + 2.0);
    EXPECT_GE(heardFrames, support::LeastHeard(10, 2.0));
    // The play ends where frame 20 would start: frame 19 is the last shown.
    ASSERT_TRUE(RunLoopUntil([&] { return halfShows(19); }, std::chrono::seconds(2)));
    EXPECT_TRUE(Near(screen.At(kWideW * 3 / 4, 100), 40, 200, 40));
}

// A step with notification reports its end once, after the frame is there.
TEST_F(VideoTest, AStepWithNotifyEndsOnceWithItsFrameShown) {
    Screen screen;
    NoticeWindow w;
    ASSERT_EQ(Open(gClips->mkv, &id_), 0u);
    ASSERT_EQ(Window(screen.hwnd), 0u);
    ASSERT_EQ(SeekTo(id_, 6), 0u);
    for (int frame = 7; frame <= 9; ++frame) {
        MCI_ANIM_STEP_PARMS p;
        p.dwFrames = 1;
        p.dwCallback = w.Callback();
        const std::size_t before = w.notices.size();
        ASSERT_EQ(mciSendCommandA(id_, MCI_STEP, MCI_NOTIFY | MCI_ANIM_STEP_FRAMES, &p), 0u);
        ASSERT_TRUE(w.WaitFor(before + 1, std::chrono::seconds(3))) << "frame " << frame;
        EXPECT_EQ(w.notices.back().code, MCI_NOTIFY_SUCCESSFUL);
        ASSERT_TRUE(RunLoopUntil([&] { return ShowsFrame(screen, frame, kW); }, std::chrono::seconds(2)))
            << "frame " << frame;
        EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), static_cast<DWORD_PTR>(frame));
    }
    RunLoopUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(w.notices.size(), 3u);
}

// A step right after a play: past the end point of a play (where the
// pipeline's stream ends, so no frame comes by stepping its sink) and from
// a play halted by a stop or a pause. Each lands on its frame at once, not
// after waiting out a frame that never comes.
TEST_F(VideoTest, AStepRightAfterAPlayLandsOnItsFrameAtOnce) {
    Screen screen(kWideW, kH);
    ASSERT_EQ(Open(gClips->sound, &id_), 0u);
    ASSERT_EQ(Window(screen.hwnd), 0u);
    const struct {
        const char* what;
        DWORD from, to;  // the play's; `to` 0 for none
        bool resumed;    // the play was stepped while playing, then resumed
        int haltAt;      // the position the play reaches before it is halted; 0 at once
        UINT halt;
        DWORD frames;  // the step
    } cases[] = {
        {"paused at once, stepped past its end point", 0, 1, false, 0, MCI_PAUSE, 5},
        {"paused at once, stepped to its end point", 6, 11, false, 0, MCI_PAUSE, 5},
        {"stepped while playing, resumed, stopped at once, stepped on", 0, 0, true, 0, MCI_STOP, 5},
        {"paused before its end point, stepped past it", 5, 14, false, 8, MCI_PAUSE, 8},
        {"stopped before its end point, stepped past it", 5, 14, false, 8, MCI_STOP, 8},
        {"paused, a frame on", 5, 0, false, 8, MCI_PAUSE, 1},
        {"stopped, a frame on", 5, 0, false, 8, MCI_STOP, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Play(id_, MCI_FROM | (c.to ? MCI_TO : 0), 0, c.from, c.to), 0u);
        if (c.resumed) {
            ASSERT_EQ(Step(c.frames), 0u);
            ASSERT_EQ(Simple(id_, MCI_RESUME, 0), 0u);
        }
        const auto reached = [&] { return Status(id_, MCI_STATUS_POSITION) >= static_cast<DWORD_PTR>(c.haltAt); };
        ASSERT_TRUE(RunLoopUntil(reached, std::chrono::seconds(5)));
        ASSERT_EQ(Simple(id_, c.halt), 0u);
        const int frame = static_cast<int>(Status(id_, MCI_STATUS_POSITION) + c.frames);
        ASSERT_LT(frame, kFrames);
        const auto began = std::chrono::steady_clock::now();
        EXPECT_EQ(Step(c.frames), 0u);
        EXPECT_LT(std::chrono::steady_clock::now() - began, support::Slack(std::chrono::seconds(3)));
        EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), static_cast<DWORD_PTR>(frame));
        EXPECT_TRUE(RunLoopUntil([&] { return ShowsFrame(screen, frame, kWideW); }, std::chrono::seconds(2)))
            << "frame " << frame;
    }
}

// Records when the window system is asked to show a surface.
struct FlushCounter : win::WindowObserver {
    void SurfaceFlushed(win::HWND) override { ++flushes; }
    int flushes = 0;
};

TEST_F(VideoTest, FramesReachTheWindowWhileAWaitingPlayBlocks) {
    Screen screen;
    FlushCounter counter;
    win::SetWindowObserver(&counter);
    ASSERT_EQ(Open(gClips->avi, &id_), 0u);
    ASSERT_EQ(Window(screen.hwnd), 0u);
    ASSERT_EQ(SetFormat(id_, MCI_FORMAT_MILLISECONDS), 0u);
    const auto start = Clock::now();
    ASSERT_EQ(Play(id_, MCI_WAIT | MCI_FROM, 0, 1500), 0u);
    EXPECT_GE(MsSince(start), 500);
    win::SetWindowObserver(nullptr);
    // No message ran, yet the surface shows the last frame and was flushed
    // for many of the frames on the way.
    EXPECT_GE(counter.flushes, 6);
    EXPECT_TRUE(Near(screen.At(support::BarX(kFrames - 1, kW) + 8, 100), 255, 255, 255));
    EXPECT_TRUE(Near(screen.At(80, 30), 255, 0, 0));
}

// The device keeps the frames it has shown while the pipeline goes on:
// each play again from a flushing seek (the kept run of frames stays, as
// the new ones join it) must leave the video sink free to give its frames
// their format again, with no warning from the engine (the fixture fails
// on any).
TEST_F(VideoTest, PlaysAgainFromASeekKeepTheEngineQuiet) {
    Screen screen;
    ASSERT_EQ(Open(gClips->avi, &id_), 0u);
    ASSERT_EQ(Window(screen.hwnd), 0u);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(Play(id_, MCI_WAIT | MCI_FROM | MCI_TO, 0, 10, 15), 0u) << "play " << i;
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), 15u);
}

TEST_F(VideoTest, WithoutAWindowTheDeviceShowsItsOwn) {
    const auto before = win::GetTopLevelWindows();
    ASSERT_EQ(Open(gClips->avi, &id_), 0u);
    ASSERT_EQ(Window(win::HWND()), 0u);
    win::HWND own;
    for (win::HWND h : win::GetTopLevelWindows())
        if (std::find(before.begin(), before.end(), h) == before.end() && win::IsWindowVisible(h)) own = h;
    ASSERT_TRUE(own);
    win::RECT rc;
    win::GetClientRect(own, &rc);
    EXPECT_EQ(rc, (win::RECT{0, 0, kW, kH}));
    ASSERT_EQ(Step(5), 0u);
    auto surface = win::GetWindowSurface(own);
    EXPECT_TRUE(Near(win::ColorFromPixel(surface->At(80, 20)), 255, 0, 0));
    EXPECT_TRUE(Near(win::ColorFromPixel(surface->At(support::BarX(5, kW) + 8, 100)), 255, 255, 255));
    ASSERT_EQ(Simple(id_, MCI_CLOSE), 0u);
    EXPECT_FALSE(win::IsWindow(own));
}

}  // namespace
