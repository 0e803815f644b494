// MIDI files that the sequencer tests write byte by byte: a song of
// sections, each some beats long at its own tempo, one note on every beat,
// so that its length follows from the tempo map alone.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace seqtest {

using Bytes = std::vector<unsigned char>;

struct Section {
    int beats;
    std::uint32_t usPerQuarter;
};

struct Song {
    Bytes bytes;
    int ticksPerQuarter = 0;
    int beats = 0;
    std::int64_t lengthUs = 0;  // the sum of beats x tempo over the sections
};

inline void PutVlq(Bytes& out, std::uint32_t v) {
    unsigned char groups[4];
    int n = 0;
    do {
        groups[n++] = v & 0x7F;
        v >>= 7;
    } while (v && n < 4);
    while (n-- > 0) out.push_back(static_cast<unsigned char>(groups[n] | (n ? 0x80 : 0)));
}

inline void PutBe(Bytes& out, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

inline void PutChunk(Bytes& out, const char* id, const Bytes& body) {
    out.insert(out.end(), id, id + 4);
    PutBe(out, static_cast<std::uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
}

// Format 1: a tempo track and a piano track. The piano track's notes use
// running status, as real files do.
inline Song MakeSong(int ticksPerQuarter, const std::vector<Section>& sections) {
    Song song;
    song.ticksPerQuarter = ticksPerQuarter;
    Bytes tempo;
    std::uint32_t pending = 0;  // ticks since the last event of the tempo track
    for (const Section& s : sections) {
        PutVlq(tempo, pending);
        tempo.insert(tempo.end(), {0xFF, 0x51, 0x03});
        PutBe(tempo, s.usPerQuarter, 3);
        pending = static_cast<std::uint32_t>(s.beats * ticksPerQuarter);
        song.beats += s.beats;
        song.lengthUs += static_cast<std::int64_t>(s.beats) * s.usPerQuarter;
    }
    PutVlq(tempo, pending);
    tempo.insert(tempo.end(), {0xFF, 0x2F, 0x00});

    Bytes piano = {0x00, 0xC0, 0x00};  // program: acoustic grand
    const std::uint32_t half = static_cast<std::uint32_t>(ticksPerQuarter / 2);
    for (int b = 0; b < song.beats; ++b) {
        const unsigned char key = static_cast<unsigned char>(60 + (b % 8));
        PutVlq(piano, b == 0 ? 0 : static_cast<std::uint32_t>(ticksPerQuarter) - half);
        if (b == 0) piano.push_back(0x90);
        piano.insert(piano.end(), {key, 100});
        PutVlq(piano, half);
        piano.insert(piano.end(), {key, 0});  // note on at velocity 0: off
    }
    PutVlq(piano, static_cast<std::uint32_t>(ticksPerQuarter) - half);
    piano.insert(piano.end(), {0xFF, 0x2F, 0x00});

    Bytes header;
    PutBe(header, 1, 2);
    PutBe(header, 2, 2);
    PutBe(header, static_cast<std::uint32_t>(ticksPerQuarter), 2);
    PutChunk(song.bytes, "MThd", header);
    PutChunk(song.bytes, "MTrk", tempo);
    PutChunk(song.bytes, "MTrk", piano);
    return song;
}

// The same song in a RIFF "RMID" container.
inline Bytes AsRmi(const Bytes& smf) {
    Bytes out = {'R', 'I', 'F', 'F'};
    const std::uint32_t size = static_cast<std::uint32_t>(4 + 8 + smf.size() + (smf.size() & 1));
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(size >> (8 * i)));
    out.insert(out.end(), {'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'});
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(smf.size() >> (8 * i)));
    out.insert(out.end(), smf.begin(), smf.end());
    if (smf.size() & 1) out.push_back(0);
    return out;
}

inline bool WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream o(path, std::ios::binary);
    o.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(o);
}

}  // namespace seqtest
