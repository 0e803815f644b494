// The standard controls and the ways a program works them (moved,
// resized, hidden, shown, raised, lowered, its caption and state changed),
// as tables that the repaint tests run, in process and on a screen.
#pragma once

#include <functional>
#include <vector>

#include "platform/vcl/Button.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/ScrollBar.h"
#include "platform/vcl/TrackBar.h"

namespace stdtest {

using namespace vcl;

struct Kind {
    const char* name;
    std::function<TControl*(TComponent*)> make;
};

inline const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {"TLabel", [](TComponent* o) { return new TLabel(o); }},
        {"TButton", [](TComponent* o) { return new TButton(o); }},
        {"TCheckBox", [](TComponent* o) { return new TCheckBox(o); }},
        {"TEdit", [](TComponent* o) { return new TEdit(o); }},
        {"TScrollBar", [](TComponent* o) { return new TScrollBar(o); }},
        {"TTrackBar", [](TComponent* o) { return new TTrackBar(o); }},
        {"TListBox",
         [](TComponent* o) {
             auto* l = new TListBox(o);
             l->Items().Add("one");
             l->Items().Add("two");
             return l;
         }},
        {"TPanel", [](TComponent* o) { return new TPanel(o); }},
    };
    return kinds;
}

struct Step {
    const char* what;
    std::function<void(TControl*)> run;
};

inline const std::vector<Step>& Steps() {
    static const std::vector<Step> steps = {
        {"moved onto its neighbours", [](TControl* c) { c->SetBounds(c->GetLeft() + 37, c->GetTop() + 21, c->GetWidth(), c->GetHeight()); }},
        {"grown", [](TControl* c) { c->SetBounds(c->GetLeft(), c->GetTop(), c->GetWidth() + 40, c->GetHeight() + 25); }},
        {"shrunk", [](TControl* c) { c->SetBounds(c->GetLeft(), c->GetTop(), c->GetWidth() - 50, c->GetHeight() - 20); }},
        {"sent to the back", [](TControl* c) { c->SendToBack(); }},
        {"brought to the front", [](TControl* c) { c->BringToFront(); }},
        {"hidden", [](TControl* c) { c->Hide(); }},
        {"moved while hidden", [](TControl* c) { c->SetBounds(12, 14, c->GetWidth(), c->GetHeight()); }},
        {"shown", [](TControl* c) { c->Show(); }},
        {"its caption changed", [](TControl* c) { c->SetCaption("A caption that changed"); }},
        {"disabled", [](TControl* c) { c->SetEnabled(false); }},
        {"enabled", [](TControl* c) { c->SetEnabled(true); }},
        {"its colour changed", [](TControl* c) { c->SetColor(clYellow); }},
        {"moved back", [](TControl* c) { c->SetBounds(40, 30, 120, 60); }},
    };
    return steps;
}

// A label, a panel and a button around where the control starts, so that
// every move and resize covers or uncovers something of each.
inline void Neighbours(TWinControl* parent) {
    auto* under = new TPanel(parent);
    under->SetParent(parent);
    under->SetColor(clNavy);
    under->SetBounds(70, 50, 120, 70);
    auto* label = new TLabel(parent);
    label->SetParent(parent);
    label->SetCaption("under a label");
    label->SetBounds(30, 80, 150, 20);
    auto* button = new TButton(parent);
    button->SetParent(parent);
    button->SetCaption("Beside");
    button->SetBounds(150, 20, 80, 30);
}

}  // namespace stdtest
