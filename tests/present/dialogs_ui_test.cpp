// Modal dialogs on a real X display under a window manager, worked with
// xdotool: a question opens centred over its window, which takes no input
// meanwhile, answers its letters, Alt and a letter, Enter and Escape, and
// gives the focus back; the save dialog takes a new name, asks before it
// names a file that exists, and sends Alt and a label's letter to the
// label's field.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/present/Presenter.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ListBox.h"
#include "platform/win/Window.h"
#include "tests/apps/WindowManager.h"
#include "tests/support/Loop.h"

using namespace vcl;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace present::test {
namespace {

// Each test blocks its main thread in a modal call while a helper thread plays the user through
// xdotool, and compares the call's result with the keys sent. The fixture supplies the owner form
// with a focused edit, a hidden window that receives the helper's close request, and an idle
// handler that notes whether the owner was disabled. WhileUser ties these together: it starts the
// helper, runs the modal call and joins the helper before any result is checked. Forms are touched
// on the main thread only; the helper looks at the screen from the X side.
constexpr win::UINT kCloseModal = win::WM_APP + 11;  // a helper's way out when something failed

class DialogsUi : public apptest::WindowManagerTest {
protected:
    void SetUp() override {
        WindowManagerTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only, so it has to
        // be tested again here.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(Presenter::Available());
        presenter_ = std::make_unique<Presenter>();
        ASSERT_TRUE(presenter_->Active());
        owner = new TForm(nullptr);
        owner->SetCaption("Pellax owner");
        owner->SetBounds(120, 90, 700, 520);
        edit = new TEdit(owner);
        edit->SetParent(owner);
        edit->SetBounds(20, 20, 200, 24);
        owner->Show();
        edit->SetFocus();
        ASSERT_NE(ownerWindow = server_->FindWindow("Pellax owner", 5s), 0u);
        win::CreateParams cp;
        cp.visible = false;
        // Handles the close request in the thread that runs the modal loop, so the helper never
        // touches a form itself. Only modal forms are closed; the owner stays up.
        cp.proc = [](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            if (m == kCloseModal)
                for (win::HWND top : win::GetTopLevelWindows())
                    if (auto* f = dynamic_cast<TForm*>(TWinControl::FromHandle(top)); f && f->GetModal()) f->Close();
            return win::DefWindowProc(h, m, w, l);
        };
        receiver = win::CreateWindowEx(cp);
        // Samples the owner's state whenever the loop goes idle with a modal form up. The flag
        // only ever goes from false to true here, so each case must clear it first.
        Application()->OnIdle = TIdleEvent::FromFunction([this](TObject*, bool&) {
            for (win::HWND top : win::GetTopLevelWindows())
                if (auto* f = dynamic_cast<TForm*>(TWinControl::FromHandle(top)); f && f->GetModal())
                    ownerDisabledMeanwhile = ownerDisabledMeanwhile || !win::IsWindowEnabled(owner->GetHandle());
        });
    }
    void TearDown() override {
        // The handler captures this fixture and reads `owner`, so it goes before either is
        // destroyed.
        Application()->OnIdle = nullptr;
        if (receiver) win::DestroyWindow(receiver);
        delete owner;
        // Lets messages left by the deletion run while the presenter still exists.
        Application()->ProcessMessages();
        presenter_.reset();
    }

    static void Xdo(const std::string& args) {
        int status = -1;
        RunCommand("xdotool " + args, &status);
        EXPECT_EQ(status, 0) << "xdotool " << args;
    }

    // Runs `modal` on this thread while `user` works the screen from
    // another; when the user is done and the modal form is still up a while
    // later, it is closed from here, so that the test always ends.
    template <typename R>
    R WhileUser(const std::function<R()>& modal, const std::function<void()>& user) {
        // Written by the main thread and polled by the helper, hence atomic.
        std::atomic<bool> finished{false};
        std::thread t([&] {
            user();
            // Allows 100 waits of 50 ms, about 5 s, for the modal call to return after the last
            // key.
            for (int i = 0; i < 100 && !finished; ++i) std::this_thread::sleep_for(50ms);
            if (!finished) {
                ADD_FAILURE() << "the dialog is still up after the user was done";
                win::PostMessage(receiver, kCloseModal);
            }
        });
        const R r = modal();
        // Set as soon as the modal call returns, to stop the helper's wait. The join must follow
        // before this function returns, since the helper uses its locals and arguments by
        // reference.
        finished = true;
        t.join();
        return r;
    }

    // The window titled `title` and the centre of its geometry.
    unsigned long Find(const std::string& title, win::POINT* centre = nullptr) const {
        const unsigned long w = server_->FindWindow(title, 5s);
        if (w && centre) {
            // Right and bottom are position plus size, so the mean is the centre: left 120 and
            // width 700 give right 820 and centre 470.
            const win::RECT g = server_->Geometry(w);
            *centre = win::POINT{(g.left + g.right) / 2, (g.top + g.bottom) / 2};
        }
        return w;
    }

    std::unique_ptr<Presenter> presenter_;
    TForm* owner = nullptr;
    TEdit* edit = nullptr;
    unsigned long ownerWindow = 0;
    win::HWND receiver;
    bool ownerDisabledMeanwhile = false;
};

TEST_F(DialogsUi, AQuestionOverItsWindowAnswersLettersEnterAndEscape) {
    win::POINT ownerCentre{};
    ASSERT_NE(Find("Pellax owner", &ownerCentre), 0u);
    struct Case {
        const char* keys;
        // Return expects the same answer as Alt+Y, so Yes has to be the default button; Escape has
        // to give Cancel, not No.
        TModalResult want;
    } cases[] = {{"n", mrNo}, {"alt+y", mrYes}, {"Return", mrYes}, {"Escape", mrCancel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ownerDisabledMeanwhile = false;
        win::POINT boxCentre{};
        // Filled in by the helper and read only after WhileUser has joined it.
        bool shown = false;
        const TModalResult r = WhileUser<TModalResult>(
            [&] { return MessageDlg("Save the changes to Form1?", {mbYes, mbNo, mbCancel}, owner, "Pellax question"); },
            [&] {
                const unsigned long box = Find("Pellax question", &boxCentre);
                shown = box != 0;
                // Leaves without a key press; WhileUser then closes the question, and the check of
                // `shown` reports the cause.
                if (!box) return;
                // Key presses go to the active window, so the question is activated first.
                Xdo("windowactivate --sync " + std::to_string(box));
                Xdo("key --clearmodifiers " + std::string(c.keys));
            });
        EXPECT_TRUE(shown);
        EXPECT_EQ(r, c.want);
        // Over its window, whatever frame the window manager puts round it.
        EXPECT_NEAR(boxCentre.x, ownerCentre.x, 24);
        EXPECT_NEAR(boxCentre.y, ownerCentre.y, 24);
        EXPECT_TRUE(ownerDisabledMeanwhile) << "its window took no input meanwhile";
        EXPECT_TRUE(win::IsWindowEnabled(owner->GetHandle()));
        // The call can return before the X server has dropped the window, so the loop runs until
        // it is gone; otherwise the next case could find the old one.
        EXPECT_TRUE(support::LoopUntil([&] { return !server_->HasWindow("Pellax question"); }, 5s,
                                       [] { Application()->ProcessMessages(); }));
        EXPECT_TRUE(edit->Focused()) << "the focus is back in the window's edit";
    }
}

TEST_F(DialogsUi, TheSaveDialogTakesANewNameAndAsksBeforeReplacing) {
    // The process id keeps test programs running at the same time out of each other's directory.
    const fs::path root = fs::temp_directory_path() / ("pellax-save-ui-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    // The temporary stream closes at the end of the statement, so the file exists before the
    // dialog opens.
    std::ofstream(root / "old.txt") << "x";
    auto* dialog = new TSaveDialog(owner);
    dialog->SetTitle("Save a note");
    dialog->SetInitialDir(root.string());
    dialog->SetFilter("Notes|*.txt|All files|*");
    // Typing "old" therefore means old.txt, the file that exists, and brings up the question.
    dialog->SetDefaultExt("txt");
    auto execute = [&] { return dialog->Execute(); };
    struct Case {
        const char* what;
        std::function<void(unsigned long dialogWindow)> user;
        fs::path want;
    } cases[] = {
        {"a new name gets the extension",
         [](unsigned long) {
             // Nothing is clicked first, so this also needs the name field to have the focus when
             // the dialog opens.
             Xdo("type --delay 40 'new note'");
             Xdo("key Return");
         },
         root / "new note.txt"},
        {"an existing name asks: N keeps the dialog, Y replaces",
         [this](unsigned long) {
             Xdo("type --delay 40 old");
             Xdo("key Return");
             const unsigned long question = Find("Confirm Save As");
             // A failed assertion leaves only this lambda; WhileUser still closes what is up.
             ASSERT_NE(question, 0u) << "the question";
             Xdo("windowactivate --sync " + std::to_string(question));
             Xdo("key n");
             // The main thread is inside the modal loop and handles the key, so the helper just
             // polls the screen.
             ASSERT_TRUE(apptest::PollFor([&] { return !server_->HasWindow("Confirm Save As"); }));
             EXPECT_TRUE(server_->HasWindow("Save a note")) << "No leaves the dialog up";
             Xdo("windowactivate --sync " + std::to_string(Find("Save a note")));
             // Return alone must ask again, which needs the typed name to have survived the No.
             Xdo("key Return");
             const unsigned long again = Find("Confirm Save As");
             ASSERT_NE(again, 0u);
             Xdo("windowactivate --sync " + std::to_string(again));
             Xdo("key y");
         },
         root / "old.txt"},
        {"Alt and the label's letter go to the name field",
         [this](unsigned long w) {
             // Into the list first (its first row), then Alt+N; the
             // letter itself is typed nowhere.
             Xdo("mousemove --sync --window " + std::to_string(w) + " 60 50 click 1");
             // The list's focus change is not visible from the X side, so a fixed pause stands in
             // for a condition.
             std::this_thread::sleep_for(200ms);
             Xdo("key --clearmodifiers alt+n");
             std::this_thread::sleep_for(200ms);
             // The expected typed.txt holds only if this text replaces whatever the field had: a
             // stray letter from Alt+N would give another name, and keys still going to the list
             // would not enter it.
             Xdo("type --delay 40 typed");
             Xdo("key Return");
         },
         root / "typed.txt"},
    };
    // The same dialog object serves each case, so a case also runs with what the one before left
    // in it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ownerDisabledMeanwhile = false;
        const bool ok = WhileUser<bool>(execute, [&] {
            const unsigned long w = Find("Save a note");
            ASSERT_NE(w, 0u) << "the dialog";
            Xdo("windowactivate --sync " + std::to_string(w));
            c.user(w);
        });
        EXPECT_TRUE(ok);
        // Compares the full path, so the initial directory and the added extension are checked
        // along with the name.
        EXPECT_EQ(dialog->GetFileName(), c.want.string());
        EXPECT_TRUE(ownerDisabledMeanwhile);
        EXPECT_TRUE(support::LoopUntil([&] { return !server_->HasWindow("Save a note"); }, 5s,
                                       [] { Application()->ProcessMessages(); }));
        EXPECT_TRUE(edit->Focused());
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace present::test
