// The texts of the service's error codes, written for the person who reads
// them in a message box: what went wrong and, where it helps, what to do.
#include "platform/mci/ErrorText.h"

namespace mci {

namespace {

struct Entry {
    MCIERROR code;
    const char* text;
};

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
};

}  // namespace

const char* ErrorText(MCIERROR error) {
    if (error == 0) return "The command completed successfully.";
    for (const Entry& e : kTexts)
        if (e.code == error) return e.text;
    return nullptr;
}

}  // namespace mci
