// The cdaudio device; see CdAudioDriver.h.
#include "platform/mci/drivers/CdAudioDriver.h"

#include <gst/gst.h>

#include <filesystem>
#include <sys/stat.h>

#include "platform/mci/formats/CdDrive.h"
#include "platform/mci/formats/CueSheet.h"
#include "platform/mci/Settings.h"
#include "platform/mci/Waker.h"

namespace mci {

namespace {

// Presents an audio disc, either a cue-sheet image or a drive, as one timeline in nanoseconds
// whose zero is the table of contents' start. Open chooses the source; Load then fills the table
// and the pieces, or clears both on failure. Command turns most requests away while nothing is
// loaded and passes the rest to TransportCore, and the position and status methods convert between
// disc frames and the timeline. Opening the door empties the device, and closing it loads again.
std::int64_t FramesToNs(long frames) {
    return static_cast<std::int64_t>(
        gst_util_uint64_scale_round(static_cast<guint64>(frames), GST_SECOND, kCdFramesPerSecond));
}

// Whole frames in `ns`. The microsecond of slack takes a time made from a
// frame number back to that frame despite rounding.
long NsToFrames(std::int64_t ns) {
    if (ns < 0) return 0;
    // The scale rounds down. At 75 frames a second, frame 1 is 13,333,333 ns, which alone would
    // give frame 0; with the slack it gives 1.
    return static_cast<long>(gst_util_uint64_scale(static_cast<guint64>(ns) + 1000, kCdFramesPerSecond, GST_SECOND));
}

// A name under /dev/ counts without a look at the file system, so a missing drive is still handled
// as a drive. Elsewhere only a block device counts, also through a symbolic link, because stat
// follows links.
bool IsDeviceNode(const std::string& name) {
    struct stat st {};
    return name.starts_with("/dev/") || (::stat(name.c_str(), &st) == 0 && S_ISBLK(st.st_mode));
}

}  // namespace

CdAudioDriver::CdAudioDriver(DeviceContext& context)
    : TransportCore(context, MCI_DEVTYPE_CD_AUDIO, MCI_FORMAT_MSF, media_) {}

CdAudioDriver::~CdAudioDriver() = default;

MCIERROR CdAudioDriver::Open(const OpenRequest& request) {
    // Comes before any pipeline exists, because Wake() posts no message while there is no hidden
    // window.
    Waker::EnsureWindow();
    if (request.element.empty()) {
        fromSettings_ = true;
    } else if (IsDeviceNode(request.element)) {
        device_ = request.element;
    } else {
        image_ = request.element;
    }
    // The notice is given only once a disc is loaded; a failed load fails the open without one.
    if (const MCIERROR err = Load()) return err;
    notifier_.Immediate(request.flags, request.callback);
    return 0;
}

MCIERROR CdAudioDriver::Load() {
    if (fromSettings_) {
        // Read afresh each time, so that closing the door after changing
        // the settings loads the new disc.
        const ServiceSettings settings = GetServiceSettings();
        image_ = settings.cdImage;
        // An image takes precedence and blanks the device, because Capability and SetDoor treat
        // the source as a drive only when `image_` is empty.
        device_ = image_.empty() ? settings.cdDevice : std::string();
    }
    DropMedium();
    toc_ = CdToc();
    MCIERROR err;
    if (!image_.empty()) {
        err = LoadImage();
    } else if (!device_.empty()) {
        err = LoadDrive();
    } else {
        DebugLog("neither a CD drive nor a disc image is set");
        err = MCIERR_DEVICE_NOT_READY;
    }
    // A load can fail halfway, as when LoadDrive has read the table but the pipeline does not
    // open. Clearing both keeps a partly loaded disc from showing.
    if (err) {
        DropMedium();
        toc_ = CdToc();
    }
    return err;
}

// Works in three passes: measure every file in frames, let LayOutImage build the table and the
// layout from those counts, then add one piece per layout entry. Nothing is added to `media_`
// until every check has passed.
MCIERROR CdAudioDriver::LoadImage() {
    std::error_code ec;
    if (!std::filesystem::exists(image_, ec)) {
        DebugLog("the disc image " + image_ + " does not exist");
        return MCIERR_FILE_NOT_FOUND;
    }
    CueSheet sheet;
    std::string why;
    if (!LoadCueSheet(image_, sheet, why)) {
        DebugLog("disc image refused: " + why);
        return MCIERR_INVALID_FILE;
    }
    // Each file is measured by a probe that is closed before the next, so
    // that a sheet of many files never holds many pipelines at once.
    auto openFile = [](const CueSheet::File& file, std::unique_ptr<AudioPipeline>& pipeline) {
        pipeline = std::make_unique<AudioPipeline>();
        if (file.kind == CueSheet::FileKind::Decoded) return pipeline->OpenDecoded(file.path, kOpenTimeout);
        return pipeline->OpenRawCd(file.path, file.kind == CueSheet::FileKind::RawBig, kOpenTimeout);
    };
    std::vector<long> frames;
    for (const CueSheet::File& file : sheet.files) {
        std::unique_ptr<AudioPipeline> probe;
        long count = 0;
        MCIERROR err = openFile(file, probe);
        if (!err && file.kind == CueSheet::FileKind::Decoded) {
            const std::int64_t duration = probe->Duration();
            // A decoded file without a known length cannot be laid out. The count below is
            // computed even then, hence its clamp to 0 before the unsigned cast. A file of 2.99 s
            // gives 224.25, so 224 frames.
            if (duration <= 0) err = MCIERR_INVALID_FILE;
            // Whole frames only: the disc is made of frames.
            count = static_cast<long>(gst_util_uint64_scale(static_cast<guint64>(std::max<std::int64_t>(duration, 0)),
                                                            kCdFramesPerSecond, GST_SECOND));
        } else if (!err) {
            // Raw audio has a fixed number of bytes per frame, so the file size gives the length;
            // a partial frame at the end is dropped.
            count = static_cast<long>(std::filesystem::file_size(file.path, ec) / kCdBytesPerFrame);
        }
        if (err) {
            DebugLog("disc image " + image_ + ": cannot play " + file.path);
            return err;
        }
        frames.push_back(count);
    }
    std::vector<CdImagePiece> layout;
    if (!LayOutImage(sheet, frames, toc_, layout, why)) {
        DebugLog("disc image refused: " + image_ + ", " + why);
        return MCIERR_INVALID_FILE;
    }
    // Every file was measured above; each piece opens its file again when
    // the play reaches it (see PieceTimeline.h).
    const long base = toc_.Start();
    for (const CdImagePiece& p : layout) {
        PieceTimeline::Piece piece;
        // The closure holds copies because it runs after this function has returned and `sheet` is
        // gone.
        piece.open = [openFile, file = sheet.files[p.file], image = image_](std::unique_ptr<AudioPipeline>& pipeline) {
            const MCIERROR err = openFile(file, pipeline);
            if (err) DebugLog("disc image " + image + ": cannot play " + file.path);
            return err;
        };
        piece.start = FramesToNs(p.first - base);
        // The length is the difference of two rounded ends, so that adjoining pieces meet without
        // gap or overlap. One frame starting at frame 1 runs from 13,333,333 to 26,666,667 ns:
        // 13,333,334, not the 13,333,333 of a frame converted alone.
        piece.length = FramesToNs(p.first + p.count - base) - piece.start;
        piece.source = FramesToNs(p.offset);
        media_.Add(std::move(piece));
    }
    return 0;
}

MCIERROR CdAudioDriver::LoadDrive() {
    const CdDrive drive(device_);
    if (const MCIERROR err = drive.ReadToc(toc_)) return err;
    PieceTimeline::Piece piece;
    // The whole disc is a single piece, opened here and not on first play, so a drive that cannot
    // be opened fails the load.
    piece.pipeline = std::make_unique<AudioPipeline>();
    if (const MCIERROR err = piece.pipeline->OpenDrive(device_, kOpenTimeout)) return err;
    // The drive streams its audio tracks from the start of track 1.
    piece.length = FramesToNs(toc_.leadOut - toc_.Start());
    media_.Add(std::move(piece));
    return 0;
}

MCIERROR CdAudioDriver::Command(UINT command, DWORD flags, void* params) {
    if (!Loaded()) {
        // Without a disc only the device itself can be asked and changed.
        bool allowed = command == MCI_CLOSE || command == MCI_GETDEVCAPS || command == MCI_SET;
        if (command == MCI_STATUS) {
            const auto* p = static_cast<const MCI_STATUS_PARMS*>(params);
            // A null block is let through for TransportCore to answer. A question about a track is
            // refused even for these items, since there are no tracks without a disc.
            allowed = !p || (!(flags & MCI_TRACK) && (p->dwItem == MCI_STATUS_MODE || p->dwItem == MCI_STATUS_TIME_FORMAT ||
                                                      p->dwItem == kStatusMediaPresent || p->dwItem == kStatusReady));
        }
        if (!allowed) return MCIERR_CDA_NO_DISC;
    }
    return TransportCore::Command(command, flags, params);
}

MCIERROR CdAudioDriver::DecodePosition(DWORD value, std::int64_t& ns) const {
    long address = 0;
    if (const MCIERROR err = toc_.Decode(TimeFormat(), value, address)) return err;
    // Decode yields an address on the disc, while the timeline counts from the table's start. With
    // a start of 150, address 225 is 75 frames in, so 1,000,000,000 ns.
    ns = FramesToNs(address - toc_.Start());
    return 0;
}

DWORD CdAudioDriver::EncodePosition(std::int64_t ns) const {
    // Capped at the lead-out, so that a time past the end never names a place beyond the disc.
    return toc_.EncodePosition(TimeFormat(), std::min(toc_.leadOut, toc_.Start() + NsToFrames(ns)));
}

DWORD CdAudioDriver::EncodeLength(std::int64_t ns) const { return CdToc::EncodeLength(TimeFormat(), NsToFrames(ns)); }

MCIERROR CdAudioDriver::TrackStatus(DWORD item, DWORD track, DWORD_PTR& answer) const {
    if (track < 1 || track > static_cast<DWORD>(toc_.Tracks())) return MCIERR_OUTOFRANGE;
    const int t = static_cast<int>(track);
    // Any item other than the length is answered with the track's start.
    answer = item == MCI_STATUS_LENGTH ? CdToc::EncodeLength(TimeFormat(), toc_.TrackLength(t))
                                       : toc_.EncodePosition(TimeFormat(), toc_.TrackStart(t));
    return 0;
}

MCIERROR CdAudioDriver::ExtraStatus(DWORD item, DWORD_PTR& answer) const {
    switch (item) {
    case kStatusMediaPresent:
    case kStatusReady:
        answer = Loaded() ? 1 : 0;
        return 0;
    case kStatusCurrentTrack:
        // Worked out from the present position, so it holds while stopped or paused too.
        answer = static_cast<DWORD>(toc_.TrackAt(toc_.Start() + NsToFrames(CurrentNs())));
        return 0;
    default:
        return MCIERR_BAD_CONSTANT;
    }
}

bool CdAudioDriver::Capability(DWORD item, DWORD& answer) const {
    if (item != MCI_GETDEVCAPS_CAN_EJECT) return TransportCore::Capability(item, answer);
    // An image's door is the device's own; a drive's is the drive's.
    answer = image_.empty() && !device_.empty() ? (CdDrive(device_).CanEject() ? 1 : 0) : 1;
    return true;
}

MCIERROR CdAudioDriver::SetDoor(bool open) {
    const bool drive = image_.empty() && !device_.empty();
    if (open) {
        if (doorOpen_) return 0;
        if (drive) {
            // Asked before anything is stopped, so that a refusal leaves the playback and its
            // notice untouched.
            if (!CdDrive(device_).CanEject()) return MCIERR_UNSUPPORTED_FUNCTION;
            notifier_.Abort();
            Halt();
            // The pipeline lets go of the drive before the tray moves.
            DropMedium();
            if (const MCIERROR err = CdDrive(device_).MoveTray(true)) return err;
        } else {
            notifier_.Abort();
            Halt();
            DropMedium();
        }
        toc_ = CdToc();
        doorOpen_ = true;
        return 0;
    }
    // Closing a closed door leaves a loaded disc playing. With nothing loaded it goes on to Load,
    // which can pick up a disc inserted since.
    if (!doorOpen_ && Loaded()) return 0;
    if (drive && doorOpen_) {
        if (const MCIERROR err = CdDrive(device_).MoveTray(false)) return err;
    }
    // Cleared before loading, so that when no disc is found the close returns Load's error and
    // IdleMode reports not ready instead of open.
    doorOpen_ = false;
    return Load();
}

DWORD CdAudioDriver::IdleMode() const {
    if (doorOpen_) return MCI_MODE_OPEN;
    return Loaded() ? MCI_MODE_STOP : MCI_MODE_NOT_READY;
}

}  // namespace mci
