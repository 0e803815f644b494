// bar_looks: draws the transport bar on a form in three looks and writes
// each as a PNG: run time with nothing auto-enabled, design time with every
// button enabled and coloured, and one button pressed with the focus mark.
//
//   bar_looks [output folder]     (default: out)
#include <cstdio>
#include <filesystem>
#include <string>

#include "mplayer2/MPlayer2.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/Snapshot.h"
#include "platform/win/Window.h"

namespace {

using namespace mplayer2;

bool Snap(vcl::TWinControl& control, const std::string& path) {
    vcl::Application()->ProcessMessages();
    control.Repaint();
    vcl::Application()->ProcessMessages();
    win::POINT origin{0, 0};
    win::ClientToTop(control.GetHandle(), &origin);
    const win::RECT area{origin.x, origin.y, origin.x + control.GetWidth(), origin.y + control.GetHeight()};
    const auto surface = win::GetWindowSurface(control.GetHandle());
    if (!surface || !win::SavePng(*surface, area, path)) {
        std::fprintf(stderr, "bar_looks: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    vcl::EndWithTextOnUncaughtException("bar_looks");
    const std::filesystem::path dir = argc > 1 ? argv[1] : "out";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);

    auto* form = new vcl::TForm(nullptr);
    form->SetBounds(0, 0, 300, 60);
    form->Show();
    auto* bar = new TCustomMediaPlayer(form);
    bar->SetBounds(8, 8, 240, 30);
    bar->SetParent(form);

    bool ok = Snap(*bar, (dir / "bar_run_time.png").string());

    bar->SetDesigning(true);
    bar->SetEnabledButtons(kAllButtons);
    bar->SetColored(kAllButtons);
    ok = Snap(*bar, (dir / "bar_design_time.png").string()) && ok;

    // A real press, held: the enabled buttons take the pointer while
    // AutoEnable is off.
    bar->SetDesigning(false);
    bar->SetAutoEnable(false);
    bar->SetFocus();
    win::POINT p{5, 10};
    win::ClientToTop(bar->GetHandle(), &p);
    win::input::MouseDown(form->GetHandle(), win::input::Button::Left, p.x, p.y);
    vcl::Application()->ProcessMessages();
    ok = Snap(*bar, (dir / "bar_pressed_focused.png").string()) && ok;
    // Moved off the cell and released there: no command runs.
    win::input::MouseMove(form->GetHandle(), p.x, p.y + 100);
    win::input::MouseUp(form->GetHandle(), win::input::Button::Left, p.x, p.y + 100);
    vcl::Application()->ProcessMessages();

    delete form;
    return ok ? 0 : 1;
}
