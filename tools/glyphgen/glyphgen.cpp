// glyphgen: draws the transport button glyphs, the palette bitmap and the
// application icon, and writes them as 4-bit, 16-colour files:
//
//   glyphgen <output folder>
//
// Each glyph is a symbol (a mask of pixels) rendered in three styles on an
// olive background, which the bar treats as transparent:
//   EN2  black symbol, grey edge above and to the left, white below and right
//        (so it looks pressed into the button face);
//   DI2  the symbol's outline only, grey with a white copy one pixel down and
//        right (embossed), no fill;
//   CL2  the EN2 look with the symbol filled in the button's colour.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The standard 16-colour palette in the platform's order.
constexpr std::uint8_t kBlack = 0, kMaroon = 1, kGreen = 2, kOlive = 3, kNavy = 4, kPurple = 5, kTeal = 6,
                        kSilver = 7, kGrey = 8, kRed = 9, kLime = 10, kYellow = 11, kBlue = 12, kFuchsia = 13,
                        kAqua = 14, kWhite = 15;
constexpr std::uint8_t kPalette[16][3] = {  // R, G, B
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

// A picture of palette indices, row 0 at the top.
struct Image {
    int w;
    int h;
    std::vector<std::uint8_t> px;
    Image(int width, int height, std::uint8_t fill) : w(width), h(height), px(static_cast<std::size_t>(w * h), fill) {}
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    void Set(int x, int y, std::uint8_t c) {
        if (Inside(x, y)) px[static_cast<std::size_t>(y * w + x)] = c;
    }
    std::uint8_t At(int x, int y) const { return px[static_cast<std::size_t>(y * w + x)]; }
};

// The set of pixels a symbol covers.
struct Mask {
    int w;
    int h;
    std::vector<bool> on;
    Mask(int width, int height) : w(width), h(height), on(static_cast<std::size_t>(w * h), false) {}
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && on[static_cast<std::size_t>(y * w + x)]; }
    void Set(int x, int y) {
        if (x >= 0 && y >= 0 && x < w && y < h) on[static_cast<std::size_t>(y * w + x)] = true;
    }
    // Inside the symbol with a side neighbour outside it.
    bool Border(int x, int y) const {
        return At(x, y) && (!At(x - 1, y) || !At(x + 1, y) || !At(x, y - 1) || !At(x, y + 1));
    }
};

void Bar(Mask& m, int x, int y, int width, int height) {
    for (int j = y; j < y + height; ++j)
        for (int i = x; i < x + width; ++i) m.Set(i, j);
}

// Triangles with an odd height of 2n+1 rows, n+1 columns at the widest row.
void TriangleRight(Mask& m, int left, int top, int height) {
    const int half = height / 2;
    for (int r = 0; r < height; ++r) {
        const int span = half - std::abs(r - half) + 1;
        for (int i = 0; i < span; ++i) m.Set(left + i, top + r);
    }
}
void TriangleLeft(Mask& m, int right, int top, int height) {
    const int half = height / 2;
    for (int r = 0; r < height; ++r) {
        const int span = half - std::abs(r - half) + 1;
        for (int i = 0; i < span; ++i) m.Set(right - i, top + r);
    }
}
void TriangleUp(Mask& m, int centre, int top, int rows) {
    for (int r = 0; r < rows; ++r)
        for (int i = centre - r; i <= centre + r; ++i) m.Set(i, top + r);
}
// Pixel centres within radius r of (cx, cy).
void Disc(Mask& m, double cx, double cy, double r) {
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) m.Set(x, y);
}

// The ring of pixels just outside the symbol: grey where the symbol lies
// below or to the right of the pixel, white elsewhere.
void Edge(Image& img, const Mask& m) {
    for (int y = 0; y < m.h; ++y) {
        for (int x = 0; x < m.w; ++x) {
            if (m.At(x, y)) continue;
            bool nearby = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) nearby = nearby || m.At(x + dx, y + dy);
            if (!nearby) continue;
            const bool upperLeft = m.At(x + 1, y) || m.At(x, y + 1) || m.At(x + 1, y + 1);
            img.Set(x, y, upperLeft ? kGrey : kWhite);
        }
    }
}

Image Enabled(const Mask& m) {
    Image img(m.w, m.h, kOlive);
    Edge(img, m);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (m.At(x, y)) img.Set(x, y, kBlack);
    return img;
}

Image Disabled(const Mask& m) {
    Image img(m.w, m.h, kOlive);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (m.Border(x, y)) img.Set(x + 1, y + 1, kWhite);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (m.Border(x, y)) img.Set(x, y, kGrey);
    return img;
}

Image Coloured(const Mask& m, std::uint8_t fill) {
    Image img(m.w, m.h, kOlive);
    Edge(img, m);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (m.At(x, y)) img.Set(x, y, fill);
    return img;
}

// ---- file writing --------------------------------------------------------

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

int Stride4(int width) { return (width * 4 + 31) / 32 * 4; }

// Info header, the 16-entry palette and the bottom-up 4-bit rows.
// `headerHeight` differs from the image height in icons (colour plus mask).
void PutDib(std::vector<std::uint8_t>& out, const Image& img, int headerHeight, std::uint32_t extraImageBytes) {
    const int stride = Stride4(img.w);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(img.w));
    Put32(out, static_cast<std::uint32_t>(headerHeight));
    Put16(out, 1);   // planes
    Put16(out, 4);   // bits per pixel
    Put32(out, 0);   // uncompressed
    Put32(out, static_cast<std::uint32_t>(stride * img.h) + extraImageBytes);
    Put32(out, 0);   // no preferred resolution
    Put32(out, 0);
    Put32(out, 16);  // palette entries
    Put32(out, 0);   // all of them important
    for (const auto& c : kPalette) {
        out.push_back(c[2]);
        out.push_back(c[1]);
        out.push_back(c[0]);
        out.push_back(0);
    }
    for (int y = img.h - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
        for (int x = 0; x < img.w; ++x)
            row[static_cast<std::size_t>(x / 2)] |= static_cast<std::uint8_t>(x % 2 == 0 ? img.At(x, y) << 4 : img.At(x, y));
        out.insert(out.end(), row.begin(), row.end());
    }
}

std::vector<std::uint8_t> BmpFile(const Image& img) {
    std::vector<std::uint8_t> dib;
    PutDib(dib, img, img.h, 0);
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<std::uint32_t>(14 + dib.size()));
    Put32(out, 0);
    Put32(out, 14 + 40 + 16 * 4);
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

// An icon file with one 4-bit image; pixels equal to `transparent` are
// masked out (black in the colour bits, set in the mask).
std::vector<std::uint8_t> IcoFile(Image img, std::uint8_t transparent) {
    const int maskStride = (img.w + 31) / 32 * 4;
    std::vector<std::uint8_t> mask;
    for (int y = img.h - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(maskStride), 0);
        for (int x = 0; x < img.w; ++x)
            if (img.At(x, y) == transparent) row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        mask.insert(mask.end(), row.begin(), row.end());
    }
    for (auto& p : img.px)
        if (p == transparent) p = kBlack;
    std::vector<std::uint8_t> dib;
    PutDib(dib, img, img.h * 2, static_cast<std::uint32_t>(mask.size()));
    dib.insert(dib.end(), mask.begin(), mask.end());

    std::vector<std::uint8_t> out;
    Put16(out, 0);  // reserved
    Put16(out, 1);  // icon
    Put16(out, 1);  // one image
    out.push_back(static_cast<std::uint8_t>(img.w));
    out.push_back(static_cast<std::uint8_t>(img.h));
    out.push_back(16);  // colours
    out.push_back(0);
    Put16(out, 1);  // planes
    Put16(out, 4);  // bits per pixel
    Put32(out, static_cast<std::uint32_t>(dib.size()));
    Put32(out, 6 + 16);
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "glyphgen: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// ---- the pictures --------------------------------------------------------

// Symbols are 11 rows tall (rows 2 to 12) so that the edge stays inside the
// 16-row cell with the symbol centred; widths follow each cell.
constexpr int kTop = 2;
constexpr int kTall = 11;

Mask Play(int w, int h) {
    Mask m(w, h);
    TriangleRight(m, (w - 6) / 2 + 1, kTop, kTall);  // optical centre, right of the box centre
    return m;
}
Mask Pause(int w, int h) {
    Mask m(w, h);
    const int left = (w - 9) / 2;  // two 3-pixel bars, 3 apart
    Bar(m, left, kTop, 3, kTall);
    Bar(m, left + 6, kTop, 3, kTall);
    return m;
}
Mask Stop(int w, int h) {
    Mask m(w, h);
    Bar(m, (w - 9) / 2, kTop + 1, 9, 9);
    return m;
}
// Triangle (6 wide) and bar (2 wide) one pixel apart, centred as a group.
Mask Next(int w, int h) {
    Mask m(w, h);
    const int left = (w - 9) / 2;
    TriangleRight(m, left, kTop, kTall);
    Bar(m, left + 7, kTop, 2, kTall);
    return m;
}
Mask Prev(int w, int h) {
    Mask m(w, h);
    const int left = (w - 9) / 2;
    Bar(m, left, kTop, 2, kTall);
    TriangleLeft(m, left + 8, kTop, kTall);
    return m;
}
Mask Step(int w, int h) {
    Mask m(w, h);
    const int left = (w - 9) / 2;
    Bar(m, left, kTop, 2, kTall);
    TriangleRight(m, left + 3, kTop, kTall);
    return m;
}
Mask Back(int w, int h) {
    Mask m(w, h);
    const int left = (w - 9) / 2;
    TriangleLeft(m, left + 5, kTop, kTall);
    Bar(m, left + 7, kTop, 2, kTall);
    return m;
}
Mask Record(int w, int h) {
    Mask m(w, h);
    Disc(m, (w - 1) / 2.0, (h - 1) / 2.0, 4.5);
    return m;
}
Mask Eject(int w, int h) {
    Mask m(w, h);
    const int centre = (w - 1) / 2;
    TriangleUp(m, centre, kTop + 1, 6);
    Bar(m, centre - 5, kTop + 8, 11, 2);
    return m;
}

struct Button {
    const char* base;
    Mask (*symbol)(int, int);
    int widths[3];  // EN2, DI2, CL2
    int height;
    std::uint8_t colour;
};

const Button kButtons[] = {
    {"MPPLAY", Play, {17, 17, 17}, 16, kGreen},   {"MPPAUSE", Pause, {13, 12, 13}, 16, kYellow},
    {"MPSTOP", Stop, {17, 17, 17}, 16, kRed},     {"MPNEXT", Next, {21, 21, 21}, 16, kBlue},
    {"MPPREV", Prev, {20, 20, 20}, 16, kBlue},    {"MPSTEP", Step, {21, 21, 21}, 16, kBlue},
    {"MPBACK", Back, {21, 21, 21}, 16, kBlue},    {"MPRECORD", Record, {13, 13, 13}, 13, kRed},
    {"MPEJECT", Eject, {19, 19, 19}, 16, kBlue},
};

// A small screen on a stand showing a play triangle, for a 24 or 32 pixel
// square picture: a raised silver cabinet, a sunken navy screen.
Image Monitor(int s, std::uint8_t background) {
    Image img(s, s, background);
    const bool large = s >= 32;
    const int silver = large ? 2 : 1;  // width of the plain part of the bezel
    const int left = 1;
    const int right = s - 2;
    const int top = 2;
    const int bottom = large ? 23 : 18;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            // Distance from the cabinet's outline, as rings 0, 1, 2, ...
            const int ring = std::min(std::min(x - left, right - x), std::min(y - top, bottom - y));
            const bool upperLeft = (x - left) == ring || (y - top) == ring;
            std::uint8_t c = kNavy;
            if (ring == 0) {
                c = kBlack;
            } else if (ring == 1) {
                c = upperLeft ? kWhite : kGrey;  // raised cabinet
            } else if (ring <= 1 + silver) {
                c = kSilver;
            } else if (ring == 2 + silver) {
                c = upperLeft ? kGrey : kWhite;  // sunken screen
            }
            img.Set(x, y, c);
        }
    }
    // Play triangle centred on the screen.
    const int screenTop = top + 3 + silver;
    const int screenBottom = bottom - 3 - silver;
    const int rows = ((screenBottom - screenTop + 1) - 2) | 1;  // odd, one row of margin
    const int half = rows / 2;
    const int tx = (left + right) / 2 - half / 2 + 1;  // a triangle looks centred a little right of its box
    const int ty = (screenTop + screenBottom) / 2 - half;
    for (int r = 0; r < rows; ++r) {
        const int span = half - std::abs(r - half) + 1;
        for (int i = 0; i < span; ++i) img.Set(tx + i, ty + r, kLime);
    }
    // Neck and foot.
    const int cx = s / 2;
    const int neckHalf = large ? 3 : 2;
    for (int y = bottom + 1; y <= bottom + 2; ++y)
        for (int x = cx - neckHalf; x < cx + neckHalf; ++x) img.Set(x, y, x == cx - neckHalf ? kSilver : kGrey);
    const int footHalf = large ? 8 : 6;
    const int footTop = bottom + 3;
    const int footRows = large ? 3 : 2;
    for (int y = footTop; y < footTop + footRows; ++y) {
        for (int x = cx - footHalf; x < cx + footHalf; ++x) {
            const bool edge = y == footTop + footRows - 1 || x == cx - footHalf || x == cx + footHalf - 1;
            img.Set(x, y, edge ? kBlack : y == footTop ? kWhite : kSilver);
        }
    }
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: glyphgen <output folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    const char* prefixes[3] = {"EN2", "DI2", "CL2"};
    for (const Button& b : kButtons) {
        for (int g = 0; g < 3; ++g) {
            const Mask m = b.symbol(b.widths[g], b.height);
            const Image img = g == 0 ? Enabled(m) : g == 1 ? Disabled(m) : Coloured(m, b.colour);
            Write(dir + "/" + prefixes[g] + "_" + b.base + ".bmp", BmpFile(img));
        }
    }
    Write(dir + "/TKORVELMEDIAPLAYER.bmp", BmpFile(Monitor(24, kOlive)));
    Write(dir + "/MAINICON.ico", IcoFile(Monitor(32, kOlive), kOlive));
    return 0;
}
