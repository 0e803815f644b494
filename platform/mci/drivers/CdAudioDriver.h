// The cdaudio device: the disc in the CD drive, which is either a disc
// image (a cue sheet with its audio files) or a real drive. Tracks, TMSF,
// MSF and milliseconds, play from/to across tracks, seek, and the door.
#pragma once

#include <string>

#include "platform/mci/formats/CdToc.h"
#include "platform/mci/DeviceConstants.h"
#include "platform/mci/transport/PieceTimeline.h"
#include "platform/mci/transport/TransportCore.h"

namespace mci {

class CdAudioDriver : private MediumOf<PieceTimeline>, public TransportCore {
public:
    explicit CdAudioDriver(DeviceContext& context);
    ~CdAudioDriver() override;

    // The open's element, when given, names the disc (a cue sheet, or a
    // drive's device node); otherwise the service settings do.
    MCIERROR Open(const OpenRequest& request) override;
    MCIERROR Command(UINT command, DWORD flags, void* params) override;

protected:
    bool SupportsFormat(DWORD format) const override { return CdToc::SupportsFormat(format); }
    MCIERROR DecodePosition(DWORD value, std::int64_t& ns) const override;
    DWORD EncodePosition(std::int64_t ns) const override;
    DWORD EncodeLength(std::int64_t ns) const override;
    int TrackCount() const override { return toc_.Tracks(); }
    MCIERROR TrackStatus(DWORD item, DWORD track, DWORD_PTR& answer) const override;
    MCIERROR ExtraStatus(DWORD item, DWORD_PTR& answer) const override;
    bool Capability(DWORD item, DWORD& answer) const override;
    MCIERROR SetDoor(bool open) override;
    DWORD IdleMode() const override;

private:
    // Reads the disc: its table of contents and the pipelines that play it.
    MCIERROR Load();
    MCIERROR LoadImage();
    MCIERROR LoadDrive();
    bool Loaded() const { return media_.Present(); }

    // media_ (MediumOf): the pipelines that play the medium
    bool fromSettings_ = false;  // the disc is the one the service settings name
    std::string image_;          // cue sheet, or empty for a drive
    std::string device_;         // the drive's node, for a drive
    CdToc toc_;
    bool doorOpen_ = false;
};

}  // namespace mci
