// TLabel: one line of text that its parent paints, in its own font,
// placed by Alignment, on the label's colour unless Transparent. With
// AutoSize (the default) the label takes the size of its text whenever
// the caption or the font changes. With ShowAccelChar (the default) an
// '&' in the caption marks its accelerator letter, drawn underlined, and
// the letter moves the focus to FocusControl.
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
    bool GetShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool v);
    // The control that the label's accelerator focuses.
    TWinControl* GetFocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* c);
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }

    void SetCaption(const std::string& caption) override;
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    void Dispatch(TMessage& message) override;
    void Paint() override;

private:
    // Fits the size to the text when AutoSize is on; the edge that
    // Alignment holds stays where it is.
    void AdjustBounds();
    void FontChanged();

    TAlignment alignment_ = taLeftJustify;
    bool autoSize_ = true;
    bool transparent_ = false;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
    TFont font_;
};

}  // namespace vcl
