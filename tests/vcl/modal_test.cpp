// TForm::ShowModal: where the form opens, what takes no input while it
// runs, how it ends (a button's result, Enter and Escape, closing, an
// OnClose that keeps it open) and where the focus goes afterwards; and the
// question box built on it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Button.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Label.h"
#include "platform/win/Input.h"
#include "platform/win/Snapshot.h"
#include "platform/win/Window.h"

using namespace vcl;

namespace {

// Drives modal forms from inside their own message loops and checks what the caller sees
// afterwards. ShowModal does not return until the form ends, so a test hands Run a list of steps,
// and the application's OnIdle handler calls them one at a time while the nested loop is idle.
// Steps store what they observe in locals of the test, which are compared once the call is back.
// The fixture's two plain forms play the windows that wait, and its edit is where the focus should
// return. Two tests put their own OnIdle handler in place of the fixture's.
class ModalTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner = new TForm(nullptr);
        owner->SetBounds(100, 80, 600, 400);
        edit = new TEdit(owner);
        edit->SetParent(owner);
        edit->SetBounds(10, 10, 120, 23);
        other = new TForm(nullptr);
        other->SetBounds(0, 0, 200, 100);
        owner->Show();
        other->Show();
        edit->SetFocus();
        Application()->OnIdle = TIdleEvent::FromFunction([this](TObject*, bool& done) { Idle(done); });
    }
    // The idle handler captures this fixture, so it is dropped before anything is deleted.
    // Deleting the owner also deletes the edit and a dialog that either of them still owns.
    void TearDown() override {
        Application()->OnIdle = nullptr;
        win::SetScreenSize(0, 0);
        delete owner;
        delete other;
        Application()->ProcessMessages();
    }

    // Runs `form` modally with `script`, one step per idle time of its
    // loop; a form still up after the last step is closed (and the test
    // fails).
    TModalResult Run(TForm& form, std::vector<std::function<void()>> script) {
        // Idle does nothing without `modal`, so it is set before ShowModal; it is cleared
        // afterwards because the test may delete the form next. `next` is left as it stands, which
        // lets a test check how many steps ran.
        modal = &form;
        steps = std::move(script);
        next = 0;
        const TModalResult r = form.ShowModal();
        modal = nullptr;
        return r;
    }
    void Idle(bool& done) {
        if (!modal || !modal->GetModal()) return;
        // Asks the loop for another idle time at once instead of waiting for a message, so the
        // script goes on even when a step produces none.
        done = false;
        if (next < steps.size()) {
            // `next` moves on before the step runs, so a step that enters another loop would not
            // be called again from there.
            steps[next++]();
        } else if (next++ == steps.size()) {
            // Reached once: with two steps, `next` is 2 at the comparison and 3 afterwards, so
            // later idle times neither fail again nor repeat the Close.
            ADD_FAILURE() << "the form is still up after the script";
            modal->Close();
        }
    }
    static void Key(win::WORD vk) {
        win::input::KeyDown(vk);
        win::input::KeyUp(vk);
    }
    // A dialog with an edit, OK (the default) and Cancel.
    TForm* NewDialog(TComponent* by) {
        auto* f = new TForm(by);
        f->SetBounds(0, 0, 200, 120);
        auto* text = new TEdit(f);
        text->SetName("Text");
        text->SetParent(f);
        text->SetBounds(10, 10, 150, 23);
        auto* ok = new TButton(f);
        ok->SetName("OK");
        ok->SetParent(f);
        ok->SetBounds(10, 50, 75, 25);
        ok->SetModalResult(mrOk);
        ok->SetDefault(true);
        auto* cancel = new TButton(f);
        cancel->SetName("Cancel");
        cancel->SetParent(f);
        cancel->SetBounds(100, 50, 75, 25);
        cancel->SetModalResult(mrCancel);
        cancel->SetCancel(true);
        return f;
    }

    TForm* owner = nullptr;
    TForm* other = nullptr;
    TEdit* edit = nullptr;
    TForm* modal = nullptr;
    std::vector<std::function<void()>> steps;
    std::size_t next = 0;
};

TEST_F(ModalTest, OpensCentredOverItsOwnerWhichTakesNoInputAndGetsTheFocusBack) {
    win::SetScreenSize(1280, 1024);
    // Centred over the owner, which is 600 by 400 at (100, 80): for a dialog of 200 by 120, left
    // is 100 + (600 - 200) / 2 = 300 and top is 80 + (400 - 120) / 2 = 220.
    const TRect overOwner{100 + 200, 80 + 140, 100 + 400, 80 + 260};
    const TRect overScreen{540, 452, 740, 572};
    struct Case {
        const char* what;
        std::function<TForm*()> make;
        TRect where;
    } cases[] = {
        {"owned by the form", [&] { return NewDialog(owner); }, overOwner},
        {"owned by a control of it", [&] { return NewDialog(edit); }, overOwner},
        {"its popup parent",
         [&] {
             TForm* f = NewDialog(nullptr);
             f->SetPopupParent(owner);
             return f;
         },
         overOwner},
        {"no owner: the window with the focus", [&] { return NewDialog(nullptr); }, overOwner},
        {"no owner and no focus: the screen",
         [&] {
             win::SetFocus(win::HWND{});
             return NewDialog(nullptr);
         },
         overScreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edit->SetFocus();
        TForm* dialog = c.make();
        // Read after make(), as the last case takes the focus away in there; a null handle here
        // selects the other focus check at the end.
        const win::HWND focusBefore = win::GetFocus();
        TRect shownAt{};
        bool ownerEnabled = true, otherEnabled = true, textFocused = false;
        // Two steps are needed because WM_CLOSE is only posted: the loop handles it after the
        // first step returns, and the second then looks at the outcome.
        const TModalResult r = Run(*dialog, {[&] {
            // The window manager's close button on a waiting window does
            // nothing.
            win::PostMessage(owner->GetHandle(), win::WM_CLOSE);
        }, [&] {
            EXPECT_TRUE(owner->GetVisible()) << "a waiting window stays";
            shownAt = dialog->BoundsRect();
            ownerEnabled = win::IsWindowEnabled(owner->GetHandle());
            otherEnabled = win::IsWindowEnabled(other->GetHandle());
            textFocused = dynamic_cast<TEdit*>(dialog->FindComponent("Text"))->Focused();
            auto* ok = dynamic_cast<TWinControl*>(dialog->FindComponent("OK"));
            win::input::Click(dialog->GetHandle(), win::input::Button::Left, ok->GetLeft() + 5, ok->GetTop() + 5);
        }});
        EXPECT_EQ(r, mrOk);
        EXPECT_EQ(shownAt, c.where);
        EXPECT_FALSE(ownerEnabled);
        EXPECT_FALSE(otherEnabled) << "every other window waits too";
        EXPECT_TRUE(textFocused) << "its first control has the focus";
        EXPECT_FALSE(dialog->GetVisible());
        EXPECT_FALSE(dialog->GetModal());
        EXPECT_TRUE(win::IsWindowEnabled(owner->GetHandle()));
        EXPECT_TRUE(win::IsWindowEnabled(other->GetHandle()));
        if (focusBefore) EXPECT_TRUE(edit->Focused()) << "the focus is back where it was";
        else EXPECT_EQ(win::GetFocus(), win::HWND{});
        delete dialog;
    }
}

TEST_F(ModalTest, KeptOnTheScreenNearItsEdge) {
    win::SetScreenSize(800, 600);
    // Plain centring would give left 700 + (300 - 200) / 2 = 750 and top 550 + (200 - 120) / 2 =
    // 590, which runs off the 800 by 600 screen. The expected place is pulled back to 800 - 200 =
    // 600 and 600 - 120 = 480.
    owner->SetBounds(700, 550, 300, 200);
    TForm* dialog = NewDialog(owner);
    TRect shownAt{};
    Run(*dialog, {[&] {
        shownAt = dialog->BoundsRect();
        Key(win::VK_ESCAPE);
    }});
    EXPECT_EQ(shownAt, (TRect{600, 480, 800, 600}));
    delete dialog;
}

TEST_F(ModalTest, EnterEscapeClosingAndOnCloseEndIt) {
    struct Case {
        const char* what;
        std::vector<std::function<void(TForm&)>> acts;
        TModalResult want;
        // Calls counted by the handler set in the loop below. The last case expects 0 because its
        // first act replaces that handler.
        int closeAsked;
    } cases[] = {
        {"Enter in the edit presses the default button", {[](TForm&) { Key(win::VK_RETURN); }}, mrOk, 1},
        {"Escape presses the cancel button", {[](TForm&) { Key(win::VK_ESCAPE); }}, mrCancel, 1},
        {"closing the window", {[](TForm& f) { win::PostMessage(f.GetHandle(), win::WM_CLOSE); }}, mrCancel, 1},
        {"Close", {[](TForm& f) { f.Close(); }}, mrCancel, 1},
        {"OnClose keeps it open once",
         {[](TForm& f) {
              // Refuses one close and takes itself off, so the Escape of the next act meets no
              // handler and ends the form.
              f.OnClose = TCloseEvent::FromFunction([&f](TObject*, TCloseAction& action) {
                  action = caNone;
                  f.OnClose = nullptr;
              });
              Key(win::VK_RETURN);
          },
          [](TForm& f) {
              EXPECT_TRUE(f.GetVisible()) << "still up";
              // A refused close has to put the result back to mrNone, or the mrOk from Enter would
              // still stand.
              EXPECT_EQ(f.GetModalResult(), mrNone);
              Key(win::VK_ESCAPE);
          }},
         mrCancel, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TForm* dialog = NewDialog(owner);
        int asked = 0;
        dialog->OnClose = TCloseEvent::FromFunction([&](TObject*, TCloseAction&) { ++asked; });
        std::vector<std::function<void()>> script;
        for (const auto& act : c.acts) script.push_back([&, act] { act(*dialog); });
        EXPECT_EQ(Run(*dialog, script), c.want);
        EXPECT_EQ(asked, c.closeAsked);
        // Idle raises `next` once more if the form is still up after the script, so equality shows
        // that the last act ended it and no earlier one.
        EXPECT_EQ(next, c.acts.size()) << "ended on the last step";
        EXPECT_TRUE(edit->Focused());
        delete dialog;
    }
}

TEST_F(ModalTest, AModalFormOverAModalFormGivesBackToTheFirst) {
    TForm* first = NewDialog(owner);
    TForm* second = NewDialog(first);
    auto* firstText = dynamic_cast<TEdit*>(first->FindComponent("Text"));
    bool firstEnabledMeanwhile = true, ownerEnabledMeanwhile = true, firstFocusBack = false;
    TModalResult secondResult = mrNone;
    int step = 0;
    Application()->OnIdle = TIdleEvent::FromFunction([&](TObject*, bool& done) {
        done = false;
        if (step == 0 && first->GetModal()) {
            // Raised before the nested ShowModal, whose loop calls this same handler again while
            // this call is still waiting. That inner call takes the branch for step 1 and presses
            // Escape; only then do the lines below run, back in the first form's loop.
            ++step;
            secondResult = second->ShowModal();
            firstFocusBack = firstText->Focused();
            ownerEnabledMeanwhile = win::IsWindowEnabled(owner->GetHandle());
            Key(win::VK_RETURN);
        } else if (step == 1 && second->GetModal()) {
            ++step;
            firstEnabledMeanwhile = win::IsWindowEnabled(first->GetHandle());
            Key(win::VK_ESCAPE);
        } else if (++step > 50) {
            // A way out if a form does not end by itself: after about fifty idle times the upper
            // form is closed before the lower one, as the loops are nested.
            if (second->GetModal()) second->Close();
            else if (first->GetModal()) first->Close();
        }
    });
    EXPECT_EQ(first->ShowModal(), mrOk);
    EXPECT_FALSE(firstEnabledMeanwhile);
    EXPECT_EQ(secondResult, mrCancel);
    EXPECT_TRUE(firstFocusBack);
    EXPECT_FALSE(ownerEnabledMeanwhile) << "the owner still waits for the first";
    EXPECT_TRUE(win::IsWindowEnabled(owner->GetHandle()));
    EXPECT_TRUE(edit->Focused());
    delete first;
}

TEST_F(ModalTest, TheQuestionBoxAnswersItsButtonsLettersAndKeys) {
    // The box is a form of its own that the idle steps find among the
    // windows.
    auto box = [] () -> TForm* {
        for (win::HWND h : win::GetTopLevelWindows())
            if (auto* f = dynamic_cast<TForm*>(TWinControl::FromHandle(h)); f && f->GetModal()) return f;
        return nullptr;
    };
    // Escape and the close button differ when there is no Cancel button: with Yes and No, Escape
    // answers mrNo while closing gives mrCancel.
    struct Case {
        const char* what;
        TMsgDlgButtons buttons;
        std::function<void()> answer;
        TModalResult want;
    } cases[] = {
        {"N", {mbYes, mbNo, mbCancel}, [] { Key('N'); }, mrNo},
        {"Y", {mbYes, mbNo, mbCancel}, [] { Key('Y'); }, mrYes},
        {"Enter: the first button", {mbYes, mbNo, mbCancel}, [] { Key(win::VK_RETURN); }, mrYes},
        {"Escape: Cancel", {mbYes, mbNo, mbCancel}, [] { Key(win::VK_ESCAPE); }, mrCancel},
        {"Escape without Cancel: No", {mbYes, mbNo}, [] { Key(win::VK_ESCAPE); }, mrNo},
        {"closing", {mbYes, mbNo}, [&] { win::PostMessage(box()->GetHandle(), win::WM_CLOSE); }, mrCancel},
        {"OK", {mbOK}, [] { Key(win::VK_SPACE); }, mrOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool checked = false;
        Application()->OnIdle = TIdleEvent::FromFunction([&](TObject*, bool& done) {
            TForm* f = box();
            if (!f) return;
            done = false;
            // After the answer, further idle times only keep the loop turning. The flag is set
            // before the checks, so the box is answered once.
            if (checked) return;
            checked = true;
            EXPECT_EQ(f->GetCaption(), "Replace");
            EXPECT_FALSE(win::IsWindowEnabled(owner->GetHandle()));
            // Centred over the owner, wide enough for its longer line.
            const TRect r = f->BoundsRect();
            // The owner's centre is 100 + 600 / 2 = 400 and 80 + 400 / 2 = 280. One pixel is
            // allowed, since an odd width or height puts the middle on a half pixel.
            EXPECT_NEAR(r.Left + r.Width() / 2.0, 100 + 300, 1);
            EXPECT_NEAR(r.Top + r.Height() / 2.0, 80 + 200, 1);
            int widest = 0;
            for (TControl* child : f->Controls())
                if (auto* l = dynamic_cast<TLabel*>(child)) widest = std::max(widest, l->GetLeft() + l->GetWidth());
            EXPECT_LE(widest, r.Width());
            EXPECT_GT(widest, 0);
            if (const char* dir = std::getenv("PELLAX_SNAPSHOT_DIR")) {
                Application()->ProcessMessages();
                EXPECT_TRUE(win::SavePng(*win::GetWindowSurface(f->GetHandle()), std::string(dir) + "/question.png"));
            }
            c.answer();
        });
        EXPECT_EQ(MessageDlg("clip.mp4 already exists.\nReplace it with the one you are saving?", c.buttons, owner,
                             "Replace"),
                  c.want);
        EXPECT_TRUE(checked);
        EXPECT_TRUE(edit->Focused());
    }
}

}  // namespace
