// The waveaudio driver on WAVs made by the test: timing of waits and
// notices, time formats, seek, from/to, and how notices end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <thread>

#include "platform/mci/Statistics.h"
#include "platform/mci/engine/Pcm.h"
#include "tests/mci/MciHelpers.h"
#include "tests/support/MediaFiles.h"

using namespace mcitest;
using support::TempDir;

namespace {

constexpr int kRate = 22050;

class WaveTest : public RealDeviceTest {
protected:
    void SetUp() override {
        RealDeviceTest::SetUp();
        wav_ = dir_.File("tone 1 s.wav");
        ASSERT_TRUE(support::WriteToneWav(wav_, kRate, 440.0, kRate, 2));
        ASSERT_EQ(Open(wav_, &id_, "WaveAudio"), 0u);
    }
    TempDir dir_;
    std::string wav_;
    MCIDEVICEID id_ = 0;
};

TEST_F(WaveTest, PlayWithWaitReturnsNoSoonerThanTheEnd) {
    const auto start = Clock::now();
    ASSERT_EQ(Play(id_, MCI_WAIT), 0u);
    const auto elapsed = MsSince(start);
    EXPECT_GE(elapsed, 1000);
    EXPECT_LT(elapsed, support::Slack(1600));
    EXPECT_EQ(Status(id_, MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), 1000u);
}

TEST_F(WaveTest, NotifyingPlayRunsToItsEndAndTellsTheWindowInTime) {
    NoticeWindow w;
    const auto start = Clock::now();
    ASSERT_EQ(Play(id_, MCI_NOTIFY, w.Callback()), 0u);
    EXPECT_LT(MsSince(start), support::Slack(200));  // returned at once
    EXPECT_EQ(Status(id_, MCI_STATUS_MODE), MCI_MODE_PLAY);
    ASSERT_TRUE(w.WaitFor(1, std::chrono::seconds(5)));
    const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(w.notices[0].when - start).count();
    EXPECT_GE(at, 1000);
    EXPECT_LE(at, 1150);
    EXPECT_EQ(w.notices[0].code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(w.notices[0].device, static_cast<win::LPARAM>(id_));
    EXPECT_EQ(Status(id_, MCI_STATUS_MODE), MCI_MODE_STOP);
    RunLoopFor(std::chrono::milliseconds(100));
    EXPECT_EQ(w.notices.size(), 1u);
}

TEST_F(WaveTest, LengthAndPositionAgreeWithTheFileInEveryFormat) {
    const struct {
        DWORD format;
        DWORD length;
        DWORD seekTo;
        DWORD positionInMs;
    } cases[] = {
        {MCI_FORMAT_MILLISECONDS, 1000, 250, 250},
        {MCI_FORMAT_SAMPLES, kRate, kRate / 2, 500},
        {MCI_FORMAT_BYTES, kRate * 4, 52920, 600},  // 13230 sample frames of 4 bytes
    };
    for (const auto& c : cases) {
        ASSERT_EQ(SetFormat(id_, c.format), 0u);
        EXPECT_EQ(Status(id_, MCI_STATUS_TIME_FORMAT), c.format);
        EXPECT_EQ(Status(id_, MCI_STATUS_LENGTH), c.length) << c.format;
        ASSERT_EQ(SeekTo(id_, c.seekTo), 0u);
        EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), c.seekTo) << c.format;
        ASSERT_EQ(SetFormat(id_, MCI_FORMAT_MILLISECONDS), 0u);
        EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), c.positionInMs) << c.format;
    }
    EXPECT_EQ(SetFormat(id_, MCI_FORMAT_FRAMES), MCIERR_BAD_TIME_FORMAT);
    EXPECT_EQ(Status(id_, MCI_STATUS_TIME_FORMAT), MCI_FORMAT_MILLISECONDS);
}

TEST_F(WaveTest, SeekThenPlayStartsThereAndFromToEndsAtTo) {
    ASSERT_EQ(SeekTo(id_, 700), 0u);
    auto start = Clock::now();
    ASSERT_EQ(Play(id_, MCI_WAIT), 0u);
    auto elapsed = MsSince(start);
    EXPECT_GE(elapsed, 300);
    EXPECT_LT(elapsed, support::Slack(650));

    start = Clock::now();
    ASSERT_EQ(Play(id_, MCI_WAIT | MCI_FROM | MCI_TO, 0, 200, 500), 0u);
    elapsed = MsSince(start);
    EXPECT_GE(elapsed, 300);
    EXPECT_LT(elapsed, support::Slack(650));
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), 500u);
    EXPECT_EQ(Status(id_, MCI_STATUS_MODE), MCI_MODE_STOP);

    // Playing on from there, without a "to", goes to the end again.
    start = Clock::now();
    ASSERT_EQ(Play(id_, MCI_WAIT), 0u);
    EXPECT_GE(MsSince(start), 500);
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), 1000u);
}

TEST_F(WaveTest, InterruptedNoticesEndAsSupersededAndAborted) {
    NoticeWindow w;
    ASSERT_EQ(Play(id_, MCI_NOTIFY, w.Callback()), 0u);
    ASSERT_EQ(Play(id_, MCI_NOTIFY | MCI_FROM, w.Callback(), 100), 0u);
    ASSERT_TRUE(w.WaitFor(1, std::chrono::seconds(2)));
    EXPECT_EQ(w.Codes(), std::vector<win::WPARAM>{MCI_NOTIFY_SUPERSEDED});

    RunLoopUntil([&] { return Status(id_, MCI_STATUS_POSITION) >= 300; }, std::chrono::seconds(2));
    ASSERT_EQ(Simple(id_, MCI_STOP), 0u);
    ASSERT_TRUE(w.WaitFor(2, std::chrono::seconds(2)));
    EXPECT_EQ(w.Codes(), (std::vector<win::WPARAM>{MCI_NOTIFY_SUPERSEDED, MCI_NOTIFY_ABORTED}));
    const DWORD_PTR stoppedAt = Status(id_, MCI_STATUS_POSITION);
    EXPECT_GE(stoppedAt, 300u);
    EXPECT_LT(stoppedAt, 1000u);
    EXPECT_EQ(Status(id_, MCI_STATUS_MODE), MCI_MODE_STOP);
    RunLoopFor(std::chrono::milliseconds(100));
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), stoppedAt);  // a stop stays where it is

    // Pause and resume; the pause ends the notifying resume's predecessor.
    ASSERT_EQ(Play(id_, MCI_NOTIFY, w.Callback()), 0u);
    ASSERT_EQ(Simple(id_, MCI_PAUSE), 0u);
    EXPECT_EQ(Status(id_, MCI_STATUS_MODE), MCI_MODE_PAUSE);
    ASSERT_EQ(Simple(id_, MCI_RESUME, MCI_NOTIFY, w.Callback()), 0u);
    EXPECT_EQ(Status(id_, MCI_STATUS_MODE), MCI_MODE_PLAY);
    ASSERT_TRUE(w.WaitFor(4, std::chrono::seconds(3)));
    EXPECT_EQ(w.Codes(), (std::vector<win::WPARAM>{MCI_NOTIFY_SUPERSEDED, MCI_NOTIFY_ABORTED, MCI_NOTIFY_ABORTED,
                                                   MCI_NOTIFY_SUCCESSFUL}));
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), 1000u);
    // Closing with a play pending aborts it, and the close's own notice follows.
    ASSERT_EQ(Play(id_, MCI_NOTIFY | MCI_FROM, w.Callback(), 0), 0u);
    ASSERT_EQ(Simple(id_, MCI_CLOSE, MCI_NOTIFY | MCI_WAIT, w.Callback()), 0u);
    ASSERT_TRUE(w.WaitFor(6, std::chrono::seconds(2)));
    EXPECT_EQ(w.notices[4].code, MCI_NOTIFY_ABORTED);
    EXPECT_EQ(w.notices[5].code, MCI_NOTIFY_SUCCESSFUL);
}

TEST_F(WaveTest, StatusAndCapabilitiesOfAWaveDevice) {
    EXPECT_EQ(Status(id_, MCI_STATUS_NUMBER_OF_TRACKS), 1u);
    MCI_STATUS_PARMS st;
    st.dwItem = MCI_STATUS_LENGTH;
    st.dwTrack = 1;
    EXPECT_EQ(mciSendCommandA(id_, MCI_STATUS, MCI_STATUS_ITEM | MCI_TRACK, &st), 0u);
    EXPECT_EQ(st.dwReturn, 1000u);
    const struct {
        DWORD item;
        DWORD answer;
    } caps[] = {{MCI_GETDEVCAPS_CAN_PLAY, 1},
                {MCI_GETDEVCAPS_CAN_RECORD, 1},
                {MCI_GETDEVCAPS_CAN_EJECT, 0},
                {MCI_GETDEVCAPS_HAS_VIDEO, 0},
                {MCI_GETDEVCAPS_DEVICE_TYPE, MCI_DEVTYPE_WAVEFORM_AUDIO}};
    for (const auto& c : caps) {
        MCI_GETDEVCAPS_PARMS p;
        p.dwItem = c.item;
        EXPECT_EQ(mciSendCommandA(id_, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, &p), 0u);
        EXPECT_EQ(p.dwReturn, c.answer) << c.item;
    }
}

}  // namespace

namespace {

TEST_F(WaveTest, AnEndLeftQueuedByTheLastPlayDoesNotEndTheNextOne) {
    NoticeWindow w;
    ASSERT_EQ(Play(id_, MCI_NOTIFY, w.Callback()), 0u);
    // The play reaches its end while nothing runs the loop: its end of
    // stream waits on the engine's bus when the next play starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    ASSERT_EQ(Play(id_, MCI_NOTIFY | MCI_FROM, w.Callback(), 0), 0u);
    RunLoopFor(std::chrono::milliseconds(300));
    EXPECT_EQ(Status(id_, MCI_STATUS_MODE), MCI_MODE_PLAY);
    ASSERT_TRUE(w.WaitFor(2, std::chrono::seconds(5)));
    EXPECT_EQ(w.notices[1].code, MCI_NOTIFY_SUCCESSFUL);
}

}  // namespace

namespace {

// A WAVE file of `dataBytes` bytes of 44.1 kHz 16-bit stereo silence, all
// but its header a hole in the file: RIFF, or RF64 with the size in its
// "ds64" chunk.
std::string WriteLargeWav(const std::string& path, std::uint64_t dataBytes, bool rf64) {
    std::string h;
    auto le = [&h](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) h += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    h += rf64 ? "RF64" : "RIFF";
    le(rf64 ? 0xFFFFFFFFu : 36 + dataBytes, 4);
    h += "WAVE";
    if (rf64) {
        h += "ds64";
        le(28, 4);
        le(36 + 36 + dataBytes, 8);
        le(dataBytes, 8);
        le(dataBytes / 4, 8);
        le(0, 4);
    }
    h += "fmt ";
    le(16, 4);
    le(1, 2);
    le(2, 2);
    le(44100, 4);
    le(44100 * 4, 4);
    le(4, 2);
    le(16, 2);
    h += "data";
    le(rf64 ? 0xFFFFFFFFu : dataBytes, 4);
    std::ofstream(path, std::ios::binary) << h;
    std::filesystem::resize_file(path, h.size() + dataBytes);
    return path;
}

// Past 2^31 bytes of data a file has its whole length, plays where it is
// sought to in every format, and a save that a WAV file could not hold is
// refused at once, never written short.
class WaveLargeFile : public RealDeviceTest {
protected:
    void CheckPast2GiB(const char* what, std::uint64_t bytes, bool rf64) {
        TempDir dir;
        SCOPED_TRACE(what);
        const std::string wav = WriteLargeWav(dir.File(std::string(rf64 ? "rf64" : "riff") + ".wav"), bytes, rf64);
        MCIDEVICEID id = 0;
        ASSERT_EQ(Open(wav, &id, "WaveAudio"), 0u);
        const std::uint64_t frames = bytes / 4;
        EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), static_cast<DWORD_PTR>((frames * 1000 + 22050) / 44100));
        ASSERT_EQ(SetFormat(id, MCI_FORMAT_BYTES), 0u);
        EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), static_cast<DWORD_PTR>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu)));
        // A second past 2^31 bytes, then to a tenth of a second later.
        const DWORD at = 0x80000000u + 44100 * 4;
        ASSERT_EQ(SeekTo(id, at), 0u);
        EXPECT_EQ(Status(id, MCI_STATUS_POSITION), at);
        // Each play of a tenth of a second ends when it is over, not once
        // the parser has read on through the rest of the file.
        auto start = Clock::now();
        EXPECT_EQ(Play(id, MCI_WAIT | MCI_TO, 0, 0, at + 4410 * 4), 0u);
        EXPECT_LT(MsSince(start), 100 + support::Slack(400));
        EXPECT_EQ(Status(id, MCI_STATUS_POSITION), at + 4410 * 4);
        ASSERT_EQ(SetFormat(id, MCI_FORMAT_MILLISECONDS), 0u);
        const DWORD lengthMs = static_cast<DWORD>(Status(id, MCI_STATUS_LENGTH));
        ASSERT_EQ(SeekTo(id, lengthMs - 100), 0u);
        start = Clock::now();
        EXPECT_EQ(Play(id, MCI_WAIT), 0u);
        EXPECT_LT(MsSince(start), 100 + support::Slack(400));
        EXPECT_EQ(Status(id, MCI_STATUS_POSITION), lengthMs);
        if (bytes > 0xFFFFFFFFu) {
            const std::string out = dir.File("saved.wav");
            MCI_SAVE_PARMS p;
            p.lpfilename = out.c_str();
            EXPECT_EQ(mciSendCommandA(id, MCI_SAVE, MCI_SAVE_FILE | MCI_WAIT, &p), MCIERR_FILE_TOO_LARGE);
            EXPECT_FALSE(std::filesystem::exists(out));
            char text[4096] = "";
            ASSERT_NE(mciGetErrorStringA(MCIERR_FILE_TOO_LARGE, text, sizeof text), 0);
            EXPECT_NE(std::string(text).find(out + " would hold 5.0 GiB of audio, and a WAV file holds at most 4.0 GiB"),
                      std::string::npos)
                << text;
        }
        EXPECT_EQ(Simple(id, MCI_CLOSE), 0u);
    }
};

TEST_F(WaveLargeFile, LengthsAndPositionsPast2GiB) { CheckPast2GiB("RIFF, 2.5 GiB", 5ull << 29, false); }

TEST_F(WaveLargeFile, LengthsAndPositionsPast4GiBInRf64) { CheckPast2GiB("RF64, 5 GiB", 5ull << 30, true); }

// A WAV decodes to exactly its data: from the first frame to the last that
// the header gives.
TEST(WaveDecode, DecodesExactlyTheDataOfTheFile) {
    TempDir dir;
    const std::string wav = dir.File("tone.wav");
    ASSERT_TRUE(support::WriteToneWav(wav, kRate / 2, 440.0, kRate, 2));
    support::WavData expected;
    ASSERT_TRUE(support::ReadWav(wav, expected));
    mci::PcmAudio decoded;
    ASSERT_EQ(mci::DecodeAudioFile(wav, decoded, std::chrono::seconds(10)), 0u);
    EXPECT_EQ(decoded.rate, kRate);
    EXPECT_EQ(decoded.channels, 2);
    ASSERT_EQ(decoded.samples.size(), expected.samples.size());
    const auto differ = std::mismatch(decoded.samples.begin(), decoded.samples.end(), expected.samples.begin());
    EXPECT_TRUE(differ.first == decoded.samples.end())
        << "first differing sample: " << (differ.first - decoded.samples.begin());
}

// The end of stream reaches the UI thread through a wake-up that must come
// after the message is there to be taken: a wake that comes first lets the
// device look, find nothing and sleep past the end (a waiting play then
// returns only at its next look, a notifying one at the next unrelated
// wake). Many short plays make the race show.
using PlayEndTest = RealDeviceTest;

TEST_F(PlayEndTest, EveryShortPlayEndsOnTime) {
    TempDir dir;
    const std::string wav = dir.File("blip.wav");
    ASSERT_TRUE(support::WriteToneWav(wav, 22050 / 8, 440.0, 22050, 1));  // 125 ms
    const std::string avi = dir.File("blip.avi");
    ASSERT_TRUE(support::MakeTestVideo(avi, support::Container::Avi, 5, 64, 48, 25, true));  // 200 ms
    for (const auto& [path, ms] : {std::pair{wav, 125}, std::pair{avi, 200}}) {
        MCIDEVICEID id = 0;
        ASSERT_EQ(Open(path, &id), 0u);
        NoticeWindow w;
        for (int i = 0; i < 20; ++i) {
            const auto start = Clock::now();
            ASSERT_EQ(Play(id, MCI_FROM | MCI_WAIT | MCI_NOTIFY, w.Callback(), 0), 0u);
            const auto took = MsSince(start);
            EXPECT_GE(took, ms - 1) << path << " play " << i;
            EXPECT_LT(took, ms + support::Slack(60)) << path << " play " << i;
        }
        ASSERT_TRUE(w.WaitFor(20, std::chrono::seconds(1)));
        EXPECT_EQ(w.Codes(), std::vector<win::WPARAM>(20, MCI_NOTIFY_SUCCESSFUL));
        EXPECT_EQ(Simple(id, MCI_CLOSE), 0u);
    }
}


// An MP3 with a LAME tag, as ffmpeg makes it: a second of silence, a second
// of a tone, a second of silence. The device's timeline is its sound's,
// from past the encoder's delay to short of its padding, as ffmpeg's.
class GaplessMp3 : public RealDeviceTest {
protected:
    void SetUp() override {
        RealDeviceTest::SetUp();
        std::string output;
        mp3_ = support::MadeOnce("silence tone silence.mp3",
                                 "ffmpeg -nostdin -v error -y -f lavfi -i "
                                 "aevalsrc='if(between(t\\,1\\,2)\\,0.5*sin(2*PI*440*t)\\,0)':s=44100:d=3 "
                                 "-c:a libmp3lame -b:a 128k {out}",
                                 &output);
        ASSERT_FALSE(mp3_.empty()) << output;
    }
    // The first sample of `samples` (mono) louder than a tenth of full scale.
    static std::ptrdiff_t Onset(const std::vector<std::int16_t>& samples) {
        const auto loud = std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return std::abs(s) > 3276; });
        return loud - samples.begin();
    }
    std::string mp3_;
};

TEST_F(GaplessMp3, DecodesToTheSamplesFfmpegDecodes) {
    std::string raw;
    ASSERT_TRUE(support::RunTool("ffmpeg -nostdin -v quiet -i " + support::ShellQuote(mp3_) + " -f s16le -", &raw));
    std::vector<std::int16_t> expected(raw.size() / 2);
    std::memcpy(expected.data(), raw.data(), expected.size() * 2);
    mci::PcmAudio decoded;
    ASSERT_EQ(mci::DecodeAudioFile(mp3_, decoded, std::chrono::seconds(10)), 0u);
    ASSERT_EQ(decoded.channels, 1);
    EXPECT_EQ(decoded.samples.size(), expected.size());
    // The same sound at the same place, to a sample or two of the two
    // decoders' rounding.
    EXPECT_NEAR(static_cast<double>(Onset(decoded.samples)), static_cast<double>(Onset(expected)), 2);
    EXPECT_NEAR(static_cast<double>(Onset(decoded.samples)), 44100, 600);
}

TEST_F(GaplessMp3, PlaysFromAndToOnTheTimelineOfItsSound) {
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(mp3_, &id), 0u);
    ASSERT_EQ(SetFormat(id, MCI_FORMAT_SAMPLES), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 3u * 44100);
    // The tone, 2 to 3 s in, and the silence after it: what reaches the
    // output is loud through the first and quiet in the second, to the
    // few milliseconds that the coding smears the tone's end over.
    const auto loud = [id](DWORD from, DWORD to) {
        const std::uint64_t before = GetPlaybackStatistics().nonSilentSamples;
        EXPECT_EQ(Play(id, MCI_FROM | MCI_TO | MCI_WAIT, 0, from, to), 0u);
        return static_cast<std::int64_t>(GetPlaybackStatistics().nonSilentSamples - before);
    };
    EXPECT_GT(loud(44100, 2 * 44100), 44100 * 9 / 10);
    EXPECT_LT(loud(2 * 44100, 2 * 44100 + 4410), 300);
    EXPECT_LT(loud(44100 - 4410, 44100), 300);
}

}  // namespace
