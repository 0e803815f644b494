// TPanel: a control with a face, a caption, bevels and a border. Its
// bevels and border shrink the area that its aligned children fill.
#pragma once

#include "platform/vcl/Controls.h"

namespace vcl {

class TPanel : public TCustomControl {
public:
    explicit TPanel(TComponent* owner);
    std::string ClassName() const override { return "TPanel"; }

    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    TBevelCut GetBevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut b);
    TBevelCut GetBevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut b);
    int GetBevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int w);
    int GetBorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int w);
    TBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s);

    TRect AdjustedClientRect() const override;

protected:
    void Paint() override;

private:
    void FrameChanged();

    TAlignment alignment_ = taCenter;
    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TBorderStyle borderStyle_ = bsNone;
};

}  // namespace vcl
