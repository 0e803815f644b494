// A CD drive on Linux, through its device node (/dev/cdrom): whether it
// holds a disc, the table of contents of the disc's audio tracks, and the
// tray.
#pragma once

#include <string>

#include "platform/mciapi/Mci.h"
#include "platform/mci/formats/CdToc.h"

namespace mci {

class CdDrive {
public:
    explicit CdDrive(std::string device) : device_(std::move(device)) {}

    // Reads the audio tracks of the disc in the drive. MCIERR_DEVICE_NOT_READY
    // when the node is missing, is no CD drive or the drive is not ready,
    // MCIERR_CDA_NO_DISC when no disc is in (or the tray is open),
    // MCIERR_INVALID_FILE when the disc has no audio track to start with.
    MCIERROR ReadToc(CdToc& toc) const;
    // The drive can open its tray by itself.
    bool CanEject() const;
    // Opens or closes the tray.
    MCIERROR MoveTray(bool open) const;

    const std::string& Device() const { return device_; }

private:
    std::string device_;
};

}  // namespace mci
