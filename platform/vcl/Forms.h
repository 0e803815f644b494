// Forms, the application object and its message loop, the screen object
// with its cursor, and message boxes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Exception.h"
#include "platform/vcl/Forward.h"
#include "platform/vcl/Menus.h"

namespace vcl {

using TCloseAction = int;
inline constexpr TCloseAction caNone = 0, caHide = 1, caFree = 2, caMinimize = 3;
using TCloseEvent = TEvent<void(TObject*, TCloseAction&)>;
// Files dropped on the form, in the order they were dropped.
using TDropFilesEvent = TEvent<void(TObject*, const std::vector<std::string>&)>;

// How the form is shown on a screen (full screen: the whole screen, no frame).
enum class TWindowState : std::uint8_t { wsNormal, wsMaximized, wsFullScreen };
using enum TWindowState;

// What closed a modal form (a button's ModalResult); mrNone while open.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                              mrYes = 6, mrNo = 7;


// A top-level window. It is created hidden; Show puts it on screen.
class TForm : public TCustomControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;
    std::string ClassName() const override { return "TForm"; }

    // Closing asks OnClose; caFree deletes the form later, caHide hides it.
    // A modal form is given mrCancel instead, which ends its ShowModal.
    void Close();
    // Shows the form modally and runs the message loop until its
    // ModalResult is set (by a button's ModalResult, or mrCancel when it
    // is closed) and OnClose lets it go; then hides it and returns the
    // result. The form opens centred over its owner window (PopupParent,
    // else the form of the control that owns it, else the window that has
    // the focus; the screen when there is none), its ActiveControl (or its
    // first control in tab order) focused. Meanwhile the owner and every
    // other window take no input; afterwards the focus goes back to where
    // it was. Messages keep flowing all the while, posts from other
    // threads too.
    TModalResult ShowModal();
    // While ShowModal runs.
    bool GetModal() const { return modal_; }
    // The form a modal form belongs to; null: see ShowModal.
    TForm* GetPopupParent() const { return popupParent_; }
    void SetPopupParent(TForm* form);
    // Deletes the form once no message is being handled any more: the way
    // to delete a form from one of its own event handlers (or those of its
    // controls), which still run on it when they return.
    void Release();
    TWinControl* GetActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* c);
    // Moves the focus to the next (or previous) control that can take it,
    // in tab order, wrapping around.
    void SelectNext(TWinControl* current, bool forward);
    TModalResult GetModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r) { modalResult_ = r; }

    // With KeyPreview the form's OnKeyDown sees every key before the
    // control that has the focus; a handler that clears the key keeps it
    // from the control.
    bool GetKeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { keyPreview_ = v; }
    // Asks whoever shows the window to carry the state out; the form gets
    // its new size as a resize.
    TWindowState GetWindowState() const { return windowState_; }
    void SetWindowState(TWindowState state);

    // Runs the item of the form's PopupMenu or menu bar that has this
    // shortcut (or opens the bar's menu of an Alt+letter); false when
    // there is none.
    virtual bool IsShortCut(win::WORD key, TShiftState shift);
    // The menu bar along the form's top (TMainMenu::SetForm puts it there).
    TMainMenu* GetMenu() const { return menu_; }
    void SetMenu(TMainMenu* menu);

    TCloseEvent OnClose;
    TNotifyEvent OnShow;
    TNotifyEvent OnDestroy;
    TDropFilesEvent OnDropFiles;

    void Notification(TComponent* component, TOperation operation) override;

protected:
    void Dispatch(TMessage& message) override;
    void Paint() override;
    // WM_DROPFILES: the drop's paths go to DropFiles, the drop is released.
    void WMDropFiles(TMessage& m);
    virtual void DropFiles(const std::vector<std::string>& files);

public:
    void SetVisible(bool visible) override;

private:
    friend class TWinControl;
    void PreviewKeyDown(win::WORD& key, TShiftState shift) { KeyDown(key, shift); }
    // The top-level window ShowModal centres the form over; null for none.
    win::HWND ModalOwnerWindow();
    void FocusFirstControl();

    TWinControl* activeControl_ = nullptr;
    TMainMenu* menu_ = nullptr;
    bool keyPreview_ = false;
    TWindowState windowState_ = wsNormal;
    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
    TForm* popupParent_ = nullptr;
};

// The form that holds a control (walking up the parents), or null.
TForm* GetParentForm(TControl* control);

using TExceptionEvent = TEvent<void(TObject*, const std::exception&)>;
using TIdleEvent = TEvent<void(TObject*, bool&)>;

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* owner);
    std::string ClassName() const override { return "TApplication"; }

    // Hints (Hints.h): whether any control shows its hint, how long the
    // pointer rests before one shows and how long it stays (milliseconds).
    bool GetShowHint() const { return showHint_; }
    void SetShowHint(bool v);
    int GetHintPause() const;
    void SetHintPause(int ms);
    int GetHintHidePause() const;
    void SetHintHidePause(int ms);
    // Hides the hint shown, as a press does.
    void CancelHint();
    // What shows the hints (made on first use).
    THintController& Hints();

    TForm* GetMainForm() const { return mainForm_; }
    void SetMainForm(TForm* f) { mainForm_ = f; }
    const std::string& GetTitle() const { return title_; }
    void SetTitle(const std::string& t) { title_ = t; }

    // Runs the message loop until Terminate or until the main form closes.
    void Run();
    // Handles the messages that are there now, then returns.
    void ProcessMessages();
    // Handles one message, waiting for it.
    void HandleMessage();
    void Terminate();
    bool GetTerminated() const { return terminated_; }

    // An exception that left a message handler or an event: OnException if
    // assigned, else the exception's message in a message box.
    void HandleException(TObject* sender, const std::exception& e);
    // Runs `f`, handing an exception to HandleException.
    template <typename F>
    void Guard(TObject* sender, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            HandleException(sender, e);
        }
    }

    TExceptionEvent OnException;
    TIdleEvent OnIdle;

    // Objects that asked to be deleted when the loop is idle (caFree,
    // Release): the outermost loop deletes them, never one nested in a
    // handler (a modal loop, ProcessMessages in an event), whose callers
    // may still use them. One deleted meanwhile by anyone is forgotten.
    void ReleaseLater(TComponent* c);

    void Notification(TComponent* component, TOperation operation) override;

private:
    bool ProcessMessage(win::MSG& msg);
    void FreeReleased();

    TForm* mainForm_ = nullptr;
    std::string title_;
    bool terminated_ = false;
    std::vector<TComponent*> released_;
    int dispatching_ = 0;  // messages being handled, nested loops included
    bool showHint_ = true;
    THintController* hints_ = nullptr;  // owned (as its owner)
};

class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* owner);
    std::string ClassName() const override { return "TScreen"; }
    TCursor GetCursor() const { return cursor_; }
    void SetCursor(TCursor c);
    // Whoever shows the cursor (the presenter) listens here.
    std::function<void(TCursor)> CursorChanged;

private:
    TCursor cursor_ = crDefault;
};

// The application and screen objects of the process.
TApplication* Application();
TScreen* Screen();

// Shows a message to the user. The handler decides how: tests and
// headless runs record the text, the presenter shows a real box. Without a
// handler the text goes to standard error.
void ShowMessage(const std::string& text);
using ShowMessageHandler = std::function<void(const std::string&)>;
// Returns the previous handler.
ShowMessageHandler SetShowMessageHandler(ShowMessageHandler handler);

}  // namespace vcl
