// The design host's batch mode: everything it does is given on the command
// line, and it ends when that is done. The steps it is made of work on a
// form in design state and serve any front end of the host.
#pragma once

#include <string>

namespace vcl {
class TComponent;
class TForm;
}  // namespace vcl

namespace designer {

// Runs the batch mode on the program's arguments; the result is the
// program's exit status (0 done, 1 failed, 2 a wrong command line).
int RunBatch(int argc, char** argv);

// A new, empty form in design state: Form1 of its own class TForm1, 400 x
// 300, as the designer's window makes one. The caller owns it.
vcl::TForm* NewForm();

// Puts a new component of the registered class `className` on `form`,
// owned by it and called `name` (a free name made from the class name when
// empty); a control goes on the form's surface at (8, 8). Raises for an
// unknown class, a name in use, or a control on a form that is not a
// windowed control, and then leaves nothing of the component behind.
vcl::TComponent* AddComponent(vcl::TComponent& form, const std::string& className, const std::string& name);

// The form itself when `name` is its name, otherwise the component of the
// form called `name`, or null.
vcl::TComponent* FindNamed(vcl::TComponent& form, const std::string& name);

// The form file of `form`, written once its design surface exists (so that
// controls have the sizes their windows give them), and whether that text
// reads back as a form that writes the same text.
struct FormText {
    std::string text;
    bool readsBack = false;
};
FormText WriteFormChecked(vcl::TComponent& form);

// A form file's text; raises when it cannot be read.
std::string ReadFormFile(const std::string& path);
// Writes through a file beside `path` that then replaces it, so a failed
// write leaves the old file as it was; raises.
void WriteFormFile(const std::string& path, const std::string& text);

}  // namespace designer
