// A CD drive through the kernel's CD-ROM ioctls; see CdDrive.h.
#include "platform/mci/formats/CdDrive.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/mci/Settings.h"

namespace mci {

namespace {

// The frames between the end of the audio session and the data track of a
// disc with both (lead-out and lead-in of the second session).
constexpr long kSessionGap = 11400;

// Owns the descriptor of one open device node and closes it on every way out of the calling
// method. Copying is barred because two copies would close the same descriptor. A failed open
// leaves fd() negative, which callers must test first.
class Node {
public:
    explicit Node(const std::string& device) {
        // No blocking: a drive without a disc still opens, and is asked.
        fd_ = ::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) DebugLog("cannot open the CD drive " + device + ": " + std::strerror(errno));
    }
    ~Node() {
        if (fd_ >= 0) ::close(fd_);
    }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace

// Fills the table afresh. After an error it may hold some of the tracks, so it counts only when 0
// is returned.
MCIERROR CdDrive::ReadToc(CdToc& toc) const {
    toc = CdToc();
    Node node(device_);
    if (node.fd() < 0) return MCIERR_DEVICE_NOT_READY;

    const int status = ::ioctl(node.fd(), CDROM_DRIVE_STATUS, CDSL_CURRENT);
    if (status < 0) {
        DebugLog(device_ + " is not a CD drive: " + std::strerror(errno));
        return MCIERR_DEVICE_NOT_READY;
    }
    // A drive that cannot tell its state (CDS_NO_INFO) passes both tests, and the reads below
    // decide.
    if (status == CDS_NO_DISC || status == CDS_TRAY_OPEN) return MCIERR_CDA_NO_DISC;
    if (status == CDS_DRIVE_NOT_READY) return MCIERR_DEVICE_NOT_READY;

    cdrom_tochdr header{};
    if (::ioctl(node.fd(), CDROMREADTOCHDR, &header) < 0) {
        // Kept at once, because building and writing the log line may change errno.
        const int why = errno;
        DebugLog("cannot read the table of contents of " + device_ + ": " + std::strerror(why));
        return why == ENOMEDIUM ? MCIERR_CDA_NO_DISC : MCIERR_DEVICE_NOT_READY;
    }
    // Asks for one track's entry as a logical block address; CDROM_LEADOUT goes in as a track
    // number to get the end of the disc.
    auto entry = [&](int track, cdrom_tocentry& e) {
        e = cdrom_tocentry{};
        e.cdte_track = static_cast<__u8>(track);
        e.cdte_format = CDROM_LBA;
        return ::ioctl(node.fd(), CDROMREADTOCENTRY, &e) == 0;
    };
    cdrom_tocentry e{};
    bool dataFollows = false;
    for (int t = header.cdth_trk0; t <= header.cdth_trk1; ++t) {
        if (!entry(t, e)) return MCIERR_DEVICE_NOT_READY;
        if (e.cdte_ctrl & CDROM_DATA_TRACK) {
            // Only the audio tracks before the first data track are played.
            if (toc.starts.empty()) return MCIERR_INVALID_FILE;
            // Block 0 lies after the two-second lead-in, 150 frames into the disc. A data track at
            // block 211400 thus puts the end of the audio at 211400 + 150 - 11400 = 200150.
            toc.leadOut = e.cdte_addr.lba + kCdLeadIn - kSessionGap;
            dataFollows = true;
            break;
        }
        toc.starts.push_back(e.cdte_addr.lba + kCdLeadIn);
    }
    if (!dataFollows) {
        if (!entry(CDROM_LEADOUT, e)) return MCIERR_DEVICE_NOT_READY;
        toc.leadOut = e.cdte_addr.lba + kCdLeadIn;
    }
    std::string why;
    // Catches what the drive reports but CdToc cannot use, such as starts out of order or a
    // lead-out at or before the last track.
    if (!toc.Valid(why)) {
        DebugLog("the disc in " + device_ + " has an unusable table of contents: " + why);
        return MCIERR_INVALID_FILE;
    }
    return 0;
}

bool CdDrive::CanEject() const {
    Node node(device_);
    if (node.fd() < 0) return false;
    const int caps = ::ioctl(node.fd(), CDROM_GET_CAPABILITY, 0);
    // The sign is tested first because an error value of -1 has every bit set and would pass for a
    // drive that can open its tray.
    return caps >= 0 && (caps & CDC_OPEN_TRAY) != 0;
}

// Works through a node opened for this call alone, so no descriptor is held between calls. A
// refused request gives MCIERR_HARDWARE, a node that does not open MCIERR_DEVICE_NOT_READY.
MCIERROR CdDrive::MoveTray(bool open) const {
    Node node(device_);
    if (node.fd() < 0) return MCIERR_DEVICE_NOT_READY;
    if (::ioctl(node.fd(), open ? CDROMEJECT : CDROMCLOSETRAY, 0) < 0) {
        DebugLog(std::string("cannot ") + (open ? "open" : "close") + " the tray of " + device_ + ": " +
                 std::strerror(errno));
        return MCIERR_HARDWARE;
    }
    return 0;
}

}  // namespace mci
