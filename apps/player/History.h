// What the player remembers between runs: the files played lately, most
// recent first, each with where it was left. Kept in a small text file in
// the user's state folder ($XDG_STATE_HOME/pellax, else
// ~/.local/state/pellax), replaced whole on every save so that a crash or
// a kill leaves the old list or the new one.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace player {

struct HistoryEntry {
    std::string path;
    int positionMs = 0;  // where it was left; 0 when played to its end or left near the start
};

class History {
public:
    static constexpr std::size_t kMaxEntries = 50;
    static constexpr std::size_t kRecentShown = 10;

    // The file of the user's state folder; empty when neither variable is set.
    static std::string DefaultPath();

    // An empty history kept at `path` (nothing is read or written yet).
    explicit History(std::string path) : path_(std::move(path)) {}

    // Reads the file; a missing, unreadable or damaged file is an empty
    // history, and lines that do not parse are passed over.
    void Load();
    // Writes the file; false when it could not be written (the old one
    // stays as it was).
    bool Save() const;

    // Puts `path` first, with where it was left.
    void Played(const std::string& path, int positionMs);
    // Where `path` was left; 0 when it is not known.
    int PositionOf(const std::string& path) const;
    // The files, most recent first, at most `count`.
    std::vector<std::string> Recent(std::size_t count = kRecentShown) const;
    const std::vector<HistoryEntry>& Entries() const { return entries_; }
    const std::string& Path() const { return path_; }

    // The text of the file, and the entries of such a text.
    std::string Serialize() const;
    static std::vector<HistoryEntry> Parse(const std::string& text);

private:
    std::string path_;
    std::vector<HistoryEntry> entries_;
};

}  // namespace player
