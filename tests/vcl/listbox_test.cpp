// TListBox: items and selection kept in step, the scroll bar that comes
// and goes with the items, pointer selection and double click, keys that
// move the selection and keep it in view, the wheel, its looks, and the
// items in a form file.
#include <chrono>
#include <memory>
#include <thread>

#include "ControlFixture.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/FormWriter.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/ScrollBar.h"

using namespace vcl;

namespace stdtest {
namespace {

// Drives a list box through its items, its scroll bar, the pointer, the keys and the wheel, and
// follows three values that have to agree: the selected index, the top row and the position of the
// bar. A helper makes a list with room for exactly five rows, so the expected numbers follow from
// the item count. Its click and double click handlers write the selected index to a log, which
// shows what fired, in which order and with what selection.
class ListBoxTest : public ControlFixture {
protected:
    TListBox* NewList(int count, const std::string& name = "Files") {
        auto* l = new TListBox(form);
        l->SetName(name);
        l->SetParent(form);
        // The 4 pixels are two for the frame at the top and two at the bottom.
        l->SetBounds(20, 20, 160, 4 + 5 * l->ItemHeight());  // five rows fit
        for (int i = 0; i < count; ++i) l->Items().Add("item " + std::to_string(i));
        l->OnClick = TNotifyEvent::FromFunction([this](TObject* s) {
            log.push_back("click " + std::to_string(static_cast<TListBox*>(s)->GetItemIndex()));
        });
        l->OnDblClick = TNotifyEvent::FromFunction([this](TObject* s) {
            log.push_back("dblclick " + std::to_string(static_cast<TListBox*>(s)->GetItemIndex()));
        });
        return l;
    }
    TPoint RowCentre(TListBox* l, int index) {
        const TRect r = l->ItemRect(index);
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    std::vector<std::string> log;
};

TEST_F(ListBoxTest, ItemsSelectionAndScrollBarStayInStep) {
    TListBox* l = NewList(3);
    EXPECT_EQ(l->VisibleRows(), 5);
    EXPECT_EQ(l->ScrollBar(), nullptr) << "three rows fit";
    l->SetItemIndex(2);
    l->Items().Delete(2);
    EXPECT_EQ(l->GetItemIndex(), 1) << "the selection stays on an item";
    l->SetItemIndex(7);
    // Index 7 is beyond the two items left, so the call changes nothing.
    EXPECT_EQ(l->GetItemIndex(), 1);
    for (int i = 3; i < 12; ++i) l->Items().Add("item " + std::to_string(i));
    ASSERT_NE(l->ScrollBar(), nullptr);
    // Eleven items now: two were left and nine are added. The maximum is the last index, 10, and
    // with a page of 5 the top row can reach 10 - 5 + 1 = 6.
    EXPECT_EQ(l->ScrollBar()->GetMax(), 10);
    EXPECT_EQ(l->ScrollBar()->GetPageSize(), 5);
    EXPECT_EQ(l->ItemRect(0).Right, l->GetWidth() - 2 - l->ScrollBar()->GetWidth());
    l->SetItemIndex(9);  // scrolled into view, at the bottom
    EXPECT_EQ(l->GetTopIndex(), 5);
    EXPECT_EQ(l->ScrollBar()->GetPosition(), 5);
    l->SetTopIndex(100);
    EXPECT_EQ(l->GetTopIndex(), 6) << "the last page is the last place";
    l->ScrollBar()->SetPosition(2);
    EXPECT_EQ(l->GetTopIndex(), 2) << "the bar scrolls the list";
    l->Items().Clear();
    EXPECT_EQ(l->GetItemIndex(), -1);
    EXPECT_EQ(l->GetTopIndex(), 0);
    EXPECT_EQ(l->ScrollBar(), nullptr);
    EXPECT_TRUE(log.empty()) << "changes from code fire nothing";
}

TEST_F(ListBoxTest, PointerSelectsDragFollowsAndDoubleClickFires) {
    TListBox* l = NewList(12);
    TPoint p = RowCentre(l, 1);
    Click(l, p.x, p.y);
    EXPECT_EQ(l->GetItemIndex(), 1);
    EXPECT_TRUE(l->Focused());
    Click(l, p.x, p.y);  // the second press close in time and place
    // The second press gives the double click, and a click still follows it.
    EXPECT_EQ(log, (std::vector<std::string>{"click 1", "dblclick 1", "click 1"}));
    // A drag moves the selection, below the rows it scrolls on.
    std::this_thread::sleep_for(std::chrono::milliseconds(win::GetDoubleClickTime() + 10));
    const TPoint r3 = RowCentre(l, 3);
    Press(l, r3.x, r3.y);
    Move(l, r3.x, RowCentre(l, 4).y);
    EXPECT_EQ(l->GetItemIndex(), 4);
    // Five pixels below the list: the selection takes the next row, 5, and the list scrolls by one
    // to show it.
    Move(l, r3.x, l->GetHeight() + 5);
    EXPECT_EQ(l->GetItemIndex(), 5);
    EXPECT_EQ(l->GetTopIndex(), 1);
    Release(l, r3.x, l->GetHeight() + 5);
    // Below the last item nothing is selected.
    TListBox* few = NewList(2, "Few");
    few->SetTop(200);
    few->SetItemIndex(0);
    Click(few, 20, few->GetHeight() - 5);
    // The click lands in the empty space below two rows; the earlier selection stays and is not
    // cleared.
    EXPECT_EQ(few->GetItemIndex(), 0);
}

TEST_F(ListBoxTest, KeysMoveTheSelectionInViewAndTheWheelScrolls) {
    TListBox* l = NewList(12);
    l->SetFocus();
    struct Step {
        win::WORD key;
        int index, top;
    };
    // The selection starts at -1, so the first Down selects row 0. A page key moves by four, one
    // less than the visible rows: 1 to 5 to 9, and back from 11 to 7. At either end the selection
    // stays.
    const Step steps[] = {{win::VK_DOWN, 0, 0}, {win::VK_DOWN, 1, 0},  {win::VK_NEXT, 5, 1}, {win::VK_NEXT, 9, 5},
                          {win::VK_END, 11, 7}, {win::VK_DOWN, 11, 7}, {win::VK_PRIOR, 7, 7}, {win::VK_HOME, 0, 0},
                          {win::VK_UP, 0, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        Key(s.key);
        EXPECT_EQ(l->GetItemIndex(), s.index);
        EXPECT_EQ(l->GetTopIndex(), s.top);
        EXPECT_TRUE(l->Focused()) << "arrows belong to the list";
    }
    // Nine keys but seven entries: Down on the last row and Up on the first change nothing and
    // fire nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"click 0", "click 1", "click 5", "click 9", "click 11", "click 7",
                                             "click 0"}));
    // One notch moves three rows. Five more would reach 18, but the last page starts at 12 - 5 =
    // 7.
    Wheel(l, 20, 20, -1);
    EXPECT_EQ(l->GetTopIndex(), 3);
    Wheel(l, 20, 20, -5);
    EXPECT_EQ(l->GetTopIndex(), 7);
    // Over the scroll bar the wheel scrolls the list just the same.
    const TRect bar = l->ScrollBar()->BoundsRect();
    Wheel(l, bar.Left + 3, bar.Top + 30, 1);
    EXPECT_EQ(l->GetTopIndex(), 4);
    EXPECT_EQ(l->GetItemIndex(), 0) << "scrolling leaves the selection";
}

TEST_F(ListBoxTest, Looks) {
    struct Case {
        const char* what;
        int count, selected;
        bool focused;
    };
    const Case cases[] = {
        {"few, none selected", 3, -1, false},
        {"selected and focused", 3, 1, true},
        {"many, with a scroll bar", 12, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TListBox* l = NewList(c.count);
        l->SetItemIndex(c.selected);
        if (c.focused) l->SetFocus();
        EXPECT_EQ(Pixel(l, 0, 0), ColorToRGB(clBtnShadow));
        EXPECT_EQ(Pixel(l, l->GetWidth() - 1, l->GetHeight() - 1), ColorToRGB(clBtnHighlight));
        // With row 8 of 12 selected the list shows rows 4 to 8, so the loop starts at the top row
        // and not at 0.
        for (int i = l->GetTopIndex(); i < std::min(c.count, l->GetTopIndex() + l->VisibleRows()); ++i) {
            const TRect row = l->ItemRect(i);
            const bool selected = i == c.selected;
            // The right end of the row is clear of text, so this point shows the background.
            EXPECT_EQ(Pixel(l, row.Right - 3, row.Top + 3), ColorToRGB(selected ? clHighlight : clWindow)) << i;
            EXPECT_GT(Count(l, TRect{row.Left, row.Top, row.Left + 40, row.Bottom},
                            selected ? clHighlightText : clWindowText),
                      3)
                << "text of row " << i;
        }
        if (c.count < l->VisibleRows()) {
            EXPECT_EQ(Pixel(l, 10, l->GetHeight() - 4), ColorToRGB(clWindow)) << "below the rows";
        }
        if (c.focused) {
            const TRect row = l->ItemRect(c.selected);
            // The mark breaks up the top line of pixels of the highlighted row: more than 10 of
            // them must have another colour.
            EXPECT_LT(Count(l, TRect{row.Left, row.Top, row.Right, row.Top + 1}, clHighlight), row.Width() - 10)
                << "the focus mark on the selected row";
        }
        EXPECT_EQ(l->ScrollBar() != nullptr, c.count > 5);
        Snapshot(l, std::string("listbox_") + c.what + ".png");
        delete l;
    }
}

TEST_F(ListBoxTest, FormFileStoresItemsInTheirOrder) {
    TListBox* l = NewList(0);
    for (const char* s : {"..", "clip one.mp4", "Ünïcode 'quoted'", ""}) l->Items().Add(s);
    l->SetBorderStyle(bsNone);
    const std::string text = WriteFormText(*form);
    EXPECT_NE(text.find("    Items.Strings = (\n      '..'\n      'clip one.mp4'\n"), std::string::npos) << text;
    std::unique_ptr<TComponent> copy(ReadFormText(text));
    auto* read = dynamic_cast<TListBox*>(copy->FindComponent("Files"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Items().Items(), l->Items().Items());
    EXPECT_EQ(read->GetBorderStyle(), bsNone);
    EXPECT_EQ(WriteFormText(*copy), text);
    // One line does as well, and a broken list names what it expected.
    SetPropertyText(*copy, *read, "Items.Strings", "('a' 'b''s' #65)");
    EXPECT_EQ(read->Items().Items(), (std::vector<std::string>{"a", "b's", "A"}));
    try {
        SetPropertyText(*copy, *read, "Items.Strings", "('a' 7)");
        ADD_FAILURE() << "a number in a list was read";
    } catch (const EReadError& e) {
        EXPECT_NE(std::string(e.what()).find("expected a string or ')'"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace stdtest
