// The form surface: hosting the form window, the pointer, grid and marks.
#include "apps/designer/DesignSurface.h"

#include <algorithm>

#include "apps/designer/FormDesign.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"

namespace designer {
namespace {

// Hosts the designed form's real window inside a control and turns mouse and key input into calls
// on FormDesign. Refresh is the hub: it takes in the model's current form window, places it,
// brings frame, icons and marks up to date, and puts its own procedure before those of the form's
// windows. These procedures and the marks' own convert pointer messages to form coordinates and
// pass them to Pointer, which runs a drag as press, moves and release through drag_, start_ and
// original_. Icons run a smaller drag of their own through iconDrag_. attached_ has to name the
// current form window first, since pointer coordinates are measured from it.
constexpr int kHandle = 6;
constexpr int kIcon = 28;

// The messages that the form's windows, the marks and the host must not handle in the usual way. A
// message added here is swallowed by all of them, even where Pointer has no case for it.
bool IsPointer(win::UINT msg) {
    return msg == win::WM_MOUSEMOVE || msg == win::WM_LBUTTONDOWN || msg == win::WM_LBUTTONUP ||
           msg == win::WM_LBUTTONDBLCLK || msg == win::WM_RBUTTONDOWN || msg == win::WM_RBUTTONUP ||
           msg == win::WM_RBUTTONDBLCLK || msg == win::WM_MOUSEWHEEL || msg == win::WM_CONTEXTMENU;
}

// Converts by way of the top-level window, so `from` may be any window below the same one. The
// result is relative to the form and not to the window that got the message, so a handle or icon
// that moves under the pointer does not upset the drag. With the mouse captured the point can lie
// outside the form or be negative.
vcl::TPoint ToForm(win::HWND from, win::HWND form, win::LPARAM lp) {
    win::POINT p{win::GET_X_LPARAM(lp), win::GET_Y_LPARAM(lp)};
    win::ClientToTop(from, &p);
    win::TopToClient(form, &p);
    return p;
}

// Orders two corners, so a band dragged up or to the left still has Left <= Right and Top <=
// Bottom: (50, 40) and (10, 60) give 10, 40, 50, 60.
vcl::TRect Normal(vcl::TPoint a, vcl::TPoint b) {
    return vcl::TRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Nearest multiple of kGrid, halves going away from zero. The half step takes the sign of v
// because integer division cuts toward zero. If kGrid were 8, 11 would give 8, 12 would give 16
// and -12 would give -16.
int Round(int v) { return (v >= 0 ? v + kGrid / 2 : v - kGrid / 2) / kGrid * kGrid; }

}  // namespace

TDesignSurface::TDesignSurface(vcl::TComponent* owner, FormDesign& design)
    : vcl::TCustomControl(owner), design_(design) {
    SetTabStop(true);
    SetColor(vcl::TColor(0x808080));
}

// The order matters: marks, overlay and band go while the form window is still attached, Detach
// then moves that window out of the host, and the host goes last. Destroying a window destroys its
// children too, so a host destroyed earlier would take the form's window with it.
TDesignSurface::~TDesignSurface() {
    ClearHandles();
    if (grid_) win::RemovePaintOverlay(grid_);
    for (win::HWND h : band_) win::DestroyWindow(h);
    Detach();
    if (host_ && win::IsWindow(host_)) win::DestroyWindow(host_);
}

// Undoes what Attach, Subclass and ShowIcons did to the form window, but leaves handles, band and
// grid overlay to the caller. It does nothing when no form is attached, and it skips windows that
// have been destroyed in the meantime.
void TDesignSurface::Detach() {
    for (auto& [h, c] : icons_) win::DestroyWindow(h);
    icons_.clear();
    // The form's windows get their own procedures back, and the form window
    // goes back to its form, which deletes it.
    for (auto& [value, proc] : subclassed_)
        if (win::IsWindow(win::HWND{value})) win::SetWindowProc(win::HWND{value}, proc);
    subclassed_.clear();
    if (attached_ && win::IsWindow(attached_)) {
        // Hidden before it loses its parent, because a visible window without a parent would
        // appear on the screen as a top-level window.
        win::ShowWindow(attached_, false);
        win::SetParent(attached_, win::HWND{});
    }
    attached_ = win::HWND{};
}

// The form lies on the surface where its Left and Top put it on a
// screen; placing its window anywhere else would move the form.
vcl::TPoint TDesignSurface::FormOrigin() const { return vcl::TPoint{kFrame, kFrame + kTitle}; }

// A form of 300 by 200 with a margin of 16 gives 4 + 300 + 4 + 16 = 324 by 4 + 20 + 200 + 4 + 16 =
// 244. Without the margin it is the same rectangle as FrameRect.
vcl::TRect TDesignSurface::Extent(int margin) const {
    const vcl::TForm& form = design_.Form();
    return vcl::TRect{0, 0, kFrame + form.GetWidth() + kFrame + margin, kFrame + kTitle + form.GetHeight() + kFrame + margin};
}

namespace {

// The form's frame as a window manager draws it, its top-left corner at
// `at` of the DC: a raised border and the title bar with the caption.
void PaintFrame(const win::DC& dc, win::POINT at, int width, int height, const std::string& caption) {
    const int k = TDesignSurface::kFrame, t = TDesignSurface::kTitle;
    const win::RECT f{at.x, at.y, at.x + k + width + k, at.y + k + t + height + k};
    win::FillRect(dc, f, 0xD4D0C8);
    win::FillRect(dc, win::RECT{f.left, f.top, f.right, f.top + 1}, 0xFFFFFF);
    win::FillRect(dc, win::RECT{f.left, f.top, f.left + 1, f.bottom}, 0xFFFFFF);
    // Drawn after the light edges, so the corners where light and dark meet come out dark.
    win::FillRect(dc, win::RECT{f.left, f.bottom - 1, f.right, f.bottom}, 0x404040);
    win::FillRect(dc, win::RECT{f.right - 1, f.top, f.right, f.bottom}, 0x404040);
    // Two pixels less than kTitle leave a strip of the frame's face between the title bar and the
    // form.
    const win::RECT title{f.left + k, f.top + k, f.right - k, f.top + k + t - 2};
    win::FillRect(dc, title, 0x803C1E);  // deep blue
    win::DrawText(dc, caption, win::RECT{title.left + 6, title.top, title.right - 4, title.bottom},
                  win::DT_LEFT | win::DT_VCENTER | win::DT_SINGLELINE, 0xFFFFFF, 12);
}

}  // namespace

// Takes in the window of the model's current form and does nothing when that window is already
// held, so Refresh can call it each time. When the model has a new form, the old window is
// released first and the host is used again.
void TDesignSurface::Attach() {
    vcl::TForm& form = design_.Form();
    const win::HWND h = form.GetHandle();
    if (h == attached_) return;
    ClearHandles();
    // Must run before attached_ changes, since it is attached_ that tells Detach which window to
    // release.
    Detach();
    if (grid_) win::RemovePaintOverlay(grid_);
    attached_ = h;
    // The form's window lies in a window of its own where its Left and
    // Top put it (a window anywhere else would move the form), that
    // window placed so that the form's client area comes inside the frame
    // drawn round it. It draws the frame where it covers it.
    if (!host_ || !win::IsWindow(host_)) {
        win::CreateParams p;
        p.parent = GetHandle();
        p.className = "TDesignFormHost";
        // The procedure asks design_ for the form at each paint instead of keeping a reference,
        // because the host outlives a change of form.
        p.proc = [this](win::HWND hw, win::UINT msg, win::WPARAM wp, win::LPARAM lp) -> win::LRESULT {
            if (msg == win::WM_PAINT) {
                win::PAINTSTRUCT ps;
                const win::DC dc = win::BeginPaint(hw, &ps);
                win::RECT c{};
                win::GetClientRect(hw, &c);
                win::FillRect(dc, c, 0x808080);
                const vcl::TForm& f = design_.Form();
                // In the host the form lies at its Left and Top, so the frame's corner is kFrame
                // to the left and kFrame + kTitle above. For a form at (100, 50) that is (96, 26).
                PaintFrame(dc, win::POINT{f.GetLeft() - kFrame, f.GetTop() - kFrame - kTitle}, f.GetWidth(),
                           f.GetHeight(), f.GetCaption());
                win::EndPaint(hw, &ps);
                return 0;
            }
            // A click on the host beside the form is dropped here: it neither selects anything nor
            // starts a drag.
            if (IsPointer(msg)) return 0;
            return win::DefWindowProc(hw, msg, wp, lp);
        };
        host_ = win::CreateWindowEx(p);
        win::ShowWindow(host_, true);
    }
    PlaceHost();
    // The parent is set before the move, because a child window's position is read relative to its
    // parent.
    win::SetParent(h, host_);
    win::MoveWindow(h, form.GetLeft(), form.GetTop(), form.GetWidth(), form.GetHeight());
    win::ShowWindow(h, true);
    // The grid on the form's own face, under its controls.
    grid_ = win::AddPaintOverlay(h, [](win::HWND hwnd, const win::DC& dc) {
        win::RECT r{};
        win::GetClientRect(hwnd, &r);
        // The dots start at the client area's corner, so they mark the points Round gives for a
        // control that lies directly on the form.
        for (int y = 0; y < r.bottom; y += kGrid)
            for (int x = 0; x < r.right; x += kGrid) win::SetPixel(dc, x, y, 0x000000);
    });
    for (win::HWND b : band_) win::DestroyWindow(b);
    band_.clear();
}

// Puts the designer's procedure before the window's own, for hwnd and everything below it.
// Handles, band sides and icons are children of the form window too, but have procedures of their
// own and are left out. A window already in subclassed_ is not wrapped twice, which would make the
// stored procedure call itself.
void TDesignSurface::Subclass(win::HWND hwnd) {
    if (!subclassed_.count(hwnd.value) &&
        std::find(handles_.begin(), handles_.end(), hwnd) == handles_.end() &&
        std::find(band_.begin(), band_.end(), hwnd) == band_.end() &&
        std::none_of(icons_.begin(), icons_.end(), [&](const auto& i) { return i.first == hwnd; })) {
        win::WNDPROC old = win::SetWindowProc(hwnd, [this, hwnd](win::HWND h, win::UINT msg, win::WPARAM wp,
                                                                 win::LPARAM lp) -> win::LRESULT {
            if (msg == win::WM_MOUSEWHEEL) {
                // The wheel over the form scrolls the area it lies in.
                if (GetParent()) win::SendMessage(GetParent()->GetHandle(), msg, wp, lp);
                return 0;
            }
            if (IsPointer(msg)) {
                // WM_CONTEXTMENU carries a screen point, not a client one, so it is swallowed
                // without going through ToForm.
                if (msg != win::WM_CONTEXTMENU) Pointer(h, msg, wp, ToForm(h, attached_, lp), -1);
                return 0;
            }
            if (msg == win::WM_SETFOCUS) {
                // The form's controls never keep the focus: the surface takes
                // the keys.
                win::SetFocus(GetHandle());
                return 0;
            }
            // The old procedure is looked up for each message, as it is not known until
            // SetWindowProc has returned. A message that arrives before it is stored goes to
            // DefWindowProc.
            auto it = subclassed_.find(hwnd.value);
            return it != subclassed_.end() && it->second ? it->second(h, msg, wp, lp) : win::DefWindowProc(h, msg, wp, lp);
        });
        subclassed_[hwnd.value] = std::move(old);
    }
    // Goes down even when hwnd itself was done before, so that controls added since the last
    // Refresh are reached.
    for (win::HWND child : win::GetChildren(hwnd)) Subclass(child);
}

// Brings the surface in line with the model after a change. `structure` makes the handles be built
// anew; without it they are moved where possible, so a Refresh in the middle of a drag keeps the
// captured handle alive.
void TDesignSurface::Refresh(bool structure) {
    Attach();
    vcl::TForm& form = design_.Form();
    PlaceHost();
    win::MoveWindow(attached_, form.GetLeft(), form.GetTop(), form.GetWidth(), form.GetHeight());
    // The frame and title follow the form's size and caption: the old
    // frame's area and the new one's.
    const vcl::TRect frame = FrameRect();
    if (frame != frame_ || form.GetCaption() != title_) {
        // The union covers what a shrinking form leaves behind: from 300 to 280 wide the frame's
        // right edge goes from 308 to 288, and the strip between them has to be painted again.
        const win::RECT both{std::min(frame.Left, frame_.Left), std::min(frame.Top, frame_.Top),
                             std::max(frame.Right, frame_.Right), std::max(frame.Bottom, frame_.Bottom)};
        if (HandleAllocated()) win::InvalidateRect(GetHandle(), &both);
        // The host covers part of the surface and draws the same frame there, so it needs
        // repainting as well.
        if (host_) win::InvalidateRect(host_, nullptr);
        frame_ = frame;
        title_ = form.GetCaption();
    }
    ShowIcons();
    ShowHandles(structure);
    Subclass(attached_);
}

void TDesignSurface::ClearHandles() {
    for (win::HWND h : handles_) win::DestroyWindow(h);
    handles_.clear();
}

// Makes one small window of solid colour. An index of 0 or more is a grab handle, drawn black, and
// the index is passed to Pointer to tell which edges to move. With -1 it is a grey corner mark or
// a band side, and a press on it counts as a press on the form at that point.
win::HWND TDesignSurface::MakeMark(int index, vcl::TRect r, win::HWND parent) {
    win::CreateParams p;
    p.parent = parent;
    p.x = r.Left;
    p.y = r.Top;
    p.width = r.Right - r.Left;
    p.height = r.Bottom - r.Top;
    p.className = "TDesignHandle";
    const bool grab = index >= 0;
    p.proc = [this, index, grab](win::HWND h, win::UINT msg, win::WPARAM wp, win::LPARAM lp) -> win::LRESULT {
        if (msg == win::WM_PAINT) {
            win::PAINTSTRUCT ps;
            const win::DC dc = win::BeginPaint(h, &ps);
            win::RECT c{};
            win::GetClientRect(h, &c);
            win::FillRect(dc, c, grab ? 0x000000 : 0x808080);
            win::EndPaint(h, &ps);
            return 0;
        }
        if (IsPointer(msg)) {
            // Wheel and context menu messages carry screen points, which ToForm would misread as
            // client points.
            if (msg != win::WM_CONTEXTMENU && msg != win::WM_MOUSEWHEEL)
                Pointer(h, msg, wp, ToForm(h, attached_, lp), index);
            return 0;
        }
        return win::DefWindowProc(h, msg, wp, lp);
    };
    return win::CreateWindowEx(p);
}

// Works out the wanted rectangles first, then either moves the existing windows or replaces them.
// A selection without any control gives no marks; a selected icon shows its state in its own
// painting.
void TDesignSurface::ShowHandles(bool anew) {
    // The marks wanted: grab handles round one control, grey corners on
    // each of several.
    std::vector<vcl::TRect> marks;
    std::vector<int> indices;
    bool grab = false;
    bool onForm = false;  // the form's own handles, on this control
    const auto& sel = design_.Selection();
    vcl::TControl* one = design_.SingleControl();
    if (one) {
        grab = true;
        onForm = one == &design_.Form();
        const vcl::TPoint o = FormOrigin();
        // The form's handles lie on the middle of its frame's edges.
        const vcl::TRect b = onForm ? vcl::TRect{o.x, o.y, o.x + design_.Form().GetWidth() + kFrame / 2,
                                                 o.y + design_.Form().GetHeight() + kFrame / 2}
                                    : design_.BoundsOnForm(*one);
        // Each handle is centred on its point. A control from 20 to 100 gets handles at x = 17, 57
        // and 97, each 6 wide.
        const int xs[3] = {b.Left - kHandle / 2, (b.Left + b.Right) / 2 - kHandle / 2, b.Right - kHandle / 2};
        const int ys[3] = {b.Top - kHandle / 2, (b.Top + b.Bottom) / 2 - kHandle / 2, b.Bottom - kHandle / 2};
        // Column and row for each handle, clockwise from the top left. Pointer's tests on handle_
        // rely on this numbering, so the two must change together.
        const int at[8][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
        for (int i = 0; i < 8; ++i) {
            // The form's top and left stay where they are.
            if (onForm && (i < 3 || i > 5)) continue;
            const int x = xs[at[i][0]], y = ys[at[i][1]];
            marks.push_back(vcl::TRect{x, y, x + kHandle, y + kHandle});
            indices.push_back(i);
        }
    } else if (sel.size() > 1) {
        for (vcl::TComponent* c : sel) {
            auto* control = dynamic_cast<vcl::TControl*>(c);
            if (!control) continue;
            const vcl::TRect b = design_.BoundsOnForm(*control);
            for (vcl::TPoint p : {vcl::TPoint{b.Left, b.Top}, vcl::TPoint{b.Right - kHandle, b.Top},
                                  vcl::TPoint{b.Left, b.Bottom - kHandle},
                                  vcl::TPoint{b.Right - kHandle, b.Bottom - kHandle}}) {
                marks.push_back(vcl::TRect{p.x, p.y, p.x + kHandle, p.y + kHandle});
                indices.push_back(-1);
            }
        }
    }
    // While the same marks follow a drag they move: the handle that holds
    // the pointer is never destroyed under it.
    const bool same = !anew && grab == grabMarks_ && onForm == formMarks_ && marks.size() == handles_.size() &&
                      std::all_of(handles_.begin(), handles_.end(), [](win::HWND h) { return win::IsWindow(h); });
    if (same) {
        for (std::size_t i = 0; i < marks.size(); ++i)
            win::MoveWindow(handles_[i], marks[i].Left, marks[i].Top, kHandle, kHandle);
        return;
    }
    ClearHandles();
    grabMarks_ = grab;
    formMarks_ = onForm;
    // The form's own handles lie on the frame, outside the form window, so the surface is their
    // parent. The other marks are children of the form window and use its coordinates.
    for (std::size_t i = 0; i < marks.size(); ++i)
        handles_.push_back(MakeMark(indices[i], marks[i], onForm ? GetHandle() : attached_));
}

// Without a stored place, icons go leftward from the right edge in steps of 32: in a client width
// of 300 the first is at x = 268 and the second at 236. `index` counts all icons, so one with a
// stored place still leaves its slot free.
vcl::TPoint TDesignSurface::IconPlace(std::size_t index, const vcl::TComponent& c) const {
    if (FormDesign::HasPlace(c)) return FormDesign::PlaceOf(c);
    return vcl::TPoint{design_.Form().ClientWidth() - static_cast<int>(index + 1) * (kIcon + 4), 4};
}

void TDesignSurface::ShowIcons() {
    // The components that are no controls, as icons where the designer
    // put them, or else along the form's top from its right.
    std::vector<vcl::TComponent*> shown;
    // A component with a parent component is left out, as it belongs to that one and not directly
    // to the form.
    for (vcl::TComponent* c : design_.Form().Components())
        if (!dynamic_cast<vcl::TControl*>(c) && !c->GetParentComponent()) shown.push_back(c);
    bool same = shown.size() == icons_.size();
    // Order and identity must both match, because each icon's procedure holds the component it was
    // made for. A different list rebuilds all the icons.
    for (std::size_t i = 0; same && i < shown.size(); ++i)
        same = icons_[i].second == shown[i] && win::IsWindow(icons_[i].first);
    if (same) {
        for (std::size_t i = 0; i < icons_.size(); ++i) {
            const vcl::TPoint at = IconPlace(i, *icons_[i].second);
            win::MoveWindow(icons_[i].first, at.x, at.y, kIcon, kIcon);
            // The place may be unchanged while the selection is not, and the border's colour shows
            // the selection.
            win::InvalidateRect(icons_[i].first, nullptr);
        }
        return;
    }
    for (auto& [h, c] : icons_) win::DestroyWindow(h);
    icons_.clear();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        vcl::TComponent* c = shown[i];
        const vcl::TPoint at = IconPlace(i, *c);
        win::CreateParams p;
        p.parent = attached_;
        p.x = at.x;
        p.y = at.y;
        p.width = p.height = kIcon;
        p.className = "TDesignIcon";
        p.proc = [this, c](win::HWND h, win::UINT msg, win::WPARAM wp, win::LPARAM lp) -> win::LRESULT {
            if (msg == win::WM_PAINT) {
                win::PAINTSTRUCT ps;
                const win::DC dc = win::BeginPaint(h, &ps);
                const win::RECT r{0, 0, kIcon, kIcon};
                const bool selected = design_.IsSelected(c);
                win::FillRect(dc, r, selected ? 0x000000 : 0x808080);
                win::FillRect(dc, win::RECT{2, 2, kIcon - 2, kIcon - 2}, 0xFFFFFF);
                const std::string cls = c->ClassName();
                // Three letters of the class name without its leading T: TTimer shows "Tim". A
                // name that is just "T" is kept whole.
                win::DrawText(dc, cls.substr(cls.size() > 1 && cls[0] == 'T' ? 1 : 0, 3), r,
                              win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE, 0x000000, 11);
                win::EndPaint(h, &ps);
                return 0;
            }
            if (msg == win::WM_LBUTTONDOWN) {
                SetFocus();
                // Shift changes the selection and returns before the capture, so it does not start
                // a drag.
                if (wp & win::MK_SHIFT) {
                    design_.ToggleSelected(c);
                    return 0;
                }
                design_.Select(c);
                // A drag moves the icon (to the grid, or with Ctrl anywhere);
                // its place is set when the button comes up.
                iconDrag_ = c;
                start_ = ToForm(h, attached_, lp);
                win::RECT r{};
                win::GetWindowRect(h, &r);  // on the form
                iconFrom_ = vcl::TPoint{r.left, r.top};
                iconAt_ = iconFrom_;
                win::SetCapture(h);
                return 0;
            }
            if (msg == win::WM_MOUSEMOVE && iconDrag_ == c) {
                const vcl::TPoint now = ToForm(h, attached_, lp);
                vcl::TPoint to{iconFrom_.x + now.x - start_.x, iconFrom_.y + now.y - start_.y};
                // The resulting position is rounded, not the distance, so an icon that began off
                // the grid lands on it.
                if (!(wp & win::MK_CONTROL)) to = vcl::TPoint{Round(to.x), Round(to.y)};
                if (to.x != iconAt_.x || to.y != iconAt_.y) {
                    iconAt_ = to;
                    // During the drag only the window moves; the model hears of it once, at the
                    // release.
                    win::MoveWindow(h, to.x, to.y, kIcon, kIcon);
                }
                return 0;
            }
            if (msg == win::WM_LBUTTONUP && iconDrag_ == c) {
                iconDrag_ = nullptr;
                win::ReleaseCapture();
                // A plain click stores no place, so an icon that never moved keeps its automatic
                // position.
                if (iconAt_.x != iconFrom_.x || iconAt_.y != iconFrom_.y) design_.SetPlace(*c, iconAt_);
                return 0;
            }
            if (IsPointer(msg)) return 0;
            return win::DefWindowProc(h, msg, wp, lp);
        };
        icons_.emplace_back(win::CreateWindowEx(p), c);
    }
}

// Replaces the four thin windows that form the band; an empty rectangle just removes them. They
// can be destroyed on each move because the capture belongs to the window that was pressed, not to
// a side of the band.
void TDesignSurface::ShowBand(vcl::TRect r) {
    for (win::HWND b : band_) win::DestroyWindow(b);
    band_.clear();
    // Both directions must be empty: a band 0 wide and 40 high is still shown, as a line.
    if (r.Right <= r.Left && r.Bottom <= r.Top) return;
    const vcl::TRect sides[4] = {{r.Left, r.Top, r.Right, r.Top + 1},
                                 {r.Left, r.Bottom - 1, r.Right, r.Bottom},
                                 {r.Left, r.Top, r.Left + 1, r.Bottom},
                                 {r.Right - 1, r.Top, r.Right, r.Bottom}};
    for (const vcl::TRect& s : sides) band_.push_back(MakeMark(-1, s, attached_));
}

void TDesignSurface::DropAt(const std::string& className, win::HWND from, vcl::TPoint at) {
    // The point is packed as a message's would be, so that ToForm can do the conversion.
    const vcl::TPoint p = ToForm(from, attached_, win::MAKELPARAM(at.x, at.y));
    const vcl::TForm& form = design_.Form();
    // The right and bottom limits are outside: with a client width of 300, x = 299 is accepted and
    // 300 is not.
    if (p.x < 0 || p.y < 0 || p.x >= form.ClientWidth() || p.y >= form.ClientHeight()) return;
    pending_ = className;
    Drop(p);
}

void TDesignSurface::Drop(vcl::TPoint at) {
    const std::string cls = pending_;
    // Cleared before Create runs, so one choice serves one click even when Create throws.
    pending_.clear();
    try {
        design_.Create(cls, at);
    } catch (const std::exception& e) {
        if (Failed) Failed(vcl::ExceptionText(e));
    }
    if (Created) Created();
}

// The state machine behind selecting, moving, resizing and the band. `at` is in form coordinates,
// and `handle` is a grab handle's index or -1. A press picks the kind of drag and records the
// starting bounds, moves apply the whole distance since the press, and the release ends it.
void TDesignSurface::Pointer(win::HWND from, win::UINT msg, win::WPARAM wp, vcl::TPoint at, int handle) {
    const bool shift = (wp & win::MK_SHIFT) != 0, ctrl = (wp & win::MK_CONTROL) != 0;
    switch (msg) {
        case win::WM_LBUTTONDOWN: {
            SetFocus();
            // A chosen class comes before anything else: the press creates the component and
            // starts no drag, even on a handle.
            if (!pending_.empty()) return Drop(at);
            start_ = at;
            original_.clear();
            if (handle >= 0) {
                if (vcl::TControl* one = design_.SingleControl()) {
                    drag_ = Drag::Resize;
                    handle_ = handle;
                    original_.emplace_back(one, one->BoundsRect());
                }
            } else {
                vcl::TControl* hit = design_.ControlAt(at);
                if (shift) {
                    design_.ToggleSelected(hit);
                    return;
                }
                // A band on the form's empty face, or with Ctrl on the
                // empty face of a container inside it (a plain drag there
                // moves the container).
                auto* container = dynamic_cast<vcl::TWinControl*>(hit);
                if (hit == &design_.Form() ||
                    (ctrl && container && container->ControlStyle().Contains(vcl::csAcceptsControls))) {
                    drag_ = Drag::Band;
                    bandIn_ = container;
                    design_.Select(hit);
                } else {
                    // Pressing a control that is already selected keeps the selection, so that a
                    // group can be dragged by any of its members.
                    if (!design_.IsSelected(hit)) design_.Select(hit);
                    drag_ = Drag::Move;
                    // Read after the selection is settled. The bounds from the press are the base
                    // for each later move, so rounding does not add up from one move to the next.
                    for (vcl::TComponent* c : design_.Selection())
                        if (auto* control = dynamic_cast<vcl::TControl*>(c)) original_.emplace_back(control, control->BoundsRect());
                }
            }
            // A drag is one edit, however many moves it makes.
            if (drag_ == Drag::Move || drag_ == Drag::Resize) design_.SetDragging(true);
            // Keeps moves and the release coming to this window when the pointer leaves it;
            // without it a release elsewhere could leave drag_ set.
            win::SetCapture(from);
            return;
        }
        case win::WM_MOUSEMOVE: {
            if (drag_ == Drag::None) return;
            int dx = at.x - start_.x, dy = at.y - start_.y;
            if (drag_ == Drag::Band) return ShowBand(Normal(start_, at));
            if (original_.empty()) return;
            if (drag_ == Drag::Move) {
                // The first control lands on the grid (Ctrl: anywhere); the
                // rest keep their places relative to it.
                const vcl::TRect lead = original_.front().second;
                if (!ctrl) {
                    // Turns the rounded position back into a distance for the whole group. If
                    // kGrid were 8, a lead at 13 dragged by 6 would go to Round(19) = 16, so dx
                    // becomes 3 and a second control at 30 goes to 33.
                    dx = Round(lead.Left + dx) - lead.Left;
                    dy = Round(lead.Top + dy) - lead.Top;
                }
                for (auto& [c, r] : original_)
                    design_.SetBounds(*c, vcl::TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy});
            } else {
                vcl::TRect r = original_.front().second;
                // Corner handles set one horizontal and one vertical flag, handles in the middle
                // of an edge just one. Edges without a flag keep the value from the press.
                const bool left = handle_ == 0 || handle_ == 6 || handle_ == 7;
                const bool right = handle_ == 2 || handle_ == 3 || handle_ == 4;
                const bool top = handle_ == 0 || handle_ == 1 || handle_ == 2;
                const bool bottom = handle_ == 4 || handle_ == 5 || handle_ == 6;
                auto edge = [&](int v) { return ctrl ? v : Round(v); };
                // The dragged edge stops one pixel short of the opposite one, so the control
                // cannot turn inside out. With Left 20 and Right 100, a drag of 90 with Ctrl gives
                // min(110, 99) = 99, a width of 1.
                if (left) r.Left = std::min(edge(r.Left + dx), r.Right - 1);
                if (right) r.Right = std::max(edge(r.Right + dx), r.Left + 1);
                if (top) r.Top = std::min(edge(r.Top + dy), r.Bottom - 1);
                if (bottom) r.Bottom = std::max(edge(r.Bottom + dy), r.Top + 1);
                design_.SetBounds(*original_.front().first, r);
            }
            return;
        }
        case win::WM_LBUTTONUP: {
            const Drag was = drag_;
            // Reset before the calls below, so that a mouse move they may cause finds no drag to
            // continue.
            drag_ = Drag::None;
            design_.SetDragging(false);
            win::ReleaseCapture();
            if (was == Drag::Band) {
                ShowBand(vcl::TRect{});
                const vcl::TRect band = Normal(start_, at);
                // A band of at most 2 pixels both ways counts as a click, and the container
                // selected at the press stays selected. More than 2 in one direction is enough to
                // select by the band.
                if (band.Right - band.Left > 2 || band.Bottom - band.Top > 2) design_.SelectInRect(*bandIn_, band);
            }
            return;
        }
        default: return;
    }
}

// Setting key to 0 marks it as used, so nothing further acts on it. Keys not meant for the
// designer go to the base class with their value intact.
void TDesignSurface::KeyDown(win::WORD& key, vcl::TShiftState shift) {
    int dx = 0, dy = 0;
    switch (key) {
        case win::VK_LEFT: dx = -1; break;
        case win::VK_RIGHT: dx = 1; break;
        case win::VK_UP: dy = -1; break;
        case win::VK_DOWN: dy = 1; break;
        case win::VK_DELETE:
            design_.DeleteSelection();
            key = 0;
            return;
        case 'C':
        case 'V':
        case 'X':
            // Plain C, V and X are ordinary letters here and are passed on.
            if (!shift.Contains(vcl::ssCtrl)) return vcl::TCustomControl::KeyDown(key, shift);
            if (key == 'C') Copy();
            else if (key == 'X') Cut();
            else Paste();
            key = 0;
            return;
        case win::VK_TAB:
            design_.SelectNext(shift.Contains(vcl::ssShift));
            key = 0;
            return;
        case win::VK_ESCAPE:
            pending_.clear();
            // Escape climbs one level for each press, from a control to its parent, and stops at a
            // control that has none.
            if (vcl::TControl* one = design_.SingleControl(); one && one->GetParent()) design_.Select(one->GetParent());
            key = 0;
            return;
        default: return vcl::TCustomControl::KeyDown(key, shift);
    }
    // Shift is tested first, so with Shift and Ctrl together the arrows resize.
    if (shift.Contains(vcl::ssShift)) {
        if (const std::string why = design_.ResizeSelection(dx, dy); !why.empty() && Failed) Failed(why);
    } else
        design_.MoveSelection(dx, dy, !shift.Contains(vcl::ssCtrl));
    key = 0;
}

// Copy and paste go through the form file's text.
void TDesignSurface::Copy() {
    // With nothing to copy, the clipboard keeps what it had.
    if (const std::string text = design_.SelectionText(); !text.empty()) win::SetClipboardText(text);
}

void TDesignSurface::Cut() {
    // The text is taken before the deletion, which removes what it is made from. When it is empty,
    // nothing is deleted either.
    const std::string text = design_.SelectionText();
    if (text.empty()) return;
    win::SetClipboardText(text);
    design_.DeleteSelection();
}

// A paste can succeed and still leave references open. Paste returns the names it could not find,
// and they are joined as "A, B" and reported through Failed, which thus carries notices as well as
// errors.
void TDesignSurface::Paste() {
    if (!win::ClipboardHasText()) return;
    try {
        const std::vector<std::string> missing = design_.Paste(win::GetClipboardText());
        std::string names;
        for (const std::string& n : missing) names += (names.empty() ? "" : ", ") + n;
        if (!missing.empty() && Failed)
            Failed("Pasted; what referred to " + names + " is left empty: the form has no such component to refer to");
    } catch (const std::exception& e) {
        if (Failed) Failed("Cannot paste: " + vcl::ExceptionText(e));
    }
}

// Asks for the arrows and Tab, which dialog key handling would otherwise use to move the focus.
// KeyDown needs them to move the selection and to step through it.
void TDesignSurface::Dispatch(vcl::TMessage& m) {
    if (m.Msg == win::WM_GETDLGCODE) {
        m.Result = win::DLGC_WANTARROWS | win::DLGC_WANTTAB;
        return;
    }
    vcl::TCustomControl::Dispatch(m);
}

// Shifts the host back by the form's Left and Top, so that the form's client area falls on
// FormOrigin. A form at (100, 50) puts the host at (4 - 100, 24 - 50) = (-96, -26), and the form
// inside it at (4, 24) on the surface. The host reaches just to the form's right and bottom edges.
void TDesignSurface::PlaceHost() {
    const vcl::TForm& form = design_.Form();
    const vcl::TPoint o = FormOrigin();
    const int left = std::max(0, form.GetLeft()), top = std::max(0, form.GetTop());
    win::MoveWindow(host_, o.x - left, o.y - top, left + form.GetWidth(), top + form.GetHeight());
}

// For a form of 300 by 200 this is 0, 0, 308, 228. Refresh compares it with frame_ to see whether
// the frame must be drawn again.
vcl::TRect TDesignSurface::FrameRect() const {
    const vcl::TPoint o = FormOrigin();
    const vcl::TForm& form = design_.Form();
    return vcl::TRect{o.x - kFrame, o.y - kFrame - kTitle, o.x + form.GetWidth() + kFrame, o.y + form.GetHeight() + kFrame};
}

void TDesignSurface::Paint() {
    vcl::TCanvas& c = Canvas();
    c.Brush().SetColor(GetColor());
    c.FillRect(ClientRect());
    const vcl::TForm& f = design_.Form();
    // Draws the whole frame from the surface's corner; the host repeats the part it covers, and
    // the form's window lies on top.
    PaintFrame(c.GetHandle(), win::POINT{0, 0}, f.GetWidth(), f.GetHeight(), f.GetCaption());
}

}  // namespace designer
