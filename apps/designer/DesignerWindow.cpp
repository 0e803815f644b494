// The designer's main window: its parts, its commands and their keys.
#include "apps/designer/DesignerWindow.h"

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "apps/designer/Batch.h"
#include "apps/designer/DesignSurface.h"
#include "apps/designer/Inspector.h"
#include "apps/designer/PaletteBar.h"
#include "apps/designer/Question.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/MainMenu.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Package.h"
#include "platform/vcl/Palette.h"
#include "platform/vcl/ScrollBox.h"
#include "platform/vcl/Splitter.h"

namespace designer {

namespace {
// The inspector and the splitter beside it; the form area starts after.
constexpr int kInspectorWidth = 256;
constexpr int kSplitterWidth = 4;
// The surface's margin round the form, where the form's own handles go.
constexpr int kMargin = 16;
}

TDesignerWindow::TDesignerWindow(vcl::TComponent* owner) : vcl::TForm(owner) {
    SetKeyPreview(true);
    SetBounds(0, 0, 760, 520);
    // The menu bar first, along the top above the palette; its items hold
    // the commands, their shortcuts are the keys.
    menuBar_ = new vcl::TMainMenu(this);
    menuBar_->SetForm(this);
    const vcl::TShortCut ctrl = vcl::scCtrl;
    vcl::TPopupMenu* file = menuBar_->AddMenu("&File");
    AddCommand(file, "&New form", ctrl | 'N', [this] {
        if (MayDiscard()) NewForm();
    });
    AddCommand(file, "&Open...", ctrl | 'O', [this] {
        if (!MayDiscard()) return;
        if (const std::string path = AskFile(true); !path.empty()) OpenFile(path);
    });
    AddCommand(file, "&Save", ctrl | 'S', [this] { Save(); });
    AddCommand(file, "Save &As...", ctrl | vcl::scShift | 'S', [this] {
        if (const std::string path = AskFile(false); !path.empty()) SaveAs(path);
    });
    AddCommand(file, "-", 0, nullptr);
    AddCommand(file, "E&xit", 0, [this] { Close(); });
    vcl::TPopupMenu* edit = menuBar_->AddMenu("&Edit");
    AddCommand(edit, "&Undo", ctrl | 'Z', [this] { design_.Undo(); });
    AddCommand(edit, "&Redo", ctrl | 'Y', [this] { design_.Redo(); });
    AddCommand(edit, "-", 0, nullptr);
    AddCommand(edit, "Cu&t", ctrl | 'X', [this] { surface_->Cut(); });
    AddCommand(edit, "&Copy", ctrl | 'C', [this] { surface_->Copy(); });
    AddCommand(edit, "&Paste", ctrl | 'V', [this] { surface_->Paste(); });
    AddCommand(edit, "&Delete", win::VK_DELETE, [this] { design_.DeleteSelection(); });
    vcl::TPopupMenu* component = menuBar_->AddMenu("&Component");
    AddCommand(component, "Install &Package...", ctrl | 'P', [this] {
        vcl::TOpenDialog dialog(this);
        dialog.SetTitle("Install a package");
        dialog.SetFilter("Packages|*.so|All files|*");
        if (dialog.Execute()) InstallPackage(dialog.GetFileName());
    });
    vcl::TPopupMenu* run = menuBar_->AddMenu("&Run");
    AddCommand(run, "&Run", win::VK_F1 + 8, [this] { Run(); });
    palette_ = new TPaletteBar(this);
    palette_->SetParent(this);
    palette_->SetHeight(TPaletteBar::kTabHeight + TPaletteBar::kButton + 8);
    palette_->SetAlign(vcl::alTop);
    status_ = new vcl::TLabel(this);
    status_->SetParent(this);
    status_->SetAutoSize(false);
    status_->SetHeight(18);
    status_->SetAlign(vcl::alBottom);
    status_->SetCaption("");
    // Small enough for a laptop's screen, with every part still there.
    Constraints().MinWidth = 480;
    Constraints().MinHeight = 320;
    inspector_ = new TInspector(this, design_);
    inspector_->SetParent(this);
    inspector_->SetWidth(kInspectorWidth);
    inspector_->SetAlign(vcl::alLeft);
    split_ = new vcl::TSplitter(this);
    split_->SetParent(this);
    split_->SetBounds(kInspectorWidth, 0, kSplitterWidth, 100);
    split_->SetAlign(vcl::alLeft);
    split_->SetMinSize(120);
    inspector_->Failed = [this](const std::string& why) { ShowStatus(why); };
    // After an edit in the inspector the keys go back to the form.
    inspector_->Done = [this] { surface_->SetFocus(); };
    formArea_ = new vcl::TScrollBox(this);
    formArea_->SetParent(this);
    formArea_->SetBorderStyle(vcl::bsNone);
    formArea_->SetColor(vcl::TColor(0x808080));
    formArea_->SetAlign(vcl::alClient);
    surface_ = new TDesignSurface(this, design_);
    surface_->SetParent(formArea_);
    palette_->OnChoose = [this](const std::string& cls) {
        surface_->SetPending(cls);
        ShowStatus(cls.empty() ? "" : "Click the form to put a " + cls + " there");
    };
    palette_->OnDrop = [this](const std::string& cls, vcl::TPoint at) {
        surface_->DropAt(cls, palette_->GetHandle(), at);
    };
    surface_->Created = [this] {
        palette_->ClearChoice();
        ShowStatus("");
    };
    surface_->Failed = [this](const std::string& why) { ShowStatus(why); };
    design_.Changed = [this](bool structure) { DesignChanged(structure); };
    // The window and its children's exist before the surface takes the
    // form's window in: a child whose window is asked for first would get
    // two, one from its parent's creation and one of its own.
    HandleNeeded();
    design_.New();

    Ask = [this](const std::string& question) { return AskYesNoCancel(this, "Designer", question); };
    OnClose = vcl::TCloseEvent::FromFunction([this](vcl::TObject*, vcl::TCloseAction& action) {
        if (!MayDiscard()) action = vcl::caNone;
    });
}

// The window owns the item. A null `run`, as the "-" separators pass, leaves OnClick unset,
// because calling an empty std::function would throw.
void TDesignerWindow::AddCommand(vcl::TPopupMenu* menu, const std::string& caption, vcl::TShortCut shortCut,
                                 std::function<void()> run) {
    auto* item = new vcl::TMenuItem(this);
    item->SetCaption(caption);
    item->SetShortCut(shortCut);
    if (run) item->OnClick = vcl::TNotifyEvent::FromFunction([run](vcl::TObject*) { run(); });
    menu->Add(item);
}

// Returning false lets the key travel on to the focused editor instead of running the menu
// command. With the editor focused, Ctrl+C copies text there, while Ctrl+Z is not among these keys
// and still goes to the menu.
bool TDesignerWindow::IsShortCut(win::WORD key, vcl::TShiftState shift) {
    // In a line of text (the inspector's editor) the keys that cut, copy,
    // paste and delete are the line's own.
    const vcl::TShortCut s = vcl::ShortCut(key, shift);
    const bool textKey = s == (vcl::scCtrl | 'X') || s == (vcl::scCtrl | 'C') || s == (vcl::scCtrl | 'V') ||
                         s == win::VK_DELETE;
    if (textKey && inspector_->Editor() && inspector_->Editor()->Focused()) return false;
    return vcl::TForm::IsShortCut(key, shift);
}

// True means the caller may go on and drop the present form. An unchanged form asks nothing;
// answering yes counts only if Save succeeds, so a cancelled file dialog or a failed write keeps
// the form. Other answers, such as cancel, return false.
bool TDesignerWindow::MayDiscard() {
    if (!design_.Modified()) return true;
    switch (Ask("Save the changes to " + design_.Form().GetName() + "?")) {
        case vcl::mrYes: return Save();
        case vcl::mrNo: return true;
        default: return false;
    }
}

// Changed is cleared first, so that nothing the model reports during the teardown calls into
// children that are going away. Deleting run_ is harmless when no form is running, as it is null
// then.
TDesignerWindow::~TDesignerWindow() {
    design_.Changed = nullptr;
    delete run_;
    // The surface gives the form window back before the model deletes it.
    delete surface_;
}

std::string TDesignerWindow::Status() const { return status_->GetCaption(); }

void TDesignerWindow::ShowStatus(const std::string& text) { status_->SetCaption(text); }

void TDesignerWindow::DesignChanged(bool structure) {
    SetCaption(design_.Title());
    // The surface holds the whole form and a margin round it; the scroll
    // box shows what of it fits.
    const vcl::TRect e = surface_->Extent(kMargin);
    const int left = e.Left - formArea_->GetHorzPosition(), top = e.Top - formArea_->GetVertPosition();
    const int width = e.Right - e.Left, height = e.Bottom - e.Top;
    if (surface_->BoundsRect() != vcl::TRect{left, top, left + width, top + height})
        surface_->SetBounds(left, top, width, height);
    surface_->Refresh(structure);
    inspector_->Refresh();
}

// Does not ask about unsaved changes; the menu command calls MayDiscard first. The same holds for
// OpenFile.
bool TDesignerWindow::NewForm() {
    design_.New();
    ShowStatus("A new form");
    return true;
}

bool TDesignerWindow::OpenFile(const std::string& path) {
    try {
        design_.Open(path);
    } catch (const std::exception& e) {
        ShowStatus(std::string("Cannot open ") + path + ": " + vcl::ExceptionText(e));
        return false;
    }
    ShowStatus("Opened " + path);
    return true;
}

// A form without a file name asks for one. An empty answer means the dialog was cancelled and
// gives false without calling SaveAs, which MayDiscard relies on.
bool TDesignerWindow::Save() {
    if (design_.FileName().empty()) {
        const std::string path = AskFile(false);
        return !path.empty() && SaveAs(path);
    }
    return SaveAs(design_.FileName());
}

bool TDesignerWindow::SaveAs(const std::string& path) {
    try {
        design_.SaveAs(path);
    } catch (const std::exception& e) {
        ShowStatus(std::string("Cannot save ") + path + ": " + vcl::ExceptionText(e));
        return false;
    }
    ShowStatus("Saved " + path);
    return true;
}

bool TDesignerWindow::InstallPackage(const std::string& path) {
    win::HINSTANCE pkg{};
    try {
        pkg = vcl::LoadPackage(path);
        vcl::RegisterPackage(pkg);
    } catch (const std::exception& e) {
        // Nothing of a package that failed stays registered.
        if (pkg) vcl::UnloadPackage(pkg);
        ShowStatus("Cannot install the package " + path + ": " + vcl::ExceptionText(e));
        return false;
    }
    palette_->Reload();
    ShowStatus("Installed the package " + path);
    return true;
}

bool TDesignerWindow::Run() {
    try {
        // The form runs from its text, as a program reads its form file.
        vcl::TComponent* root = vcl::ReadFormText(design_.Text());
        auto* form = dynamic_cast<vcl::TForm*>(root);
        if (!form) {
            delete root;
            throw vcl::Exception("the form did not read as a form");
        }
        delete run_;
        run_ = form;
        run_->FreeNotification(this);
        run_->Show();
    } catch (const std::exception& e) {
        ShowStatus(std::string("Cannot run the form: ") + vcl::ExceptionText(e));
        return false;
    }
    ShowStatus("Running " + design_.Form().GetName());
    return true;
}

// Forgets the running form when it goes, whoever deleted it. Otherwise the next Run or the
// destructor would delete it a second time.
void TDesignerWindow::Notification(vcl::TComponent* component, vcl::TOperation operation) {
    vcl::TForm::Notification(component, operation);
    if (operation == vcl::opRemove && component == run_) run_ = nullptr;
}

std::string TDesignerWindow::AskFile(bool mustExist) {
    // A new name to save under, the question before one that exists.
    vcl::TOpenDialog open(this);
    vcl::TSaveDialog save(this);
    vcl::TOpenDialog& dialog = mustExist ? open : save;
    dialog.SetTitle(mustExist ? "Open a form file" : "Save the form file as");
    dialog.SetFilter("Form files|*.txt|All files|*");
    dialog.SetDefaultExt("txt");
    if (!design_.FileName().empty()) dialog.SetFileName(design_.FileName());
    if (!dialog.Execute()) return {};
    return dialog.GetFileName();
}

}  // namespace designer
