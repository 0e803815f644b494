// Writing a small file so that a crash or a kill at any moment leaves
// either the old file or the new one, never a part of either: the new
// text goes into a file of its own next to the target, is flushed to the
// disk, and is renamed over the target; then the folder is flushed.
// It goes through win::FileWriter, as every file the programs write does.
#pragma once

#include <string>

namespace player {

// Replaces `path` with `contents`, making the folder (and its parents)
// first. Only a regular file (or no file) is replaced: a link or anything
// else at `path` is left alone. False with `error` set when nothing was
// replaced.
bool WriteFileSafely(const std::string& path, const std::string& contents, std::string* error = nullptr);

}  // namespace player
