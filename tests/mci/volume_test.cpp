// Volume and mute of the wave and video devices: the commands' checks, the
// status answers, and what reaches the sound output (the null output counts
// the samples that are not silent).
#include <gtest/gtest.h>

#include "platform/mci/Statistics.h"
#include "tests/mci/MciHelpers.h"
#include "tests/support/MediaFiles.h"

using namespace mcitest;

namespace {

// Checks volume and mute in two ways at once: what the device answers to a status query, and how
// many non-silent samples reach the output during a play. The helpers send the set commands with a
// wait, and the playback counters are read before and after a play, so the difference belongs to
// that play alone. The fixture supplies a short tone and a clip, which the tests open, alter and
// play. Mute and level are followed as two separate settings, since either one silences the output
// without altering the other's status.
constexpr int kRate = 22050;

// The record is always filled in, whatever the flags say, so a caller can leave out the item or
// value flag and the driver must judge by the flags alone. MCI_WAIT is added to each call.
MCIERROR SetVolume(MCIDEVICEID id, DWORD value, DWORD flags = MCI_DGV_SETAUDIO_ITEM | MCI_DGV_SETAUDIO_VALUE,
                   DWORD item = MCI_DGV_SETAUDIO_VOLUME) {
    MCI_DGV_SETAUDIO_PARMS p;
    p.dwItem = item;
    p.dwValue = value;
    return mciSendCommandA(id, MCI_SETAUDIO, flags | MCI_WAIT, &p);
}

// onOff takes raw flags rather than a bool, which lets a caller send both MCI_SET_ON and
// MCI_SET_OFF, or neither.
MCIERROR SetSound(MCIDEVICEID id, DWORD onOff, DWORD channels = MCI_SET_AUDIO_ALL) {
    MCI_SET_PARMS p;
    p.dwAudio = channels;
    return mciSendCommandA(id, MCI_SET, MCI_SET_AUDIO | onOff | MCI_WAIT, &p);
}

// The samples of a waiting play from the start that were not silent, and
// whether any samples came at all.
std::uint64_t LoudSamplesOfAPlay(MCIDEVICEID id) {
    const auto before = GetPlaybackStatistics();
    // The wait matters: without it the second reading would be taken before the samples had been
    // played.
    EXPECT_EQ(Play(id, MCI_FROM | MCI_WAIT), 0u);
    const auto after = GetPlaybackStatistics();
    // A result of zero only proves silence if samples did arrive, so more than 2205 of them (22050
    // / 10) are required.
    EXPECT_GT(after.audioSamples - before.audioSamples, static_cast<std::uint64_t>(kRate / 10));
    return after.nonSilentSamples - before.nonSilentSamples;
}

class VolumeTest : public RealDeviceTest {
protected:
    void SetUp() override {
        RealDeviceTest::SetUp();
        // 22050 * 3 / 10 is 6615 samples, or 300 ms, well over the 2205 that a counted play must
        // deliver.
        ASSERT_TRUE(support::WriteToneWav(wav_, kRate * 3 / 10, 440.0, kRate, 1));
        ASSERT_TRUE(support::MakeTestVideo(mkv_, support::Container::Matroska, 8, 64, 48, 25, true));
    }
    // Must stay ahead of the two paths, because their initialisers call it and members are
    // initialised in order of declaration.
    support::TempDir dir_;
    std::string wav_ = dir_.File("tone.wav");
    std::string mkv_ = dir_.File("clip with sound.mkv");
};

TEST_F(VolumeTest, VolumeAndMuteReachTheSoundAndTheStatusOfEveryPlayingDevice) {
    for (const char* type : {"waveaudio", "digitalvideo"}) {
        SCOPED_TRACE(type);
        MCIDEVICEID id = 0;
        ASSERT_EQ(Open(std::string(type) == "waveaudio" ? wav_ : mkv_, &id, type), 0u);
        EXPECT_EQ(Status(id, MCI_DGV_STATUS_VOLUME), 1000u);
        EXPECT_EQ(Status(id, MCI_DGV_STATUS_AUDIO), MCI_ON);
        EXPECT_GT(LoudSamplesOfAPlay(id), 0u);

        ASSERT_EQ(SetSound(id, MCI_SET_OFF), 0u);
        EXPECT_EQ(Status(id, MCI_DGV_STATUS_AUDIO), MCI_OFF);
        EXPECT_EQ(Status(id, MCI_DGV_STATUS_VOLUME), 1000u);  // mute keeps the level
        EXPECT_EQ(LoudSamplesOfAPlay(id), 0u);

        // The mute is lifted before the level goes to zero, so the silence that follows can only
        // come from the level.
        ASSERT_EQ(SetSound(id, MCI_SET_ON), 0u);
        ASSERT_EQ(SetVolume(id, 0), 0u);
        EXPECT_EQ(Status(id, MCI_DGV_STATUS_VOLUME), 0u);
        EXPECT_EQ(Status(id, MCI_DGV_STATUS_AUDIO), MCI_ON);
        EXPECT_EQ(LoudSamplesOfAPlay(id), 0u);

        ASSERT_EQ(SetVolume(id, 600), 0u);
        EXPECT_EQ(Status(id, MCI_DGV_STATUS_VOLUME), 600u);
        EXPECT_GT(LoudSamplesOfAPlay(id), 0u);
        ASSERT_EQ(Simple(id, MCI_CLOSE), 0u);
    }
}

TEST_F(VolumeTest, AChangeWhilePlayingTakesEffectAtOnce) {
    const std::string longWav = dir_.File("long tone.wav");
    ASSERT_TRUE(support::WriteToneWav(longWav, kRate * 2, 440.0, kRate, 1));
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(longWav, &id, "waveaudio"), 0u);
    // Sent without MCI_WAIT, so the mute arrives in the middle of the play. The three pauses add
    // up to 1200 ms of a 2000 ms tone, which leaves it still playing at the last check.
    ASSERT_EQ(Play(id, 0), 0u);
    RunLoopFor(std::chrono::milliseconds(300));
    ASSERT_EQ(SetSound(id, MCI_SET_OFF), 0u);
    // What the output had queued before the mute may still come out.
    RunLoopFor(std::chrono::milliseconds(400));
    const auto before = GetPlaybackStatistics();
    RunLoopFor(std::chrono::milliseconds(500));
    const auto after = GetPlaybackStatistics();
    // Samples must keep coming while none of them is loud: a mute feeds silence to the output and
    // does not stop the play.
    EXPECT_GT(after.audioSamples, before.audioSamples);
    EXPECT_EQ(after.nonSilentSamples, before.nonSilentSamples);
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_PLAY);
}

TEST_F(VolumeTest, TheSettingsOutliveThePipelineThatARecordingReplaces) {
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(wav_, &id, "waveaudio"), 0u);
    ASSERT_EQ(SetVolume(id, 0), 0u);
    ASSERT_EQ(SetSound(id, MCI_SET_OFF), 0u);
    // The recording (a test tone) goes over the file; the device plays it
    // from a new pipeline.
    MCI_RECORD_PARMS r;
    r.dwFrom = 0;
    r.dwTo = 300;
    ASSERT_EQ(mciSendCommandA(id, MCI_RECORD, MCI_FROM | MCI_TO | MCI_WAIT, &r), 0u);
    EXPECT_EQ(LoudSamplesOfAPlay(id), 0u);
    EXPECT_EQ(Status(id, MCI_DGV_STATUS_VOLUME), 0u);
    EXPECT_EQ(Status(id, MCI_DGV_STATUS_AUDIO), MCI_OFF);
    // Turning both settings back proves that the recording is audible, so the silence before came
    // from the settings and not from an empty file.
    ASSERT_EQ(SetSound(id, MCI_SET_ON), 0u);
    ASSERT_EQ(SetVolume(id, 1000), 0u);
    EXPECT_GT(LoudSamplesOfAPlay(id), 0u);
}

TEST_F(VolumeTest, CommandsThatCannotBeCarriedOutAreRefusedAndChangeNothing) {
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(wav_, &id, "waveaudio"), 0u);
    const struct {
        const char* what;
        // A lambda without captures converts to this plain pointer, so each row can carry its own
        // flags and still be sent to the one open device.
        MCIERROR (*send)(MCIDEVICEID);
        MCIERROR expected;
    } cases[] = {
        {"volume above 1000", [](MCIDEVICEID d) { return SetVolume(d, 1001); }, MCIERR_OUTOFRANGE},
        {"an item without a value", [](MCIDEVICEID d) { return SetVolume(d, 5, MCI_DGV_SETAUDIO_ITEM); },
         MCIERR_MISSING_PARAMETER},
        {"a value without an item", [](MCIDEVICEID d) { return SetVolume(d, 5, MCI_DGV_SETAUDIO_VALUE); },
         MCIERR_MISSING_PARAMETER},
        {"an item other than the volume",
         [](MCIDEVICEID d) { return SetVolume(d, 5, MCI_DGV_SETAUDIO_ITEM | MCI_DGV_SETAUDIO_VALUE, 0x4000); },
         MCIERR_UNSUPPORTED_FUNCTION},
        {"set audio on and off", [](MCIDEVICEID d) { return SetSound(d, MCI_SET_ON | MCI_SET_OFF); },
         MCIERR_FLAGS_NOT_COMPATIBLE},
        {"set audio with neither", [](MCIDEVICEID d) { return SetSound(d, 0); }, MCIERR_MISSING_PARAMETER},
        {"one channel alone", [](MCIDEVICEID d) { return SetSound(d, MCI_SET_OFF, MCI_SET_AUDIO_LEFT); },
         MCIERR_UNSUPPORTED_FUNCTION},
        {"no such channel", [](MCIDEVICEID d) { return SetSound(d, MCI_SET_OFF, 7); }, MCIERR_OUTOFRANGE},
        {"setaudio without a record",
         [](MCIDEVICEID d) { return mciSendCommandA(d, MCI_SETAUDIO, MCI_SET_OFF, nullptr); },
         MCIERR_NULL_PARAMETER_BLOCK},
    };
    for (const auto& c : cases) EXPECT_EQ(c.send(id), c.expected) << c.what;
    // Several refused rows carry the value 5 or MCI_SET_OFF, so one that was partly applied would
    // show here.
    EXPECT_EQ(Status(id, MCI_DGV_STATUS_VOLUME), 1000u);
    EXPECT_EQ(Status(id, MCI_DGV_STATUS_AUDIO), MCI_ON);
    // MCI_SETAUDIO turns the sound on and off as MCI_SET does.
    ASSERT_EQ(SetVolume(id, 0, MCI_SET_OFF), 0u);
    EXPECT_EQ(Status(id, MCI_DGV_STATUS_AUDIO), MCI_OFF);
}

}  // namespace
