// The speed of the wave and video devices: the set and status items, a
// play that takes its length over the speed with the pitch of its sound
// kept (what reached a real sound server, recorded from its monitor), and
// a speed that holds through pause, resume and seeks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tests/mci/MciHelpers.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/SoundServer.h"
#include "tests/support/Timing.h"

using namespace mcitest;

namespace {

// Plays short files with sound on wave and video devices and checks that the speed changes how
// long a play takes but not its pitch. The fixture makes one file for each type, and the tests
// pick theirs by the type name. Durations are compared with the media length times 1000 over the
// speed, within bounds that widen on slow machines. The pitch is measured in a recording of what a
// sound server played. Positions and lengths are in media time, whatever the speed.
constexpr int kRate = 22050;
constexpr double kWavTone = 440.0;
constexpr double kVideoTone = 330.0;  // MakeTestVideo's

// The speed is in thousandths, so 1000 is normal and 2000 is twice as fast.
MCIERROR SetSpeed(MCIDEVICEID id, DWORD speed, DWORD flags = MCI_WAIT) {
    MCI_DGV_SET_PARMS p;
    p.dwSpeed = speed;
    return mciSendCommandA(id, MCI_SET, MCI_DGV_SET_SPEED | flags, &p);
}

class SpeedTest : public RealDeviceTest {
protected:
    void SetUp() override {
        RealDeviceTest::SetUp();
        // 22050 * 6 / 5 is 26460 samples, which last 1.2 s at kRate.
        ASSERT_TRUE(support::WriteToneWav(wav_, kRate * 6 / 5, kWavTone, kRate, 1));
        ASSERT_TRUE(support::MakeTestVideo(mkv_, support::Container::Matroska, 30, 64, 48, 25, true));
    }
    // Every type other than "waveaudio" gets the video file.
    const std::string& FileOf(const std::string& type) const { return type == "waveaudio" ? wav_ : mkv_; }

    // Has to stay above the two paths: members are initialised in the order they are declared, and
    // both paths are made from this directory.
    support::TempDir dir_;
    std::string wav_ = dir_.File("tone.wav");        // 1.2 s
    std::string mkv_ = dir_.File("clip.mkv");        // 1.2 s
};

TEST_F(SpeedTest, TheSpeedItemIsCheckedAndAnswered) {
    for (const char* type : {"waveaudio", "digitalvideo"}) {
        SCOPED_TRACE(type);
        MCIDEVICEID id = 0;
        ASSERT_EQ(Open(FileOf(type), &id, type), 0u);
        EXPECT_EQ(Status(id, MCI_DGV_STATUS_SPEED), 1000u);
        // 250 and 4000 are the ends of the accepted range. 1500 comes last so that a value other
        // than the default is in force for the refusals below.
        for (DWORD speed : {250u, 4000u, 1500u}) {
            EXPECT_EQ(SetSpeed(id, speed), 0u) << speed;
            EXPECT_EQ(Status(id, MCI_DGV_STATUS_SPEED), speed);
        }
        // Zero and the values just outside each end are refused, and the refused values leave the
        // 1500 in place.
        for (DWORD speed : {0u, 249u, 4001u}) EXPECT_EQ(SetSpeed(id, speed), MCIERR_OUTOFRANGE) << speed;
        EXPECT_EQ(Status(id, MCI_DGV_STATUS_SPEED), 1500u);
        EXPECT_EQ(mciSendCommandA(id, MCI_SET, MCI_DGV_SET_SPEED | MCI_WAIT, nullptr), MCIERR_NULL_PARAMETER_BLOCK);
        EXPECT_EQ(Simple(id, MCI_CLOSE), 0u);
    }
    // A device without a file keeps the speed for what it records and plays.
    MCIDEVICEID empty = 0;
    ASSERT_EQ(Open("", &empty, "waveaudio"), 0u);
    EXPECT_EQ(SetSpeed(empty, 2000), 0u);
    EXPECT_EQ(Status(empty, MCI_DGV_STATUS_SPEED), 2000u);
}

struct Case {
    const char* type;
    DWORD speed;
};

// Joins the fixture's files with a parameter, so each pair of type and speed runs as a test of its
// own.
class SpeedPlayTest : public SpeedTest, public ::testing::WithParamInterface<Case> {};

TEST_P(SpeedPlayTest, APlayTakesItsLengthOverTheSpeedWithThePitchKept) {
    const Case c = GetParam();
    // The lambda returns a value, and gtest's ASSERT macros need a function returning void, so it
    // uses EXPECT throughout.
    const double expected = [&] {
        // The time on the null output, which plays in real time with
        // nothing before or after.
        MCIDEVICEID id = 0;
        EXPECT_EQ(Open(FileOf(c.type), &id, c.type), 0u);
        EXPECT_EQ(SetFormat(id, MCI_FORMAT_MILLISECONDS), 0u);
        const DWORD length = Status(id, MCI_STATUS_LENGTH);
        EXPECT_NEAR(static_cast<double>(length), 1200.0, 50.0);
        EXPECT_EQ(SetSpeed(id, c.speed), 0u);
        NoticeWindow notices;
        // A length of 1200 ms takes 600 ms at speed 2000 and 2400 ms at 500.
        const double expected = length * 1000.0 / c.speed;
        const auto start = Clock::now();
        EXPECT_EQ(Play(id, MCI_FROM | MCI_NOTIFY, notices.Callback(), 0), 0u);
        EXPECT_TRUE(notices.WaitFor(1, std::chrono::milliseconds(static_cast<int>(expected * 2) + 3000)));
        const double took = static_cast<double>(MsSince(start));
        EXPECT_EQ(notices.Codes(), std::vector<win::WPARAM>{MCI_NOTIFY_SUCCESSFUL});
        EXPECT_GT(took, expected * 0.9);
        // For an expected 600 ms the play has to take more than 540 ms and less than 660 ms plus
        // the slack.
        EXPECT_LT(took, expected * 1.1 + 150 * support::TimeSlack());
        EXPECT_EQ(Status(id, MCI_STATUS_POSITION), length);
        EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
        EXPECT_EQ(Simple(id, MCI_CLOSE), 0u);
        return expected;
    }();
    // A failure inside the lambda does not end the test by itself. It stops here, since the second
    // half relies on the time worked out there.
    if (HasFatalFailure() || HasFailure()) return;

    // The pitch, of what a real sound server played.
    support::SoundServer server;
    ASSERT_TRUE(server.Running()) << server.Log();
    // The server's address and the default output have to be set before the open below, so that
    // the device plays to this server.
    const support::ScopedEnvironment machine({{"PULSE_SERVER", server.Address()}});
    ServiceSettings s = GetServiceSettings();
    s.audioOutput = ServiceSettings::AudioOutput::Default;
    SetServiceSettings(s);
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(FileOf(c.type), &id, c.type), 0u);
    ASSERT_EQ(SetSpeed(id, c.speed), 0u);
    const std::string heard = dir_.File("heard.wav");
    support::OutputRecording recording(server, heard, kRate);
    ASSERT_TRUE(recording.Started());
    // The recording runs before the play starts and for a while after its notice, so that neither
    // end of the sound is cut off.
    support::PumpFor(std::chrono::milliseconds(300));  // the recording under way
    NoticeWindow notices;
    ASSERT_EQ(Play(id, MCI_FROM | MCI_NOTIFY, notices.Callback(), 0), 0u);
    ASSERT_TRUE(notices.WaitFor(1, std::chrono::milliseconds(static_cast<int>(expected * 2) + 5000)));
    support::PumpFor(std::chrono::milliseconds(300));
    recording.Stop();
    support::WavData wav;
    ASSERT_TRUE(support::ReadWav(heard, wav));
    const double tone = std::string(c.type) == "waveaudio" ? kWavTone : kVideoTone;
    // The band is 4 percent, 17.6 Hz around 440. If the pitch followed the speed, the wave tone
    // would be heard at 880 Hz at speed 2000 and at 220 Hz at 500, far outside it.
    EXPECT_NEAR(support::LoudToneFrequency(wav), tone, tone * 0.04) << "of " << wav.samples.size() << " samples";
}

INSTANTIATE_TEST_SUITE_P(DevicesAndSpeeds, SpeedPlayTest,
                         ::testing::Values(Case{"waveaudio", 2000}, Case{"waveaudio", 500},
                                           Case{"digitalvideo", 2000}, Case{"digitalvideo", 500}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Gives names such as waveaudio_2000. gtest takes only letters,
                             // digits and underscores in them.
                             return std::string(info.param.type) + "_" + std::to_string(info.param.speed);
                         });

TEST_F(SpeedTest, TheSpeedHoldsThroughPauseResumeAndSeeksAndChangesAPlayWhereItIs) {
    for (const char* type : {"waveaudio", "digitalvideo"}) {
        SCOPED_TRACE(type);
        MCIDEVICEID id = 0;
        ASSERT_EQ(Open(FileOf(type), &id, type), 0u);
        ASSERT_EQ(SetFormat(id, MCI_FORMAT_MILLISECONDS), 0u);
        const DWORD length = Status(id, MCI_STATUS_LENGTH);
        ASSERT_EQ(SetSpeed(id, 2000), 0u);

        // Paused and resumed: the media time runs at twice the wall clock.
        ASSERT_EQ(Play(id, MCI_FROM, 0, 0), 0u);
        auto start = Clock::now();
        support::PumpFor(std::chrono::milliseconds(200));
        ASSERT_EQ(Simple(id, MCI_PAUSE), 0u);
        const double paused = static_cast<double>(Status(id, MCI_STATUS_POSITION));
        const double wall = static_cast<double>(MsSince(start));
        // With 200 ms on the wall clock the position has to lie between 150 and 460 ms, around the
        // ideal 400. The wide lower side leaves room for a play that gets going late.
        EXPECT_GT(paused, 1.5 * wall - 150) << "after " << wall << " ms";
        EXPECT_LT(paused, 2.0 * wall + 60);
        ASSERT_EQ(Simple(id, MCI_RESUME, 0), 0u);
        start = Clock::now();
        support::PumpFor(std::chrono::milliseconds(150));
        ASSERT_EQ(Simple(id, MCI_PAUSE), 0u);
        // Measured from the paused position, so a resume that began again at the start of the file
        // would fall below the lower bound.
        const double moved = Status(id, MCI_STATUS_POSITION) - paused;
        const double wall2 = static_cast<double>(MsSince(start));
        EXPECT_GT(moved, 1.5 * wall2 - 150) << "after " << wall2 << " ms";
        EXPECT_LT(moved, 2.0 * wall2 + 60);

        // A seek, then a waiting play of one second of media.
        ASSERT_EQ(SeekTo(id, 100), 0u);
        start = Clock::now();
        // From 100 to 1100 is 1000 ms of media, which takes 500 ms at twice the speed.
        ASSERT_EQ(Play(id, MCI_FROM | MCI_TO | MCI_WAIT, 0, 100, 1100), 0u);
        const double took = static_cast<double>(MsSince(start));
        EXPECT_GT(took, 500 * 0.85);
        EXPECT_LT(took, 500 * 1.15 + 150 * support::TimeSlack());
        EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 1100u);
        EXPECT_EQ(Status(id, MCI_DGV_STATUS_SPEED), 2000u);

        // Back to normal in the middle of a play: the rest at normal speed.
        ASSERT_EQ(SetSpeed(id, 1000), 0u);
        // Of two settings made while nothing plays, the later one counts, so the next play starts
        // at 4000.
        ASSERT_EQ(SetSpeed(id, 4000), 0u);
        NoticeWindow notices;
        start = Clock::now();
        ASSERT_EQ(Play(id, MCI_FROM | MCI_NOTIFY, notices.Callback(), 0), 0u);
        support::PumpFor(std::chrono::milliseconds(100));  // 400 ms of media
        ASSERT_EQ(SetSpeed(id, 1000), 0u);
        ASSERT_TRUE(notices.WaitFor(1, std::chrono::seconds(6)));
        const double whole = static_cast<double>(MsSince(start));
        // A change of speed during a play neither ends it nor sends a notice of its own: a single
        // notice comes, at the end.
        EXPECT_EQ(notices.Codes(), std::vector<win::WPARAM>{MCI_NOTIFY_SUCCESSFUL});
        // With a length of 1200 ms, about 400 pass in the first 100 ms and the other 800 at normal
        // speed, some 900 ms in all. The bounds are 737.5 and 1192.5 ms plus the slack. A play
        // left at 4000 would be over after 300 ms.
        EXPECT_GT(whole, 100 + (length - 450) * 0.85);
        EXPECT_LT(whole, 100 + (length - 250) * 1.15 + 150 * support::TimeSlack());
        EXPECT_EQ(Status(id, MCI_STATUS_POSITION), length);
        EXPECT_EQ(Simple(id, MCI_CLOSE), 0u);
    }
}

}  // namespace
