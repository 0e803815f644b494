// The modal message box: a form of the window system (so the presenter
// shows it like any other) with the text and an OK button. ShowModal runs
// a nested message loop until the box is dismissed (OK clicked, Enter,
// Escape, or the window closed); every other message goes through
// meanwhile, so resizes, notifications and posts from other threads keep
// arriving. The other top-level windows take no input while it is up.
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

    void ShowModal();
    bool Dismissed() const { return done_; }
    TOkButton* OkButton() const { return ok_; }

protected:
    void Paint() override;
    void KeyDown(win::WORD& key, vcl::TShiftState shift) override;

private:
    void OkClicked(vcl::TObject* sender);
    void Closing(vcl::TObject* sender, vcl::TCloseAction& action);
    void PlaceOverActiveWindow();

    std::vector<std::string> lines_;
    int lineHeight_ = 0;
    TOkButton* ok_ = nullptr;
    bool done_ = false;
};

// Shows `text` in a modal box and returns when it is dismissed. The
// presenter installs this as the ShowMessage handler; without a display
// nobody could dismiss it, so it is not installed then.
void MessageBox(const std::string& text);

}  // namespace present
