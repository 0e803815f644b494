// A cue sheet: the text file that describes a CD image, naming the audio
// files that hold the disc's data and where each track starts in them.
// Parsing is strict: a sheet this reader cannot be sure of is refused with
// the line and the reason, never guessed at.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mci {

// CD audio runs at 75 frames (sectors) a second; one frame is 2352 bytes
// of 16-bit stereo samples at 44.1 kHz.
inline constexpr int kCdFramesPerSecond = 75;
inline constexpr int kCdBytesPerFrame = 2352;

// The files a sheet may name: one for each of the 99 tracks that a disc
// can hold, and one more for a first track's pregap in a file of its own.
inline constexpr std::size_t kCueMaxFiles = 100;

struct CueSheet {
    enum class FileKind {
        Decoded,     // WAVE, AIFF, MP3: a file that GStreamer decodes
        RawLittle,   // BINARY: headerless samples, little-endian
        RawBig,      // MOTOROLA: headerless samples, big-endian
    };
    struct File {
        std::string path;  // as resolved against the sheet's folder
        FileKind kind = FileKind::Decoded;
    };
    struct Track {
        int number = 0;
        std::size_t file = 0;  // index into files of the file that holds INDEX 01
        long start = 0;        // INDEX 01, in frames from the start of that file
    };

    std::vector<File> files;
    std::vector<Track> tracks;
};

// Parses the text of a sheet. Relative file names are taken from `folder`
// (the sheet's own folder). False, with a message naming the line, when the
// sheet is malformed or describes something this reader does not play
// (data tracks, more than 99 tracks).
bool ParseCueSheet(std::string_view text, const std::string& folder, CueSheet& sheet, std::string& error);

// Reads and parses the sheet at `path`. The sheet and every file it names
// that exists must be regular files (a FIFO or a device would block the
// open, or never end).
bool LoadCueSheet(const std::string& path, CueSheet& sheet, std::string& error);

}  // namespace mci
