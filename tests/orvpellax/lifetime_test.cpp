// Deleting controls at any time: a form holding one control of each kind
// that has a window (panel, fitted player, edit, list, track bar, menu
// bar, open context menu, timer) is deleted with every window made, while
// a real device plays, from one of the control's own event handlers
// through Release, and after the window system destroyed the control's
// window or the form's; or the control alone is deleted. Each case checks
// that no message reaches an object once its destruction has begun, that
// the controls whose windows go with their parent hear WM_DESTROY while
// they are whole, and that no window is left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "orvpellax/OrvPellax.h"
#include "platform/mciapi/Mci.h"
#include "platform/mci/Service.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/MainMenu.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/TrackBar.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "tests/support/Loop.h"
#include "tests/support/MediaFiles.h"

namespace {

using namespace std::chrono_literals;

support::TempDir* gDir = nullptr;
std::string gClip;

// What the objects of one case lived through.
struct Lives {
    std::set<std::string> dead;               // destruction has begun
    std::set<std::string> heardDestroy;       // WM_DESTROY while whole
    std::map<std::uint32_t, std::string> of;  // window -> the object it belongs to
    std::map<const vcl::TComponent*, std::string> names;  // the probes
    std::vector<std::string> late;            // messages that came after the end began
};

// A control of kind T that records WM_DESTROY through its own dispatch
// (reachable only while the object is whole) and marks the start of its
// destruction.
template <class T>
class Probe : public T {
public:
    Probe(vcl::TComponent* owner, Lives& lives, std::string name) : T(owner), lives_(lives), name_(std::move(name)) {
        lives_.names[this] = name_;
    }
    ~Probe() override { lives_.dead.insert(name_); }

protected:
    void Dispatch(vcl::TMessage& m) override {
        if (m.Msg == win::WM_DESTROY) lives_.heardDestroy.insert(name_);
        T::Dispatch(m);
    }

private:
    Lives& lives_;
    std::string name_;
};

class ProbePopup : public vcl::TPopupMenu {
public:
    ProbePopup(vcl::TComponent* owner, Lives& lives) : TPopupMenu(owner), lives_(lives) {}
    ~ProbePopup() override { lives_.dead.insert("popup"); }

private:
    Lives& lives_;
};

class ProbeTimer : public vcl::TTimer {
public:
    ProbeTimer(vcl::TComponent* owner, Lives& lives) : TTimer(owner), lives_(lives) {}
    ~ProbeTimer() override { lives_.dead.insert("timer"); }

private:
    Lives& lives_;
};

// Puts a recorder in front of the window's procedure: a message that
// arrives for an object already on its way out is noted.
void Watch(Lives& lives, win::HWND h, const std::string& name) {
    if (!h || lives.of.count(h.value)) return;
    lives.of[h.value] = name;
    win::WNDPROC inner = win::SetWindowProc(h, nullptr);
    win::SetWindowProc(h, [&lives, name, inner](win::HWND w, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
        if (lives.dead.count(name)) lives.late.push_back(name + " got message " + std::to_string(msg));
        return inner ? inner(w, msg, wp, lp) : win::DefWindowProc(w, msg, wp, lp);
    });
}

enum class Kind { Panel, Player, Edit, List, TrackBar, Menu, PopupMenu, Timer };
enum class When {
    DeleteForm,         // every window made, then the form deleted
    DeleteControl,      // the control alone deleted, the form lives on
    WhilePlaying,       // a fitted player on the form plays a real clip meanwhile
    ReleaseInHandler,   // the control's own event handler releases the form
    ControlWindowGone,  // the window system destroyed the control's window first
    FormWindowGone,     // ... or the form's, and with it every child's
};

struct Case {
    Kind kind;
    When when;
};

std::string Name(Kind k) {
    switch (k) {
        case Kind::Panel: return "Panel";
        case Kind::Player: return "Player";
        case Kind::Edit: return "Edit";
        case Kind::List: return "List";
        case Kind::TrackBar: return "TrackBar";
        case Kind::Menu: return "Menu";
        case Kind::PopupMenu: return "PopupMenu";
        case Kind::Timer: return "Timer";
    }
    return "?";
}

std::string Name(When w) {
    switch (w) {
        case When::DeleteForm: return "DeleteForm";
        case When::DeleteControl: return "DeleteControl";
        case When::WhilePlaying: return "WhilePlaying";
        case When::ReleaseInHandler: return "ReleaseInHandler";
        case When::ControlWindowGone: return "ControlWindowGone";
        case When::FormWindowGone: return "FormWindowGone";
    }
    return "?";
}

std::vector<Case> AllCases() {
    std::vector<Case> out;
    for (Kind k : {Kind::Panel, Kind::Player, Kind::Edit, Kind::List, Kind::TrackBar, Kind::Menu, Kind::PopupMenu,
                   Kind::Timer})
        for (When w : {When::DeleteForm, When::DeleteControl, When::WhilePlaying, When::ReleaseInHandler,
                       When::ControlWindowGone, When::FormWindowGone})
            out.push_back(Case{k, w});
    return out;
}

void Pump() { vcl::Application()->ProcessMessages(); }

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
    return support::LoopUntil(done, timeout, Pump);
}

class Lifetime : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() {
        gDir = new support::TempDir;
        gClip = gDir->File("lifetime clip.mp4");
        // Made as a user's camera or editor makes one: H.264 and AAC in MP4.
        ASSERT_TRUE(support::RunTool(
            "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=25 "
            "-f lavfi -i sine=frequency=440:sample_rate=22050 -t 6 -c:v libx264 -preset ultrafast "
            "-pix_fmt yuv420p -c:a aac " + support::ShellQuote(gClip)));
        // The media service makes a window of its own on its first open,
        // which stays for the process: made here, it is not counted as one
        // a case left behind.
        mci::MCI_OPEN_PARMS open{};
        open.lpstrElementName = gClip.c_str();
        ASSERT_EQ(mci::mciSendCommandA(0, mci::MCI_OPEN, mci::MCI_OPEN_ELEMENT | mci::MCI_WAIT, &open), 0u);
        mci::MCI_GENERIC_PARMS close{};
        mci::mciSendCommandA(open.wDeviceID, mci::MCI_CLOSE, mci::MCI_WAIT, &close);
    }
    static void TearDownTestSuite() {
        delete gDir;
        gDir = nullptr;
    }

    void SetUp() override {
        saved_ = mci::GetServiceSettings();
        mci::ServiceSettings s = saved_;
        s.audioOutput = mci::ServiceSettings::AudioOutput::Null;
        mci::SetServiceSettings(s);
        previousMessages_ = vcl::SetShowMessageHandler([this](const std::string& t) { messages_.push_back(t); });
        Pump();
        windowsBefore_ = win::WindowCount();
    }
    void TearDown() override {
        delete form;  // null once the case deleted it
        Pump();
        EXPECT_EQ(win::WindowCount(), windowsBefore_) << "windows left behind";
        EXPECT_TRUE(messages_.empty()) << messages_.front();
        vcl::SetShowMessageHandler(previousMessages_);
        mci::SetServiceSettings(saved_);
    }

    // A fitted player in a container panel, its clip opened.
    Probe<orvpellax::TKorvelMediaPlayer>* AddPlayer(int top) {
        auto* box = new Probe<vcl::TPanel>(form, lives, "container");
        box->SetBounds(8, top + 34, 200, 150);
        box->SetParent(form);
        auto* p = new Probe<orvpellax::TKorvelMediaPlayer>(form, lives, "player");
        p->SetParent(form);
        p->SetBounds(8, top, 253, 30);
        p->SetDisplay(box);
        p->SetFileName(gClip);
        p->Open();
        return p;
    }

    // Builds the form with the case's control; `handler` is what the
    // control's own event calls.
    void Build(Kind kind, const std::function<void()>& handler) {
        const std::vector<win::HWND> before = win::GetTopLevelWindows();
        form = new vcl::TForm(nullptr);
        form->SetBounds(0, 0, 640, 480);
        form->OnDestroy = vcl::TNotifyEvent::FromFunction([this](vcl::TObject*) { formDestroyed = true; });
        auto notify = [handler](vcl::TObject*) { handler(); };
        switch (kind) {
            case Kind::Panel: {
                auto* c = new Probe<vcl::TPanel>(form, lives, "control");
                c->SetBounds(300, 40, 120, 80);
                c->SetParent(form);
                c->OnClick = vcl::TNotifyEvent::FromFunction(notify);
                control = c;
                break;
            }
            case Kind::Player: {
                auto* c = AddPlayer(40);
                c->OnPostClick =
                    mplayer2::EMPPostNotify::FromFunction([handler](vcl::TObject*, mplayer2::TMPBtnType) { handler(); });
                control = c;
                break;
            }
            case Kind::Edit: {
                auto* c = new Probe<vcl::TEdit>(form, lives, "control");
                c->SetBounds(300, 40, 150, 24);
                c->SetParent(form);
                c->OnChange = vcl::TNotifyEvent::FromFunction(notify);
                control = c;
                break;
            }
            case Kind::List: {
                auto* c = new Probe<vcl::TListBox>(form, lives, "control");
                c->SetBounds(300, 40, 150, 120);
                c->SetParent(form);
                for (const char* s : {"one", "two", "three"}) c->Items().Add(s);
                c->OnClick = vcl::TNotifyEvent::FromFunction(notify);
                control = c;
                break;
            }
            case Kind::TrackBar: {
                auto* c = new Probe<vcl::TTrackBar>(form, lives, "control");
                c->SetBounds(300, 40, 200, 40);
                c->SetParent(form);
                c->OnChange = vcl::TNotifyEvent::FromFunction(notify);
                control = c;
                break;
            }
            case Kind::Menu: {
                auto* c = new Probe<vcl::TMainMenu>(form, lives, "control");
                c->SetForm(form);
                vcl::TPopupMenu* file = c->AddMenu("&File");
                auto* item = new vcl::TMenuItem(form);
                item->SetCaption("&Close");
                item->OnClick = vcl::TNotifyEvent::FromFunction(notify);
                file->Add(item);
                control = c;
                break;
            }
            case Kind::PopupMenu: {
                popup = new ProbePopup(form, lives);
                auto* item = new vcl::TMenuItem(form);
                item->SetCaption("&Close");
                item->OnClick = vcl::TNotifyEvent::FromFunction(notify);
                popup->Add(item);
                form->SetPopupMenu(popup);
                break;
            }
            case Kind::Timer: {
                timer = new ProbeTimer(form, lives);
                timer->SetInterval(20);
                timer->OnTimer = vcl::TNotifyEvent::FromFunction(notify);
                break;
            }
        }
        form->Show();
        form->HandleNeeded();
        if (timer) timer->SetEnabled(true);
        if (auto* menu = dynamic_cast<vcl::TMainMenu*>(control)) menu->OpenMenu(0);  // its menu window too
        if (popup) {
            win::POINT at{200, 200};
            win::ClientToScreen(form->GetHandle(), &at);
            popup->Popup(at.x, at.y);
        }
        Pump();
        for (win::HWND h : win::GetTopLevelWindows())
            if (std::find(before.begin(), before.end(), h) == before.end() && h != form->GetHandle() && timer &&
                !win::IsPopupWindow(h))
                timerWindow = h;
        // Every window of the case is made now; record who gets what from here on.
        WatchTree(form);
        if (timer) Watch(lives, timerWindow, "timer");
    }

    void WatchTree(vcl::TWinControl* w) {
        if (!w->HandleAllocated()) return;
        if (auto it = lives.names.find(w); it != lives.names.end()) Watch(lives, w->GetHandle(), it->second);
        for (vcl::TControl* c : w->Controls())
            if (auto* child = dynamic_cast<vcl::TWinControl*>(c)) WatchTree(child);
    }

    // Fires the control's own event the way a person does.
    void Trigger(Kind kind) {
        const win::HWND top = form->GetHandle();
        auto at = [&](vcl::TControl* c, int x, int y) {
            win::POINT p{x, y};
            win::ClientToTop(static_cast<vcl::TWinControl*>(c)->GetHandle(), &p);
            return p;
        };
        switch (kind) {
            case Kind::Panel:
            case Kind::List: {
                const win::POINT p = at(control, 20, 8);
                win::input::Click(top, win::input::Button::Left, p.x, p.y);
                break;
            }
            case Kind::Player: {
                // The bar's first button (Play).
                const win::POINT p = at(control, 12, 15);
                win::input::Click(top, win::input::Button::Left, p.x, p.y);
                break;
            }
            case Kind::Edit:
                static_cast<vcl::TWinControl*>(control)->SetFocus();
                win::input::Char('x');
                break;
            case Kind::TrackBar:
                static_cast<vcl::TWinControl*>(control)->SetFocus();
                win::input::KeyDown(win::VK_RIGHT);
                win::input::KeyUp(win::VK_RIGHT);
                break;
            case Kind::Menu:
            case Kind::PopupMenu:
                // The open menu has the keys: its only item.
                win::input::KeyDown(win::VK_DOWN);
                win::input::KeyUp(win::VK_DOWN);
                win::input::KeyDown(win::VK_RETURN);
                win::input::KeyUp(win::VK_RETURN);
                break;
            case Kind::Timer: break;  // it fires by itself
        }
    }

    mci::ServiceSettings saved_;
    vcl::ShowMessageHandler previousMessages_;
    std::vector<std::string> messages_;
    std::size_t windowsBefore_ = 0;
    Lives lives;
    vcl::TForm* form = nullptr;
    vcl::TControl* control = nullptr;
    ProbeTimer* timer = nullptr;
    ProbePopup* popup = nullptr;
    win::HWND timerWindow;
    bool formDestroyed = false;
};

TEST_P(Lifetime, DeletingIsSafe) {
    const Case c = GetParam();
    bool releasedInside = false;
    bool formWholeAfterRelease = false;
    Build(c.kind, [&] {
        if (c.when != When::ReleaseInHandler || releasedInside) return;
        releasedInside = true;
        form->Release();
        // The handler goes on with its form, which is still there.
        form->SetCaption("released");
        formWholeAfterRelease = !formDestroyed;
    });
    const bool windowed = c.kind != Kind::Timer && c.kind != Kind::PopupMenu;

    switch (c.when) {
        case When::DeleteForm:
            delete form;
            form = nullptr;
            break;
        case When::DeleteControl:
            if (timer) {
                delete timer;
            } else if (popup) {
                delete popup;  // while it is open
            } else {
                delete control;
            }
            control = nullptr;
            Pump();
            // The form goes on: it paints and takes input without the control.
            form->Invalidate();
            win::input::Click(form->GetHandle(), win::input::Button::Left, 320, 60);
            Pump();
            EXPECT_FALSE(formDestroyed);
            delete form;
            form = nullptr;
            break;
        case When::WhilePlaying: {
            auto* player = c.kind == Kind::Player ? static_cast<orvpellax::TKorvelMediaPlayer*>(control)
                                                  : AddPlayer(260);
            WatchTree(form);
            player->Play();
            ASSERT_TRUE(PumpUntil([&] { return player->GetMode() == mplayer2::mpPlaying; }));
            // Frames are being drawn into the container.
            support::PumpFor(300ms, Pump);
            ASSERT_EQ(player->GetMode(), mplayer2::mpPlaying);
            delete form;
            form = nullptr;
            // What the engine still sends finds no window.
            support::PumpFor(200ms, Pump);
            break;
        }
        case When::ReleaseInHandler:
            Trigger(c.kind);
            ASSERT_TRUE(PumpUntil([&] { return formDestroyed; }, 3s))
                << "the handler did not run or Release did nothing";
            EXPECT_TRUE(releasedInside);
            EXPECT_TRUE(formWholeAfterRelease) << "the form went while its handler still ran";
            form = nullptr;
            break;
        case When::ControlWindowGone: {
            const win::HWND h = timer   ? timerWindow
                                : popup ? popup->WindowHandle()
                                        : static_cast<vcl::TWinControl*>(control)->GetHandle();
            ASSERT_TRUE(win::IsWindow(h));
            win::DestroyWindow(h);
            Pump();
            if (windowed) EXPECT_FALSE(static_cast<vcl::TWinControl*>(control)->HandleAllocated());
            delete form;
            form = nullptr;
            break;
        }
        case When::FormWindowGone:
            win::DestroyWindow(form->GetHandle());
            Pump();
            EXPECT_FALSE(form->HandleAllocated());
            if (windowed) EXPECT_FALSE(static_cast<vcl::TWinControl*>(control)->HandleAllocated());
            delete form;
            form = nullptr;
            break;
    }
    Pump();

    EXPECT_TRUE(formDestroyed || c.when == When::ReleaseInHandler);
    EXPECT_TRUE(lives.late.empty()) << lives.late.front();
    // A control whose window went with its parent's, or was destroyed by
    // the window system, heard of it while it was whole; the one deleted
    // by itself takes its window along without hearing of it.
    const std::string self = c.kind == Kind::Player ? "player" : "control";
    if (windowed && c.when != When::DeleteControl)
        EXPECT_TRUE(lives.heardDestroy.count(self)) << ::testing::PrintToString(lives.heardDestroy);
    if (c.kind == Kind::Player || c.when == When::WhilePlaying) {
        EXPECT_TRUE(lives.heardDestroy.count("container")) << ::testing::PrintToString(lives.heardDestroy)
                                                           << ::testing::PrintToString(lives.of);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Lifetime, ::testing::ValuesIn(AllCases()), [](const auto& info) {
    return Name(info.param.kind) + "_" + Name(info.param.when);
});

}  // namespace
