// The inspector's editor of a list of lines (a TStrings property): the
// lines in a list, a line of text under it, and buttons: Add puts the text
// in as a new line after the selected one (at the end when none is
// selected; Enter in the text does the same), Replace puts it in place of
// the selected line, Remove takes the selected line out; a click on a line
// puts it in the text. OK keeps the lines, Cancel (or closing) drops them.
#pragma once

#include <string>
#include <vector>

#include "platform/vcl/Forms.h"

namespace vcl {
class TButton;
class TEdit;
class TListBox;
}  // namespace vcl

namespace designer {

class TStringsDialog : public vcl::TForm {
public:
    TStringsDialog(const std::string& title, const std::vector<std::string>& lines, vcl::TForm* owner = nullptr);
    std::string ClassName() const override { return "TStringsDialog"; }

    std::vector<std::string> Lines() const;
    vcl::TListBox& List() const { return *list_; }
    vcl::TEdit& Text() const { return *text_; }
    vcl::TButton& AddButton() const { return *add_; }
    vcl::TButton& ReplaceButton() const { return *replace_; }
    vcl::TButton& RemoveButton() const { return *remove_; }
    vcl::TButton& OkButton() const { return *ok_; }

    void Add();
    void Replace();
    void Remove();

private:
    vcl::TListBox* list_ = nullptr;
    vcl::TEdit* text_ = nullptr;
    vcl::TButton* add_ = nullptr;
    vcl::TButton* replace_ = nullptr;
    vcl::TButton* remove_ = nullptr;
    vcl::TButton* ok_ = nullptr;
};

// Shows the dialog over `owner` until OK or Cancel; true with the edited
// lines in `lines` for OK.
bool EditLines(vcl::TForm* owner, const std::string& title, std::vector<std::string>& lines);

}  // namespace designer
