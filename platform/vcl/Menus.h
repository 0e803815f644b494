// Popup menus: TMenuItem (a caption with an accelerator, a shortcut, a
// check mark, enabled or not, OnClick) and TPopupMenu, which holds the
// items and shows them at a screen point in a popup window of its own.
//
// While the menu is open its window has the focus and the pointer capture:
// the pointer highlights items, a button released on an item chooses it, a
// press anywhere else closes the menu (the press goes nowhere else); Up,
// Down, Home and End move the highlight, Enter chooses, Escape closes, and
// an item's accelerator letter chooses it. The menu closes before the
// chosen item's OnClick runs, so the handler may open a dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/Component.h"
#include "platform/vcl/Event.h"
#include "platform/vcl/Forward.h"
#include "platform/vcl/Types.h"
#include "platform/win/Types.h"

namespace vcl {

class TMenuWindow;

// A key with its modifiers: the virtual key in the low byte, scShift,
// scCtrl and scAlt above it. 0 is no shortcut.
using TShortCut = std::uint16_t;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;

TShortCut ShortCut(win::WORD key, TShiftState shift);
// "Ctrl+O", "Shift+Del", "F5"; empty for 0.
std::string ShortCutToText(TShortCut shortCut);

// The accelerator of a caption: the character after a lone '&', in lower
// case (ASCII letters), or 0. "&&" stands for an '&' of the text.
win::DWORD GetHotkey(const std::string& caption);
// The caption as shown: the '&' marks taken out, "&&" made one '&'.
// `hotkeyAt` receives the byte offset of the accelerator in the result
// (npos when there is none).
std::string StripHotkey(const std::string& caption, std::size_t* hotkeyAt = nullptr);

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;
    std::string ClassName() const override { return "TMenuItem"; }

    const std::string& GetCaption() const { return caption_; }
    void SetCaption(const std::string& caption);
    TShortCut GetShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut shortCut) { shortCut_ = shortCut; }
    bool GetChecked() const { return checked_; }
    void SetChecked(bool checked);
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool GetVisible() const { return visible_; }
    void SetVisible(bool visible);
    // A caption of "-" makes the item a separator line.
    bool IsLine() const { return caption_ == "-"; }

    TPopupMenu* GetMenu() const { return menu_; }
    TComponent* GetParentComponent() const override;
    // Joins `parent`, which must be a popup menu.
    void SetParentComponent(TComponent* parent) override;

    // Fires OnClick when the item is enabled.
    virtual void Click();

    TNotifyEvent OnClick;

private:
    void Changed();

    std::string caption_;
    TShortCut shortCut_ = 0;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    TPopupMenu* menu_ = nullptr;

    friend class TPopupMenu;
};

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner);
    // Deletes its items.
    ~TPopupMenu() override;
    std::string ClassName() const override { return "TPopupMenu"; }

    const std::vector<TMenuItem*>& Items() const { return items_; }
    int Count() const { return static_cast<int>(items_.size()); }
    // Adds an item at the end (or at `index`), taking it from any menu it
    // was in; the item's owner stays as it is.
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);
    std::vector<TComponent*> GetChildren() const override;

    // Opens the menu with its top-left corner at (x, y) in screen
    // coordinates (its right or bottom edge there where it would leave
    // the screen) and returns at once; OnPopup runs first. A menu without
    // a visible item does not open.
    void Popup(int x, int y);
    void CloseMenu();
    bool IsOpen() const;
    // The control whose context menu request opened the menu.
    TComponent* GetPopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* c);

    // Runs the enabled item whose shortcut is this key; false when none.
    bool IsShortCut(win::WORD key, TShiftState shift);

    // The popup window (null before the first Popup), the highlighted item
    // (-1: none) and an item's rectangle in the window: for tests and for
    // whoever drives the menu by hand.
    win::HWND WindowHandle() const;
    int GetHighlighted() const;
    TRect ItemRect(int index) const;

    TNotifyEvent OnPopup;

    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TMenuItem;
    void ItemChanged();

    std::vector<TMenuItem*> items_;
    TMenuWindow* window_ = nullptr;  // owned
    TComponent* popupComponent_ = nullptr;
};

}  // namespace vcl
