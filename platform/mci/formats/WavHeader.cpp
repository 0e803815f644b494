// WAVE headers; see WavHeader.h.
#include "platform/mci/formats/WavHeader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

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
    // The RIFF size in bytes 4 to 7 is not used; lengths are checked against the size of the file
    // itself.
    if (!ReadAt(fd, 0, head, sizeof head) || std::memcmp(head + 8, "WAVE", 4) != 0) return false;
    if (std::memcmp(head, "RF64", 4) == 0) header.rf64 = true;
    else if (std::memcmp(head, "RIFF", 4) != 0) return false;

    std::uint64_t rf64Data = 0;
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
            unsigned char ds[16];
            if (!ReadAt(fd, body, ds, sizeof ds)) return false;
            // The first eight bytes hold the size of the whole file, the next eight that of the
            // data.
            rf64Data = Le64(ds + 8);
        } else if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            unsigned char fmt[16];
            if (!ReadAt(fd, body, fmt, sizeof fmt)) return false;
            header.channels = Le16(fmt + 2);
            header.rate = Le32(fmt + 4);
            header.bytesPerFrame = Le16(fmt + 12);
            // A zero in any of the three fields leaves the format unusable, and the data chunk is
            // then refused.
            haveFormat = header.channels > 0 && header.rate > 0 && header.bytesPerFrame > 0;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return false;
            header.dataOffset = body;
            const std::uint64_t rest = fileSize - std::min(fileSize, body);
            std::uint64_t declared = size;
            // All ones means that the 32-bit field does not hold the length. RF64 has it in
            // "ds64"; in a plain RIFF file the data is taken to run to the end of the file.
            if (header.rf64 && size == 0xFFFFFFFFu) declared = rf64Data;
            else if (size == 0xFFFFFFFFu) declared = rest;
            // A declared length may exceed what is there: with data at 44 in a file of 1000 bytes,
            // a declared 2000 becomes 956.
            header.dataBytes = std::min(declared, rest);
            return true;
        }
        // The sum is made in 64 bits, so a huge size moves at past the end of the file and stops
        // the loop instead of wrapping round.
        at = body + size + (size & 1);  // chunks are padded to an even size
    }
    return false;
}

}  // namespace mci
