// The editor of a list of lines.
#include "apps/designer/StringsDialog.h"

#include "platform/vcl/Button.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/ListBox.h"

namespace designer {

// The form has no owner, so whoever creates it must destroy it; the window given is only its popup
// parent. The controls are owned by the form and go with it.
TStringsDialog::TStringsDialog(const std::string& title, const std::vector<std::string>& lines, vcl::TForm* owner)
    : vcl::TForm(nullptr) {
    SetCaption(title);
    SetPopupParent(owner);
    SetBounds(0, 0, 400, 320);
    list_ = new vcl::TListBox(this);
    list_->SetParent(this);
    list_->SetBounds(8, 8, 384, 200);
    list_->Items().SetItems(lines);
    list_->OnClick = vcl::TNotifyEvent::FromFunction([this](vcl::TObject*) {
        if (const int i = list_->GetItemIndex(); i >= 0) text_->SetText(list_->Items().Get(i));
    });
    text_ = new vcl::TEdit(this);
    text_->SetParent(this);
    text_->SetBounds(8, 216, 384, 24);
    text_->OnKeyDown = vcl::TKeyEvent::FromFunction([this](vcl::TObject*, win::WORD& key, vcl::TShiftState) {
        if (key != win::VK_RETURN) return;
        // Zeroing the key marks Enter as handled, so nothing after this handler acts on it.
        key = 0;
        Add();
    });
    auto button = [this](const char* caption, int x, int y, vcl::TModalResult result) {
        auto* b = new vcl::TButton(this);
        b->SetParent(this);
        b->SetBounds(x, y, 88, 28);
        b->SetCaption(caption);
        b->SetModalResult(result);
        return b;
    };
    // mrNone keeps the dialog open after a click; the results of OK and Cancel end ShowModal.
    add_ = button("&Add", 8, 248, vcl::mrNone);
    replace_ = button("Re&place", 104, 248, vcl::mrNone);
    remove_ = button("&Remove", 200, 248, vcl::mrNone);
    add_->OnClick = vcl::TNotifyEvent::FromFunction([this](vcl::TObject*) { Add(); });
    replace_->OnClick = vcl::TNotifyEvent::FromFunction([this](vcl::TObject*) { Replace(); });
    remove_->OnClick = vcl::TNotifyEvent::FromFunction([this](vcl::TObject*) { Remove(); });
    ok_ = button("OK", 208, 284, vcl::mrOk);
    vcl::TButton* cancel = button("Cancel", 304, 284, vcl::mrCancel);
    cancel->SetCancel(true);
    SetActiveControl(text_);
}

std::vector<std::string> TStringsDialog::Lines() const { return list_->Items().Items(); }

void TStringsDialog::Add() {
    const int at = list_->GetItemIndex() >= 0 ? list_->GetItemIndex() + 1 : list_->Items().Count();
    list_->Items().Insert(at, text_->GetText());
    list_->SetItemIndex(at);
    text_->SetText("");
    text_->SetFocus();
}

void TStringsDialog::Replace() {
    // With no line selected nothing is replaced, and the text stays for Add.
    if (const int i = list_->GetItemIndex(); i >= 0) list_->Items().Put(i, text_->GetText());
    text_->SetFocus();
}

void TStringsDialog::Remove() {
    const int i = list_->GetItemIndex();
    if (i < 0) return;
    list_->Items().Delete(i);
    list_->SetItemIndex(std::min(i, list_->Items().Count() - 1));
    text_->SetFocus();
}

bool EditLines(vcl::TForm* owner, const std::string& title, std::vector<std::string>& lines) {
    TStringsDialog dialog(title, lines, owner);
    if (dialog.ShowModal() != vcl::mrOk) return false;
    // The caller's lines are written only here, so they stay as they were on any result but OK.
    lines = dialog.Lines();
    return true;
}

}  // namespace designer
