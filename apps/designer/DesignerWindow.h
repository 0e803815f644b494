// The designer's main window: the menu bar and the palette above, the
// object inspector on the left and the form surface beside it in a scroll
// box (a splitter between them sets the inspector's width), a status
// line at the bottom. Its commands are the items of the menu bar, whose
// shortcuts are the designer's keys: File (Ctrl+N new form, Ctrl+O open,
// Ctrl+S save, Ctrl+Shift+S save as, Exit), Edit (Ctrl+Z undo, Ctrl+Y
// redo, Ctrl+X cut, Ctrl+C copy, Ctrl+V paste, Delete), Component (Ctrl+P
// install a package), Run (F9). The title names the file, marked while
// unsaved; closing with unsaved changes asks first.
#pragma once

#include <functional>
#include <string>

#include "apps/designer/FormDesign.h"
#include "platform/vcl/Forms.h"

namespace vcl {
class TLabel;
class TMainMenu;
class TScrollBox;
class TSplitter;
}

namespace designer {

class TDesignSurface;
class TInspector;
class TPaletteBar;

class TDesignerWindow : public vcl::TForm {
public:
    explicit TDesignerWindow(vcl::TComponent* owner);
    ~TDesignerWindow() override;
    std::string ClassName() const override { return "TDesignerWindow"; }

    FormDesign& Design() { return design_; }
    TDesignSurface& Surface() { return *surface_; }
    TPaletteBar& Palette() { return *palette_; }
    TInspector& Inspector() { return *inspector_; }
    // The scroll box round the surface, and the bar between it and the
    // inspector that sets the inspector's width.
    vcl::TScrollBox& FormArea() { return *formArea_; }
    vcl::TSplitter& InspectorSplitter() { return *split_; }
    // The last message shown in the status line.
    std::string Status() const;
    void ShowStatus(const std::string& text);

    // The commands. Errors go to the status line; they answer whether they
    // were carried out.
    bool NewForm();
    bool OpenFile(const std::string& path);
    bool Save();
    bool SaveAs(const std::string& path);
    bool InstallPackage(const std::string& path);
    // Writes the form to a temporary file and opens that in a run-time
    // window (the form's controls working for real).
    bool Run();
    vcl::TForm* RunWindow() const { return run_; }
    // Whether the form may be given up (closed, replaced): asks when it has
    // unsaved changes, and saves on Yes.
    bool MayDiscard();
    // Answers the question MayDiscard asks (a dialog unless replaced):
    // mrYes, mrNo or mrCancel.
    std::function<vcl::TModalResult(const std::string&)> Ask;
    vcl::TMainMenu& MenuBar() { return *menuBar_; }
    bool IsShortCut(win::WORD key, vcl::TShiftState shift) override;

protected:
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

private:
    void DesignChanged(bool structure);
    std::string AskFile(bool mustExist);
    void AddCommand(vcl::TPopupMenu* menu, const std::string& caption, vcl::TShortCut shortCut,
                    std::function<void()> run);

    FormDesign design_;
    TPaletteBar* palette_ = nullptr;
    TDesignSurface* surface_ = nullptr;
    TInspector* inspector_ = nullptr;
    vcl::TSplitter* split_ = nullptr;
    vcl::TScrollBox* formArea_ = nullptr;
    vcl::TLabel* status_ = nullptr;
    vcl::TForm* run_ = nullptr;
    vcl::TMainMenu* menuBar_ = nullptr;
};

}  // namespace designer
