// The timing of a standard MIDI file (.mid, or .rmi with the file inside a
// RIFF "RMID" container): its division, tempo map and length, and the
// conversions between ticks and time. Reading walks every event of every
// track, so a damaged file is refused before it reaches the synthesiser.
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

private:
    struct Tempo {
        std::int64_t tick = 0;
        std::int64_t ns = 0;             // time at that tick
        std::int64_t nsPerTickNum = 0;   // ns per tick = num / den
        std::int64_t nsPerTickDen = 1;
    };
    Result ReadTrack(const unsigned char* p, std::size_t size, std::vector<std::pair<std::int64_t, std::uint32_t>>& tempos,
                     std::string& error);

    int ticksPerQuarter_ = 0;
    std::int64_t endTick_ = 0;
    std::vector<Tempo> tempo_;  // rising ticks; the first at tick 0
};

}  // namespace mci
