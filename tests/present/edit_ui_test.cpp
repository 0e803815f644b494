// The edit control on a real X display: a click puts the caret, real key
// presses type letters beyond ASCII, move, select and delete.
#include <gtest/gtest.h>

#include <thread>

#include "platform/vcl/Edit.h"
#include "tests/present/UiTest.h"

using namespace vcl;
using namespace std::chrono_literals;

namespace present::test {
namespace {

class EditUi : public UiTest {};

TEST_F(EditUi, RealKeysAndClicksEditTheText) {
    TForm* form = NewForm("Pellax edit", 60, 40, 300, 120);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(20, 30, 200, 24);
    auto* other = new TEdit(form);
    other->SetParent(form);
    other->SetBounds(20, 70, 200, 24);
    form->Show();
    other->SetFocus();
    const unsigned long window = X().FindWindow("Pellax edit", 5s);
    ASSERT_NE(window, 0u);
    const std::string id = std::to_string(window);
    ASSERT_TRUE(PumpUntil([&] { return X().PixelAt(60 + 150, 40 + 40) == ColorToRGB(clWindow); }));

    RunCommand("xdotool mousemove --sync --window " + id + " 100 42 click 1");
    ASSERT_TRUE(PumpUntil([&] { return edit->Focused(); }));
    RunCommand("xdotool windowfocus --sync " + id);
    // xdotool maps a letter beyond the keyboard's to a spare key for the
    // moment it types it: the loop runs meanwhile, so that the presenter
    // reads each key with the mapping it was typed with.
    std::jthread typing([] { RunCommand("xdotool type --delay 60 'caf\xC3\xA9 au lait'"); });
    ASSERT_TRUE(PumpUntil([&] { return edit->GetText() == "caf\xC3\xA9 au lait"; }))
        << "got '" << edit->GetText() << "'";
    typing.join();
    // Back over "lait", select "au " backwards and delete it; then the
    // space and the é.
    RunCommand("xdotool key --delay 40 Left Left Left Left shift+Left shift+Left shift+Left Delete BackSpace BackSpace");
    EXPECT_TRUE(PumpUntil([&] { return edit->GetText() == "caflait"; })) << "got '" << edit->GetText() << "'";
    EXPECT_EQ(edit->GetCaret(), 3);
    // The caret shows on the screen at its place in the text.
    const int caretX = 60 + 20 + 3 + win::MeasureText("caf", 13).cx;
    EXPECT_TRUE(PumpUntil([&] { return X().PixelAt(caretX, 40 + 42) == ColorToRGB(clWindowText); }));
}

}  // namespace
}  // namespace present::test
