// The sequencer driver on MIDI files written by the test: length from the
// tempo map, play to the end with a notice, seek, pause and resume, song
// pointer units, the RIFF container, and the opens it refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/mci/DeviceConstants.h"
#include "platform/mci/Statistics.h"
#include "tests/mci/MciHelpers.h"
#include "tests/mci/SequencerMedia.h"
#include "tests/support/MediaFiles.h"
#include "platform/win/FileWriter.h"
#include "tests/support/Timing.h"

using namespace mcitest;
using support::TempDir;

namespace {

// Two beats at 120 a minute, then two at 240: 1.5 s, sixteen sixteenths.
const seqtest::Song& TheSong() {
    // Built on the first call and then shared. kLengthMs below calls this while globals are still
    // being initialised, which a function-local static allows whatever the order.
    static const seqtest::Song song = seqtest::MakeSong(96, {{2, 500000}, {2, 250000}});
    return song;
}
// 2 x 500000 + 2 x 250000 microseconds make 1500000, so 1500 ms.
const DWORD kLengthMs = static_cast<DWORD>(TheSong().lengthUs / 1000);

// Gives each test a fresh folder with the song in it. The base class is set up first, and the file
// is written before a test body runs, so tests can open mid_ straight away.
class SequencerTest : public RealDeviceTest {
protected:
    void SetUp() override {
        RealDeviceTest::SetUp();
        mid_ = dir_.File("a song.mid");
        ASSERT_TRUE(seqtest::WriteBytes(mid_, TheSong().bytes));
    }
    TempDir dir_;
    std::string mid_;
    MCIDEVICEID id_ = 0;
};

TEST_F(SequencerTest, PlaysToItsEndWithANoticeAndHasTheLengthOfTheFile) {
    ASSERT_EQ(Open(mid_, &id_), 0u);  // chosen by the extension
    EXPECT_EQ(Status(id_, MCI_STATUS_TIME_FORMAT), MCI_FORMAT_MILLISECONDS);
    EXPECT_EQ(Status(id_, MCI_STATUS_LENGTH), kLengthMs);
    EXPECT_EQ(kLengthMs, 1500u);
    MCI_GETDEVCAPS_PARMS caps;
    caps.dwItem = MCI_GETDEVCAPS_DEVICE_TYPE;
    ASSERT_EQ(mciSendCommandA(id_, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, &caps), 0u);
    EXPECT_EQ(caps.dwReturn, MCI_DEVTYPE_SEQUENCER);

    NoticeWindow w;
    const PlaybackStatistics before = GetPlaybackStatistics();
    const auto start = Clock::now();
    ASSERT_EQ(Play(id_, MCI_NOTIFY, w.Callback()), 0u);
    // Without MCI_WAIT the call must return while the song is still sounding, far sooner than its
    // 1.5 seconds.
    EXPECT_LT(MsSince(start), support::Slack(200));
    EXPECT_EQ(Status(id_, MCI_STATUS_MODE), MCI_MODE_PLAY);
    ASSERT_TRUE(w.WaitFor(1, std::chrono::seconds(5)));
    const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(w.notices[0].when - start).count();
    // The notice may not come before the song's full length has passed, and has 200 ms of room to
    // be late.
    EXPECT_GE(at, 1500);
    EXPECT_LE(at, 1700);
    EXPECT_EQ(w.notices[0].code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(w.notices[0].device, static_cast<win::LPARAM>(id_));
    EXPECT_EQ(Status(id_, MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), kLengthMs);
    // The synthesiser played notes with the SoundFont: a good part sounds.
    const PlaybackStatistics after = GetPlaybackStatistics();
    // The counters run on across playbacks, so only the difference from the reading before Play
    // belongs to this song.
    const auto samples = after.audioSamples - before.audioSamples;
    // 44100 x 14 / 10 is 61740 samples, or 1.4 seconds at 44100 a second: a little less than the
    // whole song. A fifth of what was played must be more than silence.
    EXPECT_GE(samples, 44100u * 14 / 10);
    EXPECT_GE(after.nonSilentSamples - before.nonSilentSamples, samples / 5);
}

TEST_F(SequencerTest, SeekPauseResumeAndSongPointerUnits) {
    ASSERT_EQ(Open(mid_, &id_, "Sequencer"), 0u);
    ASSERT_EQ(SeekTo(id_, 1000), 0u);
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), 1000u);
    auto start = Clock::now();
    // Without MCI_FROM, playing starts at the position just sought, so 500 ms of the 1500 are
    // left. The lower bound below allows 10 ms for timer error.
    ASSERT_EQ(Play(id_, MCI_WAIT), 0u);
    EXPECT_GE(MsSince(start), 490);
    EXPECT_LT(MsSince(start), support::Slack(800));
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), kLengthMs);
    EXPECT_EQ(SeekTo(id_, kLengthMs + 1), MCIERR_OUTOFRANGE);
    EXPECT_EQ(SetFormat(id_, MCI_FORMAT_SMPTE_25), MCIERR_BAD_TIME_FORMAT);

    // Sixteenth notes: the second half of the song is at twice the tempo.
    ASSERT_EQ(SetFormat(id_, kFormatSongPointer), 0u);
    // Four sixteenths to a beat: 4 beats give 16, whatever their tempo.
    EXPECT_EQ(Status(id_, MCI_STATUS_LENGTH), static_cast<DWORD_PTR>(TheSong().beats * 4));
    const struct {
        // Sixteenth 4 ends the first beat, at 500 ms, and 8 ends the second, at 1000. Sixteenth 12
        // is one fast beat further on, 1000 + 250. A conversion at one fixed tempo would give 1500
        // there.
        DWORD sixteenths, ms;
    } points[] = {{4, 500}, {8, 1000}, {12, 1250}};
    for (const auto& p : points) {
        // Set again on each turn because the turn before left the device in milliseconds.
        ASSERT_EQ(SetFormat(id_, kFormatSongPointer), 0u);
        ASSERT_EQ(SeekTo(id_, p.sixteenths), 0u);
        EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), p.sixteenths);
        // Changing the format must not move the song: the same place is now read in the new unit.
        ASSERT_EQ(SetFormat(id_, MCI_FORMAT_MILLISECONDS), 0u);
        EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), p.ms) << p.sixteenths;
    }

    NoticeWindow w;
    // The loop above left the format at milliseconds, so the positions from here on are in that
    // unit.
    ASSERT_EQ(Play(id_, MCI_NOTIFY | MCI_FROM, w.Callback(), 0), 0u);
    ASSERT_TRUE(RunLoopUntil([&] { return Status(id_, MCI_STATUS_POSITION) >= 300; }, std::chrono::seconds(2)));
    ASSERT_EQ(Simple(id_, MCI_PAUSE), 0u);
    EXPECT_EQ(Status(id_, MCI_STATUS_MODE), MCI_MODE_PAUSE);
    // Read right after the pause and compared again once the notice has arrived, which shows that
    // the song really stands still.
    const DWORD_PTR held = Status(id_, MCI_STATUS_POSITION);
    EXPECT_LT(held, 1000u);
    // Pausing ends the wait of the earlier Play, so its notice comes as aborted and not as
    // successful.
    ASSERT_TRUE(w.WaitFor(1, std::chrono::seconds(2)));
    EXPECT_EQ(w.notices[0].code, MCI_NOTIFY_ABORTED);
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), held);
    start = Clock::now();
    // The first notice is spent, so resuming asks for its own. WaitFor counts all notices so far,
    // hence 2, and the new one is at index 1.
    ASSERT_EQ(Simple(id_, MCI_RESUME, MCI_NOTIFY, w.Callback()), 0u);
    ASSERT_TRUE(w.WaitFor(2, std::chrono::seconds(4)));
    EXPECT_EQ(w.notices[1].code, MCI_NOTIFY_SUCCESSFUL);
    // Only the rest of the song may play. If it was held at 300, at least 1500 - 300 - 30 = 1170
    // ms must pass; starting over would not be caught here, only finishing too early.
    EXPECT_GE(MsSince(start), static_cast<std::int64_t>(kLengthMs - held) - 30);
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), kLengthMs);
}

// The copy that the synthesiser plays is made in $TMPDIR and its name is
// gone once the pipeline has it open: nothing is left there while the song
// plays, seeks and plays again, and the copy of a process killed during
// its open goes.
TEST_F(SequencerTest, TheCopyItPlaysHasNoNameInTheTemporaryFolder) {
    // A folder of its own, so that each entry counted in it comes from this test or from the
    // driver.
    const std::string tmp = dir_.File("tmp");
    std::filesystem::create_directory(tmp);
    const char* saved = std::getenv("TMPDIR");
    // Copied before setenv, which may invalidate the text that getenv points to. After that, saved
    // only tells whether the variable was set at all.
    const std::string previous = saved ? saved : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    auto entries = [&] { return std::distance(std::filesystem::directory_iterator(tmp), {}); };
    // Poses as the leftover of a process that no longer runs. The open below has to remove it as
    // well as its own name for the count to be 0.
    std::ofstream(tmp + "/" + win::TemporaryName("pellax-sequencer.mid", support::DeadProcessId(), 0)) << "MThd";
    ASSERT_EQ(Open(mid_, &id_), 0u);
    EXPECT_EQ(entries(), 0);
    EXPECT_EQ(Play(id_, MCI_WAIT | MCI_FROM | MCI_TO, 0, 0, 300), 0u);
    ASSERT_EQ(SeekTo(id_, 1200), 0u);
    EXPECT_EQ(Play(id_, MCI_WAIT), 0u);
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), kLengthMs);
    EXPECT_EQ(entries(), 0);
    // Closed before TMPDIR is put back, so the device spends its whole life with the test's
    // folder.
    EXPECT_EQ(Simple(id_, MCI_CLOSE), 0u);
    if (saved) ::setenv("TMPDIR", previous.c_str(), 1);
    else ::unsetenv("TMPDIR");
}

TEST_F(SequencerTest, RmiFileIsTheSameSong) {
    const std::string rmi = dir_.File("a song.rmi");
    ASSERT_TRUE(seqtest::WriteBytes(rmi, seqtest::AsRmi(TheSong().bytes)));
    ASSERT_EQ(Open(rmi, &id_), 0u);
    EXPECT_EQ(Status(id_, MCI_STATUS_LENGTH), kLengthMs);
    const auto start = Clock::now();
    // Plays 300 ms from the middle of the song, and must stop at 1300 and not run on to the end.
    ASSERT_EQ(Play(id_, MCI_WAIT | MCI_FROM | MCI_TO, 0, 1000, 1300), 0u);
    EXPECT_GE(MsSince(start), 290);
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), 1300u);
}

TEST_F(SequencerTest, RefusesFilesItCannotPlayAndAMissingSoundFont) {
    const std::string text = dir_.File("notes.mid");
    std::ofstream(text) << "these are not notes at all, only words\n";
    const seqtest::Bytes& good = TheSong().bytes;
    const std::string cut = dir_.File("cut.mid");
    // Without its last 7 bytes the file still begins as a proper MIDI file, but its last chunk
    // claims more than is there.
    ASSERT_TRUE(seqtest::WriteBytes(cut, seqtest::Bytes(good.begin(), good.end() - 7)));
    const std::string notAFont = dir_.File("font.sf2");
    // Begins with RIFF as a SoundFont does but names another form, so looking at the first four
    // bytes alone would not turn it down.
    std::ofstream(notAFont) << "RIFF    WAVE";

    const struct {
        const char* what;
        std::string element;
        std::string soundFont;
        MCIERROR expected;
    } cases[] = {
        {"a missing file", dir_.File("none.mid"), "", MCIERR_FILE_NOT_FOUND},
        {"text", text, "", MCIERR_INVALID_FILE},
        {"a file cut short", cut, "", MCIERR_INVALID_FILE},
        {"a missing SoundFont", mid_, dir_.File("none.sf2"), MCIERR_SEQ_NOSOUNDFONT},
        {"a SoundFont that is none", mid_, notAFont, MCIERR_SEQ_NOSOUNDFONT},
    };
    for (const auto& c : cases) {
        // Changes one field of the current settings and keeps the others. The change outlasts the
        // turn, so the last case's font is still set after the loop.
        ServiceSettings s = GetServiceSettings();
        s.soundFont = c.soundFont;
        SetServiceSettings(s);
        MCIDEVICEID id = 0;
        EXPECT_EQ(Open(c.element, &id), c.expected) << c.what;
        EXPECT_EQ(id, 0u) << c.what;
        char message[256] = {};
        // Each refusal must also have a text of some length for the user, not just a code.
        EXPECT_NE(mciGetErrorStringA(c.expected, message, sizeof message), 0) << c.what;
        EXPECT_GT(std::strlen(message), 10u) << c.what;
    }
    // The unusable font is still set here, yet the missing file name is what must be reported.
    EXPECT_EQ(Open("", &id_, "Sequencer"), MCIERR_FILENAME_REQUIRED);
    // None of the failed opens may leave a device behind.
    EXPECT_TRUE(OpenDevices().empty());

    // A SoundFont of one's own is taken from wherever it lies.
    const std::string own = dir_.File("my font.sf2");
    std::error_code ec;
    ASSERT_TRUE(std::filesystem::copy_file("/usr/share/sounds/sf2/default-GM.sf2", own, ec)) << ec.message();
    ServiceSettings s = GetServiceSettings();
    s.soundFont = own;
    SetServiceSettings(s);
    ASSERT_EQ(Open(mid_, &id_), 0u);
    EXPECT_EQ(Play(id_, MCI_WAIT | MCI_FROM | MCI_TO, 0, 0, 100), 0u);
}

// Songs within the file's caps that cost the synthesiser or the parser far
// more than their size: many tracks open in well under a second; a pile of
// notes at one moment is refused at once, with a text that says so.
seqtest::Bytes ManyTracks(int tracks) {
    seqtest::Bytes out, header;
    seqtest::PutBe(header, 1, 2);
    // The count has two bytes in the header, so 65535 is the most tracks a file can declare.
    seqtest::PutBe(header, static_cast<std::uint32_t>(tracks), 2);
    seqtest::PutBe(header, 96, 2);
    seqtest::PutChunk(out, "MThd", header);
    for (int t = 0; t < tracks; ++t) {
        // Spreads the notes over 40 keys and 16 channels, with lengths from 1 to 96 ticks. Track
        // 100, for example, plays key 60 on channel 4 for 5 ticks.
        const unsigned char key = static_cast<unsigned char>(40 + t % 40), channel = static_cast<unsigned char>(t % 16);
        seqtest::Bytes track = {0x00, static_cast<unsigned char>(0x90 | channel), key, 80};
        seqtest::PutVlq(track, static_cast<std::uint32_t>(t % 96 + 1));
        track.insert(track.end(), {static_cast<unsigned char>(0x80 | channel), key, 0, 0x00, 0xFF, 0x2F, 0x00});
        seqtest::PutChunk(out, "MTrk", track);
    }
    return out;
}

seqtest::Bytes NotesAtOnce(std::uint32_t notes) {
    seqtest::Bytes out, header, track;
    seqtest::PutBe(header, 0, 2);
    seqtest::PutBe(header, 1, 2);
    seqtest::PutBe(header, 96, 2);
    seqtest::PutChunk(out, "MThd", header);
    // The notes take 3 bytes each, plus 1 for the only status byte and 4 for the ending: 3 x notes
    // + 5, so the buffer never has to grow.
    track.reserve(notes * 3 + 16);
    track.insert(track.end(), {0x00, 0x90, 60, 100});
    // Running status: the 0x90 of the first note holds for these too, so each is a zero delta, a
    // key and a velocity. All of them therefore start at tick 0.
    for (std::uint32_t n = 1; n < notes; ++n) track.insert(track.end(), {0x00, static_cast<unsigned char>(n % 128), 100});
    // 0x60 is 96 ticks, so the track ends one quarter after the pile of notes.
    track.insert(track.end(), {0x60, 0xFF, 0x2F, 0x00});
    seqtest::PutChunk(out, "MTrk", track);
    return out;
}

TEST_F(SequencerTest, SongsThatCostMoreThanTheirSizeOpenFastOrAreRefusedWithAReason) {
    const std::string tracks = dir_.File("tracks.mid"), pile = dir_.File("pile.mid");
    ASSERT_TRUE(seqtest::WriteBytes(tracks, ManyTracks(65535)));
    ASSERT_TRUE(seqtest::WriteBytes(pile, NotesAtOnce(3'900'000)));
    auto start = Clock::now();
    ASSERT_EQ(Open(tracks, &id_), 0u);
    EXPECT_LT(MsSince(start), support::Slack(900));
    EXPECT_EQ(Status(id_, MCI_STATUS_LENGTH), 500u);  // the longest track's end: 96 ticks, half a second
    EXPECT_EQ(Play(id_, MCI_WAIT | MCI_FROM | MCI_TO, 0, 0, 200), 0u);
    EXPECT_EQ(Simple(id_, MCI_CLOSE), 0u);
    // Forgets the closed device before the variable is used for an open that is expected to fail.
    id_ = 0;
    start = Clock::now();
    EXPECT_EQ(Open(pile, &id_), MCIERR_SEQ_TOODENSE);
    EXPECT_LT(MsSince(start), support::Slack(1500));
    char message[256] = {};
    ASSERT_NE(mciGetErrorStringA(MCIERR_SEQ_TOODENSE, message, sizeof message), 0);
    EXPECT_NE(std::string(message).find("notes at one time"), std::string::npos) << message;
    // Dense but within the bound: a quarter of a million at once open.
    ASSERT_TRUE(seqtest::WriteBytes(pile, NotesAtOnce(249'000)));
    start = Clock::now();
    ASSERT_EQ(Open(pile, &id_), 0u);
    EXPECT_LT(MsSince(start), support::Slack(3000));
}

}  // namespace
