// The open dialog: its form, the folder listing behind it, and the two
// small controls it needs of its own (a list of rows and a push button).
#include "platform/vcl/Dialogs.h"

#include <fnmatch.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/vcl/Edit.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Window.h"

namespace vcl {

namespace fs = std::filesystem;

namespace {

constexpr int kMargin = 8;
constexpr int kRowGap = 6;
constexpr int kLabelWidth = 80;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 25;
constexpr int kEditHeight = 23;

// One row of a list: its text, a second text drawn after it in grey, and
// what it stands for.
struct Row {
    enum Kind { Parent, Folder, File, Note };
    std::string text;
    std::string extra;
    Kind kind = File;
};

void Sunken(TCanvas& c, TRect& r) {
    auto frame = [&](TColor dark, TColor light) {
        c.Pen().SetColor(dark);
        c.MoveTo(r.Left, r.Bottom - 1);
        c.LineTo(r.Left, r.Top);
        c.LineTo(r.Right, r.Top);
        c.Pen().SetColor(light);
        c.MoveTo(r.Right - 1, r.Top + 1);
        c.LineTo(r.Right - 1, r.Bottom - 1);
        c.LineTo(r.Left, r.Bottom - 1);
        InflateRect(&r, -1, -1);
    };
    frame(clBtnShadow, clBtnHighlight);
    frame(cl3DDkShadow, cl3DLight);
}

}  // namespace

// A framed list of rows, one of them selected: Up/Down/Home/End/PageUp/
// PageDown and the pointer select, the wheel scrolls, a double click or
// Enter chooses.
class TDialogList : public TCustomControl {
public:
    explicit TDialogList(TComponent* owner) : TCustomControl(owner) {
        SetColor(clWindow);
        SetTabStop(true);
    }
    std::string ClassName() const override { return "TDialogList"; }

    void SetRows(std::vector<Row> rows) {
        rows_ = std::move(rows);
        index_ = rows_.empty() ? -1 : 0;
        top_ = 0;
        Invalidate();
    }
    const std::vector<Row>& Rows() const { return rows_; }
    int GetItemIndex() const { return index_; }
    void SetItemIndex(int index) {
        index = rows_.empty() ? -1 : std::clamp(index, 0, static_cast<int>(rows_.size()) - 1);
        if (index == index_) return;
        index_ = index;
        if (index_ >= 0) {
            if (index_ < top_) top_ = index_;
            if (index_ >= top_ + Visible()) top_ = index_ - Visible() + 1;
        }
        Invalidate();
        if (OnSelect) OnSelect(this);
    }
    int RowHeight() { return std::max(Canvas().TextHeight("Wg"), 1) + 2; }
    // Rows that fit.
    int Visible() { return std::max((GetHeight() - 4) / RowHeight(), 1); }
    // The row at a point of the list, or -1.
    int RowAt(int y) {
        const int i = top_ + (y - 2) / RowHeight();
        return y >= 2 && i < static_cast<int>(rows_.size()) ? i : -1;
    }

    TNotifyEvent OnSelect;  // the selected row changed
    TNotifyEvent OnChoose;  // double click or Enter

protected:
    void Dispatch(TMessage& m) override {
        switch (m.Msg) {
            case win::WM_GETDLGCODE: m.Result = win::DLGC_WANTARROWS; break;
            case win::WM_MOUSEWHEEL: {
                const int notches = win::GET_WHEEL_DELTA_WPARAM(m.WParam) / win::WHEEL_DELTA;
                const int most = std::max(static_cast<int>(rows_.size()) - Visible(), 0);
                top_ = std::clamp(top_ - 3 * notches, 0, most);
                Invalidate();
                m.Result = 0;
                break;
            }
            case win::WM_SETFOCUS:
            case win::WM_KILLFOCUS:
                Invalidate();
                TCustomControl::Dispatch(m);
                break;
            default: TCustomControl::Dispatch(m); break;
        }
    }
    void KeyDown(win::WORD& key, TShiftState shift) override {
        TCustomControl::KeyDown(key, shift);
        const int page = std::max(Visible() - 1, 1);
        switch (key) {
            case win::VK_UP: SetItemIndex(index_ - 1); break;
            case win::VK_DOWN: SetItemIndex(index_ + 1); break;
            case win::VK_HOME: SetItemIndex(0); break;
            case win::VK_END: SetItemIndex(static_cast<int>(rows_.size()) - 1); break;
            case win::VK_PRIOR: SetItemIndex(index_ - page); break;
            case win::VK_NEXT: SetItemIndex(index_ + page); break;
            case win::VK_RETURN:
                if (index_ >= 0 && OnChoose) {
                    key = 0;
                    OnChoose(this);
                }
                break;
            default: break;
        }
    }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
        if (button == mbLeft) {
            if (CanFocus() && !Focused()) SetFocus();
            const int i = RowAt(y);
            if (i >= 0) SetItemIndex(i);
            if (shift.Contains(ssDouble) && i >= 0 && i == index_ && OnChoose) OnChoose(this);
        }
        TCustomControl::MouseDown(button, shift, x, y);
    }
    void Paint() override {
        TCanvas& c = Canvas();
        TRect r = ClientRect();
        Sunken(c, r);
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(GetColor());
        c.FillRect(r);
        const int h = RowHeight();
        for (int i = top_, y = r.Top; i < static_cast<int>(rows_.size()) && y < r.Bottom; ++i, y += h) {
            const Row& row = rows_[static_cast<std::size_t>(i)];
            const TRect rowRect{r.Left, y, r.Right, std::min(y + h, r.Bottom)};
            const bool lit = i == index_ && Focused();
            if (i == index_) {
                c.Brush().SetColor(lit ? clHighlight : clBtnFace);
                c.FillRect(rowRect);
            }
            int x = rowRect.Left + 3;
            if (row.kind == Row::Folder || row.kind == Row::Parent) {
                // A folder: a small tabbed box before the name.
                const int fy = y + (h - 9) / 2;
                c.Brush().SetColor(clYellow);
                c.Pen().SetColor(clBlack);
                c.Rectangle(x, fy + 2, x + 12, fy + 10);
                c.Rectangle(x, fy, x + 5, fy + 3);
            }
            x += 16;
            c.Brush().SetStyle(bsClear);
            c.Font().SetColor(lit ? clHighlightText : row.kind == Row::Note ? clGrayText : clWindowText);
            c.TextRect(rowRect, x, y + 1, row.text);
            if (!row.extra.empty()) {
                c.Font().SetColor(lit ? clHighlightText : clGrayText);
                c.TextRect(rowRect, x + c.TextWidth(row.text) + 8, y + 1, row.extra);
            }
            c.Brush().SetStyle(bsSolid);
        }
    }

private:
    std::vector<Row> rows_;
    int index_ = -1;
    int top_ = 0;
};

// A push button: raised, sunken while the left button holds it over the
// button, a dotted mark while focused; Space or a click runs OnClick.
class TDialogButton : public TCustomControl {
public:
    explicit TDialogButton(TComponent* owner) : TCustomControl(owner) { SetTabStop(true); }
    std::string ClassName() const override { return "TDialogButton"; }

protected:
    void Dispatch(TMessage& m) override {
        if (m.Msg == win::WM_SETFOCUS || m.Msg == win::WM_KILLFOCUS) Invalidate();
        TCustomControl::Dispatch(m);
    }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
        if (button == mbLeft) {
            if (CanFocus() && !Focused()) SetFocus();
            pressed_ = true;
            Invalidate();
        }
        TCustomControl::MouseDown(button, shift, x, y);
    }
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override {
        if (button == mbLeft) {
            pressed_ = false;
            Invalidate();
        }
        TCustomControl::MouseUp(button, shift, x, y);  // Click, when released over the button
    }
    void KeyDown(win::WORD& key, TShiftState shift) override {
        TCustomControl::KeyDown(key, shift);
        if (key == win::VK_SPACE) Click();
    }
    void Paint() override {
        TCanvas& c = Canvas();
        TRect r = ClientRect();
        c.Brush().SetColor(clBtnFace);
        c.FillRect(r);
        auto frame = [&](TColor light, TColor dark) {
            c.Pen().SetColor(light);
            c.MoveTo(r.Left, r.Bottom - 1);
            c.LineTo(r.Left, r.Top);
            c.LineTo(r.Right - 1, r.Top);
            c.Pen().SetColor(dark);
            c.LineTo(r.Right - 1, r.Bottom - 1);
            c.LineTo(r.Left, r.Bottom - 1);
            InflateRect(&r, -1, -1);
        };
        if (pressed_) {
            frame(cl3DDkShadow, clBtnHighlight);
            frame(clBtnShadow, cl3DLight);
        } else {
            frame(clBtnHighlight, cl3DDkShadow);
            frame(cl3DLight, clBtnShadow);
        }
        c.Font().SetColor(GetEnabled() ? clBtnText : clGrayText);
        TRect text = r;
        if (pressed_) OffsetRect(&text, 1, 1);
        c.TextRect(text, GetCaption(), win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE);
        if (Focused()) {
            InflateRect(&r, -2, -2);
            win::DrawFocusRect(c.GetHandle(), r);
        }
    }

private:
    bool pressed_ = false;
};

// ---- the dialog's form ------------------------------------------------------

class TOpenDialogForm : public TForm {
public:
    TOpenDialogForm(TOpenDialog& dialog);
    std::string ClassName() const override { return "TOpenDialogForm"; }

    // Runs until the user chose (true) or cancelled.
    bool Run();
    std::string chosen;
    std::string Folder() const { return dir_.string(); }
    std::vector<std::string> RowTexts() const {
        std::vector<std::string> out;
        for (const Row& r : list_->Rows()) out.push_back(r.extra.empty() ? r.text : r.text + " " + r.extra);
        return out;
    }
    const std::string& Status() const { return status_; }
    int FilterIndex() const { return filter_->GetItemIndex() + 1; }

protected:
    void Paint() override;

private:
    void Layout();
    void Enter(const fs::path& dir);
    void Refill();
    void ChooseRow(TObject*);
    void RowSelected(TObject*);
    void FilterSelected(TObject*);
    void OpenClicked(TObject*);
    void CancelClicked(TObject*) { Finish(false); }
    void PathKey(TObject*, win::WORD& key, TShiftState);
    void AnyKey(TObject*, win::WORD& key, TShiftState);
    void Closing(TObject*, TCloseAction& action);
    // Opens what the file name field names.
    void OpenName(const std::string& name);
    void Finish(bool ok);
    bool Matches(const std::string& name) const;

    TOpenDialog& dialog_;
    TEdit* path_;
    TDialogList* list_;
    TEdit* name_;
    TDialogList* filter_;
    TDialogButton* open_;
    TDialogButton* cancel_;
    fs::path dir_;
    std::vector<std::pair<std::string, std::vector<std::string>>> filters_;
    std::vector<std::string> typedPattern_;  // a pattern typed in the name field
    std::string status_;                     // what went wrong last, shown at the bottom
    bool done_ = false;
    bool ok_ = false;
};

TOpenDialogForm::TOpenDialogForm(TOpenDialog& dialog) : TForm(nullptr), dialog_(dialog) {
    SetCaption(dialog.GetTitle().empty() ? "Open" : dialog.GetTitle());
    SetBounds(0, 0, 460, 360);
    path_ = new TEdit(this);
    path_->SetName("PathEdit");
    list_ = new TDialogList(this);
    list_->SetName("FileList");
    name_ = new TEdit(this);
    name_->SetName("FileNameEdit");
    filter_ = new TDialogList(this);
    filter_->SetName("FilterList");
    open_ = new TDialogButton(this);
    open_->SetName("OpenButton");
    open_->SetCaption("&Open");
    cancel_ = new TDialogButton(this);
    cancel_->SetName("CancelButton");
    cancel_->SetCaption("Cancel");
    for (TWinControl* c : std::initializer_list<TWinControl*>{path_, list_, name_, filter_, open_, cancel_}) {
        c->SetParent(this);
        c->OnKeyDown = TKeyEvent(this, &TOpenDialogForm::AnyKey);
    }
    path_->OnKeyDown = TKeyEvent(this, &TOpenDialogForm::PathKey);
    list_->OnChoose = TNotifyEvent(this, &TOpenDialogForm::ChooseRow);
    list_->OnSelect = TNotifyEvent(this, &TOpenDialogForm::RowSelected);
    filter_->OnSelect = TNotifyEvent(this, &TOpenDialogForm::FilterSelected);
    open_->OnClick = TNotifyEvent(this, &TOpenDialogForm::OpenClicked);
    cancel_->OnClick = TNotifyEvent(this, &TOpenDialogForm::CancelClicked);
    OnClose = TCloseEvent(this, &TOpenDialogForm::Closing);
    Layout();

    filters_ = TOpenDialog::ParseFilter(dialog.GetFilter());
    if (filters_.empty()) filters_.push_back({"All files", {"*"}});
    std::vector<Row> rows;
    for (const auto& [name, patterns] : filters_) {
        std::string joined;
        for (const std::string& p : patterns) joined += (joined.empty() ? "" : ";") + p;
        rows.push_back(Row{name, "(" + joined + ")", Row::File});
    }
    filter_->SetRows(std::move(rows));
    filter_->SetItemIndex(std::clamp(dialog.GetFilterIndex(), 1, static_cast<int>(filters_.size())) - 1);

    std::error_code ec;
    fs::path start = dialog.GetInitialDir();
    if (start.empty() && !dialog.GetFileName().empty()) {
        const fs::path file = dialog.GetFileName();
        start = file.parent_path();
        name_->SetText(file.filename().string());
    }
    if (start.empty()) start = fs::current_path(ec);
    Enter(fs::absolute(start, ec));
}

void TOpenDialogForm::Layout() {
    const int w = GetWidth(), h = GetHeight();
    const int fieldLeft = kMargin + kLabelWidth;
    const int fieldWidth = w - fieldLeft - kMargin;
    path_->SetBounds(fieldLeft, kMargin, fieldWidth, kEditHeight);
    const int bottom = h - kMargin - 16;  // the status line below the buttons' row
    const int filterHeight = 3 * (Canvas().TextHeight("Wg") + 2) + 4;
    const int filterTop = bottom - filterHeight;
    const int nameTop = filterTop - kRowGap - kEditHeight;
    const int listTop = kMargin + kEditHeight + kRowGap;
    list_->SetBounds(kMargin, listTop, w - 2 * kMargin, nameTop - kRowGap - listTop);
    const int fieldRight = w - 2 * kMargin - kButtonWidth;
    name_->SetBounds(fieldLeft, nameTop, fieldRight - fieldLeft, kEditHeight);
    filter_->SetBounds(fieldLeft, filterTop, fieldRight - fieldLeft, filterHeight);
    open_->SetBounds(w - kMargin - kButtonWidth, nameTop - 1, kButtonWidth, kButtonHeight);
    cancel_->SetBounds(w - kMargin - kButtonWidth, filterTop, kButtonWidth, kButtonHeight);
}

void TOpenDialogForm::Paint() {
    TCanvas& c = Canvas();
    c.Brush().SetColor(clBtnFace);
    c.FillRect(ClientRect());
    c.Font().SetColor(clWindowText);
    auto label = [&](const TControl* beside, const std::string& text) {
        c.TextRect(TRect{kMargin, beside->GetTop(), kMargin + kLabelWidth, beside->GetTop() + kEditHeight}, text,
                   win::DT_LEFT | win::DT_VCENTER | win::DT_SINGLELINE);
    };
    label(path_, "Look in:");
    label(name_, "File name:");
    label(filter_, "Files of type:");
    if (!status_.empty()) {
        c.Font().SetColor(clMaroon);
        c.TextRect(TRect{kMargin, GetHeight() - kMargin - 14, GetWidth() - kMargin, GetHeight() - kMargin}, status_,
                   win::DT_LEFT | win::DT_VCENTER | win::DT_SINGLELINE);
    }
}

bool TOpenDialogForm::Matches(const std::string& name) const {
    const std::vector<std::string>& patterns =
        !typedPattern_.empty() ? typedPattern_
                               : filters_[static_cast<std::size_t>(std::max(filter_->GetItemIndex(), 0))].second;
    for (const std::string& p : patterns)
        if (fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    return false;
}

void TOpenDialogForm::Enter(const fs::path& dir) {
    dir_ = dir.lexically_normal();
    if (dir_.has_filename() == false && dir_ != dir_.root_path()) dir_ = dir_.parent_path();
    path_->SetText(dir_.string());
    Refill();
}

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
            if (name.empty() || name[0] == '.') continue;
            std::error_code linkEc;
            const bool link = e.is_symlink(linkEc);
            std::error_code typeEc;
            const bool folder = e.is_directory(typeEc);  // follows links
            Row row{name, {}, folder ? Row::Folder : Row::File};
            if (link) {
                std::error_code readEc;
                const fs::path target = fs::read_symlink(e.path(), readEc);
                const bool broken = !fs::exists(e.path(), typeEc);
                row.extra = "-> " + target.string() + (broken ? " (missing)" : "");
            }
            if (folder) folders.push_back(std::move(row));
            else if (Matches(name)) files.push_back(std::move(row));
        }
    }
    auto byName = [](const Row& a, const Row& b) { return a.text < b.text; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    std::vector<Row> rows;
    if (dir_ != dir_.root_path()) rows.push_back(Row{"..", {}, Row::Parent});
    if (!failure.empty()) rows.push_back(Row{"Cannot read this folder: " + failure, {}, Row::Note});
    for (Row& r : folders) rows.push_back(std::move(r));
    for (Row& r : files) rows.push_back(std::move(r));
    list_->SetRows(std::move(rows));
}

void TOpenDialogForm::RowSelected(TObject*) {
    const int i = list_->GetItemIndex();
    if (i < 0) return;
    const Row& row = list_->Rows()[static_cast<std::size_t>(i)];
    if (row.kind == Row::File) name_->SetText(row.text);
}

void TOpenDialogForm::FilterSelected(TObject*) {
    typedPattern_.clear();
    Refill();
}

void TOpenDialogForm::ChooseRow(TObject*) {
    const int i = list_->GetItemIndex();
    if (i < 0) return;
    const Row row = list_->Rows()[static_cast<std::size_t>(i)];
    switch (row.kind) {
        case Row::Parent: Enter(dir_.parent_path()); break;
        case Row::Folder: Enter(dir_ / row.text); break;
        case Row::File: OpenName(row.text); break;
        case Row::Note: break;
    }
}

void TOpenDialogForm::OpenClicked(TObject*) {
    // Nothing typed: the folder selected in the list opens.
    if (name_->GetText().empty()) {
        const int i = list_->GetItemIndex();
        if (i >= 0 && list_->Rows()[static_cast<std::size_t>(i)].kind != Row::File) ChooseRow(list_);
        return;
    }
    OpenName(name_->GetText());
}

void TOpenDialogForm::OpenName(const std::string& name) {
    status_.clear();
    if (name.find_first_of("*?") != std::string::npos) {
        typedPattern_.clear();
        std::size_t start = 0;
        while (start <= name.size()) {
            const std::size_t end = std::min(name.find(';', start), name.size());
            if (end > start) typedPattern_.push_back(name.substr(start, end - start));
            start = end + 1;
        }
        Refill();
        Invalidate();
        return;
    }
    const fs::path p = fs::path(name).is_absolute() ? fs::path(name) : dir_ / name;
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
        name_->SetText("");
        Enter(p);
    } else if (fs::exists(p, ec)) {
        chosen = p.lexically_normal().string();
        Finish(true);
    } else {
        status_ = "There is no file " + p.string();
    }
    Invalidate();
}

void TOpenDialogForm::PathKey(TObject* sender, win::WORD& key, TShiftState shift) {
    if (key == win::VK_RETURN) {
        key = 0;
        status_.clear();
        Enter(fs::path(path_->GetText()));
        Invalidate();
        return;
    }
    AnyKey(sender, key, shift);
}

void TOpenDialogForm::AnyKey(TObject* sender, win::WORD& key, TShiftState) {
    if (key == win::VK_ESCAPE) {
        key = 0;
        Finish(false);
    } else if (key == win::VK_RETURN && sender != list_) {
        key = 0;
        if (sender == cancel_) Finish(false);
        else OpenClicked(sender);
    }
}

void TOpenDialogForm::Closing(TObject*, TCloseAction& action) {
    action = caHide;
    Finish(false);
}

void TOpenDialogForm::Finish(bool ok) {
    ok_ = ok;
    done_ = true;
}

bool TOpenDialogForm::Run() {
    done_ = false;
    const win::HWND previousFocus = win::GetFocus();
    // Over the window that had the focus.
    win::RECT r{0, 0, 0, 0};
    if (previousFocus) win::GetWindowRect(win::GetAncestorTop(previousFocus), &r);
    SetBounds(std::max(0, r.left + (r.Width() - GetWidth()) / 2), std::max(0, r.top + (r.Height() - GetHeight()) / 2),
              GetWidth(), GetHeight());
    std::vector<win::HWND> disabled;
    for (win::HWND h : win::GetTopLevelWindows()) {
        if (h == GetHandle() || !win::IsWindowVisible(h) || !win::IsWindowEnabled(h)) continue;
        win::EnableWindow(h, 0);
        disabled.push_back(h);
    }
    Show();
    Application()->Guard(this, [&] { name_->SetFocus(); });
    if (dialog_.OnShow) Application()->Guard(this, [&] { dialog_.OnShow(&dialog_); });
    while (!done_ && !Application()->GetTerminated()) Application()->HandleMessage();
    if (GetVisible()) Hide();
    for (win::HWND h : disabled)
        if (win::IsWindow(h)) win::EnableWindow(h, 1);
    if (previousFocus && win::IsWindow(previousFocus) && win::IsWindowVisible(previousFocus))
        win::SetFocus(previousFocus);
    return ok_;
}

// ---- TOpenDialog -----------------------------------------------------------

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

TOpenDialog::~TOpenDialog() {
    Destroying();
    delete form_;
}

TForm* TOpenDialog::DialogForm() const { return form_; }

std::string TOpenDialog::ShownFolder() const { return form_ ? form_->Folder() : std::string{}; }

std::vector<std::string> TOpenDialog::ShownRows() const {
    return form_ ? form_->RowTexts() : std::vector<std::string>{};
}

std::string TOpenDialog::ShownStatus() const { return form_ ? form_->Status() : std::string{}; }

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
    form_ = new TOpenDialogForm(*this);
    bool ok = false;
    try {
        ok = form_->Run();
    } catch (...) {
        delete form_;
        form_ = nullptr;
        throw;
    }
    if (ok) {
        fileName_ = form_->chosen;
        files_ = {fileName_};
        filterIndex_ = form_->FilterIndex();
    }
    delete form_;
    form_ = nullptr;
    if (OnClose) OnClose(this);
    return ok;
}

}  // namespace vcl
