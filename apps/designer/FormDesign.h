// The form being designed: its component tree in design state, the file it
// came from, whether it changed since, and the selection. Every view of
// the designer (the surface, the palette's creations, the inspector, the
// saved file) works through this one model and hears of changes from it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Types.h"

namespace vcl {
class TComponent;
class TControl;
class TForm;
class TWinControl;
}  // namespace vcl

namespace designer {

// The grid that controls snap to when moved without Ctrl, in pixels.
inline constexpr int kGrid = 8;

class FormDesign {
public:
    FormDesign();
    ~FormDesign();
    FormDesign(const FormDesign&) = delete;
    FormDesign& operator=(const FormDesign&) = delete;

    // A new form of its own class, TForm1, called Form1, 400 x 300.
    void New();
    // Opens a form file; on failure the form in hand stays. Raises.
    void Open(const std::string& path);
    // The form from form-file text, as if opened from `path` (may be empty).
    void OpenText(const std::string& text, const std::string& path);
    // The form file as the form writer writes it. Raises when it would not
    // read back as the same form.
    std::string Text();
    // Saves to the file it came from (Save As when it has none); raises.
    void Save();
    void SaveAs(const std::string& path);

    vcl::TForm& Form() const { return *form_; }
    const std::string& FileName() const { return fileName_; }
    bool Modified() const { return modified_; }
    // "Name.txt - Designer", with a mark while unsaved.
    std::string Title() const;

    // Puts a new component of `className` on the form, named after its
    // class with the next free number, its Caption (when it has one) that
    // name. A control goes into the container that lies under `at` (form
    // coordinates), placed there on the grid and moved in as far as it
    // takes to lie wholly inside; it becomes the selection. Raises for an
    // unknown class.
    vcl::TComponent* Create(const std::string& className, vcl::TPoint at);

    // The deepest control under `at` (form coordinates; the form itself
    // when none), and the deepest one there that takes children.
    vcl::TControl* ControlAt(vcl::TPoint at) const;
    vcl::TWinControl* ContainerAt(vcl::TPoint at) const;
    // A control's bounds in form coordinates.
    vcl::TRect BoundsOnForm(const vcl::TControl& control) const;

    // Selection: a control of the form (or the form itself alone).
    const std::vector<vcl::TComponent*>& Selection() const { return selection_; }
    bool IsSelected(const vcl::TComponent* c) const;
    void Select(vcl::TComponent* c);        // the selection is `c` alone
    void ToggleSelected(vcl::TComponent* c);  // Shift+click
    // The controls of `container` that the rectangle (form coordinates)
    // touches; the container alone when none.
    void SelectInRect(vcl::TWinControl& container, vcl::TRect band);
    // The one selected control, or null.
    vcl::TControl* SingleControl() const;

    // Moves the selected controls by (dx, dy); with `snap` the first one
    // lands on the grid in that direction. The form itself never moves.
    void MoveSelection(int dx, int dy, bool snap);
    // Grows or shrinks the selected controls; says why when one kept its
    // size (empty when all changed).
    std::string ResizeSelection(int dw, int dh);
    // Selects the component after the one selected in the form's order
    // (before it with `back`), round from the last to the first.
    void SelectNext(bool back);
    // New bounds of one control (parent coordinates).
    void SetBounds(vcl::TControl& control, vcl::TRect bounds);
    // Where the icon of a component that is no control lies on the form
    // (its DesignInfo, which the form file keeps as Left and Top); one
    // never placed has none, and the surface lines it up along the top.
    static bool HasPlace(const vcl::TComponent& c);
    static vcl::TPoint PlaceOf(const vcl::TComponent& c);
    void SetPlace(vcl::TComponent& c, vcl::TPoint at);
    // Removes the selected components (never the form).
    void DeleteSelection();
    // Sets a published property from its form-file text (as the inspector
    // does); the component's refusal raises and the old value stays. A
    // renamed form's class follows its name (PlayerForm: TPlayerForm); a
    // renamed component whose Caption was its old name gets the new one.
    void SetProperty(vcl::TComponent& c, const std::string& property, const std::string& value);

    // The selected components (not the form) as form-file objects, one
    // after another, as the form writer writes them: what Copy puts on the
    // clipboard. Empty when only the form is selected.
    std::string SelectionText();
    // Puts the objects of such a text on the form: into the selected
    // container (a panel alone selected) or else onto the form, renamed
    // where a name is taken (and then a grid step further on), and selects
    // them. A reference in the text is to an object pasted with it (its
    // new name following), else to the form's component of that name;
    // one to neither is left empty, and its name is in the answer. Raises
    // for text that is no form objects; nothing is pasted then.
    std::vector<std::string> Paste(const std::string& objects);

    // Undo and redo: every edit (create, delete, move, resize, property)
    // first keeps the form as it was; undo brings that back, redo the
    // undone one. A new edit forgets what could be redone.
    void Checkpoint();
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    void Undo();
    void Redo();
    // While set, only the first edit checkpoints: a drag is one step, and
    // a press that moves nothing is none.
    void SetDragging(bool dragging) {
        dragging_ = dragging;
        dragKept_ = false;
    }

    // Told after every change: `structure` when components came or went or
    // the whole form was replaced.
    std::function<void(bool structure)> Changed;

private:
    // Whether a control is one of the form's components (not a part that
    // a component made for itself).
    bool OfTheForm(const vcl::TControl& c) const;
    void Replace(vcl::TForm* form, const std::string& path);
    void Touch(bool structure);
    // A form of a class the designer made up takes the class its name
    // gives it (Form1: TForm1), its methods going along.
    void FollowName();

    vcl::TForm* form_ = nullptr;
    std::string fileName_;
    bool modified_ = false;
    std::vector<vcl::TComponent*> selection_;

    // The form's text and the selected names at one point of its history.
    struct State {
        std::string text;
        std::vector<std::string> selected;
    };
    State Capture() const;
    void Restore(const State& state);
    std::vector<State> undo_, redo_;
    bool dragging_ = false;
    bool dragKept_ = false;  // the drag's step is kept
};

// Snaps `v` to the grid: down, or up when `up`.
int Snap(int v, bool up);

}  // namespace designer
