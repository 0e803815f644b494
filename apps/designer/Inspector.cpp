// The object inspector's rows, editors and painting.
#include "apps/designer/Inspector.h"

#include <algorithm>

#include "apps/designer/DesignClass.h"
#include "apps/designer/FormDesign.h"
#include "apps/designer/StringsDialog.h"
#include "platform/vcl/Accel.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ScrollBar.h"
#include "platform/vcl/Splitter.h"
#include "platform/vcl/TypeInfo.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"

namespace designer {

// Puts a text in single quotes with each apostrophe inside doubled, so it's becomes 'it''s' and an
// empty text becomes ''. Commit needs this form because SetProperty takes form-file text.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// Joins the quoted lines with spaces inside parentheses: the lines a and b c give ('a' 'b c'), and
// no lines give (). The size test skips the space before the first line, when out holds only the
// parenthesis.
std::string ListText(const std::vector<std::string>& lines) {
    std::string out = "(";
    for (const std::string& line : lines) out += (out.size() > 1 ? " " : "") + Quoted(line);
    return out + ")";
}

namespace {

// The lines of a list property given by its dotted name ("Items.Strings").
std::vector<std::string> LinesOf(vcl::TObject& object, const std::string& name) {
    // Walks the dotted name one part at a time, with target moving to the nested object at each
    // dot. An unknown part, a null nested object or a last part that is no string list gives an
    // empty list instead of an error.
    vcl::TObject* target = &object;
    std::size_t start = 0;
    for (;;) {
        const vcl::TClassInfo* info = vcl::classes::Of(*target);
        const std::size_t dot = name.find('.', start);
        // For the last part dot is npos, so the count passed to substr is larger than what is left
        // and the rest of the name is taken.
        const vcl::TPropInfo* p = info ? info->FindProperty(name.substr(start, dot - start)) : nullptr;
        if (!p) return {};
        if (dot == std::string::npos) return p->kind == vcl::TPropKind::StringList ? p->getStrings(*target) : std::vector<std::string>{};
        // The assignment inside the condition moves target on to the nested object; null ends the
        // walk before the next round would dereference it.
        if (p->kind != vcl::TPropKind::Persistent || !(target = p->getPersistent(*target))) return {};
        start = dot + 1;
    }
}

// The value shown for a list of lines: 1 gives (1 line), 0 and 3 give (0 lines) and (3 lines).
std::string LinesText(std::size_t n) { return "(" + std::to_string(n) + (n == 1 ? " line)" : " lines)"); }

// The components of the form that a reference property of `self` can
// name: the form itself and everything it owns, those whose class fits,
// but never `self`.
std::vector<vcl::TComponent*> Candidates(vcl::TForm& form, const vcl::TPropInfo& p, const vcl::TComponent* self) {
    std::vector<vcl::TComponent*> out;
    // The form is tested separately because the loop below covers only the components it owns.
    // Without an accepts test in the property nothing qualifies.
    if (p.accepts && p.accepts(form) && &form != self) out.push_back(&form);
    for (vcl::TComponent* c : form.Components())
        if (!c->GetName().empty() && c != self && p.accepts && p.accepts(*c)) out.push_back(c);
    return out;
}

// A property that names a file.
bool IsFileName(const vcl::TPropInfo& p) {
    // Matches by the end of the name, so FileName itself and any longer name ending in it count.
    // The size test must come before the compare, whose start position would otherwise wrap below
    // zero for short names.
    const std::string tail = "FileName";
    return p.kind == vcl::TPropKind::String && p.name.size() >= tail.size() &&
           p.name.compare(p.name.size() - tail.size(), tail.size(), tail) == 0;
}

// The tabs' captions: E is the Edit menu's letter.
const char* TabCaption(bool events) { return events ? "E&vents" : "&Properties"; }

}  // namespace

namespace {
constexpr int kSplitWidth = 3;
constexpr int kBarWidth = 16;
constexpr win::WORD kF4 = 0x73;
// Posted by the editor of a choice for the second press of a double click.
constexpr win::UINT kCycleLater = win::WM_USER + 1;

// Two presses close enough to make a double click.
bool Near(vcl::TPoint a, vcl::TPoint b) {
    // The system metrics give the whole width and height of the double-click area, centred on the
    // first press, so half of each is allowed to either side.
    return std::abs(a.x - b.x) <= win::GetSystemMetrics(win::SM_CXDOUBLECLK) / 2 &&
           std::abs(a.y - b.y) <= win::GetSystemMetrics(win::SM_CYDOUBLECLK) / 2;
}
}  // namespace

// Builds the fixed children: scroll bar, names column and splitter, all owned by the inspector.
// The value editor and its buttons are made by Edit with no owner and deleted there by hand.
TInspector::TInspector(vcl::TComponent* owner, FormDesign& design) : vcl::TCustomControl(owner), design_(design) {
    SetTabStop(false);
    SetBounds(0, 0, 256, 300);
    bar_ = new vcl::TScrollBar(this);
    bar_->SetKind(vcl::sbVertical);
    bar_->SetTabStop(false);
    bar_->SetBounds(GetWidth() - kBarWidth, kTabHeight + 2, kBarWidth, 100);
    bar_->SetParent(this);
    bar_->SetAlign(vcl::alRight);
    // Scrolling by the bar goes through SetTopRow, which calls UpdateBar in turn. The circle ends
    // because SetTopRow ignores an unchanged row and UpdateBar sets the position only when it
    // differs.
    bar_->OnChange = vcl::TNotifyEvent::FromFunction([this](vcl::TObject*) { SetTopRow(bar_->GetPosition()); });
    // This control draws no rows, as Paint does that on the inspector itself. It gives the
    // splitter a left-aligned neighbour to resize, and passes its presses on.
    names_ = new vcl::TGraphicControl(this);
    names_->SetBounds(0, kTabHeight + 2, GetWidth() / 2 - kSplitWidth, 100);
    names_->SetParent(this);
    names_->SetAlign(vcl::alLeft);
    names_->OnMouseDown = vcl::TMouseEvent::FromFunction(
        [this](vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int x, int y) {
            // The press arrives in the column's own coordinates; adding its Left and Top turns it
            // into the inspector coordinates that Click expects.
            if (button == vcl::mbLeft) Click(x + names_->GetLeft(), y + names_->GetTop());
        });
    split_ = new vcl::TSplitter(this);
    split_->SetBounds(names_->GetWidth(), kTabHeight + 2, kSplitWidth, 100);
    split_->SetParent(this);
    split_->SetAlign(vcl::alLeft);
    split_->SetMinSize(40);
    // The rows follow the new column at once.
    split_->OnMoved = vcl::TNotifyEvent::FromFunction([this](vcl::TObject*) {
        // An open editor still stands at the old column edge, so it is closed rather than moved.
        // What was typed and not entered is dropped.
        CloseEditor();
        Invalidate();
    });
    EditLines = [this](const std::string& title, std::vector<std::string>& lines) {
        // The qualified name calls the free function; a plain EditLines would find the member
        // being assigned here.
        return designer::EditLines(vcl::GetParentForm(this), title, lines);
    };
    ChooseFile = [this](const std::string& title, const std::string& current) {
        vcl::TOpenDialog dialog(vcl::GetParentForm(this));
        dialog.SetTitle(title);
        dialog.SetFilter("All files|*");
        if (!current.empty()) dialog.SetFileName(current);
        // A cancelled dialog gives an empty string, which the browse button's handler takes as no
        // change.
        return dialog.Execute() ? dialog.GetFileName() : std::string();
    };
}

// With several components selected, only the first is shown and changed. Null when nothing is
// selected, which the callers test for.
vcl::TComponent* TInspector::Target() const {
    const auto& sel = design_.Selection();
    return sel.empty() ? nullptr : sel.front();
}

void TInspector::ShowEvents(bool events) {
    // Choosing the tab already in front does nothing, so an open editor there survives.
    if (events == events_) return;
    events_ = events;
    Refresh();
}

// Appends a row for each property of the object and calls itself for open nested objects. The
// prefix carries the dotted path down, while depth only sets the indent and decides whether the
// tab filter applies.
void TInspector::AddRows(vcl::TObject& object, const std::string& prefix, int depth) {
    const vcl::TClassInfo* info = vcl::classes::Of(object);
    if (!info) return;
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    for (const vcl::TPropInfo* p : info->Properties()) {
        const bool event = p->kind == vcl::TPropKind::Method;
        // The split between the two tabs is made at the top level only. Nested objects are reached
        // from a property row, so whatever they publish, methods included, is listed under
        // Properties.
        if (event != events_ && depth == 0) continue;
        Row r;
        // The name is the full path that SetProperty and openRows_ use, such as Items.Strings; the
        // label is the last part alone, indented two spaces per level.
        r.name = prefix + p->name;
        r.label = indent + p->name;
        r.prop = p;
        if (p->kind == vcl::TPropKind::Persistent) {
            r.opens = true;
            // Open rows are remembered by name, not by component, so a row stays open through
            // Refresh and is open too for the next component with a property of that name.
            r.open = openRows_.count(r.name) > 0;
            r.value = "(" + p->typeName + ")";
            // A list of lines (TStrings) shows its count and opens the
            // lines' dialog.
            const vcl::TPropInfo* strings = p->persistentClass ? p->persistentClass->FindProperty("Strings") : nullptr;
            if (vcl::TPersistent* inner = p->getPersistent(object);
                inner && strings && strings->kind == vcl::TPropKind::StringList) {
                // A non-empty path here makes Edit show the lines dialog and makes Commit write to
                // this path instead of the row's own name. The row can still be opened like other
                // nested objects.
                r.lines = r.name + ".Strings";
                r.value = LinesText(strings->getStrings(*inner).size());
            }
            // The row goes in before the recursion so that it stands above its children.
            rows_.push_back(r);
            if (r.open)
                if (vcl::TPersistent* inner = p->getPersistent(object)) AddRows(*inner, r.name + ".", depth + 1);
            continue;
        }
        if (p->kind == vcl::TPropKind::String)
            r.value = p->getString(object);
        else if (p->kind == vcl::TPropKind::StringList) {
            r.value = LinesText(p->getStrings(object).size());
            r.lines = r.name;
        }
        else
            r.value = p->ValueText(object);
        if (p->kind == vcl::TPropKind::Set) {
            r.opens = true;
            r.open = openRows_.count(r.name) > 0;
            rows_.push_back(r);
            // A closed set is a single row with the whole value; an open one is followed by a True
            // or False row for each member.
            if (!r.open) continue;
            const long long bits = p->getOrdinal(object);
            for (int m = 0; m < static_cast<int>(p->enumInfo->names.size()); ++m) {
                Row member;
                // Member rows share the set's name and differ by the member index, which is why
                // Find skips rows that have one.
                member.name = r.name;
                member.label = indent + "  " + p->enumInfo->names[static_cast<std::size_t>(m)];
                // Member m is bit m of the ordinal: with bits 5, members 0 and 2 show True and
                // member 1 shows False.
                member.value = (bits >> m) & 1 ? "True" : "False";
                member.prop = p;
                member.member = m;
                rows_.push_back(member);
            }
            continue;
        }
        rows_.push_back(r);
    }
}

// Rebuilds every row from the component now selected. The editor has to close first, because
// edited_ is an index into the rows about to be cleared.
void TInspector::Refresh() {
    CloseEditor();
    rows_.clear();
    vcl::TComponent* c = Target();
    // Another component starts at its first row, while the same one keeps its scroll position, for
    // instance after a Commit.
    if (c != shown_) top_ = 0;
    shown_ = c;
    if (c) AddRows(*c, "", 0);
    // Fewer rows may be left after a row was closed: with top_ at 12 and 10 rows remaining it
    // becomes 9, and with no rows 0.
    top_ = std::min(top_, std::max(0, static_cast<int>(rows_.size()) - 1));
    UpdateBar();
    Invalidate();
}

// Gives the index of the row with this full name, or -1 when it is absent, on the other tab or
// inside a closed row.
int TInspector::Find(const std::string& name) const {
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
        if (rows_[static_cast<std::size_t>(i)].name == name && rows_[static_cast<std::size_t>(i)].member < 0) return i;
    return -1;
}

// The values a row can be picked from. An empty list means there is nothing to pick, and Edit then
// opens the row in some other way.
std::vector<std::string> TInspector::Choices(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
    const Row& r = rows_[static_cast<std::size_t>(row)];
    if (r.member >= 0) return {"False", "True"};
    if (!r.prop) return {};
    switch (r.prop->kind) {
        case vcl::TPropKind::Boolean: return {"False", "True"};
        case vcl::TPropKind::Enumeration: return r.prop->enumInfo->names;
        case vcl::TPropKind::Component: {
            // This entry stands for an empty reference; Commit turns it into nil. The other
            // entries are component names, with the target itself left out.
            std::vector<std::string> out{"(none)"};
            for (vcl::TComponent* c : Candidates(design_.Form(), *r.prop, Target())) out.push_back(c->GetName());
            return out;
        }
        default: return {};
    }
}

// Turns the shown or typed text into form-file text and gives it to the design. True means the
// value was taken and the rows were rebuilt; on false a refused value leaves its message in error_
// and the editor open.
bool TInspector::Commit(int row, const std::string& text) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
    // A copy, not a reference: SetProperty tells listeners of the change, and if one of them
    // refreshes the inspector, rows_ is rebuilt while the row's name is still needed.
    const Row r = rows_[static_cast<std::size_t>(row)];
    vcl::TComponent* c = Target();
    if (!c || !r.prop) return false;
    std::string value = text;
    try {
        switch (r.prop->kind) {
            // The row shows the bare text, so the quotes are added only here. List rows arrive
            // already formatted by ListText and pass through unchanged.
            case vcl::TPropKind::String: value = Quoted(text); break;
            case vcl::TPropKind::Component:
                // Clearing the field has the same effect as choosing the empty entry.
                if (text == "(none)" || text.empty()) value = "nil";
                break;
            case vcl::TPropKind::Set:
                if (r.member >= 0) {
                    // One member switched; written back as the form file
                    // writes sets.
                    long long bits = r.prop->getOrdinal(*c);
                    if (text == "True")
                        bits |= 1ll << r.member;
                    else
                        bits &= ~(1ll << r.member);
                    // Names are separated by a comma and a space, with none before the first; a
                    // set without members is written as [].
                    std::string set = "[";
                    for (int m = 0; m < static_cast<int>(r.prop->enumInfo->names.size()); ++m)
                        if ((bits >> m) & 1) set += (set.size() > 1 ? ", " : "") + r.prop->enumInfo->names[static_cast<std::size_t>(m)];
                    value = set + "]";
                }
                break;
            case vcl::TPropKind::Method:
                if (text.empty()) {
                    value = "nil";
                } else {
                    // The form's class gets a method of that name.
                    AddMethod(*vcl::classes::Of(design_.Form()), text, *r.prop);
                }
                break;
            default: break;
        }
        design_.SetProperty(*c, r.lines.empty() ? r.name : r.lines, value);
    } catch (const std::exception& e) {
        // The row's path goes in front of the message. Paint shows it under the last row until a
        // later Commit succeeds.
        error_ = r.name + ": " + vcl::ExceptionText(e);
        if (Failed) Failed(error_);
        Invalidate();
        return false;
    }
    error_.clear();
    // This closes the editor and replaces every row, so callers must not use the editor or a row
    // reference after a successful Commit.
    Refresh();
    if (Done) Done();
    return true;
}

void TInspector::Toggle(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size()) || !rows_[static_cast<std::size_t>(row)].opens) return;
    const std::string& name = rows_[static_cast<std::size_t>(row)].name;
    // erase returns how many names it removed; 0 means the row was closed, so it is opened
    // instead. The name refers into rows_ and is valid only until Refresh.
    if (!openRows_.erase(name)) openRows_.insert(name);
    Refresh();
}

// True for rows with a fixed set of values: booleans, enumerations and set members. References to
// components have choices too, but drop down as a menu instead.
bool TInspector::Cycles(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
    const Row& r = rows_[static_cast<std::size_t>(row)];
    if (!r.prop || !r.lines.empty()) return false;
    return r.member >= 0 || r.prop->kind == vcl::TPropKind::Boolean || r.prop->kind == vcl::TPropKind::Enumeration;
}

// Commits the value after the present one, going from the last back to the first: False, True,
// False. A value not among the choices leads to the first.
bool TInspector::Cycle(int row) {
    if (!Cycles(row)) return false;
    const std::vector<std::string> choices = Choices(row);
    if (choices.empty()) return false;
    const std::string& value = rows_[static_cast<std::size_t>(row)].value;
    auto it = std::find(choices.begin(), choices.end(), value);
    const std::string next = it == choices.end() || it + 1 == choices.end() ? choices.front() : *(it + 1);
    CloseEditor();
    return Commit(row, next);
}

vcl::TRect TInspector::TabRect(bool events) const {
    // Integer division leaves the odd pixel to the right tab: a width of 257 gives 128 and 129.
    const int half = GetWidth() / 2;
    return events ? vcl::TRect{half, 0, GetWidth(), kTabHeight} : vcl::TRect{0, 0, half, kTabHeight};
}

vcl::TRect TInspector::AdjustedClientRect() const {
    vcl::TRect r = ClientRect();
    // Keeps the aligned children below the tabs. The minimum stops the rectangle from turning
    // inside out when the inspector is lower than the tabs.
    r.Top = std::min(r.Bottom, kTabHeight + 2);
    return r;
}

int TInspector::ValueLeft() const { return split_->GetLeft() + split_->GetWidth(); }

// A hidden scroll bar gives its width to the rows.
int TInspector::RowsRight() const { return bar_->GetVisible() ? bar_->GetLeft() : GetWidth(); }

// Counts whole rows only and is at least 1, so the page size and page step never become zero or
// negative in a very low window.
int TInspector::VisibleRows() const { return std::max(1, (GetHeight() - kTabHeight - 2) / kRow); }

void TInspector::UpdateBar() {
    // The last row may come up to the top: a value's error shows under it.
    const int rows = static_cast<int>(rows_.size());
    bar_->SetMax(std::max(0, rows - 1));
    bar_->SetPageSize(std::min(std::max(1, rows), VisibleRows()));
    bar_->SetLargeChange(std::max(1, VisibleRows() - 1));
    bar_->SetSmallChange(1);
    if (bar_->GetPosition() != top_) bar_->SetPosition(top_);
}

void TInspector::ChildrenChanged(vcl::TControl* child) {
    vcl::TCustomControl::ChildrenChanged(child);
    // A change to the names column moves the value column, and an open editor would be left at the
    // old place. A null child is ruled out first, since it would equal names_ while that is still
    // null.
    if (!child || child != names_) return;
    CloseEditor();
    Invalidate();
}

void TInspector::Resize() {
    vcl::TCustomControl::Resize();
    // The constructor sets the inspector's bounds before it creates the bar, so a resize can
    // arrive while there is none.
    if (bar_) UpdateBar();
}

void TInspector::SetTopRow(int row) {
    // With no rows the upper limit is -1, and the outer maximum brings the result back to 0.
    row = std::max(0, std::min(row, static_cast<int>(rows_.size()) - 1));
    if (row == top_) return;
    // The editor has a fixed position and does not move with the rows, so it would end up over
    // another one.
    CloseEditor();
    top_ = row;
    UpdateBar();
    Invalidate();
}

bool TInspector::DoMouseWheel(vcl::TShiftState shift, int wheelDelta, vcl::TPoint mousePos) {
    if (vcl::TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
    // One notch of 120 scrolls three rows, and turning away from the user goes up. The division
    // comes first and is in whole numbers, so 240 gives six rows and 60 gives none.
    SetTopRow(top_ - wheelDelta / 120 * 3);
    return true;
}

vcl::TRect TInspector::RowRect(int row) const {
    // Row top_ lies directly below the tabs. The index is not checked: Paint passes the row count
    // to find the place after the last row.
    const int top = kTabHeight + 2 + (row - top_) * kRow;
    return vcl::TRect{0, top, RowsRight(), top + kRow};
}

void TInspector::CloseEditor() {
    // Set before anything else, so that button handlers and a posted cycle message, which compare
    // their row with edited_, no longer match.
    edited_ = -1;
    if (drop_) {
        drop_->Hide();
        retired_.push_back(drop_);
        drop_ = nullptr;
    }
    if (browse_) {
        browse_->Hide();
        // Hidden but not deleted, as this may run inside the button's own click: choosing a file
        // commits, and the commit closes the editor.
        retired_.push_back(browse_);
        browse_ = nullptr;
    }
    if (editor_) {
        // It may be the editor whose key handler runs now: it is deleted
        // when the next edit starts. A press on it that ended the edit (a
        // double click's second) lets go of the pointer with it.
        if (editor_->GetMouseCapture()) editor_->SetMouseCapture(false);
        editor_->Hide();
        retired_.push_back(editor_);
        editor_ = nullptr;
    }
}

// Opens a row in the way its kind asks for: lines in a dialog, nested objects and sets by showing
// their rows, component references as a menu, and the rest in an edit field over the value.
void TInspector::Edit(int row) {
    CloseEditor();
    for (vcl::TControl* e : retired_) delete e;
    retired_.clear();
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    const Row& r = rows_[static_cast<std::size_t>(row)];
    if (!r.lines.empty()) {
        // A list of lines is edited in a dialog of its own.
        vcl::TComponent* c = Target();
        if (!c) return;
        std::vector<std::string> lines = LinesOf(*c, r.lines);
        // The dialog works on a local copy of the lines, so cancelling it changes nothing and only
        // reports Done.
        if (EditLines && EditLines(c->GetName() + "." + r.name, lines)) Commit(row, ListText(lines));
        else if (Done) Done();
        return;
    }
    if (r.opens && r.prop && r.prop->kind == vcl::TPropKind::Persistent) return Toggle(row);
    const vcl::TRect rr = RowRect(row);
    // Only component references have choices without cycling, so they get the menu straight away
    // and no edit field.
    if (!Choices(row).empty() && !Cycles(row)) return OpenChoices(row);
    if (r.opens) return Toggle(row);
    editor_ = new vcl::TEdit(nullptr);
    editor_->SetParent(this);
    const bool file = r.prop && IsFileName(*r.prop) && r.member < 0;
    const bool choice = Cycles(row);
    // A file name or a fixed choice gives up a square of one row's height at the right for its
    // button; the field keeps at least 8 pixels.
    const int button = file || choice ? kRow : 0;
    editor_->SetBounds(ValueLeft(), rr.Top, std::max(8, RowsRight() - ValueLeft() - button), kRow);
    if (choice) {
        // The value's choices drop down from a button beside it.
        drop_ = new vcl::TButton(nullptr);
        drop_->SetParent(this);
        drop_->SetCaption("v");
        drop_->SetTabStop(false);
        drop_->SetBounds(RowsRight() - kRow, rr.Top, kRow, kRow);
        drop_->OnClick = vcl::TNotifyEvent::FromFunction([this, row](vcl::TObject*) {
            if (row == edited_) OpenChoices(row);
        });
        // The press that opened the editor and one on it soon after are a
        // double click: the editor took the value's place under the
        // pointer between the two.
        editor_->OnMouseDown = vcl::TMouseEvent::FromFunction(
            [this, row](vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int x, int y) {
                if (button != vcl::mbLeft || row != edited_ || !editor_) return;
                // The press is relative to the editor, while press_ is in inspector coordinates,
                // so the editor's position is added before the two are compared.
                const vcl::TPoint p{x + editor_->GetLeft(), y + editor_->GetTop()};
                const auto since = std::chrono::steady_clock::now() - pressWhen_;
                if (since <= std::chrono::milliseconds(win::GetDoubleClickTime()) && Near(p, press_)) {
                    // Forgets the first press, so that a third quick one is not paired with it as
                    // well.
                    pressWhen_ = {};
                    // After the editor's own handling of the press.
                    win::PostMessage(GetHandle(), kCycleLater, static_cast<win::WPARAM>(row));
                }
            });
    }
    if (file) {
        browse_ = new vcl::TButton(nullptr);
        browse_->SetParent(this);
        browse_->SetCaption("...");
        browse_->SetTabStop(false);
        browse_->SetBounds(RowsRight() - kRow, rr.Top, kRow, kRow);
        browse_->OnClick = vcl::TNotifyEvent::FromFunction([this, row](vcl::TObject*) {
            vcl::TComponent* c = Target();
            if (!c || !ChooseFile || row != edited_) return;
            const std::string chosen = ChooseFile(c->GetName() + "." + rows_[static_cast<std::size_t>(row)].name,
                                                  rows_[static_cast<std::size_t>(row)].value);
            if (!chosen.empty()) Commit(row, chosen);
            else if (editor_) editor_->SetFocus();
        });
    }
    editor_->SetText(r.value);
    editor_->SelectAll();
    // From here on the handlers above see their row as the one being edited.
    edited_ = row;
    editor_->OnKeyDown = vcl::TKeyEvent::FromFunction([this](vcl::TObject*, win::WORD& key, vcl::TShiftState shift) {
        if (Cycles(edited_) && (key == win::VK_UP || key == win::VK_DOWN || key == kF4)) {
            // Up and Down step through the choices, Alt+Down and F4 drop
            // them down; Enter sets the one shown.
            const int row = edited_;
            if (key == kF4 || shift.Contains(vcl::ssAlt)) {
                key = 0;
                OpenChoices(row);
                return;
            }
            const std::vector<std::string> choices = Choices(row);
            auto it = std::find(choices.begin(), choices.end(), editor_->GetText());
            const std::size_t n = choices.size();
            // Text that is not one of the choices goes to the first, whichever arrow was pressed.
            // Otherwise the step wraps round: of three choices, Up from index 0 gives (0 + 3 - 1)
            // % 3 = 2, and adding n keeps the unsigned index from going below zero.
            std::size_t at = it == choices.end() ? 0 : static_cast<std::size_t>(it - choices.begin());
            if (it != choices.end()) at = key == win::VK_DOWN ? (at + 1) % n : (at + n - 1) % n;
            key = 0;
            // Only the text in the field changes; the component keeps its value until Enter.
            editor_->SetText(choices[at]);
            editor_->SelectAll();
            return;
        }
        if (key == win::VK_RETURN) {
            // Clearing the key marks it as used, so the edit field does not act on it as well.
            key = 0;
            const int row = edited_;
            // Row and text are copied out first, because a successful Commit resets edited_ and
            // retires the editor.
            const std::string typed = editor_->GetText();
            // The editor stays, with the error shown, when the value is
            // refused.
            if (!Commit(row, typed)) return;
        } else if (key == win::VK_ESCAPE) {
            key = 0;
            CloseEditor();
            Invalidate();
            if (Done) Done();
        }
    });
    editor_->SetFocus();
}

void TInspector::OpenChoices(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    const std::vector<std::string> choices = Choices(row);
    if (choices.empty()) return;
    // The last menu is kept until another one is needed, since its item's handler may still be
    // running when Commit returns.
    delete menu_;
    menu_ = new vcl::TPopupMenu(this);
    for (const std::string& choice : choices) {
        auto* item = new vcl::TMenuItem(menu_);
        item->SetCaption(choice);
        // The choice is captured by value, as the list it comes from is gone once this method
        // returns.
        item->OnClick = vcl::TNotifyEvent::FromFunction([this, row, choice](vcl::TObject*) { Commit(row, choice); });
        menu_->Add(item);
    }
    // The menu opens under the row at the value column; Popup is given screen coordinates, hence
    // the conversion.
    win::POINT p{ValueLeft(), RowRect(row).Bottom};
    win::ClientToScreen(GetHandle(), &p);
    menu_->Popup(p.x, p.y);
}

void TInspector::Dispatch(vcl::TMessage& m) {
    if (m.Msg == kCycleLater) {
        // The message arrives later, and by then the editor may have closed or moved to another
        // row; it counts only for the row still being edited.
        if (static_cast<int>(m.WParam) == edited_) Cycle(edited_);
        return;
    }
    if (m.Msg != vcl::CM_DIALOGCHAR) {
        vcl::TCustomControl::Dispatch(m);
        return;
    }
    // The result stays 0 when the letter belongs to neither tab, and 1 says that it was used here.
    m.Result = 0;
    for (bool ev : {false, true})
        if (vcl::IsAccel(static_cast<win::WORD>(m.WParam), TabCaption(ev))) {
            ShowEvents(ev);
            m.Result = 1;
        }
}

void TInspector::Paint() {
    vcl::TCanvas& c = Canvas();
    c.Brush().SetColor(vcl::clWhite);
    c.FillRect(ClientRect());
    for (bool ev : {false, true}) {
        const vcl::TRect t = TabRect(ev);
        c.Brush().SetColor(ev == events_ ? vcl::clWhite : vcl::clBtnFace);
        c.Pen().SetColor(vcl::clGray);
        c.Rectangle(t);
        // Text is drawn with a clear brush so that it leaves the tab's colour behind it.
        c.Brush().SetStyle(vcl::bsClear);
        vcl::DrawAccelText(c, vcl::TRect{t.Left + 8, t.Top + 3, t.Right, t.Bottom}, TabCaption(ev),
                           win::DT_LEFT | win::DT_TOP | win::DT_SINGLELINE);
    }
    c.Font().SetColor(vcl::clBlack);
    for (int i = top_; i < static_cast<int>(rows_.size()); ++i) {
        const Row& r = rows_[static_cast<std::size_t>(i)];
        const vcl::TRect rr = RowRect(i);
        c.Pen().SetColor(vcl::clSilver);
        c.MoveTo(0, rr.Bottom - 1);
        c.LineTo(rr.Right, rr.Bottom - 1);
        c.Brush().SetStyle(vcl::bsClear);
        // Every label has two characters in front, a sign for rows that open and blanks for
        // others, so the names line up. The rectangle ends at the splitter and above the
        // separating line, so long names are cut there.
        c.TextRect(vcl::TRect{0, rr.Top, split_->GetLeft(), rr.Bottom - 1}, 4, rr.Top + 2,
                   (r.opens ? (r.open ? "- " : "+ ") : "  ") + r.label);
        c.TextRect(vcl::TRect{ValueLeft(), rr.Top, rr.Right, rr.Bottom - 1}, ValueLeft() + 3, rr.Top + 2, r.value);
    }
    if (!error_.empty()) {
        // The message takes the space of two rows, 4 pixels below the last one, and scrolls with
        // them.
        const int top = RowRect(static_cast<int>(rows_.size())).Top + 4;
        c.Font().SetColor(vcl::clMaroon);
        c.TextRect(vcl::TRect{0, top, RowsRight(), top + 2 * kRow}, 4, top, error_);
        c.Font().SetColor(vcl::clBlack);
    }
}

void TInspector::MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) {
    vcl::TCustomControl::MouseDown(button, shift, x, y);
    if (button != vcl::mbLeft) return;
    if (shift.Contains(vcl::ssDouble) && x >= ValueLeft()) {
        for (int i = top_; i < static_cast<int>(rows_.size()); ++i)
            if (vcl::PtInRect(RowRect(i), vcl::TPoint{x, y}) && Cycles(i)) {
                Cycle(i);
                return;
            }
    }
    // Kept before Click runs, because Click may put an editor under the pointer, and that editor
    // compares its first press with this place and time to recognise a double click.
    press_ = vcl::TPoint{x, y};
    pressWhen_ = std::chrono::steady_clock::now();
    Click(x, y);
}

void TInspector::Click(int x, int y) {
    const vcl::TPoint p{x, y};
    for (bool ev : {false, true})
        if (vcl::PtInRect(TabRect(ev), p)) return ShowEvents(ev);
    // Starts at top_, as the rows scrolled off above have rectangles that overlap the tabs.
    for (int i = top_; i < static_cast<int>(rows_.size()); ++i) {
        if (!vcl::PtInRect(RowRect(i), p)) continue;
        // A press on the name opens or closes the row, while one on the value goes to Edit. For a
        // list of lines this makes the difference between showing its properties and opening its
        // dialog.
        if (x < ValueLeft() && rows_[static_cast<std::size_t>(i)].opens) return Toggle(i);
        return Edit(i);
    }
}

}  // namespace designer
