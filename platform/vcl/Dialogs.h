// TOpenDialog: a modal form for choosing a file to open, built from the
// class library's own controls: the folder's path (typed to go there), a
// list box of its folders and files (".." first, then folders ending in
// "/", then the files the filter takes; symbolic links shown with where
// they lead; a folder that cannot be read says so in the list), the file
// name, a list box of the filters, Open (the default button) and Cancel.
//
// Execute shows the form over the other windows, which take no input
// while it is up, and runs a nested message loop until the user is done:
// a double click or Enter on a folder enters it, on a file chooses it;
// Enter elsewhere opens what the file name field names (a folder is
// entered, a pattern like *.ogg filters the list); Escape or closing the
// window cancels.
#pragma once

#include <string>
#include <vector>

#include "platform/vcl/Component.h"
#include "platform/vcl/Event.h"

namespace vcl {

class TForm;
class TOpenDialogForm;

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* owner);
    ~TOpenDialog() override;
    std::string ClassName() const override { return "TOpenDialog"; }

    const std::string& GetTitle() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }
    // Where the dialog starts; empty: the folder of FileName, else the
    // current folder.
    const std::string& GetInitialDir() const { return initialDir_; }
    void SetInitialDir(const std::string& dir) { initialDir_ = dir; }
    // Pairs of a name and its patterns: "Media files|*.mp4;*.mkv|All files|*".
    const std::string& GetFilter() const { return filter_; }
    void SetFilter(const std::string& filter) { filter_ = filter; }
    // The filter in use, from 1.
    int GetFilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int index) { filterIndex_ = index; }
    // The chosen file, a full path.
    const std::string& GetFileName() const { return fileName_; }
    void SetFileName(const std::string& name) { fileName_ = name; }
    // Every chosen file (the one of FileName).
    const std::vector<std::string>& Files() const { return files_; }

    // True when the user chose a file, false when they cancelled.
    bool Execute();
    // The form while Execute runs (null otherwise), for whoever drives
    // the dialog by hand; its controls are named PathEdit, FileList,
    // FileNameEdit, FilterList, OpenButton and CancelButton.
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

private:
    std::string title_;
    std::string initialDir_;
    std::string filter_;
    int filterIndex_ = 1;
    std::string fileName_;
    std::vector<std::string> files_;
    TOpenDialogForm* form_ = nullptr;
};

}  // namespace vcl
