// Timing of MIDI files: the tempo map, SMPTE timing, the RIFF container,
// and the refusal of files that are not MIDI or are damaged.
#include <gtest/gtest.h>

#include "platform/mci/formats/MidiFile.h"
#include "tests/mci/SequencerMedia.h"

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

    // A pause longer than a delta time can hold in the copy's fine ticks.
    Bytes track = {0x00, 0x90, 60, 100};
    PutVlq(track, 0x0FFFFFFF);
    track.insert(track.end(), {0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00});
    Bytes smf, header;
    PutBe(header, 0, 2);
    PutBe(header, 1, 2);
    PutBe(header, 96, 2);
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

}  // namespace
