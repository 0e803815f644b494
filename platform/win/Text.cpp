// Text drawing through FreeType. Glyphs are rendered as 8-bit coverage
// masks, cached per face, size and glyph, and blended onto the surface in
// the text colour. Everything sits behind one lock so that a text drawn
// from a helper thread (a test, a snapshot) cannot corrupt the cache.
#include "platform/win/Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/win/Rect.h"

namespace win {
namespace {

// Turns UTF-8 into positioned glyph masks and then into pixels. MeasureText and DrawText both take
// the lock and call LayOut, so measured and drawn widths agree; LayOut picks a face, sets its
// size, decodes the text and fetches a mask for each character through GlyphFor. DrawText then
// aligns the line in its box and blends the masks inside the clips. Faces load lazily, and
// SetFontFiles swaps their paths and drops what was derived from the old ones. Distances marked
// 26.6 are in 64ths of a pixel.
constexpr int kMaxPixelSize = 1024;      // beyond this a glyph mask gets absurdly large
constexpr std::size_t kMaxCached = 4096;  // glyph masks kept before the cache starts over

struct Glyph {
    int left = 0, top = 0;      // bitmap offset from the pen position (top is up)
    int width = 0, rows = 0;
    long advance = 0;           // 26.6
    std::vector<std::uint8_t> coverage;
};

struct Face {
    std::string path;
    FT_Face face = nullptr;
    // Set once a load was attempted; with `face` still null it means the load failed and is not
    // repeated.
    bool tried = false;
};

struct Fonts {
    // Not recursive: the public functions take it, and the helpers below must not take it again.
    std::mutex lock;
    FT_Library library = nullptr;
    bool libraryTried = false;
    Face faces[2];  // regular, bold
    std::map<std::tuple<int, int, unsigned>, Glyph> cache;  // (face, size, glyph index)

    Fonts() {
        faces[0].path = DefaultFontFile();
        faces[1].path = DefaultBoldFontFile();
    }
    ~Fonts() {
        // Faces go before the library, which would free them itself and leave these pointers
        // dangling.
        for (Face& f : faces)
            if (f.face) FT_Done_Face(f.face);
        if (library) FT_Done_FreeType(library);
    }
};

Fonts& F() {
    static Fonts fonts;
    return fonts;
}

// Loads the face on first use. Called with the lock held.
FT_Face Load(Fonts& f, int which) {
    Face& face = f.faces[which];
    if (face.tried) return face.face;
    // Set before anything can fail, so a missing file costs one attempt and not one for each text.
    // SetFontFiles resets it.
    face.tried = true;
    if (face.path.empty()) return nullptr;
    if (!f.libraryTried) {
        f.libraryTried = true;
        if (FT_Init_FreeType(&f.library) != 0) f.library = nullptr;
    }
    if (!f.library) return nullptr;
    if (FT_New_Face(f.library, face.path.c_str(), 0, &face.face) != 0) face.face = nullptr;
    // LayOut looks glyphs up by code point, which needs the Unicode map.
    if (face.face) FT_Select_Charmap(face.face, FT_ENCODING_UNICODE);
    return face.face;
}

// The face for a font and its index in the cache key; bold falls back to
// the regular face. Called with the lock held.
FT_Face Pick(Fonts& f, const TextFont& font, int* which) {
    if (font.bold) {
        // `which` names the face really used, so text that falls back shares the regular masks in
        // the cache.
        if (FT_Face b = Load(f, 1)) {
            *which = 1;
            return b;
        }
    }
    *which = 0;
    return Load(f, 0);
}

// Decodes UTF-8; a malformed sequence yields U+FFFD for its first byte.
std::vector<char32_t> Decode(const std::string& s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int len = 0;
        // `min` is the smallest code point that needs this many bytes; anything below it is an
        // overlong form.
        char32_t cp = 0, min = 0;
        if (b < 0x80) {
            len = 1;
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
            cp = b & 0x1F;
            min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            cp = b & 0x0F;
            min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            cp = b & 0x07;
            min = 0x10000;
        }
        // A `len` of 0 means a stray continuation byte or an invalid lead byte. The length test
        // also keeps the loop from reading past the end of a cut-off sequence.
        bool ok = len > 0 && i + static_cast<std::size_t>(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) ok = false;
            // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes (3 << 6) |
            // 0x29 = 0xE9.
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, values past U+10FFFF and surrogates are refused. C0 80 decodes to 0,
        // below its minimum of 0x80, so it gives two U+FFFD, one for each byte.
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

// Renders (or finds) one glyph. Called with the lock held, the size set.
const Glyph* GlyphFor(Fonts& f, FT_Face face, int which, int size, unsigned index) {
    // Keyed by glyph index, not code point, so characters that share a glyph share a mask.
    const auto key = std::make_tuple(which, size, index);
    auto it = f.cache.find(key);
    if (it != f.cache.end()) return &it->second;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return nullptr;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return nullptr;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    // The slot belongs to the face and is overwritten by the next load, so everything needed is
    // copied out. A space has no bitmap but is still kept for its advance.
    Glyph g;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.advance = slot->advance.x;
    g.coverage.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.rows));
    const int stride = bm.pitch < 0 ? -bm.pitch : bm.pitch;
    for (int r = 0; r < g.rows; ++r) {
        // A negative pitch means the rows are stored bottom-up. The copy is always top-down: with
        // 10 rows, row 0 then comes from stored row 9.
        const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(bm.pitch < 0 ? g.rows - 1 - r : r) * stride;
        std::uint8_t* dst = g.coverage.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(g.width);
        for (int c = 0; c < g.width; ++c) {
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                // One bit a pixel, highest bit first: column 10 is bit 0x20 of byte 1.
                dst[c] = (src[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
            } else {
                dst[c] = src[c];
            }
        }
    }
    if (f.cache.size() >= kMaxCached) f.cache.clear();
    return &f.cache.emplace(key, std::move(g)).first->second;
}

struct Placed {
    const Glyph* glyph;
    int x;  // pen position in pixels from the start of the line
};

struct TextLine {
    std::vector<Placed> glyphs;
    int width = 0;
    int ascent = 0;
    int descent = 0;
};

// Lays the text out on one line. Called with the lock held.
bool LayOut(Fonts& f, const std::string& utf8, const TextFont& font, TextLine* line) {
    if (font.pixelSize <= 0 || font.pixelSize > kMaxPixelSize) return false;
    int which = 0;
    FT_Face face = Pick(f, font, &which);
    if (!face) return false;
    // The size is state of the shared face, and the last text may have used another, so it is set
    // on every layout, before the metrics are read.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(font.pixelSize)) != 0) return false;
    // Both are rounded up so that the line height does not cut a fraction of a pixel: 976 / 64 =
    // 15.25 gives 16. FreeType's descender is negative below the baseline, hence the sign change.
    line->ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    line->descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    const bool kerning = FT_HAS_KERNING(face);
    long pen = 0;  // 26.6
    unsigned previous = 0;
    for (char32_t cp : Decode(utf8)) {
        // Control characters take no space, so a newline or tab neither breaks the line nor moves
        // the pen.
        if (cp < 0x20 || cp == 0x7F) continue;
        const unsigned index = FT_Get_Char_Index(face, cp);
        // Index 0 is the font's missing-glyph shape, which takes no part in kerning.
        if (kerning && previous && index) {
            FT_Vector delta;
            if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta) == 0) pen += delta.x;
        }
        const Glyph* g = GlyphFor(f, face, which, font.pixelSize, index);
        if (!g) continue;
        // The pen keeps its fraction and only the drawn position is rounded to the nearest pixel,
        // so rounding errors do not add up along the line: 100 / 64 = 1.56 is drawn at 2.
        line->glyphs.push_back(Placed{g, static_cast<int>((pen + 32) >> 6)});
        pen += g->advance;
        previous = index;
    }
    line->width = static_cast<int>((pen + 32) >> 6);
    return true;
}

std::uint32_t Blend(std::uint32_t dst, std::uint32_t src, int a) {
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((dst >> shift) & 0xFF);
        const int s = static_cast<int>((src >> shift) & 0xFF);
        // The 127, with the sign of the difference, makes the division round to nearest in both
        // directions. From 200 towards 100 at a = 51: (-5100 - 127) / 255 = -20, giving 180.
        out |= static_cast<std::uint32_t>(d + ((s - d) * a + (s > d ? 127 : -127)) / 255) << shift;
    }
    return out;
}

}  // namespace

std::string DefaultFontFile() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }
std::string DefaultBoldFontFile() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"; }

void SetFontFiles(const std::string& regular, const std::string& bold) {
    Fonts& f = F();
    std::lock_guard lock(f.lock);
    // The cache key holds the face's index and not its path, so old masks would otherwise be drawn
    // for the new font.
    f.cache.clear();
    const std::string paths[2] = {regular, bold};
    for (int i = 0; i < 2; ++i) {
        Face& face = f.faces[i];
        if (face.face) FT_Done_Face(face.face);
        // Clears `tried`, so the next text loads the new file.
        face = Face{paths[i], nullptr, false};
    }
}

SIZE MeasureText(const std::string& utf8, const TextFont& font) {
    Fonts& f = F();
    std::lock_guard lock(f.lock);
    TextLine line;
    // Failure gives an empty size; empty text with a usable font gives width 0 and the full line
    // height.
    if (!LayOut(f, utf8, font, &line)) return SIZE{};
    return SIZE{line.width, line.ascent + line.descent};
}

SIZE MeasureText(const std::string& utf8, int pixelSize) { return MeasureText(utf8, TextFont{pixelSize, false}); }

void DrawText(const DC& dc, const std::string& utf8, const RECT& box, UINT format, COLORREF color,
              const TextFont& font) {
    Surface* s = dc.GetSurface();
    if (!s || utf8.empty()) return;
    RECT inSurface = box;
    // The box is relative to the DC's origin; clips and pixels are in surface coordinates.
    OffsetRect(&inSurface, dc.Origin().x, dc.Origin().y);
    std::vector<RECT> clips;
    for (RECT clip : dc.ClipRects())
        if ((format & DT_NOCLIP) || IntersectRect(&clip, &clip, &inSurface)) clips.push_back(clip);
    if (clips.empty()) return;

    Fonts& f = F();
    std::lock_guard lock(f.lock);
    TextLine line;
    if (!LayOut(f, utf8, font, &line)) return;
    const int lineHeight = line.ascent + line.descent;
    int x = inSurface.left;
    // Right wins over centre, and bottom over vertical centre, when both bits are set.
    if (format & DT_RIGHT) {
        x = inSurface.right - line.width;
    } else if (format & DT_CENTER) {
        // Text wider than the box gets a negative offset and sticks out on both sides: 31 pixels
        // in a box of 20 start 5 to its left.
        x = inSurface.left + (inSurface.Width() - line.width) / 2;
    }
    int top = inSurface.top;
    if (format & DT_BOTTOM) {
        top = inSurface.bottom - lineHeight;
    } else if (format & DT_VCENTER) {
        top = inSurface.top + (inSurface.Height() - lineHeight) / 2;
    }
    const int baseline = top + line.ascent;
    const Pixel ink = PixelFromColor(color);
    RECT touched{};
    for (const Placed& p : line.glyphs) {
        const Glyph& g = *p.glyph;
        // `top` counts upwards from the baseline while surface rows count down, so it is
        // subtracted: baseline 26 and top 12 put the first row at 14.
        const RECT area{x + p.x + g.left, baseline - g.top, x + p.x + g.left + g.width, baseline - g.top + g.rows};
        // A pixel lying in two clips would be blended twice and come out too heavy, so the clips
        // must not overlap.
        for (const RECT& clip : clips) {
            RECT visible;
            if (!IntersectRect(&visible, &area, &clip)) continue;
            for (int py = visible.top; py < visible.bottom; ++py) {
                const std::uint8_t* cov = g.coverage.data() + static_cast<std::size_t>(py - area.top) * g.width;
                Pixel* row = s->Row(py);
                for (int px = visible.left; px < visible.right; ++px) {
                    const int a = cov[px - area.left];
                    if (a == 0) continue;
                    row[px] = a == 255 ? ink : Blend(row[px], ink, a);
                }
            }
            UnionRect(&touched, &touched, &visible);
        }
    }
    // One bounding rectangle is reported after all glyphs; text that was clipped away entirely
    // marks nothing.
    if (!IsRectEmpty(&touched)) s->MarkDirty(touched);
}

void DrawText(const DC& dc, const std::string& utf8, const RECT& box, UINT format, COLORREF color, int pixelSize) {
    DrawText(dc, utf8, box, format, color, TextFont{pixelSize, false});
}

}  // namespace win
