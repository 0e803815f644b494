// A question with Yes, No and Cancel over the other windows, answered in a
// nested message loop (nothing blocks the loop while it is up).
#pragma once

#include <string>

#include "platform/vcl/Forms.h"

namespace designer {

// mrYes, mrNo or mrCancel (also when the question's window is closed).
vcl::TModalResult AskYesNoCancel(const std::string& title, const std::string& question);

}  // namespace designer
