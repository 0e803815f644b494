// Cue sheet reader; see CueSheet.h.
#include "platform/mci/formats/CueSheet.h"

#include <cctype>
#include <filesystem>

#include <sys/stat.h>

#include "platform/mci/formats/ReadFile.h"

namespace mci {

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes above 127 can be where char is signed.
std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Splits a line into words; a word in double quotes may hold spaces.
bool Words(std::string_view line, std::vector<std::string>& words, std::string& why) {
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        if (c == '"') {
            // There is no escape for a quote: the next one ends the word.
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                why = "a quoted name has no closing quote";
                return false;
            }
            // "" gives an empty word rather than none, which is why FILE tests its name for being
            // empty.
            words.emplace_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
            if (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
                why = "a quoted name runs into the next word";
                return false;
            }
            continue;
        }
        // A quote inside a bare word is an ordinary character, so ab"c is one word.
        std::size_t end = i;
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
        words.emplace_back(line.substr(i, end - i));
        i = end;
    }
    return true;
}

// Takes digits only, so signs and spaces fail. Three digits at most keep v from overflowing and
// still allow leading zeros, as in 007. `out` is left alone on failure.
bool Number(const std::string& s, int lo, int hi, int& out) {
    if (s.empty() || s.size() > 3) return false;
    int v = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

// mm:ss:ff, in frames.
bool Time(const std::string& s, long& frames) {
    const std::size_t a = s.find(':');
    // Without a first colon the search is skipped, since npos + 1 would wrap to 0. One test of b
    // then covers both missing colons, and the search after it refuses a third.
    const std::size_t b = a == std::string::npos ? a : s.find(':', a + 1);
    if (b == std::string::npos || s.find(':', b + 1) != std::string::npos) return false;
    int m = 0, sec = 0, f = 0;
    if (!Number(s.substr(0, a), 0, 999, m) || !Number(s.substr(a + 1, b - a - 1), 0, 59, sec) ||
        !Number(s.substr(b + 1), 0, kCdFramesPerSecond - 1, f))
        return false;
    // 03:25:10 gives (3 * 60 + 25) * 75 + 10 = 15385 frames.
    frames = (static_cast<long>(m) * 60 + sec) * kCdFramesPerSecond + f;
    return true;
}

}  // namespace

// Reads the text line by line, carrying the open track's state from one command to the next, and
// stops at the first error. The sheet is emptied at the start but not after an error, so it then
// holds what was read up to that line.
bool ParseCueSheet(std::string_view text, const std::string& folder, CueSheet& sheet, std::string& error) {
    sheet = CueSheet();
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

    int lineNo = 0;
    std::string why;
    // Returns false so that a command can report and leave in one statement; the number is that of
    // the line being read.
    auto fail = [&](const std::string& message) {
        error = "line " + std::to_string(lineNo) + ": " + message;
        return false;
    };

    // Within the track being read: the next index number expected, whether
    // INDEX 01 was seen, and the last index time in the current file.
    int nextIndex = 0;
    bool haveStart = true;  // no track open yet
    long lastTime = -1;

    std::vector<std::string> w;
    std::size_t at = 0;
    // The last line needs no newline: eol becomes the text's size and `at` then steps past it,
    // ending the loop. Text that does end in a newline gives one more, empty line, which is
    // skipped.
    while (at <= text.size()) {
        std::size_t eol = text.find('\n', at);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(at, eol - at);
        at = eol + 1;
        ++lineNo;
        // Lines may end in CR LF as well as LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!Words(line, w, why)) return fail(why);
        if (w.empty()) continue;
        const std::string key = Upper(w[0]);

        if (key == "REM") continue;
        if (key == "FILE") {
            if (w.size() != 3) return fail("FILE needs a name and a type");
            if (w[1].empty()) return fail("FILE names no file");
            if (sheet.files.size() >= kCueMaxFiles)
                return fail("more than " + std::to_string(kCueMaxFiles) + " files, more than 99 tracks can use");
            CueSheet::File file;
            const std::string type = Upper(w[2]);
            if (type == "WAVE" || type == "AIFF" || type == "MP3") file.kind = CueSheet::FileKind::Decoded;
            else if (type == "BINARY") file.kind = CueSheet::FileKind::RawLittle;
            else if (type == "MOTOROLA") file.kind = CueSheet::FileKind::RawBig;
            else return fail("unknown file type \"" + w[2] + "\"");
            const std::filesystem::path name(w[1]);
            // A relative name is taken from the sheet's folder, not from the process's working
            // directory.
            file.path = name.is_absolute() ? name.string() : (std::filesystem::path(folder) / name).string();
            sheet.files.push_back(std::move(file));
            // Index times count from the start of their file, so a new file starts over; -1 lets
            // its first index be 00:00:00. The open track goes on, so its INDEX 00 may lie in one
            // file and its INDEX 01 in the next.
            lastTime = -1;
            continue;
        }
        if (key == "TRACK") {
            if (sheet.files.empty()) return fail("TRACK comes before any FILE");
            if (w.size() != 3) return fail("TRACK needs a number and a type");
            int number = 0;
            if (!Number(w[1], 1, 99, number)) return fail("track number \"" + w[1] + "\" is not 1 to 99");
            // A track's missing start shows only when the next one begins; the last track is
            // checked after the loop. haveStart begins as true so that the first track passes.
            if (!haveStart) return fail("track " + std::to_string(sheet.tracks.back().number) + " has no INDEX 01");
            if (sheet.tracks.empty() && number != 1) return fail("the first track is not track 1");
            if (!sheet.tracks.empty() && number != sheet.tracks.back().number + 1)
                return fail("track " + std::to_string(number) + " does not follow track " +
                            std::to_string(sheet.tracks.back().number));
            if (Upper(w[2]) != "AUDIO")
                return fail("track " + std::to_string(number) + " is a " + w[2] +
                            " data track; only audio tracks can be played");
            CueSheet::Track track;
            track.number = number;
            sheet.tracks.push_back(track);
            nextIndex = 0;
            haveStart = false;
            continue;
        }
        if (key == "INDEX") {
            if (sheet.tracks.empty()) return fail("INDEX comes before any TRACK");
            if (w.size() != 3) return fail("INDEX needs a number and a time");
            int number = 0;
            if (!Number(w[1], 0, 99, number)) return fail("index number \"" + w[1] + "\" is not 0 to 99");
            // A track's indexes begin at 0 or 1 and then rise by one: 0, 1, 2 and 1, 2 pass, while
            // 0, 2 or a first index of 2 fail.
            const bool inOrder = nextIndex == 0 ? number <= 1 : number == nextIndex;
            if (!inOrder) return fail("index " + w[1] + " is out of order");
            long time = 0;
            if (!Time(w[2], time)) return fail("\"" + w[2] + "\" is not a time mm:ss:ff");
            // TRACK does not reset lastTime, so times must rise across the tracks of a file too,
            // and two tracks cannot start at the same frame.
            if (time <= lastTime) return fail("index " + w[1] + " does not lie after the one before it");
            lastTime = time;
            nextIndex = number + 1;
            // INDEX 01 alone sets where the track starts, in the file named last. The other
            // indexes are checked but not kept.
            if (number == 1) {
                sheet.tracks.back().file = sheet.files.size() - 1;
                sheet.tracks.back().start = time;
                haveStart = true;
            }
            continue;
        }
        if (key == "PREGAP" || key == "POSTGAP") {
            // Silence that the image does not hold; the image's audio is
            // played as it is, so the gap is checked and passed over.
            long time = 0;
            if (sheet.tracks.empty()) return fail(key + " comes before any TRACK");
            if (w.size() != 2 || !Time(w[1], time)) return fail(key + " needs a time mm:ss:ff");
            continue;
        }
        // Text and flags that the sheet does not keep; only the presence of a value is checked.
        if (key == "TITLE" || key == "PERFORMER" || key == "SONGWRITER" || key == "CATALOG" || key == "ISRC" ||
            key == "FLAGS" || key == "CDTEXTFILE") {
            if (w.size() < 2) return fail(key + " has no value");
            continue;
        }
        // An unknown command refuses the whole sheet rather than being passed over.
        return fail("unknown command \"" + w[0] + "\"");
    }
    if (sheet.tracks.empty()) {
        error = "the sheet names no track";
        return false;
    }
    // The check that TRACK makes for the track before it, made here for the last one.
    if (!haveStart) {
        error = "track " + std::to_string(sheet.tracks.back().number) + " has no INDEX 01";
        return false;
    }
    return true;
}

// Checks the size before setting memory aside, then the content, then hands the text to
// ParseCueSheet. The files it names are looked at only once the whole sheet has parsed.
bool LoadCueSheet(const std::string& path, CueSheet& sheet, std::string& error) {
    ReadFile in(path);
    if (!in.Error().empty()) {
        error = in.Error();
        return false;
    }
    // A cue sheet is a few kilobytes; anything far larger is not one.
    constexpr std::uint64_t kLimit = 1 << 20;
    if (in.Size() > kLimit) {
        error = path + " is too large to be a cue sheet";
        return false;
    }
    std::string text(static_cast<std::size_t>(in.Size()), '\0');
    std::size_t got = 0;
    if (!in.ReadSome(text.data(), text.size(), got)) {
        error = "cannot read " + path;
        return false;
    }
    // Fewer bytes than the size may have come; without the cut, the zeros left at the end would
    // fail the text check below.
    text.resize(got);
    if (text.find('\0') != std::string::npos) {
        error = path + " is not a text file";
        return false;
    }
    // A bare file name has no parent path, so "." stands in for the folder.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (!ParseCueSheet(text, folder.empty() ? "." : folder, sheet, error)) {
        error = path + ", " + error;
        return false;
    }
    // What a file that is not there means is the player's to say; what is
    // there must be a plain file.
    for (const CueSheet::File& file : sheet.files) {
        struct stat named {};
        // stat follows symbolic links, so a link to a plain file passes. A directory, device or
        // pipe is refused; opening a pipe could wait for a writer without end.
        if (::stat(file.path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
            error = path + ", " + file.path + " is not a regular file";
            // The sheet had parsed in full by now, so it is emptied to keep a refused one from
            // being used.
            sheet = CueSheet();
            return false;
        }
    }
    return true;
}

}  // namespace mci
