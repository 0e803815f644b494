// The form surface: a control of the designer's window that holds the
// window of the designed form (the form itself stays a form of its own in
// the model) and takes every pointer message of the form and its controls
// for the designer, so that the form's controls never see them. It draws
// the grid on the form, eight grab handles around a single selection and
// a frame round each of several, the form's own frame and title with
// handles on its right and bottom edges, and the rubber band (dragged on the
// form's empty face, or with Ctrl on a panel's, it selects what it
// touches there); its keys move, resize and delete the selection, and
// Ctrl+X / Ctrl+C / Ctrl+V cut, copy and paste it through the form file's
// text.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/win/Window.h"

namespace designer {

class FormDesign;

class TDesignSurface : public vcl::TCustomControl {
public:
    TDesignSurface(vcl::TComponent* owner, FormDesign& design);
    ~TDesignSurface() override;
    std::string ClassName() const override { return "TDesignSurface"; }

    // The class the next click on the form creates (empty: none); told
    // when a click used it.
    void SetPending(const std::string& className) { pending_ = className; }
    const std::string& Pending() const { return pending_; }
    std::function<void()> Created;
    // Puts a component of `className` where a palette button was dragged
    // to (a point of `from`'s client area); nothing when that is off the
    // form.
    void DropAt(const std::string& className, win::HWND from, vcl::TPoint at);
    std::function<void(const std::string&)> Failed;

    // Takes the model's form window in (after the model replaced its form)
    // and brings the handles up to date.
    void Refresh(bool structure);

    // The icons of the form's components that are no controls (timers,
    // menus), where they were dragged to (kept in the form file) or else
    // along its top from the right: a click selects one, a drag moves it.
    const std::vector<std::pair<win::HWND, vcl::TComponent*>>& Icons() const { return icons_; }
    // The handle windows shown, in the order top-left, top, top-right,
    // right, bottom-right, bottom, bottom-left, left (for tests); the form
    // alone selected has the right, bottom-right and bottom ones, on its
    // frame.
    const std::vector<win::HWND>& Handles() const { return handles_; }
    // The frame drawn round the form as a window manager draws it at run
    // time: a border and a title bar with the form's caption.
    static constexpr int kFrame = 4;
    static constexpr int kTitle = 20;
    // Where the form's client area lies on this control: inside the frame.
    vcl::TPoint FormOrigin() const;
    // This control's bounds in the form area, unscrolled: the frame and
    // the form, `margin` round them on the right and below.
    vcl::TRect Extent(int margin) const;

    // The selection to the clipboard as form-file text (Cut deletes it
    // then, as one edit); the clipboard's objects onto the form.
    void Copy();
    void Cut();
    void Paste();

protected:
    void Dispatch(vcl::TMessage& m) override;
    void Paint() override;
    void KeyDown(win::WORD& key, vcl::TShiftState shift) override;

private:
    enum class Drag { None, Move, Resize, Band };

    void Attach();
    void Detach();
    void Subclass(win::HWND hwnd);
    void ShowHandles(bool anew);
    void ShowIcons();
    vcl::TPoint IconPlace(std::size_t index, const vcl::TComponent& c) const;
    void ClearHandles();
    win::HWND MakeMark(int index, vcl::TRect r, win::HWND parent);
    void ShowBand(vcl::TRect r);
    // Pointer messages from any window of the form (or a handle), in form
    // coordinates.
    void Pointer(win::HWND from, win::UINT msg, win::WPARAM wp, vcl::TPoint at, int handle);
    void Drop(vcl::TPoint at);

    FormDesign& design_;
    std::string pending_;
    win::HWND attached_;                     // the form window held now
    std::map<std::uint32_t, win::WNDPROC> subclassed_;
    std::vector<win::HWND> handles_;         // grab handles or selection frames
    std::vector<win::HWND> band_;            // the rubber band's four sides
    bool grabMarks_ = false;                 // handles_ are grab handles
    bool formMarks_ = false;                 // and the form's own
    vcl::TRect FrameRect() const;            // the form's frame, on this control
    void PlaceHost();
    win::HWND host_;                         // the window that holds the form's
    vcl::TRect frame_{};                     // as last drawn
    std::string title_;
    // Components that are no controls, shown as icons on the form.
    std::vector<std::pair<win::HWND, vcl::TComponent*>> icons_;
    std::uint64_t grid_ = 0;                 // the grid's paint overlay

    Drag drag_ = Drag::None;
    vcl::TPoint start_{};
    int handle_ = -1;
    std::vector<std::pair<vcl::TControl*, vcl::TRect>> original_;
    vcl::TWinControl* bandIn_ = nullptr;
    vcl::TComponent* iconDrag_ = nullptr;  // the icon being dragged
    vcl::TPoint iconFrom_{}, iconAt_{};
};

}  // namespace designer
