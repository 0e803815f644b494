// WAVE headers; see WavHeader.h.
#include "platform/mci/formats/WavHeader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mci {

namespace {

// Finds the audio data of a WAVE file, plain RIFF or 64-bit RF64, and notes its layout, offset and
// length without reading the samples. ReadWavHeader checks the opening tags and then steps from
// chunk to chunk by their sizes until it meets "data". The format chunk, and in RF64 the "ds64"
// chunk with the true length, must come before that, as the walk ends there.
std::uint32_t Le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint64_t Le64(const unsigned char* p) { return Le32(p) | (std::uint64_t(Le32(p + 4)) << 32); }
unsigned Le16(const unsigned char* p) { return unsigned(p[0]) | (unsigned(p[1]) << 8); }

// Reads at a given offset without using the file position, so chunks can be looked at in any
// order. False on an error or when the file ends early.
bool ReadAt(int fd, std::uint64_t at, unsigned char* p, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        at += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::uint64_t WavHeader::Frames() const {
    if (coding != Coding::ImaAdpcm && coding != Coding::MsAdpcm) return Blocks();
    std::uint64_t frames = Blocks() * samplesPerBlock;
    // A block cut short (the file is) still holds the samples of its
    // header and of its whole groups of four-bit samples.
    const std::uint64_t rest = dataBytes % bytesPerFrame;
    if (coding == Coding::ImaAdpcm && rest >= 4u * channels)
        frames += std::min<std::uint64_t>(samplesPerBlock, 1 + (rest - 4u * channels) / (4u * channels) * 8);
    else if (coding == Coding::MsAdpcm && rest >= 7u * channels)
        frames += std::min<std::uint64_t>(samplesPerBlock, 2 + (rest - 7u * channels) * 2 / channels);
    // The last block may hold fewer samples than it has room for; its
    // count says so. A count beyond the data is that of a file cut short.
    if (factFrames >= 0) frames = std::min<std::uint64_t>(frames, static_cast<std::uint64_t>(factFrames));
    return frames;
}

namespace {

// The codings by their format tag.
WavHeader::Coding CodingOf(unsigned tag, unsigned bits) {
    switch (tag) {
    case 0x0001: return bits == 8 || bits == 16 || bits == 24 || bits == 32 ? WavHeader::Coding::Pcm : WavHeader::Coding::Other;
    case 0x0003: return bits == 32 || bits == 64 ? WavHeader::Coding::Float : WavHeader::Coding::Other;
    case 0x0006: return bits == 8 ? WavHeader::Coding::ALaw : WavHeader::Coding::Other;
    case 0x0007: return bits == 8 ? WavHeader::Coding::MuLaw : WavHeader::Coding::Other;
    case 0x0011: return bits == 4 ? WavHeader::Coding::ImaAdpcm : WavHeader::Coding::Other;
    case 0x0002: return bits == 4 ? WavHeader::Coding::MsAdpcm : WavHeader::Coding::Other;
    default: return WavHeader::Coding::Other;
    }
}

// Reads the body of a "fmt " chunk of `size` bytes into `header`; false
// when it is no format.
bool ReadFormat(const unsigned char* fmt, std::uint32_t size, WavHeader& header) {
    unsigned tag = Le16(fmt);
    header.channels = Le16(fmt + 2);
    header.rate = Le32(fmt + 4);
    header.bytesPerFrame = Le16(fmt + 12);
    header.bitsPerSample = Le16(fmt + 14);
    header.validBits = header.bitsPerSample;
    if (size >= 18) {
        const unsigned extraSize = std::min<unsigned>(Le16(fmt + 16), size - 18);
        header.extra.assign(fmt + 18, fmt + 18 + extraSize);
    }
    const std::vector<unsigned char>& x = header.extra;
    if (tag == 0xFFFE) {
        // WAVE_FORMAT_EXTENSIBLE: valid bits, speakers, and the real tag
        // as the first two bytes of its subformat's GUID.
        if (x.size() < 22) return false;
        if (Le16(x.data()) != 0) header.validBits = Le16(x.data());
        header.channelMask = Le32(x.data() + 2);
        tag = Le16(x.data() + 6);
    }
    header.formatTag = tag;
    if (header.channels == 0 || header.rate == 0 || header.bytesPerFrame == 0) return false;
    header.coding = CodingOf(tag, header.bitsPerSample);
    // The engine counts rates and channels in ints, and speakers in 64 bits.
    if (header.rate > 0x7FFFFFFFu || header.channels > 64) header.coding = WavHeader::Coding::Other;
    if (header.validBits == 0 || header.validBits > header.bitsPerSample) header.validBits = header.bitsPerSample;
    const unsigned ch = header.channels;
    switch (header.coding) {
    case WavHeader::Coding::Pcm:
    case WavHeader::Coding::Float:
    case WavHeader::Coding::MuLaw:
    case WavHeader::Coding::ALaw:
        // A frame is every channel's sample in its container, whole bytes.
        if (header.bitsPerSample % 8 != 0 || header.bytesPerFrame != ch * header.bitsPerSample / 8)
            header.coding = WavHeader::Coding::Other;
        break;
    case WavHeader::Coding::ImaAdpcm:
    case WavHeader::Coding::MsAdpcm: {
        // A block is a header per channel (4 bytes for IMA, 7 for MS, with
        // one and two samples) and then four-bit samples.
        const bool ima = header.coding == WavHeader::Coding::ImaAdpcm;
        const unsigned head = (ima ? 4 : 7) * ch;
        if (ch > 2 || header.bytesPerFrame <= head || (ima && header.bytesPerFrame % (4 * ch) != 0)) {
            header.coding = WavHeader::Coding::Other;
            break;
        }
        const unsigned room = ima ? (header.bytesPerFrame - head) * 2 / ch + 1 : (header.bytesPerFrame - head) * 2 / ch + 2;
        header.samplesPerBlock = x.size() >= 2 && Le16(x.data()) > 0 ? Le16(x.data()) : room;
        if (header.samplesPerBlock > room) header.coding = WavHeader::Coding::Other;
        break;
    }
    case WavHeader::Coding::Other:
        break;
    }
    return true;
}

}  // namespace

bool ReadWavHeader(const std::string& path, WavHeader& header) {
    header = WavHeader();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);

    unsigned char head[12];
    if (!ReadAt(fd, 0, head, sizeof head) || std::memcmp(head + 8, "WAVE", 4) != 0) return false;
    if (std::memcmp(head, "RF64", 4) == 0) header.rf64 = true;
    else if (std::memcmp(head, "RIFF", 4) != 0) return false;

    std::uint64_t rf64Data = 0;
    std::int64_t rf64Frames = -1;
    bool haveFormat = false;
    std::uint64_t at = 12;
    // The chunks before the data are few and small; a header that goes on
    // for longer than this is not one.
    for (int chunks = 0; chunks < 64 && at + 8 <= fileSize; ++chunks) {
        unsigned char chunk[8];
        if (!ReadAt(fd, at, chunk, sizeof chunk)) return false;
        const std::uint32_t size = Le32(chunk + 4);
        const std::uint64_t body = at + 8;
        if (std::memcmp(chunk, "ds64", 4) == 0 && header.rf64 && size >= 16) {
            unsigned char ds[24] = {};
            if (!ReadAt(fd, body, ds, size >= 24 ? 24 : 16)) return false;
            rf64Data = Le64(ds + 8);
            if (size >= 24) rf64Frames = static_cast<std::int64_t>(Le64(ds + 16) & 0x7FFFFFFFFFFFFFFFull);
        } else if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && !haveFormat) {
            // A format's extension is a few dozen bytes (MS ADPCM's table of
            // coefficients); more than this is no format.
            if (size > 4096) return false;
            std::vector<unsigned char> fmt(size);
            if (!ReadAt(fd, body, fmt.data(), size)) return false;
            haveFormat = ReadFormat(fmt.data(), size, header);
            if (!haveFormat) return false;
        } else if (std::memcmp(chunk, "fact", 4) == 0 && size >= 4) {
            unsigned char fact[4];
            if (!ReadAt(fd, body, fact, sizeof fact)) return false;
            header.factFrames = Le32(fact);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return false;
            header.dataOffset = body;
            const std::uint64_t rest = fileSize - std::min(fileSize, body);
            std::uint64_t declared = size;
            if (header.rf64 && size == 0xFFFFFFFFu) declared = rf64Data;
            else if (size == 0xFFFFFFFFu) declared = rest;
            header.dataBytes = std::min(declared, rest);
            // RF64 counts its samples in ds64, where "fact" cannot.
            if (header.rf64 && rf64Frames >= 0 && (header.factFrames < 0 || header.factFrames == 0xFFFFFFFF))
                header.factFrames = rf64Frames;
            return true;
        }
        // Chunks are padded to an even size: the byte after an odd one
        // belongs to no chunk.
        at = body + size + (size & 1);
    }
    return false;
}

}  // namespace mci
