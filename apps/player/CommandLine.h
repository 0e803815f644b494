// The player's command line: options, times and file names, turned into
// one Options value; nothing here touches a window or a device.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace player {

struct Snapshot {
    int ms = 0;
    std::string path;
    bool done = false;
};

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool play = false;
    bool untilEnd = false;  // a window closes too when the list has played
    bool nullAudio = false;
    bool audioFallbackNull = false;  // play on without sound when the sound output goes away
    bool fullScreen = false;
    int timeoutSeconds = 60;
    int width = 640, height = 520;
    bool sizeGiven = false;  // --size was given (a form of the user's keeps its own size otherwise)
    std::string formFile;    // --form: a form file of the user's, absolute
    std::optional<int> volume;   // percent, 0..100
    std::optional<int> startMs;  // where the first file starts
    std::vector<Snapshot> snapshots;
    std::vector<std::string> files;  // absolute paths or stream locations, in playing order
    int speed = 1000;            // --speed, thousandths of normal (250 to 4000)
    int audioTrack = 0;          // --audio-track, from 1; 0 the media's own choice
    std::string subtitleFile;    // --sub: a subtitle file for the first file, absolute
    bool noSubtitles = false;    // --no-sub
};

// Parses argv[1..]; relative file names are resolved against `cwd`. After
// "--" every argument is a file name, whatever it starts with. False with
// `error` set on a bad option or value.
bool ParseCommandLine(const std::vector<std::string>& args, const std::filesystem::path& cwd, Options& options,
                      std::string& error);

// An http://, https://, rtsp:// or rtsps:// location: played as given.
bool IsStreamLocation(const std::string& name);

// "SS[.fff]", "M:SS[.fff]" or "H:MM:SS[.fff]" to milliseconds.
std::optional<int> ParseTime(const std::string& text);

// "M:SS" under an hour, "H:MM:SS" from an hour on; `reference` (the
// medium's length) decides for both times of a "position / length" text.
std::string FormatTime(int ms, int reference);

// Every option with one line each.
std::string UsageText();

}  // namespace player
