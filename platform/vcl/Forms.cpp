// Forms, the application object, the screen object, message boxes.
#include "platform/vcl/Forms.h"

#include <algorithm>
#include <cstdio>

#include "platform/vcl/MainMenu.h"
#include "platform/win/DropFiles.h"
#include "platform/win/Window.h"

namespace vcl {

// ---- TForm -------------------------------------------------------------

TForm::TForm(TComponent* owner) : TCustomControl(owner) {
    SetVisible(false);
    SetBounds(0, 0, 320, 240);
}

TForm::~TForm() {
    Destroying();
    if (OnDestroy) Application()->Guard(this, [&] { OnDestroy(this); });
    if (Application()->GetMainForm() == this) Application()->SetMainForm(nullptr);
}

void TForm::SetVisible(bool visible) {
    if (visible == GetVisible()) return;
    TWinControl::SetVisible(visible);
    if (visible) {
        win::ShowWindow(GetHandle(), 1);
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

void TForm::Close() {
    TCloseAction action = caHide;
    if (OnClose) OnClose(this, action);
    switch (action) {
        case caHide: Hide(); break;
        case caFree: Hide(); Application()->ReleaseLater(this); break;
        default: break;
    }
    if (action != caNone && Application()->GetMainForm() == this) Application()->Terminate();
}

void TForm::SetActiveControl(TWinControl* c) {
    if (c == activeControl_) return;
    activeControl_ = c;
    if (c) c->FreeNotification(this);
}

void TForm::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == activeControl_) activeControl_ = nullptr;
    if (operation == opRemove && component == menu_) menu_ = nullptr;
}

namespace {

void CollectTabStops(TWinControl* parent, std::vector<TWinControl*>& out) {
    for (TWinControl* w : parent->TabList()) {
        if (w->GetTabStop() && w->CanFocus()) out.push_back(w);
        CollectTabStops(w, out);
    }
}

}  // namespace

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
            Close();
            m.Result = 0;
            break;
        case win::WM_DROPFILES: WMDropFiles(m); break;
        default: TCustomControl::Dispatch(m); break;
    }
}

void TForm::WMDropFiles(TMessage& m) {
    const auto drop = static_cast<win::HDROP>(m.WParam);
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

TForm* GetParentForm(TControl* control) {
    TControl* c = control;
    while (c && c->GetParent()) c = c->GetParent();
    return dynamic_cast<TForm*>(c);
}

// ---- TApplication ------------------------------------------------------

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

bool TApplication::ProcessMessage(win::MSG& msg) {
    if (!win::PeekMessage(&msg, 1)) return false;
    if (msg.message == win::WM_QUIT) {
        terminated_ = true;
        return true;
    }
    win::DispatchMessage(msg);
    return true;
}

void TApplication::ProcessMessages() {
    win::MSG msg;
    while (ProcessMessage(msg)) {
    }
    FreeReleased();
}

void TApplication::HandleMessage() {
    win::MSG msg;
    if (!ProcessMessage(msg)) {
        bool done = true;
        if (OnIdle) Guard(this, [&] { OnIdle(this, done); });
        FreeReleased();
        if (done && !terminated_) win::WaitMessage();
    }
}

void TApplication::Run() {
    terminated_ = false;
    while (!terminated_) {
        HandleMessage();
        if (mainForm_ && !mainForm_->GetVisible()) terminated_ = true;
    }
    FreeReleased();
}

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

void TApplication::ReleaseLater(TComponent* c) {
    if (std::find(released_.begin(), released_.end(), c) == released_.end()) released_.push_back(c);
    win::WakeMessageLoop();
}

void TApplication::FreeReleased() {
    while (!released_.empty()) {
        TComponent* c = released_.back();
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
    ShowMessageHandler h = Handler();
    if (h) {
        h(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

ShowMessageHandler SetShowMessageHandler(ShowMessageHandler handler) {
    ShowMessageHandler old = std::move(Handler());
    Handler() = std::move(handler);
    return old;
}

}  // namespace vcl
