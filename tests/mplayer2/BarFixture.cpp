// The bar test fixture: glyph lookup, cell models and the shown form.
#include "BarFixture.h"

#include <sstream>

namespace bartest {

namespace {

// Indexed by the numeric value of TMPGlyph, as kBase is by TMPBtnType, so both tables must keep
// the order of those enums: glyph value 1 with button value 0 gives "DI2_MPPLAY".
const char* const kPrefix[] = {"EN2", "DI2", "CL2"};
const char* const kBase[] = {"MPPLAY", "MPPAUSE", "MPSTOP", "MPNEXT", "MPPREV",
                             "MPSTEP", "MPBACK",  "MPRECORD", "MPEJECT"};
const int kHere = 0;

}  // namespace

win::HBITMAP ModuleGlyph(TMPBtnType b, TMPGlyph g) {
    const std::string name =
        std::string(kPrefix[static_cast<int>(g)]) + "_" + kBase[static_cast<int>(b)];
    // The bar's library is linked into this executable: same module.
    return win::LoadBitmapA(win::ModuleFromAddress(&kHere), name.c_str());
}

std::vector<win::COLORREF> ExpectedCell(int width, int height, bool down, const win::HBITMAP& glyph) {
    const win::COLORREF face = Sys(win::COLOR_BTNFACE);
    const win::COLORREF frame = Sys(win::COLOR_WINDOWFRAME);
    const win::COLORREF light = Sys(win::COLOR_BTNHIGHLIGHT);
    const win::COLORREF shadow = Sys(win::COLOR_BTNSHADOW);
    std::vector<win::COLORREF> px(static_cast<std::size_t>(width * height), face);
    // Pixels are stored row by row; ShownCell reads in the same order, so equal indexes mean the
    // same pixel.
    auto at = [&](int x, int y) -> win::COLORREF& { return px[static_cast<std::size_t>(y * width + x)]; };

    for (int x = 0; x < width; ++x) at(x, 0) = at(x, height - 1) = frame;
    for (int y = 0; y < height; ++y) at(0, y) = at(width - 1, y) = frame;
    // Top and left edge: light when raised, shadow when pressed.
    const win::COLORREF topLeft = down ? shadow : light;
    for (int y = 1; y <= height - 2; ++y) at(1, y) = topLeft;
    for (int x = 1; x <= width - 2; ++x) at(x, 1) = topLeft;
    // Only a raised cell has a second edge. Its ranges leave (1, height - 2) and (width - 2, 1)
    // light, while the bottom right corner turns to shadow.
    if (!down) {
        for (int x = 2; x <= width - 3; ++x) at(x, height - 2) = shadow;
        for (int y = 2; y <= height - 2; ++y) at(width - 2, y) = shadow;
    }
    if (glyph) {
        // Each half is rounded down on its own: width 28 with a glyph 15 wide gives 14 - 7 = 7,
        // where (28 - 15) / 2 would give 6. A pressed cell then moves to 8.
        int gx = width / 2 - glyph->Width() / 2;
        int gy = height / 2 - glyph->Height() / 2;
        if (down) {
            ++gx;
            ++gy;
        }
        // The glyph, with its pressed shift, must fit in the cell, because at() checks no bounds.
        for (int y = 0; y < glyph->Height(); ++y) {
            for (int x = 0; x < glyph->Width(); ++x) {
                const win::COLORREF c = win::ColorFromPixel(glyph->At(x, y));
                at(gx + x, gy + y) = c == kOliveRgb ? face : c;
            }
        }
    }
    return px;
}

std::vector<win::COLORREF> ShownCell(win::HWND hwnd, int left, int width, int height) {
    Pixels p(hwnd);
    std::vector<win::COLORREF> px;
    px.reserve(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) px.push_back(p(left + x, y));
    return px;
}

std::string CellDifferences(const std::vector<win::COLORREF>& expected, const std::vector<win::COLORREF>& shown,
                            int width) {
    std::ostringstream out;
    int count = 0;
    for (std::size_t i = 0; i < expected.size() && i < shown.size(); ++i) {
        if (expected[i] == shown[i]) continue;
        // Counting goes on past the five differences written out, so the total below covers the
        // whole common length. With width 29, index 60 prints as (2,2).
        if (++count <= 5) {
            out << "(" << static_cast<int>(i) % width << "," << static_cast<int>(i) / width << ") expected 0x"
                << std::hex << expected[i] << " shown 0x" << shown[i] << std::dec << "; ";
        }
    }
    if (expected.size() != shown.size()) out << "size differs; ";
    if (count > 5) out << count << " pixels differ";
    return out.str();
}

int CellLeft(ProbePlayer& bar, TMPBtnType b) {
    int x = 0;
    for (TMPBtnType k : kButtons) {
        if (!bar.Buttons[k].Visible) continue;
        if (k == b) return x;
        // Neighbouring cells share one frame column, and hidden buttons take no room: at
        // ButtonWidth 29 the visible cells start at 0, 28, 56. A hidden button yields -1.
        x += bar.ButtonWidth - 1;
    }
    return -1;
}

void BarTest::SetUp() {
    form = new vcl::TForm(nullptr);
    form->SetBounds(0, 0, 400, 120);
    form->Show();
    bar = new ProbePlayer(form);
    bar->SetBounds(8, 8, 240, 30);
    bar->SetParent(form);
    Pump();
}

void BarTest::TearDown() {
    // Whatever the test did last, the form looks as a paint of it whole.
    Pump();
    support::ExpectWholeRepaintEverywhere("the last step");
    // The form owns the bar, so a bar still alive goes with it.
    delete form;
    Pump();
    // Cleared last, since a handler may capture the test object, which the application outlives.
    vcl::Application()->OnException = nullptr;
}

}  // namespace bartest
