// The player's small files, written through the window system's file
// writer; see SafeWrite.h.
#include "apps/player/SafeWrite.h"

#include <filesystem>
#include <system_error>

#include "platform/win/FileWriter.h"

namespace player {

bool WriteFileSafely(const std::string& path, const std::string& contents, std::string* error) {
    // The state folder may not exist yet on a new machine.
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::path(path).parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    // What a person played is theirs alone to read.
    win::FileWriter::Options options;
    options.mode = 0600;
    win::FileWriteError failure;
    if (win::WriteFileReplacing(path, contents, &failure, options)) return true;
    if (error) *error = failure.Text(path);
    return false;
}

}  // namespace player
