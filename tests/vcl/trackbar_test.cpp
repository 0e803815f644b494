// TTrackBar: the range and OnChange on every change of Position, keys,
// the pointer (drag, paging and its repeat, wheel), the vertical bar, its
// looks and its form file.
#include <memory>

#include "ControlFixture.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/FormWriter.h"
#include "platform/vcl/TrackBar.h"
#include "tests/support/Loop.h"

using namespace vcl;
using namespace std::chrono_literals;

namespace stdtest {
namespace {

class TrackBarTest : public ControlFixture {
protected:
    TTrackBar* NewBar() {
        auto* t = new TTrackBar(form);
        t->SetParent(form);
        t->SetBounds(20, 20, 200, 45);
        t->OnChange = TNotifyEvent::FromFunction([this](TObject* s) {
            changes.push_back(static_cast<TTrackBar*>(s)->GetPosition());
        });
        return t;
    }
    // The pointer along the bar at `position`, across it on the thumb.
    TPoint At(TTrackBar* t, int position) {
        const int p = t->PixelOf(position);
        return t->GetOrientation() == trVertical ? TPoint{12, p} : TPoint{p, 12};
    }
    std::vector<int> changes;
};

TEST_F(TrackBarTest, PositionStaysInRangeAndEveryChangeFiresOnChange) {
    TTrackBar* t = NewBar();
    EXPECT_EQ(t->GetMin(), 0);
    EXPECT_EQ(t->GetMax(), 10);
    EXPECT_EQ(t->GetPageSize(), 2);
    EXPECT_TRUE(t->GetTabStop());
    t->SetPosition(7);
    t->SetPosition(7);
    t->SetPosition(25);
    t->SetMax(5);    // the position follows the range down
    t->SetMin(30);   // Max moves up to Min, the position with it
    t->SetMax(-10);  // Min moves down to Max
    EXPECT_EQ(changes, (std::vector<int>{7, 10, 5, 30, -10}));
    EXPECT_EQ(t->GetMin(), -10);
    t->SetLoading(true);
    t->SetMax(100);
    t->SetPosition(50);
    t->Loaded();
    EXPECT_EQ(t->GetPosition(), 50);
    EXPECT_EQ(changes.size(), 5u) << "nothing fires while loading";
}

TEST_F(TrackBarTest, KeysStepByLineAndPageAndGoToTheEnds) {
    TTrackBar* t = NewBar();
    auto* other = new TTrackBar(form);
    other->SetParent(form);
    other->SetTop(100);
    struct Case {
        win::WORD key;
        int want;
    };
    const Case cases[] = {{win::VK_RIGHT, 6}, {win::VK_DOWN, 6}, {win::VK_LEFT, 4},  {win::VK_UP, 4},
                          {win::VK_NEXT, 7},  {win::VK_PRIOR, 3}, {win::VK_HOME, 0}, {win::VK_END, 10}};
    t->SetFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        t->SetPosition(5);
        if (c.key == win::VK_NEXT || c.key == win::VK_PRIOR) t->SetPageSize(2);
        Key(c.key);
        EXPECT_EQ(t->GetPosition(), c.want);
        EXPECT_TRUE(t->Focused()) << "arrows belong to the bar, not to focus moves";
    }
    t->SetPosition(10);
    Key(win::VK_RIGHT);
    EXPECT_EQ(t->GetPosition(), 10);
    t->SetLineSize(3);
    Key(win::VK_LEFT);
    EXPECT_EQ(t->GetPosition(), 7);
}

TEST_F(TrackBarTest, DragPagesAndWheel) {
    TTrackBar* t = NewBar();
    t->SetPosition(2);
    changes.clear();
    // Drag the thumb from a point off its centre: the grip is kept.
    const TPoint grip = At(t, 2);
    Press(t, grip.x + 2, grip.y);
    EXPECT_TRUE(t->Focused());
    const TPoint to = At(t, 8);
    Move(t, to.x + 2, to.y);
    EXPECT_EQ(t->GetPosition(), 8);
    Move(t, 500, to.y);  // far beyond the end, the capture keeps the drag
    EXPECT_EQ(t->GetPosition(), 10);
    Release(t, 500, to.y);
    EXPECT_EQ(changes.back(), 10);
    Move(t, At(t, 3).x, to.y);
    EXPECT_EQ(t->GetPosition(), 10) << "the drag ended with the release";

    // A press on the channel left of the thumb pages once toward it.
    t->SetPosition(8);
    Click(t, At(t, 0).x, 12);
    EXPECT_EQ(t->GetPosition(), 6);
    // Held, it repeats until the thumb reaches the pointer.
    t->SetPosition(10);
    Press(t, At(t, 1).x, 12);
    EXPECT_TRUE(support::LoopUntil([&] { return t->GetPosition() <= 2; }, 2s, [this] { Pump(); }));
    support::PumpFor(200ms, [this] { Pump(); });
    EXPECT_GE(t->GetPosition(), 0);
    EXPECT_LE(t->GetPosition(), 2);
    Release(t, At(t, 1).x, 12);

    t->SetPosition(5);
    Wheel(t, 50, 12, 1);
    EXPECT_EQ(t->GetPosition(), 4);
    Wheel(t, 50, 12, -3);
    EXPECT_EQ(t->GetPosition(), 7);
}

// With JumpToClick a press beside the thumb moves it there in one change,
// made before the capture (a click, not a drag), and the press held drags
// it on from there.
TEST_F(TrackBarTest, JumpToClickGoesToThePressAndDragsFromThere) {
    TTrackBar* t = NewBar();
    t->SetMax(1000);
    t->SetPageSize(100);
    t->SetJumpToClick(true);
    std::vector<bool> captured;
    t->OnChange = TNotifyEvent::FromFunction([&](TObject*) {
        changes.push_back(t->GetPosition());
        captured.push_back(t->GetMouseCapture());
    });
    for (const int where : {750, 20, 1000, 0}) {
        SCOPED_TRACE(where);
        changes.clear();
        captured.clear();
        const int x = t->PixelOf(where);
        Press(t, x, 26);  // below the channel, away from the thumb
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_NEAR(changes[0], where, 1000 / (t->PixelOf(1000) - t->PixelOf(0)) + 1);
        EXPECT_FALSE(captured[0]) << "the jump is no part of a drag";
        EXPECT_TRUE(t->GetMouseCapture());
        Move(t, t->PixelOf(500), 26);
        EXPECT_NEAR(t->GetPosition(), 500, 1000 / (t->PixelOf(1000) - t->PixelOf(0)) + 1);
        EXPECT_TRUE(captured.back()) << "moving on while held drags";
        Release(t, t->PixelOf(500), 26);
        EXPECT_FALSE(t->GetMouseCapture());
    }
    // Off, the same press pages.
    t->SetJumpToClick(false);
    t->SetPosition(0);
    Click(t, t->PixelOf(750), 26);
    EXPECT_EQ(t->GetPosition(), 100);
}

TEST_F(TrackBarTest, VerticalBarTurnsItsSizeAndRunsDownward) {
    TTrackBar* t = NewBar();
    t->SetOrientation(trVertical);
    EXPECT_EQ(t->GetWidth(), 45);
    EXPECT_EQ(t->GetHeight(), 200);
    EXPECT_LT(t->PixelOf(0), t->PixelOf(10));
    EXPECT_EQ(t->ThumbRect().Width(), 20);
    const TPoint grip = At(t, 0);
    Press(t, grip.x, grip.y);
    Move(t, grip.x, At(t, 6).y);
    Release(t, grip.x, At(t, 6).y);
    EXPECT_EQ(t->GetPosition(), 6);
}

TEST_F(TrackBarTest, LooksOfThumbChannelTicksAndFocus) {
    struct Case {
        const char* what;
        TTrackBarOrientation orientation;
        int position;
        bool focused;
    };
    const Case cases[] = {
        {"horizontal at min", trHorizontal, 0, false},
        {"horizontal at max, focused", trHorizontal, 10, true},
        {"vertical in the middle", trVertical, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTrackBar* t = NewBar();
        t->SetOrientation(c.orientation);
        t->SetPosition(c.position);
        if (c.focused) t->SetFocus();
        const TRect thumb = t->ThumbRect();
        const int mid = (thumb.Top + thumb.Bottom) / 2, centre = (thumb.Left + thumb.Right) / 2;
        EXPECT_EQ(Pixel(t, centre, mid), ColorToRGB(clBtnFace));
        EXPECT_EQ(Pixel(t, thumb.Left, thumb.Top), ColorToRGB(clBtnHighlight));
        EXPECT_EQ(Pixel(t, thumb.Right - 1, thumb.Bottom - 1), ColorToRGB(cl3DDkShadow));
        // The channel away from the thumb: its sunken edge and window inside.
        const TRect channel = t->ChannelRect();
        const bool vertical = c.orientation == trVertical;
        const int away = t->PixelOf(c.position > 5 ? 0 : 10);
        const TPoint inside = vertical ? TPoint{channel.Left + 2, away} : TPoint{away, channel.Top + 2};
        EXPECT_EQ(Pixel(t, inside.x, inside.y), ColorToRGB(clWindow));
        const TPoint edge = vertical ? TPoint{channel.Left, away} : TPoint{away, channel.Top};
        EXPECT_EQ(Pixel(t, edge.x, edge.y), ColorToRGB(clBtnShadow));
        // A tick at every position (Frequency 1), none between.
        for (int v : {0, 4, 10}) {
            const int p = t->PixelOf(v);
            EXPECT_EQ(vertical ? Pixel(t, 26, p) : Pixel(t, p, 26), ColorToRGB(clBtnText)) << v;
        }
        const int between = (t->PixelOf(4) + t->PixelOf(5)) / 2;
        EXPECT_EQ(vertical ? Pixel(t, 26, between) : Pixel(t, between, 26), ColorToRGB(clBtnFace));
        // The focus mark inverts every other pixel of a frame just inside.
        const int faceOnTopRow = Count(t, TRect{1, 1, t->GetWidth() - 1, 2}, clBtnFace);
        const bool marked = faceOnTopRow < (t->GetWidth() - 2) * 3 / 4;
        EXPECT_EQ(marked, c.focused);
        Snapshot(t, std::string("trackbar_") + c.what + ".png");
        delete t;
    }
}

TEST_F(TrackBarTest, FormFileStoresRangeStepsOrientationAndHandler) {
    TTrackBar* t = NewBar();
    t->SetName("Volume");
    t->SetMin(-50);
    t->SetMax(-10);
    t->SetPosition(-20);
    t->SetFrequency(5);
    t->SetPageSize(4);
    t->SetOrientation(trVertical);
    const std::string text = WriteFormText(*form);
    std::unique_ptr<TComponent> copy(ReadFormText(text));
    auto* read = dynamic_cast<TTrackBar*>(copy->FindComponent("Volume"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetMin(), -50);
    EXPECT_EQ(read->GetMax(), -10);
    EXPECT_EQ(read->GetPosition(), -20);
    EXPECT_EQ(read->GetFrequency(), 5);
    EXPECT_EQ(read->GetPageSize(), 4);
    EXPECT_EQ(read->GetOrientation(), trVertical);
    EXPECT_EQ(read->BoundsRect(), t->BoundsRect());
    EXPECT_EQ(WriteFormText(*copy), text);
}

}  // namespace
}  // namespace stdtest
