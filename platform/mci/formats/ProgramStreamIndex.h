// The pictures of an MPEG program stream (.mpg, .mpeg, .vob), read from
// its pack and PES layer and its MPEG-1 or MPEG-2 video: for each picture,
// in the order it is decoded, its presentation time and the pack where the
// sequence or GOP header that it can be decoded from starts. The engine's
// demuxer seeks these streams by an estimate and its parser stamps
// pictures packed several to a PES with the times of their neighbours:
// this index is what the video device seeks and counts frames by instead.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mci {

// Finds the picture start codes of a video elementary stream fed to it in
// pieces (the payloads of its PES packets, as they come), and which of
// them a PES time stamp belongs to: the first picture whose start code
// begins in that packet's payload.
class PictureScanner {
public:
    struct Picture {
        std::uint64_t esOffset = 0;  // of its start code, in the bytes fed since Reset
        int temporalReference = 0;
        int type = 0;                // 1 I, 2 P, 3 B, 4 D
        bool hasPts = false;         // the PES it starts in carries its time stamp
        std::int64_t pts = 0;        // then that stamp, 90 kHz
        std::uint64_t stampPes = 0;  // and where that PES's payload starts (in the bytes fed)
        bool entry = false;          // a sequence or GOP header comes right before it
        bool gop = false;            // a GOP header does (its temporal references count from 0 there)
        bool secondField = false;    // the second field of a frame coded as two field pictures
        std::uint64_t entryOffset = 0;  // esOffset of that header's start code
        // Comes after a sequence or GOP header fed since Reset: before the
        // first one, a picture's own headers may have come before the bytes
        // fed, and the stamp of the packet it seems to start in is not its.
        bool afterEntry = false;
    };
    struct Sequence {
        int rateN = 0, rateD = 1;    // pictures per second, from the last sequence header
    };

    void Reset();
    // The payload of one PES packet; `pts` (90 kHz) or -1 when it carries none.
    // Pictures whose header is complete are appended to `out`.
    void Feed(const std::uint8_t* data, std::size_t size, std::int64_t pts, std::vector<Picture>& out);
    // The last picture, which no start code ends, at the end of the stream.
    void Flush(std::vector<Picture>& out);
    const Sequence& LastSequence() const { return sequence_; }
    std::uint64_t Fed() const { return fed_; }

private:
    void StartCode(std::uint8_t code, std::uint64_t at, std::vector<Picture>& out);
    void Header(std::vector<Picture>& out);
    void Emit(std::vector<Picture>& out);

    std::uint64_t fed_ = 0;
    std::uint32_t window_ = 0xFFFFFFFF;  // the last four bytes fed
    // The header being collected after a start code.
    std::uint8_t code_ = 0;
    std::uint64_t codeAt_ = 0;
    std::uint8_t header_[12] = {};
    int headerBytes_ = -1;               // -1: none being collected
    // Timing: the PES that the bytes now being fed came in.
    std::int64_t pesPts_ = -1;
    std::uint64_t pesStart_ = 0;
    bool pesPtsUsed_ = false;
    std::int64_t prevPts_ = -1;          // the packet before, for a start code across the two
    std::uint64_t prevStart_ = 0;
    bool prevPtsUsed_ = false;
    // A sequence or GOP header since the last picture.
    bool entry_ = false;
    bool gop_ = false;
    bool entrySeen_ = false;             // since Reset
    std::uint64_t entryAt_ = 0;
    bool picturePending_ = false;        // a picture waits for its coding extension
    Picture pending_;
    int lastFieldRef_ = -1;              // temporal reference of a first field awaiting its pair
    int rateN_ = 0, rateD_ = 1;          // the sequence header's own rate, before its extension
    Sequence sequence_;
};

struct ProgramStreamIndex {
    struct Picture {
        std::int64_t pts = 0;         // 90 kHz, unwrapped, from the file's own clock
        std::uint64_t entryPack = 0;  // file offset of the pack its entry point starts in
        // The system clock reference of the last pack before that one whose
        // reference is earlier (90 kHz): a seek to it lands before the entry
        // point, also where several packs carry the same reference.
        std::int64_t entryScr = 0;
        bool hasPts = false;          // the file stamps this picture itself
        std::int64_t pesPts = 0;      // then the stamp, which the demuxer passes on
        // and how far into the payload of the PES with that stamp its picture
        // header starts: a picture is known by it even where its first
        // headers came in the packet before.
        std::uint32_t stampOffset = 0;
    };
    std::vector<Picture> pictures;    // in decode order
    std::vector<std::int64_t> display;  // the pictures' times, sorted
    std::vector<int> groups;          // the first picture of each group of pictures
    std::vector<std::pair<std::int64_t, int>> stamped;  // (stamp, picture) of those the file stamps, sorted
    std::int64_t firstStamp = -1;     // of the first video PES that has one
    int rateN = 0, rateD = 1;
    int videoStream = -1;             // the PES stream id read (0xE0 to 0xEF)
    bool complete = false;            // read to the end, within the bounds

    bool Usable() const { return complete && !pictures.empty() && rateN > 0; }
    // One picture's duration, 90 kHz.
    double Period() const { return 90000.0 * rateD / rateN; }
    std::int64_t First() const { return display.empty() ? 0 : display.front(); }
    // Where the last picture ends.
    std::int64_t End() const;
    // The index (in decode order) of the picture the file stamps with `pesPts`
    // (as the demuxer passes it on, 90 kHz); -1 when none.
    int FindStamped(std::int64_t pesPts) const;
    // The first picture (in decode order) of the group that must be decoded
    // to show the picture at `pts`, or later ones.
    int EntryFor(std::int64_t pts) const;
};

// Bounds on reading a file that need not be what it says.
struct IndexLimits {
    std::uint64_t maxBytes = 64ull << 30;      // reads no further
    std::size_t maxPictures = 10'000'000;
    std::chrono::milliseconds budget{60'000};  // of reading
    const std::atomic<bool>* cancel = nullptr;  // set: the reading stops, incomplete
};

// Reads the program stream at `path` (its first video stream). The index
// is complete when the whole file was read within the limits; a file
// that is no program stream gives an empty index.
ProgramStreamIndex ReadProgramStreamIndex(const std::string& path, const IndexLimits& limits = {});

}  // namespace mci
