// The open dialog on a real X display: it comes up as a window of its own
// over the main one, a real double click enters a folder, a name typed on
// the real keyboard and Return choose the file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ListBox.h"
#include "platform/win/Text.h"
#include "tests/present/UiTest.h"

using namespace vcl;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace present::test {
namespace {

class OpenDialogUi : public UiTest {};

TEST_F(OpenDialogUi, ADoubleClickEntersAFolderAndATypedNameIsChosen) {
    const fs::path root = fs::temp_directory_path() / ("pellax-open-ui-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Sub");
    std::ofstream(root / "Sub" / "a clip.mp4") << "x";
    TForm* main = NewForm("Pellax main", 20, 20, 640, 480);
    main->Show();
    ASSERT_NE(X().FindWindow("Pellax main", 5s), 0u);

    auto* dialog = new TOpenDialog(main);
    dialog->SetTitle("Open a clip");
    dialog->SetInitialDir(root.string());
    dialog->SetFilter("Media files|*.mp4");
    std::atomic<bool> finished{false};
    std::atomic<bool> shown{false};
    std::jthread user;  // joined however the test ends
    win::HWND dialogWindow;
    dialog->OnShow = TNotifyEvent::FromFunction([&](TObject*) {
        TForm* f = dialog->DialogForm();
        dialogWindow = f->GetHandle();
        auto* list = dynamic_cast<TListBox*>(f->FindComponent("FileList"));
        const TControl* name = dynamic_cast<TControl*>(f->FindComponent("FileNameEdit"));
        const TRect sub = list->ItemRect(1);  // "Sub/", after ".."
        const win::POINT row{list->GetLeft() + 40, list->GetTop() + (sub.Top + sub.Bottom) / 2};
        const win::POINT field{name->GetLeft() + 20, name->GetTop() + 10};
        user = std::jthread([&, row, field] {
            const unsigned long w = X().FindWindow("Open a clip", 5s);
            shown = w != 0;
            if (w) {
                const std::string id = std::to_string(w);
                RunCommand("xdotool mousemove --sync --window " + id + " " + std::to_string(row.x) + " " +
                           std::to_string(row.y) + " click --repeat 2 --delay 80 1");
                RunCommand("xdotool mousemove --sync --window " + id + " " + std::to_string(field.x) + " " +
                           std::to_string(field.y) + " click 1");
                RunCommand("xdotool windowfocus --sync " + id);
                // The field may hold the name of a file the clicks selected.
                RunCommand("xdotool key ctrl+a");
                RunCommand("xdotool type --delay 40 'a clip.mp4'");
                RunCommand("xdotool key Return");
            }
            // Never leave the test waiting on a dialog that did not finish.
            for (int i = 0; i < 100 && !finished; ++i) std::this_thread::sleep_for(100ms);
            if (!finished) win::PostMessage(dialogWindow, win::WM_CLOSE);
        });
    });
    const bool ok = dialog->Execute();
    finished = true;
    user.join();
    EXPECT_TRUE(shown) << "the dialog is a window on the screen";
    EXPECT_TRUE(ok);
    EXPECT_EQ(dialog->GetFileName(), (root / "Sub" / "a clip.mp4").string());
    EXPECT_TRUE(PumpUntil([&] { return !X().HasWindow("Open a clip"); })) << "gone from the screen";
    fs::remove_all(root);
}

}  // namespace
}  // namespace present::test
