// TSplitter: a bar between two panes of a form that a person drags to
// resize the pane beside it. Aligned to a side like the pane it follows
// (left by default), it resizes the visible control aligned to the same
// side whose edge it touches; neither that pane nor what is left for the
// rest of the parent becomes smaller than MinSize.
#pragma once

#include "platform/vcl/Controls.h"

namespace vcl {

class TSplitter : public TGraphicControl {
public:
    explicit TSplitter(TComponent* owner);
    std::string ClassName() const override { return "TSplitter"; }

    int GetMinSize() const { return minSize_; }
    void SetMinSize(int v);

    // The control the splitter resizes now; null when none lies beside it.
    TControl* FindControl() const;

    // After a drag has resized the pane.
    TNotifyEvent OnMoved;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    // Up and down rather than sideways (aligned to the top or bottom).
    bool Horizontal() const;
    // Where the pointer is along the splitter's axis, in the parent.
    int AlongInParent(int x, int y) const;
    void Drag(int along);

    int minSize_ = 30;
    TControl* pane_ = nullptr;  // while dragging
    int startAlong_ = 0;
    int startSize_ = 0;
    int maxSize_ = 0;
};

}  // namespace vcl
