// Timing of standard MIDI files; see MidiFile.h.
#include "platform/mci/formats/MidiFile.h"

#include <algorithm>
#include <queue>
#include <cstdint>
#include <cstring>

#include "platform/mci/formats/ReadFile.h"

namespace mci {

namespace {

// Holds from tick 0 until the first tempo event; a file with no tempo event keeps it to the end.
constexpr std::uint32_t kDefaultTempo = 500000;  // µs per quarter note: 120 beats a minute

std::uint32_t Be32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
// RIFF chunk sizes are little-endian, while the numbers in the MIDI chunks themselves are
// big-endian, so both readers are needed.
std::uint32_t Le32(const unsigned char* p) {
    return p[0] | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
unsigned Be16(const unsigned char* p) { return (unsigned(p[0]) << 8) | p[1]; }

// A sum overflows only when both operands have the same sign, so the sign of b alone tells which
// limit to return.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum;
    return __builtin_add_overflow(a, b, &sum) ? (b > 0 ? INT64_MAX : INT64_MIN) : sum;
}

// A variable-length quantity of at most four bytes.
bool Vlq(const unsigned char* p, std::size_t size, std::size_t& i, std::uint32_t& value) {
    // Each byte gives seven bits, high group first, and a clear top bit ends the number: 81 48
    // gives (1 << 7) | 0x48 = 200. Four bytes carry 28 bits, so the largest value is 0x0FFFFFFF; a
    // fourth byte that still has its top bit set is refused. The index moves past the bytes read,
    // also on failure.
    value = 0;
    for (int n = 0; n < 4; ++n) {
        if (i >= size) return false;
        const unsigned char b = p[i++];
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

}  // namespace

// Walks one track chunk, keeping a running tick. Channel and system exclusive messages go to data_
// with an Event pointing at them, tempo events go to the list that Parse shares among all tracks,
// and other meta events are only stepped over. A track ends at its end-of-track event or, lacking
// one, where its chunk ends.
MidiFile::Result MidiFile::ReadTrack(const unsigned char* p, std::size_t size,
                                     std::vector<std::pair<std::int64_t, std::uint32_t>>& tempos, Track& track,
                                     std::string& error) {
    std::size_t i = 0;
    std::int64_t tick = 0;
    unsigned char running = 0;
    auto damaged = [&](const char* why) {
        error = why;
        return Result::Damaged;
    };
    while (i < size) {
        std::uint32_t delta = 0;
        if (!Vlq(p, size, i, delta)) return damaged("a delta time is cut short or too long");
        // Deltas are relative to the previous event of any kind, so those of events that are not
        // kept must be added too. With at most 28 bits a delta and the file size capped, the sum
        // stays far below the 64-bit limit.
        tick += delta;
        if (i >= size) return damaged("a track ends inside an event");
        const unsigned char b = p[i];
        if (b == 0xFF || b == 0xF0 || b == 0xF7) {
            // Meta and system exclusive events; both end running status.
            running = 0;
            ++i;
            unsigned char type = 0;
            if (b == 0xFF) {
                if (i >= size) return damaged("a meta event is cut short");
                type = p[i++];
            }
            std::uint32_t length = 0;
            // Comparing with what is left, rather than adding length to i, cannot wrap; i never
            // exceeds size here.
            if (!Vlq(p, size, i, length) || length > size - i) return damaged("an event runs past its track");
            if (b != 0xFF) {
                // The count runs over the whole file, not one track, and is checked before the
                // event is stored.
                if (++events_ > kMaxEvents) return damaged("the file holds too many events");
                Event ev;
                ev.tick = tick;
                // An offset rather than a pointer, because data_ moves as it grows. 32 bits are
                // enough: an event stored here takes no more bytes than it took in the file, since
                // a status byte restored from running status is matched by the delta time left
                // out, and Parse caps the file at kMaxFileBytes.
                ev.at = static_cast<std::uint32_t>(data_.size());
                ev.size = length + 1;
                data_.push_back(b);
                data_.insert(data_.end(), p + i, p + i + length);
                track.events.push_back(ev);
            }
            if (b == 0xFF && type == 0x51) {
                if (length != 3) return damaged("a tempo event is not three bytes long");
                // Microseconds per quarter note in three big-endian bytes: 07 A1 20 is 500,000.
                // Zero is refused because NsToTicks divides by the value made from it.
                const std::uint32_t us = (std::uint32_t(p[i]) << 16) | (std::uint32_t(p[i + 1]) << 8) | p[i + 2];
                if (us == 0) return damaged("a tempo of zero");
                tempos.emplace_back(tick, us);
            }
            i += length;
            if (b == 0xFF && type == 0x2F) break;  // end of track
            continue;
        }
        // Under running status the byte at i is already the first data byte, so i moves on only
        // when a new status byte was read. The status is stored with every event, which lets
        // WithSteadyTempo merge tracks without tracking running status.
        unsigned char status = running;
        if (b & 0x80) {
            if (b >= 0xF0) return damaged("a system message inside a track");
            status = b;
            running = b;
            ++i;
        } else if (!running) {
            return damaged("a data byte without a status");
        }
        // Program change (Cn) and channel pressure (Dn) carry one data byte; the other channel
        // messages carry two.
        const int data = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
        if (++events_ > kMaxEvents) return damaged("the file holds too many events");
        Event ev;
        ev.tick = tick;
        ev.at = static_cast<std::uint32_t>(data_.size());
        ev.size = static_cast<std::uint32_t>(data + 1);
        data_.push_back(status);
        for (int n = 0; n < data; ++n, ++i) {
            if (i >= size || (p[i] & 0x80)) return damaged("a channel message is cut short");
            data_.push_back(p[i]);
        }
        track.events.push_back(ev);
    }
    track.end = tick;
    // The song ends with its longest track, and the silence before an end-of-track event counts as
    // part of it.
    endTick_ = std::max(endTick_, tick);
    return Result::Ok;
}

// Checks the header, reads the tracks, builds the tempo map, then applies the limits on length and
// density. The order matters: the map needs the tempo events of all tracks, and both limits are
// measured through the map.
MidiFile::Result MidiFile::Parse(const std::vector<unsigned char>& bytes, std::string& error) {
    *this = MidiFile();
    const unsigned char* p = bytes.data();
    std::size_t size = bytes.size();
    if (size > kMaxFileBytes) {
        error = "the file is too large to be a song";
        return Result::Damaged;
    }

    if (size >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "RMID", 4) == 0) {
        // The standard file is the RIFF container's "data" chunk.
        std::size_t at = 12;
        bool found = false;
        while (at + 8 <= size) {
            const std::uint32_t length = Le32(p + at + 4);
            if (length > size - at - 8) break;
            if (std::memcmp(p + at, "data", 4) == 0) {
                p += at + 8;
                size = length;
                found = true;
                break;
            }
            // RIFF chunks are padded to an even length, and the pad byte is not counted in the
            // size: a chunk of 5 bytes moves on by 8 + 5 + 1 = 14.
            at += 8 + length + (length & 1);
        }
        if (!found) {
            error = "the RIFF file holds no MIDI data";
            return Result::Damaged;
        }
    }
    if (size < 14 || std::memcmp(p, "MThd", 4) != 0) {
        error = "not a standard MIDI file";
        return Result::NotMidi;
    }
    const std::uint32_t headerLength = Be32(p + 4);
    // A header longer than six bytes is accepted; the extra bytes are skipped when the chunk walk
    // starts at 8 + headerLength.
    if (headerLength < 6 || headerLength > size - 8) {
        error = "the header is cut short";
        return Result::Damaged;
    }
    const unsigned format = Be16(p + 8);
    const unsigned tracks = Be16(p + 10);
    const unsigned division = Be16(p + 12);
    if (format > 2 || tracks == 0) {
        error = "the header names no usable format or no track";
        return Result::Damaged;
    }
    Tempo first;
    if (division & 0x8000) {
        // SMPTE timing: a fixed number of ticks per frame of a frame rate.
        const int fps = -static_cast<signed char>(division >> 8);
        const unsigned perFrame = division & 0xFF;
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || perFrame == 0) {
            error = "the SMPTE timing is not valid";
            return Result::Damaged;
        }
        // 29 stands for 29.97 frames a second.
        first.nsPerTickNum = fps == 29 ? 1001LL * 1000000000LL : 1000000000LL;
        first.nsPerTickDen = fps == 29 ? 30000LL * perFrame : static_cast<std::int64_t>(fps) * perFrame;
    } else {
        if (division == 0) {
            error = "the header gives zero ticks per quarter note";
            return Result::Damaged;
        }
        // Stays 0 for SMPTE timing, which is how the code below knows to ignore tempo events.
        ticksPerQuarter_ = static_cast<int>(division);
        // The rate is kept as a fraction so that no rounding builds up over a long song: at 480
        // ticks a quarter, 500,000,000 / 480 is not a whole number of nanoseconds.
        first.nsPerTickNum = static_cast<std::int64_t>(kDefaultTempo) * 1000;
        first.nsPerTickDen = ticksPerQuarter_;
    }

    std::vector<std::pair<std::int64_t, std::uint32_t>> tempos;
    std::size_t at = 8 + headerLength;
    unsigned found = 0;
    while (at + 8 <= size) {
        const std::uint32_t length = Be32(p + at + 4);
        if (length > size - at - 8) {
            error = "a chunk runs past the end of the file";
            return Result::Damaged;
        }
        // Chunks of other kinds, and tracks beyond the number the header names, are stepped over.
        if (std::memcmp(p + at, "MTrk", 4) == 0 && found < tracks) {
            Track track;
            if (ReadTrack(p + at + 8, length, tempos, track, error) != Result::Ok) {
                error = "track " + std::to_string(found + 1) + ": " + error;
                return Result::Damaged;
            }
            tracks_.push_back(std::move(track));
            ++found;
        }
        at += 8 + length;
    }
    if (found < tracks) {
        error = "the file holds fewer tracks than its header names";
        return Result::Damaged;
    }

    // This entry at tick 0 must be in place before the loop, since TicksToNs finds each change's
    // time from the entries already there.
    tempo_.push_back(first);
    if (ticksPerQuarter_ > 0) {
        // The tempo events come track by track, so they need sorting by tick. A stable sort keeps
        // file order among equal ticks, and the last one then wins below.
        std::stable_sort(tempos.begin(), tempos.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [tick, us] : tempos) {
            Tempo t;
            t.tick = tick;
            // Found under the tempos before this one, so it must come before the push. At 480
            // ticks a quarter, a change at tick 960 under the default tempo gets 1,000,000,000 ns;
            // if it sets 250,000 µs, tick 1440 falls at 1,250,000,000 ns.
            t.ns = TicksToNs(tick);
            t.nsPerTickNum = static_cast<std::int64_t>(us) * 1000;
            t.nsPerTickDen = ticksPerQuarter_;
            if (tempo_.back().tick == tick) tempo_.back() = t;
            else tempo_.push_back(t);
        }
    }
    // Beyond a day a song is damaged, never meant; within it every time
    // the conversions and the copy work with fits easily.
    if (DurationNs() > kMaxDurationNs) {
        *this = MidiFile();
        error = "the song lasts longer than a day";
        return Result::Damaged;
    }
    // The synthesiser renders a pile of notes at one moment note by note,
    // stealing voices: a few million at once stall the open for many
    // seconds. Counted by the second of the song each event sounds in.
    if (events_ > kMaxEventsPerSecond) {
        // The length check above bounds this table to 86,401 entries. A song with no more events
        // in all than the limit for one second cannot break it and skips the count.
        std::vector<std::uint32_t> perSecond(static_cast<std::size_t>(DurationNs() / 1000000000 + 1), 0);
        for (const Track& track : tracks_)
            for (const Event& ev : track.events) {
                const std::size_t second = static_cast<std::size_t>(TicksToNs(ev.tick) / 1000000000);
                if (++perSecond[std::min(second, perSecond.size() - 1)] > kMaxEventsPerSecond) {
                    *this = MidiFile();
                    error = "more than " + std::to_string(kMaxEventsPerSecond) + " events sound within second " +
                            std::to_string(second) + " of the song";
                    return Result::TooDense;
                }
            }
    }
    return Result::Ok;
}

// Clears any earlier song first, so a failed load does not leave it in place.
MidiFile::Result MidiFile::Load(const std::string& path, std::string& error) {
    *this = MidiFile();
    ReadFile file(path);
    if (!file.Error().empty()) {
        error = file.Error();
        return Result::NotMidi;
    }
    const std::uint64_t size = file.Size();
    // The header first: a file that is no song is refused unread.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(size, 12)));
    if (!file.ReadAll(bytes.data(), bytes.size())) {
        error = "cannot read " + path;
        return Result::NotMidi;
    }
    const bool riff = bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
                      std::memcmp(bytes.data() + 8, "RMID", 4) == 0;
    if (!riff && (bytes.size() < 4 || std::memcmp(bytes.data(), "MThd", 4) != 0)) {
        error = "not a standard MIDI file";
        return Result::NotMidi;
    }
    // Checked before the buffer grows, so that an oversized file costs no memory.
    if (size > kMaxFileBytes) {
        error = "the file is too large to be a song";
        return Result::Damaged;
    }
    const std::size_t head = bytes.size();
    bytes.resize(static_cast<std::size_t>(size));
    // Continues after the bytes already read for the header check, so the two reads together fill
    // the buffer.
    if (!file.ReadAll(bytes.data() + head, bytes.size() - head)) {
        error = "cannot read " + path;
        return Result::Damaged;
    }
    return Parse(bytes, error);
}

std::int64_t MidiFile::TicksToNs(std::int64_t ticks) const {
    if (tempo_.empty() || ticks <= 0) return 0;
    // Finds the first tempo that starts after the tick; the one before it applies. That one exists
    // because the map starts at tick 0 and ticks is positive here.
    auto it = std::upper_bound(tempo_.begin(), tempo_.end(), ticks,
                               [](std::int64_t t, const Tempo& s) { return t < s.tick; });
    const Tempo& s = *(it - 1);
    // Rounded up, so that the tick of the time is the tick itself.
    const __int128 ns =
        s.ns + (static_cast<__int128>(ticks - s.tick) * s.nsPerTickNum + s.nsPerTickDen - 1) / s.nsPerTickDen;
    return ns > INT64_MAX ? INT64_MAX : static_cast<std::int64_t>(ns);
}

std::int64_t MidiFile::NsToTicks(std::int64_t ns) const {
    if (tempo_.empty() || ns <= 0) return 0;
    auto it = std::upper_bound(tempo_.begin(), tempo_.end(), ns,
                               [](std::int64_t t, const Tempo& s) { return t < s.ns; });
    const Tempo& s = *(it - 1);
    const __int128 ticks = s.tick + static_cast<__int128>(ns - s.ns) * s.nsPerTickDen / s.nsPerTickNum;
    return ticks > INT64_MAX ? INT64_MAX : static_cast<std::int64_t>(ticks);
}

std::vector<unsigned char> MidiFile::WithSteadyTempo(std::int64_t tailNs) const {
    // A quarter note a second in 10000 ticks: a tick is 0.1 ms.
    constexpr unsigned kTicks = 10000;
    constexpr std::int64_t kNsPerTick = 100000;
    // Rounds to the nearest tenth of a millisecond: 1,041,667 ns gives tick 10.
    auto at = [this](std::int64_t tick) { return SaturatingAdd(TicksToNs(tick), kNsPerTick / 2) / kNsPerTick; };
    // Collects seven-bit groups from the low end and writes them from the high end, with the top
    // bit set on all but the last: 200 becomes 81 48. Ten groups hold any 64-bit value.
    auto vlq = [](std::vector<unsigned char>& out, std::uint64_t v) {
        unsigned char groups[10];
        int n = 0;
        do {
            groups[n++] = v & 0x7F;
            v >>= 7;
        } while (v);
        while (n-- > 0) out.push_back(static_cast<unsigned char>(groups[n] | (n ? 0x80 : 0)));
    };
    auto be = [](std::vector<unsigned char>& out, std::uint32_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };

    std::vector<unsigned char> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
    be(out, kTicks, 2);
    std::vector<unsigned char> body = {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40};  // 1,000,000 µs a quarter
    std::int64_t previous = 0;
    // A delta time holds at most 28 bits; a longer pause is split by empty
    // text events.
    auto wait = [&](std::int64_t until) {
        std::int64_t delta = std::max<std::int64_t>(0, until - previous);
        // For a gap of 300,000,000 ticks, one filler takes 268,435,455 and leaves 31,564,545 for
        // the event itself. The caller must write an event right after this, as a delta time
        // cannot stand alone.
        for (; delta > 0x0FFFFFFF; delta -= 0x0FFFFFFF) {
            vlq(body, 0x0FFFFFFF);
            body.insert(body.end(), {0xFF, 0x01, 0x00});
        }
        vlq(body, static_cast<std::uint64_t>(delta));
        previous = std::max(previous, until);
    };
    // The tracks merged by time: each track's next event in a heap, the
    // earliest (then the lowest track) on top.
    struct Next {
        std::int64_t tick;
        std::size_t track, index;
        // The heap holds one entry per track at most, so events of the same track keep their order
        // even at equal ticks.
        bool operator>(const Next& o) const { return tick != o.tick ? tick > o.tick : track > o.track; }
    };
    std::priority_queue<Next, std::vector<Next>, std::greater<Next>> heap;
    std::int64_t end = 0;
    for (std::size_t t = 0; t < tracks_.size(); ++t) {
        // A track without events still counts here, as its end may be the latest.
        end = std::max(end, tracks_[t].end);
        if (!tracks_[t].events.empty()) heap.push(Next{tracks_[t].events[0].tick, t, 0});
    }
    while (!heap.empty()) {
        const Next n = heap.top();
        heap.pop();
        const Event& ev = tracks_[n.track].events[n.index];
        // Each delta is the difference of two rounded absolute times, so rounding errors do not
        // add up along the song.
        wait(at(ev.tick));
        const unsigned char* bytes = data_.data() + ev.at;
        body.push_back(bytes[0]);
        // ReadTrack dropped the length of a system exclusive message, so it is written again here;
        // ev.size also counts the status byte, hence the minus one.
        if (bytes[0] == 0xF0 || bytes[0] == 0xF7) vlq(body, ev.size - 1);
        body.insert(body.end(), bytes + 1, bytes + ev.size);
        if (n.index + 1 < tracks_[n.track].events.size())
            heap.push(Next{tracks_[n.track].events[n.index + 1].tick, n.track, n.index + 1});
    }
    wait(SaturatingAdd(SaturatingAdd(TicksToNs(end), tailNs), kNsPerTick / 2) / kNsPerTick);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    // The chunk's length comes before its data, which is why the body is built apart and appended
    // last.
    be(out, static_cast<std::uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace mci
