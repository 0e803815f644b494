// A standard MIDI file (.mid, or .rmi with the file inside a RIFF "RMID"
// container): its division, tempo map and length, the conversions between
// ticks and time, and the same song written with one unchanging tempo.
// Reading walks every event of every track, so a damaged file is refused
// before it reaches the synthesiser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mci {

class MidiFile {
public:
    enum class Result { Ok, NotMidi, Damaged };

    Result Parse(const std::vector<unsigned char>& bytes, std::string& error);
    Result Load(const std::string& path, std::string& error);

    // Ticks per quarter note; 0 for a file timed in SMPTE frames.
    int TicksPerQuarter() const { return ticksPerQuarter_; }
    // The end of the longest track.
    std::int64_t EndTick() const { return endTick_; }
    std::int64_t DurationNs() const { return TicksToNs(endTick_); }

    std::int64_t TicksToNs(std::int64_t ticks) const;
    // The tick sounding at `ns` (rounded down).
    std::int64_t NsToTicks(std::int64_t ns) const;

    // The song as a file of the same tracks and events, each at its own
    // time to a tenth of a millisecond, under one tempo set at the start:
    // what GStreamer's MIDI parser times right (it times every tick by the
    // latest tempo it has seen). Meta events other than the end of a track
    // are left out; running status is written out in full. Each track ends
    // `tailNs` later than in the song.
    std::vector<unsigned char> WithSteadyTempo(std::int64_t tailNs = 0) const;

private:
    struct Tempo {
        std::int64_t tick = 0;
        std::int64_t ns = 0;             // time at that tick
        std::int64_t nsPerTickNum = 0;   // ns per tick = num / den
        std::int64_t nsPerTickDen = 1;
    };
    // A channel message with its status byte, or a system exclusive
    // message: F0 or F7 and its data, without the length.
    struct Event {
        std::int64_t tick = 0;
        std::vector<unsigned char> bytes;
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
};

}  // namespace mci
