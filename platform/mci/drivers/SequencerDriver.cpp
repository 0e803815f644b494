// The sequencer device; see SequencerDriver.h.
#include "platform/mci/drivers/SequencerDriver.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <stdlib.h>
#include <unistd.h>

#include "platform/mci/engine/Gst.h"
#include "platform/mci/Settings.h"
#include "platform/mci/Waker.h"
#include "platform/win/FileWriter.h"

namespace mci {

namespace {

constexpr const char* kSynthesiser = "fluiddec";
constexpr std::int64_t kTail = 20000000;  // ns

// A SoundFont 2 file (also the compressed .sf3) is a RIFF "sfbk" form.
bool IsSoundFont(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[12];
    if (!in.read(head, sizeof head)) return false;
    return std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "sfbk", 4) == 0;
}

DWORD ToWord(std::int64_t v) { return static_cast<DWORD>(std::clamp<std::int64_t>(v, 0, 0xFFFFFFFFll)); }

}  // namespace

SequencerDriver::SequencerDriver(DeviceContext& context)
    : TransportCore(context, MCI_DEVTYPE_SEQUENCER, MCI_FORMAT_MILLISECONDS, media_) {}

SequencerDriver::~SequencerDriver() { RemoveCopy(); }

void SequencerDriver::RemoveCopy() {
    if (!copyFile_.empty()) ::unlink(copyFile_.c_str());
    copyFile_.clear();
}

std::string SequencerDriver::FindSoundFont(const std::string& configured) {
    if (!configured.empty()) {
        if (IsSoundFont(configured)) return configured;
        DebugLog("not a SoundFont: " + configured);
        return {};
    }
    // The General MIDI default that the system's alternatives name, then
    // any SoundFont in the system's sound folders.
    const char* const roots[] = {"/usr/local/share/sounds", "/usr/share/sounds"};
    for (const char* root : roots)
        for (const char* name : {"/sf2/default-GM.sf2", "/sf3/default-GM.sf3"})
            if (IsSoundFont(std::string(root) + name)) return std::string(root) + name;
    for (const char* root : roots) {
        for (const char* folder : {"/sf2", "/sf3"}) {
            std::error_code ec;
            std::vector<std::string> found;
            for (const auto& entry : std::filesystem::directory_iterator(std::string(root) + folder, ec)) {
                const std::string ext = entry.path().extension().string();
                if (ext == ".sf2" || ext == ".sf3") found.push_back(entry.path().string());
            }
            std::sort(found.begin(), found.end());
            for (const std::string& f : found)
                if (IsSoundFont(f)) return f;
        }
    }
    return {};
}

MCIERROR SequencerDriver::Open(const OpenRequest& request) {
    Waker::EnsureWindow();
    EnsureGstInit();
    const std::string& path = request.element;
    if (path.empty()) return MCIERR_FILENAME_REQUIRED;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return MCIERR_FILE_NOT_FOUND;
    if (!std::filesystem::is_regular_file(path, ec)) return MCIERR_INVALID_FILE;
    std::string why;
    if (const MidiFile::Result read = song_.Load(path, why); read != MidiFile::Result::Ok) {
        DebugLog(path + ": " + why);
        return read == MidiFile::Result::TooDense ? MCIERR_SEQ_TOODENSE : MCIERR_INVALID_FILE;
    }
    if (GstElementFactory* factory = gst_element_factory_find(kSynthesiser)) {
        gst_object_unref(factory);
    } else {
        DebugLog("MIDI needs GStreamer's fluiddec element (gstreamer1.0-plugins-bad)");
        return MCIERR_DEVICE_NOT_INSTALLED;
    }
    const std::string soundFont = FindSoundFont(GetServiceSettings().soundFont);
    if (soundFont.empty()) return MCIERR_SEQ_NOSOUNDFONT;

    // The synthesiser plays a copy of the song whose tempo never changes,
    // so that every note sounds at its time (see MidiFile.h).
    // The parser's last clock tick comes up to 10 ms before the end of a
    // track; with the tracks a little longer, every play ends at its stop,
    // on time, and the stop of the whole song is its length.
    const std::vector<unsigned char> bytes = song_.WithSteadyTempo(kTail);
    // Named as the temporary files of a write are, so that the copy of a
    // process killed during the open goes at the next one.
    std::string copy;
    const int fd = win::CreateTemporaryFile(std::filesystem::temp_directory_path(ec).string(), "pellax-sequencer.mid", copy);
    if (fd < 0) {
        DebugLog("cannot make a file in " + std::filesystem::temp_directory_path(ec).string());
        return MCIERR_OUT_OF_MEMORY;
    }
    copyFile_ = copy;
    bool written = true;
    for (std::size_t at = 0; written && at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) at += static_cast<std::size_t>(n);
    }
    written = ::close(fd) == 0 && written;
    if (!written) {
        DebugLog("cannot write " + copy);
        RemoveCopy();
        return MCIERR_OUT_OF_MEMORY;
    }
    PieceTimeline::Piece piece;
    piece.pipeline = std::make_unique<AudioPipeline>();
    const MCIERROR err = piece.pipeline->OpenMidi(copy, soundFont, kOpenTimeout);
    // The pipeline holds the copy open from its preroll on, and the parser
    // has read it whole: the name is not needed any more.
    RemoveCopy();
    if (err) return err == MCIERR_FILE_NOT_FOUND ? MCIERR_INVALID_FILE : err;
    piece.length = song_.DurationNs();
    media_.Add(std::move(piece));
    notifier_.Immediate(request.flags, request.callback);
    return 0;
}

bool SequencerDriver::SupportsFormat(DWORD format) const {
    return format == MCI_FORMAT_MILLISECONDS || (format == kFormatSongPointer && song_.TicksPerQuarter() > 0);
}

MCIERROR SequencerDriver::DecodePosition(DWORD value, std::int64_t& ns) const {
    std::int64_t at;
    if (TimeFormat() == kFormatSongPointer) {
        // The first tick of that sixteenth note.
        const std::int64_t q = song_.TicksPerQuarter();
        at = song_.TicksToNs((static_cast<std::int64_t>(value) * q + 3) / 4);
    } else {
        at = static_cast<std::int64_t>(value) * 1000000;
    }
    if (at > LengthNs()) return MCIERR_OUTOFRANGE;
    ns = at;
    return 0;
}

DWORD SequencerDriver::EncodePosition(std::int64_t ns) const {
    if (TimeFormat() == kFormatSongPointer) return ToWord(song_.NsToTicks(ns) * 4 / song_.TicksPerQuarter());
    return ToWord((ns + 500000) / 1000000);
}

}  // namespace mci
