// Timing of MIDI files: the tempo map, SMPTE timing, the RIFF container,
// and the refusal of files that are not MIDI or are damaged.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>

#include "platform/mci/formats/MidiFile.h"
#include "tests/mci/SequencerMedia.h"
#include "tests/support/MediaFiles.h"

using namespace mci;
using namespace seqtest;

namespace {

constexpr std::int64_t kMs = 1000000;

TEST(SequencerMidiFile, TempoChangesShapeTheTimeline) {
    // Two beats at 120 a minute, then three at 240, then one at 60.
    const Song song = MakeSong(96, {{2, 500000}, {3, 250000}, {1, 1000000}});
    MidiFile file;
    std::string error;
    ASSERT_EQ(file.Parse(song.bytes, error), MidiFile::Result::Ok) << error;
    EXPECT_EQ(file.TicksPerQuarter(), 96);
    EXPECT_EQ(file.EndTick(), 6 * 96);
    EXPECT_EQ(file.DurationNs(), song.lengthUs * 1000);

    const struct {
        std::int64_t tick, ns;
    } points[] = {{0, 0}, {96, 500 * kMs}, {192, 1000 * kMs}, {240, 1125 * kMs}, {480, 1750 * kMs}, {528, 2250 * kMs}};
    for (const auto& p : points) {
        EXPECT_EQ(file.TicksToNs(p.tick), p.ns) << p.tick;
        EXPECT_EQ(file.NsToTicks(p.ns), p.tick) << p.tick;
    }
    // Between ticks, time belongs to the tick before; every tick comes back.
    EXPECT_EQ(file.NsToTicks(1125 * kMs - 1), 239);
    for (std::int64_t t = 0; t <= file.EndTick(); ++t) ASSERT_EQ(file.NsToTicks(file.TicksToNs(t)), t);
}

TEST(SequencerMidiFile, SteadyTempoCopyKeepsEveryTime) {
    const Song song = MakeSong(96, {{2, 500000}, {3, 250000}, {1, 1000000}});
    MidiFile file, copy;
    std::string error;
    ASSERT_EQ(file.Parse(song.bytes, error), MidiFile::Result::Ok) << error;
    ASSERT_EQ(copy.Parse(file.WithSteadyTempo(), error), MidiFile::Result::Ok) << error;
    EXPECT_EQ(copy.TicksPerQuarter(), 10000);
    EXPECT_EQ(copy.DurationNs(), file.DurationNs());
    for (std::int64_t tick : {1, 96, 240, 480, 529})  // a tick is a tenth of a millisecond
        EXPECT_EQ(copy.TicksToNs(tick), tick * 100000) << tick;
    ASSERT_EQ(copy.Parse(file.WithSteadyTempo(20 * kMs), error), MidiFile::Result::Ok) << error;
    EXPECT_EQ(copy.DurationNs(), file.DurationNs() + 20 * kMs);

    // A pause longer than a delta time can hold in the copy's fine ticks
    // (2^28 tenths of a millisecond, 7.5 hours): 2^28 ticks of 130 µs.
    Bytes track = {0x00, 0x90, 60, 100};
    PutVlq(track, 0x0FFFFFFF);
    track.insert(track.end(), {0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00});
    Bytes smf, header;
    PutBe(header, 0, 2);
    PutBe(header, 1, 2);
    PutBe(header, 3840, 2);
    PutChunk(smf, "MThd", header);
    PutChunk(smf, "MTrk", track);
    ASSERT_EQ(file.Parse(smf, error), MidiFile::Result::Ok) << error;
    ASSERT_EQ(copy.Parse(file.WithSteadyTempo(), error), MidiFile::Result::Ok) << error;
    EXPECT_EQ(copy.DurationNs() / kMs, file.DurationNs() / kMs);
}

TEST(SequencerMidiFile, SmpteTimingAndTheRiffContainer) {
    // 25 frames a second, 40 ticks a frame: a thousand ticks a second.
    Bytes track;
    PutVlq(track, 1500);
    track.insert(track.end(), {0x90, 60, 100});
    PutVlq(track, 250);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    Bytes smf;
    Bytes header;
    PutBe(header, 0, 2);
    PutBe(header, 1, 2);
    header.insert(header.end(), {0xE7, 40});  // -25, 40
    PutChunk(smf, "MThd", header);
    PutChunk(smf, "MTrk", track);

    MidiFile file;
    std::string error;
    ASSERT_EQ(file.Parse(smf, error), MidiFile::Result::Ok) << error;
    EXPECT_EQ(file.TicksPerQuarter(), 0);
    EXPECT_EQ(file.DurationNs(), 1750 * kMs);

    ASSERT_EQ(file.Parse(AsRmi(smf), error), MidiFile::Result::Ok) << error;
    EXPECT_EQ(file.DurationNs(), 1750 * kMs);
}

TEST(SequencerMidiFile, FilesThatAreNotMidiOrAreDamagedAreRefused) {
    const Bytes good = MakeSong(96, {{2, 500000}}).bytes;
    auto with = [&](std::size_t at, std::initializer_list<unsigned char> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    // Offsets: header chunk 0..13, tempo track chunk from 14 (events from
    // 22: delta 0, FF 51 03 and the tempo).
    const struct {
        const char* what;
        Bytes bytes;
        MidiFile::Result result;
        const char* error;
    } cases[] = {
        {"a WAVE file", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0}, MidiFile::Result::NotMidi,
         "not a standard MIDI file"},
        {"text", Bytes(40, 'x'), MidiFile::Result::NotMidi, "not a standard MIDI file"},
        {"cut short", Bytes(good.begin(), good.end() - 5), MidiFile::Result::Damaged,
         "a chunk runs past the end of the file"},
        {"a missing track", with(10, {0, 3}), MidiFile::Result::Damaged, "the file holds fewer tracks"},
        {"zero ticks per quarter", with(12, {0, 0}), MidiFile::Result::Damaged, "the header gives zero ticks"},
        {"a short tempo event", with(25, {0x02}), MidiFile::Result::Damaged,
         "track 1: a tempo event is not three bytes long"},
        {"a delta time of five bytes", with(22, {0x81, 0x81, 0x81, 0x81, 0x01}), MidiFile::Result::Damaged,
         "track 1: a delta time is cut short or too long"},
        {"a data byte first", with(22, {0x00, 0x40, 0x40}), MidiFile::Result::Damaged,
         "track 1: a data byte without a status"},
        {"an RMID without data", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'R', 'M', 'I', 'D'}, MidiFile::Result::Damaged,
         "the RIFF file holds no MIDI data"},
    };
    for (const auto& c : cases) {
        MidiFile file;
        std::string error;
        EXPECT_EQ(file.Parse(c.bytes, error), c.result) << c.what;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
    }
}

// A header and `tracks` tracks, each made by `track`.
Bytes FileOf(unsigned tracks, unsigned division, const std::function<Bytes(unsigned)>& track) {
    Bytes out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    PutBe(out, tracks, 2);
    PutBe(out, division, 2);
    for (unsigned t = 0; t < tracks; ++t) PutChunk(out, "MTrk", track(t));
    return out;
}

// A slow tempo, one tick a quarter and waits of 2^28 - 1 ticks make a file
// of a few bytes that lasts for centuries: its steady-tempo copy would
// need megabytes a track and its times overflow. Such a song is refused;
// one of the same shape within a day is taken, and its copy stays small.
TEST(SequencerMidiFile, SongsLongerThanADayAreRefusedAndTheCopyFollowsTheEvents) {
    auto slowTrack = [](std::uint32_t waits) {
        return [waits](unsigned t) {
            Bytes b;
            if (t == 0) b = {0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF};  // 16.8 s a quarter
            for (std::uint32_t i = 0; i < waits; ++i) {
                PutVlq(b, 0x0FFFFFFF);
                b.insert(b.end(), {0x90, 0x40, 0x40});
            }
            b.insert(b.end(), {0x00, 0xFF, 0x2F, 0x00});
            return b;
        };
    };
    const struct {
        const char* what;
        Bytes bytes;
    } refused[] = {
        {"one wait of 2^28 ticks", FileOf(1, 1, slowTrack(1))},
        {"a hundred tracks of such waits", FileOf(100, 1, slowTrack(1))},
        {"a time past 2^63 ns", FileOf(1, 1, slowTrack(2100))},
    };
    for (const auto& c : refused) {
        MidiFile file;
        std::string error;
        EXPECT_EQ(file.Parse(c.bytes, error), MidiFile::Result::Damaged) << c.what;
        EXPECT_EQ(error, "the song lasts longer than a day") << c.what;
        EXPECT_EQ(file.DurationNs(), 0) << c.what;
    }

    // 5,000 tracks, each one note 23 hours in: a long wait on every track.
    const std::int64_t at = 23LL * 3600 * 1000;  // ms; 1000 ticks a quarter at 1 s a quarter
    const Bytes late = FileOf(5000, 1000, [&](unsigned t) {
        Bytes b;
        if (t == 0) b = {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40};
        PutVlq(b, static_cast<std::uint32_t>(at));
        b.insert(b.end(), {0x90, 0x40, 0x40, 0x00, 0xFF, 0x2F, 0x00});
        return b;
    });
    MidiFile file;
    std::string error;
    ASSERT_EQ(file.Parse(late, error), MidiFile::Result::Ok) << error;
    EXPECT_EQ(file.DurationNs(), at * kMs);
    // Each track: its chunk header, four waits of 28 bits with their empty
    // text events, the note and the end.
    EXPECT_LT(file.WithSteadyTempo(20 * kMs).size(), late.size() * 3);
}

TEST(SequencerMidiFile, TheNumberOfEventsIsCapped) {
    // A note and then running status only: two bytes an event, `delta`
    // ticks apart.
    auto track = [](std::size_t events, unsigned char delta) {
        return [events, delta](unsigned) {
            Bytes b = {0x00, 0xC0, 0x01};
            for (std::size_t i = 1; i < events; ++i) b.insert(b.end(), {delta, 0x01});
            b.insert(b.end(), {0x00, 0xFF, 0x2F, 0x00});
            return b;
        };
    };
    MidiFile file;
    std::string error;
    EXPECT_EQ(file.Parse(FileOf(2, 96, track(MidiFile::kMaxEvents / 2, 1)), error), MidiFile::Result::Ok) << error;
    EXPECT_EQ(file.Parse(FileOf(2, 96, track(MidiFile::kMaxEvents / 2 + 1, 1)), error), MidiFile::Result::Damaged);
    EXPECT_EQ(error, "track 2: the file holds too many events");

    // Fewer, but too many in one second of the song: the synthesiser would
    // take far longer than a second over them.
    const std::size_t half = MidiFile::kMaxEventsPerSecond / 2;
    EXPECT_EQ(file.Parse(FileOf(2, 96, track(half, 0)), error), MidiFile::Result::Ok) << error;
    EXPECT_EQ(file.Parse(FileOf(2, 96, track(half + 1, 0)), error), MidiFile::Result::TooDense);
    EXPECT_EQ(error, "more than " + std::to_string(MidiFile::kMaxEventsPerSecond) +
                         " events sound within second 0 of the song");
}

// The bytes the process has read so far, from the kernel's count.
std::int64_t BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

TEST(SequencerMidiFile, LoadChecksTheFileBeforeReadingIt) {
    support::TempDir dir;
    auto sparse = [&](const std::string& name, const Bytes& head, off_t size) {
        const std::string path = dir.File(name);
        EXPECT_TRUE(WriteBytes(path, head));
        EXPECT_EQ(::truncate(path.c_str(), size), 0);
        return path;
    };
    const Bytes header = MakeSong(96, {{2, 500000}}).bytes;
    const struct {
        const char* what;
        std::string path;
        MidiFile::Result result;
        const char* error;
    } cases[] = {
        {"3 GB that are not MIDI", sparse("big.mid", Bytes(16, 'x'), 3LL << 30), MidiFile::Result::NotMidi,
         "not a standard MIDI file"},
        {"a MIDI header on 100 MB", sparse("huge.mid", header, 100 << 20), MidiFile::Result::Damaged,
         "the file is too large to be a song"},
        {"a folder", dir.Path(), MidiFile::Result::NotMidi, " is not a regular file"},
    };
    for (const auto& c : cases) {
        const std::int64_t before = BytesRead();
        MidiFile file;
        std::string error;
        EXPECT_EQ(file.Load(c.path, error), c.result) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_LT(BytesRead() - before, 1 << 20) << c.what << ": the file was read";
    }

    // A FIFO is refused at once, not waited on for a writer.
    const std::string fifo = dir.File("song.mid");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto load = std::async(std::launch::async, [&] {
        MidiFile file;
        std::string error;
        return std::make_pair(file.Load(fifo, error), error);
    });
    if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "Load blocked on a FIFO";
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // lets the open return
        load.wait();
        ::close(fd);
    }
    const auto [result, error] = load.get();
    EXPECT_EQ(result, MidiFile::Result::NotMidi);
    EXPECT_NE(error.find(" is not a regular file"), std::string::npos) << error;
}

}  // namespace
