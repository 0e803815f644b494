// Steps back on an H.264 clip with a long key-frame interval: each step
// shows the frame before, whether it comes from the frames the device kept
// or from the pipeline, across a key frame, after a resize and with a
// small memory cap; and the kept frames stay within the cap.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/mci/Statistics.h"
#include "platform/win/Gdi.h"
#include "tests/mci/MciHelpers.h"
#include "tests/support/MediaFiles.h"

using namespace mcitest;
using support::Container;
using support::TempDir;

namespace {

// The bar of frame f is at 8f mod 480: frames 241..271 (around the key
// frame at 250) all show it whole and away from the edges.
constexpr int kW = 480, kH = 120, kFps = 25, kFrames = 300, kKeyInterval = 250;
constexpr int kFrameBytes = kW * kH * 4;

struct Clip {
    TempDir dir;
    std::string path = dir.File("long gop.mkv");
};
Clip* gClip = nullptr;

bool Near(win::COLORREF c, int r, int g, int b) {
    constexpr int kTolerance = 60;
    return std::abs(win::GetRValue(c) - r) <= kTolerance && std::abs(win::GetGValue(c) - g) <= kTolerance &&
           std::abs(win::GetBValue(c) - b) <= kTolerance;
}

class BackStepTest : public RealDeviceTest {
protected:
    static void SetUpTestSuite() {
        gClip = new Clip;
        ASSERT_TRUE(support::MakeTestVideo(gClip->path, Container::Matroska, kFrames, kW, kH, kFps, false,
                                           kKeyInterval));
    }
    static void TearDownTestSuite() {
        delete gClip;
        gClip = nullptr;
    }
    void SetUp() override {
        RealDeviceTest::SetUp();
        win::CreateParams cp;
        cp.width = kW;
        cp.height = kH;
        screen_ = win::CreateWindowEx(cp);
        win::UpdateWindow(screen_);
    }
    void TearDown() override {
        RealDeviceTest::TearDown();
        win::DestroyWindow(screen_);
    }
    void OpenClip(std::size_t ringBytes) {
        ServiceSettings s = GetServiceSettings();
        s.frameRingBytes = ringBytes;
        SetServiceSettings(s);
        ASSERT_EQ(Open(gClip->path, &id_), 0u);
        MCI_ANIM_WINDOW_PARMS w;
        w.hWnd = screen_;
        ASSERT_EQ(mciSendCommandA(id_, MCI_WINDOW, MCI_ANIM_WINDOW_HWND | MCI_WAIT, &w), 0u);
    }
    MCIERROR Step(bool back) {
        MCI_ANIM_STEP_PARMS p;
        p.dwFrames = 1;
        return mciSendCommandA(id_, MCI_STEP, MCI_WAIT | MCI_ANIM_STEP_FRAMES | (back ? MCI_ANIM_STEP_REVERSE : 0),
                               &p);
    }
    MCIERROR Put(int w, int h) {
        MCI_ANIM_RECT_PARMS p;
        p.rc = win::RECT{0, 0, w, h};
        return mciSendCommandA(id_, MCI_PUT, MCI_ANIM_RECT | MCI_ANIM_PUT_DESTINATION | MCI_WAIT, &p);
    }
    win::COLORREF At(int x, int y) const {
        return win::ColorFromPixel(win::GetWindowSurface(screen_)->At(x, y));
    }
    // Frame f shows its white bar from BarX(f), blue on both sides of it
    // (in a picture of `kW / shrink` x `kH / shrink`).
    bool Shows(int frame, int shrink = 1) const {
        const int x = support::BarX(frame, kW) / shrink, d = 4 / shrink, y = kH * 5 / 6 / shrink;
        return Near(At(x - d, y), 0, 0, 255) && Near(At(x + d, y), 255, 255, 255) &&
               Near(At(x + 3 * d, y), 255, 255, 255) && Near(At(x + 5 * d, y), 0, 0, 255);
    }
    void ExpectAt(int frame, int shrink = 1) {
        EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), static_cast<DWORD_PTR>(frame));
        EXPECT_TRUE(Shows(frame, shrink)) << "frame " << frame;
    }
    win::HWND screen_;
    MCIDEVICEID id_ = 0;
};

TEST_F(BackStepTest, BackOverStepsJustMadeShowsEachFrameAndStepReturnsToTheSamePixels) {
    OpenClip(64u << 20);
    ASSERT_EQ(SeekTo(id_, 245), 0u);
    for (int f = 246; f <= 265; ++f) {
        ASSERT_EQ(Step(false), 0u);
        ExpectAt(f);
    }
    EXPECT_EQ(GetPlaybackStatistics().frameRingBytes, static_cast<std::uint64_t>(21 * kFrameBytes));
    for (int f = 264; f >= 246; --f) {
        ASSERT_EQ(Step(true), 0u);
        ExpectAt(f);
    }
    // Forward again over the kept frames, then on past them from the
    // frame the pipeline holds.
    for (int f = 247; f <= 267; ++f) {
        ASSERT_EQ(Step(false), 0u);
        ExpectAt(f);
    }
    ASSERT_EQ(Step(true), 0u);
    ExpectAt(266);
}

TEST_F(BackStepTest, AResizeEmptiesTheKeptFramesAndBackStillShowsTheFrameBefore) {
    OpenClip(64u << 20);
    ASSERT_EQ(SeekTo(id_, 255), 0u);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(Step(false), 0u);
    ASSERT_GT(GetPlaybackStatistics().frameRingBytes, 0u);
    ASSERT_EQ(Put(kW / 2, kH / 2), 0u);
    EXPECT_EQ(GetPlaybackStatistics().frameRingBytes, 0u);
    for (int f = 259; f >= 256; --f) {
        ASSERT_EQ(Step(true), 0u);
        ExpectAt(f, 2);
    }
    EXPECT_GT(GetPlaybackStatistics().frameRingBytes, 0u) << "the frames made at the new size are kept";
}

// From a paused frame with nothing kept before it, over the key frame and
// through several refills when the cap holds only a few frames.
TEST_F(BackStepTest, ThirtyBackStepsShowEachFrameBeforeAcrossAKeyFrame) {
    const struct {
        std::size_t cap;
        const char* what;
    } cases[] = {{64u << 20, "default cap"}, {4 * kFrameBytes + 100, "cap of four frames"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenClip(c.cap);
        ASSERT_EQ(SeekTo(id_, 271), 0u);
        for (int f = 270; f >= 241; --f) {
            ASSERT_EQ(Step(true), 0u);
            ExpectAt(f);
            const std::uint64_t kept = GetPlaybackStatistics().frameRingBytes;
            EXPECT_LE(kept, c.cap);
            if (f == 270) {
                EXPECT_GE(kept, 3u * kFrameBytes) << "the first step back kept the frames before";
            }
        }
        ASSERT_EQ(Simple(id_, MCI_CLOSE), 0u);
        EXPECT_EQ(GetPlaybackStatistics().frameRingBytes, 0u) << "a closed device keeps no frames";
    }
}

}  // namespace
