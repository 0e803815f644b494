// The OK button of the message box: a raised button with its caption, a
// focus rectangle when it has the focus, pressed while the left button is
// held on it. A click, Enter, Space or Escape fires OnClick.
#pragma once

#include "platform/vcl/Controls.h"

namespace present {

class TOkButton : public vcl::TCustomControl {
public:
    explicit TOkButton(vcl::TComponent* owner);
    std::string ClassName() const override { return "TOkButton"; }

protected:
    void Paint() override;
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void KeyDown(win::WORD& key, vcl::TShiftState shift) override;
    void DoEnter() override;
    void DoExit() override;

private:
    bool pressed_ = false;
};

}  // namespace present
