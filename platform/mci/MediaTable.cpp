// The extension table and the look at a file's content.
#include "platform/mci/MediaTable.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/mci/engine/NetworkSource.h"
#include "platform/mci/engine/TypeFind.h"

namespace mci {

namespace {

// Chooses the device type that plays a file or stream, and answers an empty string when it finds
// none. DeviceTypeByName looks only at the text of the name and matches its last extension against
// this table. DeviceTypeByContent opens the file instead: it tests the first bytes for MIDI, then
// for a cue sheet, and otherwise hands the type finder's answer to DeviceTypeForMediaType. Rows
// must be lower case with the dot, because the name is lowered before an exact comparison.
constexpr MediaExtension kExtensions[] = {
    // Audio that GStreamer decodes; recording saves WAV.
    {".wav", "waveaudio"}, {".flac", "waveaudio"}, {".ogg", "waveaudio"}, {".oga", "waveaudio"},
    {".opus", "waveaudio"}, {".mp3", "waveaudio"}, {".m4a", "waveaudio"}, {".aac", "waveaudio"},
    {".aif", "waveaudio"}, {".aiff", "waveaudio"}, {".aifc", "waveaudio"}, {".au", "waveaudio"},
    {".snd", "waveaudio"}, {".mka", "waveaudio"}, {".weba", "waveaudio"}, {".wv", "waveaudio"},
    {".avi", "avivideo"},
    {".mpg", "digitalvideo"}, {".mpeg", "digitalvideo"}, {".m1v", "digitalvideo"}, {".m2v", "digitalvideo"},
    {".vob", "digitalvideo"}, {".ts", "digitalvideo"}, {".m2ts", "digitalvideo"}, {".mts", "digitalvideo"},
    {".mp4", "digitalvideo"}, {".m4v", "digitalvideo"}, {".mov", "digitalvideo"}, {".qt", "digitalvideo"},
    {".mkv", "digitalvideo"}, {".webm", "digitalvideo"}, {".ogv", "digitalvideo"}, {".3gp", "digitalvideo"},
    {".flv", "digitalvideo"}, {".wmv", "digitalvideo"}, {".asf", "digitalvideo"}, {".mxf", "digitalvideo"},
    {".y4m", "digitalvideo"},
    {".mid", "sequencer"}, {".midi", "sequencer"}, {".rmi", "sequencer"}, {".kar", "sequencer"},
    {".cue", "cdaudio"},
};

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 0x7F can be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The first bytes of a regular file (never blocking on a FIFO).
std::string Head(const std::string& path, std::size_t size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    std::string head;
    struct stat st {};
    // The type is checked on the open descriptor, so it describes the very file that is read;
    // anything but a regular file yields an empty head.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        head.resize(size);
        const ssize_t got = ::pread(fd, head.data(), size, 0);
        // Shrinks to what was read. A failed read gives -1 and so looks the same as an empty file.
        head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    ::close(fd);
    return head;
}

bool IsMidi(std::string_view head) {
    // WAV and AVI files start with RIFF too, so the form type at bytes 8 to 11 decides. The length
    // test must come before substr, which throws when the start lies past the end.
    return StartsWith(head, "MThd") || (StartsWith(head, "RIFF") && head.size() >= 12 && head.substr(8, 4) == "RMID");
}

// Splits at blanks without regard to quotes: FILE "my song.wav" WAVE gives four words. Counting \r
// as a blank keeps it off the last word of a CRLF line.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while ((at = line.find_first_not_of(" \t\r", at)) != std::string_view::npos) {
        const std::size_t end = line.find_first_of(" \t\r", at);
        words.emplace_back(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        // After the last word this is npos, from which the next search finds nothing, ending the
        // loop.
        at = end;
    }
    return words;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A cue sheet: text of the sheet's commands up to a FILE line that names a
// file type, then a TRACK line with a number.
bool IsCueSheet(std::string_view head) {
    if (StartsWith(head, "\xEF\xBB\xBF")) head.remove_prefix(3);
    // A NUL byte marks binary data, which is refused before any line is split.
    if (head.find('\0') != std::string_view::npos) return false;
    static constexpr std::array<std::string_view, 6> kHeader = {"REM",     "TITLE",      "PERFORMER",
                                                                "CATALOG", "CDTEXTFILE", "SONGWRITER"};
    static constexpr std::array<std::string_view, 6> kFileTypes = {"WAVE", "BINARY", "MOTOROLA",
                                                                   "AIFF", "MP3",    "FLAC"};
    bool file = false;
    std::size_t at = 0;
    while (at < head.size()) {
        // Without a further newline find gives npos, so min takes the rest of the text; the next
        // start then lies past the end and the loop stops.
        const std::size_t end = std::min(head.find('\n', at), head.size());
        const std::vector<std::string> words = Words(head.substr(at, end - at));
        at = end + 1;
        if (words.empty()) continue;
        const std::string command = Upper(words[0]);
        if (!file) {
            if (command == "FILE") {
                if (words.size() < 3) return false;
                // The type is the last word, since a quoted name with blanks takes up several
                // words.
                file = std::find(kFileTypes.begin(), kFileTypes.end(), Upper(words.back())) != kFileTypes.end();
                if (!file) return false;
            } else if (std::find(kHeader.begin(), kHeader.end(), command) == kHeader.end()) {
                return false;
            }
        } else if (command == "TRACK") {
            // TRACK 01 AUDIO passes, while TRACK one AUDIO fails. The count is tested first
            // because it guards words[1].
            return words.size() >= 3 && !words[1].empty() &&
                   std::all_of(words[1].begin(), words[1].end(), [](char c) { return c >= '0' && c <= '9'; });
        } else if (command != "REM" && command != "FLAGS" && command != "TITLE" && command != "PERFORMER") {
            return false;
        }
    }
    // Text that holds only header lines, such as a lone REM, ends here and is no cue sheet.
    return false;
}

}  // namespace

std::span<const MediaExtension> MediaExtensions() { return kExtensions; }

std::string DeviceTypeByName(const std::string& whole) {
    // A network location's name is its path, without query or fragment.
    const bool network = IsNetworkLocation(whole);
    // Cutting at the query turns a.mp4?x=.wav into a.mp4. A local name stays whole, because ? and
    // # are ordinary characters there, as in take #2.wav.
    const std::string element = network ? whole.substr(0, whole.find_first_of("?#", whole.find("://") + 3)) : whole;
    // The size test keeps the subtraction from wrapping below zero for names shorter than five
    // characters.
    if (network && Lower(element.substr(element.size() >= 5 ? element.size() - 5 : 0)) == ".m3u8")
        return "digitalvideo";
    const auto slash = element.find_last_of('/');
    const auto dot = element.find_last_of('.');
    // A dot before the last slash belongs to a directory: /a.d/song has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    const std::string ext = Lower(element.substr(dot));
    for (const MediaExtension& e : kExtensions)
        if (ext == e.extension) return e.type;
    return {};
}

std::string DeviceTypeForMediaType(const std::string& caps) {
    // Keeps only the media type in front of the caps' fields; without a comma, find gives npos and
    // substr takes everything.
    const std::string_view name = std::string_view(caps).substr(0, caps.find(','));
    // The exact names must be tested before the audio/ and video/ prefixes below, which would
    // otherwise claim MIDI and AVI.
    if (name == "audio/midi" || name == "audio/riff-midi") return "sequencer";
    if (name == "video/x-msvideo") return "avivideo";
    // An ID3 or APE tag in front of the stream: tagged audio.
    if (StartsWith(name, "audio/") || name == "application/x-id3" || name == "application/x-apetag")
        return "waveaudio";
    if (StartsWith(name, "video/") || name == "application/mxf" || name == "application/x-yuv4mpeg" ||
        name == "application/x-3gp" || name == "application/vnd.rn-realmedia")
        return "digitalvideo";
    return {};
}

std::string DeviceTypeByContent(const std::string& path) {
    const std::string head = Head(path, 4096);
    if (head.empty()) return {};
    if (IsMidi(head)) return "sequencer";
    if (IsCueSheet(head)) return "cdaudio";
    const std::string type = FindContentType(path);
    if (StartsWith(type, "application/ogg")) {
        // The typefinder names the container only; the first pages carry
        // the codec headers of every stream.
        const std::string ogg = Head(path, 16384);
        // One video stream is enough to make the file video, even beside audio streams. The hex
        // escape ends at the t, which is no hex digit, so the literal is byte 0x80 followed by
        // theora.
        const bool video = ogg.find("\x80theora") != std::string::npos || ogg.find("BBCD") != std::string::npos;
        return video ? "digitalvideo" : "waveaudio";
    }
    return DeviceTypeForMediaType(type);
}

}  // namespace mci
