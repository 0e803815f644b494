// The designer's question with Yes, No and Cancel over its window.
#pragma once

#include <string>

#include "platform/vcl/Forms.h"

namespace designer {

// mrYes, mrNo or mrCancel (also when the question's window is closed),
// asked over `owner`.
vcl::TModalResult AskYesNoCancel(vcl::TForm* owner, const std::string& title, const std::string& question);

}  // namespace designer
