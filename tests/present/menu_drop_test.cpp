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
#include "tests/present/UiTest.h"

using namespace vcl;
using namespace std::chrono_literals;

namespace present::test {
namespace {

// The dragging side of a drop, as a file manager does it: it owns the
// drop selection, offers text/uri-list to the target window, and answers
// the target's request for the data. Runs on a thread of its own with its
// own connection, while the test's thread runs the message loop.
class DragSource {
public:
    DragSource(unsigned long target, int rootX, int rootY, std::string uris)
        : target_(target), x_(rootX), y_(rootY), uris_(std::move(uris)) {
        thread_ = std::thread([this] { result_ = Run(); });
    }
    ~DragSource() {
        if (thread_.joinable()) thread_.join();
    }
    // Waits for the drag to end; what went wrong, or empty.
    std::string Finish() {
        if (thread_.joinable()) thread_.join();
        return result_;
    }

private:
    std::string Run() {
        Display* d = XOpenDisplay(nullptr);
        if (!d) return "no display";
        const std::string error = Drag(d);
        XCloseDisplay(d);
        return error;
    }

    std::string Drag(Display* d) {
        auto atom = [d](const char* name) { return XInternAtom(d, name, False); };
        const Atom aware = atom("XdndAware"), enter = atom("XdndEnter"), position = atom("XdndPosition"),
                   status = atom("XdndStatus"), drop = atom("XdndDrop"), finished = atom("XdndFinished"),
                   selection = atom("XdndSelection"), copy = atom("XdndActionCopy"), uriList = atom("text/uri-list");
        // The target says it takes drops.
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, target_, aware, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data) !=
                Success ||
            count == 0) {
            if (data) XFree(data);
            return "the window does not announce that it takes drops";
        }
        XFree(data);
        const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(d, selection, source, CurrentTime);
        auto send = [&](Atom what, long l1, long l2, long l3, long l4) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = target_;
            e.xclient.message_type = what;
            e.xclient.format = 32;
            e.xclient.data.l[0] = static_cast<long>(source);
            e.xclient.data.l[1] = l1;
            e.xclient.data.l[2] = l2;
            e.xclient.data.l[3] = l3;
            e.xclient.data.l[4] = l4;
            XSendEvent(d, target_, False, NoEventMask, &e);
            XFlush(d);
        };
        send(enter, 5L << 24, static_cast<long>(uriList), 0, 0);
        send(position, 0, (static_cast<long>(x_) << 16) | y_, CurrentTime, static_cast<long>(copy));
        bool accepted = false, dropped = false;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!XPending(d)) {
                std::this_thread::sleep_for(5ms);
                continue;
            }
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == ClientMessage && e.xclient.message_type == status) {
                accepted = (e.xclient.data.l[1] & 1) != 0;
                if (!accepted) return "the window refused the drop";
                if (!dropped) send(drop, 0, CurrentTime, 0, 0);
                dropped = true;
            } else if (e.type == SelectionRequest) {
                const XSelectionRequestEvent& r = e.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = r.requestor;
                reply.xselection.selection = r.selection;
                reply.xselection.target = r.target;
                reply.xselection.time = r.time;
                reply.xselection.property = None;
                if (r.target == uriList) {
                    XChangeProperty(d, r.requestor, r.property, uriList, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(uris_.data()),
                                    static_cast<int>(uris_.size()));
                    reply.xselection.property = r.property;
                }
                XSendEvent(d, r.requestor, False, NoEventMask, &reply);
                XFlush(d);
            } else if (e.type == ClientMessage && e.xclient.message_type == finished) {
                XDestroyWindow(d, source);
                return {};
            }
        }
        return accepted ? "the window never finished the drop" : "the window never answered";
    }

    unsigned long target_;
    int x_, y_;
    std::string uris_;
    std::string result_;
    std::thread thread_;
};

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
