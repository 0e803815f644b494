// Reads the pack and PES layer of an MPEG program stream and the picture
// headers of its first video stream.
#include "platform/mci/formats/ProgramStreamIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>

namespace mci {

namespace {

// A sequence header's frame_rate_code, as pictures per second.
bool FrameRate(int code, int& n, int& d) {
    static constexpr int kRates[][2] = {{0, 1},     {24000, 1001}, {24, 1}, {25, 1},       {30000, 1001},
                                        {30, 1},    {50, 1},       {60000, 1001}, {60, 1}};
    if (code <= 0 || code > 8) return false;
    n = kRates[code][0];
    d = kRates[code][1];
    return true;
}

// The 33 bits of a PTS or SCR laid out with marker bits in five bytes.
std::int64_t Timestamp(const std::uint8_t* b) {
    return (static_cast<std::int64_t>((b[0] >> 1) & 7) << 30) | (static_cast<std::int64_t>(b[1]) << 22) |
           (static_cast<std::int64_t>(b[2] >> 1) << 15) | (static_cast<std::int64_t>(b[3]) << 7) | (b[4] >> 1);
}

constexpr std::int64_t kWrap = std::int64_t{1} << 33;

// Keeps a 33-bit clock rising across its wrap.
class Unwrapper {
public:
    std::int64_t operator()(std::int64_t raw) {
        std::int64_t t = raw + base_;
        if (last_ >= 0 && t < last_ - kWrap / 2) {
            base_ += kWrap;
            t += kWrap;
        } else if (last_ >= 0 && t > last_ + kWrap / 2 && base_ >= kWrap) {
            t -= kWrap;  // a late stamp from before the wrap
            return t;
        }
        last_ = t;
        return t;
    }

private:
    std::int64_t base_ = 0;
    std::int64_t last_ = -1;
};

// How many bytes of header follow each start code the scanner reads.
int HeaderBytes(std::uint8_t code) {
    switch (code) {
    case 0x00: return 2;  // picture: temporal reference, coding type
    case 0xB3: return 4;  // sequence: size, aspect ratio, frame rate
    case 0xB5: return 6;  // extension: sequence or picture coding
    case 0xB8: return 4;  // group of pictures
    default: return -1;
    }
}

}  // namespace

void PictureScanner::Reset() { *this = PictureScanner(); }

void PictureScanner::Feed(const std::uint8_t* data, std::size_t size, std::int64_t pts, std::vector<Picture>& out) {
    prevPts_ = pesPts_;
    prevPtsUsed_ = pesPtsUsed_;
    prevStart_ = pesStart_;
    pesPts_ = pts;
    pesStart_ = fed_;
    pesPtsUsed_ = false;
    for (std::size_t i = 0; i < size; ++i, ++fed_) {
        const std::uint8_t b = data[i];
        if (headerBytes_ >= 0) {
            header_[headerBytes_++] = b;
            if (headerBytes_ == HeaderBytes(code_)) {
                headerBytes_ = -1;
                Header(out);
            }
        }
        window_ = (window_ << 8) | b;
        if ((window_ & 0xFFFFFF00u) == 0x00000100u) StartCode(b, fed_ - 3, out);
    }
}

void PictureScanner::Flush(std::vector<Picture>& out) {
    if (picturePending_) Emit(out);
}

void PictureScanner::StartCode(std::uint8_t code, std::uint64_t at, std::vector<Picture>& out) {
    // A header cut short by the next start code is no header.
    headerBytes_ = -1;
    if (picturePending_ && code != 0xB5) Emit(out);
    if (code == 0xB3 || code == 0xB8) {
        if (!entry_) entryAt_ = at;
        entry_ = true;
        entrySeen_ = true;
        gop_ = gop_ || code == 0xB8;
    }
    if (HeaderBytes(code) > 0) {
        code_ = code;
        codeAt_ = at;
        headerBytes_ = 0;
    }
}

void PictureScanner::Header(std::vector<Picture>& out) {
    const std::uint8_t* h = header_;
    switch (code_) {
    case 0x00: {
        if (picturePending_) Emit(out);
        Picture p;
        p.esOffset = codeAt_;
        p.temporalReference = (h[0] << 2) | (h[1] >> 6);
        p.type = (h[1] >> 3) & 7;
        p.entry = entry_;
        p.gop = gop_;
        p.entryOffset = entry_ ? entryAt_ : codeAt_;
        p.afterEntry = entrySeen_;
        // The stamp of a PES is its first picture's: the first whose
        // headers (a sequence or GOP header before it belongs to it) begin
        // in its payload, which may be the packet before this one.
        if (p.entryOffset >= pesStart_) {
            if (pesPts_ >= 0 && !pesPtsUsed_) {
                p.hasPts = true;
                p.pts = pesPts_;
                p.stampPes = pesStart_;
                pesPtsUsed_ = true;
            }
        } else if (prevPts_ >= 0 && !prevPtsUsed_) {
            p.hasPts = true;
            p.pts = prevPts_;
            p.stampPes = prevStart_;
            prevPtsUsed_ = true;
        }
        entry_ = gop_ = false;
        pending_ = p;
        picturePending_ = true;
        break;
    }
    case 0xB3:
        if (FrameRate(h[3] & 0x0F, rateN_, rateD_)) {
            sequence_.rateN = rateN_;
            sequence_.rateD = rateD_;
        }
        break;
    case 0xB5: {
        const int id = h[0] >> 4;
        if (id == 1 && rateN_ > 0) {
            // Sequence extension: MPEG-2's frame rate scale.
            sequence_.rateN = rateN_ * (((h[5] >> 5) & 3) + 1);
            sequence_.rateD = rateD_ * ((h[5] & 0x1F) + 1);
        } else if (id == 8 && picturePending_) {
            // Picture coding extension: a field picture's pair shares its
            // temporal reference and is the same frame.
            const int structure = h[2] & 3;
            if (structure != 3) {
                if (lastFieldRef_ == pending_.temporalReference) {
                    pending_.secondField = true;
                    lastFieldRef_ = -1;
                } else {
                    lastFieldRef_ = pending_.temporalReference;
                }
            } else {
                lastFieldRef_ = -1;
            }
            Emit(out);
        }
        break;
    }
    default:
        break;
    }
}

void PictureScanner::Emit(std::vector<Picture>& out) {
    picturePending_ = false;
    out.push_back(pending_);
}

std::int64_t ProgramStreamIndex::End() const {
    if (display.empty() || rateN <= 0) return 0;
    return display.back() + std::llround(Period());
}

int ProgramStreamIndex::FindStamped(std::int64_t pesPts) const {
    // Stamps pass the demuxer rounded to nanoseconds: within a tick.
    auto it = std::lower_bound(stamped.begin(), stamped.end(), std::make_pair(pesPts - 1, -1));
    if (it == stamped.end() || it->first > pesPts + 1) return -1;
    return it->second;
}

int ProgramStreamIndex::EntryFor(std::int64_t pts) const {
    // The last group, in decode order, whose first picture shows at or
    // before `pts`: pictures of the next group that show before its own
    // first one (open groups' leading B pictures) are decoded after it.
    // `pts` may lie anywhere within its picture's time; a tick either way
    // is the rounding of times converted to nanoseconds and back.
    int best = 0;
    for (int g : groups)
        if (pictures[static_cast<std::size_t>(g)].pts <= pts + 1) best = g;
    return best;
}

namespace {

// Reads a file forward through a window that can hold a whole PES packet.
class Window {
public:
    explicit Window(std::FILE* f) : file_(f) {}
    // At least `n` bytes from the current offset are held; false at the end.
    bool Ensure(std::size_t n) {
        if (held_ - at_ >= n) return true;
        if (eof_) return false;
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(at_));
        base_ += at_;
        held_ -= at_;
        at_ = 0;
        const std::size_t want = std::max<std::size_t>(n, kChunk);
        buffer_.resize(want);
        while (held_ < n && !eof_) {
            const std::size_t got = std::fread(buffer_.data() + held_, 1, want - held_, file_);
            if (got == 0) eof_ = true;
            held_ += got;
        }
        buffer_.resize(held_);
        return held_ - at_ >= n;
    }
    const std::uint8_t* Here() const { return buffer_.data() + at_; }
    std::uint64_t Offset() const { return base_ + at_; }
    void Skip(std::size_t n) { at_ = std::min(held_, at_ + n); }

private:
    static constexpr std::size_t kChunk = 1 << 20;
    std::FILE* file_;
    std::vector<std::uint8_t> buffer_;
    std::size_t at_ = 0, held_ = 0;
    std::uint64_t base_ = 0;
    bool eof_ = false;
};

struct PesStart {
    std::uint64_t es;    // scanner offset of its payload's first byte
    std::uint64_t pack;  // the pack it came in
    std::int64_t scr;    // to seek to for it (see Picture::entryScr)
};

}  // namespace

ProgramStreamIndex ReadProgramStreamIndex(const std::string& path, const IndexLimits& limits) {
    ProgramStreamIndex index;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return index;
    const auto started = std::chrono::steady_clock::now();
    Window w(file.get());
    PictureScanner scanner;
    std::vector<PictureScanner::Picture> found;
    std::deque<PesStart> starts;  // of the video PES packets whose pictures are not all found yet
    std::uint64_t pack = 0;
    std::int64_t scr = 0;        // of the pack being read, as read
    std::int64_t packScr = 0;    // unwrapped
    std::int64_t scrBefore = 0;  // of the last pack before with an earlier one
    bool packSeen = false;
    Unwrapper unwrapPts, unwrapScr;
    struct Raw {
        PictureScanner::Picture picture;
        std::uint64_t pack;
        std::int64_t scr;
    };
    std::vector<Raw> raw;
    bool bounded = true;
    std::uint64_t sinceCheck = 0;

    auto place = [&](std::vector<PictureScanner::Picture>& pictures) {
        for (const PictureScanner::Picture& p : pictures) {
            // A stream cut at its start shows nothing before its first
            // sequence or GOP header.
            if (p.secondField || !p.afterEntry) continue;
            // The pack where its entry header (or the picture itself) starts.
            while (starts.size() > 1 && starts[1].es <= p.entryOffset) starts.pop_front();
            Raw r{p, starts.empty() ? 0 : starts.front().pack, starts.empty() ? 0 : starts.front().scr};
            raw.push_back(r);
        }
        pictures.clear();
    };

    for (;;) {
        if (w.Offset() >= limits.maxBytes || raw.size() >= limits.maxPictures) {
            bounded = false;
            break;
        }
        if ((sinceCheck += 1) % 4096 == 0 && (std::chrono::steady_clock::now() - started > limits.budget ||
                                               (limits.cancel && limits.cancel->load()))) {
            bounded = false;
            break;
        }
        if (!w.Ensure(4)) break;
        const std::uint8_t* b = w.Here();
        if (b[0] != 0 || b[1] != 0 || b[2] != 1 || b[3] < 0xB9) {
            // Between packets: resynchronise on the next start code.
            if (!packSeen && w.Offset() > (1u << 16)) return index;  // no program stream
            w.Skip(1);
            continue;
        }
        const std::uint8_t id = b[3];
        if (id == 0xB9) {  // program end
            w.Skip(4);
            continue;
        }
        if (id == 0xBA) {
            if (!w.Ensure(12)) break;
            b = w.Here();
            std::size_t size = 0;
            if ((b[4] & 0xC0) == 0x40) {  // MPEG-2
                if (!w.Ensure(14)) break;
                b = w.Here();
                scr = (static_cast<std::int64_t>((b[4] >> 3) & 7) << 30) | (static_cast<std::int64_t>(b[4] & 3) << 28) |
                      (static_cast<std::int64_t>(b[5]) << 20) | (static_cast<std::int64_t>((b[6] >> 3) & 0x1F) << 15) |
                      (static_cast<std::int64_t>(b[6] & 3) << 13) | (static_cast<std::int64_t>(b[7]) << 5) | (b[8] >> 3);
                size = 14 + (b[13] & 7);
            } else if ((b[4] & 0xF0) == 0x20) {  // MPEG-1
                scr = Timestamp(b + 4);
                size = 12;
            } else {
                w.Skip(4);
                continue;
            }
            const std::int64_t next = unwrapScr(scr);
            if (next > packScr) scrBefore = packScr;
            packScr = next;
            pack = w.Offset();
            packSeen = true;
            w.Skip(size);
            continue;
        }
        // Every other stream id is a packet with a length.
        if (!w.Ensure(6)) break;
        b = w.Here();
        const std::size_t total = 6 + ((static_cast<std::size_t>(b[4]) << 8) | b[5]);
        const bool video = id >= 0xE0 && id <= 0xEF && (index.videoStream < 0 || id == index.videoStream);
        if (!video) {
            if (!w.Ensure(total)) break;
            w.Skip(total);
            continue;
        }
        if (!w.Ensure(total)) break;
        b = w.Here();
        index.videoStream = id;
        std::size_t p = 6;
        std::int64_t pts = -1;
        if (total > 8 && (b[6] & 0xC0) == 0x80) {  // MPEG-2 PES header
            const std::uint8_t flags = b[7];
            const std::size_t headerEnd = 9 + b[8];
            if ((flags & 0x80) && headerEnd >= 14 && headerEnd <= total) pts = Timestamp(b + 9);
            p = headerEnd;
        } else {  // MPEG-1
            while (p < total && b[p] == 0xFF && p < 6 + 16) ++p;
            if (p < total && (b[p] & 0xC0) == 0x40) p += 2;
            if (p < total && (b[p] & 0xF0) == 0x20) {
                if (p + 5 <= total) pts = Timestamp(b + p);
                p += 5;
            } else if (p < total && (b[p] & 0xF0) == 0x30) {
                if (p + 10 <= total) pts = Timestamp(b + p);
                p += 10;
            } else if (p < total && b[p] == 0x0F) {
                p += 1;
            }
        }
        if (p > total) p = total;
        if (pts >= 0) pts = unwrapPts(pts);
        if (pts >= 0 && index.firstStamp < 0) index.firstStamp = pts;
        starts.push_back({scanner.Fed(), pack, scrBefore});
        scanner.Feed(b + p, total - p, pts, found);
        place(found);
        w.Skip(total);
    }
    scanner.Flush(found);
    place(found);
    index.complete = bounded;
    index.rateN = scanner.LastSequence().rateN;
    index.rateD = scanner.LastSequence().rateD;
    if (raw.empty() || index.rateN <= 0) return index;

    // Times: a group's pictures count their temporal references from its
    // start; any picture the file stamps gives the group's base, and a
    // group without one follows the one before.
    const double period = index.Period();
    struct Group {
        std::size_t begin, end;
        int maxRef = -1;
        bool stamped = false;
        double base = 0;
    };
    std::vector<Group> groups;
    for (std::size_t g = 0; g < raw.size();) {
        Group group{g, g + 1};
        while (group.end < raw.size() && !raw[group.end].picture.gop) ++group.end;
        for (std::size_t i = group.begin; i < group.end; ++i) {
            const PictureScanner::Picture& sp = raw[i].picture;
            group.maxRef = std::max(group.maxRef, sp.temporalReference);
            if (!group.stamped && sp.hasPts) {
                group.base = static_cast<double>(sp.pts) - sp.temporalReference * period;
                group.stamped = true;
            }
        }
        groups.push_back(group);
        g = group.end;
    }
    const auto firstStamped = std::find_if(groups.begin(), groups.end(), [](const Group& g) { return g.stamped; });
    if (firstStamped == groups.end()) return index;  // nothing in the file tells a time
    for (auto it = firstStamped + 1; it != groups.end(); ++it)
        if (!it->stamped) it->base = (it - 1)->base + ((it - 1)->maxRef + 1) * period;
    for (auto it = firstStamped; it != groups.begin(); --it)
        (it - 1)->base = it->base - ((it - 1)->maxRef + 1) * period;
    for (const Group& group : groups) {
        index.groups.push_back(static_cast<int>(index.pictures.size()));
        for (std::size_t i = group.begin; i < group.end; ++i) {
            const PictureScanner::Picture& sp = raw[i].picture;
            ProgramStreamIndex::Picture pic;
            pic.pts = sp.hasPts ? sp.pts : std::llround(group.base + sp.temporalReference * period);
            pic.hasPts = sp.hasPts;
            pic.pesPts = sp.pts;
            pic.stampOffset = static_cast<std::uint32_t>(std::min<std::uint64_t>(sp.esOffset - sp.stampPes, UINT32_MAX));
            // A picture's entry is its group's.
            pic.entryPack = raw[group.begin].pack;
            pic.entryScr = raw[group.begin].scr;
            index.pictures.push_back(pic);
        }
    }
    for (std::size_t i = 0; i < index.pictures.size(); ++i) {
        index.display.push_back(index.pictures[i].pts);
        if (index.pictures[i].hasPts) index.stamped.emplace_back(index.pictures[i].pesPts, static_cast<int>(i));
    }
    std::sort(index.display.begin(), index.display.end());
    std::sort(index.stamped.begin(), index.stamped.end());
    return index;
}

}  // namespace mci
