// Without a display the presenter stays off and the process runs as
// before: message boxes, the cursor and the message loop are untouched.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/present/Presenter.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Window.h"

using namespace present;

TEST(Headless, NoDisplayLeavesEverythingAsItWas) {
    // Only the X driver, and no X server to reach: SDL must not find a
    // screen through some other device of the machine either.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    EXPECT_FALSE(Presenter::Available());

    std::vector<std::string> shown;
    auto previous = vcl::SetShowMessageHandler([&](const std::string& t) { shown.push_back(t); });
    std::vector<vcl::TCursor> cursors;
    vcl::Screen()->CursorChanged = [&](vcl::TCursor c) { cursors.push_back(c); };
    {
        Presenter presenter;
        EXPECT_FALSE(presenter.Active());
        vcl::ShowMessage("recorded");
        vcl::Screen()->SetCursor(vcl::crHandPoint);
        vcl::Screen()->SetCursor(vcl::crDefault);

        win::CreateParams cp;
        cp.visible = true;
        cp.width = 50;
        cp.height = 40;
        const win::HWND h = win::CreateWindowEx(cp);
        EXPECT_EQ(presenter.WindowId(h), 0u);
        win::MSG m;
        while (win::PeekMessage(&m, 1)) win::DispatchMessage(m);
        // The loop's own sleep still wakes for a post from another thread.
        std::thread poster([h] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            win::PostMessage(h, win::WM_APP);
        });
        EXPECT_TRUE(win::WaitMessage(std::chrono::seconds(10)));
        poster.join();
        win::DestroyWindow(h);
        while (win::PeekMessage(&m, 1)) win::DispatchMessage(m);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"recorded"}));
    EXPECT_EQ(cursors, (std::vector<vcl::TCursor>{vcl::crHandPoint, vcl::crDefault}));
    vcl::Screen()->CursorChanged = nullptr;
    vcl::SetShowMessageHandler(std::move(previous));
}
