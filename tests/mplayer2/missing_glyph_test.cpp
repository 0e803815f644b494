// A bar whose module lacks some glyphs: the five widest buttons have none at
// all, and play has no disabled glyph. Those cells draw without a picture,
// and the missing glyphs do not count toward the smallest cell.
#include "BarFixture.h"

namespace bartest {
namespace {

using MissingGlyphTest = BarTest;

TEST_F(MissingGlyphTest, AGlyphThatFailsToLoadDrawsNothingAndDoesNotSizeTheCell) {
    for (TMPBtnType b : {btNext, btPrev, btStep, btBack, btEject}) ASSERT_FALSE(ModuleGlyph(b, mgEnabled));
    ASSERT_FALSE(ModuleGlyph(btPlay, mgDisabled));
    EXPECT_TRUE(bar->Buttons[btNext].Glyphs[mgColored]->Empty());
    EXPECT_EQ(bar->Buttons[btNext].Glyphs[mgColored]->GetWidth(), 0);

    // Widest remaining glyph 17, tallest 16.
    EXPECT_EQ(bar->MinGlyphCell.x, 25);
    EXPECT_EQ(bar->MinGlyphCell.y, 20);
    EXPECT_EQ(bar->ButtonWidth, 27);  // 240 snaps to (27 - 1) x 9 + 1
    EXPECT_EQ(bar->GetWidth(), 235);
    bar->SetWidth(100);
    EXPECT_EQ(bar->GetWidth(), 217);  // 9 cells of 25

    // At run time with nothing auto-enabled every glyph is the disabled one.
    PaintNow();
    const int w = bar->ButtonWidth, h = bar->GetHeight();
    struct Cell {
        TMPBtnType button;
        win::HBITMAP glyph;
    };
    for (const Cell& c : {Cell{btPlay, nullptr}, Cell{btPause, ModuleGlyph(btPause, mgDisabled)},
                          Cell{btNext, nullptr}, Cell{btEject, nullptr}}) {
        SCOPED_TRACE(testing::Message() << "button " << static_cast<int>(c.button));
        const auto shown = ShownCell(bar->GetHandle(), CellLeft(*bar, c.button), w, h);
        EXPECT_EQ(CellDifferences(ExpectedCell(w, h, false, c.glyph), shown, w), "");
    }
}

}  // namespace
}  // namespace bartest
