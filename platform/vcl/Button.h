// TButton: a push button with a caption. Enter clicks the focused button,
// or else the form's Default button; Escape clicks the form's Cancel
// button; the caption's accelerator clicks it where the focus is. A click
// with a ModalResult gives the form that result.
#pragma once

#include "platform/vcl/ButtonControl.h"
#include "platform/vcl/Forms.h"

namespace vcl {

class TButton : public TButtonControl {
public:
    explicit TButton(TComponent* owner);
    std::string ClassName() const override { return "TButton"; }

    bool GetDefault() const { return default_; }
    void SetDefault(bool v);
    bool GetCancel() const { return cancel_; }
    void SetCancel(bool v) { cancel_ = v; }
    TModalResult GetModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r) { modalResult_ = r; }

    // The button that Enter clicks now: it has the focus, or it is the
    // default and the focus is on no other button.
    bool Active() const;

    void Click() override;

protected:
    void Dispatch(TMessage& message) override;
    void AccelPressed() override { Click(); }
    void Paint() override;
    void DoEnter() override;
    void DoExit() override;

private:
    void CMDialogKey(TMessage& m);
    // Which button is active changes with the focus on a button: the
    // form's default buttons repaint their frame.
    void InvalidateDefaults();

    bool default_ = false;
    bool cancel_ = false;
    TModalResult modalResult_ = mrNone;
};

}  // namespace vcl
