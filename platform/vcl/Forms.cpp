// Forms, the application object, the screen object, message boxes.
#include "platform/vcl/Forms.h"

#include <algorithm>
#include <cstdio>

#include "platform/vcl/Hints.h"
#include "platform/vcl/MainMenu.h"
#include "platform/win/DropFiles.h"
#include "platform/win/Window.h"

namespace vcl {

// ---- TForm -------------------------------------------------------------

namespace {

// Walks the tree depth first: a control goes in ahead of its children, siblings follow TabList.
// The recursion runs even for a control that is no stop itself, so an edit inside a plain panel is
// still found.
void CollectTabStops(TWinControl* parent, std::vector<TWinControl*>& out) {
    for (TWinControl* w : parent->TabList()) {
        if (w->GetTabStop() && w->CanFocus()) out.push_back(w);
        CollectTabStops(w, out);
    }
}

}  // namespace


TForm::TForm(TComponent* owner) : TCustomControl(owner) {
    SetVisible(false);
    SetBounds(0, 0, 320, 240);
}

// An exception that left a destructor would end the process, so OnDestroy goes through Guard. The
// main form pointer is cleared because Run reads it after every message.
TForm::~TForm() {
    Destroying();
    if (OnDestroy) Application()->Guard(this, [&] { OnDestroy(this); });
    if (Application()->GetMainForm() == this) Application()->SetMainForm(nullptr);
}

// The handle is used for hiding if it already exists; hiding does not ask for a window. The focus
// step depends on ShowModal setting modal_ before it calls Show.
void TForm::SetVisible(bool visible) {
    if (visible == GetVisible()) return;
    TWinControl::SetVisible(visible);
    if (visible) {
        win::ShowWindow(GetHandle(), 1);
        if (modal_) FocusFirstControl();
        if (OnShow) OnShow(this);
    } else if (HandleAllocated()) {
        win::ShowWindow(GetHandle(), 0);
    }
}

void TForm::SetWindowState(TWindowState state) {
    if (state == windowState_) return;
    windowState_ = state;
    const win::ShowState shown = state == wsFullScreen  ? win::ShowState::FullScreen
                                 : state == wsMaximized ? win::ShowState::Maximized
                                                        : win::ShowState::Normal;
    win::SetShowState(GetHandle(), shown);
}

// A modal form is not hidden here: the call records mrCancel, unless a result is already set, and
// wakes the loop in ShowModal, which does the rest. Otherwise OnClose may change the default
// caHide.
void TForm::Close() {
    if (modal_) {
        // ShowModal asks OnClose when it sees the result.
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
        win::WakeMessageLoop();
        return;
    }
    TCloseAction action = caHide;
    if (OnClose) OnClose(this, action);
    switch (action) {
        case caHide: Hide(); break;
        // Close may run inside one of this form's own message handlers, so deletion waits until
        // FreeReleased finds no dispatch in progress.
        case caFree: Hide(); Application()->ReleaseLater(this); break;
        default: break;
    }
    if (action != caNone && Application()->GetMainForm() == this) Application()->Terminate();
}

void TForm::Release() { Application()->ReleaseLater(this); }

// Does not move the focus; FocusFirstControl tries this control before any tab stop. The
// notification lets Notification clear the pointer when the control is destroyed.
void TForm::SetActiveControl(TWinControl* c) {
    if (c == activeControl_) return;
    activeControl_ = c;
    if (c) c->FreeNotification(this);
}

void TForm::SetPopupParent(TForm* form) {
    if (form == popupParent_) return;
    if (popupParent_) popupParent_->RemoveFreeNotification(this);
    popupParent_ = form;
    if (form) form->FreeNotification(this);
}

// Tries the popup parent, then the form of the nearest owner that has one, then the top-level
// window holding the focus. A hidden window, or this form's own, is passed over; an empty handle
// means no owner was found.
win::HWND TForm::ModalOwnerWindow() {
    auto usable = [this](win::HWND h) { return h && h != GetHandle() && win::IsWindowVisible(h); };
    TForm* owner = popupParent_;
    for (TComponent* o = GetOwner(); !owner && o; o = o->GetOwner())
        if (auto* c = dynamic_cast<TControl*>(o)) owner = GetParentForm(c);
    if (owner && owner != this && owner->HandleAllocated() && usable(owner->GetHandle())) return owner->GetHandle();
    if (const win::HWND focus = win::GetFocus(); focus && usable(win::GetAncestorTop(focus)))
        return win::GetAncestorTop(focus);
    return win::HWND{};
}

void TForm::FocusFirstControl() {
    TWinControl* target = activeControl_ && activeControl_->CanFocus() ? activeControl_ : nullptr;
    if (!target) {
        std::vector<TWinControl*> stops;
        CollectTabStops(this, stops);
        if (!stops.empty()) target = stops.front();
    }
    Application()->Guard(this, [&] {
        if (target) target->SetFocus();
        else if (CanFocus()) SetFocus();
    });
}

// Runs a nested message loop until a result is accepted, the form is hidden or the program
// terminates. The focus and owner are read first, since disabling windows and showing the form can
// change them.
TModalResult TForm::ShowModal() {
    if (modal_ || GetVisible()) throw EInvalidOperation("Cannot make a visible window modal");
    const win::HWND previousFocus = win::GetFocus();
    const win::HWND owner = ModalOwnerWindow();
    // Centred over the owner, else the screen, and kept on the screen.
    win::RECT over{0, 0, win::GetSystemMetrics(win::SM_CXSCREEN), win::GetSystemMetrics(win::SM_CYSCREEN)};
    const win::RECT screen = over;
    if (owner) win::GetWindowRect(owner, &over);
    int left = GetLeft(), top = GetTop();
    if (over.Width() > 0 && over.Height() > 0) {
        // With an owner at left 1700 and 400 wide, a form 320 wide gets 1700 + 40 = 1740; on a
        // screen 1920 wide the limit below brings it to 1600.
        left = over.left + (over.Width() - GetWidth()) / 2;
        top = over.top + (over.Height() - GetHeight()) / 2;
    }
    if (screen.Width() > 0) left = std::min(left, screen.right - GetWidth());
    if (screen.Height() > 0) top = std::min(top, screen.bottom - GetHeight());
    // The lower bound comes last, so a form larger than the screen keeps its top left corner in
    // view.
    SetBounds(std::max(left, 0), std::max(top, 0), GetWidth(), GetHeight());

    std::vector<win::HWND> disabled;
    for (win::HWND h : win::GetTopLevelWindows()) {
        // Windows that are already disabled stay out of the list. With nested modal forms, the
        // inner one therefore gives back just what it took, and windows disabled by the outer one
        // remain so.
        if (h == GetHandle() || !win::IsWindowVisible(h) || !win::IsWindowEnabled(h)) continue;
        win::EnableWindow(h, 0);
        disabled.push_back(h);
    }
    // Whatever way the loop ends (an exception too), the windows take
    // input again and the focus goes back.
    struct Restore {
        TForm& form;
        std::vector<win::HWND>& disabled;
        win::HWND previousFocus, owner;
        // Windows are enabled before the focus is chosen, because the previous focus window is
        // accepted only if enabled. Handles are checked again since the loop may have destroyed
        // their windows.
        ~Restore() {
            form.modal_ = false;
            if (form.GetVisible()) form.Hide();
            for (win::HWND h : disabled)
                if (win::IsWindow(h)) win::EnableWindow(h, 1);
            win::HWND back = previousFocus;
            if (!back || !win::IsWindow(back) || !win::IsWindowVisible(back) || !win::IsWindowEnabled(back))
                back = owner && win::IsWindow(owner) && win::IsWindowVisible(owner) ? owner : win::HWND{};
            if (back) win::SetFocus(back);
            else if (win::GetFocus() && win::GetAncestorTop(win::GetFocus()) == form.GetHandle())
                win::SetFocus(win::HWND{});  // keys go to no hidden window
        }
    } restore{*this, disabled, previousFocus, owner};

    // Cleared before Show, so that a result set by OnShow counts and ends the loop at once.
    modalResult_ = mrNone;
    modal_ = true;
    Show();
    TCloseAction action = caHide;
    for (;;) {
        while (modalResult_ == mrNone && GetVisible() && !Application()->GetTerminated())
            Application()->HandleMessage();
        if (modalResult_ == mrNone) break;  // hidden or the program ends
        action = caHide;
        // Asked for every result, not just for Close. With caNone the result is reset and the loop
        // goes on with the form still visible.
        if (OnClose) OnClose(this, action);
        if (action != caNone) break;
        modalResult_ = mrNone;  // OnClose kept it open
    }
    const TModalResult result = modalResult_ == mrNone ? mrCancel : modalResult_;
    // Deletion is deferred because Restore still uses the form as this function returns.
    if (action == caFree) Application()->ReleaseLater(this);
    return result;
}

void TForm::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == popupParent_) popupParent_ = nullptr;
    if (operation == opRemove && component == activeControl_) activeControl_ = nullptr;
    if (operation == opRemove && component == menu_) menu_ = nullptr;
}

// Wraps at both ends: with three stops, forward from 2 gives 0 and backward from 0 gives (0 + 3 -
// 1) % 3 = 2. Adding the size first keeps the unsigned index from underflowing. A current control
// that is not in the list leads to the first or last stop.
void TForm::SelectNext(TWinControl* current, bool forward) {
    std::vector<TWinControl*> stops;
    CollectTabStops(this, stops);
    if (stops.empty()) return;
    auto it = std::find(stops.begin(), stops.end(), current);
    std::size_t index;
    if (it == stops.end()) {
        index = forward ? 0 : stops.size() - 1;
    } else {
        const std::size_t at = static_cast<std::size_t>(it - stops.begin());
        index = forward ? (at + 1) % stops.size() : (at + stops.size() - 1) % stops.size();
    }
    if (stops[index] != current) stops[index]->SetFocus();
}

void TForm::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case win::WM_CLOSE:
            // A window that waits for a modal form is not closed under it.
            if (!HandleAllocated() || win::IsWindowEnabled(GetHandle())) Close();
            m.Result = 0;
            break;
        case win::WM_DROPFILES: WMDropFiles(m); break;
        default: TCustomControl::Dispatch(m); break;
    }
}

void TForm::WMDropFiles(TMessage& m) {
    const auto drop = static_cast<win::HDROP>(m.WParam);
    // The names are copied out before DragFinish releases the drop handle.
    const std::vector<std::string> files = win::DragQueryFiles(drop);
    win::DragFinish(drop);
    m.Result = 0;
    if (!files.empty()) DropFiles(files);
}

void TForm::DropFiles(const std::vector<std::string>& files) {
    if (OnDropFiles) OnDropFiles(this, files);
}

bool TForm::IsShortCut(win::WORD key, TShiftState shift) {
    if (TPopupMenu* menu = GetPopupMenu(); menu && menu->IsShortCut(key, shift)) return true;
    return menu_ && menu_->IsShortCut(key, shift);
}

void TForm::SetMenu(TMainMenu* menu) {
    if (menu == menu_) return;
    if (menu_) menu_->RemoveFreeNotification(this);
    menu_ = menu;
    if (menu_) menu_->FreeNotification(this);
}

void TForm::Paint() {
    Canvas().Brush().SetColor(GetColor());
    Canvas().FillRect(ClientRect());
}

// Climbs to the topmost control, so a form placed inside another yields the outer one. Null comes
// back for a null control or when the topmost control is no form.
TForm* GetParentForm(TControl* control) {
    TControl* c = control;
    while (c && c->GetParent()) c = c->GetParent();
    return dynamic_cast<TForm*>(c);
}

// ---- TApplication ------------------------------------------------------

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

// Returns whether a message was taken; WM_QUIT counts as one but is not dispatched.
bool TApplication::ProcessMessage(win::MSG& msg) {
    if (!win::PeekMessage(&msg, 1)) return false;
    if (msg.message == win::WM_QUIT) {
        terminated_ = true;
        return true;
    }
    Hints().Observe(msg);
    // Counts nested dispatches, as when a handler opens a modal form, and holds FreeReleased back
    // until the outermost returns. Leave lowers it on an exception too.
    ++dispatching_;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{dispatching_};
    win::DispatchMessage(msg);
    return true;
}

void TApplication::ProcessMessages() {
    win::MSG msg;
    while (ProcessMessage(msg)) {
    }
    FreeReleased();
}

// With the queue empty, OnIdle may set done to false to be called again without waiting. Released
// components are freed before the wait, which could otherwise delay them until the next message.
void TApplication::HandleMessage() {
    win::MSG msg;
    if (!ProcessMessage(msg)) {
        bool done = true;
        if (OnIdle) Guard(this, [&] { OnIdle(this, done); });
        FreeReleased();
        if (done && !terminated_) win::WaitMessage();
    }
}

// Clears an earlier Terminate. Hiding the main form in any way ends the loop; without a main form,
// Terminate or WM_QUIT is needed.
void TApplication::Run() {
    terminated_ = false;
    while (!terminated_) {
        HandleMessage();
        if (mainForm_ && !mainForm_->GetVisible()) terminated_ = true;
    }
    FreeReleased();
}

// Created on first use and owned by the application. The pause getters and CancelHint avoid this
// call so as not to create it.
THintController& TApplication::Hints() {
    if (!hints_) hints_ = new THintController(this);
    return *hints_;
}

void TApplication::SetShowHint(bool v) {
    if (v == showHint_) return;
    showHint_ = v;
    if (!v) CancelHint();
}

int TApplication::GetHintPause() const { return hints_ ? hints_->Tracker().Pause : THintTracker{}.Pause; }

void TApplication::SetHintPause(int ms) { Hints().Tracker().Pause = std::max(0, ms); }

int TApplication::GetHintHidePause() const {
    return hints_ ? hints_->Tracker().HidePause : THintTracker{}.HidePause;
}

void TApplication::SetHintHidePause(int ms) { Hints().Tracker().HidePause = std::max(0, ms); }

void TApplication::CancelHint() {
    if (hints_) hints_->CancelHint();
}

// The flag is set before the wake, so a loop blocked in WaitMessage sees it when it resumes.
void TApplication::Terminate() {
    terminated_ = true;
    win::WakeMessageLoop();
}

void TApplication::HandleException(TObject* sender, const std::exception& e) {
    if (OnException) {
        OnException(sender, e);
        return;
    }
    ShowMessage(ExceptionText(e));
}

// Queued at most once, since a second entry would mean a second delete. If something else destroys
// the component first, Notification takes it off the list.
void TApplication::ReleaseLater(TComponent* c) {
    if (!c) return;
    if (std::find(released_.begin(), released_.end(), c) == released_.end()) {
        released_.push_back(c);
        c->FreeNotification(this);
    }
    win::WakeMessageLoop();
}

void TApplication::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove) std::erase(released_, component);
    if (operation == opRemove && component == hints_) hints_ = nullptr;
}

void TApplication::FreeReleased() {
    if (dispatching_ > 0) return;
    while (!released_.empty()) {
        TComponent* c = released_.back();
        // Removed before the delete, whose notifications may alter the list; the loop looks at the
        // list afresh each turn, so entries removed or added meanwhile are handled.
        released_.pop_back();
        delete c;
    }
}

// ---- TScreen -----------------------------------------------------------

TScreen::TScreen(TComponent* owner) : TComponent(owner) {}

void TScreen::SetCursor(TCursor c) {
    if (c == cursor_) return;
    cursor_ = c;
    if (CursorChanged) CursorChanged(c);
}

TApplication* Application() {
    static TApplication* app = new TApplication(nullptr);  // lives as long as the process
    return app;
}

TScreen* Screen() {
    static TScreen* screen = new TScreen(nullptr);
    return screen;
}

// ---- ShowMessage -------------------------------------------------------

namespace {

ShowMessageHandler& Handler() {
    static ShowMessageHandler handler;
    return handler;
}

}  // namespace

void ShowMessage(const std::string& text) {
    // Calls a copy, so a handler may replace itself through SetShowMessageHandler while it runs.
    ShowMessageHandler h = Handler();
    if (h) {
        h(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

// Returns the previous handler so that the caller can put it back; an empty one restores output to
// stderr.
ShowMessageHandler SetShowMessageHandler(ShowMessageHandler handler) {
    ShowMessageHandler old = std::move(Handler());
    Handler() = std::move(handler);
    return old;
}

}  // namespace vcl
