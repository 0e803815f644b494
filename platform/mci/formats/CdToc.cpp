// CD table of contents, time formats and image layout; see CdToc.h.
#include "platform/mci/formats/CdToc.h"

#include <algorithm>

namespace mci {

namespace {

constexpr long kFramesPerMinute = 60L * kCdFramesPerSecond;

DWORD PackMsf(long frames) {
    return MCI_MAKE_MSF(static_cast<DWORD>(frames / kFramesPerMinute),
                        static_cast<DWORD>(frames / kCdFramesPerSecond % 60),
                        static_cast<DWORD>(frames % kCdFramesPerSecond));
}

// m, s, f as given (m:s:f must be a valid time); false when not.
bool Frames(DWORD m, DWORD s, DWORD f, long& frames) {
    if (s > 59 || f >= static_cast<DWORD>(kCdFramesPerSecond)) return false;
    frames = static_cast<long>(m) * kFramesPerMinute + static_cast<long>(s) * kCdFramesPerSecond +
             static_cast<long>(f);
    return true;
}

}  // namespace

int CdToc::TrackAt(long address) const {
    // The last track whose start is at or before the address.
    const auto it = std::upper_bound(starts.begin(), starts.end(), address);
    if (it == starts.begin()) return 1;
    return static_cast<int>(it - starts.begin());
}

bool CdToc::Valid(std::string& why) const {
    if (starts.empty()) {
        why = "the disc has no track";
        return false;
    }
    if (starts.size() > 99) {
        why = "the disc has more than 99 tracks";
        return false;
    }
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const long end = i + 1 < starts.size() ? starts[i + 1] : leadOut;
        if (starts[i] < 0 || end <= starts[i]) {
            why = "track " + std::to_string(i + 1) + " is empty or out of order";
            return false;
        }
    }
    if (leadOut > kCdMaxAddress + 1) {
        why = "the disc is longer than 99:59:74";
        return false;
    }
    return true;
}

MCIERROR CdToc::Decode(DWORD format, DWORD value, long& address) const {
    long at = 0;
    switch (format) {
    case MCI_FORMAT_TMSF: {
        const DWORD track = MCI_TMSF_TRACK(value);
        long into = 0;
        if (track < 1 || track > static_cast<DWORD>(Tracks())) return MCIERR_OUTOFRANGE;
        if (!Frames(MCI_TMSF_MINUTE(value), MCI_TMSF_SECOND(value), MCI_TMSF_FRAME(value), into))
            return MCIERR_OUTOFRANGE;
        at = TrackStart(static_cast<int>(track)) + into;
        break;
    }
    case MCI_FORMAT_MSF:
        if (value > 0xFFFFFF) return MCIERR_OUTOFRANGE;
        if (!Frames(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF, at)) return MCIERR_OUTOFRANGE;
        break;
    case MCI_FORMAT_MILLISECONDS:
        // To the nearest frame: a position read in milliseconds (rounded
        // down from the frame) comes back to that same frame.
        at = static_cast<long>((static_cast<long long>(value) * kCdFramesPerSecond + 500) / 1000);
        break;
    default:
        return MCIERR_BAD_TIME_FORMAT;
    }
    if (at < Start() || at > leadOut) return MCIERR_OUTOFRANGE;
    address = at;
    return 0;
}

DWORD CdToc::EncodePosition(DWORD format, long address) const {
    switch (format) {
    case MCI_FORMAT_TMSF: {
        const int track = TrackAt(address);
        const DWORD into = PackMsf(address - TrackStart(track));
        return static_cast<DWORD>(track) | (into << 8);
    }
    case MCI_FORMAT_MSF:
        return PackMsf(address);
    default:
        return static_cast<DWORD>(static_cast<long long>(address) * 1000 / kCdFramesPerSecond);
    }
}

DWORD CdToc::EncodeLength(DWORD format, long frames) {
    if (format == MCI_FORMAT_TMSF || format == MCI_FORMAT_MSF) return PackMsf(frames);
    return static_cast<DWORD>(static_cast<long long>(frames) * 1000 / kCdFramesPerSecond);
}

bool LayOutImage(const CueSheet& sheet, const std::vector<long>& fileFrames, CdToc& toc,
                 std::vector<CdImagePiece>& pieces, std::string& why) {
    toc = CdToc();
    pieces.clear();
    if (fileFrames.size() != sheet.files.size() || sheet.tracks.empty()) {
        why = "the image has no audio";
        return false;
    }
    // Disc address of the start of each file, with the files end to end
    // after the lead-in.
    std::vector<long> fileStart(sheet.files.size());
    long next = kCdLeadIn;
    for (std::size_t i = 0; i < fileFrames.size(); ++i) {
        fileStart[i] = next;
        next += fileFrames[i];
        if (next > kCdMaxAddress + 1) {
            why = "the image is longer than 99:59:74";
            return false;
        }
    }
    for (const CueSheet::Track& t : sheet.tracks) {
        if (t.start >= fileFrames[t.file]) {
            why = "track " + std::to_string(t.number) + " starts past the end of " + sheet.files[t.file].path;
            return false;
        }
        toc.starts.push_back(fileStart[t.file] + t.start);
    }
    toc.leadOut = next;
    if (!toc.Valid(why)) return false;

    // The disc's audio runs from track 1 to the lead-out; each file gives
    // the part of it that lies in that range.
    const long discStart = toc.Start();
    for (std::size_t i = 0; i < fileFrames.size(); ++i) {
        const long first = std::max(fileStart[i], discStart);
        const long end = fileStart[i] + fileFrames[i];
        if (end <= first) continue;
        pieces.push_back(CdImagePiece{i, first, end - first, first - fileStart[i]});
    }
    return true;
}

}  // namespace mci
