// TScrollBox: a control whose children may lie beyond its edges. A bar
// along the bottom and one along the right edge show when the children
// reach past the box that way; the bars and the wheel (Shift+wheel:
// sideways) scroll the children, which move by the amount scrolled, so
// their Left and Top stay in the box's client coordinates. Children
// aligned to a side or the client area fill the part of the box inside
// its border and bars, and do not scroll.
#pragma once

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forward.h"

namespace vcl {

class TScrollBox : public TCustomControl {
public:
    explicit TScrollBox(TComponent* owner);
    ~TScrollBox() override;
    std::string ClassName() const override { return "TScrollBox"; }

    TBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s);

    // How far the children are scrolled (0, 0: as placed).
    int GetHorzPosition() const { return scrollX_; }
    int GetVertPosition() const { return scrollY_; }
    void SetHorzPosition(int x) { ScrollTo(x, scrollY_); }
    void SetVertPosition(int y) { ScrollTo(scrollX_, y); }
    // Scrolls to (x, y), kept within the range the children need.
    void ScrollTo(int x, int y);
    // Scrolls as little as it takes to show `control` (a child) whole, or
    // as much of it as fits, its top-left corner first.
    void ScrollInView(TControl* control);

    // The size of what the children cover, from the unscrolled origin.
    TPoint ContentSize() const;
    // The bars (shown only when needed); the box's own children, which it
    // keeps above the others and out of its form file.
    TScrollBar* HorzScrollBar() const { return horz_; }
    TScrollBar* VertScrollBar() const { return vert_; }
    bool IsScrollBar(const TControl* c) const;

    TRect AdjustedClientRect() const override;
    void Loaded() override;

protected:
    void Paint() override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
    void ChildrenChanged(TControl* child) override;
    // The focus moving to a control inside scrolls it into view.
    void ControlFocused(TWinControl* control) override;
    void Resize() override;
    void CreateWnd() override;

private:
    // Inside the border.
    TRect InnerRect() const;
    // Shows, places and ranges the bars for the children as they are now,
    // and scrolls back what lies beyond the new range.
    void UpdateBars();
    // Keeps the bars' windows above the children's.
    void RaiseBars();
    void BarMoved();

    TScrollBar* horz_ = nullptr;
    TScrollBar* vert_ = nullptr;
    TBorderStyle borderStyle_ = bsSingle;
    int scrollX_ = 0, scrollY_ = 0;
    bool updating_ = false;  // inside UpdateBars or ScrollTo: the children's changes are ours
};

}  // namespace vcl
