// Declared and held sizes of containers; see HeldShare.h.
#include "platform/mci/formats/HeldShare.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace mci {

namespace {

std::uint64_t Be(const unsigned char* p, int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

class Reader {
public:
    explicit Reader(const std::string& path) : in_(path, std::ios::binary) {
        if (in_) {
            in_.seekg(0, std::ios::end);
            size_ = static_cast<std::uint64_t>(in_.tellg());
        }
    }
    std::uint64_t Size() const { return size_; }
    bool At(std::uint64_t at, unsigned char* p, std::size_t n) {
        if (!in_ || at + n > size_) return false;
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(at));
        return static_cast<bool>(in_.read(reinterpret_cast<char*>(p), static_cast<std::streamsize>(n)));
    }

private:
    std::ifstream in_;
    std::uint64_t size_ = 0;
};

// ISO media (MP4, MOV, 3GP, M4A): the end of its last top-level box.
std::uint64_t IsoDeclared(Reader& r) {
    std::uint64_t at = 0;
    for (int boxes = 0; boxes < 4096 && at + 8 <= r.Size(); ++boxes) {
        unsigned char h[16];
        if (!r.At(at, h, 8)) return 0;
        std::uint64_t size = Be(h, 4);
        if (size == 1) {
            if (!r.At(at + 8, h + 8, 8)) return 0;
            size = Be(h + 8, 8);
        } else if (size == 0) {
            return 0;  // the last box runs to the end of the file, whatever it is
        }
        if (size < 8) return 0;
        if (at + size > r.Size()) return at + size;
        at += size;
    }
    return 0;
}

bool IsIso(Reader& r) {
    unsigned char h[8];
    if (!r.At(0, h, 8)) return false;
    static const char* const kFirst[] = {"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot"};
    for (const char* t : kFirst)
        if (std::memcmp(h + 4, t, 4) == 0) return true;
    return false;
}

// An EBML variable-length number at `at`; its length in `length`, its
// value with the marker bit gone; `unknown` when all its bits are set.
bool Vint(Reader& r, std::uint64_t at, int& length, std::uint64_t& value, bool& unknown, bool keepMarker) {
    unsigned char b[8];
    if (!r.At(at, b, 1) || b[0] == 0) return false;
    length = 1;
    while (!(b[0] & (0x80 >> (length - 1)))) ++length;
    if (!r.At(at, b, static_cast<std::size_t>(length))) return false;
    value = Be(b, length);
    const std::uint64_t marker = std::uint64_t(1) << (7 * length);
    if (!keepMarker) value &= marker - 1;
    unknown = !keepMarker && value == marker - 1;
    return true;
}

// Matroska and WebM: where its segment ends, when its size is stated.
std::uint64_t MatroskaDeclared(Reader& r) {
    std::uint64_t at = 0;
    for (int element = 0; element < 2; ++element) {
        int idLength = 0, sizeLength = 0;
        std::uint64_t id = 0, size = 0;
        bool unknown = false;
        if (!Vint(r, at, idLength, id, unknown, true) || !Vint(r, at + idLength, sizeLength, size, unknown, false))
            return 0;
        const std::uint64_t body = at + idLength + sizeLength;
        if (element == 0 && id != 0x1A45DFA3) return 0;
        if (element == 1) return id == 0x18538067 && !unknown ? body + size : 0;
        at = body + size;
    }
    return 0;
}

// RIFF (AVI and the rest): its size field, after the eight bytes before it.
std::uint64_t RiffDeclared(Reader& r) {
    unsigned char h[8];
    if (!r.At(0, h, 8) || std::memcmp(h, "RIFF", 4) != 0) return 0;
    const std::uint64_t size = h[4] | (h[5] << 8) | (h[6] << 16) | (std::uint64_t(h[7]) << 24);
    return size == 0xFFFFFFFFu ? 0 : 8 + size;
}

}  // namespace

double HeldShare(const std::string& path) {
    Reader r(path);
    if (r.Size() == 0) return 1.0;
    unsigned char head[4];
    if (!r.At(0, head, 4)) return 1.0;
    std::uint64_t declared = 0;
    if (std::memcmp(head, "RIFF", 4) == 0) declared = RiffDeclared(r);
    else if (Be(head, 4) == 0x1A45DFA3) declared = MatroskaDeclared(r);
    else if (IsIso(r)) declared = IsoDeclared(r);
    if (declared <= r.Size()) return 1.0;
    return static_cast<double>(r.Size()) / static_cast<double>(declared);
}

}  // namespace mci
