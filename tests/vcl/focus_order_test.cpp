// Input routing through controls: Tab and Shift+Tab visit the tab stops
// in TabOrder (kept apart from the order the controls lie in, and read
// from form files whatever order the siblings come in); double clicks
// fire OnDblClick; the wheel reaches OnMouseWheel under the pointer and
// goes up to the parent when nobody uses it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/FormWriter.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

using namespace vcl;

namespace {

class FocusOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = new TForm(nullptr);
        form->SetName("Host");
        form->SetBounds(0, 0, 400, 300);
    }
    void TearDown() override {
        delete form;
        Application()->ProcessMessages();
    }
    // The form owns every panel, whatever its parent, so FocusedName finds nested ones as well.
    // The position is relative to the parent, and a panel is a tab stop here unless the caller
    // says otherwise.
    TPanel* Panel(const std::string& name, TWinControl* parent, int x, bool tabStop = true) {
        auto* p = new TPanel(form);
        p->SetName(name);
        p->SetParent(parent);
        p->SetBounds(x, 10, 40, 40);
        p->SetTabStop(tabStop);
        return p;
    }
    // Looks only at components owned by the form, not at the form itself, so focus on the form
    // gives "-".
    std::string FocusedName() {
        for (TComponent* c : form->Components())
            if (auto* w = dynamic_cast<TWinControl*>(c); w && w->Focused()) return w->GetName();
        return "-";
    }
    // The names the focus visits, one key press at a time.
    std::vector<std::string> Visit(int presses, bool shift) {
        std::vector<std::string> out;
        // Shift stays down over all the presses and is released once at the end.
        if (shift) win::input::KeyDown(win::VK_SHIFT);
        for (int i = 0; i < presses; ++i) {
            win::input::KeyDown(win::VK_TAB);
            win::input::KeyUp(win::VK_TAB);
            // The loop has to run before the name is read, as the focus moves only when the key
            // message is handled.
            Application()->ProcessMessages();
            out.push_back(FocusedName());
        }
        if (shift) win::input::KeyUp(win::VK_SHIFT);
        return out;
    }
    TForm* form = nullptr;
};

TEST_F(FocusOrderTest, TabAndShiftTabVisitTabStopsInTabOrder) {
    TPanel* a = Panel("A", form, 0);
    TPanel* b = Panel("B", form, 50);
    Panel("NoStop", form, 100, false);
    TPanel* box = Panel("Box", form, 150, false);
    Panel("Inner", box, 0);
    TPanel* off = Panel("Off", form, 200);
    off->SetEnabled(false);
    TPanel* c = Panel("C", form, 250);
    // Tab order: C, Box (and inside it Inner), A, B, ...
    c->SetTabOrder(0);
    box->SetTabOrder(1);
    // From A, B, NoStop, Box, Off, C the first call gives C, A, B, NoStop, Box, Off and the second
    // C, Box, A, B, NoStop, Off. This one moves B behind Off, to place 5. Panels that are no tab
    // stop, or are disabled, still hold a place.
    b->SetTabOrder(99);  // beyond the last place is the last place
    EXPECT_EQ(c->GetTabOrder(), 0);
    EXPECT_EQ(box->GetTabOrder(), 1);
    EXPECT_EQ(a->GetTabOrder(), 2);
    EXPECT_EQ(b->GetTabOrder(), 5);
    // The order they lie in is untouched.
    EXPECT_EQ(form->Controls().front(), a);
    form->Show();
    c->SetFocus();
    // Box is passed over but its child is visited in its place. NoStop and Off are skipped, and
    // after B the round starts again at C.
    EXPECT_EQ(Visit(4, false), (std::vector<std::string>{"Inner", "A", "B", "C"}));
    // The focus is back on C, so going backwards wraps to B first.
    EXPECT_EQ(Visit(3, true), (std::vector<std::string>{"B", "A", "Inner"}));
}

TEST_F(FocusOrderTest, FormFileKeepsTabOrderWhateverOrderSiblingsAreRead) {
    TPanel* a = Panel("A", form, 0);
    TPanel* b = Panel("B", form, 50);
    TPanel* c = Panel("C", form, 100);
    c->SetTabOrder(0);
    // The order is C, A, B before this call and C, B, A after it, the reverse of the order of
    // creation. A reader may therefore be asked for place 2 before three siblings exist.
    a->SetTabOrder(2);
    ASSERT_EQ(b->GetTabOrder(), 1);
    const std::string text = WriteFormText(*form);
    std::unique_ptr<TComponent> copy(ReadFormText(text));
    auto order = [&](const char* name) {
        return static_cast<TWinControl*>(copy->FindComponent(name))->GetTabOrder();
    };
    EXPECT_EQ(order("C"), 0);
    EXPECT_EQ(order("B"), 1);
    EXPECT_EQ(order("A"), 2);
    EXPECT_EQ(WriteFormText(*copy), text);
}

TEST_F(FocusOrderTest, ADeletedControlLeavesTheTabOrder) {
    TPanel* a = Panel("A", form, 0);
    TPanel* b = Panel("B", form, 50);
    TPanel* inner = Panel("Inner", a, 5);
    (void)inner;
    delete a;  // and its child with it
    // B moves up from 1 to 0 to close the gap. A panel added later takes the next free place, 1,
    // not one counted from the deleted panel.
    EXPECT_EQ(b->GetTabOrder(), 0);
    ASSERT_EQ(form->TabList().size(), 1u);
    EXPECT_EQ(form->TabList()[0], b);
    TPanel* c = Panel("C", form, 100);
    EXPECT_EQ(c->GetTabOrder(), 1);
}

TEST_F(FocusOrderTest, DoubleClickFiresOnDblClick) {
    TPanel* p = Panel("P", form, 0);
    std::vector<std::string> log;
    p->OnClick = TNotifyEvent::FromFunction([&](TObject*) { log.push_back("click"); });
    p->OnDblClick = TNotifyEvent::FromFunction([&](TObject*) { log.push_back("dblclick"); });
    p->OnMouseDown = TMouseEvent::FromFunction([&](TObject*, TMouseButton, TShiftState s, int, int) {
        log.push_back(s.Contains(ssDouble) ? "down double" : "down");
    });
    form->Show();
    win::input::Click(form->GetHandle(), win::input::Button::Left, 20, 20);
    win::input::Click(form->GetHandle(), win::input::Button::Left, 20, 20);
    Application()->ProcessMessages();
    // Two clicks at the same spot make a double click. On the second press OnDblClick comes before
    // OnMouseDown, which sees ssDouble, and the release still fires OnClick.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "click", "dblclick", "down double", "click"}));
}

TEST_F(FocusOrderTest, WheelReachesTheControlUnderThePointerOrItsParent) {
    TPanel* outer = Panel("Outer", form, 0);
    outer->SetBounds(0, 0, 200, 200);
    TPanel* inner = Panel("Inner", outer, 0);
    inner->SetBounds(50, 60, 100, 100);
    // Has the focus but lies away from the pointer, so the log shows that the wheel follows the
    // pointer and not the focus.
    TPanel* focus = Panel("Focus", form, 250);
    std::vector<std::string> log;
    // The handler below reads this by reference, so the test can change the answer between two
    // wheel turns.
    bool innerTakes = false;
    inner->OnMouseWheel = TMouseWheelEvent::FromFunction([&](TObject*, TShiftState, int delta, TPoint at, bool& handled) {
        log.push_back("inner " + std::to_string(delta) + " " + std::to_string(at.x) + "," + std::to_string(at.y));
        handled = innerTakes;
    });
    outer->OnMouseWheel = TMouseWheelEvent::FromFunction([&](TObject*, TShiftState s, int delta, TPoint at, bool& handled) {
        log.push_back("outer " + std::to_string(delta) + " " + std::to_string(at.x) + "," + std::to_string(at.y) +
                      (s.Contains(ssCtrl) ? " ctrl" : ""));
        handled = true;
    });
    form->Show();
    focus->SetFocus();
    const win::HWND top = form->GetHandle();
    win::input::MouseWheel(top, 60, 70, win::WHEEL_DELTA, win::input::Modifiers{false, true});
    Application()->ProcessMessages();
    // The point (60, 70) of the form is (10, 10) in the inner panel, which lies at (50, 60) in the
    // outer one. Each handler gets the point in its own coordinates, and ctrl, the second flag of
    // Modifiers, reaches the parent too.
    EXPECT_EQ(log, (std::vector<std::string>{"inner 120 10,10", "outer 120 60,70 ctrl"}));
    log.clear();
    innerTakes = true;
    win::input::MouseWheel(top, 60, 70, -2 * win::WHEEL_DELTA);
    Application()->ProcessMessages();
    // Two steps back arrive as one event of -240. The inner panel now reports it as handled, so
    // the outer one logs nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"inner -240 10,10"}));
}

}  // namespace
