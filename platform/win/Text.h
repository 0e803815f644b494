// Text drawing: one line of UTF-8 text, anti-aliased with FreeType and
// blended onto a device context's surface, placed in a box by alignment
// flags. The font is loaded once, on first use; when its file is missing,
// text draws nothing and measures zero, so a machine without the font
// still runs.
#pragma once

#include <string>

#include "platform/win/Gdi.h"
#include "platform/win/Types.h"

namespace win {

// Horizontal placement (one of).
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
// Vertical placement (one of).
inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
// Text is always one line; the flag is accepted for callers that say so.
inline constexpr UINT DT_SINGLELINE = 0x0020;
// Draw outside the box too (still inside the DC's clip).
inline constexpr UINT DT_NOCLIP = 0x0100;

// The face to draw with: the pixel size of the em square, and bold.
struct TextFont {
    int pixelSize = 13;
    bool bold = false;
};

// Draws `utf8` in `box` (DC coordinates), clipped to the box unless
// DT_NOCLIP and always to the DC. Control characters are skipped; invalid
// UTF-8 shows as the replacement character.
void DrawText(const DC& dc, const std::string& utf8, const RECT& box, UINT format, COLORREF color, int pixelSize);
void DrawText(const DC& dc, const std::string& utf8, const RECT& box, UINT format, COLORREF color,
              const TextFont& font);

// The advance width of the text and the height of a line (ascent plus
// descent) at that size; {0, 0} when no font could be loaded.
SIZE MeasureText(const std::string& utf8, int pixelSize);
SIZE MeasureText(const std::string& utf8, const TextFont& font);

// The font files used (regular and bold). Setting them drops the faces
// loaded so far; the next text loads the new files. An empty bold path
// draws bold text with the regular face.
void SetFontFiles(const std::string& regular, const std::string& bold);
// The files of the Debian font package the project depends on.
std::string DefaultFontFile();
std::string DefaultBoldFontFile();

}  // namespace win
