// Hints: the timing on a clock of the test's own (rest, leave, press,
// from one hint to the next, the hint's time up), and the application's
// hint window through real pointer messages on a shown form: the text of
// the control or its parent, CM_HINTSHOW's areas, the info colours and
// frame, the place below the pointer kept on the screen, the focus left
// where it was.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/vcl/Edit.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Hints.h"
#include "platform/vcl/Label.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "tests/support/RepaintCheck.h"

using namespace vcl;
using Action = THintTracker::TAction;

namespace {

// ---- the timing ----------------------------------------------------------

struct Step {
    enum Op { Move, Leave, Cancel, Tick } op;
    char target;  // 'A' or 'B' for Move
    int at;       // milliseconds from the start
    Action want;
    bool shownAfter;
};

struct Case {
    const char* what;
    std::vector<Step> steps;
};

TEST(HintTracker, ShowsAfterARestAndGoesAsTheUserMovesOn) {
    using S = Step;
    const Case cases[] = {
        {"rests, shows for its time, then stays away over the same control",
         {{S::Move, 'A', 0, Action::None, false},
          {S::Tick, 0, 499, Action::None, false},
          {S::Tick, 0, 500, Action::Show, true},
          {S::Tick, 0, 5499, Action::None, true},
          {S::Tick, 0, 5500, Action::Hide, false},
          {S::Tick, 0, 9000, Action::None, false},
          {S::Move, 'A', 9100, Action::None, false},
          {S::Tick, 0, 20000, Action::None, false}}},
        {"a move while waiting starts the rest again",
         {{S::Move, 'A', 0, Action::None, false},
          {S::Move, 'A', 300, Action::None, false},
          {S::Tick, 0, 600, Action::None, false},
          {S::Tick, 0, 800, Action::Show, true}}},
        {"leaving hides; coming back waits again",
         {{S::Move, 'A', 0, Action::None, false},
          {S::Tick, 0, 500, Action::Show, true},
          {S::Leave, 0, 600, Action::Hide, false},
          {S::Move, 'A', 700, Action::None, false},
          {S::Tick, 0, 1100, Action::None, false},
          {S::Tick, 0, 1200, Action::Show, true}}},
        {"a press hides until the pointer goes to another control",
         {{S::Move, 'A', 0, Action::None, false},
          {S::Tick, 0, 500, Action::Show, true},
          {S::Cancel, 0, 600, Action::Hide, false},
          {S::Move, 'A', 700, Action::None, false},
          {S::Tick, 0, 2000, Action::None, false},
          {S::Move, 'B', 2100, Action::None, false},
          {S::Tick, 0, 2600, Action::Show, true}}},
        {"a press while waiting: nothing shows",
         {{S::Move, 'A', 0, Action::None, false},
          {S::Cancel, 0, 100, Action::None, false},
          {S::Tick, 0, 600, Action::None, false}}},
        {"from one hint to the next at once, for the next one's own time",
         {{S::Move, 'A', 0, Action::None, false},
          {S::Tick, 0, 500, Action::Show, true},
          {S::Move, 'B', 4000, Action::Show, true},
          {S::Tick, 0, 5500, Action::None, true},
          {S::Tick, 0, 9000, Action::Hide, false}}},
        {"over nothing with a hint, nothing waits",
         {{S::Leave, 0, 0, Action::None, false}, {S::Tick, 0, 10000, Action::None, false}}},
    };
    TPanel a(nullptr), b(nullptr);
    const THintTarget targetA{&a, TRect{0, 0, 10, 10}, "a"};
    const THintTarget targetB{&b, TRect{0, 0, 10, 10}, "b"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        THintTracker t;
        const auto start = THintTracker::Clock::now();
        for (const Step& s : c.steps) {
            SCOPED_TRACE("at " + std::to_string(s.at));
            const auto now = start + std::chrono::milliseconds(s.at);
            Action got = Action::None;
            switch (s.op) {
                case Step::Move: got = t.Move(s.target == 'A' ? &targetA : &targetB, now); break;
                case Step::Leave: got = t.Move(nullptr, now); break;
                case Step::Cancel: got = t.Cancel(); break;
                case Step::Tick: got = t.Tick(now); break;
            }
            EXPECT_EQ(static_cast<int>(got), static_cast<int>(s.want));
            EXPECT_EQ(t.Shown(), s.shownAfter);
            if (s.op == Step::Move && s.want == Action::Show) {
                EXPECT_EQ(t.Target().text, s.target == 'A' ? "a" : "b");
            }
            // The deadline is what the next tick acts on: never in the past
            // of a tick that did nothing.
            if (const auto due = t.Deadline(); due && got == Action::None && s.op == Step::Tick) {
                EXPECT_GT(*due, now);
            }
        }
    }
}

TEST(HintTracker, TheDeadlineIsThePauseThenTheHidePause) {
    TPanel a(nullptr);
    const THintTarget target{&a, TRect{}, "a"};
    THintTracker t;
    t.Pause = 120;
    t.HidePause = 900;
    const auto start = THintTracker::Clock::now();
    EXPECT_FALSE(t.Deadline());
    t.Move(&target, start);
    ASSERT_TRUE(t.Deadline());
    EXPECT_EQ(*t.Deadline() - start, std::chrono::milliseconds(120));
    EXPECT_EQ(static_cast<int>(t.Tick(*t.Deadline())), static_cast<int>(Action::Show));
    EXPECT_EQ(*t.Deadline() - start, std::chrono::milliseconds(120 + 900));
    // The control goes: its hint with it.
    EXPECT_EQ(static_cast<int>(t.Forget(&a)), static_cast<int>(Action::Hide));
    EXPECT_FALSE(t.Deadline());
    EXPECT_FALSE(t.Shown());
}

// ---- the window, through real messages -----------------------------------

// A strip of two areas with a hint each, as a palette's buttons have.
class TwoAreas : public TCustomControl {
public:
    explicit TwoAreas(TComponent* owner) : TCustomControl(owner) { SetShowHint(true); }

protected:
    void Dispatch(TMessage& m) override {
        if (m.Msg != CM_HINTSHOW) return TCustomControl::Dispatch(m);
        auto& info = *reinterpret_cast<THintInfo*>(m.LParam);
        const bool left = info.CursorPos.x < GetWidth() / 2;
        info.HintStr = left ? "left half" : "right half";
        const int half = GetWidth() / 2;
        info.CursorRect = left ? TRect{0, 0, half, GetHeight()} : TRect{half, 0, GetWidth(), GetHeight()};
        m.Result = 0;
    }
    void Paint() override {
        Canvas().Brush().SetColor(clWhite);
        Canvas().FillRect(ClientRect());
    }
};

class HintWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application()->SetHintPause(60);
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 400, 300);
        panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(20, 20, 200, 100);
        panel->SetHint("Panel's hint");
        panel->SetShowHint(true);
        label = new TLabel(form);  // no hint of its own: the panel's
        label->SetParent(panel);
        label->SetBounds(10, 10, 60, 20);
        label->SetCaption("Label");
        edit = new TEdit(form);
        edit->SetParent(form);
        edit->SetBounds(20, 200, 120, 22);
        edit->SetHint("Type here");  // ShowHint is the form's: off
        areas = new TwoAreas(form);
        areas->SetParent(form);
        areas->SetBounds(240, 20, 100, 40);
        form->Show();
        edit->SetFocus();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        Move(390, 290);
        delete form;
        Application()->ProcessMessages();
        Application()->SetHintPause(500);
        Application()->SetHintHidePause(5000);
        win::SetScreenSize(0, 0);
    }
    void Move(int x, int y) {
        win::input::MouseMove(form->GetHandle(), x, y);
        Application()->ProcessMessages();
    }
    THintWindow* Hint() { return Application()->Hints().Window(); }
    bool HintUp() { return Hint() && Hint()->Active() && win::IsWindowVisible(Hint()->GetHandle()); }
    // Runs the loop until `done` holds (the hint's timer is the loop's).
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Application()->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Application()->ProcessMessages();
        return done();
    }
    win::RECT HintRect() {
        win::RECT r{};
        win::GetWindowRect(Hint()->GetHandle(), &r);
        return r;
    }

    TForm* form = nullptr;
    TPanel* panel = nullptr;
    TLabel* label = nullptr;
    TEdit* edit = nullptr;
    TwoAreas* areas = nullptr;
};

TEST_F(HintWindowTest, ShowsThePanelsHintBelowThePointerInTheInfoColoursWithoutTakingTheFocus) {
    const win::HWND focus = win::GetFocus();
    ASSERT_EQ(focus, edit->GetHandle());
    Move(150, 90);  // on the panel, off the label
    ASSERT_TRUE(RunUntil([&] { return HintUp(); })) << "no hint over the panel";
    EXPECT_EQ(Hint()->Text(), "Panel's hint");
    const win::RECT r = HintRect();
    EXPECT_EQ(r.left, 150);
    EXPECT_GT(r.top, 90) << "below the pointer";
    EXPECT_LT(r.top, 90 + 40);
    EXPECT_EQ(win::GetFocus(), focus) << "the hint took the focus";
    EXPECT_FALSE(win::IsWindowEnabled(Hint()->GetHandle())) << "the hint takes no input";

    // The 1-pixel frame in the text's colour round the info face, and
    // the text in between.
    Application()->ProcessMessages();
    ASSERT_TRUE(support::ExpectWholeRepaint(Hint()->GetHandle(), "the hint"));
    const auto surface = win::GetWindowSurface(Hint()->GetHandle());
    const win::COLORREF frame = ColorToRGB(clInfoText), face = ColorToRGB(clInfoBk);
    ASSERT_NE(frame, face);
    const int w = r.Width(), h = r.Height();
    for (const win::POINT p : {win::POINT{0, 0}, win::POINT{w - 1, 0}, win::POINT{0, h - 1}, win::POINT{w - 1, h - 1},
                               win::POINT{w / 2, 0}, win::POINT{0, h / 2}})
        EXPECT_EQ(win::ColorFromPixel(surface->At(p.x, p.y)), frame) << p.x << "," << p.y;
    int faceCount = 0, textCount = 0;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            const win::COLORREF c = win::ColorFromPixel(surface->At(x, y));
            faceCount += c == face;
            textCount += c != face;
        }
    EXPECT_GT(faceCount, (w - 2) * (h - 2) / 2);
    EXPECT_GT(textCount, 20) << "no text drawn";
    EXPECT_GE(w, Hint()->Canvas().TextWidth("Panel's hint"));

    // The label has no hint of its own: the panel's shows there too, and
    // moving onto it from the panel keeps the hint up.
    Move(35, 35);
    EXPECT_TRUE(HintUp());
    EXPECT_EQ(Hint()->Text(), "Panel's hint");
    // Off to the form, which shows none: gone.
    Move(300, 250);
    EXPECT_FALSE(HintUp());
    // On a designer's form the panel is being built: no hint.
    panel->SetDesigning(true);
    Move(150, 90);
    EXPECT_FALSE(RunUntil([&] { return HintUp(); }, std::chrono::milliseconds(400)));
    panel->SetDesigning(false);
    Move(151, 90);
    EXPECT_TRUE(RunUntil([&] { return HintUp(); }));
}

TEST_F(HintWindowTest, APressAKeyOrTheHintsTimeHideItAndNoneShowsWhereShowHintIsOff) {
    Move(150, 90);
    ASSERT_TRUE(RunUntil([&] { return HintUp(); }));
    win::input::MouseDown(form->GetHandle(), win::input::Button::Left, 150, 90, 1, {});
    Application()->ProcessMessages();
    EXPECT_FALSE(HintUp()) << "a press";
    win::input::MouseUp(form->GetHandle(), win::input::Button::Left, 150, 90, {});
    // Resting on after the press brings nothing back.
    Move(151, 90);
    EXPECT_FALSE(RunUntil([&] { return HintUp(); }, std::chrono::milliseconds(400)));

    // Away and back: it shows again, and a key hides it.
    Move(300, 250);
    Move(150, 90);
    ASSERT_TRUE(RunUntil([&] { return HintUp(); }));
    win::input::KeyDown(win::VK_SHIFT);
    win::input::KeyUp(win::VK_SHIFT);
    Application()->ProcessMessages();
    EXPECT_FALSE(HintUp()) << "a key";

    // The hint's own time.
    Application()->SetHintHidePause(150);
    Move(300, 250);
    Move(150, 90);
    ASSERT_TRUE(RunUntil([&] { return HintUp(); }));
    EXPECT_TRUE(RunUntil([&] { return !HintUp(); })) << "the hint stayed beyond its time";

    // The edit's ShowHint is its form's (off), and the application can
    // turn every hint off.
    Move(60, 210);
    EXPECT_FALSE(RunUntil([&] { return HintUp(); }, std::chrono::milliseconds(400))) << "the edit shows no hint";
    edit->SetShowHint(true);
    Move(61, 210);
    EXPECT_TRUE(RunUntil([&] { return HintUp() && Hint()->Text() == "Type here"; }));
    Application()->SetShowHint(false);
    EXPECT_FALSE(HintUp());
    Move(300, 250);
    Move(150, 90);
    EXPECT_FALSE(RunUntil([&] { return HintUp(); }, std::chrono::milliseconds(400)));
    Application()->SetShowHint(true);
}

TEST_F(HintWindowTest, EachAreaOfAControlHasItsOwnHintAndTheHintStaysOnTheScreen) {
    Move(250, 30);
    ASSERT_TRUE(RunUntil([&] { return HintUp(); }));
    EXPECT_EQ(Hint()->Text(), "left half");
    // Within the area the hint stays as it is; in the other one the other
    // hint shows at once, where the pointer is.
    Move(260, 35);
    EXPECT_EQ(Hint()->Text(), "left half");
    EXPECT_EQ(HintRect().left, 250);
    Move(320, 35);
    EXPECT_TRUE(HintUp());
    EXPECT_EQ(Hint()->Text(), "right half");
    EXPECT_EQ(HintRect().left, 320);

    // On a screen the size of the form, a hint at its bottom-right corner
    // is moved left and above the pointer.
    win::SetScreenSize(400, 300);
    panel->SetBounds(20, 20, 370, 270);
    Move(385, 285);
    ASSERT_TRUE(RunUntil([&] { return HintUp(); }));
    const win::RECT r = HintRect();
    EXPECT_LE(r.right, 400);
    EXPECT_LE(r.bottom, 285) << "above the pointer";
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);

    // The control goes while its hint is up: the hint goes with it.
    delete panel;
    panel = nullptr;
    label = nullptr;
    Application()->ProcessMessages();
    EXPECT_FALSE(HintUp());
}

}  // namespace
