// The repaint check of a program on a screen.
#include "platform/present/RepaintOracle.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/win/Snapshot.h"
#include "platform/win/Window.h"

namespace present {
namespace {

// Pictures of differences kept per run: a fault that shows on every paint
// would otherwise fill the folder.
constexpr int kMaxPictures = 8;

}  // namespace

std::unique_ptr<RepaintOracle> RepaintOracle::FromEnvironment() {
    const char* folder = std::getenv("PELLAX_REPAINT_CHECK");
    // An unset variable and an empty one both mean the check is off.
    if (!folder || !*folder) return nullptr;
    return std::make_unique<RepaintOracle>(folder);
}

RepaintOracle::RepaintOracle(std::string folder) : folder_(std::move(folder)) {}

// A version is remembered per window, and a window is checked again only when its surface's
// version differs from it. Hidden windows and those with no surface are passed over without a
// record, so they get their check once they show something.
void RepaintOracle::CheckChanged() {
    for (win::HWND h : win::GetTopLevelWindows()) {
        if (!win::IsWindowVisible(h)) continue;
        const std::shared_ptr<win::Surface> surface = win::GetWindowSurface(h);
        if (!surface || surface->Empty()) continue;
        // The placeholder 0 could equal a real version, so `fresh` decides for a window seen for
        // the first time.
        auto [it, fresh] = checkedVersion_.try_emplace(h.value, 0);
        if (!fresh && it->second == surface->Version()) continue;
        Check(h);
        // The check leaves the surface as it was; its version says whether
        // anything drew since.
        if (const auto again = win::GetWindowSurface(h)) checkedVersion_[h.value] = again->Version();
    }
    // Forget the windows that are gone.
    std::erase_if(checkedVersion_, [](const auto& entry) { return !win::IsWindow(win::HWND{entry.first}); });
}

void RepaintOracle::Check(win::HWND hwnd) {
    const win::RepaintCheck check = win::CheckRepaint(hwnd);
    if (!check.checked) return;
    // Numbered only after a check that ran, so the log's numbers have no gaps. CheckChanged
    // records the version either way, so a window that could not be checked waits until its
    // surface changes again.
    const int n = ++count_;
    const std::string title = win::GetWindowText(hwnd);
    std::string line = std::to_string(n);
    if (check.differing == 0) {
        line += " ok " + std::to_string(check.painted.Width()) + "x" + std::to_string(check.painted.Height());
    } else {
        // A "-" stands for a picture that was not kept or could not be saved, which keeps the
        // number of fields fixed. From the ninth difference on, a line reads like "12 differs 40
        // 0,0,8,5 - - Title".
        std::string painted = "-", whole = "-";
        if (pictures_ < kMaxPictures) {
            ++pictures_;
            painted = folder_ + "/" + std::to_string(n) + "-painted.png";
            whole = folder_ + "/" + std::to_string(n) + "-whole.png";
            if (!win::SavePng(check.painted, painted)) painted = "-";
            if (!win::SavePng(check.whole, whole)) whole = "-";
            win::SavePng(win::RepaintDifference(check), folder_ + "/" + std::to_string(n) + "-difference.png");
        }
        const win::RECT& b = check.bounds;
        line += " differs " + std::to_string(check.differing) + " " + std::to_string(b.left) + "," +
                std::to_string(b.top) + "," + std::to_string(b.right) + "," + std::to_string(b.bottom) + " " +
                painted + " " + whole;
        std::fprintf(stderr, "repaint check: %s differs from a whole repaint in %lld pixels\n", title.c_str(),
                     check.differing);
    }
    // The title comes last because it may hold spaces, which would otherwise shift the fields
    // after it.
    line += " " + title + "\n";
    // Opened, flushed and closed for each check, so the line is in the file by the time a test
    // reads it. The folder must already exist, as ofstream creates none.
    std::ofstream(folder_ + "/checks.log", std::ios::app) << line << std::flush;
}

}  // namespace present
