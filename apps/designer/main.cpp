// The design-time host. With an option of the batch mode (Batch.h) it runs
// that; otherwise it opens its window on the screen:
//   designer [PACKAGE...] [FORM-FILE]
// loading each package (a file ending in .so) and opening the form file.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "apps/designer/Batch.h"
#include "apps/designer/DesignerWindow.h"
#include "apps/designer/PaletteBar.h"
#include "apps/designer/Standard.h"
#include "platform/present/Presenter.h"

int main(int argc, char** argv) {
    bool batch = false;
    for (int i = 1; i < argc; ++i) batch |= argv[i][0] == '-';
    if (batch) return designer::RunBatch(argc, argv);

    std::unique_ptr<present::Presenter> presenter;
    if (present::Presenter::Available()) presenter = std::make_unique<present::Presenter>();
    if (!presenter || !presenter->Active()) {
        std::fprintf(stderr, "designer: cannot reach a display; see designer --help for the batch mode\n");
        return 1;
    }
    designer::RegisterStandardPage();
    auto* window = new designer::TDesignerWindow(nullptr);
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool package = a.size() > 3 && a.compare(a.size() - 3, 3, ".so") == 0;
        if (!(package ? window->InstallPackage(a) : window->OpenFile(a))) {
            std::fprintf(stderr, "designer: %s\n", window->Status().c_str());
            status = 1;
        }
    }
    vcl::Application()->SetMainForm(window);
    vcl::Application()->SetTitle("Designer");
    window->Show();
    vcl::Application()->Run();
    delete window;
    return status;
}
