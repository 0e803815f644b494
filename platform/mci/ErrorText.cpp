// The texts of the service's error codes, written for the person who reads
// them in a message box: what went wrong and, where it helps, what to do.
#include "platform/mci/ErrorText.h"

#include <map>
#include <mutex>

namespace mci {

namespace {

// Turns the service's error codes into sentences for a message box. A fixed table holds one plain
// text per code, and a process-wide map, guarded by a mutex, holds an optional detail about the
// latest failure of a code. SetErrorDetail fills or clears that map; ErrorTextWithDetail first
// looks the code up in the table, then prefers a sentence built around the stored detail. A detail
// therefore has to be set before the text is asked for, and it stays until it is replaced or
// erased.
struct Entry {
    MCIERROR code;
    const char* text;
};

// Searched from the top by ErrorText, so if a code were listed twice the first entry would win.
constexpr Entry kTexts[] = {
    {MCIERR_INVALID_DEVICE_ID, "The device identifier is not that of an open device. Open the device first."},
    {MCIERR_UNRECOGNIZED_COMMAND, "The media device does not know this command."},
    {MCIERR_HARDWARE, "The media device stopped working. Close it and open it again."},
    {MCIERR_INVALID_DEVICE_NAME, "This is not the name of a media device type."},
    {MCIERR_OUT_OF_MEMORY, "The system is out of resources (memory or open files) for this media operation. Close other media or programs and try again."},
    {MCIERR_DEVICE_OPEN, "The device is already open and cannot be shared."},
    {MCIERR_CANNOT_LOAD_DRIVER, "The driver of this media device could not be started."},
    {MCIERR_UNSUPPORTED_FUNCTION, "This media device cannot carry out the command."},
    {MCIERR_FILE_NOT_FOUND, "The media file was not found. Check its name and folder."},
    {MCIERR_DEVICE_NOT_READY, "The media device is not ready: it is missing, not connected, or did not answer in time."},
    {MCIERR_INTERNAL, "The media control service ran into an internal error."},
    {MCIERR_DRIVER, "The media driver reported an error."},
    {MCIERR_EXTENSION_NOT_FOUND, "No media device is known for this file name extension. Name the device type."},
    {MCIERR_OUTOFRANGE, "The value is outside the range that this media allows."},
    {MCIERR_FLAGS_NOT_COMPATIBLE, "These command options cannot be used together."},
    {MCIERR_FILE_NOT_SAVED, "The file could not be saved. Check that the folder exists and can be written."},
    {MCIERR_DEVICE_TYPE_REQUIRED, "The command needs a device type or a file name."},
    {MCIERR_BAD_CONSTANT, "The media device does not know this item or value."},
    {MCIERR_MISSING_PARAMETER, "The command lacks an option that it needs."},
    {MCIERR_BAD_TIME_FORMAT, "This media device does not support that time format."},
    {MCIERR_INVALID_FILE, "The file cannot be played: it is not a media file of a known kind, or it is damaged or cut short."},
    {MCIERR_NULL_PARAMETER_BLOCK, "The command needs a parameter record and none was given."},
    {MCIERR_NONAPPLICABLE_FUNCTION, "The command does not apply in the device's present state."},
    {MCIERR_FILENAME_REQUIRED, "The command needs a file name."},
    {MCIERR_DEVICE_NOT_INSTALLED, "This type of media device is not available on this system."},
    {MCIERR_UNSUPPORTED_FLAG, "The media device does not support an option given with the command."},
    {MCIERR_NO_WINDOW, "The window given for the video does not exist."},
    {MCIERR_WAVE_INPUTUNAVAILABLE, "No sound input is available for recording."},
    {MCIERR_WAVE_OUTPUTUNAVAILABLE,
     "No sound output is available for playing: the system's sound output (its sound server or sound device) "
     "stopped or cannot be reached. Close the device and open it again to play on the output that answers then."},
    {MCIERR_CDA_NO_DISC, "There is no disc in the drive."},
    {MCIERR_SEQ_NOSOUNDFONT, "No sound font is installed for playing MIDI files."},
    {MCIERR_SEQ_TOODENSE,
     "The MIDI file sounds more notes at one time than can be played: more than 250,000 events in one second."},
    {MCIERR_FILE_TOO_LARGE, "The file could not be saved: it would be larger than a WAV file holds (4 GiB of audio, "
                            "about 6 hours 45 minutes of CD-quality stereo). Save a shorter part."},
    {MCIERR_DISK_FULL, "The file could not be saved: the disk is full. Free some space on it, or save to another disk."},
};

// What the last failure of a code found (the limit, the free space, the
// file), for the text that reports it.
struct Details {
    // Held for every access to the map, both when a detail is stored and when it is read.
    std::mutex lock;
    // One detail per code, not per device: a later failure with the same code overwrites the
    // earlier detail.
    std::map<MCIERROR, std::string> text;
};

// The local static is built on the first call, and the language makes that safe even when two
// threads arrive together.
Details& TheDetails() {
    static Details d;
    return d;
}

// The advice that follows a detail in each code's text.
const char* AdviceAfterDetail(MCIERROR error) {
    // Each advice starts with a space because it is appended straight after the full stop that
    // ends the detail.
    switch (error) {
        case MCIERR_FILE_TOO_LARGE: return " Save a shorter part.";
        case MCIERR_DISK_FULL: return " Free some space on it, or save to another disk.";
        default: return "";
    }
}

}  // namespace

// An empty detail removes the entry, which brings the table's plain text back for that code.
void SetErrorDetail(MCIERROR error, const std::string& detail) {
    Details& d = TheDetails();
    const std::lock_guard<std::mutex> hold(d.lock);
    if (detail.empty()) d.text.erase(error);
    else d.text[error] = detail;
}

// A code missing from the table gives an empty string, even if a detail is stored for it.
std::string ErrorTextWithDetail(MCIERROR error) {
    const char* plain = ErrorText(error);
    if (!plain) return {};
    Details& d = TheDetails();
    const std::lock_guard<std::mutex> hold(d.lock);
    const auto it = d.text.find(error);
    if (it == d.text.end()) return plain;
    // Replaces the plain text entirely. With the detail "only 3 MB are free" for MCIERR_DISK_FULL
    // it reads "The file could not be saved: only 3 MB are free. Free some space on it, or save to
    // another disk." The detail must come without its own full stop, and must suit a failed save,
    // since the opening words are the same for every code.
    return "The file could not be saved: " + it->second + "." + AdviceAfterDetail(error);
}

// Returns string literals, so the caller never frees them and needs no lock.
const char* ErrorText(MCIERROR error) {
    if (error == 0) return "The command completed successfully.";
    for (const Entry& e : kTexts)
        if (e.code == error) return e.text;
    // Null marks an unknown code; callers must test for it before using the text.
    return nullptr;
}

}  // namespace mci
