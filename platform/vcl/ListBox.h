// TListBox: a sunken box of rows, one per item, with the selected row
// highlighted. A press selects the row under the pointer (and a drag
// follows it); arrows, PageUp/PageDown, Home and End move the selection
// and keep it in view, firing OnClick; the wheel scrolls three rows a
// notch. A vertical scroll bar appears when the items do not fit.
#pragma once

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forward.h"
#include "platform/vcl/Strings.h"

namespace vcl {

class TListBox : public TCustomControl {
public:
    explicit TListBox(TComponent* owner);
    std::string ClassName() const override { return "TListBox"; }

    TStrings& Items() { return items_; }
    const TStrings& Items() const { return items_; }
    // -1: nothing selected. Setting it scrolls the row into view.
    int GetItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    // The first row shown.
    int GetTopIndex() const { return topIndex_; }
    void SetTopIndex(int index);
    int ItemHeight() const;
    TBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s);

    // The row at a client point, or -1 where there is none.
    int ItemAtPos(TPoint p) const;
    // The rectangle of a row (it may lie outside the rows shown).
    TRect ItemRect(int index) const;
    // Rows that fit whole.
    int VisibleRows() const;
    // The scroll bar, while the items do not fit; else null.
    TScrollBar* ScrollBar() const;

    void Loaded() override;

protected:
    void Paint() override;
    void Dispatch(TMessage& message) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(win::WORD& key, TShiftState shift) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
    void Resize() override;
    void DoEnter() override;
    void DoExit() override;

private:
    // The area inside the border, and the part of it the rows use.
    TRect InnerRect() const;
    TRect RowsRect() const;
    void ItemsChanged();
    // Shows or hides the scroll bar and brings its range up to date.
    void UpdateScrollBar();
    void MakeVisible(int index);
    // A selection made by the user: moves it and fires OnClick on a change.
    void Select(int index);

    TStrings items_;
    int itemIndex_ = -1;
    int topIndex_ = 0;
    TBorderStyle borderStyle_ = bsSingle;
    TScrollBar* scrollBar_ = nullptr;  // a child, owned by this list
    bool selecting_ = false;           // the left button holds a selection
};

}  // namespace vcl
