// MPEG audio's first frame; see MpegAudioHeader.h.
#include "platform/mci/formats/MpegAudioHeader.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace mci {

namespace {

std::uint32_t Be32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// How far into a file its first frame may lie past the ID3v2 tag: some
// writers leave a few bytes of padding or junk.
constexpr std::size_t kSearch = 4096;

}  // namespace

bool ReadMpegAudioHeader(const std::string& path, MpegAudioHeader& header) {
    header = MpegAudioHeader();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    header.fileBytes = static_cast<std::uint64_t>(in.tellg());
    in.seekg(0);
    unsigned char id3[10];
    std::uint64_t at = 0;
    if (in.read(reinterpret_cast<char*>(id3), 10) && std::memcmp(id3, "ID3", 3) == 0) {
        // A synchsafe size, and a footer of ten more bytes when flagged.
        at = 10 + ((std::uint64_t(id3[6] & 0x7F) << 21) | (std::uint64_t(id3[7] & 0x7F) << 14) |
                   (std::uint64_t(id3[8] & 0x7F) << 7) | (id3[9] & 0x7F));
        if (id3[5] & 0x10) at += 10;
    }
    std::vector<unsigned char> b(kSearch + 200);
    in.clear();
    in.seekg(static_cast<std::streamoff>(at));
    in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    for (std::size_t i = 0; i + 4 <= got && i < kSearch; ++i) {
        const std::uint32_t h = Be32(&b[i]);
        if ((h & 0xFFE00000u) != 0xFFE00000u) continue;
        const unsigned version = (h >> 19) & 3;  // 0: 2.5, 2: 2, 3: 1
        const unsigned layerBits = (h >> 17) & 3;
        const unsigned bitrate = (h >> 12) & 15;
        const unsigned rateIndex = (h >> 10) & 3;
        if (version == 1 || layerBits == 0 || bitrate == 15 || rateIndex == 3) continue;
        static constexpr unsigned kRates[3] = {44100, 48000, 32000};
        header.rate = kRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
        header.layer = 4 - static_cast<int>(layerBits);
        const bool mpeg1 = version == 3;
        header.samplesPerFrame = header.layer == 1 ? 384 : header.layer == 2 || mpeg1 ? 1152 : 576;
        header.firstFrame = at + i;
        const bool mono = ((h >> 6) & 3) == 3;
        // Xing or Info after the side information; VBRI 32 bytes in.
        const std::size_t side = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
        const unsigned char* frame = &b[i];
        const std::size_t room = got - i;
        if (header.layer == 3 && room >= 4 + side + 8 &&
            (std::memcmp(frame + 4 + side, "Xing", 4) == 0 || std::memcmp(frame + 4 + side, "Info", 4) == 0)) {
            std::size_t p = 4 + side + 4;
            const std::uint32_t flags = Be32(frame + p);
            p += 4;
            auto take = [&](std::int64_t& into) {
                if (p + 4 > room) return;
                into = Be32(frame + p);
                p += 4;
            };
            if (flags & 1) take(header.frames);
            if (flags & 2) take(header.bytes);
            if (flags & 4) p += 100;  // the table of contents
            if (flags & 8) p += 4;    // the quality
            // The LAME tag: the encoder's name, 12 bytes of its settings,
            // then 12 bits of delay and 12 of padding.
            if (p + 24 <= room) {
                const unsigned char* tag = frame + p;
                const bool lame = std::memcmp(tag, "LAME", 4) == 0 || std::memcmp(tag, "Lavf", 4) == 0 ||
                                  std::memcmp(tag, "Lavc", 4) == 0 || std::memcmp(tag, "L3.9", 4) == 0 ||
                                  std::memcmp(tag, "GOGO", 4) == 0;
                if (lame) {
                    header.delay = (tag[21] << 4) | (tag[22] >> 4);
                    header.padding = ((tag[22] & 0x0F) << 8) | tag[23];
                }
            }
        } else if (room >= 4 + 32 + 18 && std::memcmp(frame + 4 + 32, "VBRI", 4) == 0) {
            const unsigned char* v = frame + 4 + 32;
            header.bytes = Be32(v + 10);
            header.frames = Be32(v + 14);
        }
        return true;
    }
    return false;
}

}  // namespace mci
