// Fonts and text on the canvas, and the panel's caption, checked on real
// pixels.
#include <gtest/gtest.h>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Rect.h"
#include "platform/win/Window.h"

using namespace vcl;

namespace {

// Bounding rectangle of the pixels of `s` inside `area` that differ from
// `background`.
TRect InkIn(const win::Surface& s, const TRect& area, win::COLORREF background) {
    // Starts empty, and UnionRect ignores an empty rectangle, so the first differing pixel sets
    // the box instead of stretching it from the origin. Without any such pixel the result stays
    // empty.
    TRect ink{};
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
            if (win::ColorFromPixel(s.At(x, y)) != background) {
                // Right and bottom are exclusive: pixels at (5, 7) and (9, 8) give the box 5, 7,
                // 10, 9.
                TRect px{x, y, x + 1, y + 1};
                ink = vcl::UnionRect(ink, px);
            }
    return ink;
}

// Shared edges count as inside.
bool Inside(const TRect& inner, const TRect& outer) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

TEST(Font, HeightInPixelsAndSizeInPoints) {
    struct Case {
        // Tells which setter receives the value; the test then reads back both height and size.
        bool bySize;
        int value;
        // Height is four thirds of the size, rounded: size 8 gives 10.67, so 11, and size 10 gives
        // 13.33, so 13. The way back rounds too: 11 pixels give 8.25, so 8. A height set as -11
        // reads back as 11.
        int height, size;
    } cases[] = {
        {true, 8, 11, 8}, {true, 10, 13, 10}, {true, 12, 16, 12}, {false, -11, 11, 8}, {false, 16, 16, 12},
    };
    for (const Case& c : cases) {
        TFont f;
        if (c.bySize) f.SetSize(c.value);
        else f.SetHeight(c.value);
        EXPECT_EQ(f.GetHeight(), c.height) << (c.bySize ? "size " : "height ") << c.value;
        EXPECT_EQ(f.GetSize(), c.size) << (c.bySize ? "size " : "height ") << c.value;
    }
    TFont a, b;
    a.SetName("Other");
    a.SetHeight(20);
    a.SetColor(clRed);
    a.SetStyle(TFontStyles{fsBold});
    b.Assign(a);
    EXPECT_EQ(b.GetName(), "Other");
    EXPECT_EQ(b.GetHeight(), 20);
    EXPECT_EQ(b.GetColor(), clRed);
    EXPECT_TRUE(b.ToWin().bold);
}

class CanvasText : public ::testing::Test {
protected:
    void SetUp() override {
        // Gives every test a white ground, against which InkIn finds whatever was drawn. Tests
        // also call SetUp again midway to wipe the bitmap.
        bmp.SetSize(200, 60);
        bmp.Canvas().Brush().SetColor(clWhite);
        bmp.Canvas().FillRect(TRect{0, 0, 200, 60});
    }
    win::Surface& S() { return *bmp.GetHandle(); }
    TBitmap bmp;
};

TEST_F(CanvasText, TextOutFillsItsExtentWithASolidBrushAndDrawsInTheFontColour) {
    TCanvas& c = bmp.Canvas();
    c.Font().SetColor(clRed);
    c.Font().SetHeight(16);
    c.Brush().SetColor(clYellow);
    // The font height must be set before measuring, since the extent is compared with a
    // measurement at 16.
    const int w = c.TextWidth("Output"), h = c.TextHeight("Output");
    EXPECT_EQ(w, win::MeasureText("Output", 16).cx);
    EXPECT_EQ(h, win::MeasureText("Output", 16).cy);
    c.TextOut(20, 10, "Output");
    const TRect extent{20, 10, 20 + w, 10 + h};
    // Yellow fill and red glyphs both differ from white, so this box is the whole filled extent.
    // The next search uses yellow as the background and so finds only the glyphs.
    EXPECT_EQ(InkIn(S(), TRect{0, 0, 200, 60}, ColorToRGB(clWhite)), extent) << "the brush fills the extent";
    const TRect ink = InkIn(S(), extent, ColorToRGB(clYellow));
    EXPECT_TRUE(Inside(ink, extent));
    // More than half the width rules out a single glyph passing for the whole word.
    EXPECT_GT(ink.Width(), w / 2);
    // One pixel of the pure font colour is enough, as smoothed glyph edges may hold mixed colours.
    bool red = false;
    for (int y = ink.Top; y < ink.Bottom; ++y)
        for (int x = ink.Left; x < ink.Right; ++x) red |= win::ColorFromPixel(S().At(x, y)) == ColorToRGB(clRed);
    EXPECT_TRUE(red);

    // A clear brush leaves the background between the glyphs.
    SetUp();
    // Comes after SetUp, which needs a solid brush to paint the bitmap white.
    c.Brush().SetStyle(bsClear);
    c.TextOut(20, 10, "Output");
    EXPECT_EQ(win::ColorFromPixel(S().At(20, 10)), ColorToRGB(clWhite));
    EXPECT_TRUE(Inside(InkIn(S(), TRect{0, 0, 200, 60}, ColorToRGB(clWhite)), extent));
}

TEST_F(CanvasText, TextRectClipsToItsRectangle) {
    TCanvas& c = bmp.Canvas();
    c.Font().SetHeight(20);
    c.Brush().SetStyle(bsClear);
    // The text starts at x 10, left of this rectangle, and runs past its right edge at 70, so both
    // sides have to clip.
    const TRect r{30, 5, 70, 55};
    c.TextRect(r, 10, 15, "Wide text that overflows");
    const TRect ink = InkIn(S(), TRect{0, 0, 200, 60}, ColorToRGB(clWhite));
    EXPECT_FALSE(vcl::IsRectEmpty(ink));
    EXPECT_TRUE(Inside(ink, r));

    // The brush is still clear here. Setting its colour has to make it solid again, or neither
    // this wipe nor the aqua fill would show.
    SetUp();
    c.Brush().SetColor(clAqua);
    c.TextRect(r, 10, 15, "Wide text that overflows");
    EXPECT_EQ(InkIn(S(), TRect{0, 0, 200, 60}, ColorToRGB(clWhite)), r) << "a solid brush fills the rectangle";
}

class PanelCaption : public ::testing::Test {
protected:
    void SetUp() override {
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 300, 100);
        panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(10, 10, 280, 60);
        // With a white face and no bevel, any other colour inside the panel belongs to the
        // caption.
        panel->SetColor(clWhite);
        panel->SetBevelOuter(bvNone);
        form->Show();
    }
    void TearDown() override {
        // The form owns the panel, so this frees both; the messages still queued are then handled
        // before the next test.
        delete form;
        Application()->ProcessMessages();
    }
    TRect CaptionInk() {
        // Lets pending repaints reach the window surface before it is read. The panel's bounds are
        // relative to the form, as are the pixels of the form's surface.
        Application()->ProcessMessages();
        auto s = win::GetWindowSurface(form->GetHandle());
        return InkIn(*s, panel->BoundsRect(), ColorToRGB(clWhite));
    }
    TForm* form = nullptr;
    TPanel* panel = nullptr;
};

TEST_F(PanelCaption, FollowsTheAlignmentAndIsCentredVertically) {
    const TRect blank = CaptionInk();
    EXPECT_TRUE(vcl::IsRectEmpty(blank)) << "no caption, no text";
    panel->SetCaption("Caption");
    const int width = panel->Canvas().TextWidth("Caption");
    const TRect panelRect = panel->BoundsRect();
    // The panel spans x 10 to 290. A caption 40 wide would start at 10 on the left, at 10 + (280 -
    // 40) / 2 = 130 in the centre and at 290 - 40 = 250 on the right.
    struct Case {
        TAlignment alignment;
        int expectedLeft;  // of the text's advance box, in the form
    } cases[] = {
        {taLeftJustify, panelRect.Left},
        {taCenter, panelRect.Left + (panelRect.Width() - width) / 2},
        {taRightJustify, panelRect.Right - width},
    };
    for (const Case& c : cases) {
        panel->SetAlignment(c.alignment);
        const TRect ink = CaptionInk();
        ASSERT_FALSE(vcl::IsRectEmpty(ink));
        // Glyphs need not fill their advance box exactly, hence the two pixels of tolerance.
        EXPECT_NEAR(ink.Left, c.expectedLeft, 2) << static_cast<int>(c.alignment);
        EXPECT_NEAR(ink.Right, c.expectedLeft + width, 2) << static_cast<int>(c.alignment);
        const int middle = (ink.Top + ink.Bottom) / 2;
        EXPECT_NEAR(middle, (panelRect.Top + panelRect.Bottom) / 2, 3) << static_cast<int>(c.alignment);
    }
}

TEST_F(PanelCaption, StaysInsideTheFrameAndRepaintsOnChange) {
    panel->SetBevelOuter(bvRaised);
    panel->SetBorderWidth(3);
    panel->SetAlignment(taLeftJustify);
    panel->SetCaption("Framed");
    TRect inner = panel->BoundsRect();
    // Steps past the border of 3 and one pixel of bevel, giving 14, 14, 286, 66. Otherwise the
    // bevel's lines would count as ink.
    vcl::InflateRect(&inner, -4, -4);
    auto s = win::GetWindowSurface(form->GetHandle());
    Application()->ProcessMessages();
    const TRect ink = InkIn(*s, inner, ColorToRGB(clWhite));
    ASSERT_FALSE(vcl::IsRectEmpty(ink));
    EXPECT_LE(ink.Left - inner.Left, 2) << "left-justified text starts at the face's edge";

    // An empty caption must also erase the old text, so the same area is searched again.
    panel->SetCaption("");
    Application()->ProcessMessages();
    const TRect gone = InkIn(*s, inner, ColorToRGB(clWhite));
    EXPECT_TRUE(vcl::IsRectEmpty(gone));
}

}  // namespace
