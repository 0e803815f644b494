// Pictures of what a window or a surface shows, written as PNG files.
#pragma once

#include <string>

#include "platform/win/Types.h"

namespace win {

struct FileWriteError;

// Writes the whole surface; false (and nothing left behind, `error` saying
// why when given) on failure. Only a regular file is replaced (FileWriter.h).
bool SavePng(const Surface& surface, const std::string& path, FileWriteError* error = nullptr);

// Writes the part of `surface` inside `area` (clipped to the surface).
bool SavePng(const Surface& surface, const RECT& area, const std::string& path, FileWriteError* error = nullptr);

// Reads a PNG back into a surface (tests compare pictures); null on failure.
HBITMAP LoadPng(const std::string& path);

}  // namespace win
