// The media control interface that the bar speaks: commands, flags, items,
// answers, notification codes, parameter records and the two entry points.
// The media control service in platform/mci implements the functions; the
// bar and applications include only this.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win/Types.h"

namespace mci {

using win::DWORD;
using win::DWORD_PTR;
using win::UINT;
using win::WORD;

using MCIDEVICEID = UINT;
using MCIERROR = DWORD;

// Commands.
inline constexpr UINT MCI_OPEN = 0x0803;
inline constexpr UINT MCI_CLOSE = 0x0804;
inline constexpr UINT MCI_PLAY = 0x0806;
inline constexpr UINT MCI_SEEK = 0x0807;
inline constexpr UINT MCI_STOP = 0x0808;
inline constexpr UINT MCI_PAUSE = 0x0809;
inline constexpr UINT MCI_INFO = 0x080A;
inline constexpr UINT MCI_GETDEVCAPS = 0x080B;
inline constexpr UINT MCI_SET = 0x080D;
inline constexpr UINT MCI_STEP = 0x080E;
inline constexpr UINT MCI_RECORD = 0x080F;
inline constexpr UINT MCI_SAVE = 0x0813;
inline constexpr UINT MCI_STATUS = 0x0814;
inline constexpr UINT MCI_WINDOW = 0x0841;
inline constexpr UINT MCI_PUT = 0x0842;
inline constexpr UINT MCI_WHERE = 0x0843;
inline constexpr UINT MCI_RESUME = 0x0855;
inline constexpr UINT MCI_SETAUDIO = 0x0873;

// Flags common to all commands.
inline constexpr DWORD MCI_NOTIFY = 0x00000001;
inline constexpr DWORD MCI_WAIT = 0x00000002;
inline constexpr DWORD MCI_FROM = 0x00000004;
inline constexpr DWORD MCI_TO = 0x00000008;
inline constexpr DWORD MCI_TRACK = 0x00000010;

// Flags of single commands.
inline constexpr DWORD MCI_OPEN_SHAREABLE = 0x00000100;
inline constexpr DWORD MCI_OPEN_ELEMENT = 0x00000200;
inline constexpr DWORD MCI_OPEN_TYPE = 0x00002000;
inline constexpr DWORD MCI_SEEK_TO_START = 0x00000100;
inline constexpr DWORD MCI_SEEK_TO_END = 0x00000200;
inline constexpr DWORD MCI_STATUS_ITEM = 0x00000100;
inline constexpr DWORD MCI_STATUS_START = 0x00000200;
inline constexpr DWORD MCI_GETDEVCAPS_ITEM = 0x00000100;
inline constexpr DWORD MCI_SET_DOOR_OPEN = 0x00000100;
inline constexpr DWORD MCI_SET_TIME_FORMAT = 0x00000400;
inline constexpr DWORD MCI_SET_AUDIO = 0x00000800;
inline constexpr DWORD MCI_SET_ON = 0x00002000;
inline constexpr DWORD MCI_SET_OFF = 0x00004000;
inline constexpr DWORD MCI_DGV_SET_SPEED = 0x00020000;  // MCI_SET, with MCI_DGV_SET_PARMS
// The service's own MCI_SET flags of the wave and video devices, with
// MCI_DGV_SET_PARMS: the audio track played, the subtitle track shown (0
// for none) and a subtitle file of the media.
inline constexpr DWORD MCI_DGV_SET_AUDIO_TRACK = 0x00040000;
inline constexpr DWORD MCI_DGV_SET_TEXT_TRACK = 0x00080000;
inline constexpr DWORD MCI_DGV_SET_TEXT_FILE = 0x00100000;
// MCI_INFO with an item (MCI_DGV_INFO_PARMS) and the track it is of (MCI_TRACK).
inline constexpr DWORD MCI_DGV_INFO_ITEM = 0x00020000;
inline constexpr DWORD MCI_DGV_SETAUDIO_ITEM = 0x00800000;
inline constexpr DWORD MCI_DGV_SETAUDIO_VALUE = 0x01000000;
inline constexpr DWORD MCI_SAVE_FILE = 0x00000100;
inline constexpr DWORD MCI_ANIM_STEP_REVERSE = 0x00010000;
inline constexpr DWORD MCI_ANIM_STEP_FRAMES = 0x00020000;
inline constexpr DWORD MCI_ANIM_WINDOW_HWND = 0x00010000;
inline constexpr DWORD MCI_ANIM_RECT = 0x00010000;
inline constexpr DWORD MCI_ANIM_WHERE_SOURCE = 0x00020000;
inline constexpr DWORD MCI_ANIM_WHERE_DESTINATION = 0x00040000;
inline constexpr DWORD MCI_ANIM_PUT_DESTINATION = 0x00040000;

// Status items.
inline constexpr DWORD MCI_STATUS_LENGTH = 1;
inline constexpr DWORD MCI_STATUS_POSITION = 2;
inline constexpr DWORD MCI_STATUS_NUMBER_OF_TRACKS = 3;
inline constexpr DWORD MCI_STATUS_MODE = 4;
inline constexpr DWORD MCI_STATUS_TIME_FORMAT = 6;
inline constexpr DWORD MCI_DGV_STATUS_SPEED = 0x4003;   // answers thousandths of normal speed
inline constexpr DWORD MCI_DGV_STATUS_AUDIO = 0x4014;
// The service's own: how full a network stream's buffer is, 0 to 99 while
// the device is not ready to go on, 100 otherwise.
inline constexpr DWORD MCI_DGV_STATUS_BUFFERED = 0x4F01;
// The service's own: the media's audio and subtitle tracks, how many and
// which one plays or shows (from 1; 0 for no subtitles).
inline constexpr DWORD MCI_DGV_STATUS_AUDIO_TRACKS = 0x4F02;
inline constexpr DWORD MCI_DGV_STATUS_AUDIO_TRACK = 0x4F03;
inline constexpr DWORD MCI_DGV_STATUS_TEXT_TRACKS = 0x4F04;
inline constexpr DWORD MCI_DGV_STATUS_TEXT_TRACK = 0x4F05;
// Items of MCI_INFO: the language (an ISO 639 code) and the title of an
// audio or subtitle track, empty where the media does not tag them.
inline constexpr DWORD MCI_DGV_INFO_AUDIO_LANGUAGE = 0x4F10;
inline constexpr DWORD MCI_DGV_INFO_AUDIO_TITLE = 0x4F11;
inline constexpr DWORD MCI_DGV_INFO_TEXT_LANGUAGE = 0x4F12;
inline constexpr DWORD MCI_DGV_INFO_TEXT_TITLE = 0x4F13;   // answers MCI_ON or MCI_OFF
inline constexpr DWORD MCI_DGV_STATUS_VOLUME = 0x4019;  // answers 0 .. 1000

// Audio channels of MCI_SET's dwAudio with MCI_SET_AUDIO.
inline constexpr DWORD MCI_SET_AUDIO_ALL = 0;
inline constexpr DWORD MCI_SET_AUDIO_LEFT = 1;
inline constexpr DWORD MCI_SET_AUDIO_RIGHT = 2;

// Items of MCI_SETAUDIO.
inline constexpr DWORD MCI_DGV_SETAUDIO_VOLUME = 0x4002;  // 0 (silent) .. 1000 (as recorded)

// On and off answers (MCI_DGV_STATUS_AUDIO).
inline constexpr DWORD MCI_OFF = 0;
inline constexpr DWORD MCI_ON = 1;

// Capability items.
inline constexpr DWORD MCI_GETDEVCAPS_CAN_RECORD = 1;
inline constexpr DWORD MCI_GETDEVCAPS_HAS_VIDEO = 3;
inline constexpr DWORD MCI_GETDEVCAPS_DEVICE_TYPE = 4;
inline constexpr DWORD MCI_GETDEVCAPS_CAN_EJECT = 7;
inline constexpr DWORD MCI_GETDEVCAPS_CAN_PLAY = 8;

// Mode answers.
inline constexpr DWORD MCI_MODE_NOT_READY = 524;
inline constexpr DWORD MCI_MODE_STOP = 525;
inline constexpr DWORD MCI_MODE_PLAY = 526;
inline constexpr DWORD MCI_MODE_RECORD = 527;
inline constexpr DWORD MCI_MODE_SEEK = 528;
inline constexpr DWORD MCI_MODE_PAUSE = 529;
inline constexpr DWORD MCI_MODE_OPEN = 530;

// Time formats.
inline constexpr DWORD MCI_FORMAT_MILLISECONDS = 0;
inline constexpr DWORD MCI_FORMAT_HMS = 1;
inline constexpr DWORD MCI_FORMAT_MSF = 2;
inline constexpr DWORD MCI_FORMAT_FRAMES = 3;
inline constexpr DWORD MCI_FORMAT_SMPTE_24 = 4;
inline constexpr DWORD MCI_FORMAT_SMPTE_25 = 5;
inline constexpr DWORD MCI_FORMAT_SMPTE_30 = 6;
inline constexpr DWORD MCI_FORMAT_SMPTE_30DROP = 7;
inline constexpr DWORD MCI_FORMAT_BYTES = 8;
inline constexpr DWORD MCI_FORMAT_SAMPLES = 9;
inline constexpr DWORD MCI_FORMAT_TMSF = 10;

// TMSF packing: track in the low byte, then minutes, seconds, frames.
constexpr DWORD MCI_MAKE_TMSF(DWORD t, DWORD m, DWORD s, DWORD f) {
    return (t & 0xFF) | ((m & 0xFF) << 8) | ((s & 0xFF) << 16) | ((f & 0xFF) << 24);
}
constexpr DWORD MCI_TMSF_TRACK(DWORD v) { return v & 0xFF; }
constexpr DWORD MCI_TMSF_MINUTE(DWORD v) { return (v >> 8) & 0xFF; }
constexpr DWORD MCI_TMSF_SECOND(DWORD v) { return (v >> 16) & 0xFF; }
constexpr DWORD MCI_TMSF_FRAME(DWORD v) { return (v >> 24) & 0xFF; }
// MSF packing: minutes in the low byte, then seconds, frames.
constexpr DWORD MCI_MAKE_MSF(DWORD m, DWORD s, DWORD f) { return (m & 0xFF) | ((s & 0xFF) << 8) | ((f & 0xFF) << 16); }

// Device types (the capability answer).
inline constexpr DWORD MCI_DEVTYPE_VCR = 513;
inline constexpr DWORD MCI_DEVTYPE_VIDEODISC = 514;
inline constexpr DWORD MCI_DEVTYPE_OVERLAY = 515;
inline constexpr DWORD MCI_DEVTYPE_CD_AUDIO = 516;
inline constexpr DWORD MCI_DEVTYPE_DAT = 517;
inline constexpr DWORD MCI_DEVTYPE_SCANNER = 518;
inline constexpr DWORD MCI_DEVTYPE_ANIMATION = 519;
inline constexpr DWORD MCI_DEVTYPE_DIGITAL_VIDEO = 520;
inline constexpr DWORD MCI_DEVTYPE_OTHER = 521;
inline constexpr DWORD MCI_DEVTYPE_WAVEFORM_AUDIO = 522;
inline constexpr DWORD MCI_DEVTYPE_SEQUENCER = 523;

// Completion notification.
inline constexpr UINT MM_MCINOTIFY = 0x03B9;
inline constexpr win::WPARAM MCI_NOTIFY_SUCCESSFUL = 0x0001;
inline constexpr win::WPARAM MCI_NOTIFY_SUPERSEDED = 0x0002;
inline constexpr win::WPARAM MCI_NOTIFY_ABORTED = 0x0004;
inline constexpr win::WPARAM MCI_NOTIFY_FAILURE = 0x0008;

// Error codes answered by the service; mciGetErrorStringA has a text for
// each. 0 is success.
inline constexpr MCIERROR MCIERR_BASE = 256;
inline constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = MCIERR_BASE + 1;
inline constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = MCIERR_BASE + 5;
inline constexpr MCIERROR MCIERR_HARDWARE = MCIERR_BASE + 6;
inline constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = MCIERR_BASE + 7;
inline constexpr MCIERROR MCIERR_OUT_OF_MEMORY = MCIERR_BASE + 8;
inline constexpr MCIERROR MCIERR_DEVICE_OPEN = MCIERR_BASE + 9;
inline constexpr MCIERROR MCIERR_CANNOT_LOAD_DRIVER = MCIERR_BASE + 10;
inline constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = MCIERR_BASE + 18;
inline constexpr MCIERROR MCIERR_FILE_NOT_FOUND = MCIERR_BASE + 19;
inline constexpr MCIERROR MCIERR_DEVICE_NOT_READY = MCIERR_BASE + 20;
inline constexpr MCIERROR MCIERR_INTERNAL = MCIERR_BASE + 21;
inline constexpr MCIERROR MCIERR_DRIVER = MCIERR_BASE + 22;
inline constexpr MCIERROR MCIERR_EXTENSION_NOT_FOUND = MCIERR_BASE + 25;
inline constexpr MCIERROR MCIERR_OUTOFRANGE = MCIERR_BASE + 26;
inline constexpr MCIERROR MCIERR_FLAGS_NOT_COMPATIBLE = MCIERR_BASE + 28;
inline constexpr MCIERROR MCIERR_FILE_NOT_SAVED = MCIERR_BASE + 30;
inline constexpr MCIERROR MCIERR_DEVICE_TYPE_REQUIRED = MCIERR_BASE + 31;
inline constexpr MCIERROR MCIERR_BAD_CONSTANT = MCIERR_BASE + 34;
inline constexpr MCIERROR MCIERR_MISSING_PARAMETER = MCIERR_BASE + 35;
inline constexpr MCIERROR MCIERR_BAD_TIME_FORMAT = MCIERR_BASE + 37;
inline constexpr MCIERROR MCIERR_INVALID_FILE = MCIERR_BASE + 40;
inline constexpr MCIERROR MCIERR_NULL_PARAMETER_BLOCK = MCIERR_BASE + 41;
inline constexpr MCIERROR MCIERR_NONAPPLICABLE_FUNCTION = MCIERR_BASE + 46;
inline constexpr MCIERROR MCIERR_FILENAME_REQUIRED = MCIERR_BASE + 48;
inline constexpr MCIERROR MCIERR_DEVICE_NOT_INSTALLED = MCIERR_BASE + 50;
inline constexpr MCIERROR MCIERR_UNSUPPORTED_FLAG = MCIERR_BASE + 60;
inline constexpr MCIERROR MCIERR_NO_WINDOW = MCIERR_BASE + 90;
inline constexpr MCIERROR MCIERR_WAVE_INPUTUNAVAILABLE = MCIERR_BASE + 100;
inline constexpr MCIERROR MCIERR_WAVE_OUTPUTUNAVAILABLE = MCIERR_BASE + 101;
inline constexpr MCIERROR MCIERR_CDA_NO_DISC = MCIERR_BASE + 120;
inline constexpr MCIERROR MCIERR_SEQ_NOSOUNDFONT = MCIERR_BASE + 130;
inline constexpr MCIERROR MCIERR_SEQ_TOODENSE = MCIERR_BASE + 131;
// A save that would be larger than the file can hold, or that found the
// disk full; the text says the limit or the free space.
inline constexpr MCIERROR MCIERR_FILE_TOO_LARGE = MCIERR_BASE + 140;
inline constexpr MCIERROR MCIERR_DISK_FULL = MCIERR_BASE + 141;

// Parameter records. Every record starts with dwCallback: the window that
// MM_MCINOTIFY goes to when the command carries MCI_NOTIFY (a window
// handle as win::HWND::ToWord()).
struct MCI_GENERIC_PARMS {
    DWORD_PTR dwCallback = 0;
};

struct MCI_OPEN_PARMS {
    DWORD_PTR dwCallback = 0;
    MCIDEVICEID wDeviceID = 0;
    const char* lpstrDeviceType = nullptr;
    const char* lpstrElementName = nullptr;
    const char* lpstrAlias = nullptr;
};

struct MCI_PLAY_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD dwFrom = 0;
    DWORD dwTo = 0;
};

struct MCI_RECORD_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD dwFrom = 0;
    DWORD dwTo = 0;
};

struct MCI_SEEK_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD dwTo = 0;
};

struct MCI_ANIM_STEP_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD dwFrames = 0;
};

struct MCI_SET_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD dwTimeFormat = 0;
    DWORD dwAudio = 0;
};

// MCI_SET of a wave or video device with MCI_DGV_SET_SPEED: dwSpeed in
// thousandths of normal speed (1000 normal, 250 to 4000).
struct MCI_DGV_SET_PARMS : MCI_SET_PARMS {
    DWORD dwFileFormat = 0;
    DWORD dwSpeed = 1000;
    DWORD dwAudioTrack = 1;             // MCI_DGV_SET_AUDIO_TRACK, from 1
    DWORD dwTextTrack = 0;              // MCI_DGV_SET_TEXT_TRACK, from 1; 0 none
    const char* lpstrTextFile = nullptr;  // MCI_DGV_SET_TEXT_FILE; null or empty: none
};

// MCI_INFO: the text asked for, NUL-terminated and cut to dwRetSize.
struct MCI_DGV_INFO_PARMS {
    DWORD_PTR dwCallback = 0;
    char* lpstrReturn = nullptr;
    DWORD dwRetSize = 0;
    DWORD dwItem = 0;
    DWORD dwTrack = 0;   // with MCI_TRACK, from 1
};

struct MCI_DGV_SETAUDIO_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD dwItem = 0;
    DWORD dwValue = 0;
    DWORD dwOver = 0;
    const char* lpstrAlgorithm = nullptr;
    const char* lpstrQuality = nullptr;
};

struct MCI_SAVE_PARMS {
    DWORD_PTR dwCallback = 0;
    const char* lpfilename = nullptr;
};

struct MCI_STATUS_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD_PTR dwReturn = 0;
    DWORD dwItem = 0;
    DWORD dwTrack = 0;
};

struct MCI_GETDEVCAPS_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD dwReturn = 0;
    DWORD dwItem = 0;
};

struct MCI_ANIM_WINDOW_PARMS {
    DWORD_PTR dwCallback = 0;
    win::HWND hWnd;
    UINT nCmdShow = 0;
    const char* lpstrText = nullptr;
};

// For MCI_PUT and MCI_WHERE, rc.left/rc.top hold the corner and
// rc.right/rc.bottom the width and height.
struct MCI_ANIM_RECT_PARMS {
    DWORD_PTR dwCallback = 0;
    win::RECT rc;
};

// Sends a command to a device (0 for MCI_OPEN). `params` points to the
// record of the command, or is null where the command takes none. Answers
// 0 or an MCIERR_ code. Call on the user-interface thread.
MCIERROR mciSendCommandA(MCIDEVICEID device, UINT command, DWORD flags, void* params);

// Writes the text of `error` into `buffer` (NUL-terminated, cut to `size`);
// non-zero when the code has a text.
win::BOOL mciGetErrorStringA(MCIERROR error, char* buffer, UINT size);

}  // namespace mci
