// What playback put out, as the null output and the video driver count it.
#include <gtest/gtest.h>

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

}  // namespace
