/*
 * Puts the question through the library's MessageDlg, which takes the text before the title,
 * unlike the caller.
 */
#include "apps/designer/Question.h"

#include "platform/vcl/Dialogs.h"

namespace designer {

vcl::TModalResult AskYesNoCancel(vcl::TForm* owner, const std::string& title, const std::string& question) {
    return vcl::MessageDlg(question, {vcl::mbYes, vcl::mbNo, vcl::mbCancel}, owner, title);
}

}  // namespace designer
