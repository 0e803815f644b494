// The cdaudio driver on disc images made by the test (one BINARY file, or
// one WAVE file per track): table of contents, TMSF/MSF/milliseconds,
// seeks, plays across tracks and files, notices, the door, and the opens
// it refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/mci/DeviceConstants.h"
#include "platform/mci/Statistics.h"
#include "tests/mci/CdMedia.h"
#include "tests/mci/MciHelpers.h"

using namespace mcitest;
using cdtest::kTrackFrames;
using cdtest::Layout;
using support::TempDir;

namespace {

// The positions used below fit tracks of 75, 90 and 195 frames, 360 in all. At 75 frames a second
// the disc lasts 4.8 seconds.
constexpr long kDiscFrames = kTrackFrames[0] + kTrackFrames[1] + kTrackFrames[2];
// Track 1 starts after the lead-in and its pregap, which is not on the disc.
constexpr long kDiscStart = 150 + cdtest::kPregapFrames;

// A minute is 60 * 75 = 4500 frames. For 360 frames the minutes are 0, the seconds 360 / 75 % 60 =
// 4 and the frames 360 % 75 = 60, so the result is 0:04:60.
DWORD Msf(long frames) {
    return MCI_MAKE_MSF(static_cast<DWORD>(frames / 4500), static_cast<DWORD>(frames / 75 % 60),
                        static_cast<DWORD>(frames % 75));
}

// The disc address of a TMSF position of the test disc.
long DiscFrame(DWORD tmsf) {
    // Adds the lengths of the tracks before the given one, then the offset inside it. For track 3
    // at 0:01:20 that is the disc start + 75 + 90 + 95. The loop indexes the table of track
    // lengths, so the track must be one of the test disc. The plain frame count allows the
    // comparing and subtracting that packed TMSF values do not.
    long at = kDiscStart;
    for (DWORD t = 1; t < MCI_TMSF_TRACK(tmsf); ++t) at += kTrackFrames[t - 1];
    return at + static_cast<long>(MCI_TMSF_MINUTE(tmsf) * 4500 + MCI_TMSF_SECOND(tmsf) * 75 + MCI_TMSF_FRAME(tmsf));
}

// Asks about one track rather than the whole disc, which is what MCI_TRACK selects. The answer is
// copied out whatever the result, so it means something only when the returned error is 0.
MCIERROR TrackStatus(MCIDEVICEID id, DWORD item, DWORD track, DWORD_PTR& answer) {
    MCI_STATUS_PARMS p;
    p.dwItem = item;
    p.dwTrack = track;
    const MCIERROR err = mciSendCommandA(id, MCI_STATUS, MCI_STATUS_ITEM | MCI_TRACK | MCI_WAIT, &p);
    answer = p.dwReturn;
    return err;
}

// The flag may combine both door directions, which one test uses to provoke a refusal. The
// callback matters only when the extra flags include MCI_NOTIFY; a caller that replaces the
// default extra must add MCI_WAIT itself if it wants to wait.
MCIERROR Door(MCIDEVICEID id, DWORD flag, DWORD extra = MCI_WAIT, DWORD_PTR callback = 0) {
    MCI_SET_PARMS p;
    p.dwCallback = callback;
    return mciSendCommandA(id, MCI_SET, flag | extra, &p);
}

class CdTest : public RealDeviceTest {
protected:
    // The disc in the drive is the one the settings name.
    void UseDisc(const std::string& cue) {
        // Reads the current settings, changes one field and writes them back, so the other
        // settings stay as they were.
        ServiceSettings s = GetServiceSettings();
        s.cdImage = cue;
        SetServiceSettings(s);
    }
    // The empty element in the open makes the driver take its disc from the settings, so the image
    // has to be written and named there first.
    void OpenDisc(Layout layout) {
        cue_ = cdtest::WriteDiscImage(dir_, layout);
        ASSERT_FALSE(cue_.empty());
        UseDisc(cue_);
        ASSERT_EQ(Open("", &id_, "CDAudio"), 0u);
    }
    TempDir dir_;
    std::string cue_;
    // Stays 0 until an open succeeds.
    MCIDEVICEID id_ = 0;
};

// Every test of this class runs once for each disc layout with the same expected numbers. The
// layout of the files must therefore make no difference to positions, timing or sound.
class CdImageTest : public CdTest, public ::testing::WithParamInterface<Layout> {
protected:
    // The disc is opened here rather than in each test because googletest skips the test body
    // after a fatal failure in SetUp. No test then runs against a device that did not open.
    void SetUp() override {
        CdTest::SetUp();
        OpenDisc(GetParam());
    }
};

TEST_P(CdImageTest, TableOfContentsInEveryFormat) {
    EXPECT_EQ(Status(id_, MCI_STATUS_NUMBER_OF_TRACKS), 3u);
    EXPECT_EQ(Status(id_, MCI_STATUS_TIME_FORMAT), MCI_FORMAT_MSF);  // until the bar asks for TMSF
    MCI_STATUS_PARMS start;
    start.dwItem = MCI_STATUS_POSITION;
    // With MCI_STATUS_START the position item gives where the disc begins, not where the head is.
    // The device is still in MSF here, so the answer is an absolute address that includes the
    // lead-in and the pregap.
    ASSERT_EQ(mciSendCommandA(id_, MCI_STATUS, MCI_STATUS_ITEM | MCI_STATUS_START | MCI_WAIT, &start), 0u);
    EXPECT_EQ(start.dwReturn, Msf(kDiscStart));

    ASSERT_EQ(SetFormat(id_, MCI_FORMAT_TMSF), 0u);
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), MCI_MAKE_TMSF(1, 0, 0, 0));
    // A length has no track part, so even in TMSF it is answered as minutes, seconds and frames.
    EXPECT_EQ(Status(id_, MCI_STATUS_LENGTH), Msf(kDiscFrames));
    // The running disc address of the track under test. It grows by one track length at the end of
    // each round: the disc start for track 1, 75 frames more for track 2, and 90 more again for
    // track 3.
    long at = kDiscStart;
    for (DWORD t = 1; t <= 3; ++t) {
        DWORD_PTR value = 0;
        ASSERT_EQ(TrackStatus(id_, MCI_STATUS_POSITION, t, value), 0u);
        EXPECT_EQ(value, MCI_MAKE_TMSF(t, 0, 0, 0));
        ASSERT_EQ(TrackStatus(id_, MCI_STATUS_LENGTH, t, value), 0u);
        EXPECT_EQ(value, Msf(kTrackFrames[t - 1])) << "track " << t;

        // The same two questions are asked in milliseconds, then the position in MSF. Multiplying
        // before dividing keeps the precision: 90 frames give 90 * 1000 / 75 = 1200 ms. The round
        // ends by setting TMSF again, because the next one starts with TMSF answers.
        ASSERT_EQ(SetFormat(id_, MCI_FORMAT_MILLISECONDS), 0u);
        ASSERT_EQ(TrackStatus(id_, MCI_STATUS_POSITION, t, value), 0u);
        EXPECT_EQ(value, static_cast<DWORD_PTR>(at * 1000 / 75));
        ASSERT_EQ(TrackStatus(id_, MCI_STATUS_LENGTH, t, value), 0u);
        EXPECT_EQ(value, static_cast<DWORD_PTR>(kTrackFrames[t - 1] * 1000 / 75));
        ASSERT_EQ(SetFormat(id_, MCI_FORMAT_MSF), 0u);
        ASSERT_EQ(TrackStatus(id_, MCI_STATUS_POSITION, t, value), 0u);
        EXPECT_EQ(value, Msf(at));
        ASSERT_EQ(SetFormat(id_, MCI_FORMAT_TMSF), 0u);
        at += kTrackFrames[t - 1];
    }
    DWORD_PTR value = 0;
    // Tracks count from 1, so 0 is refused as well as 4 on a disc of three.
    EXPECT_EQ(TrackStatus(id_, MCI_STATUS_POSITION, 0, value), MCIERR_OUTOFRANGE);
    EXPECT_EQ(TrackStatus(id_, MCI_STATUS_LENGTH, 4, value), MCIERR_OUTOFRANGE);
    EXPECT_EQ(SetFormat(id_, MCI_FORMAT_SAMPLES), MCIERR_BAD_TIME_FORMAT);
    // The refused format left the one in force unchanged.
    EXPECT_EQ(Status(id_, MCI_STATUS_TIME_FORMAT), MCI_FORMAT_TMSF);
}

TEST_P(CdImageTest, SeeksLandOnTheirFrameAndBadPositionsAreRefused) {
    ASSERT_EQ(SetFormat(id_, MCI_FORMAT_TMSF), 0u);
    const struct {
        // Where the seek is sent and what the position then reads. The two differ when the offset
        // runs over the end of its track: 0:01:30 is 105 frames, track 1 has 75, so the place is
        // frame 30 of track 2.
        DWORD to, reads;
    } seeks[] = {
        {MCI_MAKE_TMSF(2, 0, 0, 30), MCI_MAKE_TMSF(2, 0, 0, 30)},
        {MCI_MAKE_TMSF(3, 0, 2, 0), MCI_MAKE_TMSF(3, 0, 2, 0)},
        {MCI_MAKE_TMSF(1, 0, 1, 30), MCI_MAKE_TMSF(2, 0, 0, 30)},  // an offset past its track's end
        {MCI_MAKE_TMSF(3, 0, 2, 45), MCI_MAKE_TMSF(3, 0, 2, 45)},  // the very end
    };
    for (const auto& s : seeks) {
        ASSERT_EQ(SeekTo(id_, s.to), 0u) << std::hex << s.to;
        EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), s.reads) << std::hex << s.to;
        // The current track must agree with the position that is read back, not with the track
        // that was asked for. In the third case that is 2, although the seek named track 1.
        EXPECT_EQ(Status(id_, kStatusCurrentTrack), MCI_TMSF_TRACK(s.reads)) << std::hex << s.to;
    }
    ASSERT_EQ(Simple(id_, MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT), 0u);
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), MCI_MAKE_TMSF(1, 0, 0, 0));
    ASSERT_EQ(Simple(id_, MCI_SEEK, MCI_SEEK_TO_END | MCI_WAIT), 0u);
    // The end of the disc reads as the last track at its full length, 195 frames or 0:02:45, and
    // not as the start of a fourth track.
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), MCI_MAKE_TMSF(3, 0, 2, 45));
    ASSERT_EQ(SetFormat(id_, MCI_FORMAT_MSF), 0u);
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), Msf(kDiscStart + kDiscFrames));

    ASSERT_EQ(SetFormat(id_, MCI_FORMAT_TMSF), 0u);
    // A known place in the middle of the disc, against which the end of the test checks that none
    // of the refusals moved the head.
    ASSERT_EQ(SeekTo(id_, MCI_MAKE_TMSF(2, 0, 0, 10)), 0u);
    // A track after the last, a track 0, a seconds field of 60, and one frame past the end:
    // 0:02:46 is frame 196 of a track of 195. The end itself, frame 195, was accepted above. Each
    // is tried as a seek and as the start of a play.
    for (DWORD bad : {MCI_MAKE_TMSF(4, 0, 0, 0), MCI_MAKE_TMSF(0, 0, 0, 0), MCI_MAKE_TMSF(2, 0, 60, 0),
                      MCI_MAKE_TMSF(3, 0, 2, 46)}) {
        EXPECT_EQ(SeekTo(id_, bad), MCIERR_OUTOFRANGE) << std::hex << bad;
        EXPECT_EQ(Play(id_, MCI_FROM | MCI_WAIT, 0, bad), MCIERR_OUTOFRANGE) << std::hex << bad;
    }
    EXPECT_EQ(Play(id_, MCI_FROM | MCI_TO | MCI_WAIT, 0, MCI_MAKE_TMSF(3, 0, 0, 0), MCI_MAKE_TMSF(2, 0, 0, 0)),
              MCIERR_OUTOFRANGE);  // not backwards
    EXPECT_EQ(Simple(id_, MCI_SEEK, MCI_WAIT), MCIERR_MISSING_PARAMETER);
    EXPECT_EQ(Simple(id_, MCI_SEEK, MCI_SEEK_TO_START | MCI_SEEK_TO_END | MCI_WAIT), MCIERR_FLAGS_NOT_COMPATIBLE);
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), MCI_MAKE_TMSF(2, 0, 0, 10));
    EXPECT_EQ(Status(id_, MCI_STATUS_MODE), MCI_MODE_STOP);
}

TEST_P(CdImageTest, PlayRunsAcrossTracksAndEndsAtItsToInTime) {
    ASSERT_EQ(SetFormat(id_, MCI_FORMAT_TMSF), 0u);
    NoticeWindow w;
    // 30 frames of track 2, then 45 of track 3: one second, across files
    // when each track has its own.
    const auto start = Clock::now();
    // There is no MCI_WAIT, so the call must return while the sound still runs. The 200 ms limit
    // is far below the second that the play lasts.
    ASSERT_EQ(Play(id_, MCI_NOTIFY | MCI_FROM | MCI_TO, w.Callback(), MCI_MAKE_TMSF(2, 0, 0, 60),
                   MCI_MAKE_TMSF(3, 0, 0, 45)),
              0u);
    EXPECT_LT(MsSince(start), support::Slack(200));
    EXPECT_EQ(Status(id_, MCI_STATUS_MODE), MCI_MODE_PLAY);
    ASSERT_TRUE(RunLoopUntil([&] { return MCI_TMSF_TRACK(Status(id_, MCI_STATUS_POSITION)) == 3; },
                             std::chrono::seconds(3)));
    const auto crossed = MsSince(start);
    // The 30 frames left in track 2 take 30 * 1000 / 75 = 400 ms, with 10 ms allowed for rounding.
    // An earlier crossing would mean that sound was skipped, a later one that there was a gap
    // between the tracks.
    EXPECT_GE(crossed, 390);
    EXPECT_LT(crossed, support::Slack(650));
    ASSERT_TRUE(w.WaitFor(1, std::chrono::seconds(5)));
    // Uses the time stamped on the notice, not the time at which the wait returned, so the delay
    // of the waiting loop does not count. 75 frames make exactly 1000 ms.
    const auto ended = std::chrono::duration_cast<std::chrono::milliseconds>(w.notices[0].when - start).count();
    EXPECT_GE(ended, 1000);
    EXPECT_LE(ended, support::Slack(1250));
    EXPECT_EQ(w.notices[0].code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(w.notices[0].device, static_cast<win::LPARAM>(id_));
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), MCI_MAKE_TMSF(3, 0, 0, 45));
    EXPECT_EQ(Status(id_, MCI_STATUS_MODE), MCI_MODE_STOP);

    // Playing on, without a "to", runs to the end of the disc.
    const auto again = Clock::now();
    ASSERT_EQ(SeekTo(id_, MCI_MAKE_TMSF(3, 0, 2, 0)), 0u);
    ASSERT_EQ(Play(id_, MCI_WAIT), 0u);
    // From 0:02:00 to 0:02:45 are 45 frames, or 600 ms. The clock was started before the seek, so
    // only a lower bound is checked.
    EXPECT_GE(MsSince(again), 600);
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), MCI_MAKE_TMSF(3, 0, 2, 45));
    // The second play asked for no notice, so the count stays at one.
    EXPECT_EQ(w.notices.size(), 1u);
}

TEST_P(CdImageTest, EachStretchPlaysItsOwnPartOfTheFiles) {
    ASSERT_EQ(SetFormat(id_, MCI_FORMAT_TMSF), 0u);
    // What the null output received while one stretch played.
    auto play = [&](DWORD from, DWORD to) {
        // The counters run on from one play to the next, so the share of one stretch is the
        // difference between two readings. MCI_WAIT makes the play finish before the second
        // reading is taken.
        const PlaybackStatistics before = GetPlaybackStatistics();
        EXPECT_EQ(Play(id_, MCI_WAIT | MCI_FROM | MCI_TO, 0, from, to), 0u);
        const PlaybackStatistics after = GetPlaybackStatistics();
        return std::pair(after.audioSamples - before.audioSamples, after.nonSilentSamples - before.nonSilentSamples);
    };
    // Track 1 is silence: the tone of its pregap, before INDEX 01, is not on the disc.
    auto [samples, sounding] = play(MCI_MAKE_TMSF(1, 0, 0, 0), MCI_MAKE_TMSF(1, 0, 0, 30));
    // 30 frames are 0.4 seconds, and 44100 samples a second make 17640. Five percent may be
    // missing at the edges. Almost none of them may sound, so a driver that started at the
    // beginning of the file instead of at INDEX 01 would fail here.
    EXPECT_GE(samples, 17640u * 95 / 100);
    EXPECT_LE(sounding, samples / 100);
    // Track 2 is the tone, from its first frame on.
    std::tie(samples, sounding) = play(MCI_MAKE_TMSF(2, 0, 0, 0), MCI_MAKE_TMSF(2, 0, 0, 30));
    EXPECT_GE(samples, 17640u * 95 / 100);
    // Nearly all samples must sound, so a start that is late or still inside track 1's silence
    // shows up.
    EXPECT_GE(sounding, samples * 95 / 100);
    // Its last frames, then track 3's silence: a third of it sounds.
    std::tie(samples, sounding) = play(MCI_MAKE_TMSF(2, 0, 1, 0), MCI_MAKE_TMSF(3, 0, 0, 30));
    // The stretch is the last 15 frames of track 2 and the first 30 of track 3, so 15 of 45 sound.
    // A ratio is compared, so a few samples lost at the edges do not matter.
    EXPECT_NEAR(static_cast<double>(sounding) / static_cast<double>(samples), 1.0 / 3, 0.05);
}

// The layout's own name replaces the index in the test name, so a failure tells which kind of disc
// it was.
INSTANTIATE_TEST_SUITE_P(Layouts, CdImageTest, ::testing::Values(Layout::OneBinary, Layout::WavePerTrack),
                         [](const auto& info) { return cdtest::LayoutName(info.param); });

// The notices are collected in one list for the whole test and checked by index: superseded,
// aborted by the pause, successful after the resume, aborted by the seek, aborted by the stop,
// then two from the close. A step added in between shifts the later indexes.
TEST_F(CdTest, NoticesOfInterruptedPlaysEndOnce) {
    OpenDisc(Layout::WavePerTrack);
    ASSERT_EQ(SetFormat(id_, MCI_FORMAT_TMSF), 0u);
    NoticeWindow w;
    ASSERT_EQ(Play(id_, MCI_NOTIFY, w.Callback()), 0u);
    // Starting a play while another still owes a notice replaces it, and the first one ends as
    // superseded, not aborted.
    ASSERT_EQ(Play(id_, MCI_NOTIFY | MCI_FROM, w.Callback(), MCI_MAKE_TMSF(3, 0, 1, 0)), 0u);
    ASSERT_TRUE(w.WaitFor(1, std::chrono::seconds(2)));
    EXPECT_EQ(w.Codes(), std::vector<win::WPARAM>{MCI_NOTIFY_SUPERSEDED});

    // Pause holds the place; resume goes on from it to the end of the disc.
    const long end = kDiscStart + kDiscFrames;
    // Waits until the play has moved 20 frames, so the pause interrupts sound that is really
    // running. About 100 frames, or 1.3 seconds, are then left before the end.
    ASSERT_TRUE(RunLoopUntil(
        [&] { return DiscFrame(Status(id_, MCI_STATUS_POSITION)) >= DiscFrame(MCI_MAKE_TMSF(3, 0, 1, 20)); },
        std::chrono::seconds(2)));
    ASSERT_EQ(Simple(id_, MCI_PAUSE), 0u);
    EXPECT_EQ(Status(id_, MCI_STATUS_MODE), MCI_MODE_PAUSE);
    const DWORD_PTR held = Status(id_, MCI_STATUS_POSITION);
    EXPECT_EQ(MCI_TMSF_TRACK(held), 3u);
    EXPECT_LT(DiscFrame(held), end);
    ASSERT_TRUE(w.WaitFor(2, std::chrono::seconds(2)));
    EXPECT_EQ(w.notices[1].code, MCI_NOTIFY_ABORTED);
    // Read again after the wait for the notice: a clock that kept running through the pause would
    // have moved it.
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), held);
    const auto resumed = Clock::now();
    ASSERT_EQ(Simple(id_, MCI_RESUME, MCI_NOTIFY, w.Callback()), 0u);
    EXPECT_EQ(Status(id_, MCI_STATUS_MODE), MCI_MODE_PLAY);
    ASSERT_TRUE(w.WaitFor(3, std::chrono::seconds(4)));
    EXPECT_EQ(w.notices[2].code, MCI_NOTIFY_SUCCESSFUL);
    // The rest of the disc has to take its real time. If the pause held 3 at 0:01:20, 100 frames
    // are left, 1333 ms, and at least 1303 ms must pass. A resume that started at the wrong place
    // would end too early or too late.
    EXPECT_GE(MsSince(resumed), (end - DiscFrame(held)) * 1000 / 75 - 30);
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), MCI_MAKE_TMSF(3, 0, 2, 45));
    EXPECT_EQ(Simple(id_, MCI_RESUME), MCIERR_NONAPPLICABLE_FUNCTION);  // stopped

    // A seek and a stop end a notifying play as aborted; a stopped disc stays put.
    ASSERT_EQ(Play(id_, MCI_NOTIFY | MCI_FROM, w.Callback(), MCI_MAKE_TMSF(1, 0, 0, 0)), 0u);
    ASSERT_EQ(SeekTo(id_, MCI_MAKE_TMSF(2, 0, 0, 0)), 0u);
    // Without MCI_FROM the play starts where the seek left the head, at the start of track 2. That
    // is why the place after the stop must lie in track 2.
    ASSERT_EQ(Play(id_, MCI_NOTIFY, w.Callback()), 0u);
    ASSERT_EQ(Simple(id_, MCI_STOP), 0u);
    ASSERT_TRUE(w.WaitFor(5, std::chrono::seconds(2)));
    EXPECT_EQ(w.notices[3].code, MCI_NOTIFY_ABORTED);
    EXPECT_EQ(w.notices[4].code, MCI_NOTIFY_ABORTED);
    const DWORD_PTR stopped = Status(id_, MCI_STATUS_POSITION);
    EXPECT_EQ(MCI_TMSF_TRACK(stopped), 2u);
    RunLoopFor(std::chrono::milliseconds(100));
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), stopped);

    // Closing with a play pending aborts it, and the close's own notice follows.
    ASSERT_EQ(Play(id_, MCI_NOTIFY, w.Callback()), 0u);
    ASSERT_EQ(Simple(id_, MCI_CLOSE, MCI_NOTIFY | MCI_WAIT, w.Callback()), 0u);
    ASSERT_TRUE(w.WaitFor(7, std::chrono::seconds(2)));
    EXPECT_EQ(w.notices[5].code, MCI_NOTIFY_ABORTED);
    EXPECT_EQ(w.notices[6].code, MCI_NOTIFY_SUCCESSFUL);
    // The extra time gives a duplicate notice the chance to arrive before the total is checked.
    RunLoopFor(std::chrono::milliseconds(100));
    EXPECT_EQ(w.notices.size(), 7u);
}

TEST_F(CdTest, TheDoorTakesTheDiscOutAndClosingItLoadsTheDiscTheSettingsName) {
    OpenDisc(Layout::WavePerTrack);
    MCI_GETDEVCAPS_PARMS caps;
    caps.dwItem = MCI_GETDEVCAPS_CAN_EJECT;
    ASSERT_EQ(mciSendCommandA(id_, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, &caps), 0u);
    EXPECT_EQ(caps.dwReturn, 1u);
    caps.dwItem = MCI_GETDEVCAPS_DEVICE_TYPE;
    ASSERT_EQ(mciSendCommandA(id_, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, &caps), 0u);
    EXPECT_EQ(caps.dwReturn, MCI_DEVTYPE_CD_AUDIO);

    NoticeWindow w;
    // Opening the door under a running play ends that play first, so its aborted notice comes
    // before the successful one of the door command.
    ASSERT_EQ(Play(id_, MCI_NOTIFY, w.Callback()), 0u);
    ASSERT_EQ(Door(id_, MCI_SET_DOOR_OPEN, MCI_NOTIFY | MCI_WAIT, w.Callback()), 0u);
    ASSERT_TRUE(w.WaitFor(2, std::chrono::seconds(2)));
    EXPECT_EQ(w.Codes(), (std::vector<win::WPARAM>{MCI_NOTIFY_ABORTED, MCI_NOTIFY_SUCCESSFUL}));
    EXPECT_EQ(Status(id_, MCI_STATUS_MODE), MCI_MODE_OPEN);
    EXPECT_EQ(Status(id_, kStatusMediaPresent), 0u);
    MCIERROR err = 0;
    MCI_STATUS_PARMS st;
    st.dwItem = MCI_STATUS_NUMBER_OF_TRACKS;
    // Questions about the disc and commands that move over it are refused while the door is open.
    // The mode and the presence of a disc can still be asked.
    EXPECT_EQ(mciSendCommandA(id_, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, &st), MCIERR_CDA_NO_DISC);
    EXPECT_EQ(Play(id_, MCI_WAIT), MCIERR_CDA_NO_DISC);
    EXPECT_EQ(Simple(id_, MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT), MCIERR_CDA_NO_DISC);
    EXPECT_EQ(SetFormat(id_, MCI_FORMAT_TMSF), 0u);  // the device itself still answers

    // Another disc goes in: the last track of the first one, alone.
    const std::string single = dir_.File("single.cue");
    // The sheet reuses the file that the first image wrote for track 3, in the same folder. As the
    // only entry of the new disc it becomes track 1.
    std::ofstream(single) << "FILE \"track 3.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
    // The settings must name the new disc before the door closes, because closing is the moment at
    // which they are read.
    UseDisc(single);
    ASSERT_EQ(Door(id_, kSetDoorClosed), 0u);
    EXPECT_EQ(Status(id_, MCI_STATUS_MODE, &err), MCI_MODE_STOP);
    EXPECT_EQ(Status(id_, kStatusMediaPresent), 1u);
    EXPECT_EQ(Status(id_, MCI_STATUS_NUMBER_OF_TRACKS), 1u);
    // 195 frames, 0:02:45, so the length belongs to the new disc and not to a remembered old one.
    // The position on the next line is in TMSF because the format set while the door was open
    // still holds.
    EXPECT_EQ(Status(id_, MCI_STATUS_LENGTH), Msf(kTrackFrames[2]));
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), MCI_MAKE_TMSF(1, 0, 0, 0));
    EXPECT_EQ(Door(id_, MCI_SET_DOOR_OPEN | kSetDoorClosed), MCIERR_FLAGS_NOT_COMPATIBLE);
}

// Every open here fails before the last one, which shows that the same driver opens a good disc
// once it is given one.
TEST_F(CdTest, RefusesToOpenWithoutAPlayableDisc) {
    const std::string cue = cdtest::WriteDiscImage(dir_, Layout::WavePerTrack);
    ASSERT_FALSE(cue.empty());
    // Writes a sheet beside the good image and returns its path, so a table entry can create its
    // own file. All the files exist before the first case runs, because the table is built first.
    auto sheet = [&](const char* name, const std::string& text) {
        std::ofstream(dir_.File(name)) << text;
        return dir_.File(name);
    };
    std::ofstream(dir_.File("notes.txt")) << "not audio at all\n";
    const std::string fifo = dir_.File("fifo.cue.fifo");
    // Nobody ever writes to this FIFO, so a plain open of it for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* what;
        std::string image;
        std::string device;
        MCIERROR expected;
    } cases[] = {
        {"a drive that is not there", "", "/nonexistent/cdrom", MCIERR_DEVICE_NOT_READY},
        {"a device node that is no CD drive", "", "/dev/null", MCIERR_DEVICE_NOT_READY},
        {"neither drive nor image", "", "", MCIERR_DEVICE_NOT_READY},
        {"an image that is not there", dir_.File("missing.cue"), "", MCIERR_FILE_NOT_FOUND},
        {"an image whose audio is missing",
         sheet("lost.cue", "FILE \"gone.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"), "",
         MCIERR_FILE_NOT_FOUND},
        {"a malformed sheet", sheet("bad.cue", "FILE \"track 1.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 0:0\n"), "",
         MCIERR_INVALID_FILE},
        {"a track past the end of its file",
         sheet("long.cue", "FILE \"track 1.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:01:20\n"), "",
         MCIERR_INVALID_FILE},
        {"audio that does not decode", sheet("text.cue", "FILE notes.txt WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"),
         "", MCIERR_INVALID_FILE},
        // Neither a FIFO for a sheet nor one that a sheet names may block
        // the open: both are refused before they are opened.
        {"a sheet that is a FIFO", fifo, "", MCIERR_INVALID_FILE},
        {"a sheet that names a FIFO", sheet("fifo.cue", "FILE fifo.cue.fifo BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"),
         "", MCIERR_INVALID_FILE},
        {"a folder for an image", dir_.Path(), "", MCIERR_INVALID_FILE},
    };
    for (const auto& c : cases) {
        ServiceSettings s = GetServiceSettings();
        // Both fields are set in each case, even when empty, so nothing is left over from the case
        // before it.
        s.cdImage = c.image;
        s.cdDevice = c.device;
        SetServiceSettings(s);
        MCIDEVICEID id = 0;
        EXPECT_EQ(Open("", &id, "CDAudio"), c.expected) << c.what;
        EXPECT_EQ(id, 0u) << c.what;
        char text[256] = {};
        EXPECT_NE(mciGetErrorStringA(c.expected, text, sizeof text), 0) << c.what;
        // The buffer starts zeroed, so its length is defined even when no text is written. More
        // than ten characters rules out an empty or token message.
        EXPECT_GT(std::strlen(text), 10u) << c.what;
    }
    EXPECT_TRUE(OpenDevices().empty());

    // The open's element names the disc in place of the settings.
    MCIDEVICEID id = 0;
    // The settings still hold the last case, a folder that was just refused. The open succeeds all
    // the same, so the element has taken precedence over them.
    ASSERT_EQ(Open(cue, &id, "CDAudio"), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_NUMBER_OF_TRACKS), 3u);
}

// Linux keeps one entry per thread in this folder, the calling thread included. A thread can end
// while the folder is being read, and an entry that has gone by then is not counted.
int Threads() {
    int n = 0;
    for (const auto& t : std::filesystem::directory_iterator("/proc/self/task")) n += t.exists() ? 1 : 0;
    return n;
}

// A sheet of many files opens them one at a time, and a failure on the
// last leaves nothing running: the threads of the process never grow with
// the files, and are back where they were after the open.
TEST_F(CdTest, ASheetOfManyFilesOpensThemOneAtATime) {
    std::string data;
    cdtest::AppendAudio(data, 75, false);
    ASSERT_TRUE(cdtest::WriteFile(dir_.File("a.bin"), "", data));
    std::ofstream(dir_.File("notes.txt")) << "not audio at all\n";
    // Many more files than the limit of 12 threads below, so one thread kept for each file could
    // not go unnoticed.
    constexpr int kFiles = 40;
    std::string cue;
    for (int t = 1; t <= kFiles; ++t) {
        // The first 39 tracks share one good raw file and the last names a text file. The failure
        // therefore comes only after all the others have been gone through.
        cue += t < kFiles ? "FILE a.bin BINARY\n" : "FILE notes.txt WAVE\n";
        cue += "TRACK " + std::to_string(t) + " AUDIO\nINDEX 01 00:00:00\n";
    }
    std::ofstream(dir_.File("many.cue")) << cue;
    UseDisc(dir_.File("many.cue"));

    // Open and close a disc once, so that the engine's lasting threads
    // are there before the count.
    {
        const std::string good = cdtest::WriteDiscImage(dir_, Layout::OneBinary);
        MCIDEVICEID id = 0;
        UseDisc(good);
        ASSERT_EQ(Open("", &id, "CDAudio"), 0u);
        Simple(id, MCI_CLOSE);
        UseDisc(dir_.File("many.cue"));
    }
    // Taken after the warm-up disc has been closed, and before the watcher starts, so the watcher
    // counts towards the peak.
    const int before = Threads();
    std::atomic<bool> done{false};
    std::atomic<int> peak{0};
    // The open blocks this thread, so another one samples the count every 2 ms and keeps the
    // highest. It counts itself too.
    std::thread watch([&] {
        while (!done) {
            peak = std::max(peak.load(), Threads());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    MCIDEVICEID id = 0;
    EXPECT_EQ(Open("", &id, "CDAudio"), MCIERR_INVALID_FILE);
    // The watcher loops until this is set, so the join would never return without it. After the
    // join the peak no longer changes.
    done = true;
    watch.join();
    // One probe's streaming threads and the watcher, never one set a file.
    EXPECT_LT(peak.load() - before, 12) << "threads at the most: " << peak.load() << ", before: " << before;
    // Threads may still be ending when the open returns, so the count is polled for up to ten
    // seconds rather than read once.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Threads() > before && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_LE(Threads(), before);
    EXPECT_TRUE(OpenDevices().empty());
}

// A sheet of a hundred files (99, a track each) holds no pipeline of its own while it stands
// open; a play opens the file it reaches and the next, and closes each it
// has left: the threads stay few however many files the play crosses.
TEST_F(CdTest, ASheetOfAHundredFilesHoldsOnlyThePlayingFileAndTheNext) {
    std::string data;
    cdtest::AppendAudio(data, 15, true);  // a fifth of a second
    ASSERT_TRUE(cdtest::WriteFile(dir_.File("a.bin"), "", data));
    constexpr int kFiles = 99;  // as many tracks as a disc has at most
    std::string cue;
    for (int t = 1; t <= kFiles; ++t)
        cue += "FILE a.bin BINARY\nTRACK " + std::to_string(t) + " AUDIO\nINDEX 01 00:00:00\n";
    std::ofstream(dir_.File("hundred.cue")) << cue;
    {
        // The engine's lasting threads are there before the count.
        MCIDEVICEID id = 0;
        UseDisc(cdtest::WriteDiscImage(dir_, Layout::OneBinary));
        ASSERT_EQ(Open("", &id, "CDAudio"), 0u);
        ASSERT_EQ(SetFormat(id, MCI_FORMAT_TMSF), 0u);
        ASSERT_EQ(Play(id, MCI_WAIT | MCI_FROM | MCI_TO, 0, MCI_MAKE_TMSF(1, 0, 0, 0), MCI_MAKE_TMSF(1, 0, 0, 8)), 0u);
        Simple(id, MCI_CLOSE);
    }
    UseDisc(dir_.File("hundred.cue"));
    const int before = Threads();
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open("", &id, "CDAudio"), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_NUMBER_OF_TRACKS), static_cast<DWORD_PTR>(kFiles));
    EXPECT_LT(Threads() - before, 4) << "threads: " << Threads() << ", before: " << before;
    ASSERT_EQ(SetFormat(id, MCI_FORMAT_TMSF), 0u);

    // From track 40 to track 46: six files crossed, each played whole.
    std::atomic<bool> done{false};
    std::atomic<int> peak{0};
    std::thread watch([&] {
        while (!done) {
            peak = std::max(peak.load(), Threads());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const auto start = Clock::now();
    EXPECT_EQ(Play(id, MCI_WAIT | MCI_FROM | MCI_TO, 0, MCI_MAKE_TMSF(40, 0, 0, 0), MCI_MAKE_TMSF(46, 0, 0, 0)), 0u);
    const auto took = MsSince(start);
    done = true;
    watch.join();
    EXPECT_GE(took, 6 * 200 - 60);
    EXPECT_EQ(MCI_TMSF_TRACK(static_cast<DWORD>(Status(id, MCI_STATUS_POSITION))), 46u);
    // Two files' pipelines and the watcher, never one set a file.
    EXPECT_LT(peak.load() - before, 16) << "threads at the most: " << peak.load() << ", before: " << before;
    EXPECT_EQ(Simple(id, MCI_CLOSE), 0u);
}

}  // namespace
