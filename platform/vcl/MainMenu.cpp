// The menu bar: its titles, their menus and its keys.
#include "platform/vcl/MainMenu.h"

#include <algorithm>
#include <cctype>

#include "platform/vcl/Forms.h"
#include "platform/win/Window.h"

namespace vcl {
namespace {

// Lays out and paints a row of titles and opens the popup menu that belongs to each. Painting,
// pointer hits and menu placement all take their geometry from TitleRect, so the three agree. A
// mouse press or an Alt key ends in OpenMenu, which closes whichever menu is open before it shows
// the next. Item shortcuts are answered by the popup menus themselves, whether open or not.
constexpr int kTitlePadding = 8;  // each side of a title's text

}  // namespace

TMainMenu::TMainMenu(TComponent* owner) : TCustomControl(owner) {
    SetTabStop(false);
    SetColor(clMenu);
    Canvas().Font().SetColor(clMenuText);
    SetHeight(std::max(Canvas().TextHeight("Wg"), 1) + 8);
}

TMainMenu::~TMainMenu() {
    Destroying();
    // AddMenu creates the menus without an owner, so the bar has to delete them itself.
    for (Title& t : titles_) delete t.menu;
    titles_.clear();
}

void TMainMenu::SetForm(TForm* form) {
    SetParent(form);
    SetAlign(alTop);
    if (form) form->SetMenu(this);
}

TPopupMenu* TMainMenu::AddMenu(const std::string& caption) {
    auto* menu = new TPopupMenu(nullptr);
    titles_.push_back(Title{caption, menu});
    Invalidate();
    return menu;
}

TRect TMainMenu::TitleRect(int index) {
    // Titles sit side by side from x = 2. Texts 30 and 40 wide give 2 to 48 and 48 to 104. The
    // rectangle stops one pixel short of the bar's bottom, where Paint draws the shadow line.
    int x = 2;
    for (int i = 0; i < Count(); ++i) {
        const int w = Canvas().TextWidth(StripHotkey(Caption(i))) + 2 * kTitlePadding;
        if (i == index) return TRect{x, 1, x + w, GetHeight() - 1};
        x += w;
    }
    return TRect{};
}

void TMainMenu::OpenMenu(int index) {
    if (index < 0 || index >= Count()) return;
    // Closing first hands the focus back to its earlier holder, so the new menu records that
    // window, and not another menu's, as the one to return to.
    for (Title& t : titles_)
        if (t.menu->IsOpen()) t.menu->CloseMenu();
    const TRect r = TitleRect(index);
    win::POINT p{r.Left, r.Bottom};
    win::ClientToScreen(GetHandle(), &p);
    Menu(index)->Popup(p.x, p.y);
}

int TMainMenu::OpenIndex() const {
    for (int i = 0; i < Count(); ++i)
        if (Menu(i)->IsOpen()) return i;
    return -1;
}

bool TMainMenu::IsShortCut(win::WORD key, TShiftState shift) {
    for (Title& t : titles_)
        if (t.menu->IsShortCut(key, shift)) return true;
    // Alt must be the sole modifier. The limit of 0x80 keeps isalnum within the values it accepts,
    // and lowering the case matches what GetHotkey returns: Alt+F arrives as 'F' and is compared
    // as 'f'.
    if (shift == TShiftState{ssAlt} && key < 0x80 && std::isalnum(key)) {
        const auto ch = static_cast<win::DWORD>(std::tolower(key));
        for (int i = 0; i < Count(); ++i)
            if (GetHotkey(Caption(i)) == ch) {
                OpenMenu(i);
                return true;
            }
    }
    return false;
}

void TMainMenu::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    for (int i = 0; i < Count(); ++i)
        if (PtInRect(TitleRect(i), TPoint{x, y})) return OpenMenu(i);
}

void TMainMenu::Paint() {
    TCanvas& c = Canvas();
    c.Brush().SetColor(clMenu);
    c.FillRect(ClientRect());
    c.Pen().SetColor(clBtnShadow);
    c.MoveTo(0, GetHeight() - 1);
    c.LineTo(GetWidth(), GetHeight() - 1);
    const int textHeight = c.TextHeight("Wg");
    for (int i = 0; i < Count(); ++i) {
        const TRect r = TitleRect(i);
        std::size_t hotkeyAt;
        const std::string text = StripHotkey(Caption(i), &hotkeyAt);
        const TColor color = clMenuText;
        c.Font().SetColor(color);
        c.Brush().SetStyle(bsClear);
        c.TextRect(r, text, win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE);
        if (hotkeyAt != std::string::npos) {
            // The accelerator is underlined, as in the menus.
            const int x0 = r.Left + kTitlePadding + c.TextWidth(text.substr(0, hotkeyAt));
            const int x1 = x0 + c.TextWidth(text.substr(hotkeyAt, 1));
            const int y = r.Top + (r.Height() - textHeight) / 2 + textHeight - 3;
            c.Pen().SetColor(color);
            c.MoveTo(x0, y);
            c.LineTo(x1, y);
        }
    }
}

}  // namespace vcl
