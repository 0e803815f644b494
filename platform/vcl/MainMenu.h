// A form's menu bar: a row of titles along the top of the form, each with
// a popup menu of its items that opens below the title. A click on a title
// opens its menu; Alt with a title's accelerator letter opens it from
// anywhere on the form; the shortcut of any item runs from anywhere on the
// form, as those of the form's popup menu do (TForm::IsShortCut asks both).
// The menus are TPopupMenus of the bar's own, so their items behave as a
// popup menu's: pointer, keys, accelerators, a press elsewhere to close.
#pragma once

#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forward.h"
#include "platform/vcl/Menus.h"

namespace vcl {

class TMainMenu : public TCustomControl {
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;
    std::string ClassName() const override { return "TMainMenu"; }

    // Puts the bar along the top of `form`, which then runs its shortcuts.
    void SetForm(TForm* form);

    // A new title at the end (its accelerator marked with '&') and the
    // menu it opens, which the bar owns.
    TPopupMenu* AddMenu(const std::string& caption);
    int Count() const { return static_cast<int>(titles_.size()); }
    const std::string& Caption(int index) const { return titles_[static_cast<std::size_t>(index)].caption; }
    TPopupMenu* Menu(int index) const { return titles_[static_cast<std::size_t>(index)].menu; }
    // A title's rectangle on the bar.
    TRect TitleRect(int index);
    // Opens a title's menu under it; the title whose menu is open (-1: none).
    void OpenMenu(int index);
    int OpenIndex() const;

    // Runs the enabled item of any menu whose shortcut this is, or opens the
    // menu whose title's accelerator Alt+key is; false when neither.
    bool IsShortCut(win::WORD key, TShiftState shift);

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    struct Title {
        std::string caption;
        TPopupMenu* menu;
    };
    std::vector<Title> titles_;
};

}  // namespace vcl
