// A standard MIDI file (.mid, or .rmi with the file inside a RIFF "RMID"
// container): its division, tempo map and length, the conversions between
// ticks and time, and the same song written with one unchanging tempo.
// Reading walks every event of every track, so a damaged file is refused
// before it reaches the synthesiser. What a file may hold is capped far
// above any real song (its size, its events, its length in time), so that
// the memory a song takes follows from what it holds, never from the
// values of its ticks and tempos.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mci {

class MidiFile {
public:
    // TooDense: a valid file that sounds more events in one second than the
    // synthesiser can render in a second (its open would stall on them).
    enum class Result { Ok, NotMidi, Damaged, TooDense };

    static constexpr std::uint64_t kMaxFileBytes = 64u << 20;
    static constexpr std::size_t kMaxEvents = 4'000'000;
    // A day: a song's length, with the tail of the steady-tempo copy.
    static constexpr std::int64_t kMaxDurationNs = 24LL * 3600 * 1000000000;
    // Events in any one second of the song (counted by whole seconds): a
    // real song has a few thousand at most.
    static constexpr std::size_t kMaxEventsPerSecond = 250'000;

    Result Parse(const std::vector<unsigned char>& bytes, std::string& error);
    // Reads a regular file only (never a FIFO or a device, which could
    // block), checking the header before the rest is read.
    Result Load(const std::string& path, std::string& error);

    // Ticks per quarter note; 0 for a file timed in SMPTE frames.
    int TicksPerQuarter() const { return ticksPerQuarter_; }
    // The end of the longest track.
    std::int64_t EndTick() const { return endTick_; }
    std::int64_t DurationNs() const { return TicksToNs(endTick_); }

    std::int64_t TicksToNs(std::int64_t ticks) const;
    // The tick sounding at `ns` (rounded down).
    std::int64_t NsToTicks(std::int64_t ns) const;

    // The song as a file of one track with every event of every track, in
    // the order of their times (the tracks' own order among equal times),
    // each at its own time to a tenth of a millisecond, under one tempo set
    // at the start: what GStreamer's MIDI parser times right (it times
    // every tick by the latest tempo it has seen), and reads in time linear
    // in the events (it keeps its tracks in a list that it walks to the end
    // for each one). Meta events other than the end of the track are left
    // out; running status is written out in full. The track ends `tailNs`
    // after the end of the song's longest.
    std::vector<unsigned char> WithSteadyTempo(std::int64_t tailNs = 0) const;

private:
    struct Tempo {
        std::int64_t tick = 0;
        std::int64_t ns = 0;             // time at that tick
        std::int64_t nsPerTickNum = 0;   // ns per tick = num / den
        std::int64_t nsPerTickDen = 1;
    };
    // A channel message with its status byte, or a system exclusive
    // message: F0 or F7 and its data, without the length; its bytes are
    // `size` bytes at `at` in data_.
    struct Event {
        std::int64_t tick = 0;
        std::uint32_t at = 0;
        std::uint32_t size = 0;
    };
    struct Track {
        std::vector<Event> events;
        std::int64_t end = 0;
    };
    Result ReadTrack(const unsigned char* p, std::size_t size, std::vector<std::pair<std::int64_t, std::uint32_t>>& tempos,
                     Track& track, std::string& error);

    int ticksPerQuarter_ = 0;
    std::int64_t endTick_ = 0;
    std::vector<Tempo> tempo_;  // rising ticks; the first at tick 0
    std::vector<Track> tracks_;
    std::vector<unsigned char> data_;  // the bytes of every event
    std::size_t events_ = 0;
};

}  // namespace mci
