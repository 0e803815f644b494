// TScrollBar: its parts and the thumb's share of the track, arrows and
// track presses that step and repeat while held, the thumb's drag, a bar
// that leaves the focus alone, and its looks.
#include "ControlFixture.h"
#include "platform/vcl/ScrollBar.h"
#include "tests/support/Loop.h"

using namespace vcl;
using namespace std::chrono_literals;
using Part = TScrollBar::Part;

namespace stdtest {
namespace {

class ScrollBarTest : public ControlFixture {
protected:
    TScrollBar* NewBar() {
        auto* b = new TScrollBar(form);
        b->SetParent(form);
        b->SetKind(sbVertical);
        b->SetBounds(20, 20, 17, 200);
        b->SetLargeChange(10);
        b->OnChange = TNotifyEvent::FromFunction([this](TObject*) { ++changes; });
        return b;
    }
    static TPoint Centre(const TRect& r) { return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
    int changes = 0;
};

TEST_F(ScrollBarTest, PartsAndTheThumbsShareOfTheTrack) {
    TScrollBar* b = NewBar();
    EXPECT_EQ(b->PartRect(Part::LineUp), (TRect{0, 0, 17, 17}));
    EXPECT_EQ(b->PartRect(Part::LineDown), (TRect{0, 183, 17, 200}));
    EXPECT_EQ(b->PartRect(Part::Thumb), (TRect{0, 17, 17, 34})) << "square without a page size";
    b->SetPosition(100);
    EXPECT_EQ(b->PartRect(Part::Thumb), (TRect{0, 166, 17, 183}));
    // A page of 20 of 101 rows: a thumb a fifth of the track long, and
    // the last position shows the last page.
    b->SetPageSize(20);
    EXPECT_EQ(b->MaxPosition(), 81);
    EXPECT_EQ(b->GetPosition(), 81);
    EXPECT_EQ(b->PartRect(Part::Thumb).Height(), 166 * 20 / 101);
    EXPECT_EQ(b->PartRect(Part::Thumb).Bottom, 183);
    EXPECT_EQ(b->PartAt(8, 100), Part::PageUp);
    b->SetMax(10);  // everything fits: nothing to scroll, no thumb
    EXPECT_EQ(b->GetPosition(), 0);
    EXPECT_EQ(b->PartRect(Part::Thumb), TRect{});
}

TEST_F(ScrollBarTest, ArrowsAndTrackStepAndRepeatWhileHeld) {
    TScrollBar* b = NewBar();
    auto* focus = new TScrollBar(form);
    focus->SetParent(form);
    focus->SetTop(250);
    focus->SetFocus();
    b->SetTabStop(false);
    Click(b, 8, 190);
    EXPECT_EQ(b->GetPosition(), 1);
    EXPECT_TRUE(focus->Focused()) << "a bar that is no tab stop leaves the focus alone";
    Press(b, 8, 190);
    EXPECT_TRUE(support::LoopUntil([&] { return b->GetPosition() >= 5; }, 2s, [this] { Pump(); }));
    Release(b, 8, 190);
    const int held = b->GetPosition();
    support::PumpFor(150ms, [this] { Pump(); });
    EXPECT_EQ(b->GetPosition(), held) << "the release stops the repeat";

    // The track below the thumb pages, until the thumb reaches the pointer.
    b->SetPosition(0);
    Click(b, 8, 150);
    EXPECT_EQ(b->GetPosition(), 10);
    Press(b, 8, 120);
    EXPECT_TRUE(support::LoopUntil([&] { return b->PartAt(8, 120) != Part::PageDown; }, 3s, [this] { Pump(); }));
    const int reached = b->GetPosition();
    support::PumpFor(300ms, [this] { Pump(); });
    EXPECT_EQ(b->GetPosition(), reached) << "the paging stopped at the pointer";
    Release(b, 8, 120);
    EXPECT_EQ(b->PartAt(8, 120), Part::Thumb);
    EXPECT_GT(b->GetPosition(), 50);

    // Drag the thumb to the end, the grip kept.
    b->SetPosition(0);
    const TPoint grip = Centre(b->PartRect(Part::Thumb));
    Press(b, grip.x, grip.y);
    Move(b, grip.x, grip.y + 83);
    EXPECT_NEAR(b->GetPosition(), 55, 1);
    Move(b, grip.x, 400);
    Release(b, grip.x, 400);
    EXPECT_EQ(b->GetPosition(), 100);
    EXPECT_GT(changes, 5);
    b->SetPosition(50);
    Wheel(b, 8, 100, 2);
    EXPECT_EQ(b->GetPosition(), 48);
}

TEST_F(ScrollBarTest, Looks) {
    struct Case {
        const char* what;
        TScrollBarKind kind;
        bool enabled;
        bool holdDownArrow;
    };
    const Case cases[] = {
        {"vertical", sbVertical, true, false},
        {"horizontal, down arrow held", sbHorizontal, true, true},
        {"disabled", sbVertical, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TScrollBar* b = NewBar();
        b->SetKind(c.kind);
        b->SetEnabled(c.enabled);
        b->SetPosition(30);
        const TRect down = b->PartRect(Part::LineDown);
        const TPoint mid = Centre(down);
        if (c.holdDownArrow) Press(b, mid.x, mid.y);
        const TRect up = b->PartRect(Part::LineUp);
        EXPECT_GT(Count(b, up, c.enabled ? clBtnText : clGrayText), 3);
        EXPECT_EQ(Pixel(b, down.Left, down.Top), ColorToRGB(c.holdDownArrow ? clBtnShadow : cl3DLight));
        const TRect thumb = b->PartRect(Part::Thumb);
        EXPECT_EQ(thumb.Width() > 0, c.enabled);
        if (thumb.Width() > 0) {
            EXPECT_EQ(Pixel(b, thumb.Left, thumb.Top), ColorToRGB(cl3DLight));
            EXPECT_EQ(Pixel(b, thumb.Right - 1, thumb.Bottom - 1), ColorToRGB(cl3DDkShadow));
        }
        // The track between arrow and thumb: light and face by turns.
        const TRect track = b->PartRect(Part::PageUp);
        if (track.Width() > 0 && track.Height() > 1) {
            EXPECT_NE(Pixel(b, track.Left + 2, track.Top), Pixel(b, track.Left + 3, track.Top));
        }
        Snapshot(b, std::string("scrollbar_") + c.what + ".png");
        if (c.holdDownArrow) Release(b, mid.x, mid.y);
        delete b;
    }
}

}  // namespace
}  // namespace stdtest
