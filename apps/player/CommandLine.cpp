// The player's command line.
#include "apps/player/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace player {
namespace {

// Takes a whole decimal number up to max and leaves out alone on failure. A leading sign is
// refused, and "12x" fails because strtol stops at the x. A number too long for a long comes back
// as the largest long, which is above max and so refused too.
bool ParseInt(const std::string& s, int& out, long max = 1000000) {
    if (s.empty() || s[0] == '-' || s[0] == '+') return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || v > max) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

bool IsStreamLocation(const std::string& name) {
    for (const char* scheme : {"http://", "https://", "rtsp://", "rtsps://"}) {
        const std::size_t n = std::strlen(scheme);
        if (name.size() <= n) continue;
        bool same = true;
        for (std::size_t i = 0; i < n && same; ++i)
            same = std::tolower(static_cast<unsigned char>(name[i])) == scheme[i];
        if (same) return true;
    }
    return false;
}

// Gives milliseconds, or nothing for a text it can't read. Each field multiplies what came before
// by 60: "1:02:03.5" goes 1, 62, 3723.5 and gives 3723500. The first field has no limit of 60, so
// "90" is a minute and a half, while "1:90" is refused.
std::optional<int> ParseTime(const std::string& text) {
    // Up to three fields separated by colons; only the last has a fraction.
    std::vector<std::string> fields{""};
    for (char c : text) {
        if (c == ':') fields.emplace_back();
        else fields.back() += c;
    }
    if (fields.size() > 3) return std::nullopt;
    double seconds = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string& f = fields[i];
        const bool last = i + 1 == fields.size();
        // Asking for a digit first keeps out signs, spaces, "inf" and "nan", which strtod would
        // take, and the empty fields of "" or "1::2".
        if (f.empty() || !std::isdigit(static_cast<unsigned char>(f[0]))) return std::nullopt;
        char* end = nullptr;
        // Fields before the last are read as integers, so "1.5:00" stops at the point and is
        // refused just below.
        const double v = last ? std::strtod(f.c_str(), &end) : static_cast<double>(std::strtol(f.c_str(), &end, 10));
        if (*end != '\0' || !std::isfinite(v)) return std::nullopt;
        // Minutes and seconds after a colon stay below 60.
        if (i > 0 && v >= 60) return std::nullopt;
        seconds = seconds * 60 + v;
    }
    // Checked while still a double, since the result must fit an int: the limit is a little over
    // 596 hours.
    if (seconds * 1000 > 2147483647.0) return std::nullopt;
    return static_cast<int>(std::llround(seconds * 1000));
}

// The reference, not the time itself, decides whether hours show, so times given the same
// reference share one form. 65000 ms reads "0:01:05" against an hour and "1:05" against less.
// Without hours the minutes run on past 59: 3700000 reads "61:40". Parts of a second are cut off,
// and a negative time reads as 0.
std::string FormatTime(int ms, int reference) {
    const int total = std::max(ms, 0) / 1000;
    const int h = total / 3600, m = total / 60 % 60, sec = total % 60;
    char text[32];
    if (reference >= 3600 * 1000) std::snprintf(text, sizeof text, "%d:%02d:%02d", h, m, sec);
    else std::snprintf(text, sizeof text, "%d:%02d", total / 60, sec);
    return text;
}

// Reads from the first element, so args must not hold the program's name. Options are written as
// they are met: after a false, o keeps those read before the bad one. A repeated option overwrites
// the earlier value, while files and snapshots add up in order.
bool ParseCommandLine(const std::vector<std::string>& args, const std::filesystem::path& cwd, Options& o,
                      std::string& error) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto fail = [&](const std::string& why) {
            error = why;
            return false;
        };
        // A lone "-" counts as a file name, and so does everything after "--". An empty argument
        // is refused in either case.
        if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
            if (a.empty()) return fail("an empty file name");
            // Must come before the path handling, which would put cwd in front of the address and
            // fold its "//" into one slash.
            if (IsStreamLocation(a)) {
                o.files.push_back(a);
                continue;
            }
            std::filesystem::path p = std::filesystem::path(a).is_absolute() ? std::filesystem::path(a) : cwd / a;
            o.files.push_back(p.lexically_normal().string());
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        // Takes the next argument whatever it looks like and moves i past it, so the loop won't
        // read it again as an option or a file. At the end of the list it fails and v stays empty.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        // The options without a value come first. --until-end turns play on as well, so it needs
        // no --play beside it.
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--play") o.play = true;
        else if (a == "--until-end") o.play = o.untilEnd = true;
        else if (a == "--null-audio") o.nullAudio = true;
        else if (a == "--fullscreen") o.fullScreen = true;
        else if (a == "--audio-fallback") {
            if (!value(v) || (v != "null" && v != "none")) return fail("--audio-fallback needs null or none");
            o.audioFallbackNull = v == "null";
        }
        else if (a == "--timeout") {
            if (!value(v) || !ParseInt(v, o.timeoutSeconds)) return fail("--timeout needs seconds");
        } else if (a == "--size") {
            const auto x = value(v) ? v.find('x') : std::string::npos;
            // Splits at the first x: "1280x720" gives 1280 and 720, while "1280x720x3" fails on
            // "720x3". A missing value arrives here as npos.
            if (x == std::string::npos || !ParseInt(v.substr(0, x), o.width) || !ParseInt(v.substr(x + 1), o.height))
                return fail("--size needs WIDTHxHEIGHT");
            o.sizeGiven = true;
        } else if (a == "--form") {
            if (!value(v) || v.empty()) return fail("--form needs a form file");
            o.formFile = (std::filesystem::path(v).is_absolute() ? std::filesystem::path(v) : cwd / v)
                             .lexically_normal()
                             .string();
        } else if (a == "--speed") {
            // A factor of normal speed: 0.25 to 4.
            char* end = nullptr;
            const double factor = value(v) ? std::strtod(v.c_str(), &end) : 0;
            // end is still null when no value was given. The range is tested as a negated "inside"
            // so that "nan", for which every comparison is false, is refused as well.
            if (v.empty() || !end || *end || !(factor >= 0.25 && factor <= 4.0))
                return fail("--speed needs a factor from 0.25 to 4");
            // Kept in thousandths, rounded to the nearest: 1.5 becomes 1500 and 0.25 becomes 250.
            o.speed = static_cast<int>(factor * 1000 + 0.5);
        } else if (a == "--audio-track") {
            // ParseInt sets only the upper limit of 99; track 0 is turned away by the separate
            // test.
            if (!value(v) || !ParseInt(v, o.audioTrack, 99) || o.audioTrack < 1)
                return fail("--audio-track needs a track number from 1");
        } else if (a == "--sub") {
            if (!value(v) || v.empty()) return fail("--sub needs a subtitle file");
            o.subtitleFile = (std::filesystem::path(v).is_absolute() ? std::filesystem::path(v) : cwd / v)
                                 .lexically_normal()
                                 .string();
        } else if (a == "--no-sub") {
            o.noSubtitles = true;
        } else if (a == "--volume") {
            int percent = 0;
            if (!value(v) || !ParseInt(v, percent, 100)) return fail("--volume needs a percentage from 0 to 100");
            o.volume = percent;
        } else if (a == "--start") {
            const auto t = value(v) ? ParseTime(v) : std::nullopt;
            if (!t) return fail("--start needs a time: seconds, M:SS or H:MM:SS");
            o.startMs = *t;
        } else if (a == "--snapshot") {
            Snapshot s;
            const auto colon = value(v) ? v.find(':') : std::string::npos;
            // Only the first colon separates, so the path may hold others: "1500:a:b.png" means
            // 1500 ms and "a:b.png". A colon at the very end leaves no path and is refused.
            if (colon == std::string::npos || !ParseInt(v.substr(0, colon), s.ms) || colon + 1 >= v.size())
                return fail("--snapshot needs MS:PATH");
            s.path = v.substr(colon + 1);
            o.snapshots.push_back(s);
        } else {
            return fail("unknown option " + a + " (put -- before a file name that starts with -)");
        }
    }
    return true;
}

// The ranges and names here repeat by hand what ParseCommandLine accepts, so a change to an option
// there needs its line changed here.
std::string UsageText() {
    return "usage: pellax_player [OPTION]... [--] [FILE|URL]...\n"
           "Plays audio and video files and streams (http, https, rtsp); several play one after another.\n"
           "\n"
           "  --fullscreen        start in full screen\n"
           "  --volume N          start at N percent of full volume (0-100)\n"
           "  --speed X           play at X times normal speed (0.25-4), the pitch kept\n"
           "  --audio-track N     play audio track N of the first file\n"
           "  --sub FILE          show the subtitles of FILE with the first file\n"
           "  --no-sub            show no subtitles\n"
           "  --start TIME        start the first file at TIME (seconds, M:SS or H:MM:SS)\n"
           "  --play              start playing at once (headless: play to the end)\n"
           "  --size WxH          the window's size in pixels\n"
           "  --form FILE         use the form in FILE (made with the designer) instead of the player's own\n"
           "  --headless          never open a window, even with a display\n"
           "  --snapshot MS:PATH  headless: write a PNG of the window MS ms after the start\n"
           "  --timeout S         headless: give up after S seconds (default 60)\n"
           "  --null-audio        send the sound to a null output\n"
           "  --audio-fallback null  play on without sound when the sound output goes away\n"
           "                      (none, the default: stop and say so)\n"
           "  --until-end         play, and end the program when the list has played (in a window too)\n"
           "  --version           print the version and exit\n"
           "  -h, --help          print this help and exit\n"
           "  --                  every later argument is a file name, even one starting with -\n"
           "\n"
           "Exit status: 0 after a clean end, 1 when a file could not be played or no display\n"
           "could be reached, 2 on bad options.\n";
}

}  // namespace player
