// TCheckBox: a box that a click, or Space, ticks and clears, with its
// caption beside it. Every change of Checked fires OnClick, from the user
// or from code.
#pragma once

#include "platform/vcl/ButtonControl.h"

namespace vcl {

class TCheckBox : public TButtonControl {
public:
    explicit TCheckBox(TComponent* owner);
    std::string ClassName() const override { return "TCheckBox"; }

    bool GetChecked() const { return checked_; }
    void SetChecked(bool v);

    // The box, in client coordinates.
    TRect BoxRect() const;

protected:
    void Click() override;
    void Paint() override;

private:
    bool checked_ = false;
};

}  // namespace vcl
