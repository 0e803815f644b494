// Every standard control on a form shown on a real X display, worked the
// ways a program works its controls: after every step the presenter's
// repaint check must find the form as a paint of it whole from scratch
// draws it (UiTest reads it after each pump), and the screen must show
// exactly the form's surface.
#include <gtest/gtest.h>

#include <string>

#include "platform/vcl/ExtCtrls.h"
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

}  // namespace
}  // namespace present::test
