// The design-time host. With an option of the batch mode (Batch.h) it runs
// that; otherwise it opens its window on the screen:
//   designer [--picture FILE] [PACKAGE...] [FORM-FILE]
// loading each package (a shared library: a name ending in .so, or in
// .so and its version) and opening the form file;
// --picture writes a picture of the designer's window once it is shown
// and ends.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "apps/designer/Batch.h"
#include "apps/designer/DesignSurface.h"
#include "apps/designer/DesignerWindow.h"
#include "apps/designer/PaletteBar.h"
#include "apps/designer/Standard.h"
#include "platform/present/Presenter.h"
#include "platform/vcl/Exception.h"
#include "platform/win/Snapshot.h"
#include "platform/win/Window.h"

namespace {

// libX.so, or libX.so.1.2.3 as an installed library's full name.
bool IsSharedLibraryName(const std::string& name) {
    const std::size_t at = name.rfind(".so");
    if (at == std::string::npos || at == 0) return false;
    for (std::size_t i = at + 3; i < name.size(); ++i) {
        const char c = name[i];
        if (!(c == '.' || (c >= '0' && c <= '9'))) return false;
    }
    return name.size() == at + 3 || name[at + 3] == '.';
}

}  // namespace

int main(int argc, char** argv) {
    vcl::EndWithTextOnUncaughtException("designer");
    std::string picture;
    std::vector<std::string> args;
    bool batch = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--picture" && i + 1 < argc) {
            picture = argv[++i];
        } else {
            batch |= a.empty() || a[0] == '-';
            args.push_back(a);
        }
    }
    if (batch) return designer::RunBatch(argc, argv);

    std::unique_ptr<present::Presenter> presenter;
    if (present::Presenter::Available()) presenter = std::make_unique<present::Presenter>();
    if (!presenter || !presenter->Active()) {
        std::fprintf(stderr, "designer: cannot reach a display; see designer --help for the batch mode\n");
        return 1;
    }
    auto* window = new designer::TDesignerWindow(nullptr);
    int status = 0;
    for (const std::string& a : args) {
        const bool package = IsSharedLibraryName(a);
        if (!(package ? window->InstallPackage(a) : window->OpenFile(a))) {
            std::fprintf(stderr, "designer: %s\n", window->Status().c_str());
            status = 1;
        }
    }
    // The packages' pages first, the class library's own after them.
    designer::RegisterStandardPage();
    window->Palette().Reload();
    vcl::Application()->SetMainForm(window);
    vcl::Application()->SetTitle("Designer");
    window->Show();
    // The keys go to the form from the start.
    window->Surface().SetFocus();
    if (!picture.empty()) {
        vcl::Application()->ProcessMessages();
        if (!win::SavePng(*win::GetWindowSurface(window->GetHandle()), picture)) {
            std::fprintf(stderr, "designer: cannot write %s\n", picture.c_str());
            status = 1;
        }
        delete window;
        return status;
    }
    vcl::Application()->Run();
    delete window;
    return status;
}
