// Every standard control on a form shown on a real X display, worked the
// ways a program works its controls: after every step the presenter's
// repaint check must find the form as a paint of it whole from scratch
// draws it (UiTest reads it after each pump), and the screen must show
// exactly the form's surface.
#include <gtest/gtest.h>

#include <string>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "tests/present/UiTest.h"
#include "tests/vcl/ControlSteps.h"

using namespace vcl;
using namespace std::chrono_literals;

namespace present::test {
namespace {

class RepaintUi : public UiTest {
protected:
    // Pixels where the screen and the form's surface differ.
    int ScreenDiffers(TForm* form, unsigned long window) {
        const win::RECT at = X().Geometry(window);
        const win::Surface shot = X().Capture(at);
        const auto surface = win::GetWindowSurface(form->GetHandle());
        int n = 0;
        for (int y = 0; y < shot.Height() && y < surface->Height(); ++y)
            for (int x = 0; x < shot.Width() && x < surface->Width(); ++x)
                n += ((shot.At(x, y) ^ surface->At(x, y)) & 0xFFFFFF) != 0;
        return n;
    }
};

TEST_F(RepaintUi, EveryControlWorkedOnAShownFormIsDrawnWholeOnTheScreen) {
    for (const stdtest::Kind& kind : stdtest::Kinds()) {
        SCOPED_TRACE(kind.name);
        const std::string title = std::string("Pellax repaint ") + kind.name;
        TForm* form = NewForm(title, 20, 20, 360, 280);
        auto* holder = new TPanel(form);
        holder->SetParent(form);
        holder->SetBounds(10, 10, 330, 250);
        stdtest::Neighbours(holder);
        TControl* c = kind.make(form);
        c->SetParent(holder);
        c->SetBounds(40, 30, 120, 60);
        form->Show();
        const unsigned long window = X().FindWindow(title, 5s);
        ASSERT_NE(window, 0u);
        for (const stdtest::Step& step : stdtest::Steps()) {
            SCOPED_TRACE(step.what);
            step.run(c);
            EXPECT_TRUE(PumpUntil([&] { return ScreenDiffers(form, window) == 0; }, 2s))
                << ScreenDiffers(form, window) << " pixels of the screen differ from the surface";
        }
        form->Hide();
        PumpUntil([&] { return !X().HasWindow(title); });
    }
}

// A menu and another form opened over a form and closed again: what lay
// beneath them is on the screen as the form's surface has it.
TEST_F(RepaintUi, WhatAMenuOrAFormOverTheFormCoveredIsShownAgainWhenItCloses) {
    TForm* form = NewForm("Pellax beneath", 40, 40, 360, 280);
    stdtest::Neighbours(form);
    auto* list = stdtest::Kinds()[6].make(form);  // a list box
    list->SetParent(form);
    list->SetBounds(200, 120, 140, 120);
    form->Show();
    const unsigned long window = X().FindWindow("Pellax beneath", 5s);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(PumpUntil([&] { return ScreenDiffers(form, window) == 0; }));

    auto* menu = new TPopupMenu(form);
    for (const char* caption : {"Open...", "Full screen", "Mute", "Quit"}) {
        auto* item = new TMenuItem(form);
        item->SetCaption(caption);
        menu->Add(item);
    }
    const win::RECT at = X().Geometry(window);
    menu->Popup(at.left + 60, at.top + 40);
    ASSERT_TRUE(PumpUntil([&] { return menu->IsOpen() && win::IsWindowVisible(menu->WindowHandle()); }));
    PumpUntil([] { return false; }, 300ms);
    menu->CloseMenu();
    EXPECT_TRUE(PumpUntil([&] { return ScreenDiffers(form, window) == 0; }, 3s))
        << ScreenDiffers(form, window) << " pixels differ after the menu closed";

    TForm* over = NewForm("Pellax over", 80, 90, 200, 150);
    over->SetColor(clTeal);
    over->Show();
    ASSERT_NE(X().FindWindow("Pellax over", 5s), 0u);
    PumpUntil([] { return false; }, 300ms);
    over->Hide();
    EXPECT_TRUE(PumpUntil([&] { return ScreenDiffers(form, window) == 0; }, 3s))
        << ScreenDiffers(form, window) << " pixels differ after the form over it closed";
}

}  // namespace
}  // namespace present::test
