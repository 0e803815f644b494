// ShowMessage with the presenter: a real modal box with its text on the
// screen, dismissed by a key, a click or closing its window, while posted
// messages (from another thread too) and resizes keep arriving.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <thread>

#include "platform/win/Rect.h"
#include "platform/win/Text.h"
#include "tests/present/UiTest.h"

using namespace vcl;
using namespace std::chrono_literals;

namespace present::test {
namespace {

constexpr win::UINT kFromThread = win::WM_APP + 7;
constexpr win::UINT kCloseBoxes = win::WM_APP + 8;  // a helper's way out when something failed
constexpr win::UINT kSdlClose = win::WM_APP + 9;    // closes the box the way the window manager would
const std::string kTitle = "Pellax box";

// Waits on another thread, with a bound, for a flag the UI thread sets.
bool Await(const std::atomic<bool>& flag, std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!flag) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class MessageBoxUi : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        previousTitle = Application()->GetTitle();
        Application()->SetTitle(kTitle);
        main = NewForm("Pellax owner", 10, 10, 400, 300);
        main->OnResize = TNotifyEvent(this, &MessageBoxUi::MainResized);
        main->Show();
        ASSERT_NE(mainWindow = X().FindWindow("Pellax owner", 5s), 0u);

        win::CreateParams cp;
        cp.visible = false;
        cp.proc = [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            if (m == kFromThread) {
                deliveredInBox = inBox.load();
                ownerDisabled = !win::IsWindowEnabled(main->GetHandle());
                delivered = true;
            } else if (m == kCloseBoxes || m == kSdlClose) {
                for (win::HWND top : win::GetTopLevelWindows()) {
                    if (win::GetWindowText(top) != kTitle || !win::IsWindowVisible(top)) continue;
                    if (m == kCloseBoxes) {
                        win::PostMessage(top, win::WM_CLOSE);
                        continue;
                    }
                    SDL_Event e{};
                    e.type = SDL_WINDOWEVENT;
                    e.window.event = SDL_WINDOWEVENT_CLOSE;
                    e.window.windowID = P().WindowId(top);
                    SDL_PushEvent(&e);
                }
            }
            return win::DefWindowProc(h, m, w, l);
        };
        receiver = win::CreateWindowEx(cp);
    }
    void TearDown() override {
        if (receiver) win::DestroyWindow(receiver);
        Application()->SetTitle(previousTitle);
        UiTest::TearDown();
    }
    void MainResized(TObject*) {
        if (inBox && main->GetWidth() == 520) resizedInBox = true;
    }
    // Shows the box on this thread while `helper` runs on another. When the
    // helper fails, or the box is still up a while after it is done, the
    // box is closed from here so that the test always ends.
    void ShowBoxWhile(const std::function<bool()>& helper) {
        std::atomic<bool> helperOk{false}, dismissed{false};
        inBox = true;
        std::jthread t([&] {
            helperOk = helper();
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            while (helperOk && inBox && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
            dismissed = !inBox;
            if (!dismissed) {
                // Both ways out: a message (in case the loop is awake) and
                // a real key (in case it sleeps through posts).
                win::PostMessage(receiver, kCloseBoxes);
                if (const unsigned long box = X().FindWindow(kTitle, 1s))
                    RunCommand("xdotool windowfocus --sync " + std::to_string(box) + " key Escape");
            }
        });
        ShowMessage("Hello from the box");
        inBox = false;
        t.join();
        EXPECT_TRUE(helperOk);
        EXPECT_TRUE(dismissed) << "the box went away by itself";
    }

    std::string previousTitle;
    TForm* main = nullptr;
    unsigned long mainWindow = 0;
    win::HWND receiver;
    std::atomic<bool> inBox{false}, delivered{false}, deliveredInBox{false}, ownerDisabled{false};
    std::atomic<bool> resizedInBox{false};
};

TEST_F(MessageBoxUi, ModalBoxShowsItsTextAndLetsMessagesThroughUntilAKey) {
    int inkPixels = 0;
    win::RECT boxArea{};
    ShowBoxWhile([&] {
        const unsigned long box = X().FindWindow(kTitle, 5s);
        if (!box) return false;
        // A post from this thread is delivered while the box is up.
        win::PostMessage(receiver, kFromThread);
        if (!Await(delivered)) return false;
        // So is a resize of the window behind it.
        RunCommand("xdotool windowsize --sync " + std::to_string(mainWindow) + " 520 300");
        if (!Await(resizedInBox)) return false;
        // The text is on the screen: dark ink on the box's face, inside
        // its frame and above the button.
        boxArea = X().Geometry(box);
        win::InflateRect(&boxArea, -4, -4);
        boxArea.bottom = boxArea.top + boxArea.Height() / 2;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (inkPixels < 30 && std::chrono::steady_clock::now() < deadline) {
            const win::Surface shot = X().Capture(boxArea);
            inkPixels = 0;
            for (int y = 0; y < shot.Height(); ++y)
                for (int x = 0; x < shot.Width(); ++x) {
                    const win::COLORREF c = win::ColorFromPixel(shot.At(x, y));
                    if (win::GetRValue(c) < 80 && win::GetGValue(c) < 80 && win::GetBValue(c) < 80) ++inkPixels;
                }
            if (inkPixels < 30) std::this_thread::sleep_for(20ms);
        }
        if (inkPixels < 30) return false;
        RunCommand("xdotool windowfocus --sync " + std::to_string(box));
        RunCommand("xdotool key Return");
        return true;
    });
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(deliveredInBox) << "the post arrived while ShowMessage was waiting";
    EXPECT_TRUE(ownerDisabled) << "the window behind takes no input meanwhile";
    EXPECT_TRUE(resizedInBox);
    EXPECT_GE(inkPixels, 30);
    EXPECT_GE(boxArea.Width() + 8, win::MeasureText("Hello from the box", 13).cx);
    EXPECT_TRUE(win::IsWindowEnabled(main->GetHandle())) << "enabled again afterwards";
    EXPECT_TRUE(PumpUntil([&] { return !X().HasWindow(kTitle); })) << "the box is gone from the screen";
}

TEST_F(MessageBoxUi, DismissedByEscapeAClickOrClosingItsWindow) {
    struct Case {
        const char* how;
        std::function<bool(unsigned long box)> dismiss;
    } cases[] = {
        {"Escape",
         [](unsigned long box) {
             int status = 0;
             RunCommand("xdotool windowfocus --sync " + std::to_string(box) + " key Escape", &status);
             return status == 0;
         }},
        {"a click on OK",
         [this](unsigned long box) {
             const win::RECT g = X().Geometry(box);
             int status = 0;
             // The button sits at the bottom, centred.
             RunCommand("xdotool mousemove --sync --window " + std::to_string(box) + " " + std::to_string(g.Width() / 2) +
                     " " + std::to_string(g.Height() - 16 - 12) + " click 1",
                 &status);
             return status == 0;
         }},
        {"closing the window", [this](unsigned long) { return win::PostMessage(receiver, kSdlClose) != 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ShowBoxWhile([&] {
            const unsigned long box = X().FindWindow(kTitle, 5s);
            return box != 0 && c.dismiss(box);
        });
        EXPECT_TRUE(PumpUntil([&] { return !X().HasWindow(kTitle); }));
    }
}

}  // namespace
}  // namespace present::test
