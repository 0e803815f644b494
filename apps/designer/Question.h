// A question with Yes, No and Cancel over the other windows, answered in a
// nested message loop (nothing blocks the loop while it is up), and that
// loop for any dialog.
#pragma once

#include <string>

#include "platform/vcl/Forms.h"

namespace designer {

// mrYes, mrNo or mrCancel (also when the question's window is closed).
vcl::TModalResult AskYesNoCancel(const std::string& title, const std::string& question);

// Shows `form` over the other windows, which take no input meanwhile,
// until its ModalResult is set (a button's, or mrCancel when the window is
// closed), and hides it again; returns that result.
vcl::TModalResult ShowModal(vcl::TForm& form);

}  // namespace designer
