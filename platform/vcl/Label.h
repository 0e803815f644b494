// TLabel: one line of text that its parent paints, in its own font,
// placed by Alignment, on the label's colour unless Transparent. With
// AutoSize (the default) the label takes the size of its text whenever
// the caption or the font changes.
#pragma once

#include "platform/vcl/Controls.h"

namespace vcl {

class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner);
    std::string ClassName() const override { return "TLabel"; }

    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(bool v);
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }

    void SetCaption(const std::string& caption) override;
    void Loaded() override;

protected:
    void Paint() override;

private:
    // Fits the size to the text when AutoSize is on; the edge that
    // Alignment holds stays where it is.
    void AdjustBounds();
    void FontChanged();

    TAlignment alignment_ = taLeftJustify;
    bool autoSize_ = true;
    bool transparent_ = false;
    TFont font_;
};

}  // namespace vcl
