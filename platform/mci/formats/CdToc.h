// The table of contents of an audio CD and the time formats a CD speaks:
// TMSF (track, then minutes, seconds, frames into it), MSF (minutes,
// seconds, frames from the start of the disc) and milliseconds. Also the
// layout of a disc image: where each of its files lies on the disc.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/mciapi/Mci.h"
#include "platform/mci/formats/CueSheet.h"

namespace mci {

// Addresses count frames from the very start of the disc, MSF 00:00:00;
// the first track of a disc starts two seconds in, after the lead-in.
inline constexpr long kCdLeadIn = 2 * kCdFramesPerSecond;
// Every byte of the packed formats must hold its field.
inline constexpr long kCdMaxAddress = 100L * 60 * kCdFramesPerSecond - 1;  // 99:59:74

class CdToc {
public:
    std::vector<long> starts;  // start address of track 1, 2, ...
    long leadOut = 0;          // the address just past the last track

    int Tracks() const { return static_cast<int>(starts.size()); }
    long Start() const { return starts.empty() ? 0 : starts.front(); }
    long TrackStart(int track) const { return starts[static_cast<std::size_t>(track - 1)]; }
    long TrackLength(int track) const {
        return (track == Tracks() ? leadOut : TrackStart(track + 1)) - TrackStart(track);
    }
    // The track that holds `address`; the last one for the lead-out itself.
    int TrackAt(long address) const;

    // 1 to 99 tracks in rising order, each at least a frame long, all
    // within reach of the packed formats. False with the reason otherwise.
    bool Valid(std::string& why) const;

    // A position in `format` as an address on the disc: MCIERR_OUTOFRANGE
    // when it names no place between the first track and the lead-out,
    // MCIERR_BAD_TIME_FORMAT for a format a CD does not speak.
    MCIERROR Decode(DWORD format, DWORD value, long& address) const;
    // An address (Start() to leadOut) in `format`.
    DWORD EncodePosition(DWORD format, long address) const;
    // A duration in `format`. A duration belongs to no track, so in TMSF
    // it is given as MSF.
    static DWORD EncodeLength(DWORD format, long frames);

    static bool SupportsFormat(DWORD format) {
        return format == MCI_FORMAT_MILLISECONDS || format == MCI_FORMAT_MSF || format == MCI_FORMAT_TMSF;
    }
};

// One stretch of a disc image's audio: `count` frames of file `file`,
// starting `offset` frames into it, lying on the disc from `first`.
struct CdImagePiece {
    std::size_t file = 0;
    long first = 0;
    long count = 0;
    long offset = 0;
};

// Lays the sheet's files end to end after the lead-in (`fileFrames` holds
// the length of each file in whole frames) and fills in the table of
// contents and the pieces that the tracks cover, in disc order. The disc
// begins at track 1: audio before its INDEX 01 is not part of it. False,
// with the reason, when an index lies outside its file or the disc does
// not make a valid table of contents.
bool LayOutImage(const CueSheet& sheet, const std::vector<long>& fileFrames, CdToc& toc,
                 std::vector<CdImagePiece>& pieces, std::string& why);

}  // namespace mci
