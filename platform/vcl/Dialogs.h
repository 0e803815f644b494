// TOpenDialog and TSaveDialog: modal forms for choosing a file to open or
// a name to save under, built from the class library's own controls: the
// folder's path (typed to go there), a list box of its folders and files
// (".." first, then folders ending in "/", then the files the filter
// takes; symbolic links shown with where they lead; a folder that cannot
// be read says so in the list), the file name, a list box of the filters,
// Open or Save (the default button) and Cancel; each label's accelerator
// goes to its field.
//
// Execute runs the form through TForm::ShowModal, centred over the form
// of the dialog's owner: a double click or Enter on a folder enters it, on
// a file chooses it, Backspace in the list goes up; Enter elsewhere opens
// what the file name field names (a folder is entered, a pattern like
// *.ogg filters the list); Escape or closing the window cancels. The open
// dialog takes only a file that exists and clears its name on a change of
// folder; the save dialog takes a new name too (kept across a change of
// folder), adds DefaultExt to a name without an extension and asks before
// it names a file that exists.
//
// The folder a dialog starts in: InitialDir; else the folder of FileName;
// else the folder the last file was chosen in by any dialog of the
// program; else the current folder.
//
// MessageDlg asks a question in a modal box of buttons.
#pragma once

#include <string>
#include <vector>

#include "platform/vcl/Component.h"
#include "platform/vcl/Event.h"
#include "platform/vcl/Forward.h"
#include "platform/vcl/Set.h"

namespace vcl {

class TOpenDialogForm;
using TModalResult = int;

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* owner);
    ~TOpenDialog() override;
    std::string ClassName() const override { return "TOpenDialog"; }

    // Empty: "Open" (or "Save As").
    const std::string& GetTitle() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }
    const std::string& GetInitialDir() const { return initialDir_; }
    void SetInitialDir(const std::string& dir) { initialDir_ = dir; }
    // Pairs of a name and its patterns: "Media files|*.mp4;*.mkv|All files|*".
    const std::string& GetFilter() const { return filter_; }
    void SetFilter(const std::string& filter) { filter_ = filter; }
    // The filter in use, from 1.
    int GetFilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int index) { filterIndex_ = index; }
    // The extension (without its dot: "txt") a saved name without one
    // gets; empty: none.
    const std::string& GetDefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const std::string& ext);
    // The chosen file, a full path.
    const std::string& GetFileName() const { return fileName_; }
    void SetFileName(const std::string& name) { fileName_ = name; }
    // Every chosen file (the one of FileName).
    const std::vector<std::string>& Files() const { return files_; }

    // True when the user chose a file, false when they cancelled (or the
    // dialog was deleted meanwhile, from a handler of something else).
    bool Execute();
    // The form while Execute runs (null otherwise), for whoever drives
    // the dialog by hand; its controls are named PathEdit, FileList,
    // FileNameEdit, FilterList, OpenButton and CancelButton, its labels
    // PathLabel, FileNameLabel and FilterLabel.
    TForm* DialogForm() const;
    // While Execute runs: the folder shown, the list's rows as shown, and
    // the line that says what went wrong last (empty when nothing did).
    std::string ShownFolder() const;
    std::vector<std::string> ShownRows() const;
    std::string ShownStatus() const;

    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

    // The filter as (name, patterns) pairs; a lone name filters by itself.
    static std::vector<std::pair<std::string, std::vector<std::string>>> ParseFilter(const std::string& filter);
    // The folder the program's dialogs last chose a file in (empty at
    // first); Execute starts there when it has nothing else to go by.
    static std::string LastFolder();
    static void SetLastFolder(const std::string& folder);

protected:
    // A save dialog takes names that do not exist yet.
    virtual bool Saving() const { return false; }
    // Whether the user wants `path`, an existing file, replaced.
    virtual bool ConfirmReplace(const std::string& path) { (void)path; return true; }

private:
    friend class TOpenDialogForm;

    std::string title_;
    std::string initialDir_;
    std::string filter_;
    int filterIndex_ = 1;
    std::string defaultExt_;
    std::string fileName_;
    std::vector<std::string> files_;
    TOpenDialogForm* form_ = nullptr;
    bool* alive_ = nullptr;  // while Execute runs: cleared when the dialog is deleted
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* owner);
    std::string ClassName() const override { return "TSaveDialog"; }

    // Ask before a name of an existing file is taken (on by default).
    bool GetOverwritePrompt() const { return overwritePrompt_; }
    void SetOverwritePrompt(bool v) { overwritePrompt_ = v; }

protected:
    bool Saving() const override { return true; }
    bool ConfirmReplace(const std::string& path) override;

private:
    bool overwritePrompt_ = true;
};

// The buttons of a question box, left to right in this order.
enum class TMsgDlgBtn : std::uint8_t { mbYes, mbNo, mbOK, mbCancel };
using enum TMsgDlgBtn;
using TMsgDlgButtons = Set<TMsgDlgBtn, std::uint8_t>;

// Asks `text` (lines split at '\n') in a modal box of buttons, centred
// over `owner` (see TForm::ShowModal when null): the first button is the
// default (Enter), Cancel (else No) answers Escape; the buttons' letters
// are their accelerators. Returns the button's result (mrYes, mrNo, mrOk,
// mrCancel), mrCancel when the box is closed. The box's buttons are named
// YesButton, NoButton, OKButton and CancelButton. Title: the
// application's, when empty.
TModalResult MessageDlg(const std::string& text, TMsgDlgButtons buttons, TForm* owner = nullptr,
                        const std::string& title = {});

}  // namespace vcl
