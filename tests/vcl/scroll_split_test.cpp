// The scroll box and the splitter on a shown form: the box's bars show
// where its children reach past it and stay above them, the wheel and the
// bars scroll the children within their range; a splitter dragged with the
// pointer resizes the pane beside it within its limits, on every side. Both
// go through a form file and come back the same.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ControlFixture.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/FormWriter.h"
#include "platform/vcl/ScrollBar.h"
#include "platform/vcl/ScrollBox.h"
#include "platform/vcl/Splitter.h"

using namespace vcl;

namespace stdtest {
namespace {

constexpr TColor kRed = 0x0000FF;
constexpr TColor kGreen = 0x00FF00;

class ScrollBoxTest : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        box = new TScrollBox(form);
        box->SetParent(form);
        box->SetBounds(20, 20, 204, 154);  // 200 x 150 inside its border
        box->SetColor(clWhite);
    }
    TPanel* Child(int left, int top, int width, int height, TColor color = kRed) {
        auto* p = new TPanel(form);
        p->SetBevelOuter(bvNone);
        p->SetColor(color);
        p->SetBounds(left, top, width, height);
        p->SetParent(box);
        return p;
    }
    TScrollBox* box = nullptr;
};

struct BarsCase {
    const char* name;
    int right, bottom;  // how far the child reaches, in the box's client coordinates
    bool horz, vert;
};

class ScrollBoxBars : public ScrollBoxTest, public ::testing::WithParamInterface<BarsCase> {};

TEST_P(ScrollBoxBars, ShowWhereTheChildrenReachPast) {
    const BarsCase c = GetParam();
    Child(10, 10, c.right - 10, c.bottom - 10);
    Pump();
    EXPECT_EQ(box->HorzScrollBar()->GetVisible(), c.horz);
    EXPECT_EQ(box->VertScrollBar()->GetVisible(), c.vert);
    // A shown bar is on the screen along its edge (the face of its first
    // arrow); without bars the child shows to the box's inner corner.
    if (c.horz) EXPECT_EQ(Pixel(box, 2 + 3, 2 + 150 - 16 + 3), ColorToRGB(clBtnFace));
    if (c.vert) EXPECT_EQ(Pixel(box, 2 + 200 - 16 + 3, 2 + 3), ColorToRGB(clBtnFace));
    if (!c.horz && !c.vert) EXPECT_EQ(Pixel(box, 2 + 199, 2 + 149), ColorToRGB(kRed));
}

// The inner area is 200 x 150 from (2, 2); a bar is 16 across.
INSTANTIATE_TEST_SUITE_P(Cases, ScrollBoxBars,
                         ::testing::Values(BarsCase{"Fits", 202, 152, false, false},
                                           BarsCase{"TooWide", 260, 100, true, false},
                                           BarsCase{"TooTall", 100, 300, false, true},
                                           BarsCase{"Both", 400, 400, true, true},
                                           // The tall child's bar takes the room the width needed.
                                           BarsCase{"TallAndJustTooWideForTheBar", 195, 300, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollBoxTest, TheWheelAndTheBarsScrollTheChildrenWithinTheirRange) {
    TPanel* far = Child(150, 400, 120, 60);  // reaches to 270 x 460 (268 x 458 from the inner corner)
    bool parentGotWheel = false;
    form->OnMouseWheel = TMouseWheelEvent::FromFunction(
        [&](TObject*, TShiftState, int, TPoint, bool& handled) { parentGotWheel = handled = true; });
    Pump();
    ASSERT_TRUE(box->VertScrollBar()->GetVisible());
    ASSERT_TRUE(box->HorzScrollBar()->GetVisible());
    const TRect view = box->AdjustedClientRect();  // 184 x 134
    EXPECT_EQ(view, (TRect{2, 2, 186, 136}));

    Wheel(box, 50, 50, -2);  // two notches towards the user: down
    EXPECT_EQ(box->GetVertPosition(), 96);
    EXPECT_EQ(far->GetTop(), 400 - 96);
    EXPECT_EQ(box->VertScrollBar()->GetPosition(), 96);
    Wheel(box, 50, 50, -20);  // far past the end stops there
    const int maxY = 458 - view.Height();
    EXPECT_EQ(box->GetVertPosition(), maxY);
    EXPECT_EQ(far->GetTop() + far->GetHeight(), view.Bottom);  // its bottom edge at the view's
    // The child shows where it now lies, the box's face around it.
    EXPECT_EQ(Pixel(box, far->GetLeft() + 5, view.Bottom - 5), ColorToRGB(kRed));
    EXPECT_EQ(Pixel(box, far->GetLeft() - 5, view.Bottom - 5), ColorToRGB(clWhite));

    // Shift+wheel goes sideways; the wheel over a child scrolls its box.
    win::input::KeyDown(win::VK_SHIFT);
    Wheel(far, 5, 5, -1);
    win::input::KeyUp(win::VK_SHIFT);
    Pump();
    EXPECT_EQ(box->GetHorzPosition(), 48);
    EXPECT_EQ(far->GetLeft(), 150 - 48);

    // The down arrow of the vertical bar at the end does nothing; the up
    // arrow scrolls back a line, the horizontal track a page.
    TScrollBar* vert = box->VertScrollBar();
    Click(vert, vert->GetWidth() / 2, 4);
    EXPECT_EQ(box->GetVertPosition(), maxY - 16);
    TScrollBar* horz = box->HorzScrollBar();
    Click(horz, horz->GetWidth() - 20, horz->GetHeight() / 2);
    EXPECT_EQ(box->GetHorzPosition(), 268 - view.Width());
    EXPECT_FALSE(parentGotWheel);

    // Back to the start, and the children are where they were placed.
    box->ScrollTo(0, 0);
    EXPECT_EQ(far->GetLeft(), 150);
    EXPECT_EQ(far->GetTop(), 400);
}

TEST_F(ScrollBoxTest, WithNothingToScrollTheWheelGoesToTheParent) {
    Child(10, 10, 50, 50);
    bool parentGotWheel = false;
    form->OnMouseWheel = TMouseWheelEvent::FromFunction(
        [&](TObject*, TShiftState, int, TPoint, bool& handled) { parentGotWheel = handled = true; });
    Wheel(box, 100, 100, -1);
    EXPECT_TRUE(parentGotWheel);
    EXPECT_EQ(box->GetVertPosition(), 0);
}

TEST_F(ScrollBoxTest, AChildAddedLaterStaysUnderTheBars) {
    Child(10, 10, 100, 400);  // the vertical bar shows
    Pump();
    ASSERT_TRUE(box->VertScrollBar()->GetVisible());
    // A green child over the bar's strip, made after the bar.
    TPanel* late = Child(150, 20, 60, 60, kGreen);
    late->HandleNeeded();
    Pump();
    TScrollBar* vert = box->VertScrollBar();
    const int barX = vert->GetLeft() + vert->GetWidth() / 2;
    EXPECT_NE(Pixel(box, barX, 50), ColorToRGB(kGreen)) << "the child covers the bar";
    // And the pointer reaches the bar there, not the child.
    bool childClicked = false;
    late->OnClick = TNotifyEvent::FromFunction([&](TObject*) { childClicked = true; });
    Click(vert, vert->GetWidth() / 2, vert->GetHeight() - 4);  // the down arrow
    EXPECT_EQ(box->GetVertPosition(), 16);
    EXPECT_FALSE(childClicked);
}

TEST_F(ScrollBoxTest, AnAlignedChildFillsTheViewAndDoesNotScroll) {
    auto* top = new TPanel(form);
    top->SetAlign(alTop);
    top->SetHeight(30);
    top->SetParent(box);
    Child(10, 40, 80, 500);
    Pump();
    ASSERT_TRUE(box->VertScrollBar()->GetVisible());
    EXPECT_EQ(top->BoundsRect(), (TRect{2, 2, 2 + 200 - 16, 32}));
    Wheel(box, 50, 100, -1);
    EXPECT_EQ(box->GetVertPosition(), 48);
    EXPECT_EQ(top->GetTop(), 2);
}

TEST_F(ScrollBoxTest, ScrollInViewShowsAChildWhole) {
    TPanel* low = Child(20, 300, 40, 40);
    Child(20, 10, 300, 20);
    Pump();
    box->ScrollInView(low);
    const TRect view = box->AdjustedClientRect();
    EXPECT_EQ(low->GetTop() + low->GetHeight(), view.Bottom);
    EXPECT_EQ(box->GetHorzPosition(), 0);  // it was in view that way
}

TEST_F(ScrollBoxTest, TabIntoAChildOutOfViewScrollsItIn) {
    auto* first = new TEdit(form);
    first->SetBounds(10, 10, 100, 24);
    first->SetParent(box);
    auto* inner = new TPanel(form);  // the second edit sits in a panel, low in the box
    inner->SetBounds(10, 400, 150, 60);
    inner->SetParent(box);
    auto* second = new TEdit(form);
    second->SetBounds(10, 20, 100, 24);
    second->SetParent(inner);
    Pump();
    first->SetFocus();
    Pump();
    EXPECT_EQ(box->GetVertPosition(), 0);
    Key(win::VK_TAB);
    ASSERT_TRUE(second->Focused());
    // The panel holding it is in view, its bottom at the view's.
    EXPECT_EQ(inner->GetTop() + inner->GetHeight(), box->AdjustedClientRect().Bottom);
    // Back round to the first: scrolled as little as shows it, at the top.
    Key(win::VK_TAB);
    ASSERT_TRUE(first->Focused());
    EXPECT_EQ(first->GetTop(), box->AdjustedClientRect().Top);
}

struct SplitCase {
    const char* name;
    TAlign side;
    int drag;  // pointer movement along the axis, + right or down
    int want;  // the pane's size afterwards (it starts at 100)
};

class SplitterTest : public ControlFixture, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitterTest, ADragResizesThePaneBesideIt) {
    const SplitCase c = GetParam();
    // On a 400 x 300 form: the pane, the splitter after it, and the rest.
    auto* pane = new TPanel(form);
    pane->SetAlign(c.side);
    pane->SetBounds(0, 0, 100, 100);
    pane->SetParent(form);
    auto* splitter = new TSplitter(form);
    splitter->SetAlign(c.side);
    if (c.side == alTop || c.side == alBottom) splitter->SetHeight(3);
    splitter->SetParent(form);
    auto* rest = new TPanel(form);
    rest->SetAlign(alClient);
    rest->SetParent(form);
    int moved = 0;
    splitter->OnMoved = TNotifyEvent::FromFunction([&](TObject*) { ++moved; });
    Pump();
    ASSERT_EQ(splitter->FindControl(), pane);

    // A press on the splitter, the pointer moved half way and then the
    // rest, in the form's coordinates: the splitter follows the pane on
    // the way, the pointer does not care.
    const bool vertical = c.side == alTop || c.side == alBottom;
    const win::POINT start =
        OnForm(splitter, vertical ? splitter->GetWidth() / 2 : 1, vertical ? 1 : splitter->GetHeight() / 2);
    auto along = [&](int d) { return vertical ? win::POINT{start.x, start.y + d} : win::POINT{start.x + d, start.y}; };
    const win::HWND top = form->GetHandle();
    win::input::MouseDown(top, win::input::Button::Left, start.x, start.y);
    Pump();
    win::input::MouseMove(top, along(c.drag / 2).x, along(c.drag / 2).y);
    Pump();
    const int halfWay = vertical ? pane->GetHeight() : pane->GetWidth();
    win::input::MouseMove(top, along(c.drag).x, along(c.drag).y);
    win::input::MouseUp(top, win::input::Button::Left, along(c.drag).x, along(c.drag).y);
    Pump();
    EXPECT_NE(halfWay, 100) << "the pane did not follow the drag";
    EXPECT_EQ(vertical ? pane->GetHeight() : pane->GetWidth(), c.want);
    EXPECT_EQ(moved, 1);
    // The splitter still touches the pane, and the rest fills what is left.
    EXPECT_EQ(splitter->FindControl(), pane);
    const int total = vertical ? 300 : 400;
    EXPECT_EQ(vertical ? rest->GetHeight() : rest->GetWidth(), total - c.want - 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitterTest,
    ::testing::Values(SplitCase{"LeftWider", alLeft, 50, 150}, SplitCase{"LeftNarrowerStopsAtMinSize", alLeft, -90, 30},
                      // 400 less the pane and the splitter leaves 297, of which MinSize stays for the rest.
                      SplitCase{"LeftStopsLeavingMinSizeForTheRest", alLeft, 400, 367},
                      SplitCase{"RightWider", alRight, -50, 150}, SplitCase{"TopTaller", alTop, 60, 160},
                      SplitCase{"BottomTaller", alBottom, -40, 140},
                      SplitCase{"BottomStopsLeavingMinSizeAbove", alBottom, -400, 267}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlFixture, ASplitterWithNoPaneBesideItMovesNothing) {
    auto* pane = new TPanel(form);
    pane->SetAlign(alLeft);
    pane->SetWidth(100);
    pane->SetParent(form);
    auto* splitter = new TSplitter(form);
    splitter->SetAlign(alRight);  // at the far side, nothing aligned right
    splitter->SetParent(form);
    Pump();
    EXPECT_EQ(splitter->FindControl(), nullptr);
    Press(splitter, 1, 50);
    Move(splitter, -40, 50);
    Release(splitter, -40, 50);
    EXPECT_EQ(pane->GetWidth(), 100);
    EXPECT_EQ(splitter->GetLeft(), 400 - 3);
}

TEST(ScrollSplitStream, BothGoThroughAFormFile) {
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetName("Split");
    auto* left = new TPanel(form.get());
    left->SetName("Tree");
    left->SetAlign(alLeft);
    left->SetWidth(120);
    left->SetParent(form.get());
    auto* splitter = new TSplitter(form.get());
    splitter->SetName("Divider");
    splitter->SetMinSize(50);
    splitter->SetParent(form.get());
    auto* box = new TScrollBox(form.get());
    box->SetName("Sheet");
    box->SetAlign(alClient);
    box->SetBorderStyle(bsNone);
    box->SetParent(form.get());
    auto* inside = new TPanel(form.get());
    inside->SetName("Far");
    inside->SetBounds(10, 600, 50, 50);
    inside->SetParent(box);

    const std::string text = WriteFormText(*form);
    std::unique_ptr<TComponent> copy(ReadFormText(text));
    EXPECT_EQ(WriteFormText(*copy), text);
    auto* readSplitter = dynamic_cast<TSplitter*>(copy->FindComponent("Divider"));
    ASSERT_NE(readSplitter, nullptr);
    EXPECT_EQ(readSplitter->GetMinSize(), 50);
    EXPECT_EQ(readSplitter->GetAlign(), alLeft);
    auto* readBox = dynamic_cast<TScrollBox*>(copy->FindComponent("Sheet"));
    ASSERT_NE(readBox, nullptr);
    EXPECT_EQ(readBox->GetBorderStyle(), bsNone);
    auto* readFar = dynamic_cast<TControl*>(copy->FindComponent("Far"));
    ASSERT_NE(readFar, nullptr);
    EXPECT_EQ(readFar->GetParent(), readBox);
    // The box's bars are its own, not the file's, and it shows the one it needs.
    EXPECT_EQ(text.find("TScrollBar"), std::string::npos) << text;
    EXPECT_TRUE(readBox->VertScrollBar()->GetVisible());
}

}  // namespace
}  // namespace stdtest
