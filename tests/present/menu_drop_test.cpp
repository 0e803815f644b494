// A form's popup menu and a file drop on a real X display: the right
// button opens the menu as a window of its own at the pointer, the
// pointer and keys choose from it, a click elsewhere or Escape closes it;
// files dragged from another X client arrive in OnDropFiles.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/vcl/Menus.h"
#include "tests/present/DragSource.h"
#include "tests/present/UiTest.h"

using namespace vcl;
using namespace std::chrono_literals;

namespace present::test {
namespace {

class MenuDropUi : public UiTest {
protected:
    void ShowForm(const std::string& title) {
        form = NewForm(title, 40, 30, 320, 200);
        menu = new TPopupMenu(form);
        for (const char* caption : {"&Open file", "&Loop", "&Quit"}) {
            auto* item = new TMenuItem(form);
            item->SetCaption(caption);
            item->OnClick = TNotifyEvent::FromFunction([this, caption](TObject*) { clicked.push_back(caption); });
            menu->Add(item);
        }
        form->SetPopupMenu(menu);
        form->Show();
        window = X().FindWindow(title, 5s);
        ASSERT_NE(window, 0u) << "no X window titled " << title;
        ASSERT_TRUE(PumpUntil([&] { return X().PixelAt(40 + 100, 30 + 100) == ColorToRGB(clBtnFace); }));
    }
    std::string Xdo(const std::string& args) {
        int status = 0;
        std::string out = RunCommand("xdotool " + args, &status);
        EXPECT_EQ(status, 0) << "xdotool " << args;
        return out;
    }
    // Right click at (x, y) of the form; true once the menu is open. The
    // pointer must not be there already (xdotool waits for it to move).
    bool OpenAt(int x, int y) {
        Xdo("mousemove --sync " + std::to_string(40 + x) + " " + std::to_string(30 + y) + " click 3");
        return PumpUntil([&] { return menu->IsOpen(); });
    }
    // The screen point in the middle of an item of the open menu.
    win::POINT ItemOnScreen(int index) {
        win::RECT r;
        win::GetWindowRect(menu->WindowHandle(), &r);
        const TRect item = menu->ItemRect(index);
        return win::POINT{r.left + item.Left + 12, r.top + item.Top + item.Height() / 2};
    }

    TForm* form = nullptr;
    TPopupMenu* menu = nullptr;
    std::vector<std::string> clicked;
    unsigned long window = 0;
};

TEST_F(MenuDropUi, TheMenuOpensAtThePointerOnScreenAndTheChosenItemRuns) {
    ShowForm("Pellax menu");
    ASSERT_TRUE(OpenAt(60, 50));
    win::RECT r;
    win::GetWindowRect(menu->WindowHandle(), &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 80);
    EXPECT_NE(P().WindowId(menu->WindowHandle()), 0u) << "the menu is a window of its own on the screen";
    EXPECT_TRUE(PumpUntil([&] { return X().PixelAt(r.left, r.top) == ColorToRGB(cl3DLight); }))
        << "its raised frame is on the screen, above the form";

    // The pointer over the second item lights it on the screen.
    const win::POINT loop = ItemOnScreen(1);
    Xdo("mousemove --sync " + std::to_string(loop.x) + " " + std::to_string(loop.y));
    EXPECT_TRUE(PumpUntil([&] { return menu->GetHighlighted() == 1; }));
    EXPECT_TRUE(PumpUntil([&] { return X().PixelAt(loop.x - 8, loop.y) == ColorToRGB(clHighlight); }));
    Xdo("click 1");
    EXPECT_TRUE(PumpUntil([&] { return !clicked.empty(); }));
    EXPECT_EQ(clicked, (std::vector<std::string>{"&Loop"}));
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_TRUE(PumpUntil([&] { return P().WindowId(menu->WindowHandle()) == 0; })) << "gone from the screen";
}

TEST_F(MenuDropUi, EscapeOrAClickElsewhereClosesAndKeysChoose) {
    ShowForm("Pellax menu keys");
    ASSERT_TRUE(OpenAt(30, 30));
    Xdo("key Escape");
    EXPECT_TRUE(PumpUntil([&] { return !menu->IsOpen(); }));

    ASSERT_TRUE(OpenAt(34, 40));
    Xdo("mousemove --sync 330 200 click 1");  // on the form, away from the menu
    EXPECT_TRUE(PumpUntil([&] { return !menu->IsOpen(); }));

    ASSERT_TRUE(OpenAt(38, 50));
    Xdo("key --delay 30 Down Down Down Up Return");
    EXPECT_TRUE(PumpUntil([&] { return !clicked.empty(); }));
    ASSERT_TRUE(OpenAt(42, 60));
    Xdo("key q");
    EXPECT_TRUE(PumpUntil([&] { return clicked.size() == 2; }));
    EXPECT_EQ(clicked, (std::vector<std::string>{"&Loop", "&Quit"}));
}

TEST_F(MenuDropUi, TheMenuClosesWhenAnotherProgramTakesTheKeyboard) {
    ShowForm("Pellax menu focus");
    Xdo("windowfocus --sync " + std::to_string(window));
    ASSERT_TRUE(OpenAt(50, 40));
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const Window other = XCreateSimpleWindow(d, DefaultRootWindow(d), 500, 400, 80, 60, 0, 0, 0);
    XMapWindow(d, other);
    XSync(d, False);
    Xdo("windowfocus --sync " + std::to_string(other));
    EXPECT_TRUE(PumpUntil([&] { return !menu->IsOpen(); }));
    EXPECT_TRUE(clicked.empty());
    XDestroyWindow(d, other);
    XCloseDisplay(d);
}

TEST_F(MenuDropUi, FilesDraggedFromAnotherClientArriveInOnDropFiles) {
    ShowForm("Pellax drop");
    std::vector<std::string> dropped;
    form->OnDropFiles = TDropFilesEvent::FromFunction(
        [&](TObject*, const std::vector<std::string>& files) { dropped = files; });
    DragSource source(window, 40 + 100, 30 + 80,
                      "file:///tmp/media/a%20clip.mp4\r\nfile:///tmp/media/%C3%A9t%C3%A9.ogg\r\n");
    EXPECT_TRUE(PumpUntil([&] { return !dropped.empty(); }, 10s));
    EXPECT_EQ(source.Finish(), "");
    EXPECT_EQ(dropped, (std::vector<std::string>{"/tmp/media/a clip.mp4", "/tmp/media/\xC3\xA9t\xC3\xA9.ogg"}));
}

}  // namespace
}  // namespace present::test
