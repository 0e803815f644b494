// The player's history file: a first line that names the format, then one
// line per file: the position in milliseconds, a tab, the absolute path.
#include "apps/player/History.h"

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "apps/player/SafeWrite.h"

namespace player {
namespace {

// Keeps a list of files in memory, most recent first, and moves it to and from disk as text. Load
// replaces the list with what Parse accepts, Played changes it, and Save writes what Serialize
// returns, so a change outlives the run only after a Save. No times are stored: the order of the
// lines is the only record of which file is newer, and Parse and Recent both rely on it.
constexpr const char* kHeader = "pellax history 1";
// A history is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

}  // namespace

std::string History::DefaultPath() {
    std::filesystem::path dir;
    // A relative or empty XDG_STATE_HOME is passed over and HOME is tried instead.
    if (const char* s = std::getenv("XDG_STATE_HOME"); s && *s == '/') dir = s;
    else if (const char* h = std::getenv("HOME"); h && *h) dir = std::filesystem::path(h) / ".local" / "state";
    else return {};
    return (dir / "pellax" / "history").string();
}

void History::Load() {
    entries_.clear();
    std::error_code ec;
    const auto size = std::filesystem::file_size(path_, ec);
    // The list is already cleared, so returning here leaves an empty history.
    if (ec || size > kMaxFileBytes) return;
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    entries_ = Parse(text.str());
}

bool History::Save() const { return !path_.empty() && WriteFileSafely(path_, Serialize()); }

std::vector<HistoryEntry> History::Parse(const std::string& text) {
    std::vector<HistoryEntry> out;
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return out;
    while (std::getline(in, line) && out.size() < kMaxEntries) {
        const auto tab = line.find('\t');
        // The largest position, 2147483647, has ten digits, so a tab beyond index 10 cannot end a
        // valid one.
        if (tab == std::string::npos || tab == 0 || tab > 10) continue;
        char* end = nullptr;
        const long ms = std::strtol(line.c_str(), &end, 10);
        const std::string path = line.substr(tab + 1);
        // The number must stop exactly at the tab: "12x", tab, "/a" stops at index 2 with the tab
        // at 3, and is skipped.
        if (end != line.c_str() + tab || ms < 0 || ms > 2147483647L || path.empty() || path[0] != '/') continue;
        bool seen = false;
        // The first line for a path wins, since it is the more recent.
        for (const HistoryEntry& e : out) seen |= e.path == path;
        if (!seen) out.push_back(HistoryEntry{path, static_cast<int>(ms)});
    }
    return out;
}

std::string History::Serialize() const {
    std::string text = std::string(kHeader) + "\n";
    for (const HistoryEntry& e : entries_) text += std::to_string(e.positionMs) + "\t" + e.path + "\n";
    return text;
}

void History::Played(const std::string& path, int positionMs) {
    // A name the line format cannot hold is not remembered.
    if (path.empty() || path[0] != '/' || path.find('\n') != std::string::npos) return;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->path == path) {
            // Erasing invalidates the iterator, so the loop must stop here; one match is enough,
            // as paths are unique.
            entries_.erase(it);
            break;
        }
    }
    entries_.insert(entries_.begin(), HistoryEntry{path, std::max(0, positionMs)});
    // The insertion can make 51 entries; the cut drops the last, which is the oldest.
    if (entries_.size() > kMaxEntries) entries_.resize(kMaxEntries);
}

int History::PositionOf(const std::string& path) const {
    for (const HistoryEntry& e : entries_)
        if (e.path == path) return e.positionMs;
    return 0;
}

std::vector<std::string> History::Recent(std::size_t count) const {
    std::vector<std::string> out;
    for (const HistoryEntry& e : entries_) {
        if (out.size() >= count) break;
        out.push_back(e.path);
    }
    return out;
}

}  // namespace player
