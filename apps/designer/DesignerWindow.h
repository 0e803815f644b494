// The designer's main window: the palette above, the object inspector on
// the left and the form surface beside it,
// a status line at the bottom; its keys are the designer's commands:
// Ctrl+N new form, Ctrl+O open, Ctrl+S save, Ctrl+Shift+S save as, F9 run,
// Ctrl+Z undo, Ctrl+Y redo,
// Ctrl+P install a package. The title names the file, marked while unsaved.
#pragma once

#include <string>

#include "apps/designer/FormDesign.h"
#include "platform/vcl/Forms.h"

namespace vcl {
class TLabel;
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

protected:
    void KeyDown(win::WORD& key, vcl::TShiftState shift) override;
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

private:
    void DesignChanged(bool structure);
    std::string AskFile(bool mustExist);

    FormDesign design_;
    TPaletteBar* palette_ = nullptr;
    TDesignSurface* surface_ = nullptr;
    TInspector* inspector_ = nullptr;
    vcl::TLabel* status_ = nullptr;
    vcl::TForm* run_ = nullptr;
};

}  // namespace designer
