// The open and save dialogs: their form and the folder listing behind it;
// the question box.
#include "platform/vcl/Dialogs.h"

#include <fnmatch.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/vcl/Button.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/ListBox.h"
#include "platform/win/Window.h"

namespace vcl {

namespace fs = std::filesystem;

namespace {

constexpr int kMargin = 8;
constexpr int kRowGap = 6;
constexpr int kLabelGap = 8;  // between a label and its field
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 25;
constexpr int kEditHeight = 23;

// One row of the list: the name, where a link leads, and what it stands
// for.
struct Row {
    // Parent is the ".." row, and Note carries a message instead of an entry. ChooseRow switches
    // on this, so a new kind needs a case there.
    enum Kind { Parent, Folder, File, Note };
    // The bare name, without the slash that folders get in the list, so it can be joined to dir_
    // as it is.
    std::string text;
    std::string extra;
    Kind kind = File;
};

}  // namespace

// The folder path: Enter there goes to the folder typed, not to the
// dialog's Open button.
class TPathEdit : public TEdit {
public:
    using TEdit::TEdit;
    std::string ClassName() const override { return "TPathEdit"; }

protected:
    void Dispatch(TMessage& m) override {
        // The base class answers first and the flag is added to its result. Only a query about
        // Return gets it, so Tab and Escape keep their meaning in the form.
        TEdit::Dispatch(m);
        if (m.Msg == win::WM_GETDLGCODE && m.WParam == win::VK_RETURN) m.Result |= win::DLGC_WANTALLKEYS;
    }
};

// ---- the dialog's form ------------------------------------------------------

class TOpenDialogForm : public TForm {
public:
    // The form has no owner component: Execute deletes it, or the dialog's destructor does when no
    // Execute is running.
    TOpenDialogForm(TOpenDialog& dialog);
    std::string ClassName() const override { return "TOpenDialogForm"; }

    // Runs until the user chose (true) or cancelled.
    bool Run();
    // The full path picked. It is filled just before Finish(true) and stays empty on cancel, which
    // Run also checks.
    std::string chosen;
    std::string Folder() const { return dir_.string(); }
    const std::vector<std::string>& RowTexts() const { return list_->Items().Items(); }
    const std::string& Status() const { return status_->GetCaption(); }
    // Counts from 1, as the dialog's filter index does, while the list counts from 0.
    int FilterIndex() const { return filter_->GetItemIndex() + 1; }
    // The dialog is gone: the form cancels and touches it no more.
    void Orphan() {
        // Set before anything is closed, so that code resuming after a nested question already
        // sees that dialog_ must not be used.
        orphan_ = true;
        // A question it asked goes too.
        for (win::HWND h : win::GetTopLevelWindows())
            if (auto* f = dynamic_cast<TForm*>(TWinControl::FromHandle(h)); f && f->GetModal() && f->GetPopupParent() == this)
                f->Close();
        SetModalResult(mrCancel);
    }

private:
    void Layout();
    // Shows `dir`; a change of folder by the user refreshes the name.
    void Enter(const fs::path& dir, bool byUser = true);
    void Refill();
    void ChooseRow(TObject*);
    void RowSelected(TObject*);
    void FilterSelected(TObject*);
    void OpenClicked(TObject*);
    void PathKey(TObject*, win::WORD& key, TShiftState);
    void ListKey(TObject*, win::WORD& key, TShiftState);
    // Opens what the file name field names.
    void OpenName(const std::string& name);
    void Finish(bool ok);
    bool Matches(const std::string& name) const;
    const Row* SelectedRow() const;
    TLabel* NewLabel(const std::string& name, const std::string& caption, TWinControl* focus);
    // A name to save under: `p` as typed, with the default extension.
    void SaveName(fs::path p, const std::string& typed);

    // Valid only while orphan_ is false. Code that can run after a nested modal loop has to test
    // orphan_ before using it.
    TOpenDialog& dialog_;
    TLabel* pathLabel_;
    TPathEdit* path_;
    TListBox* list_;
    TLabel* nameLabel_;
    TEdit* name_;
    TLabel* filterLabel_;
    TListBox* filter_;
    TButton* open_;
    TButton* cancel_;
    TLabel* status_;  // what went wrong last
    fs::path dir_;
    // Row i belongs to list item i, so Refill has to rebuild both together.
    std::vector<Row> rows_;  // what the list's items stand for
    // Display name and patterns, one entry for each item of filter_ and in the same order. The
    // constructor makes sure there is at least one.
    std::vector<std::pair<std::string, std::vector<std::string>>> filters_;
    // While this is not empty it overrides the selected filter. Selecting a filter clears it.
    std::vector<std::string> typedPattern_;  // a pattern typed in the name field
    bool orphan_ = false;                    // the dialog was deleted
};

TLabel* TOpenDialogForm::NewLabel(const std::string& name, const std::string& caption, TWinControl* focus) {
    auto* l = new TLabel(this);
    l->SetName(name);
    l->SetParent(this);
    l->SetCaption(caption);
    l->SetTransparent(true);
    l->SetFocusControl(focus);
    return l;
}

// The order matters here: the controls exist before Layout measures them, and the filters are
// loaded and one is selected before Enter, because Enter lists the folder and Matches reads both.
TOpenDialogForm::TOpenDialogForm(TOpenDialog& dialog) : TForm(nullptr), dialog_(dialog) {
    const bool saving = dialog.Saving();
    SetCaption(!dialog.GetTitle().empty() ? dialog.GetTitle() : saving ? "Save As" : "Open");
    SetBounds(0, 0, 460, 360);
    // Over the form of the dialog's owner.
    for (TComponent* o = dialog.GetOwner(); o && !GetPopupParent(); o = o->GetOwner())
        if (auto* c = dynamic_cast<TControl*>(o)) SetPopupParent(GetParentForm(c));
    path_ = new TPathEdit(this);
    path_->SetName("PathEdit");
    list_ = new TListBox(this);
    list_->SetName("FileList");
    name_ = new TEdit(this);
    name_->SetName("FileNameEdit");
    filter_ = new TListBox(this);
    filter_->SetName("FilterList");
    pathLabel_ = NewLabel("PathLabel", saving ? "Save &in:" : "Look &in:", path_);
    nameLabel_ = NewLabel("FileNameLabel", "File &name:", name_);
    filterLabel_ = NewLabel("FilterLabel", saving ? "Save as &type:" : "Files of &type:", filter_);
    open_ = new TButton(this);
    open_->SetName("OpenButton");
    open_->SetCaption(saving ? "&Save" : "&Open");
    open_->SetDefault(true);
    cancel_ = new TButton(this);
    cancel_->SetName("CancelButton");
    cancel_->SetCaption("Cancel");
    cancel_->SetCancel(true);
    cancel_->SetModalResult(mrCancel);
    status_ = NewLabel("StatusLabel", "", nullptr);
    status_->SetShowAccelChar(false);  // it quotes file names
    status_->Font().SetColor(clMaroon);
    // Tab goes down the form, then to the buttons.
    int order = 0;
    // Tab order follows this list, from 0 for the path to 5 for Cancel.
    for (TWinControl* c : std::initializer_list<TWinControl*>{path_, list_, name_, filter_, open_, cancel_}) {
        c->SetParent(this);
        c->SetTabStop(true);
        c->SetTabOrder(order++);
    }
    path_->OnKeyDown = TKeyEvent(this, &TOpenDialogForm::PathKey);
    list_->OnDblClick = TNotifyEvent(this, &TOpenDialogForm::ChooseRow);
    list_->OnKeyDown = TKeyEvent(this, &TOpenDialogForm::ListKey);
    list_->OnClick = TNotifyEvent(this, &TOpenDialogForm::RowSelected);
    filter_->OnClick = TNotifyEvent(this, &TOpenDialogForm::FilterSelected);
    open_->OnClick = TNotifyEvent(this, &TOpenDialogForm::OpenClicked);
    OnShow = TNotifyEvent::FromFunction([this](TObject*) {
        if (!orphan_ && dialog_.OnShow) Application()->Guard(this, [&] { dialog_.OnShow(&dialog_); });
    });
    SetActiveControl(name_);
    Layout();

    filters_ = TOpenDialog::ParseFilter(dialog.GetFilter());
    // With no usable filter a catch-all is added. Matches indexes filters_ without a size check,
    // and the clamp below needs an upper bound of at least 1.
    if (filters_.empty()) filters_.push_back({"All files", {"*"}});
    std::vector<std::string> names;
    for (const auto& [name, patterns] : filters_) {
        std::string joined;
        for (const std::string& p : patterns) joined += (joined.empty() ? "" : ";") + p;
        names.push_back(name + " (" + joined + ")");
    }
    filter_->Items().SetItems(std::move(names));
    // The index is brought into range and then made zero-based. With three filters, 0 selects row
    // 0, 2 selects row 1 and 9 selects row 2.
    filter_->SetItemIndex(std::clamp(dialog.GetFilterIndex(), 1, static_cast<int>(filters_.size())) - 1);

    std::error_code ec;
    fs::path start = dialog.GetInitialDir();
    // The first start folder that is not empty wins: the initial folder, the folder of the preset
    // file name, the last folder used, the current directory. A preset name such as "a.txt" has no
    // folder part, so the search goes on, but the name still fills the field.
    if (start.empty() && !dialog.GetFileName().empty()) {
        const fs::path file = dialog.GetFileName();
        start = file.parent_path();
        name_->SetText(file.filename().string());
    }
    if (start.empty()) start = TOpenDialog::LastFolder();
    if (start.empty()) start = fs::current_path(ec);
    // Not a change by the user, so the name filled in above is kept.
    Enter(fs::absolute(start, ec), false);
}

// The top edge is worked out downwards and the rest upwards from the bottom; the list takes what
// is left between. At 460 by 360 the list starts at 8 + 23 + 6 = 37, and the filter ends at 360 -
// 8 - 16 = 336.
void TOpenDialogForm::Layout() {
    const int w = GetWidth(), h = GetHeight();
    // The fields start after the widest label.
    int labelWidth = 0;
    for (const TLabel* l : {pathLabel_, nameLabel_, filterLabel_}) labelWidth = std::max(labelWidth, l->GetWidth());
    const int fieldLeft = kMargin + labelWidth + kLabelGap;
    const int fieldWidth = w - fieldLeft - kMargin;
    path_->SetBounds(fieldLeft, kMargin, fieldWidth, kEditHeight);
    const int bottom = h - kMargin - 16;  // the status line below
    // Room for three filters at a time, plus 4 pixels.
    const int filterHeight = 3 * filter_->ItemHeight() + 4;
    const int filterTop = bottom - filterHeight;
    const int nameTop = filterTop - kRowGap - kEditHeight;
    const int listTop = kMargin + kEditHeight + kRowGap;
    list_->SetBounds(kMargin, listTop, w - 2 * kMargin, nameTop - kRowGap - listTop);
    // Leaves the button column free: at width 460 the name and filter fields end at 364 and the
    // buttons start at 372.
    const int fieldRight = w - 2 * kMargin - kButtonWidth;
    name_->SetBounds(fieldLeft, nameTop, fieldRight - fieldLeft, kEditHeight);
    filter_->SetBounds(fieldLeft, filterTop, fieldRight - fieldLeft, filterHeight);
    open_->SetBounds(w - kMargin - kButtonWidth, nameTop - 1, kButtonWidth, kButtonHeight);
    cancel_->SetBounds(w - kMargin - kButtonWidth, filterTop, kButtonWidth, kButtonHeight);
    // Moves a label to the left margin, 4 pixels below the top of its field, and keeps its size.
    // The fields must be placed first.
    auto beside = [](TLabel* l, const TControl* c) { l->SetBounds(kMargin, c->GetTop() + 4, l->GetWidth(), l->GetHeight()); };
    beside(pathLabel_, path_);
    beside(nameLabel_, name_);
    beside(filterLabel_, filter_);
    status_->SetBounds(kMargin, h - kMargin - 14, status_->GetWidth(), status_->GetHeight());
}

// One matching pattern is enough, and case is ignored: "*.txt" accepts "NOTES.TXT". Refill asks
// this for files only, so folders stay visible under any filter. An item index of -1 counts as the
// first filter.
bool TOpenDialogForm::Matches(const std::string& name) const {
    const std::vector<std::string>& patterns =
        !typedPattern_.empty() ? typedPattern_
                               : filters_[static_cast<std::size_t>(std::max(filter_->GetItemIndex(), 0))].second;
    for (const std::string& p : patterns)
        if (fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    return false;
}

void TOpenDialogForm::Enter(const fs::path& dir, bool byUser) {
    // Normalising removes "." and ".." but can leave a trailing slash, which gives an empty last
    // part. "/home/u/" is cut to "/home/u" so that parent_path goes up a real level; the root
    // stays as it is.
    dir_ = dir.lexically_normal();
    if (!dir_.has_filename() && dir_ != dir_.root_path()) dir_ = dir_.parent_path();
    path_->SetText(dir_.string());
    // A name to open belongs to the folder it was picked in; a name to
    // save under goes wherever the user takes it.
    if (byUser && !orphan_ && !dialog_.Saving()) name_->SetText("");
    Refill();
}

// Reads dir_ afresh and rebuilds rows_ and the list together. Errors come back as codes, not
// exceptions, and a folder that cannot be opened still gets its ".." row, so the user can leave
// it.
void TOpenDialogForm::Refill() {
    std::vector<Row> folders, files;
    std::error_code ec;
    fs::directory_iterator it(dir_, fs::directory_options::none, ec);
    std::string failure;
    if (ec) {
        failure = ec.message();
    } else {
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) {
                failure = ec.message();
                break;
            }
            const fs::directory_entry& e = *it;
            const std::string name = e.path().filename().string();
            // Names that start with a dot are left out, whatever the filter.
            if (name.empty() || name[0] == '.') continue;
            std::error_code linkEc, typeEc;
            const bool link = e.is_symlink(linkEc);
            // A link to a folder therefore counts as a folder and can be entered. A broken link is
            // not one, so it is listed as a file if its name matches.
            const bool folder = e.is_directory(typeEc);  // follows links
            Row row{name, {}, folder ? Row::Folder : Row::File};
            if (link) {
                std::error_code readEc;
                const fs::path target = fs::read_symlink(e.path(), readEc);
                // exists follows the link, so it tests the target and not the link itself.
                const bool broken = !fs::exists(e.path(), typeEc);
                row.extra = "-> " + target.string() + (broken ? " (missing)" : "");
            }
            if (folder) folders.push_back(std::move(row));
            else if (Matches(name)) files.push_back(std::move(row));
        }
    }
    // Compares bytes, so capitals come first: "Zoo" sorts before "apple".
    auto byName = [](const Row& a, const Row& b) { return a.text < b.text; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    rows_.clear();
    // The root has no parent to go to, so it gets no ".." row.
    if (dir_ != dir_.root_path()) rows_.push_back(Row{"..", {}, Row::Parent});
    if (!failure.empty()) rows_.push_back(Row{"Cannot read this folder: " + failure, {}, Row::Note});
    for (Row& r : folders) rows_.push_back(std::move(r));
    for (Row& r : files) rows_.push_back(std::move(r));
    // Folders end in a slash; a link says where it leads.
    std::vector<std::string> texts;
    for (const Row& r : rows_) {
        std::string t = r.text + (r.kind == Row::Folder ? "/" : "");
        if (!r.extra.empty()) t += " " + r.extra;
        texts.push_back(std::move(t));
    }
    list_->Items().SetItems(std::move(texts));
    list_->SetItemIndex(rows_.empty() ? -1 : 0);
    list_->SetTopIndex(0);
}

// The pointer leads into rows_ and is invalid after the next Refill. It is null when nothing is
// selected.
const Row* TOpenDialogForm::SelectedRow() const {
    const int i = list_->GetItemIndex();
    return i >= 0 && i < static_cast<int>(rows_.size()) ? &rows_[static_cast<std::size_t>(i)] : nullptr;
}

void TOpenDialogForm::RowSelected(TObject*) {
    // Only files fill the name field. Moving over folders leaves a typed name alone.
    if (const Row* row = SelectedRow(); row && row->kind == Row::File) name_->SetText(row->text);
}

void TOpenDialogForm::FilterSelected(TObject*) {
    // Matches prefers a typed pattern, so without this the chosen filter would have no effect.
    typedPattern_.clear();
    Refill();
}

void TOpenDialogForm::ChooseRow(TObject*) {
    const Row* selected = SelectedRow();
    if (!selected) return;
    const Row row = *selected;  // Enter refills the rows
    switch (row.kind) {
        case Row::Parent: Enter(dir_.parent_path()); break;
        case Row::Folder: Enter(dir_ / row.text); break;
        case Row::File: OpenName(row.text); break;
        case Row::Note: break;
    }
}

void TOpenDialogForm::OpenClicked(TObject*) {
    // From the list, or with nothing typed, the folder selected opens.
    const Row* row = SelectedRow();
    const bool folderRow = row && (row->kind == Row::Folder || row->kind == Row::Parent);
    // A name typed while the focus is elsewhere wins over a highlighted folder, which matters
    // because Refill always selects the first row, often "..".
    if (folderRow && (GetActiveControl() == list_ || name_->GetText().empty())) {
        ChooseRow(list_);
        return;
    }
    if (GetActiveControl() == list_ && row && row->kind == Row::Note) return;
    if (!name_->GetText().empty()) OpenName(name_->GetText());
}

// Cases are tried in order: a wildcard refilters the list, a folder is entered, a save goes to
// SaveName, and otherwise the file must exist. Anything else leaves a message in the status line
// and the dialog open.
void TOpenDialogForm::OpenName(const std::string& name) {
    if (orphan_) return;
    status_->SetCaption("");
    if (name.find_first_of("*?") != std::string::npos) {
        typedPattern_.clear();
        std::size_t start = 0;
        // Splits at semicolons and skips empty pieces. "*.cpp;*.h" gives "*.cpp" from 0 to 5, then
        // "*.h" from 6 to 9; start becomes 10, past the size, and the loop ends.
        while (start <= name.size()) {
            const std::size_t end = std::min(name.find(';', start), name.size());
            if (end > start) typedPattern_.push_back(name.substr(start, end - start));
            start = end + 1;
        }
        Refill();
        return;
    }
    const fs::path p = fs::path(name).is_absolute() ? fs::path(name) : dir_ / name;
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
        // Cleared here because Enter keeps the name when saving, and this name was a folder, not a
        // file to save.
        name_->SetText("");
        Enter(p);
    } else if (dialog_.Saving()) {
        SaveName(p, name);
    } else if (fs::path withExt = fs::path(p) += "." + dialog_.GetDefaultExt();
               !fs::exists(p, ec) && !dialog_.GetDefaultExt().empty() && !fs::path(name).has_extension() &&
               fs::is_regular_file(withExt, ec)) {
        // A name typed without its extension: the file with the default one.
        chosen = withExt.lexically_normal().string();
        Finish(true);
    } else if (fs::exists(p, ec)) {
        chosen = p.lexically_normal().string();
        Finish(true);
    } else {
        status_->SetCaption("There is no file " + p.string());
    }
}

void TOpenDialogForm::SaveName(fs::path p, const std::string& typed) {
    // Added before the checks, so they and the replace question see the final name. With "txt" as
    // default, "report" becomes "report.txt" and "report.old" stays.
    if (!dialog_.GetDefaultExt().empty() && !fs::path(typed).has_extension()) p += "." + dialog_.GetDefaultExt();
    p = p.lexically_normal();
    std::error_code ec;
    if (!fs::is_directory(p.parent_path(), ec)) {
        status_->SetCaption("There is no folder " + p.parent_path().string());
        return;
    }
    const fs::file_status st = fs::status(p, ec);
    // Tested again after OpenName, since the added extension can turn the name into that of a
    // folder.
    if (fs::is_directory(st)) {
        name_->SetText("");
        Enter(p);
        return;
    }
    // Things such as devices and sockets exist but are not regular files, so they are refused
    // before any question is asked.
    if (fs::exists(st) && !fs::is_regular_file(st)) {
        status_->SetCaption(p.string() + " is not a file that can be replaced");
        return;
    }
    // The question runs its own modal loop, in which the dialog can be deleted. That is why
    // orphan_ is tested afterwards and dialog_ is not used again.
    if (fs::exists(st) && !dialog_.ConfirmReplace(p.string())) return;
    if (orphan_) return;  // gone while it asked
    chosen = p.string();
    Finish(true);
}

void TOpenDialogForm::PathKey(TObject*, win::WORD& key, TShiftState) {
    if (key != win::VK_RETURN) return;
    // A key set to zero counts as handled in the VCL, so Return does nothing further.
    key = 0;
    status_->SetCaption("");
    Enter(fs::path(path_->GetText()));
}

// Backspace in the list goes up a folder.
void TOpenDialogForm::ListKey(TObject*, win::WORD& key, TShiftState) {
    if (key != win::VK_BACK || dir_ == dir_.root_path()) return;
    key = 0;
    Enter(dir_.parent_path());
}

void TOpenDialogForm::Finish(bool ok) { SetModalResult(ok ? mrOk : mrCancel); }

// The Cancel button (Escape) and closing end the loop with mrCancel.
bool TOpenDialogForm::Run() { return ShowModal() == mrOk && !chosen.empty(); }

// ---- TOpenDialog -----------------------------------------------------------

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

namespace {

// One value shared by all the dialogs of the program, created on first use and kept in memory
// only.
std::string& ProgramLastFolder() {
    static std::string folder;
    return folder;
}

}  // namespace

std::string TOpenDialog::LastFolder() { return ProgramLastFolder(); }

void TOpenDialog::SetLastFolder(const std::string& folder) { ProgramLastFolder() = folder; }

void TOpenDialog::SetDefaultExt(const std::string& ext) {
    // One leading dot is dropped, since the form adds its own: ".txt" and "txt" both end up as
    // "txt".
    defaultExt_ = !ext.empty() && ext.front() == '.' ? ext.substr(1) : ext;
}

TOpenDialog::~TOpenDialog() {
    Destroying();
    // Deleted while Execute runs (from a handler of something else): the
    // form is let go and ends its loop; Execute deletes it.
    if (alive_) {
        *alive_ = false;
        form_->Orphan();
    } else {
        delete form_;
    }
}

TForm* TOpenDialog::DialogForm() const { return form_; }

// Like the other Shown methods, gives an empty result unless the form is up.
std::string TOpenDialog::ShownFolder() const { return form_ ? form_->Folder() : std::string{}; }

std::vector<std::string> TOpenDialog::ShownRows() const {
    return form_ ? form_->RowTexts() : std::vector<std::string>{};
}

std::string TOpenDialog::ShownStatus() const { return form_ ? form_->Status() : std::string{}; }

// The text alternates names and masks: "Text|*.txt; *.md|All|*" gives Text with "*.txt" and
// "*.md", then All with "*". A last name without masks serves as its own mask. Pairs with no name
// or no pattern are dropped, so a trailing bar adds nothing.
std::vector<std::pair<std::string, std::vector<std::string>>> TOpenDialog::ParseFilter(const std::string& filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= filter.size() && !filter.empty()) {
        const std::size_t end = std::min(filter.find('|', start), filter.size());
        parts.push_back(filter.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        const std::string& name = parts[i];
        const std::string masks = i + 1 < parts.size() ? parts[i + 1] : name;
        std::vector<std::string> patterns;
        std::size_t s = 0;
        while (s <= masks.size()) {
            const std::size_t e = std::min(masks.find(';', s), masks.size());
            std::string p = masks.substr(s, e - s);
            // Trims spaces at both ends. A piece made only of spaces becomes empty and is skipped.
            p.erase(0, p.find_first_not_of(' '));
            p.erase(p.find_last_not_of(' ') + 1);
            if (!p.empty()) patterns.push_back(p);
            s = e + 1;
        }
        if (!name.empty() && !patterns.empty()) out.emplace_back(name, std::move(patterns));
    }
    return out;
}

bool TOpenDialog::Execute() {
    if (form_) return false;  // already up
    TOpenDialogForm* form = form_ = new TOpenDialogForm(*this);
    // Lives on the stack because the dialog may be deleted during Run. Afterwards this flag and
    // the local `form` are the only way to tell and to clean up without touching members.
    bool alive = true;
    alive_ = &alive;
    bool ok = false;
    try {
        ok = form->Run();
    } catch (...) {
        // The members are reset only if the dialog still exists; the form is deleted either way
        // before the exception goes on.
        if (alive) form_ = nullptr, alive_ = nullptr;
        delete form;
        throw;
    }
    // The dialog is gone, so no member may be used from here: no result is stored and OnClose is
    // not called.
    if (!alive) {
        delete form;
        return false;
    }
    alive_ = nullptr;
    // After a cancel the earlier file name, filter index and last folder stay as they were.
    if (ok) {
        fileName_ = form_->chosen;
        files_ = {fileName_};
        filterIndex_ = form_->FilterIndex();
        SetLastFolder(fs::path(fileName_).parent_path().string());
    }
    // The form is deleted and form_ reset before OnClose, so a handler that calls Execute again is
    // not turned away by the test at the top.
    delete form_;
    form_ = nullptr;
    if (OnClose) OnClose(this);
    return ok;
}

// ---- TSaveDialog -------------------------------------------------------------

TSaveDialog::TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}

bool TSaveDialog::ConfirmReplace(const std::string& path) {
    if (!overwritePrompt_) return true;
    const std::string name = fs::path(path).filename().string();
    // The box gets the dialog's form as popup parent, which is how Orphan finds and closes it. Any
    // result but mrYes refuses the replacement.
    return MessageDlg(name + " already exists.\nDo you want to replace it?", {mbYes, mbNo}, DialogForm(),
                      "Confirm Save As") == mrYes;
}

// ---- MessageDlg --------------------------------------------------------------

TModalResult MessageDlg(const std::string& text, TMsgDlgButtons buttons, TForm* owner, const std::string& title) {
    constexpr int kBoxMargin = 16, kWidth = 88, kHeight = 28, kGap = 8;
    struct Kind {
        TMsgDlgBtn button;
        const char* name;
        const char* caption;
        TModalResult result;
    };
    // The table's order sets the order on screen, from left to right, whatever order the caller
    // used. The first button made is also the default and gets the focus.
    static const Kind kinds[] = {{mbYes, "YesButton", "&Yes", mrYes},
                                 {mbNo, "NoButton", "&No", mrNo},
                                 {mbOK, "OKButton", "OK", mrOk},
                                 {mbCancel, "CancelButton", "Cancel", mrCancel}};
    // An empty set becomes a single OK, as the code below needs a first button to focus.
    if (buttons.Empty()) buttons = {mbOK};
    TForm box(nullptr);
    box.SetName("MessageDlg");
    box.SetCaption(!title.empty() ? title : !Application()->GetTitle().empty() ? Application()->GetTitle() : "Question");
    box.SetPopupParent(owner);
    // One label a line: labels hold one line each.
    int y = kBoxMargin, textWidth = 0;
    std::size_t start = 0;
    // Runs at least once, so empty text still makes one label. The width is read after the caption
    // is set, since it feeds the width of the box.
    for (;;) {
        const std::size_t end = text.find('\n', start);
        auto* line = new TLabel(&box);
        line->SetParent(&box);
        line->SetShowAccelChar(false);
        line->SetTransparent(true);
        line->SetCaption(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        line->SetBounds(kBoxMargin, y, line->GetWidth(), line->GetHeight());
        textWidth = std::max(textWidth, line->GetWidth());
        // At least one pixel, so that y moves on even for a label without height.
        y += std::max(line->GetHeight(), 1);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::vector<TButton*> made;
    const bool hasCancel = buttons.Contains(mbCancel);
    for (const Kind& k : kinds) {
        if (!buttons.Contains(k.button)) continue;
        auto* b = new TButton(&box);
        b->SetName(k.name);
        b->SetParent(&box);
        b->SetCaption(k.caption);
        b->SetModalResult(k.result);
        b->SetTabOrder(static_cast<int>(made.size()));
        b->SetDefault(made.empty());
        // Escape presses Cancel if there is one, otherwise No. With only Yes or OK, no button is
        // marked for it.
        b->SetCancel(k.button == mbCancel || (!hasCancel && k.button == mbNo));
        made.push_back(b);
    }
    // Each button brings a gap and the last gap is taken off: two buttons need 2 * 96 - 8 = 184.
    const int rowWidth = static_cast<int>(made.size()) * (kWidth + kGap) - kGap;
    const int width = std::max({textWidth, rowWidth, 200}) + 2 * kBoxMargin;
    const int buttonsTop = y + kBoxMargin;
    box.SetBounds(0, 0, width, buttonsTop + kHeight + kBoxMargin);
    // Aligns the row to the right. With short text and two buttons the box is 200 + 32 = 232 wide,
    // so they start at 32 and 128 and end at 216, 16 from the edge.
    int x = width - kBoxMargin - rowWidth;
    for (TButton* b : made) {
        b->SetBounds(x, buttonsTop, kWidth, kHeight);
        x += kWidth + kGap;
    }
    box.SetActiveControl(made.front());
    return box.ShowModal();
}

}  // namespace vcl
