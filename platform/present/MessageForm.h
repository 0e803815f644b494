// The modal message box: a form of the window system (so the presenter
// shows it like any other) with the text and an OK button, run by the
// form's ShowModal until it is dismissed (OK clicked, Enter, Escape, or the
// window closed); every other message goes through meanwhile, so resizes,
// notifications and posts from other threads keep arriving. It opens over
// the window that has the focus, which takes no input while it is up.
#pragma once

#include <string>
#include <vector>

#include "platform/vcl/Forms.h"

namespace present {

class TOkButton;

class TMessageForm : public vcl::TForm {
public:
    TMessageForm(vcl::TComponent* owner, const std::string& text);
    std::string ClassName() const override { return "TMessageForm"; }

    TOkButton* OkButton() const { return ok_; }

protected:
    void Paint() override;
    void KeyDown(win::WORD& key, vcl::TShiftState shift) override;

private:
    void OkClicked(vcl::TObject* sender);

    std::vector<std::string> lines_;
    int lineHeight_ = 0;
    TOkButton* ok_ = nullptr;
};

// Shows `text` in a modal box and returns when it is dismissed. The
// presenter installs this as the ShowMessage handler; without a display
// nobody could dismiss it, so it is not installed then.
void MessageBox(const std::string& text);

}  // namespace present
