// What playback put out, as the null output and the video driver count it.
#include <gtest/gtest.h>

#include <thread>

#include "platform/mci/Statistics.h"
#include "tests/mci/MciHelpers.h"
#include "tests/support/MediaFiles.h"

using namespace mcitest;

namespace {

class StatisticsTest : public RealDeviceTest {
protected:
    support::TempDir dir_;
};

TEST_F(StatisticsTest, TheNullOutputCountsTheSamplesOfATone) {
    const std::string wav = dir_.File("tone.wav");
    constexpr int kRate = 22050;
    ASSERT_TRUE(support::WriteToneWav(wav, kRate / 2, 440.0, kRate, 1));
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(wav, &id), 0u);
    const auto before = mci::GetPlaybackStatistics();
    ASSERT_EQ(Play(id, MCI_WAIT), 0u);
    const auto after = mci::GetPlaybackStatistics();
    const auto samples = after.audioSamples - before.audioSamples;
    const auto loud = after.nonSilentSamples - before.nonSilentSamples;
    // The output may resample; a tone is silent only at its zero crossings.
    EXPECT_GT(samples, static_cast<std::uint64_t>(kRate / 2 * 9 / 10));
    EXPECT_GT(loud, samples * 9 / 10);
}

TEST_F(StatisticsTest, SilenceIsCountedButNotAsSound) {
    const std::string wav = dir_.File("silence.wav");
    ASSERT_TRUE(support::WriteToneWav(wav, 11025, 0.0, 22050, 1));
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(wav, &id), 0u);
    const auto before = mci::GetPlaybackStatistics();
    ASSERT_EQ(Play(id, MCI_WAIT), 0u);
    const auto after = mci::GetPlaybackStatistics();
    EXPECT_GT(after.audioSamples, before.audioSamples);
    EXPECT_EQ(after.nonSilentSamples, before.nonSilentSamples);
}

TEST_F(StatisticsTest, EveryNewFrameDrawnIntoAWindowIsCountedOnce) {
    const std::string avi = dir_.File("clip.avi");
    ASSERT_TRUE(support::MakeTestVideo(avi, support::Container::Avi, 10, 64, 48, 10, false));
    win::CreateParams p;
    p.width = 64;
    p.height = 48;
    win::HWND hwnd = win::CreateWindowEx(p);
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(avi, &id), 0u);
    MCI_ANIM_WINDOW_PARMS w{};
    w.hWnd = hwnd;
    ASSERT_EQ(mciSendCommandA(id, MCI_WINDOW, MCI_ANIM_WINDOW_HWND | MCI_WAIT, &w), 0u);
    const auto before = mci::GetPlaybackStatistics();
    ASSERT_EQ(Play(id, MCI_WAIT), 0u);
    RunLoopFor(std::chrono::milliseconds(50));
    // Repaints of the last frame add nothing.
    win::InvalidateRect(hwnd, nullptr);
    RunLoopFor(std::chrono::milliseconds(50));
    const auto drawn = mci::GetPlaybackStatistics().framesDrawn - before.framesDrawn;
    EXPECT_GE(drawn, 8u);
    EXPECT_LE(drawn, 11u);
    Simple(id, MCI_CLOSE);
    win::DestroyWindow(hwnd);
}

// Frames that the streaming thread hands over while the UI thread is busy
// elsewhere are replaced by newer ones before they are drawn, and counted.
TEST_F(StatisticsTest, FramesReplacedBeforeTheUiThreadTookThemAreCountedDropped) {
    constexpr int kFrames = 50, kFps = 50;
    const std::string avi = dir_.File("busy.avi");
    ASSERT_TRUE(support::MakeTestVideo(avi, support::Container::Avi, kFrames, 64, 48, kFps, false));
    win::CreateParams p;
    p.width = 64;
    p.height = 48;
    win::HWND hwnd = win::CreateWindowEx(p);
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(avi, &id), 0u);
    MCI_ANIM_WINDOW_PARMS w{};
    w.hWnd = hwnd;
    ASSERT_EQ(mciSendCommandA(id, MCI_WINDOW, MCI_ANIM_WINDOW_HWND | MCI_WAIT, &w), 0u);
    const auto before = mci::GetPlaybackStatistics();
    NoticeWindow notices;
    ASSERT_EQ(Play(id, MCI_NOTIFY, notices.Callback()), 0u);
    RunLoopFor(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // 20 frames' time
    ASSERT_TRUE(notices.WaitFor(1, std::chrono::seconds(10)));
    const auto after = mci::GetPlaybackStatistics();
    const auto drawn = after.framesDrawn - before.framesDrawn;
    const auto dropped = after.framesDropped - before.framesDropped;
    EXPECT_GE(dropped, 10u) << "drawn " << drawn;
    EXPECT_LE(drawn + dropped, static_cast<std::uint64_t>(kFrames) + 1) << "drawn " << drawn << ", dropped " << dropped;
    EXPECT_GE(drawn, 10u);
    Simple(id, MCI_CLOSE);
    win::DestroyWindow(hwnd);
}

// A clip of many more frames a second than any machine decodes: the frames
// that reach the sink later than it may show them are dropped (there, or
// before they are converted, or in the decoder, once told how late the sink
// is) and counted as late.
TEST_F(StatisticsTest, FramesTooLateToShowAreDroppedAndCounted) {
    constexpr int kFrames = 300, kFps = 1000;
    const std::string avi = dir_.File("fast.avi");
    ASSERT_TRUE(support::MakeTestVideo(avi, support::Container::Avi, kFrames, 1280, 720, kFps, false));
    win::CreateParams p;
    p.width = 640;
    p.height = 360;
    win::HWND hwnd = win::CreateWindowEx(p);
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(avi, &id), 0u);
    MCI_ANIM_WINDOW_PARMS w{};
    w.hWnd = hwnd;
    ASSERT_EQ(mciSendCommandA(id, MCI_WINDOW, MCI_ANIM_WINDOW_HWND | MCI_WAIT, &w), 0u);
    const auto before = mci::GetPlaybackStatistics();
    NoticeWindow notices;
    ASSERT_EQ(Play(id, MCI_NOTIFY, notices.Callback()), 0u);
    ASSERT_TRUE(notices.WaitFor(1, std::chrono::seconds(20)));
    EXPECT_EQ(notices.Codes(), std::vector<win::WPARAM>{MCI_NOTIFY_SUCCESSFUL});
    RunLoopFor(std::chrono::milliseconds(50));
    const auto after = mci::GetPlaybackStatistics();
    const auto drawn = after.framesDrawn - before.framesDrawn;
    const auto late = after.framesLate - before.framesLate;
    const auto dropped = after.framesDropped - before.framesDropped;
    EXPECT_GT(drawn, 0u);
    EXPECT_GT(late, static_cast<std::uint64_t>(kFrames) / 3) << "drawn " << drawn << ", dropped " << dropped;
    // A late frame is not drawn as well: every frame is counted once at most
    // (the first, prerolled, frame is drawn again after the play's seek).
    EXPECT_LE(drawn + late + dropped, static_cast<std::uint64_t>(kFrames) + 1)
        << "drawn " << drawn << ", late " << late << ", dropped " << dropped;
    Simple(id, MCI_CLOSE);
    win::DestroyWindow(hwnd);
}

}  // namespace
