// The bar on the cdaudio device with a disc image made by the test: the
// open in TMSF, tracks, track starts and lengths, Next and Previous by
// track while stopped and while playing (through a real click), and Eject.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "tests/support/Loop.h"
#include "mplayer2/MPlayer2.h"
#include "platform/mci/Service.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "tests/mci/CdMedia.h"

namespace {

using namespace mplayer2;
using cdtest::kTrackFrames;
using mci::MCI_MAKE_MSF;
using mci::MCI_MAKE_TMSF;
using mci::MCI_TMSF_TRACK;
using Clock = std::chrono::steady_clock;

// Adds no behaviour: the using-declarations take over the constructors and make two inherited
// members reachable from the tests, so that a test can set the active button and work out where to
// click.
class CdBar : public TCustomMediaPlayer {
public:
    using TCustomMediaPlayer::TCustomMediaPlayer;
    using TCustomMediaPlayer::ActiveButton;
    using TCustomMediaPlayer::ButtonWidth;
};

// The bar's getters return signed values, hence the cast. The frame sits in the top byte and is at
// most 74 (0x4A), so the result never turns negative.
std::int32_t Tmsf(int t, int m, int s, int f) {
    return static_cast<std::int32_t>(MCI_MAKE_TMSF(static_cast<mci::DWORD>(t), static_cast<mci::DWORD>(m),
                                                   static_cast<mci::DWORD>(s), static_cast<mci::DWORD>(f)));
}
// A second has 75 frames and a minute 4500, so 360 frames become 0 minutes, 4 seconds, 60 frames.
std::int32_t Msf(long frames) {
    return static_cast<std::int32_t>(MCI_MAKE_MSF(static_cast<mci::DWORD>(frames / 4500),
                                                  static_cast<mci::DWORD>(frames / 75 % 60),
                                                  static_cast<mci::DWORD>(frames % 75)));
}

// Runs the application's loop until `done` or `timeout`; false on timeout.
bool LoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    // Messages are pumped between checks, so the bar and its form stay alive while a test waits.
    return support::LoopUntil(done, timeout, [] { vcl::Application()->ProcessMessages(); });
}

// Each test starts with a stopped bar that has a three-track disc open, on a visible form that can
// take clicks.
class CdBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before anything can fail: TearDown runs even after a failed assertion here, and
        // puts these settings back.
        saved_ = mci::GetServiceSettings();
        mci::ServiceSettings s = saved_;
        // No sound device is needed, yet plays still take their real time, which the tests below
        // measure.
        s.audioOutput = mci::ServiceSettings::AudioOutput::Null;
        s.cdImage = cdtest::WriteDiscImage(dir_, cdtest::Layout::WavePerTrack);
        ASSERT_FALSE(s.cdImage.empty());
        mci::SetServiceSettings(s);
        form_ = new vcl::TForm(nullptr);
        form_->SetBounds(0, 0, 400, 120);
        form_->Show();
        // The form owns the bar, so deleting the form deletes the bar too.
        bar_ = new CdBar(form_);
        bar_->SetBounds(8, 8, 240, 30);
        bar_->SetParent(form_);
        bar_->OnPostClick = EMPPostNotify::FromFunction([this](vcl::TObject*, TMPBtnType b) { posted_.push_back(b); });
        // No file is named, so the type must be set before Open; the disc is the one in the
        // settings stored above.
        bar_->SetDeviceType(dtCDAudio);
        bar_->Open();
        vcl::Application()->ProcessMessages();
    }
    void TearDown() override {
        // Deleting the bar with its form must also close its device, which the check below proves.
        // After a SetUp that stopped early the pointer is null and this does nothing.
        delete form_;
        vcl::Application()->ProcessMessages();
        EXPECT_TRUE(mci::OpenDevices().empty());
        mci::SetServiceSettings(saved_);
    }
    void ClickButton(TMPBtnType b) {
        // Neighbouring buttons share a one-pixel edge, hence the width less one. At a width of 27,
        // button 3 has its middle at 3 * 26 + 13 = 91; 15 is half the bar's height.
        win::POINT p{static_cast<int>(b) * (bar_->ButtonWidth - 1) + bar_->ButtonWidth / 2, 15};
        win::ClientToTop(bar_->GetHandle(), &p);
        win::input::MouseDown(form_->GetHandle(), win::input::Button::Left, p.x, p.y);
        win::input::MouseUp(form_->GetHandle(), win::input::Button::Left, p.x, p.y);
        vcl::Application()->ProcessMessages();
    }

    mci::ServiceSettings saved_;
    support::TempDir dir_;
    vcl::TForm* form_ = nullptr;
    CdBar* bar_ = nullptr;
    std::vector<TMPBtnType> posted_;
};

TEST_F(CdBarTest, OpensInTmsfWithTheTracksOfTheDisc) {
    ASSERT_EQ(bar_->GetError(), 0u);
    EXPECT_EQ(bar_->GetTimeFormat(), tfTMSF);
    EXPECT_EQ(bar_->GetTracks(), 3);
    for (int t = 1; t <= 3; ++t) {
        EXPECT_EQ(bar_->GetTrackPosition(t), Tmsf(t, 0, 0, 0));
        EXPECT_EQ(bar_->GetTrackLength(t), Msf(kTrackFrames[t - 1])) << "track " << t;
    }
    // Lengths come as minutes, seconds and frames even though positions are in TMSF: 75 + 90 + 195
    // = 360 frames, or 0:04:60.
    EXPECT_EQ(bar_->GetLength(), Msf(kTrackFrames[0] + kTrackFrames[1] + kTrackFrames[2]));
    EXPECT_EQ(bar_->GetPosition(), Tmsf(1, 0, 0, 0));
    const TMPDevCapsSet caps = bar_->GetCapabilities();
    EXPECT_TRUE(caps.Contains(mpCanPlay));
    EXPECT_TRUE(caps.Contains(mpCanEject));
    EXPECT_FALSE(caps.Contains(mpCanRecord));
    EXPECT_FALSE(caps.Contains(mpCanStep));
    EXPECT_FALSE(caps.Contains(mpUsesWindow));
}

TEST_F(CdBarTest, NextAndPreviousWhileStoppedGoByTrack) {
    // Previous goes back a track only within the first second of the current one, later to that
    // track's own start. At either end of the disc there is no further track, so the start of the
    // current one is the answer.
    const struct {
        const char* what;
        std::int32_t from;
        bool next;
        std::int32_t to;
    } cases[] = {
        {"next in track 2", Tmsf(2, 0, 0, 30), true, Tmsf(3, 0, 0, 0)},
        {"next in the last track", Tmsf(3, 0, 1, 10), true, Tmsf(3, 0, 0, 0)},
        {"previous in the first second of track 3", Tmsf(3, 0, 0, 40), false, Tmsf(2, 0, 0, 0)},
        {"previous two seconds into track 3", Tmsf(3, 0, 2, 10), false, Tmsf(3, 0, 0, 0)},
        {"previous at the start of track 1", Tmsf(1, 0, 0, 0), false, Tmsf(1, 0, 0, 0)},
        {"previous late in track 1", Tmsf(1, 0, 0, 70), false, Tmsf(1, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        bar_->SetPosition(c.from);
        ASSERT_EQ(bar_->GetPosition(), c.from) << c.what;
        if (c.next) bar_->Next();
        else bar_->Previous();
        EXPECT_EQ(bar_->GetError(), 0u) << c.what;
        EXPECT_EQ(bar_->GetPosition(), c.to) << c.what;
        EXPECT_EQ(bar_->GetMode(), mpStopped) << c.what;
    }
}

TEST_F(CdBarTest, NextAndPreviousWhilePlayingPlayFromTheTrack) {
    // From frame 20, track 1 has 55 frames left, about 730 ms, so a play that merely ran on would
    // not be in track 2 right after the click.
    bar_->SetFrom(Tmsf(1, 0, 0, 20));
    bar_->Play();
    ASSERT_EQ(bar_->GetError(), 0u);
    ASSERT_EQ(bar_->GetMode(), mpPlaying);

    // A click on Next: the play goes on from track 2, and the click reports Play.
    ClickButton(btNext);
    EXPECT_EQ(bar_->GetError(), 0u);
    EXPECT_EQ(bar_->ActiveButton, btPlay);
    EXPECT_EQ(posted_, std::vector<TMPBtnType>{btPlay});
    EXPECT_EQ(bar_->GetMode(), mpPlaying);
    std::int32_t p = bar_->GetPosition();
    EXPECT_EQ(MCI_TMSF_TRACK(static_cast<mci::DWORD>(p)), 2u);
    // As integers these compare by frame first and track last, so this bounds only the frame; the
    // track needs the check above.
    EXPECT_LT(p, Tmsf(2, 0, 0, 30));  // the same second, early frames

    // In the first second of track 2, Previous plays from track 1.
    bar_->ActiveButton = btPrev;
    // Called directly, without a click, so the active button was set by hand first; otherwise it
    // would still be btPlay from before and the check below would prove nothing.
    bar_->Previous();
    EXPECT_EQ(bar_->GetError(), 0u);
    EXPECT_EQ(bar_->ActiveButton, btPlay);
    EXPECT_EQ(bar_->GetMode(), mpPlaying);
    p = bar_->GetPosition();
    EXPECT_EQ(MCI_TMSF_TRACK(static_cast<mci::DWORD>(p)), 1u);
    // The play really goes on: it reaches track 2 in about a second.
    const auto start = Clock::now();
    ASSERT_TRUE(LoopUntil([&] { return MCI_TMSF_TRACK(static_cast<mci::DWORD>(bar_->GetPosition())) == 2; },
                          std::chrono::seconds(3)));
    // Track 1 lasts 75 frames, 1000 ms; the margin covers what had played before the clock was
    // read.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 900);
    bar_->Stop();
    EXPECT_EQ(bar_->GetMode(), mpStopped);
}

TEST_F(CdBarTest, PlayAtTheEndOfTheDiscPlaysAgainFromTheStart) {
    // Played to the end of the last track, waiting.
    bar_->SetFrom(Tmsf(3, 0, 2, 30));
    // Makes the next Play return only when the last 15 frames, 200 ms, are over, so the mode is
    // already stopped.
    bar_->SetWait(true);
    bar_->Play();
    ASSERT_EQ(bar_->GetError(), 0u);
    ASSERT_EQ(bar_->GetMode(), mpStopped);
    const std::int32_t end = bar_->GetPosition();
    ASSERT_EQ(MCI_TMSF_TRACK(static_cast<mci::DWORD>(end)), 3u);
    // Length stays as callers of a CD expect it: minutes, seconds, frames.
    ASSERT_EQ(bar_->GetLength(), Msf(kTrackFrames[0] + kTrackFrames[1] + kTrackFrames[2]));
    // The end reads as track 3, 0:02:45 and the length as 0:04:60, so comparing position with
    // length cannot tell that the disc is at its end.
    ASSERT_NE(end, bar_->GetLength());

    // Neither the start nor the wait is set again: this Play must return while playing, from track
    // 1.
    bar_->Play();
    EXPECT_EQ(bar_->GetError(), 0u);
    EXPECT_EQ(bar_->GetMode(), mpPlaying);
    EXPECT_EQ(bar_->GetTimeFormat(), tfTMSF);
    EXPECT_EQ(MCI_TMSF_TRACK(static_cast<mci::DWORD>(bar_->GetPosition())), 1u);
    // And it plays on into track 2, a second later.
    ASSERT_TRUE(LoopUntil([&] { return MCI_TMSF_TRACK(static_cast<mci::DWORD>(bar_->GetPosition())) == 2; },
                          std::chrono::seconds(3)));
    bar_->Stop();

    // Not at the end, a Play goes on from where the disc is.
    bar_->SetPosition(Tmsf(2, 0, 0, 10));
    bar_->Play();
    EXPECT_EQ(bar_->GetError(), 0u);
    EXPECT_EQ(MCI_TMSF_TRACK(static_cast<mci::DWORD>(bar_->GetPosition())), 2u);
    bar_->Stop();
}

TEST_F(CdBarTest, EjectOpensTheDoor) {
    bar_->Eject();
    EXPECT_EQ(bar_->GetError(), 0u);
    EXPECT_EQ(bar_->GetMode(), mpOpen);
    bar_->Play();
    // With the door open the failure is read from the bar's error and message; the test expects no
    // exception.
    EXPECT_EQ(bar_->GetError(), mci::MCIERR_CDA_NO_DISC);
    EXPECT_FALSE(bar_->GetErrorMessage().empty());
}

}  // namespace
