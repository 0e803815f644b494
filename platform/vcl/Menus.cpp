// Menu items, popup menus and the window a popup menu opens in.
#include "platform/vcl/Menus.h"

#include <algorithm>
#include <cctype>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Exception.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Window.h"

namespace vcl {
namespace {

// Runs popup menus: items kept in a list, a window that shows them, and the input that turns into
// an item's Click. TPopupMenu creates its TMenuWindow on the first Popup and reuses it; the window
// keeps no copy of the items but reads the menu's list by index. Item setters report through
// ItemChanged, which lays an open window out again. While open, the window holds the focus and the
// pointer capture, and losing either closes it. Choosing an item closes the window before the
// handler runs, since the handler may delete the menu.
constexpr int kFrame = 3;          // 2-pixel raised frame and 1 pixel of face
constexpr int kCheckColumn = 20;   // left of the caption: the check mark
constexpr int kRightMargin = 16;
constexpr int kShortCutGap = 24;
constexpr int kLineHeight = 8;     // a separator

// Letter and digit keys have their ASCII codes as key codes, and 0x70 to 0x87 are F1 to F24: 0x74
// gives 0x74 - 0x70 + 1, so "F5". An empty result means that the key has no name here.
std::string KeyName(win::WORD key) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
    if (key >= 0x70 && key <= 0x87) return "F" + std::to_string(key - 0x70 + 1);
    switch (key) {
        case win::VK_BACK: return "BkSp";
        case win::VK_TAB: return "Tab";
        case win::VK_RETURN: return "Enter";
        case win::VK_ESCAPE: return "Esc";
        case win::VK_SPACE: return "Space";
        case win::VK_PRIOR: return "PgUp";
        case win::VK_NEXT: return "PgDn";
        case win::VK_END: return "End";
        case win::VK_HOME: return "Home";
        case win::VK_LEFT: return "Left";
        case win::VK_UP: return "Up";
        case win::VK_RIGHT: return "Right";
        case win::VK_DOWN: return "Down";
        case win::VK_INSERT: return "Ins";
        case win::VK_DELETE: return "Del";
        default: return {};
    }
}

}  // namespace

// The key takes the low byte and each modifier adds its flag, so two shortcuts can be compared
// with a plain ==. 'S' with ssCtrl becomes 0x53 | scCtrl, shown as "Ctrl+S". Other members of the
// shift state are ignored.
TShortCut ShortCut(win::WORD key, TShiftState shift) {
    TShortCut s = static_cast<TShortCut>(key & 0xFF);
    if (shift.Contains(ssShift)) s |= scShift;
    if (shift.Contains(ssCtrl)) s |= scCtrl;
    if (shift.Contains(ssAlt)) s |= scAlt;
    return s;
}

std::string ShortCutToText(TShortCut shortCut) {
    const std::string key = KeyName(static_cast<win::WORD>(shortCut & 0xFF));
    // A key without a name gives no text even when modifiers are set; a shortcut of 0 therefore
    // shows nothing.
    if (key.empty()) return {};
    std::string text;
    if (shortCut & scShift) text += "Shift+";
    if (shortCut & scCtrl) text += "Ctrl+";
    if (shortCut & scAlt) text += "Alt+";
    return text + key;
}

// Turns "&&" into a literal '&' and drops single ones, the first of which marks the accelerator.
// "Save && E&xit" becomes "Save & Exit" with the position 8, that of the 'x'. An '&' at the very
// end is dropped and marks nothing.
std::string StripHotkey(const std::string& caption, std::size_t* hotkeyAt) {
    std::string out;
    std::size_t at = std::string::npos;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&') {
            out += caption[i];
            continue;
        }
        if (i + 1 < caption.size() && caption[i + 1] == '&') {
            out += '&';
            ++i;
        } else if (i + 1 < caption.size() && at == std::string::npos) {
            // The length of the output so far is the place the marked character is about to take,
            // so the position counts in the stripped text and not in the caption.
            at = out.size();
        }
    }
    if (hotkeyAt) *hotkeyAt = at;
    return out;
}

win::DWORD GetHotkey(const std::string& caption) {
    std::size_t at;
    const std::string shown = StripHotkey(caption, &at);
    if (at == std::string::npos) return 0;
    // The index is in range, because StripHotkey records a position only when another character
    // follows the '&'.
    const auto c = static_cast<unsigned char>(shown[at]);
    if (c >= 0x80) return 0;  // only ASCII letters and digits are typed as accelerators
    return static_cast<win::DWORD>(std::tolower(c));
}

// ---- the popup window ----------------------------------------------------

// A parentless popup window that lists a menu's visible items. It exists
// from the menu's first Popup until the menu goes.
class TMenuWindow : public TCustomControl {
public:
    explicit TMenuWindow(TPopupMenu& menu) : TCustomControl(nullptr), menu_(menu) {
        SetVisible(false);
        SetColor(clMenu);
        Canvas().Font().SetColor(clMenuText);
    }
    std::string ClassName() const override { return "TMenuWindow"; }

    bool open = false;
    int highlighted = -1;  // index into the menu's items
    int dispatching = 0;   // depth of Dispatch calls under way
    bool orphan = false;   // the menu is gone; the window waits to be freed

    void Open(int x, int y);
    void Close();
    // The items changed while the menu is open.
    void Relayout();
    TRect ItemRect(int index);
    int ItemAt(int x, int y);

protected:
    void AdjustCreateParams(win::CreateParams& params) override { params.popup = true; }
    void Dispatch(TMessage& m) override;
    void Paint() override;

private:
    // Measure and ItemRect both use this height, with kLineHeight for separators; they must keep
    // to the same rules or the rows will not fill the window exactly.
    int ItemHeight() { return std::max(Canvas().TextHeight("Wg"), 1) + 6; }
    // The window's size for the visible items; false when there are none.
    bool Measure(int* width, int* height);
    // The index must be in range. Disabled items pass, so the pointer can highlight them; Step,
    // Choose and Accelerator check GetEnabled themselves.
    bool Selectable(int index) const {
        const TMenuItem* item = menu_.Items()[static_cast<std::size_t>(index)];
        return item->GetVisible() && !item->IsLine();
    }
    void Highlight(int index);
    void Step(int from, int direction);
    void Choose(int index);
    void Accelerator(win::DWORD ch);
    void PaintItem(int index, const TRect& r);

    // Refers to the menu only while it exists; once orphan is set, nothing may be read through it.
    TPopupMenu& menu_;
    win::HWND previousFocus_;
};

// Adds up the heights of the visible items above the wanted one. With text rows of 19 pixels, an
// item after one text row and one separator starts at 3 + 19 + 8 = 30. A hidden item or an index
// out of range gives an empty rectangle, which ItemAt cannot hit.
TRect TMenuWindow::ItemRect(int index) {
    int y = kFrame;
    const int width = GetWidth();
    const auto& items = menu_.Items();
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const TMenuItem* item = items[static_cast<std::size_t>(i)];
        if (!item->GetVisible()) {
            if (i == index) return TRect{};
            continue;
        }
        const int h = item->IsLine() ? kLineHeight : ItemHeight();
        if (i == index) return TRect{kFrame, y, width - kFrame, y + h};
        y += h;
    }
    return TRect{};
}

int TMenuWindow::ItemAt(int x, int y) {
    for (int i = 0; i < menu_.Count(); ++i)
        if (PtInRect(ItemRect(i), TPoint{x, y})) return i;
    return -1;
}

bool TMenuWindow::Measure(int* outWidth, int* outHeight) {
    int width = 0, height = 2 * kFrame;
    bool any = false;
    for (const TMenuItem* item : menu_.Items()) {
        if (!item->GetVisible()) continue;
        any = true;
        if (item->IsLine()) {
            height += kLineHeight;
            continue;
        }
        height += ItemHeight();
        // A caption 60 pixels wide with a shortcut of 30 needs 60 + 24 + 30 = 114; the frame,
        // check column and right margin then add 42, for a window 156 wide. The widest item
        // decides.
        int w = Canvas().TextWidth(StripHotkey(item->GetCaption()));
        const std::string keys = ShortCutToText(item->GetShortCut());
        if (!keys.empty()) w += kShortCutGap + Canvas().TextWidth(keys);
        width = std::max(width, w);
    }
    *outWidth = width + 2 * kFrame + kCheckColumn + kRightMargin;
    *outHeight = height;
    return any;
}

void TMenuWindow::Relayout() {
    int width, height;
    if (!Measure(&width, &height)) {
        Close();
        return;
    }
    // The highlight is an index into the list, so it is dropped when that index no longer names a
    // visible item that can be chosen.
    if (highlighted >= menu_.Count() || (highlighted >= 0 && !Selectable(highlighted))) highlighted = -1;
    SetBounds(GetLeft(), GetTop(), width, height);
    Invalidate();
}

void TMenuWindow::Open(int x, int y) {
    int width, height;
    if (!Measure(&width, &height)) return;
    highlighted = -1;
    // On a known screen the menu opens to the left of or above the point
    // when it would not fit to the right or below.
    const int screenWidth = win::GetSystemMetrics(win::SM_CXSCREEN);
    const int screenHeight = win::GetSystemMetrics(win::SM_CYSCREEN);
    // On a screen 1000 wide, a menu of 150 opened at x 900 would end at 1050, so it moves to 750,
    // with its right edge at the point. The second operand of min matters for a point beyond the
    // screen: x 1200 gives 850 instead of 1050.
    if (screenWidth > 0 && x + width > screenWidth) x = std::min(x - width, screenWidth - width);
    if (screenHeight > 0 && y + height > screenHeight) y = std::min(y - height, screenHeight - height);
    SetBounds(std::max(x, 0), std::max(y, 0), width, height);
    const win::HWND h = GetHandle();
    // Read before SetFocus below, or the menu would remember itself as the window to return to.
    previousFocus_ = win::GetFocus();
    // Close does nothing while this is false, so it is set before the calls that can bring
    // messages about a lost focus or capture.
    open = true;
    win::ShowWindow(h, 1);
    Repaint();
    win::SetFocus(h);
    // With the capture, presses outside the window arrive here too, which is how Dispatch can
    // close the menu on them.
    win::SetCapture(h);
}

void TMenuWindow::Close() {
    if (!open) return;
    // Cleared first, because giving up the capture and the focus sends messages whose handling
    // calls Close again; the test above then ends the nested call.
    open = false;
    const win::HWND h = GetHandle();
    if (win::GetCapture() == h) win::ReleaseCapture();
    win::ShowWindow(h, 0);
    // If the focus has already gone elsewhere it is left there. Otherwise it returns to the
    // earlier window, provided that window still exists and is visible.
    if (win::GetFocus() == h) {
        if (previousFocus_ && win::IsWindow(previousFocus_) && win::IsWindowVisible(previousFocus_)) {
            win::SetFocus(previousFocus_);
        } else {
            win::SetFocus(win::HWND{});
        }
    }
    previousFocus_ = win::HWND{};
}

void TMenuWindow::Highlight(int index) {
    if (index == highlighted) return;
    highlighted = index;
    Invalidate();
}

void TMenuWindow::Step(int from, int direction) {
    const int n = menu_.Count();
    if (n == 0) return;
    int i = from;
    for (int k = 0; k < n; ++k) {
        // A negative start enters at the first item going down or at the last going up. Otherwise
        // the index wraps: with 5 items, 4 steps down to (4 + 1 + 5) % 5 = 0 and 0 steps up to 4.
        // The loop makes at most n tries, so a menu with nothing enabled keeps its highlight.
        i = i < 0 ? (direction > 0 ? 0 : n - 1) : (i + direction + n) % n;
        if (Selectable(i) && menu_.Items()[static_cast<std::size_t>(i)]->GetEnabled()) {
            Highlight(i);
            return;
        }
    }
}

void TMenuWindow::Choose(int index) {
    // Callers pass -1 for no item under the pointer or no highlight. That, a separator or a
    // disabled item leaves the menu open.
    if (index < 0 || index >= menu_.Count() || !Selectable(index)) return;
    TMenuItem* item = menu_.Items()[static_cast<std::size_t>(index)];
    if (!item->GetEnabled()) return;
    // Closing before the click hands the focus back first, so a handler that moves the focus or
    // opens another menu is not undone afterwards.
    Close();
    item->Click();  // last: the handler may delete the menu
}

void TMenuWindow::Accelerator(win::DWORD ch) {
    if (ch < 0x80) ch = static_cast<win::DWORD>(std::tolower(static_cast<int>(ch)));
    // Filled in ascending order, which the upper_bound search below depends on.
    std::vector<int> matches;
    for (int i = 0; i < menu_.Count(); ++i) {
        const TMenuItem* item = menu_.Items()[static_cast<std::size_t>(i)];
        if (Selectable(i) && item->GetEnabled() && GetHotkey(item->GetCaption()) == ch) matches.push_back(i);
    }
    if (matches.size() == 1) {
        Choose(matches.front());
    } else if (!matches.empty()) {
        // Several items share the letter: each press moves to the next one.
        auto next = std::upper_bound(matches.begin(), matches.end(), highlighted);
        // With matches 1, 4 and 6, a highlight on 4 moves to 6, and one on 6 wraps round to 1.
        // With no highlight, -1 leads to 1. Nothing is run until Enter, Space or a click.
        Highlight(next == matches.end() ? matches.front() : *next);
    }
}

void TMenuWindow::Dispatch(TMessage& m) {
    // The menu has been destroyed by now, so the message must not reach code that reads menu_.
    if (orphan) {
        DefaultHandler(m);
        return;
    }
    // Counts this call for as long as it runs, even if a handler throws. The menu's destructor
    // reads the count to decide whether the window can be deleted at once.
    struct Depth {
        int& n;
        explicit Depth(int& d) : n(d) { ++n; }
        ~Depth() { --n; }
    } depth(dispatching);
    switch (m.Msg) {
        case win::WM_MOUSEMOVE: {
            const int i = ItemAt(m.XPos(), m.YPos());
            // Over a separator the earlier highlight stays; over the frame or outside the window
            // it is cleared.
            if (i >= 0 && Selectable(i)) Highlight(i);
            else if (i < 0) Highlight(-1);
            break;
        }
        case win::WM_LBUTTONDOWN:
        case win::WM_RBUTTONDOWN:
        case win::WM_MBUTTONDOWN:
        case win::WM_LBUTTONDBLCLK:
        case win::WM_RBUTTONDBLCLK:
        case win::WM_MBUTTONDBLCLK:
            // A press outside closes the menu and goes no further.
            if (!PtInRect(ClientRect(), TPoint{m.XPos(), m.YPos()})) Close();
            break;
        case win::WM_LBUTTONUP:
        // Items run on release, so a press can be dragged to an item. A release away from the
        // items gives -1 and leaves the menu open, as when the click that opened it ends.
        case win::WM_RBUTTONUP: Choose(ItemAt(m.XPos(), m.YPos())); break;
        case win::WM_MBUTTONUP: break;
        // Asks for all keys, so that arrows, Tab, Enter and Esc are not taken for dialog
        // navigation.
        case win::WM_GETDLGCODE: m.Result = win::DLGC_WANTALLKEYS | win::DLGC_WANTCHARS; break;
        case win::WM_KEYDOWN:
            switch (static_cast<win::WORD>(m.WParam)) {
                case win::VK_DOWN: Step(highlighted, 1); break;
                case win::VK_UP: Step(highlighted, -1); break;
                // Starting from -1 makes Step enter at the first item, and VK_END likewise at the
                // last.
                case win::VK_HOME: Step(-1, 1); break;
                case win::VK_END: Step(-1, -1); break;
                case win::VK_RETURN:
                case win::VK_SPACE: Choose(highlighted); break;
                case win::VK_ESCAPE: Close(); break;
                default: break;
            }
            break;
        case win::WM_CHAR:
            // Space and control characters are left out because WM_KEYDOWN already acts on Space,
            // Enter and Esc.
            if (m.WParam > 0x20) Accelerator(static_cast<win::DWORD>(m.WParam));
            break;
        case win::WM_KILLFOCUS:
        case win::WM_CAPTURECHANGED:
            // The focus or the pointer went elsewhere: the user is done.
            Close();
            break;
        case win::WM_CONTEXTMENU: break;
        default: TCustomControl::Dispatch(m); break;
    }
}

void TMenuWindow::Paint() {
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    // Frame3D draws one ring and shrinks r by it, so these two calls make the 2-pixel raised edge
    // counted in kFrame; the fill below covers what is left.
    Frame3D(c, r, cl3DLight, cl3DDkShadow);
    Frame3D(c, r, clBtnHighlight, clBtnShadow);
    c.Brush().SetColor(clMenu);
    c.FillRect(r);
    for (int i = 0; i < menu_.Count(); ++i) {
        if (!menu_.Items()[static_cast<std::size_t>(i)]->GetVisible()) continue;
        PaintItem(i, ItemRect(i));
    }
}

void TMenuWindow::PaintItem(int index, const TRect& r) {
    TCanvas& c = Canvas();
    const TMenuItem* item = menu_.Items()[static_cast<std::size_t>(index)];
    if (item->IsLine()) {
        // A dark line with a light one under it looks like a groove. In a separator row starting
        // at 30 and 8 high they lie at 33 and 34.
        const int y = r.Top + r.Height() / 2 - 1;
        c.Pen().SetColor(clBtnShadow);
        c.MoveTo(r.Left + 1, y);
        c.LineTo(r.Right - 1, y);
        c.Pen().SetColor(clBtnHighlight);
        c.MoveTo(r.Left + 1, y + 1);
        c.LineTo(r.Right - 1, y + 1);
        return;
    }
    const bool lit = index == highlighted;
    c.Brush().SetColor(lit ? clHighlight : clMenu);
    c.FillRect(r);
    std::size_t hotkeyAt;
    const std::string text = StripHotkey(item->GetCaption(), &hotkeyAt);
    const std::string keys = ShortCutToText(item->GetShortCut());
    const int textHeight = c.TextHeight("Wg");
    // DT_VCENTER centres the text by itself; this repeats the sum so that the underline can be
    // placed under it.
    const int textTop = r.Top + (r.Height() - textHeight) / 2;
    // Disabled text is engraved: a light copy one pixel down and right
    // under the grey one, except on the highlight.
    auto draw = [&](int dx, TColor color) {
        c.Font().SetColor(color);
        // A clear brush keeps the text from filling its background, which would wipe out the
        // engraved copy drawn before it.
        c.Brush().SetStyle(bsClear);
        const TRect textBox{r.Left + kCheckColumn + dx, r.Top + dx, r.Right - kRightMargin + dx, r.Bottom + dx};
        c.TextRect(textBox, text, win::DT_LEFT | win::DT_VCENTER | win::DT_SINGLELINE);
        if (!keys.empty()) c.TextRect(textBox, keys, win::DT_RIGHT | win::DT_VCENTER | win::DT_SINGLELINE);
        if (hotkeyAt != std::string::npos) {
            // The accelerator is underlined.
            const int x0 = textBox.Left + c.TextWidth(text.substr(0, hotkeyAt));
            const int x1 = x0 + c.TextWidth(text.substr(hotkeyAt, 1));
            const int y = textTop + dx + textHeight - 3;
            c.Pen().SetColor(color);
            c.MoveTo(x0, y);
            c.LineTo(x1, y);
        }
        if (item->GetChecked()) {
            // A tick, three pixels thick.
            const int x = r.Left + 6 + dx, y = r.Top + r.Height() / 2 - 3 + dx;
            c.Pen().SetColor(color);
            for (int k = 0; k < 3; ++k) {
                c.MoveTo(x, y + 2 + k);
                c.LineTo(x + 2, y + 4 + k);
                c.LineTo(x + 7, y - 1 + k);
            }
        }
    };
    if (!item->GetEnabled()) {
        // The light copy goes first so that the grey text lies over it.
        if (!lit) draw(1, clBtnHighlight);
        draw(0, clGrayText);
    } else {
        draw(0, lit ? clHighlightText : clMenuText);
    }
}

// ---- TMenuItem -------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem() {
    Destroying();
    // Leaving the menu here lets an item be deleted directly, and an open menu closes before its
    // list loses the item.
    if (menu_) menu_->Remove(this);
}

void TMenuItem::Changed() {
    if (menu_) menu_->ItemChanged();
}

void TMenuItem::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    Changed();
}

void TMenuItem::SetChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    Changed();
}

void TMenuItem::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Changed();
}

void TMenuItem::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    Changed();
}

TComponent* TMenuItem::GetParentComponent() const { return menu_; }

void TMenuItem::SetParentComponent(TComponent* parent) {
    auto* menu = dynamic_cast<TPopupMenu*>(parent);
    if (!menu) throw EInvalidOperation("A menu item belongs in a popup menu, not in " + parent->ClassName());
    menu->Add(this);
}

// The enabled state is tested here as well, so a direct call cannot run a disabled item. Nothing
// follows the handler, which may delete this item.
void TMenuItem::Click() {
    if (enabled_ && OnClick) OnClick(this);
}

// ---- TPopupMenu ------------------------------------------------------------

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner) {}

TPopupMenu::~TPopupMenu() {
    Destroying();
    if (window_ && window_->dispatching > 0) {
        // An item's OnClick deletes the menu from inside the window's own
        // message handler: the window goes once that handler is done.
        window_->orphan = true;
        Application()->ReleaseLater(window_);
    } else {
        delete window_;
    }
    // Must be null before the items go: each item's destructor calls Remove, which asks IsOpen and
    // would otherwise look into the deleted window.
    window_ = nullptr;
    while (!items_.empty()) delete items_.back();  // each leaves the list itself
}

void TPopupMenu::Add(TMenuItem* item) { Insert(Count(), item); }

void TPopupMenu::Insert(int index, TMenuItem* item) {
    if (!item) return;
    // Leaving the old menu comes before the clamp, because it may be this same menu. Moving the
    // first of 3 items to index 3 leaves 2 in the list, so the index becomes 2, the end.
    if (item->menu_) item->menu_->Remove(item);
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->menu_ = this;
    ItemChanged();
}

void TPopupMenu::Remove(TMenuItem* item) {
    if (!item || item->menu_ != this) return;
    // Closing, rather than laying out again, means the window holds no highlight index into a list
    // that has shifted. The item itself is not deleted.
    if (IsOpen()) CloseMenu();
    std::erase(items_, item);
    item->menu_ = nullptr;
}

std::vector<TComponent*> TPopupMenu::GetChildren() const { return {items_.begin(), items_.end()}; }

void TPopupMenu::ItemChanged() {
    // A closed window needs no update, since Open measures the items afresh.
    if (IsOpen()) window_->Relayout();
}

void TPopupMenu::Popup(int x, int y) {
    // The old display closes first, then OnPopup may change the items before they are measured. If
    // none is visible after that, Open returns and the menu stays closed.
    if (IsOpen()) CloseMenu();
    if (OnPopup) OnPopup(this);
    if (!window_) window_ = new TMenuWindow(*this);
    window_->Open(x, y);
}

void TPopupMenu::CloseMenu() {
    if (window_) window_->Close();
}

bool TPopupMenu::IsOpen() const { return window_ && window_->open; }

void TPopupMenu::SetPopupComponent(TComponent* c) {
    if (popupComponent_ == c) return;
    // Only the current component should report its removal here; Notification then clears the
    // pointer.
    if (popupComponent_) popupComponent_->RemoveFreeNotification(this);
    popupComponent_ = c;
    if (c) c->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == popupComponent_) popupComponent_ = nullptr;
}

// The first enabled and visible match in list order runs. OnPopup is not fired, so items count as
// they were last set. The test against 0 skips items without a shortcut, and the loop ends right
// after Click, as the handler may change the list or delete the menu.
bool TPopupMenu::IsShortCut(win::WORD key, TShiftState shift) {
    const TShortCut wanted = ShortCut(key, shift);
    for (TMenuItem* item : items_) {
        if (item->GetShortCut() != 0 && item->GetShortCut() == wanted && item->GetEnabled() && item->GetVisible()) {
            item->Click();
            return true;
        }
    }
    return false;
}

win::HWND TPopupMenu::WindowHandle() const {
    // HandleAllocated is asked first because GetHandle would create the window just to answer the
    // question.
    return window_ && window_->HandleAllocated() ? window_->GetHandle() : win::HWND{};
}

int TPopupMenu::GetHighlighted() const { return IsOpen() ? window_->highlighted : -1; }

// The rectangle is in the window's client coordinates, and empty until the first Popup has created
// the window.
TRect TPopupMenu::ItemRect(int index) const { return window_ ? window_->ItemRect(index) : TRect{}; }

}  // namespace vcl
