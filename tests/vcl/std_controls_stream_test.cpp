// A form that holds one of each standard control, with values away from
// their defaults, written and read back: the same file again, the same
// values, and the tab order kept.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/vcl/Button.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/FormWriter.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ScrollBar.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/TrackBar.h"
#include "tests/support/Timing.h"

using namespace vcl;

namespace {

// Builds a form with values away from their defaults, writes it as text, reads the text into a
// second form and compares the two. Make gives each object the form as owner and a name, by which
// the copy's objects are found later; only TControl descendants also get a parent, so the timer,
// menu and dialog are owned without being placed. Equal texts alone would not reveal a value that
// the writer leaves out both times, so single values are checked on the copy as well.
template <typename T>
T* Make(TForm* form, const std::string& name) {
    auto* c = new T(form);
    c->SetName(name);
    if constexpr (std::is_base_of_v<TControl, T>) c->SetParent(form);
    return c;
}

TEST(StdControlsStream, OneOfEachRoundTrips) {
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetName("Every");
    auto* timer = Make<TTimer>(form.get(), "Tick");
    timer->SetInterval(40);
    auto* label = Make<TLabel>(form.get(), "Title");
    label->SetCaption("Now playing");
    label->Font().SetColor(clNavy);
    auto* button = Make<TButton>(form.get(), "Open");
    button->SetCaption("&Open...");
    button->SetDefault(true);
    button->SetModalResult(mrOk);
    auto* check = Make<TCheckBox>(form.get(), "Loop");
    check->SetChecked(true);
    auto* scroll = Make<TScrollBar>(form.get(), "Pan");
    // The minimum goes down to -100 first, so that -30 already lies inside the range when the
    // position is set. The track bar below likewise gets its maximum of 100 before its position of
    // 80.
    scroll->SetMin(-100);
    scroll->SetPosition(-30);
    scroll->SetLargeChange(25);
    auto* track = Make<TTrackBar>(form.get(), "Volume");
    track->SetMax(100);
    track->SetPosition(80);
    track->SetFrequency(10);
    auto* list = Make<TListBox>(form.get(), "Playlist");
    for (const char* s : {"one.ogg", "two.mkv", "three.wav"}) list->Items().Add(s);
    // Moves the list to the front of the tab order although the button was made earlier. The
    // button therefore slides from 0 to 1, and both numbers are checked on the copy.
    list->SetTabOrder(0);
    auto* edit = Make<TEdit>(form.get(), "Search");
    // The last letter is two UTF-8 bytes, which tests that text beyond ASCII survives the file.
    edit->SetText("caf\xC3\xA9");
    edit->SetMaxLength(30);
    auto* menu = Make<TPopupMenu>(form.get(), "Context");
    auto* item = Make<TMenuItem>(form.get(), "LoopItem");
    item->SetCaption("&Loop");
    item->SetChecked(true);
    item->SetShortCut(ShortCut('L', TShiftState{ssCtrl}));
    // The form owns the item, but its place in the menu comes from this call, and the copy must
    // restore that nesting.
    menu->Add(item);
    form->SetPopupMenu(menu);
    auto* dialog = Make<TOpenDialog>(form.get(), "OpenMedia");
    dialog->SetFilter("Media files|*.mp4;*.mkv|All files|*");

    const std::string text = WriteFormText(*form);
    std::unique_ptr<TComponent> copy(ReadFormText(text));
    // Writing the copy must give the same text, which also covers the order of objects and
    // properties.
    EXPECT_EQ(WriteFormText(*copy), text);
    auto find = [&](const char* name) { return copy->FindComponent(name); };
    EXPECT_EQ(dynamic_cast<TTimer*>(find("Tick"))->GetInterval(), 40u);
    EXPECT_EQ(dynamic_cast<TLabel*>(find("Title"))->Font().GetColor(), clNavy);
    EXPECT_EQ(dynamic_cast<TButton*>(find("Open"))->GetCaption(), "&Open...");
    EXPECT_TRUE(dynamic_cast<TCheckBox*>(find("Loop"))->GetChecked());
    EXPECT_EQ(dynamic_cast<TScrollBar*>(find("Pan"))->GetPosition(), -30);
    EXPECT_EQ(dynamic_cast<TTrackBar*>(find("Volume"))->GetPosition(), 80);
    auto* readList = dynamic_cast<TListBox*>(find("Playlist"));
    EXPECT_EQ(readList->Items().Count(), 3);
    EXPECT_EQ(readList->GetTabOrder(), 0);
    EXPECT_EQ(dynamic_cast<TButton*>(find("Open"))->GetTabOrder(), 1);
    EXPECT_EQ(dynamic_cast<TEdit*>(find("Search"))->GetText(), "caf\xC3\xA9");
    auto* readMenu = dynamic_cast<TPopupMenu*>(find("Context"));
    ASSERT_NE(readMenu, nullptr);
    // The form's menu is a reference to another object in the file; it must lead to the copy's own
    // menu, not to the one in the first form.
    EXPECT_EQ(dynamic_cast<TForm*>(copy.get())->GetPopupMenu(), readMenu);
    ASSERT_EQ(readMenu->Count(), 1);
    EXPECT_EQ(readMenu->Items()[0]->GetShortCut(), ShortCut('L', TShiftState{ssCtrl}));
    EXPECT_EQ(dynamic_cast<TOpenDialog*>(find("OpenMedia"))->GetFilter(), "Media files|*.mp4;*.mkv|All files|*");
    // The list's own scroll bar is part of the list, not of the file.
    EXPECT_EQ(text.find("TScrollBar", text.find("object Playlist")), std::string::npos) << text;
}


// A form of many components of one class, each with a name, a place and a
// caption where the class has one, as the designer writes them.
std::string ManyComponents(const char* className, int count, bool isControl) {
    std::string text = "object Many: TForm\n  Width = 640\n  Height = 480\n";
    for (int i = 0; i < count; ++i) {
        text += "  object C" + std::to_string(i) + ": " + className + "\n";
        if (isControl) {
            text += "    Left = " + std::to_string(i % 600) + "\n    Top = " + std::to_string(i % 440) + "\n";
            text += "    Width = 40\n    Height = 20\n    TabOrder = " + std::to_string(i % 32768) + "\n";
        } else {
            text += "    Interval = " + std::to_string(100 + i % 900) + "\n";
        }
        text += "  end\n";
    }
    return text + "end\n";
}

TEST(StdControlsStream, ManyComponentsReadAndGoInLinearTime) {
    // Each insertion or removal used to copy and search the owner's list
    // once for every sibling: 8,000 timers took most of a minute.
    struct Case {
        const char* className;
        int count;
        bool isControl;
        std::int64_t boundMs;  // for the read, and again for the removals
    } cases[] = {
        {"TTimer", 8000, false, 1000},
        {"TButton", 8000, true, 1000},
        {"TButton", 100000, true, 2500},
    };
    auto ms = [](auto d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " x" + std::to_string(c.count));
        const std::string text = ManyComponents(c.className, c.count, c.isControl);
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<TComponent> form(ReadFormText(text));
        EXPECT_LT(ms(std::chrono::steady_clock::now() - start), support::Slack(c.boundMs));
        ASSERT_EQ(form->ComponentCount(), c.count);
        const std::string last = "C" + std::to_string(c.count - 1);
        ASSERT_NE(form->FindComponent(last), nullptr);
        EXPECT_EQ(form->Components().back(), form->FindComponent(last));
        if (c.isControl && c.count <= 32768) {  // beyond, the tab orders read repeat
            auto* lastButton = dynamic_cast<TWinControl*>(form->FindComponent(last));
            ASSERT_NE(lastButton, nullptr);
            EXPECT_EQ(lastButton->GetTabOrder(), (c.count - 1) % 32768);
        }

        // A hundred from the front (as a designer deletes a selection),
        // then the rest with the form.
        const auto removing = std::chrono::steady_clock::now();
        for (int i = 0; i < 100; ++i) delete form->Components().front();
        EXPECT_EQ(form->ComponentCount(), c.count - 100);
        EXPECT_EQ(form->Components().front()->GetName(), "C100");
        EXPECT_EQ(form->FindComponent("C99"), nullptr);
        form.reset();
        EXPECT_LT(ms(std::chrono::steady_clock::now() - removing), support::Slack(c.boundMs));
    }
}

}  // namespace
