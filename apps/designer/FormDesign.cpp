// The designed form's model: files, creation, selection and geometry.
#include "apps/designer/FormDesign.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>

#include "apps/designer/Batch.h"
#include "apps/designer/DesignClass.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/FormWriter.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypeInfo.h"

namespace designer {

// Rounds to a grid line, downwards or, with up, upwards; a value already on a line stays. Integer
// division cuts towards zero, so negatives take their own branch to round away from it. With a
// grid of 8, 13 gives 8 or 16, and -5 gives -8 or 0.
int Snap(int v, bool up) {
    const int down = v >= 0 ? v / kGrid * kGrid : -((-v + kGrid - 1) / kGrid) * kGrid;
    return up && down != v ? down + kGrid : down;
}

FormDesign::FormDesign() = default;

// The model owns the form; deleting it takes the components the form owns with it.
FormDesign::~FormDesign() { delete form_; }

// Takes ownership of the new form. History and selection go before the old form is deleted, as the
// selection points into it and the history describes another document. The form itself becomes the
// selection, so the selection is not empty when Changed runs.
void FormDesign::Replace(vcl::TForm* form, const std::string& path) {
    undo_.clear();
    redo_.clear();
    selection_.clear();
    delete form_;
    form_ = form;
    fileName_ = path;
    modified_ = false;
    selection_.push_back(form_);
    if (Changed) Changed(true);
}

void FormDesign::New() {
    auto* form = dynamic_cast<vcl::TForm*>(FormClass("TForm1").Create(nullptr));
    // Design mode is set before anything else, so the name, caption and bounds are already given
    // to a form in that state.
    form->SetDesigning(true);
    form->SetName("Form1");
    form->SetCaption("Form1");
    form->SetBounds(0, 0, 400, 300);
    Replace(form, {});
}

void FormDesign::Open(const std::string& path) { OpenText(ReadFormFile(path), path); }

// The current form is replaced only once the text has been read and found to hold a form. An
// exception on the way leaves the old form, its file name and its history as they were.
void FormDesign::OpenText(const std::string& text, const std::string& path) {
    vcl::TComponent* root = ReadFormForDesign(text);
    auto* form = dynamic_cast<vcl::TForm*>(root);
    if (!form) {
        // The class name is copied out first because the message needs it after the root is
        // deleted.
        const std::string cls = root->ClassName();
        delete root;
        throw vcl::Exception("the form file holds a " + cls + ", not a form");
    }
    Replace(form, path);
}

// Gives the text to save, or throws when reading it back would not yield the same form. The second
// reading below only serves to make the message precise.
std::string FormDesign::Text() {
    const FormText t = WriteFormChecked(*form_);
    if (!t.readsBack) {
        // Says where: the first line that reads back otherwise.
        std::string detail;
        // A failure while looking for the differing line must not hide the real error: its text
        // becomes the detail, and the exception after this block is thrown either way.
        try {
            const std::unique_ptr<vcl::TComponent> again(vcl::ReadFormText(t.text, nullptr, vcl::TReadOptions{true}));
            if (auto* w = dynamic_cast<vcl::TWinControl*>(again.get())) w->HandleNeeded();
            std::istringstream a(t.text), b(vcl::WriteFormText(*again));
            std::string la, lb;
            for (int n = 1; std::getline(a, la); ++n) {
                // When the second text ends early, its missing line counts as a difference and is
                // shown as (nothing).
                if (!std::getline(b, lb)) lb = "(nothing)";
                if (la != lb) {
                    detail = ": line " + std::to_string(n) + " '" + la + "' reads back as '" + lb + "'";
                    break;
                }
            }
        } catch (const std::exception& e) {
            detail = ": " + vcl::ExceptionText(e);
        }
        throw vcl::Exception("the form would not read back as the same form" + detail + "; it is not written");
    }
    return t.text;
}

void FormDesign::Save() {
    if (fileName_.empty()) throw vcl::Exception("the form has no file yet: use Save As");
    SaveAs(fileName_);
}

// Text() is evaluated before WriteFormFile is entered, so a form that fails its check never
// reaches the file. The file name and the unsaved mark change only after the write has returned
// without an exception.
void FormDesign::SaveAs(const std::string& path) {
    WriteFormFile(path, Text());
    fileName_ = path;
    modified_ = false;
    if (Changed) Changed(false);
}

// An unsaved form in a file main.dfm gives "*main.dfm - Designer"; the directory is left out.
// Without a file the form's own name stands in.
std::string FormDesign::Title() const {
    const std::string name =
        fileName_.empty() ? form_->GetName() : std::filesystem::path(fileName_).filename().string();
    return (modified_ ? "*" : "") + name + " - Designer";
}

// Ends an edit. The unsaved mark is set before Changed runs, so a listener that asks for the title
// sees it. Callers pass true for structure when components are added, removed or renamed, or the
// whole form is replaced, and false for moves, sizes and places.
void FormDesign::Touch(bool structure) {
    modified_ = true;
    if (Changed) Changed(structure);
}

namespace {

// The Caption of a component that has one as text.
const vcl::TPropInfo* CaptionOf(const vcl::TComponent& c) {
    // Null when the class has no type information, or when Caption is not a string that can be
    // both read and written, so callers need only test the pointer.
    const vcl::TClassInfo* info = vcl::classes::Of(c);
    const vcl::TPropInfo* p = info ? info->FindProperty("Caption") : nullptr;
    return p && p->kind == vcl::TPropKind::String && p->getString && p->setString ? p : nullptr;
}

// For an empty or all-blank line the search gives npos, which becomes -1 here; ObjectName relies
// on that to turn such lines away.
int Indent(const std::string& line) { return static_cast<int>(line.find_first_not_of(' ')); }

// The object's name in a line "object Name: TClass" (any indent), or empty.
std::string ObjectName(const std::string& line) {
    const int at = Indent(line);
    if (at < 0 || line.compare(static_cast<std::size_t>(at), 7, "object ") != 0) return {};
    const auto colon = line.find(':', static_cast<std::size_t>(at));
    // The 7 is the length of "object ". In "  object Button1: TButton" the indent is 2 and the
    // colon stands at 16, so 16 - 2 - 7 = 7 characters are taken: Button1.
    return colon == std::string::npos ? std::string() : line.substr(static_cast<std::size_t>(at) + 7, colon - at - 7);
}

}  // namespace

// Cuts the selected objects out of the form's written text, which gives Paste its input. They come
// in the order of the form's text, not in the order they were selected. The form itself is left
// out, and with nothing else selected the result is empty.
std::string FormDesign::SelectionText() {
    std::vector<std::string> wanted;
    for (vcl::TComponent* c : selection_)
        if (c != form_) wanted.push_back(c->GetName());
    if (wanted.empty()) return {};
    std::istringstream in(vcl::WriteFormText(*form_));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string name = ObjectName(lines[i]);
        if (name.empty() || std::find(wanted.begin(), wanted.end(), name) == wanted.end()) continue;
        // The object's block, taken out to the left margin; a selected
        // control inside another selected one comes with it.
        const int indent = Indent(lines[i]);
        std::size_t j = i;
        for (; j < lines.size(); ++j) {
            out += lines[j].substr(static_cast<std::size_t>(indent)) + "\n";
            // Nested objects close with an "end" further in, so only one at the object's own
            // indent ends the block.
            if (j > i && Indent(lines[j]) == indent && lines[j].substr(static_cast<std::size_t>(indent)) == "end") break;
        }
        // Continues after the block. A selected control nested in it has been copied already and
        // would otherwise appear twice.
        i = j;
    }
    return out;
}

// Adds the objects to the form and returns the names of references that could not be resolved.
// Reading comes before the checkpoint, so text that fails to read changes neither the form nor the
// history.
std::vector<std::string> FormDesign::Paste(const std::string& objects) {
    if (objects.empty()) return {};
    // The objects are read into a form of their own, of the form's class
    // (their events name its methods) under a name no line of the text
    // has: a reference to the form itself is then one to a component the
    // text does not hold, found on the form like any other.
    std::string rootName = "PastedObjects";
    // Tries PastedObjects, then PastedObjects1, PastedObjects2 and so on, until the name occurs
    // nowhere in the text, not even inside a longer word.
    for (int i = 1; objects.find(rootName) != std::string::npos; ++i) rootName = "PastedObjects" + std::to_string(i);
    std::string text = "object " + rootName + ": " + form_->ClassName() + "\n";
    std::istringstream in(objects);
    for (std::string l; std::getline(in, l);) text += "  " + l + "\n";
    text += "end\n";
    // References to what the text does not hold wait until the objects
    // are on the form, where they find the form's own components.
    struct Reference {
        // The object and property to set again. A null target means that only the name is known
        // and is looked up after the move; references between the pasted objects carry the target
        // itself, so they survive renaming.
        vcl::TObject* from;
        const vcl::TPropInfo* prop;
        vcl::TComponent* to;
        std::string name;
    };
    std::vector<Reference> references;
    std::unique_ptr<vcl::TComponent> pasted(ReadFormForDesign(
        text, [&](vcl::TObject& object, const vcl::TPropInfo& prop, const std::string& name) {
            references.push_back({&object, &prop, nullptr, name});
        }));
    vcl::TWinControl* container = form_;
    // A single selected control that accepts children receives the objects; with several selected,
    // or a control that takes none, they go onto the form.
    if (auto* one = dynamic_cast<vcl::TWinControl*>(SingleControl());
        one && one != form_ && one->ControlStyle().Contains(vcl::csAcceptsControls))
        container = one;
    Checkpoint();
    auto* from = dynamic_cast<vcl::TWinControl*>(pasted.get());
    // A copy of the list, because RemoveComponent changes the owner's list during the loop below.
    std::vector<vcl::TComponent*> moving(pasted->Components().begin(), pasted->Components().end());
    // Taking a component from its owner tells the others it is gone, and
    // they let go of it: the references among the objects are kept here
    // and set again once everything is on the form.
    for (vcl::TComponent* c : moving)
        if (const vcl::TClassInfo* info = vcl::classes::Of(*c))
            for (const vcl::TPropInfo* p : info->Properties())
                if (p->kind == vcl::TPropKind::Component && p->getComponent)
                    if (vcl::TComponent* to = p->getComponent(*c)) references.push_back({c, p, to, {}});
    std::vector<vcl::TComponent*> placed;
    for (vcl::TComponent* c : moving) {
        bool renamed = false;
        if (form_->FindComponent(c->GetName())) {
            const std::string cls = c->ClassName();
            // A TButton whose name is taken tries Button1, Button2 and so on. Names are checked
            // against the pasted objects too, as those still waiting to move may hold one.
            const std::string stem = cls.size() > 1 && cls[0] == 'T' ? cls.substr(1) : cls;
            for (int i = 1;; ++i) {
                const std::string name = stem + std::to_string(i);
                if (!form_->FindComponent(name) && !pasted->FindComponent(name)) {
                    c->SetName(name);
                    break;
                }
            }
            renamed = true;
        }
        pasted->RemoveComponent(c);
        form_->InsertComponent(c);
        // Only controls that lay directly on the temporary form get a new parent. Those inside
        // another pasted control keep theirs and move with it, so they are not put in the
        // selection separately.
        if (auto* control = dynamic_cast<vcl::TControl*>(c); control && control->GetParent() == from) {
            control->SetParent(container);
            // A taken name usually means the original is still there, so the copy is shifted by
            // one grid step to keep it from covering that original exactly.
            if (renamed)
                control->SetBounds(control->GetLeft() + kGrid, control->GetTop() + kGrid, control->GetWidth(),
                                   control->GetHeight());
            placed.push_back(c);
        } else if (!dynamic_cast<vcl::TControl*>(c)) {
            placed.push_back(c);
        }
    }
    std::vector<std::string> missing;
    for (Reference& r : references) {
        // A name with a dot is not looked up on this form and counts as missing. A target of a
        // type the property does not accept is dropped in the next line.
        if (!r.to) r.to = r.name.find('.') == std::string::npos ? FindNamed(*form_, r.name) : nullptr;
        if (r.to && !r.prop->accepts(*r.to)) r.to = nullptr;
        if (!r.to) {
            // Several references to the same unknown name are reported once.
            if (std::find(missing.begin(), missing.end(), r.name) == missing.end()) missing.push_back(r.name);
        } else if (r.prop->getComponent(*r.from) != r.to) {
            r.prop->setComponent(*r.from, r.to);
        }
    }
    selection_ = placed.empty() ? std::vector<vcl::TComponent*>{form_} : placed;
    Touch(true);
    return missing;
}

// A snapshot is the form's text plus the names of the selected components. Names are kept instead
// of pointers because Restore builds new objects.
FormDesign::State FormDesign::Capture() const {
    State s;
    s.text = vcl::WriteFormText(*form_);
    for (vcl::TComponent* c : selection_) s.selected.push_back(c->GetName());
    return s;
}

// Records the state for undo and must be called before the edit changes the form. An edit that
// then fails or changes nothing leaves a step equal to the current form, which the next call
// reuses instead of adding a second one.
void FormDesign::Checkpoint() {
    // A drag keeps the form as it was before its first change only.
    if (dragging_ && dragKept_) return;
    // Set by the first checkpoint of a drag, so later ones return above; a checkpoint outside a
    // drag clears it again.
    dragKept_ = dragging_;
    State s = Capture();
    // The form unchanged since the last step: that step is now of the
    // selection the coming edit works on.
    if (!undo_.empty() && undo_.back().text == s.text) {
        undo_.back().selected = std::move(s.selected);
        return;
    }
    undo_.push_back(std::move(s));
    // A new edit starts another line of history, so the undone steps no longer apply.
    redo_.clear();
}

// Rebuilds the form from a snapshot. The new form is read before the old one is deleted, so text
// that does not read leaves the current form in place. Afterwards every earlier pointer to the
// form or its components is dead, and the selection is found again by name.
void FormDesign::Restore(const State& state) {
    auto* form = dynamic_cast<vcl::TForm*>(ReadFormForDesign(state.text));
    if (!form) throw vcl::Exception("the form's history does not read as a form");
    selection_.clear();
    delete form_;
    form_ = form;
    for (const std::string& name : state.selected)
        if (vcl::TComponent* c = FindNamed(*form_, name)) selection_.push_back(c);
    if (selection_.empty()) selection_.push_back(form_);
    Touch(true);
}

void FormDesign::Undo() {
    if (undo_.empty()) return;
    // The present state is captured before Restore destroys the form; it becomes the redo step
    // once the restore has succeeded.
    State now = Capture();
    State back = std::move(undo_.back());
    undo_.pop_back();
    Restore(back);
    redo_.push_back(std::move(now));
}

// The mirror of Undo. The step is pushed to the undo list directly, since Checkpoint would clear
// the remaining redo steps.
void FormDesign::Redo() {
    if (redo_.empty()) return;
    State now = Capture();
    State next = std::move(redo_.back());
    redo_.pop_back();
    Restore(next);
    undo_.push_back(std::move(now));
}

// Places a new component at a point given in form coordinates. The container is found before the
// component exists, so the newcomer cannot be hit itself. A component that is not a control is
// added without parent or position.
vcl::TComponent* FormDesign::Create(const std::string& className, vcl::TPoint at) {
    vcl::TWinControl* container = ContainerAt(at);
    Checkpoint();
    vcl::TComponent* c = AddComponent(*form_, className, "");
    if (const vcl::TPropInfo* caption = CaptionOf(*c); caption && caption->getString(*c).empty())
        caption->setString(*c, c->GetName());
    if (auto* control = dynamic_cast<vcl::TControl*>(c)) {
        control->SetParent(container);
        const vcl::TRect box = BoundsOnForm(*container);
        // The form's client area starts at its own origin, so nothing is subtracted there; any
        // other container's corner turns the point into one relative to it.
        const vcl::TRect client = container == form_ ? vcl::TRect{} : box;
        // Wholly inside the container: its right and bottom edges at most
        // the container's (to the grid inside them), never past its left
        // and top.
        const int w = control->GetWidth(), h = control->GetHeight();
        // In a container 150 wide whose left edge is at 100, a control 75 wide dropped at x 203
        // gets min(103, 75) = 75, then 72 on a grid of 8. If the control is wider than the
        // container, the difference is negative and 0 is used.
        const int left = std::max(0, std::min(at.x - client.Left, container->ClientWidth() - w));
        const int top = std::max(0, std::min(at.y - client.Top, container->ClientHeight() - h));
        control->SetBounds(Snap(left, false), Snap(top, false), w, h);
    }
    selection_.assign(1, c);
    Touch(true);
    return c;
}

// Adds up the offsets of the parents below the form: a button at left 10 in a panel at left 100
// starts at 110. The form itself answers with its client area at (0, 0).
vcl::TRect FormDesign::BoundsOnForm(const vcl::TControl& control) const {
    if (&control == form_) return vcl::TRect{0, 0, form_->ClientWidth(), form_->ClientHeight()};
    vcl::TRect r = control.BoundsRect();
    for (const vcl::TWinControl* p = control.GetParent(); p && p != form_; p = p->GetParent()) {
        r.Left += p->GetLeft();
        r.Right += p->GetLeft();
        r.Top += p->GetTop();
        r.Bottom += p->GetTop();
    }
    return r;
}

namespace {

// The right and bottom edges are outside, so a point on the border between two adjacent controls
// belongs to one of them only.
bool Inside(const vcl::TRect& r, vcl::TPoint p) { return p.x >= r.Left && p.x < r.Right && p.y >= r.Top && p.y < r.Bottom; }

// Rectangles that merely share an edge do not touch.
bool Touches(const vcl::TRect& a, const vcl::TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

}  // namespace

bool FormDesign::OfTheForm(const vcl::TControl& c) const {
    // A control that a component made for itself (the panel a player puts
    // on its display) belongs to that component, not to the design.
    return c.GetOwner() == form_;
}

// Goes down from the form, one level per turn, until no child lies under the point, and returns
// the form if there is none at the start. Children not owned by the form are passed over, so a
// click on one lands on the component that holds it.
vcl::TControl* FormDesign::ControlAt(vcl::TPoint at) const {
    vcl::TWinControl* parent = form_;
    for (;;) {
        vcl::TControl* hit = nullptr;
        // The last child lies on top.
        for (vcl::TControl* c : parent->Controls())
            if (OfTheForm(*c) && (c->GetVisible() || c->HasState(vcl::csDesigning)))
                if (Inside(BoundsOnForm(*c), at)) hit = c;
        if (!hit) return parent;
        auto* w = dynamic_cast<vcl::TWinControl*>(hit);
        if (!w) return hit;
        parent = w;
    }
}

// Climbs from the control under the point to the nearest one that accepts children; a point on a
// label in a panel gives the panel.
vcl::TWinControl* FormDesign::ContainerAt(vcl::TPoint at) const {
    for (vcl::TControl* c = ControlAt(at); c; c = c->GetParent()) {
        auto* w = dynamic_cast<vcl::TWinControl*>(c);
        if (w && (w == form_ || w->ControlStyle().Contains(vcl::csAcceptsControls))) return w;
    }
    return form_;
}

bool FormDesign::IsSelected(const vcl::TComponent* c) const {
    return std::find(selection_.begin(), selection_.end(), c) != selection_.end();
}

// Null selects the form. Selecting is not an edit: Changed is called directly, without an undo
// step or the unsaved mark.
void FormDesign::Select(vcl::TComponent* c) {
    selection_.assign(1, c ? c : form_);
    if (Changed) Changed(false);
}

void FormDesign::ToggleSelected(vcl::TComponent* c) {
    if (!c || c == form_) return Select(form_);
    // The form is never selected together with other components: it leaves when one is added and
    // returns when the last one is taken out.
    std::erase(selection_, static_cast<vcl::TComponent*>(form_));
    if (IsSelected(c))
        std::erase(selection_, c);
    else
        selection_.push_back(c);
    if (selection_.empty()) selection_.push_back(form_);
    if (Changed) Changed(false);
}

// Takes the container's direct children that the band overlaps, even partly; the band is in form
// coordinates. If it overlaps none, the container is selected.
void FormDesign::SelectInRect(vcl::TWinControl& container, vcl::TRect band) {
    selection_.clear();
    for (vcl::TControl* c : container.Controls())
        if (OfTheForm(*c) && Touches(BoundsOnForm(*c), band)) selection_.push_back(c);
    if (selection_.empty()) selection_.push_back(&container);
    if (Changed) Changed(false);
}

// Null for a multiple selection, and also when the one component is not a control.
vcl::TControl* FormDesign::SingleControl() const {
    if (selection_.size() != 1) return nullptr;
    return dynamic_cast<vcl::TControl*>(selection_[0]);
}

void FormDesign::MoveSelection(int dx, int dy, bool snap) {
    std::vector<vcl::TControl*> moving;
    for (vcl::TComponent* c : selection_)
        if (auto* control = dynamic_cast<vcl::TControl*>(c); control && control != form_) moving.push_back(control);
    if (moving.empty() || (dx == 0 && dy == 0)) return;
    Checkpoint();
    if (snap) {
        // The first lands on the next grid line that way; the rest keep
        // their places relative to it.
        const vcl::TControl& lead = *moving.front();
        // With snapping only the direction of dx counts. On a grid of 8, a lead at 13 moving right
        // goes to Snap(14, up) = 16, so all move by 3. The extra pixel makes a lead already at 16
        // go on to 24 instead of staying.
        if (dx) dx = Snap(lead.GetLeft() + (dx > 0 ? 1 : -1), dx > 0) - lead.GetLeft();
        if (dy) dy = Snap(lead.GetTop() + (dy > 0 ? 1 : -1), dy > 0) - lead.GetTop();
    }
    for (vcl::TControl* c : moving) c->SetBounds(c->GetLeft() + dx, c->GetTop() + dy, c->GetWidth(), c->GetHeight());
    Touch(false);
}

// Resizes each selected control, never below 1 pixel, and returns an explanation for the first one
// whose size did not change, or an empty string. The sizes are read back after SetBounds because
// the control may have adjusted them.
std::string FormDesign::ResizeSelection(int dw, int dh) {
    Checkpoint();
    bool any = false;
    std::string why;
    for (vcl::TComponent* c : selection_) {
        auto* control = dynamic_cast<vcl::TControl*>(c);
        if (!control || control == form_) continue;
        const int w = control->GetWidth(), h = control->GetHeight();
        control->SetBounds(control->GetLeft(), control->GetTop(), std::max(1, w + dw), std::max(1, h + dh));
        if (control->GetWidth() != w || control->GetHeight() != h) {
            any = true;
        } else if (why.empty()) {
            // The control took its old size back (its class limits it).
            const bool across = dw != 0;
            const bool smaller = (across ? dw : dh) < 0;
            const char* way = across ? (smaller ? "narrower" : "wider") : (smaller ? "shorter" : "taller");
            why = control->GetName() + " cannot get " + way + " than " + std::to_string(across ? w : h) +
                  " pixels: the component keeps that " + (across ? "width" : "height") + " itself";
        }
    }
    if (any) Touch(false);
    return why;
}

// Steps through the named components in the order the form holds them, wrapping at both ends. When
// the form is selected, which is not in that list, it starts at the first or, going back, at the
// last.
void FormDesign::SelectNext(bool back) {
    std::vector<vcl::TComponent*> order;
    for (vcl::TComponent* c : form_->Components())
        if (!c->GetName().empty()) order.push_back(c);
    if (order.empty()) return Select(form_);
    const vcl::TComponent* now = selection_.empty() ? nullptr : selection_.front();
    const auto at = std::find(order.begin(), order.end(), now);
    std::size_t i = 0;
    if (at == order.end())
        i = back ? order.size() - 1 : 0;
    else
        i = (static_cast<std::size_t>(at - order.begin()) + (back ? order.size() - 1 : 1)) % order.size();
    Select(order[i]);
}

void FormDesign::SetBounds(vcl::TControl& control, vcl::TRect b) {
    // Unchanged bounds return before the checkpoint, so they leave neither an undo step nor the
    // unsaved mark.
    if (control.BoundsRect() == b) return;
    Checkpoint();
    if (&control == form_) {
        // For the form only the size is taken from the rectangle; its position on the screen
        // stays.
        form_->SetBounds(form_->GetLeft(), form_->GetTop(), b.Right - b.Left, b.Bottom - b.Top);
    } else {
        control.SetBounds(b.Left, b.Top, std::max(1, b.Right - b.Left), std::max(1, b.Bottom - b.Top));
    }
    Touch(false);
}

bool FormDesign::HasPlace(const vcl::TComponent& c) { return c.GetDesignInfo() != 0; }

// Unpacks x from the low 16 bits and y from the high 16. The casts to int16_t restore the sign, so
// negative places in a file that was read come out negative.
vcl::TPoint FormDesign::PlaceOf(const vcl::TComponent& c) {
    const auto packed = static_cast<std::uint32_t>(c.GetDesignInfo());
    return vcl::TPoint{static_cast<std::int16_t>(packed & 0xFFFF), static_cast<std::int16_t>(packed >> 16)};
}

void FormDesign::SetPlace(vcl::TComponent& c, vcl::TPoint at) {
    // The packing holds 16 bits each way; (0, 0) would read as no place.
    at.x = std::clamp(at.x, 0, 0x7FFF);
    // Limiting to 0x7FFF keeps each half positive when PlaceOf reads it as a signed 16-bit number.
    // The place (16, 40) is packed as 40 * 65536 + 16 = 2621456.
    at.y = std::clamp(at.y, 0, 0x7FFF);
    if (at.x == 0 && at.y == 0) at.x = 1;
    const auto info = static_cast<std::int32_t>(static_cast<std::uint32_t>(at.x) | static_cast<std::uint32_t>(at.y) << 16);
    if (c.GetDesignInfo() == info) return;
    Checkpoint();
    c.SetDesignInfo(info);
    Touch(false);
}

// Rebuilds the form from the text TextFollowingName gives after a rename of the form; empty text
// means there is nothing to do. Since this goes through Restore, component pointers held by the
// caller become invalid.
void FormDesign::FollowName() {
    const std::string text = TextFollowingName(*form_);
    if (text.empty()) return;
    State s = Capture();
    s.text = text;
    Restore(s);
}

void FormDesign::DeleteSelection() {
    std::vector<vcl::TComponent*> doomed;
    for (vcl::TComponent* c : selection_)
        if (c != form_) doomed.push_back(c);
    if (doomed.empty()) return;
    Checkpoint();
    // The selection lets go of the components before they are deleted, so it never holds a dead
    // pointer.
    selection_.assign(1, form_);
    // A control deleted with its container is gone already: delete only
    // what is still on the form.
    for (vcl::TComponent* c : doomed) {
        const auto& owned = form_->Components();
        // Only the pointer's value is compared, so the test also works for a component that has
        // already been destroyed.
        if (std::find(owned.begin(), owned.end(), c) != owned.end()) delete c;
    }
    Touch(true);
}

// The state is captured first but put in the history only after the property is set, so a value
// that throws leaves no undo step.
void FormDesign::SetProperty(vcl::TComponent& c, const std::string& property, const std::string& value) {
    const State before = Capture();
    const std::string oldName = c.GetName();
    const vcl::TPropInfo* caption = property == "Name" ? CaptionOf(c) : nullptr;
    // A caption equal to the name follows a rename: Button1 renamed to OkButton shows OkButton,
    // while a caption with its own text stays. This must be compared before the name changes.
    const bool captionFollows = caption && caption->getString(c) == oldName;
    vcl::SetPropertyText(*form_, c, property, value);
    if (captionFollows && c.GetName() != oldName) caption->setString(c, c.GetName());
    // FollowName may replace the whole form, and c with it, so nothing after this uses c.
    if (&c == form_ && property == "Name") FollowName();
    // When the last step already holds this text, a second equal one would make an undo that
    // changes nothing.
    if (!undo_.empty() && undo_.back().text == before.text) return Touch(property == "Name");
    undo_.push_back(before);
    redo_.clear();
    Touch(property == "Name");
}

}  // namespace designer
