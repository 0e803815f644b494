// Pictures of what a window or a surface shows, written as PNG files.
#pragma once

#include <string>

#include "platform/win/Types.h"

namespace win {

// Writes the whole surface; false (and nothing left behind) on failure.
bool SavePng(const Surface& surface, const std::string& path);

// Writes the part of `surface` inside `area` (clipped to the surface).
bool SavePng(const Surface& surface, const RECT& area, const std::string& path);

// Reads a PNG back into a surface (tests compare pictures); null on failure.
HBITMAP LoadPng(const std::string& path);

}  // namespace win
