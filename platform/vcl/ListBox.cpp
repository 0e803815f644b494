// TListBox: rows, scrolling, selection and painting.
#include "platform/vcl/ListBox.h"

#include <algorithm>

#include "platform/vcl/ScrollBar.h"
#include "platform/vcl/StdClasses.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"

namespace vcl {
namespace {

// Shows a scrolling list of strings and tracks one selected row. Two indexes carry the state:
// itemIndex_ for the selection and topIndex_ for the first row shown, and both are clamped to the
// item count when they are set. Keys go through Select, which also calls Click, while the pointer
// goes straight to SetItemIndex; both end in MakeVisible, which scrolls through SetTopIndex. A
// change of items, size or border first updates the scroll bar, because the width left for the
// rows depends on whether the bar is visible.
constexpr int kWheelRows = 3;
constexpr int kTextIndent = 2;

}  // namespace

TListBox::TListBox(TComponent* owner) : TCustomControl(owner) {
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
    // Edits made through Items() reach the list by this callback, which pulls the selection and
    // the scroll position back into range.
    items_.OnChange = [this] { ItemsChanged(); };
    scrollBar_ = new TScrollBar(this);
    scrollBar_->SetKind(sbVertical);
    scrollBar_->SetTabStop(false);
    scrollBar_->SetVisible(false);
    scrollBar_->SetParent(this);
    // The bar and the list drive each other. SetTopIndex stores the new index before it moves the
    // bar, so a change reported back from there finds the same index and stops.
    scrollBar_->OnChange = TNotifyEvent::FromFunction([this](TObject*) { SetTopIndex(scrollBar_->GetPosition()); });
    // The wheel over the bar scrolls as it does over the rows.
    scrollBar_->OnMouseWheel =
        TMouseWheelEvent::FromFunction([this](TObject*, TShiftState shift, int delta, TPoint at, bool& handled) {
            handled = DoMouseWheel(shift, delta, at);
        });
}

int TListBox::ItemHeight() const { return win::MeasureText("Wg", win::TextFont{}).cy + 2; }

TRect TListBox::InnerRect() const {
    TRect r = ClientRect();
    if (borderStyle_ == bsSingle) InflateRect(&r, -2, -2);
    // A control smaller than its border would give a negative size here; it becomes an empty
    // rectangle instead.
    r.Right = std::max(r.Left, r.Right);
    r.Bottom = std::max(r.Top, r.Bottom);
    return r;
}

TRect TListBox::RowsRect() const {
    TRect r = InnerRect();
    if (ScrollBar()) r.Right = std::max(r.Left, r.Right - scrollBar_->GetWidth());
    return r;
}

// Uses InnerRect and not RowsRect: a vertical bar takes width but no height, so the count does not
// depend on whether the bar shows. The result is at least 1, which keeps the paging and scrolling
// sums valid in a very low box.
int TListBox::VisibleRows() const { return std::max(1, InnerRect().Height() / std::max(1, ItemHeight())); }

TScrollBar* TListBox::ScrollBar() const { return scrollBar_ && scrollBar_->GetVisible() ? scrollBar_ : nullptr; }

TRect TListBox::ItemRect(int index) const {
    const TRect rows = RowsRect();
    // Rows above the top one get a position above the box. With topIndex_ 3 and rows 15 high, row
    // 5 starts 30 below the top of the rows and row 2 starts 15 above it.
    const int top = rows.Top + (index - topIndex_) * ItemHeight();
    return TRect{rows.Left, top, rows.Right, top + ItemHeight()};
}

int TListBox::ItemAtPos(TPoint p) const {
    const TRect rows = RowsRect();
    if (p.x < rows.Left || p.x >= rows.Right || p.y < rows.Top || p.y >= rows.Bottom) return -1;
    const int index = topIndex_ + (p.y - rows.Top) / ItemHeight();
    return index < items_.Count() ? index : -1;
}

void TListBox::SetItemIndex(int index) {
    // With no items the range is -1 to -1, so any index becomes "nothing selected".
    index = std::clamp(index, -1, items_.Count() - 1);
    if (index == itemIndex_) return;
    itemIndex_ = index;
    MakeVisible(index);
    Invalidate();
}

void TListBox::SetTopIndex(int index) {
    // The last allowed top row leaves the box full: 20 items with 6 visible rows stop at 14. When
    // all the items fit, the top row is 0.
    index = std::clamp(index, 0, std::max(0, items_.Count() - VisibleRows()));
    if (index == topIndex_) return;
    topIndex_ = index;
    if (ScrollBar()) scrollBar_->SetPosition(index);
    Invalidate();
}

void TListBox::SetBorderStyle(TBorderStyle s) {
    if (s == borderStyle_) return;
    borderStyle_ = s;
    UpdateScrollBar();
    Invalidate();
}

void TListBox::MakeVisible(int index) {
    if (index < 0) return;
    // Scrolls by the least that shows the row. With rows 0 to 4 in view, index 7 makes the top row
    // 7 - 5 + 1 = 3, so row 7 becomes the last whole one.
    if (index < topIndex_) SetTopIndex(index);
    else if (index >= topIndex_ + VisibleRows()) SetTopIndex(index - VisibleRows() + 1);
}

void TListBox::ItemsChanged() {
    // The selection is a position. If the list shrinks below it, it moves to the new last row, or
    // to -1 when the list is empty.
    if (itemIndex_ >= items_.Count()) itemIndex_ = items_.Count() - 1;
    UpdateScrollBar();
    // Setting the same value again is deliberate: it clamps the top row to the new item count. It
    // follows UpdateScrollBar so that the bar is already shown or hidden when its position is set.
    SetTopIndex(topIndex_);
    Invalidate();
}

void TListBox::UpdateScrollBar() {
    // Runs before the bar exists while the constructor sets bounds, and is skipped during loading,
    // after which Loaded catches up through ItemsChanged.
    if (!scrollBar_ || HasState(csLoading) || HasState(csDestroying)) return;
    const bool needed = items_.Count() > VisibleRows();
    const TRect inner = InnerRect();
    const int width = win::GetSystemMetrics(win::SM_CXVSCROLL);
    scrollBar_->SetBounds(inner.Right - width, inner.Top, width, inner.Height());
    if (needed) {
        scrollBar_->SetMax(items_.Count() - 1);
        scrollBar_->SetPageSize(VisibleRows());
        scrollBar_->SetLargeChange(std::max(1, VisibleRows() - 1));
        scrollBar_->SetPosition(topIndex_);
    }
    scrollBar_->SetVisible(needed);
}

void TListBox::Loaded() {
    TCustomControl::Loaded();
    ItemsChanged();
}

void TListBox::Resize() {
    UpdateScrollBar();
    SetTopIndex(topIndex_);
    TCustomControl::Resize();
}

void TListBox::Select(int index) {
    // While there are items a key always lands on a row, so stepping up from -1 gives row 0 and
    // not "nothing selected".
    index = std::clamp(index, items_.Count() ? 0 : -1, items_.Count() - 1);
    if (index == itemIndex_) return;
    SetItemIndex(index);
    Click();
}

void TListBox::Dispatch(TMessage& m) {
    if (m.Msg == win::WM_GETDLGCODE) {
        // Asks for the arrow keys, which dialog navigation would otherwise use to move between
        // controls, so that they reach KeyDown.
        m.Result = win::DLGC_WANTARROWS;
        return;
    }
    TCustomControl::Dispatch(m);
}

void TListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        if (CanFocus() && !Focused()) SetFocus();
        selecting_ = true;
        // The capture keeps mouse moves coming once the pointer leaves the list, which MouseMove
        // needs to scroll during a drag.
        SetMouseCapture(true);
        const int index = ItemAtPos(TPoint{x, y});
        if (index >= 0) SetItemIndex(index);
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TListBox::MouseMove(TShiftState shift, int x, int y) {
    if (selecting_ && shift.Contains(ssLeft)) {
        // Held beyond the rows, the selection goes on to the next row
        // out of view.
        const TRect rows = RowsRect();
        // The column is clamped into the rows, so a drag that strays sideways still selects by its
        // height alone.
        int index = ItemAtPos(TPoint{std::clamp(x, rows.Left, rows.Right - 1), y});
        if (y < rows.Top) index = std::max(0, topIndex_ - 1);
        else if (y >= rows.Bottom || (index < 0 && y >= rows.Top)) index = std::min(items_.Count() - 1, topIndex_ + VisibleRows());
        if (index >= 0) SetItemIndex(index);
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && selecting_) {
        selecting_ = false;
        SetMouseCapture(false);
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

void TListBox::KeyDown(win::WORD& key, TShiftState shift) {
    // The inherited handling goes first and may change the key, since it is passed by reference;
    // the switch then sees what is left of it.
    TCustomControl::KeyDown(key, shift);
    // One row less than a full page, so a row from the old view remains as a landmark. From no
    // selection with 5 visible rows, PageDown goes to -1 + 4 = 3.
    const int page = std::max(1, VisibleRows() - 1);
    const int from = itemIndex_;
    switch (key) {
        case win::VK_UP: Select(from - 1); break;
        case win::VK_DOWN: Select(from + 1); break;
        case win::VK_PRIOR: Select(from - page); break;
        case win::VK_NEXT: Select(from + page); break;
        case win::VK_HOME: Select(0); break;
        case win::VK_END: Select(items_.Count() - 1); break;
        default: return;
    }
    // Zero marks the key as used; keys that took the default branch return before this and stay as
    // they were.
    key = 0;
}

bool TListBox::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
    // Whole notches only: a smaller turn divides to 0 and is reported as not handled. One notch
    // away from the user is positive and lowers the top row by kWheelRows.
    const int notches = wheelDelta / win::WHEEL_DELTA;
    if (notches == 0) return false;
    SetTopIndex(topIndex_ - notches * kWheelRows);
    return true;
}

void TListBox::DoEnter() {
    Invalidate();
    TCustomControl::DoEnter();
}

void TListBox::DoExit() {
    selecting_ = false;
    Invalidate();
    TCustomControl::DoExit();
}

void TListBox::Paint() {
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    if (borderStyle_ == bsSingle) {
        Frame3D(c, r, clBtnShadow, clBtnHighlight);
        Frame3D(c, r, cl3DDkShadow, cl3DLight);
    }
    const TRect rows = RowsRect();
    c.Brush().SetColor(GetColor());
    c.FillRect(rows);
    const win::DC dc = c.GetHandle().Clipped(rows);
    // One row more than fits whole, so the part of a row at the bottom is painted too; the clipped
    // dc cuts it off at the edge of the rows.
    const int last = std::min(items_.Count(), topIndex_ + VisibleRows() + 1);
    for (int i = topIndex_; i < last; ++i) {
        const TRect row = ItemRect(i);
        const bool selected = i == itemIndex_;
        if (selected) win::FillRect(dc, row, ColorToRGB(clHighlight));
        TRect text = row;
        text.Left += kTextIndent;
        win::DrawText(dc, items_[i], text, win::DT_LEFT | win::DT_VCENTER | win::DT_SINGLELINE,
                      ColorToRGB(selected ? clHighlightText : clWindowText), c.Font().ToWin());
    }
    if (Focused()) {
        // On the selected row, or the first one shown while none is.
        win::DrawFocusRect(dc, ItemRect(itemIndex_ >= 0 ? itemIndex_ : topIndex_));
    }
}

namespace published {

void RegisterListBox() {
    RegisterClass<TStrings, TPersistent>("TStrings").StringList("Strings", &TStrings::Items, &TStrings::SetItems);
    auto b = RegisterClass<TListBox, TCustomControl>("TListBox");
    Align(b);
    Anchors(b);
    b.Enum<TBorderStyle>("BorderStyle", BorderStyleInfo, &TListBox::GetBorderStyle, &TListBox::SetBorderStyle,
                         bsSingle);
    // This colour, the border style and the tab stop repeat the values a new list starts with, so
    // keep the two places in step.
    Color(b, clWindow);
    Constraints(b);
    Enabled(b);
    b.Persistent<TStrings>("Items", "TStrings", [](TListBox& l) -> TStrings& { return l.Items(); });
    ParentShowHint(b);
    PopupMenu(b);
    ShowHint(b);
    TabOrder(b);
    TabStop(b, true);
    Visible(b);
    b.Event("OnClick", "TNotifyEvent", &TControl::OnClick)
        .Event("OnDblClick", "TNotifyEvent", &TControl::OnDblClick);
    FocusEvents(b)
        .Event("OnMouseDown", "TMouseEvent", &TControl::OnMouseDown)
        .Event("OnMouseUp", "TMouseEvent", &TControl::OnMouseUp);
}

}  // namespace published
}  // namespace vcl
