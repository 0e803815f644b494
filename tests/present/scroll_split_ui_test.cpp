// The scroll box and the splitter on a real X display: the real wheel
// scrolls the box's children and the screen shows them moved, a real drag
// of the box's thumb scrolls it, and a real drag of a splitter resizes the
// pane beside it on the screen.
#include <gtest/gtest.h>

#include <string>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ScrollBar.h"
#include "platform/vcl/ScrollBox.h"
#include "platform/vcl/Splitter.h"
#include "tests/present/UiTest.h"

using namespace vcl;
using namespace std::chrono_literals;

namespace present::test {
namespace {

constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;

class ScrollSplitUi : public UiTest {
protected:
    // Runs xdotool with `args`, the coordinates in the window's client area.
    void Pointer(const std::string& id, int x, int y, const std::string& then) {
        RunCommand("xdotool mousemove --sync --window " + id + " " + std::to_string(x) + " " + std::to_string(y) +
                   " " + then);
    }
};

TEST_F(ScrollSplitUi, RealWheelAndDragsScrollAndSplit) {
    constexpr int kLeft = 60, kTop = 40;
    TForm* form = NewForm("Pellax split", kLeft, kTop, 500, 320);
    auto* pane = new TPanel(form);
    pane->SetAlign(alLeft);
    pane->SetWidth(120);
    pane->SetColor(kBlue);
    pane->SetBevelOuter(bvNone);
    pane->SetParent(form);
    auto* splitter = new TSplitter(form);
    splitter->SetWidth(6);
    splitter->SetParent(form);
    auto* box = new TScrollBox(form);
    box->SetAlign(alClient);
    box->SetColor(clWhite);
    box->SetParent(form);
    auto* far = new TPanel(form);
    far->SetBevelOuter(bvNone);
    far->SetColor(kRed);
    far->SetBounds(40, 500, 100, 80);  // below the box's bottom
    far->SetParent(box);
    form->Show();
    const unsigned long window = X().FindWindow("Pellax split", 5s);
    ASSERT_NE(window, 0u);
    const std::string id = std::to_string(window);
    const win::RECT g = X().Geometry(window);
    auto screen = [&](TControl* c, int x, int y) {
        win::POINT p{x, y};
        win::ClientToTop(static_cast<TWinControl*>(c->GetParent())->GetHandle(), &p);
        return win::POINT{g.left + c->GetLeft() + p.x, g.top + c->GetTop() + p.y};
    };
    auto shows = [&](TControl* c, int x, int y, TColor color) {
        const win::POINT p = screen(c, x, y);
        return X().PixelAt(p.x, p.y) == ColorToRGB(color);
    };
    ASSERT_TRUE(PumpUntil([&] { return shows(pane, 60, 100, kBlue); }));
    ASSERT_TRUE(box->VertScrollBar()->GetVisible());

    // Three notches of the real wheel over the box: the red child comes
    // up into view on the screen.
    const int scrolledBefore = box->GetVertPosition();
    Pointer(id, box->GetLeft() + 100, box->GetTop() + 100, "click --repeat 3 --delay 50 5");
    ASSERT_TRUE(PumpUntil([&] { return box->GetVertPosition() == scrolledBefore + 3 * 48; }))
        << "at " << box->GetVertPosition();
    const int topNow = far->GetTop();
    EXPECT_EQ(topNow, 500 - 3 * 48);
    // Dragging the thumb to the bottom shows the child's last rows.
    TScrollBar* vert = box->VertScrollBar();
    const TRect thumb = vert->PartRect(TScrollBar::Part::Thumb);
    ASSERT_GT(thumb.Height(), 0);
    const win::POINT grab{box->GetLeft() + vert->GetLeft() + vert->GetWidth() / 2,
                          box->GetTop() + vert->GetTop() + (thumb.Top + thumb.Bottom) / 2};
    // Down to the bar's last pixel, which is past where the thumb ends.
    const int bottom = box->GetTop() + vert->GetTop() + vert->GetHeight() - 2;
    Pointer(id, grab.x, grab.y, "mousedown 1");
    Pointer(id, grab.x, (grab.y + bottom) / 2, "");
    Pointer(id, grab.x, bottom, "mouseup 1");
    ASSERT_TRUE(PumpUntil([&] { return far->GetTop() + far->GetHeight() == box->AdjustedClientRect().Bottom; }))
        << "the child's bottom at " << far->GetTop() + far->GetHeight();
    EXPECT_TRUE(PumpUntil([&] { return shows(far, 50, far->GetHeight() - 3, kRed); }));
    EXPECT_TRUE(PumpUntil([&] { return shows(box, far->GetLeft() - 10, far->GetTop() + 10, clWhite); }));

    // The splitter dragged 80 pixels right widens the pane on the screen.
    const int splitX = splitter->GetLeft() + 3, splitY = 150;
    Pointer(id, splitX, splitY, "mousedown 1");
    Pointer(id, splitX + 40, splitY, "");
    Pointer(id, splitX + 80, splitY, "mouseup 1");
    ASSERT_TRUE(PumpUntil([&] { return pane->GetWidth() == 200; })) << "the pane is " << pane->GetWidth() << " wide";
    EXPECT_EQ(splitter->GetLeft(), 200);
    EXPECT_EQ(box->GetLeft(), 206);
    EXPECT_TRUE(PumpUntil([&] { return shows(pane, 190, 100, kBlue); }));
}

}  // namespace
}  // namespace present::test
