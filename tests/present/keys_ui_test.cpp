// Keys on a real X display go where they are meant: a key that a form
// uses on its key-down to open a dialog types nothing into the dialog, a
// key a control leaves alone is typed, and Tab and Shift+Tab walk the
// form's controls in their tab order, into and out of a panel.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/vcl/Button.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Timer.h"
#include "tests/present/UiTest.h"

using namespace vcl;
using namespace std::chrono_literals;

namespace present::test {
namespace {

class KeysUi : public UiTest {
protected:
    // Focuses the window on the screen as a person's click on its frame would.
    std::string Focus(const std::string& title) {
        const unsigned long window = X().FindWindow(title, 5s);
        EXPECT_NE(window, 0u) << title;
        const std::string id = std::to_string(window);
        RunCommand("xdotool windowfocus --sync " + id);
        return id;
    }
};

TEST_F(KeysUi, AKeyThatOpensADialogTypesNothingIntoIt) {
    TForm* form = NewForm("Pellax keys", 40, 40, 360, 160);
    auto* edit = new TEdit(form);  // the focus is in an edit, which types what it gets
    edit->SetParent(form);
    edit->SetBounds(20, 20, 200, 24);
    auto* dialog = new TOpenDialog(form);
    dialog->SetTitle("Open from a key");
    std::atomic<bool> opened{false};
    std::vector<std::string> seenInName;  // the dialog's name box, sampled while it is up
    dialog->OnShow = TNotifyEvent::FromFunction([&](TObject*) { opened = true; });
    // The box is looked up at each sample: the dialog's form goes before
    // Execute returns.
    auto* sampler = new TTimer(form);
    sampler->SetInterval(30);
    sampler->OnTimer = TNotifyEvent::FromFunction([&](TObject*) {
        if (TForm* up = dialog->DialogForm())
            if (auto* nameBox = dynamic_cast<TEdit*>(up->FindComponent("FileNameEdit")))
                seenInName.push_back(nameBox->GetText());
    });
    form->SetKeyPreview(true);
    form->OnKeyDown = TKeyEvent::FromFunction([&](TObject*, win::WORD& key, TShiftState shift) {
        if (key != 'O' || shift.Contains(ssCtrl)) return;
        key = 0;
        dialog->Execute();
    });
    form->Show();
    edit->SetFocus();
    const std::string id = Focus("Pellax keys");
    ASSERT_TRUE(PumpUntil([&] { return edit->Focused(); }));

    // A letter the form leaves alone is typed into the edit.
    RunCommand("xdotool key --window " + id + " k");
    ASSERT_TRUE(PumpUntil([&] { return edit->GetText() == "k"; })) << "got '" << edit->GetText() << "'";

    // O opens the dialog from its key-down; a person looks at it, then
    // leaves it with Escape.
    std::jthread person([&] {
        RunCommand("xdotool key --window " + id + " o");
        if (const unsigned long box = X().FindWindow("Open from a key", 5s)) {
            std::this_thread::sleep_for(600ms);
            RunCommand("xdotool windowfocus --sync " + std::to_string(box) + " key Escape");
        }
    });
    ASSERT_TRUE(PumpUntil([&] { return opened.load(); })) << "the dialog did not open";
    ASSERT_TRUE(PumpUntil([&] { return !X().HasWindow("Open from a key") && !dialog->DialogForm(); }, 10s));
    person.join();
    sampler->SetEnabled(false);
    ASSERT_FALSE(seenInName.empty());
    std::string typed;
    for (const std::string& text : seenInName)
        if (!text.empty()) typed = text;
    EXPECT_EQ(typed, "") << "the O that opened the dialog was typed into it";
    EXPECT_EQ(edit->GetText(), "k") << "nor into the form's edit";
}

TEST_F(KeysUi, TabAndShiftTabFollowTheTabOrder) {
    TForm* form = NewForm("Pellax tabs", 40, 40, 420, 220);
    auto add = [&](TWinControl* c, TWinControl* parent, int left, int top, const std::string& name) {
        c->SetName(name);
        c->SetParent(parent);
        c->SetBounds(left, top, 120, 26);
        return c;
    };
    // Made in one order, visited in another: the tab order decides.
    auto* first = add(new TEdit(form), form, 10, 10, "First");
    auto* third = add(new TButton(form), form, 10, 50, "Third");
    auto* box = new TPanel(form);
    box->SetParent(form);
    box->SetBounds(200, 10, 200, 180);
    auto* inBoxB = add(new TEdit(form), box, 10, 60, "InBoxB");
    auto* inBoxA = add(new TEdit(form), box, 10, 20, "InBoxA");
    auto* skipped = add(new TEdit(form), form, 10, 90, "Disabled");
    auto* second = add(new TEdit(form), form, 10, 130, "Second");
    skipped->SetEnabled(false);
    second->SetTabOrder(1);
    third->SetTabOrder(2);
    inBoxA->SetTabOrder(0);
    form->Show();
    first->SetFocus();
    const std::string id = Focus("Pellax tabs");
    ASSERT_TRUE(PumpUntil([&] { return first->Focused(); }));

    auto focused = [&]() -> std::string {
        for (TWinControl* c : {first, second, third, inBoxA, inBoxB, skipped})
            if (c->Focused()) return c->GetName();
        return "(none)";
    };
    // Forward through the form, into the panel, and round to the start.
    const std::vector<std::string> forward = {"Second", "Third", "InBoxA", "InBoxB", "First"};
    for (const std::string& want : forward) {
        RunCommand("xdotool key --window " + id + " Tab");
        EXPECT_TRUE(PumpUntil([&] { return focused() == want; }, 3s)) << "Tab: want " << want << ", at " << focused();
    }
    // And back the other way.
    const std::vector<std::string> backward = {"InBoxB", "InBoxA", "Third", "Second", "First"};
    for (const std::string& want : backward) {
        RunCommand("xdotool key --window " + id + " shift+Tab");
        EXPECT_TRUE(PumpUntil([&] { return focused() == want; }, 3s))
            << "Shift+Tab: want " << want << ", at " << focused();
    }
    // Moving the focus typed nothing anywhere.
    for (TWinControl* c : {first, second, inBoxA, inBoxB})
        EXPECT_EQ(static_cast<TEdit*>(c)->GetText(), "") << c->GetName();
}

}  // namespace
}  // namespace present::test
