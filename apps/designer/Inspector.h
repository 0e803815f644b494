// The object inspector: a two-column list of the published properties of
// the selected component (the first of several), in the registry's order,
// or of its events on the Events tab. A row's value is edited in place by
// the editor of its kind: a line of text for integers, strings and events
// (Enter sets it, Escape leaves it); a menu of member names for booleans
// and enumerations; a menu of the form's components whose class fits for
// references; a set opens into one row per member, each True or False
// (a click on the "+" or "-" before its name opens or closes it);
// an owned object (Constraints) opens into its own properties; a list of
// lines opens the lines' dialog (StringsDialog.h). A value the
// component refuses shows its error in the inspector and the old value
// stays. A double click on the value of a boolean, an enumeration or a
// set's member sets the next value, as choosing it does (one edit, undone
// as one). A bar on the right scrolls the rows; a splitter between the
// columns sets how wide the names are.
#pragma once

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"

namespace vcl {
class TButton;
class TEdit;
class TGraphicControl;
class TPopupMenu;
class TScrollBar;
class TSplitter;
struct TPropInfo;
}  // namespace vcl

namespace designer {

class FormDesign;

class TInspector : public vcl::TCustomControl {
public:
    static constexpr int kTabHeight = 20;
    static constexpr int kRow = 18;

    TInspector(vcl::TComponent* owner, FormDesign& design);
    std::string ClassName() const override { return "TInspector"; }

    // One row: a property (or a member of a set, or a property of an owned
    // object, given by its dotted name) and its value as text.
    struct Row {
        std::string name;   // as SetPropertyText takes it: "Constraints.MinWidth"
        std::string label;  // as shown, indented under what it opens from
        std::string value;  // as the form file writes it (strings unquoted)
        const vcl::TPropInfo* prop = nullptr;
        int member = -1;    // a set's member
        bool opens = false; // a set or an owned object
        bool open = false;
        // The list of lines that the row edits in the lines' dialog, as
        // SetPropertyText takes it ("Items.Strings" for a TStrings row).
        std::string lines;
    };
    // Shows the selection's rows again (after any change of the model).
    void Refresh();
    const std::vector<Row>& Rows() const { return rows_; }
    int Find(const std::string& name) const;
    bool EventsShown() const { return events_; }
    void ShowEvents(bool events);
    // The choices of a row edited by a menu (empty for one edited as text).
    std::vector<std::string> Choices(int row) const;
    // Sets a row's value from the text typed or chosen; false (with the
    // error kept for Error) when the component refused it.
    bool Commit(int row, const std::string& text);
    // Opens or closes a set or an owned object's row.
    void Toggle(int row);
    // Whether a double click on the row's value cycles it, and the cycle:
    // the value after the row's own among its choices, the first after the
    // last. False when the row has no such values or the value is refused.
    bool Cycles(int row) const;
    bool Cycle(int row);
    const std::string& Error() const { return error_; }
    // The editor shown, if any (for tests and the keys).
    vcl::TEdit* Editor() const { return editor_; }
    int EditedRow() const { return edited_; }
    // Starts the editor of the row, as a click on its value does.
    void Edit(int row);
    vcl::TRect RowRect(int row) const;
    // The first row shown; the wheel scrolls by three rows a notch, the
    // bar by a row an arrow and by what shows a page.
    int TopRow() const { return top_; }
    void SetTopRow(int row);
    // How many whole rows show.
    int VisibleRows() const;
    vcl::TScrollBar& ScrollBar() const { return *bar_; }
    vcl::TSplitter& ColumnSplitter() const { return *split_; }
    // Where the values' column starts.
    int ValueLeft() const;
    vcl::TRect TabRect(bool events) const;
    // Below the tabs: where the columns and the bar lie.
    vcl::TRect AdjustedClientRect() const override;

    // Edits a list of lines (a TStrings property) under a title: true with
    // the new lines for OK. The dialog unless replaced.
    std::function<bool(const std::string& title, std::vector<std::string>& lines)> EditLines;

    // Chooses a file for a file-name row's "..." button (beside its
    // editor), starting from the name it has: the open dialog unless
    // replaced; empty when cancelled.
    std::function<std::string(const std::string& title, const std::string& current)> ChooseFile;
    vcl::TButton* BrowseButton() const { return browse_; }
    // A boolean's, an enumeration's or a set member's editor has a button
    // beside it that drops its choices down (so do Alt+Down and F4); Up
    // and Down step through them, a double click on the value sets the
    // next one.
    vcl::TButton* DropButton() const { return drop_; }
    void OpenChoices(int row);

    std::function<void(const std::string&)> Failed;
    // Told when an edit ended (set or left with Escape).
    std::function<void()> Done;

protected:
    // Alt and a tab's letter (P, V) shows that tab.
    void Dispatch(vcl::TMessage& message) override;
    void Paint() override;
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    bool DoMouseWheel(vcl::TShiftState shift, int wheelDelta, vcl::TPoint mousePos) override;

private:
    vcl::TComponent* Target() const;
    void AddRows(vcl::TObject& object, const std::string& prefix, int depth);
    void CloseEditor();
    // The right end of the rows, left of the bar.
    int RowsRight() const;
    void UpdateBar();
    void Click(int x, int y);
    void Resize() override;
    // The names' column resized: every row moves its value.
    void ChildrenChanged(vcl::TControl* child) override;

    FormDesign& design_;
    std::vector<Row> rows_;
    std::set<std::string> openRows_;
    bool events_ = false;
    std::string error_;
    vcl::TEdit* editor_ = nullptr;
    vcl::TButton* browse_ = nullptr;
    vcl::TButton* drop_ = nullptr;
    std::vector<vcl::TControl*> retired_;
    vcl::TPopupMenu* menu_ = nullptr;
    // The names' column (it paints nothing: the inspector draws the rows;
    // it holds the width the splitter beside it sets), the splitter and
    // the bar.
    vcl::TGraphicControl* names_ = nullptr;
    vcl::TSplitter* split_ = nullptr;
    vcl::TScrollBar* bar_ = nullptr;
    int edited_ = -1;
    int top_ = 0;
    // Where and when the last press on the rows was: a press on the
    // editor it opened, soon after, makes a double click with it.
    vcl::TPoint press_;
    std::chrono::steady_clock::time_point pressWhen_;
    vcl::TComponent* shown_ = nullptr;  // whose rows are shown (only compared)
};

// A string as a form file writes it: quoted, quotes doubled.
std::string Quoted(const std::string& text);
// A list of lines as a form file's value: ('one' 'two').
std::string ListText(const std::vector<std::string>& lines);

}  // namespace designer
