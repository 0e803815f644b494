// Controls: TControl (bounds, visibility, alignment, mouse events),
// TWinControl (a window of its own, message dispatch, children, focus,
// keys) and TCustomControl (a canvas and Paint).
//
// Message handling: each class that handles messages overrides Dispatch
// with one switch that routes a message to a handler named after it; a
// handler that wants the inherited handling calls its base class's
// Dispatch. An exception that leaves a handler goes to
// TApplication::HandleException.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Component.h"
#include "platform/vcl/Event.h"
#include "platform/vcl/Forward.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Message.h"
#include "platform/win/Types.h"

namespace win {
struct CreateParams;
}

namespace vcl {

struct TMessage {
    win::UINT Msg = 0;
    win::WPARAM WParam = 0;
    win::LPARAM LParam = 0;
    win::LRESULT Result = 0;

    std::int16_t XPos() const { return win::GET_X_LPARAM(LParam); }
    std::int16_t YPos() const { return win::GET_Y_LPARAM(LParam); }
};

// Messages of the class library itself, above the window system's.
inline constexpr win::UINT CM_BASE = 0xB000;
// Enter or Escape (wParam) that the focused control did not claim, offered
// to every control of the form in turn until one answers 1 (a default or
// cancel button clicks).
inline constexpr win::UINT CM_DIALOGKEY = CM_BASE + 1;
// A letter or digit key (wParam: its virtual key) that may be a caption's
// accelerator, offered the same way: Alt+letter anywhere, the plain
// letter in a modal form whose focused control takes no characters. The
// control whose caption has it answers 1 and acts (a button clicks, a
// label focuses its FocusControl).
inline constexpr win::UINT CM_DIALOGCHAR = CM_BASE + 2;

using TMouseEvent = TEvent<void(TObject*, TMouseButton, TShiftState, int, int)>;
using TMouseMoveEvent = TEvent<void(TObject*, TShiftState, int, int)>;
using TKeyEvent = TEvent<void(TObject*, win::WORD&, TShiftState)>;
using TCanResizeEvent = TEvent<void(TObject*, int&, int&, bool&)>;
using TContextPopupEvent = TEvent<void(TObject*, TPoint, bool&)>;
// Sender, shift, the wheel's turn (WHEEL_DELTA a notch), the pointer in
// the control's client coordinates, and whether the handler used it.
using TMouseWheelEvent = TEvent<void(TObject*, TShiftState, int, TPoint, bool&)>;

class TSizeConstraints : public TPersistent {
public:
    std::string ClassName() const override { return "TSizeConstraints"; }
    int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;  // 0: no limit
    // Applies the limits to a proposed size.
    void Constrain(int& width, int& height) const;
    bool IsDefault() const { return MinWidth == 0 && MinHeight == 0 && MaxWidth == 0 && MaxHeight == 0; }
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;
    std::string ClassName() const override { return "TControl"; }

    TWinControl* GetParent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    // Ends loading; the last child loaded of a parent settles its tab order.
    void Loaded() override;

    int GetLeft() const { return left_; }
    int GetTop() const { return top_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    TRect BoundsRect() const { return TRect{left_, top_, left_ + width_, top_ + height_}; }
    // The size a control offers to its children and draws in.
    virtual int ClientWidth() const { return width_; }
    virtual int ClientHeight() const { return height_; }
    TRect ClientRect() const { return TRect{0, 0, ClientWidth(), ClientHeight()}; }
    void SetClientSize(int width, int height);

    // Changes position and size. A size change is first offered to
    // CanResize (OnCanResize may refuse it) and the constraints; a
    // windowed control then moves its window, which sends WM_SIZE.
    virtual void SetBounds(int left, int top, int width, int height);

    bool GetVisible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool GetEnabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);

    TAlign GetAlign() const { return align_; }
    void SetAlign(TAlign align);
    TAnchors GetAnchors() const { return anchors_; }
    void SetAnchors(TAnchors a) { anchors_ = a; }
    TSizeConstraints& Constraints() { return constraints_; }
    const TSizeConstraints& Constraints() const { return constraints_; }

    TColor GetColor() const { return color_; }
    virtual void SetColor(TColor color);
    TControlStyle& ControlStyle() { return controlStyle_; }
    const TControlStyle& ControlStyle() const { return controlStyle_; }

    const std::string& GetCaption() const { return caption_; }
    virtual void SetCaption(const std::string& caption);
    const std::string& GetHint() const { return hint_; }
    void SetHint(const std::string& h) { hint_ = h; }
    bool GetShowHint() const { return showHint_; }
    // The control's own choice; children with ParentShowHint follow it.
    void SetShowHint(bool v);
    bool GetParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool v);
    TPopupMenu* GetPopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu);
    int GetHelpContext() const { return helpContext_; }
    void SetHelpContext(int c) { helpContext_ = c; }
    TCursor GetCursor() const { return cursor_; }
    void SetCursor(TCursor c) { cursor_ = c; }

    // Captures the pointer (the control must be windowed or have a
    // windowed parent).
    bool GetMouseCapture() const;
    void SetMouseCapture(bool capture);

    // Puts the control above its siblings (or below them), in the order
    // they lie and paint in; a control without a window always lies under
    // its windowed siblings.
    void BringToFront();
    void SendToBack();

    // Repaints later: invalidates the control's area.
    virtual void Invalidate();
    // Repaints now.
    virtual void Repaint();

    void Notification(TComponent* component, TOperation operation) override;

    // Events.
    TNotifyEvent OnResize;
    TCanResizeEvent OnCanResize;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TContextPopupEvent OnContextPopup;
    TMouseWheelEvent OnMouseWheel;

    // Sends a message straight to the control's Dispatch; exceptions reach
    // the caller (only the window procedure hands them to the application).
    void Perform(TMessage& message);
    win::LRESULT Perform(win::UINT msg, win::WPARAM wParam = 0, win::LPARAM lParam = 0);

protected:
    // One switch per class; the base handles mouse messages (firing the
    // generic events), WM_SIZE bookkeeping and everything else through
    // DefaultHandler.
    virtual void Dispatch(TMessage& message);
    virtual void DefaultHandler(TMessage& message);

    virtual bool CanResize(int& newWidth, int& newHeight);
    virtual void Resize();
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    // The wheel over the control: OnMouseWheel, then the control's own
    // use of it. False when neither used it: the parent gets it then.
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
    // After the bounds fields changed (windowed controls move their window).
    virtual void BoundsChanged(bool sizeChanged);
    virtual void VisibleChanging() {}
    // WM_CONTEXTMENU (lParam: the screen point): OnContextPopup may handle
    // it, else the control's PopupMenu opens there, else the parent is
    // asked.
    void WMContextMenu(TMessage& m);
    void RequestAlign();

    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;

private:
    void HandleMouse(TMessage& m, TMouseButton button, bool down, bool dbl);
    // ShowHint as the parent's choice passes it on.
    void FollowShowHint(bool v);

    TWinControl* parent_ = nullptr;
    bool countedLoading_ = false;  // counted in the parent's loadingChildren_
    bool visible_ = true;
    bool enabled_ = true;
    TAlign align_ = alNone;
    TAnchors anchors_{akLeft, akTop};
    TSizeConstraints constraints_;
    TColor color_ = clBtnFace;
    TControlStyle controlStyle_{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    std::string caption_;
    std::string hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    TPopupMenu* popupMenu_ = nullptr;
    TCursor cursor_ = crDefault;
    int helpContext_ = 0;
    bool clicked_ = false;

    friend class TWinControl;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;
    std::string ClassName() const override { return "TWinControl"; }

    // The window, created on first use (parents first). A control without
    // a parent gets a hidden top-level window of its own.
    win::HWND GetHandle();
    bool HandleAllocated() const { return static_cast<bool>(handle_); }
    void HandleNeeded() { GetHandle(); }
    void DestroyHandle();

    const std::vector<TControl*>& Controls() const { return controls_; }
    int ControlCount() const { return static_cast<int>(controls_.size()); }
    void InsertControl(TControl* c);
    void RemoveControl(TControl* c);

    bool GetTabStop() const { return tabStop_; }
    void SetTabStop(bool v) { tabStop_ = v; }
    // The place among the windowed siblings that Tab visits them in; it is
    // kept apart from the order of Controls (which is the order they lie
    // and paint in). A value beyond the last place is the last place.
    // While loading, the value read is kept and the places are settled
    // when the control is loaded, whatever order the siblings come in.
    int GetTabOrder() const;
    void SetTabOrder(int order);
    // The windowed children in tab order.
    const std::vector<TWinControl*>& TabList() const { return tabList_; }

    TBrush& Brush() { return brush_; }
    void SetColor(TColor color) override;

    // Keyboard focus.
    bool Focused() const;
    virtual bool CanFocus() const;
    virtual void SetFocus();

    // The area inside borders and bevels that aligned children fill.
    virtual TRect AdjustedClientRect() const { return ClientRect(); }
    // Lays out the aligned children again.
    void Realign();

    void Invalidate() override;
    void Repaint() override;
    void Loaded() override;

    void SetBounds(int left, int top, int width, int height) override;
    void SetParent(TWinControl* parent) override;
    void SetVisible(bool visible) override;
    void SetEnabled(bool enabled) override;
    void SetCaption(const std::string& caption) override;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;

    // The control that owns a window, or null.
    static TWinControl* FromHandle(win::HWND hwnd);

protected:
    void Dispatch(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;
    virtual void CreateWnd();
    // Lets a class change how its window is made (a popup, hidden).
    virtual void AdjustCreateParams(win::CreateParams& params) { (void)params; }
    virtual void DoEnter();
    virtual void DoExit();
    virtual void KeyDown(win::WORD& key, TShiftState shift);
    virtual void KeyUp(win::WORD& key, TShiftState shift);
    void BoundsChanged(bool sizeChanged) override;

    // Handlers of the messages the base handles itself.
    void WMSize(TMessage& m);
    void WMMove(TMessage& m);
    void WMPaint(TMessage& m);
    void WMKeyDown(TMessage& m);
    void WMKeyUp(TMessage& m);
    void WMGetDlgCode(TMessage& m);
    // A child came, went, moved, was resized, shown or hidden (a control
    // that lays out or scrolls its children follows them here).
    virtual void ChildrenChanged(TControl* child) { (void)child; }
    // A windowed control inside this one (a child or deeper) has just
    // got the focus (a control that scrolls brings it into view here).
    virtual void ControlFocused(TWinControl* control) { (void)control; }
    // Children's windows follow this one's.
    void CreateChildHandles();
    // Draws the visible graphic controls among the children, in the order
    // they lie, after the control's own painting.
    void PaintControls();

private:
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wp, win::LPARAM lp);
    // Lets go of the window without destroying it: no message of it
    // reaches the control any more.
    void ForgetHandle();
    void AlignControls();

    void FixupTabList();
    // Pointer messages over a visible, enabled graphic child go to it (in
    // its coordinates), and all of them to the one a button was pressed
    // on until the last button is up. True when one took the message.
    bool RouteToGraphicControl(TMessage& m);

    win::HWND handle_;
    TGraphicControl* mouseControl_ = nullptr;  // holds the pointer
    std::vector<TControl*> controls_;
    std::vector<TWinControl*> tabList_;
    int loadedTabOrder_ = -1;  // the TabOrder read while loading, until placed
    int loadingChildren_ = 0;  // children inserted while loading, not loaded yet
    bool tabStop_ = false;
    TBrush brush_;
    bool aligning_ = false;
    bool updatingBounds_ = false;
    bool creating_ = false;  // inside CreateWindowEx of the control's window

    friend class TControl;
};

class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* owner);
    std::string ClassName() const override { return "TCustomControl"; }
    TCanvas& Canvas() { return canvas_; }

protected:
    void Dispatch(TMessage& message) override;
    void WMPaint(TMessage& m);
    // Draws the whole control; called for WM_PAINT and by anyone who wants
    // the control drawn at once.
    virtual void Paint();

private:
    TCanvas canvas_;
};

// A control without a window of its own: its parent paints it (after
// the parent's own face, in the order the children lie) through a canvas
// on the parent's window clipped to the control's bounds, and hands it
// the pointer messages over it.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);
    std::string ClassName() const override { return "TGraphicControl"; }
    TCanvas& Canvas() { return canvas_; }

    // Invalidates the control's area of its parent.
    void Invalidate() override;
    // The area left behind is invalidated too.
    void SetBounds(int left, int top, int width, int height) override;
    // Paints the control now (through the parent, which repaints what lies
    // beneath it).
    void Repaint() override;

protected:
    // Draws the whole control in its own coordinates.
    virtual void Paint() {}

private:
    TCanvas canvas_;
    friend class TWinControl;
};

}  // namespace vcl
