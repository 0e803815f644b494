// Every standard control on a form, worked the ways a program works its
// controls (moved, resized, hidden, shown, raised, lowered, its caption and
// state changed), each alone and inside a panel that overlaps its
// siblings: after every step the form as the paint cycle left it must equal
// the form painted whole from scratch (ControlFixture's pump checks it).
#include <functional>
#include <string>
#include <vector>

#include "ControlFixture.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Label.h"
#include "tests/vcl/ControlSteps.h"

namespace {

using namespace vcl;
using stdtest::Kinds;
using stdtest::Neighbours;
using stdtest::Steps;
using stdtest::Kind;
using stdtest::Step;

class RepaintTest : public stdtest::ControlFixture {};

TEST_F(RepaintTest, EveryControlWorkedOnTheFormPaintsAsAWholeRepaintDoes) {
    for (bool nested : {false, true}) {
        for (const Kind& kind : Kinds()) {
            SCOPED_TRACE(std::string(kind.name) + (nested ? " in a panel" : " on the form"));
            // A fresh form for each, so that one control's fault is its own.
            TearDown();
            SetUp();
            TWinControl* parent = form;
            if (nested) {
                auto* holder = new TPanel(form);
                holder->SetParent(form);
                holder->SetBounds(20, 20, 300, 220);
                parent = holder;
            }
            Neighbours(parent);
            TControl* c = kind.make(form);
            c->SetParent(parent);
            c->SetBounds(40, 30, 120, 60);
            Pump();
            for (const Step& step : Steps()) {
                SCOPED_TRACE(step.what);
                step.run(c);
                Pump();
            }
            if (nested) {
                // The panel that holds them all moves, hides and shows.
                parent->SetBounds(60, 40, 280, 200);
                Pump();
                parent->Hide();
                Pump();
                parent->Show();
                Pump();
            }
        }
    }
}

// What each change of a control leaves to be painted, before anything is
// painted: its own area, in its parent's coordinates where it has no
// window, and nothing of its neighbours that it did not uncover.
TEST_F(RepaintTest, EachChangeOfAControlInvalidatesWhatItChanged) {
    struct Case {
        const char* what;
        std::function<void(TLabel*, TPanel*, TButton*)> change;
        // The regions of the form, the panel and the button afterwards.
        win::Region form, panel, button;
    };
    const win::RECT label{10, 10, 110, 30}, panel{40, 40, 140, 100}, button{100, 60, 180, 90};
    auto r = [](std::initializer_list<win::RECT> rects) {
        win::Region out;
        for (const win::RECT& x : rects) out.Add(x);
        return out;
    };
    const std::vector<Case> cases = {
        {"a label hidden", [](TLabel* l, TPanel*, TButton*) { l->Hide(); }, r({label}), {}, {}},
        {"a label moved", [](TLabel* l, TPanel*, TButton*) { l->SetLeft(20); },
         r({label, win::RECT{20, 10, 120, 30}}), {}, {}},
        {"a label's caption changed", [](TLabel* l, TPanel*, TButton*) { l->SetCaption("Other"); }, r({label}), {}, {}},
        {"a panel hidden", [](TLabel*, TPanel* p, TButton*) { p->Hide(); }, r({panel}), {},
         r({win::RECT{0, 0, 40, 30}})},
        {"a panel moved", [](TLabel*, TPanel* p, TButton*) { p->SetLeft(200); }, r({panel}),
         r({win::RECT{0, 0, 100, 60}}), r({win::RECT{0, 0, 40, 30}})},
        {"a panel's caption changed", [](TLabel*, TPanel* p, TButton*) { p->SetCaption("Other"); }, {},
         r({win::RECT{0, 0, 100, 60}}), {}},
        {"a panel raised over the button", [](TLabel*, TPanel* p, TButton*) { p->BringToFront(); }, {},
         r({win::RECT{0, 0, 100, 60}}), {}},
        {"a button disabled", [](TLabel*, TPanel*, TButton* b) { b->SetEnabled(false); }, {}, {},
         r({win::RECT{0, 0, 80, 30}})},
    };
    auto update = [](TWinControl* c) {
        win::Region out;
        win::GetUpdateRegion(c->GetHandle(), &out);
        return out;
    };
    auto describe = [](const win::Region& region) {
        std::string out;
        for (const win::RECT& x : region.Rects())
            out += "(" + std::to_string(x.left) + "," + std::to_string(x.top) + "," + std::to_string(x.right) + "," +
                   std::to_string(x.bottom) + ")";
        return out.empty() ? std::string("empty") : out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        auto* l = new TLabel(form);
        l->SetParent(form);
        l->SetAutoSize(false);
        l->SetBounds(label.left, label.top, label.Width(), label.Height());
        l->SetCaption("Label");
        auto* p = new TPanel(form);
        p->SetParent(form);
        p->SetBounds(panel.left, panel.top, panel.Width(), panel.Height());
        auto* b = new TButton(form);
        b->SetParent(form);
        b->SetBounds(button.left, button.top, button.Width(), button.Height());
        Pump();
        c.change(l, p, b);
        EXPECT_EQ(update(form), c.form) << "the form: " << describe(update(form));
        EXPECT_EQ(update(p), c.panel) << "the panel: " << describe(update(p));
        EXPECT_EQ(update(b), c.button) << "the button: " << describe(update(b));
        Pump();
    }
}

}  // namespace
