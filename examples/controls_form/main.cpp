// A form of standard controls laid out in GreetForm.txt: a label and an
// edit for a name, a check box, two buttons and a label for the answer.
// The build compiles the form file into the class TGreetForm
// (GreetForm.h); the buttons' OnClick events name its methods
// GreetButtonClick and ClearButtonClick, which the form here overrides.
//
//   controls_form              in a window; close it to quit
//   controls_form --headless   no window: clicks the buttons through the
//                              window system's input, prints what the
//                              form shows and quits
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "GreetForm.h"
#include <pellax/present/Presenter.h>
#include <pellax/vcl/Forms.h>
#include <pellax/win/Input.h>
#include <pellax/win/Window.h>

namespace {

class TMyGreetForm : public TGreetForm {
public:
    using TGreetForm::TGreetForm;

    void GreetButtonClick(vcl::TObject*) override {
        const std::string name = NameEdit->GetText().empty() ? "nobody" : NameEdit->GetText();
        Greeting->SetCaption("Hello, " + name + (Shout->GetChecked() ? "!" : "."));
    }

    void ClearButtonClick(vcl::TObject*) override {
        NameEdit->SetText("");
        Greeting->SetCaption("");
    }
};

// A click in the middle of `control`, as the pointer would make it.
bool ClickOn(vcl::TForm& form, vcl::TWinControl& control) {
    const win::HWND top = form.GetHandle();
    const int x = control.GetLeft() + control.GetWidth() / 2;
    const int y = control.GetTop() + control.GetHeight() / 2;
    if (win::input::WindowFromPoint(top, x, y) != control.GetHandle()) return false;
    win::input::Click(top, win::input::Button::Left, x, y);
    vcl::Application()->ProcessMessages();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool headless = argc == 2 && std::string(argv[1]) == "--headless";
    if (argc != 1 && !headless) {
        std::fprintf(stderr, "usage: controls_form [--headless]\n");
        return 2;
    }
    std::unique_ptr<present::Presenter> presenter;
    if (!headless && present::Presenter::Available()) presenter = std::make_unique<present::Presenter>();

    TMyGreetForm form(nullptr);
    vcl::Application()->SetMainForm(&form);
    form.Show();
    vcl::Application()->ProcessMessages();
    if (presenter && presenter->Active()) {
        vcl::Application()->Run();
        return 0;
    }

    // Greet, shout, clear and greet again.
    const auto step = [&](vcl::TWinControl& control, const char* what) {
        if (!ClickOn(form, control)) {
            std::fprintf(stderr, "controls_form: %s is not under the pointer\n", what);
            std::exit(1);
        }
        std::printf("%s: '%s'\n", what, form.Greeting->GetCaption().c_str());
    };
    step(*form.GreetButton, "greet");
    step(*form.Shout, "shout");
    step(*form.GreetButton, "greet");
    step(*form.ClearButton, "clear");
    step(*form.GreetButton, "greet");
    return 0;
}
