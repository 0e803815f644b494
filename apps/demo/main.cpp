// Draws a demo form with a panel and a custom control, and writes what its
// window shows to a PNG file.
#include <cstdio>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Snapshot.h"
#include "platform/win/Window.h"

namespace {

// A control that draws a checkerboard with a framed focus rectangle.
class Checker : public vcl::TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    void Paint() override {
        auto& c = Canvas();
        for (int y = 0; y < GetHeight(); y += 10)
            for (int x = 0; x < GetWidth(); x += 10) {
                // x and y step by 10, so the sum over 10 is column plus row: cell (0, 0) gives 0
                // and is yellow, (10, 0) gives 1 and is navy, (10, 10) gives 2 and is yellow
                // again.
                c.Brush().SetColor(((x + y) / 10) % 2 ? vcl::clNavy : vcl::clYellow);
                c.FillRect(vcl::TRect{x, y, x + 10, y + 10});
            }
        c.Pen().SetColor(vcl::clRed);
        c.Pen().SetWidth(2);
        // Rectangle fills its inside with the current brush, so without the clear style the frame
        // would paint over the cells.
        c.Brush().SetStyle(vcl::bsClear);
        c.Rectangle(0, 0, GetWidth(), GetHeight());
        win::DrawFocusRect(c.GetHandle(), vcl::TRect{6, 6, GetWidth() - 6, GetHeight() - 6});
    }
};

}  // namespace

int main(int argc, char** argv) {
    vcl::EndWithTextOnUncaughtException("demo");
    const char* out = argc > 1 ? argv[1] : "demo_form.png";
    auto* form = new vcl::TForm(nullptr);
    form->SetBounds(0, 0, 320, 200);
    auto* panel = new vcl::TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(10, 10, 300, 120);
    panel->SetBevelInner(vcl::bvLowered);
    panel->SetColor(vcl::clTeal);
    auto* checker = new Checker(form);
    checker->SetParent(panel);
    // Relative to the panel, its parent: with the panel at (10, 10), this is about (30, 30) on the
    // form.
    checker->SetBounds(20, 20, 120, 80);
    form->Show();
    // Lets the pending paint messages run, so that the window has its content before the picture
    // is taken.
    vcl::Application()->ProcessMessages();
    const bool ok = win::SavePng(*win::GetWindowSurface(form->GetHandle()), out);
    // Also frees the panel and the checker, which the form owns; the picture has to be saved
    // before this.
    delete form;
    if (!ok) {
        std::fprintf(stderr, "could not write %s\n", out);
        return 1;
    }
    std::printf("wrote %s\n", out);
    return 0;
}
