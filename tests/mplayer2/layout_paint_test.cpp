// The bar's button model, sizing and painting, checked on the pixels that
// its window shows against the glyphs that the module carries.
#include <array>

#include "BarFixture.h"
#include "platform/win/Rect.h"

namespace bartest {
namespace {

TEST_F(BarTest, ANewBarHasItsDefaultsAndWidensAtItsFirstSize) {
    // Owned by the form but without a parent, so it has no window yet. That is why the width is
    // still 240 and ButtonWidth still 0: cells are first laid out once the window exists.
    auto* fresh = new ProbePlayer(form);
    EXPECT_EQ(fresh->GetWidth(), 240);
    EXPECT_EQ(fresh->GetHeight(), 30);
    EXPECT_EQ(fresh->ButtonWidth, 0);
    EXPECT_EQ(fresh->MinGlyphCell.x, 29);
    EXPECT_EQ(fresh->MinGlyphCell.y, 20);
    // 511 is nine set bits, one for each button.
    EXPECT_EQ(fresh->GetVisibleButtons().Bits(), 511);
    EXPECT_EQ(fresh->GetEnabledButtons().Bits(), 511);
    EXPECT_EQ(fresh->GetColoredButtons().Bits(), 511);
    EXPECT_TRUE(fresh->GetAutoEnabledButtons().Empty());
    EXPECT_TRUE(fresh->GetAutoEnable());
    EXPECT_FALSE(fresh->GetAutoOpen());
    EXPECT_TRUE(fresh->GetAutoRewind());
    EXPECT_TRUE(fresh->GetTabStop());
    EXPECT_EQ(fresh->GetDeviceType(), dtAutoSelect);
    EXPECT_EQ(fresh->FocusedButton, btPlay);
    EXPECT_TRUE(fresh->ControlStyle().Contains(vcl::csOpaque));
    for (TMPBtnType b : kButtons) {
        const ButtonInfo& info = fresh->Buttons[b];
        EXPECT_TRUE(info.Visible && info.Enabled && info.Colored);
        EXPECT_FALSE(info.Auto);
    }

    fresh->SetParent(form);  // the form's window exists: the bar's follows
    ASSERT_TRUE(fresh->HandleAllocated());
    // The first layout gives (240 - 1) div 9 + 1 = 27 per cell, below the minimum of 29. The cell
    // is raised to 29, and the bar becomes (29 - 1) x 9 + 1 = 253 wide.
    EXPECT_EQ(fresh->GetWidth(), 253);
    EXPECT_EQ(fresh->GetHeight(), 30);
    EXPECT_EQ(fresh->ButtonWidth, 29);
}

TEST_F(BarTest, SizesSnapToWholeCellsAndNeverGoBelowTheGlyphCell) {
    const TButtonSet three{btPlay, btPause, btStop};
    struct Case {
        TButtonSet visible;
        int width, height;
        int wantWidth, wantHeight, wantButtonWidth;
    };
    // A cell is (width - 1) div count + 1, at least 29, and the bar is then (cell - 1) x count +
    // 1, because neighbours share a border column. For 300 and nine buttons: 299 div 9 + 1 = 34,
    // and 33 x 9 + 1 = 298. For 60 and three: 20 is raised to 29, giving 28 x 3 + 1 = 85. An empty
    // set counts as one button. The height is kept unless it is below 20.
    const Case cases[] = {
        {kAllButtons, 300, 30, 298, 30, 34},
        {kAllButtons, 253, 19, 253, 20, 29},
        {kAllButtons, 253, 20, 253, 20, 29},
        {kAllButtons, 253, 45, 253, 45, 29},
        {kAllButtons, 100, 30, 253, 30, 29},
        {three, 100, 30, 100, 30, 34},
        {three, 60, 30, 85, 30, 29},
        {TButtonSet{}, 10, 5, 29, 20, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "visible " << c.visible.Bits() << ", " << c.width << " x " << c.height);
        // Set before the bounds, since the number of visible buttons decides how the requested
        // width is divided.
        bar->SetVisible(c.visible);
        bar->SetBounds(bar->GetLeft(), bar->GetTop(), c.width, c.height);
        EXPECT_EQ(bar->GetWidth(), c.wantWidth);
        EXPECT_EQ(bar->GetHeight(), c.wantHeight);
        EXPECT_EQ(bar->ButtonWidth, c.wantButtonWidth);
        win::RECT r;
        // The window itself must have the corrected size, not just the control's own fields.
        ASSERT_TRUE(win::GetWindowRect(bar->GetHandle(), &r));
        EXPECT_EQ(r.Width(), c.wantWidth);
        EXPECT_EQ(r.Height(), c.wantHeight);
    }
}

TEST_F(BarTest, SettingVisibleButtonsResizesTheBarToTheirCount) {
    bar->SetVisible(TButtonSet{btPlay, btStop, btEject});
    // Three cells of 29 with shared borders: 28 x 3 + 1.
    EXPECT_EQ(bar->GetWidth(), 85);
    EXPECT_EQ(bar->VisibleButtonCount(), 3);
    EXPECT_TRUE(bar->Buttons[btStop].Visible);
    EXPECT_FALSE(bar->Buttons[btPause].Visible);

    // The control's own SetVisible(bool) is still there and is another thing.
    bar->SetVisible(false);
    EXPECT_FALSE(bar->GetVisible());
    EXPECT_FALSE(win::IsWindowVisible(bar->GetHandle()));
    // Hiding the control leaves the set of visible buttons as it was, so showing it again brings
    // back the same layout.
    EXPECT_EQ(bar->GetVisibleButtons(), (TButtonSet{btPlay, btStop, btEject}));
    bar->SetVisible(true);
    EXPECT_TRUE(win::IsWindowVisible(bar->GetHandle()));

    // An empty set lays out as one button; it never divides by zero.
    bar->SetVisible(TButtonSet{});
    EXPECT_EQ(bar->VisibleButtonCount(), 1);
    EXPECT_EQ(bar->GetWidth(), bar->ButtonWidth);
    EXPECT_EQ(bar->GetWidth(), 29);

    // The value it already holds still lays the bar out from ButtonWidth.
    bar->SetVisible(kAllButtons);
    ASSERT_EQ(bar->GetWidth(), 253);
    // Puts ButtonWidth out of step with the bar. Assigning an equal set is not skipped, so the
    // width becomes (34 - 1) x 9 + 1 = 298.
    bar->ButtonWidth = 34;
    bar->SetVisible(kAllButtons);
    EXPECT_EQ(bar->GetWidth(), 298);
}

TEST_F(BarTest, DuringAnUpdateOnlyTheCellWidthFollowsAndUpdatedFitsTheBar) {
    // Gives the update a starting point whose cells are 34 wide: 33 x 9 + 1 = 298.
    bar->SetWidth(300);
    ASSERT_EQ(bar->GetWidth(), 298);
    bar->Updating();
    ASSERT_TRUE(bar->HasState(vcl::csUpdating));
    // The cell width is worked out from the present 298, while the bar keeps its size until the
    // update ends.
    bar->SetVisible(TButtonSet{btPlay, btPause, btStop, btNext, btPrev});
    EXPECT_EQ(bar->ButtonWidth, 60);  // (298 - 1) div 5 + 1
    EXPECT_EQ(bar->GetWidth(), 298);
    // A new width during the update is taken as it is and does not reach ButtonWidth, which stays
    // at 60.
    bar->SetWidth(120);  // WM_SIZE corrects nothing while updating
    EXPECT_EQ(bar->GetWidth(), 120);
    EXPECT_EQ(bar->ButtonWidth, 60);

    bar->Updated();
    EXPECT_FALSE(bar->HasState(vcl::csUpdating));
    // Updated fits the bar to the stored cell width and ignores the 120 set meanwhile. Dividing
    // 120 again would have given the minimum cell of 29 and a bar of 28 x 5 + 1 = 141.
    EXPECT_EQ(bar->GetWidth(), 296);  // (60 - 1) x 5 + 1
    EXPECT_EQ(bar->ButtonWidth, 60);
}

TEST_F(BarTest, SettersMirrorTheSetsAndRepaint) {
    // The dirty checks below mean something only if nothing is waiting to be painted at the start.
    Pump();
    win::RECT dirty;
    ASSERT_FALSE(win::GetUpdateRect(bar->GetHandle(), &dirty));

    bar->SetEnabledButtons(TButtonSet{btPlay, btEject});
    EXPECT_TRUE(win::GetUpdateRect(bar->GetHandle(), &dirty));
    bar->SetColored(TButtonSet{btStop});
    for (TMPBtnType b : kButtons) {
        EXPECT_EQ(bar->Buttons[b].Enabled, b == btPlay || b == btEject);
        EXPECT_EQ(bar->Buttons[b].Colored, b == btStop);
    }
    Pump();

    // The value it holds: nothing, not even a repaint.
    bar->SetAutoEnable(true);
    EXPECT_FALSE(win::GetUpdateRect(bar->GetHandle(), &dirty));

    // Written straight to the flag to show which side wins: when AutoEnable changes, the flags are
    // rebuilt from the sets, and the set itself is untouched.
    bar->Buttons[btPause].Enabled = true;  // out of step with the set
    bar->SetAutoEnable(false);
    EXPECT_TRUE(win::GetUpdateRect(bar->GetHandle(), &dirty));
    EXPECT_FALSE(bar->Buttons[btPause].Enabled);  // rewritten from EnabledButtons
    EXPECT_EQ(bar->GetEnabledButtons(), (TButtonSet{btPlay, btEject}));
    Pump();

    // Assigned to the field while AutoEnable is off; turning it on has to carry the set over to
    // the Auto flags.
    bar->AutoEnabledButtons = TButtonSet{btStop, btNext};
    bar->SetAutoEnable(true);
    EXPECT_TRUE(win::GetUpdateRect(bar->GetHandle(), &dirty));
    for (TMPBtnType b : kButtons) EXPECT_EQ(bar->Buttons[b].Auto, b == btStop || b == btNext);
}

// Glyph kinds per look: one letter per button, C coloured, E enabled,
// D disabled.
struct Look {
    const char* name;
    bool designing;
    // The control's own Enabled property, as opposed to `enabled`, which is the set of enabled
    // buttons.
    bool controlEnabled;
    bool autoEnable;
    TButtonSet enabled;
    TButtonSet colored;
    TButtonSet autoSet;
    // Indexed by button ordinal, so it needs one letter for each of the nine buttons, Play first.
    const char* kinds;
};

// At run time a button is usable if the auto set holds it, or its Enabled flag when AutoEnable is
// off, and a disabled control makes every button unusable. A usable button is coloured if it is in
// `colored`, else plain. In the second look Play is in both sets (C), Pause only in the auto set
// (E), and Eject only in `colored` (D). At design time EnabledButtons decides, whatever the
// control's Enabled and the auto set say.
const Look kLooks[] = {
    {"run time, nothing auto-enabled", false, true, true, kAllButtons, kAllButtons, {}, "DDDDDDDDD"},
    {"run time, auto set decides", false, true, true, {}, {btPlay, btNext, btEject}, {btPlay, btPause, btNext},
     "CEDCDDDDD"},
    {"run time, AutoEnable off", false, true, false, {btPlay, btStop, btEject}, {btStop}, kAllButtons,
     "EDCDDDDDE"},
    {"run time, control disabled", false, false, true, kAllButtons, kAllButtons, kAllButtons, "DDDDDDDDD"},
    {"run time, control disabled, AutoEnable off", false, false, false, kAllButtons, kAllButtons, {},
     "DDDDDDDDD"},
    {"design time, all enabled and coloured", true, true, true, kAllButtons, kAllButtons, {}, "CCCCCCCCC"},
    {"design time ignores Enabled and AutoEnable", true, false, true, {btPlay, btPause}, {btPause}, {btStop},
     "ECDDDDDDD"},
};

TMPGlyph KindOf(char c) { return c == 'C' ? mgColored : c == 'E' ? mgEnabled : mgDisabled; }

// The colour that fills a button's coloured glyph.
win::COLORREF FillOf(TMPBtnType b) {
    // Stop and Record share red, and the five buttons without a case of their own share blue. The
    // glyph test uses these colours to tell a coloured glyph from the other two kinds.
    switch (b) {
        case btPlay: return win::RGB(0, 128, 0);
        case btPause: return win::RGB(255, 255, 0);
        case btStop:
        case btRecord: return win::RGB(255, 0, 0);
        default: return win::RGB(0, 0, 255);
    }
}

TEST_F(BarTest, EveryCellShowsTheGlyphOfItsStateOnARaisedFace) {
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name);
        bar->SetDesigning(look.designing);
        bar->SetEnabled(look.controlEnabled);
        bar->SetAutoEnable(look.autoEnable);
        bar->SetEnabledButtons(look.enabled);
        bar->SetColored(look.colored);
        bar->AutoEnabledButtons = look.autoSet;
        // The auto set was assigned as a plain field, and SetAutoEnable does nothing when a look
        // repeats the previous value, so the buttons are brought up to date here before the paint.
        bar->DrawAutoButtons();
        PaintNow();

        const int w = bar->ButtonWidth, h = bar->GetHeight();
        for (TMPBtnType b : kButtons) {
            SCOPED_TRACE(testing::Message() << "button " << static_cast<int>(b));
            const TMPGlyph kind = KindOf(look.kinds[static_cast<int>(b)]);
            const win::HBITMAP glyph = ModuleGlyph(b, kind);
            ASSERT_TRUE(glyph);
            const auto shown = ShownCell(bar->GetHandle(), CellLeft(*bar, b), w, h);
            EXPECT_EQ(CellDifferences(ExpectedCell(w, h, false, glyph), shown, w), "");
            bool hasFill = false, hasOlive = false;
            for (win::COLORREF c : shown) {
                hasFill |= c == FillOf(b);
                hasOlive |= c == kOliveRgb;
            }
            // Olive marks the transparent pixels of the glyph bitmaps; on screen the button face
            // must have replaced it.
            EXPECT_FALSE(hasOlive);
            // The fill colour appears in the coloured glyph alone, so this checks the kind of
            // glyph independently of the full picture.
            EXPECT_EQ(hasFill, kind == mgColored);
        }
    }
}

TEST_F(BarTest, APressedCellSinksItsBevelAndItsGlyph) {
    bar->SetDesigning(true);  // every glyph coloured, whatever the auto set
    // A cell is drawn sunk when it is the active button and ShownDown is set; neither is enough
    // alone.
    bar->ActiveButton = btStop;
    bar->ShownDown = true;
    PaintNow();

    const int w = bar->ButtonWidth, h = bar->GetHeight();
    struct Cell {
        TMPBtnType button;
        bool down;
    };
    // The cells on both sides are checked too, because they share border columns with the pressed
    // one and must still look raised.
    for (Cell c : {Cell{btPlay, false}, Cell{btStop, true}, Cell{btNext, false}}) {
        SCOPED_TRACE(testing::Message() << "button " << static_cast<int>(c.button));
        const auto shown = ShownCell(bar->GetHandle(), CellLeft(*bar, c.button), w, h);
        EXPECT_EQ(CellDifferences(ExpectedCell(w, h, c.down, ModuleGlyph(c.button, mgColored)), shown, w), "");
    }

    // The example of the play glyph (17 x 16) in a 29 x 30 cell: 6 right and
    // 7 down raised, 7 and 8 pressed; the cell's corner pixels tell.
    const win::HBITMAP play = ModuleGlyph(btPlay, mgColored);
    // The offsets 7 and 8 used below hold for this glyph size: (29 - 17) div 2 = 6 and (30 - 16)
    // div 2 = 7, each one more when pressed.
    ASSERT_EQ(play->Width(), 17);
    ASSERT_EQ(play->Height(), 16);
    // ShownDown is still set, so Play is now the sunk cell. It is the first cell, which makes cell
    // coordinates and bar coordinates the same.
    bar->ActiveButton = btPlay;
    PaintNow();
    Pixels px(bar->GetHandle());
    // Gives the colour expected on screen for a glyph pixel, with the transparent olive turned
    // into the button face.
    auto glyphAt = [&](int x, int y) {
        const win::COLORREF c = win::ColorFromPixel(play->At(x, y));
        return c == kOliveRgb ? Sys(win::COLOR_BTNFACE) : c;
    };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 17; ++x) ASSERT_EQ(px(7 + x, 8 + y), glyphAt(x, y)) << x << "," << y;
}

// The pixels of `cell` that differ between two pictures of the bar.
std::vector<win::POINT> Changed(const std::vector<win::COLORREF>& a, const std::vector<win::COLORREF>& b, int width) {
    std::vector<win::POINT> out;
    // Pixels are stored row by row, so at width 29 index 32 is the point (3, 1). The loop runs
    // over `a`, so `b` must be at least as long.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) out.push_back(win::POINT{static_cast<int>(i) % width, static_cast<int>(i) / width});
    return out;
}

TEST_F(BarTest, TheFocusMarkOutlinesTheFocusedCellOnlyWhileTheBarHasTheFocus) {
    bar->SetDesigning(true);
    // A second bar that can take the focus, so the same cell can be pictured with and without its
    // mark.
    auto* other = new ProbePlayer(form);
    other->SetBounds(8, 60, 240, 30);
    other->SetParent(form);
    bar->FocusedButton = btPause;
    const int w = bar->ButtonWidth, h = bar->GetHeight();

    struct Case {
        bool down;
        win::RECT mark;  // in cell coordinates
    };
    // The mark lies 3 pixels inside the 29 x 30 cell: left and top 3, right 29 - 3 = 26, bottom 30
    // - 3 = 27, the last two exclusive. In a pressed cell it moves one right and one down along
    // with the glyph.
    for (Case c : {Case{false, {3, 3, 26, 27}}, Case{true, {4, 4, 27, 28}}}) {
        SCOPED_TRACE(c.down ? "pressed" : "raised");
        bar->ActiveButton = btPause;
        bar->ShownDown = c.down;
        // The focus has to be elsewhere before the first picture, or the mark would be in both and
        // the comparison would find nothing.
        other->SetFocus();
        PaintNow();
        const int left = CellLeft(*bar, btPause);
        const auto without = ShownCell(bar->GetHandle(), left, w, h);
        const auto neighbour = ShownCell(bar->GetHandle(), CellLeft(*bar, btPlay), w, h);

        bar->SetFocus();
        PaintNow();
        const auto with = ShownCell(bar->GetHandle(), left, w, h);
        const auto changed = Changed(without, with, w);
        ASSERT_FALSE(changed.empty());
        // A pixel of the outline need not change, but each of the four sides must have at least
        // one that does, and no pixel off the outline may.
        bool sides[4] = {};
        for (win::POINT p : changed) {
            const bool onOutline = win::PtInRect(&c.mark, p) &&
                                   (p.x == c.mark.left || p.x == c.mark.right - 1 || p.y == c.mark.top ||
                                    p.y == c.mark.bottom - 1);
            EXPECT_TRUE(onOutline) << p.x << "," << p.y;
            sides[0] |= p.x == c.mark.left;
            sides[1] |= p.x == c.mark.right - 1;
            sides[2] |= p.y == c.mark.top;
            sides[3] |= p.y == c.mark.bottom - 1;
        }
        EXPECT_TRUE(sides[0] && sides[1] && sides[2] && sides[3]);
        // The neighbouring cell must look the same with and without the focus.
        EXPECT_TRUE(Changed(neighbour, ShownCell(bar->GetHandle(), CellLeft(*bar, btPlay), w, h), w).empty());

        other->SetFocus();
        PaintNow();
        // Losing the focus must restore the cell exactly, with no trace of the mark.
        EXPECT_TRUE(Changed(without, ShownCell(bar->GetHandle(), left, w, h), w).empty());
    }
}

TEST_F(BarTest, WithNoVisibleButtonTheBarIsOnlyItsFrame) {
    // At design time the glyphs would be coloured, so a Play glyph drawn by mistake would show its
    // green fill.
    bar->SetDesigning(true);
    bar->SetVisible(TButtonSet{});
    PaintNow();
    // The bar still has the width of one button, so there is an inside to examine.
    const int w = bar->GetWidth(), h = bar->GetHeight();
    Pixels px(bar->GetHandle());
    const win::COLORREF frame = Sys(win::COLOR_WINDOWFRAME);
    for (int x = 0; x < w; ++x) {
        EXPECT_EQ(px(x, 0), frame);
        EXPECT_EQ(px(x, h - 1), frame);
    }
    // Starts at 1 and stops before h - 1 because the top and bottom rows, corners included, were
    // checked above.
    for (int y = 1; y < h - 1; ++y) {
        EXPECT_EQ(px(0, y), frame);
        EXPECT_EQ(px(w - 1, y), frame);
        // Stays inside the frame on both sides, as the frame's colour is checked separately.
        for (int x = 1; x < w - 1; ++x) {
            // No bevel and no glyph: nothing light, nothing of the symbols.
            ASSERT_NE(px(x, y), Sys(win::COLOR_BTNHIGHLIGHT)) << x << "," << y;
            ASSERT_NE(px(x, y), win::RGB(0, 128, 0)) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace bartest
