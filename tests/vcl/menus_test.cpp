// Popup menus through real messages: the right button on a control opens
// its own or its form's menu at the pointer as a popup window; pointer,
// keys, accelerators and shortcuts choose items; a press elsewhere or
// Escape closes; what the menu window shows; menus in form files; a form's
// menu bar; files dropped on a form.
#include <gtest/gtest.h>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/FormWriter.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/MainMenu.h"
#include "platform/vcl/Menus.h"
#include "platform/win/DropFiles.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

using namespace vcl;
using win::input::Button;

namespace {

// Each row is checked against both StripHotkey and GetHotkey, since a caption can have a marked
// letter and still no key to type. Positions count bytes in the text as shown, not in the caption:
// in "Fish && &Chips" the C is byte 9 of the caption but byte 7 of "Fish & Chips", because the
// double ampersand shrinks to one and the marker goes.
TEST(MenuText, AcceleratorsAndShortCutNames) {
    struct Case {
        std::string caption, shown;
        // In lower case whatever the caption's case, so "&Open" gives 'o'; 0 when no key can be
        // typed.
        win::DWORD hotkey;
        std::size_t at;
    };
    const Case cases[] = {
        {"&Open", "Open", 'o', 0},
        {"Save &As", "Save As", 'a', 5},
        {"Fish && &Chips", "Fish & Chips", 'c', 7},
        {"No key", "No key", 0, std::string::npos},
        {"Trailing&", "Trailing", 0, std::string::npos},
        {"&\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", 0, 0},  // a non-ASCII letter is shown but not typed
    };
    for (const Case& c : cases) {
        // Starts at a value that no row expects, so a StripHotkey that left it unwritten would
        // fail, also in the rows that expect npos.
        std::size_t at = 99;
        EXPECT_EQ(StripHotkey(c.caption, &at), c.shown) << c.caption;
        EXPECT_EQ(at, c.at) << c.caption;
        EXPECT_EQ(GetHotkey(c.caption), c.hotkey) << c.caption;
    }
    EXPECT_EQ(ShortCutToText(ShortCut('O', TShiftState{ssCtrl})), "Ctrl+O");
    // The modifiers come out in a fixed order, Shift before Ctrl, whatever the order in the set.
    EXPECT_EQ(ShortCutToText(ShortCut(win::VK_DELETE, TShiftState{ssShift, ssCtrl})), "Shift+Ctrl+Del");
    EXPECT_EQ(ShortCutToText(ShortCut(0x74, TShiftState{})), "F5");
    EXPECT_EQ(ShortCutToText(0), "");
}

// The geometry is chosen so that expected places can be added up: the form is at (40, 30) on the
// screen and the panel at (100, 100) in the form, so a click at (150, 120) is at (50, 20) in the
// panel and at (190, 150) on the screen. The menu holds, by index, Open 0, a separator 1, Disabled
// 2, Play 3 and Pause 4. Play and Pause share the letter p on purpose, for the accelerator test.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = new TForm(nullptr);
        form->SetBounds(40, 30, 400, 300);
        panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(100, 100, 100, 100);
        menu = new TPopupMenu(form);
        const char* captions[] = {"&Open", "-", "&Disabled", "&Play", "&Pause"};
        for (const char* caption : captions) {
            auto* item = new TMenuItem(form);
            item->SetCaption(caption);
            // Captures the caption pointer by value; it points to a string literal, so it stays
            // good after the loop and the array are gone.
            item->OnClick = TNotifyEvent::FromFunction([this, caption](TObject* sender) {
                clicked.push_back(caption);
                EXPECT_FALSE(menu->IsOpen()) << "the menu closes before the item's handler runs";
                // The lookup goes through the menu by caption, so a test that renames an item or
                // deletes the menu must not let this handler run for it afterwards.
                EXPECT_EQ(sender, Item(caption));
            });
            menu->Add(item);
        }
        // Has to follow the loop, since Item finds entries by searching the menu.
        Item("&Disabled")->SetEnabled(false);
        Item("&Play")->SetShortCut(ShortCut('P', TShiftState{ssCtrl}));
        form->SetPopupMenu(menu);
        form->Show();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        // The form owns the panel, the menus and the items, so this one delete ends them all.
        // Messages still waiting are then run, so that the next test does not start with them.
        delete form;
        Application()->ProcessMessages();
    }
    // Compares the raw caption, ampersand included, and returns the first match. The result is
    // null when nothing matches, and the tests use it unchecked, so the caption must be the item's
    // current one.
    TMenuItem* Item(const std::string& caption) {
        for (TMenuItem* i : menu->Items())
            if (i->GetCaption() == caption) return i;
        return nullptr;
    }
    // The index counts separators, disabled and hidden items too, as ItemRect and GetHighlighted
    // do: "&Play" is 3, not 1. A caption that is not there gives -1.
    int IndexOf(const std::string& caption) {
        for (int i = 0; i < menu->Count(); ++i)
            if (menu->Items()[static_cast<std::size_t>(i)]->GetCaption() == caption) return i;
        return -1;
    }
    // Right click on the form at (x, y) of its client area.
    void RightClick(int x, int y) {
        // Coordinates are the form's, also for a click that lands on a child control. The messages
        // are run before returning, so the caller can check the menu at once.
        win::input::Click(form->GetHandle(), Button::Right, x, y);
        Application()->ProcessMessages();
    }
    // Left click inside the open menu's window at the centre of an item.
    void ClickItem(const std::string& caption) {
        // Taken while the menu is open and kept by value, because the click may close the menu.
        // The rectangle is in the menu window's own coordinates, so it goes to the input calls as
        // it is.
        const TRect r = menu->ItemRect(IndexOf(caption));
        // The pointer is moved onto the item before the press, so that the highlight has followed
        // it as it would with a real mouse.
        win::input::MouseMove(menu->WindowHandle(), r.Left + 10, r.Top + r.Height() / 2);
        win::input::Click(menu->WindowHandle(), Button::Left, r.Left + 10, r.Top + r.Height() / 2);
        Application()->ProcessMessages();
    }
    void Key(win::WORD vk) {
        // No window is named: the key goes to the one with the focus, which is the menu's window
        // while a menu is open.
        win::input::KeyDown(vk);
        win::input::KeyUp(vk);
        Application()->ProcessMessages();
    }

    TForm* form = nullptr;
    TPanel* panel = nullptr;
    TPopupMenu* menu = nullptr;
    // Captions of the items whose handlers ran, in order; a test that expects no choice checks
    // that it stays empty.
    std::vector<std::string> clicked;
};

TEST_F(MenuTest, RightClickOpensTheFormsMenuAtThePointerAsAPopupWithFocusAndCapture) {
    RightClick(150, 120);  // on the panel, which has no menu of its own: the form's opens
    ASSERT_TRUE(menu->IsOpen());
    const win::HWND h = menu->WindowHandle();
    EXPECT_TRUE(win::IsPopupWindow(h));
    // A popup stands on the desktop rather than inside the form, so it has no parent and its
    // rectangle can be compared in screen coordinates.
    EXPECT_FALSE(win::GetParent(h));
    win::RECT r;
    win::GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 40 + 150);
    EXPECT_EQ(r.top, 30 + 120);
    // The exact width depends on the font and the captions, so just a lower bound is checked.
    EXPECT_GT(r.Width(), 40);
    EXPECT_EQ(win::GetFocus(), h);
    // The capture is what lets the menu see a press outside its own window, and the focus is what
    // brings it the keys.
    EXPECT_EQ(win::GetCapture(), h);
    // The component is the control that was clicked, although the menu that opened is the form's.
    EXPECT_EQ(menu->GetPopupComponent(), panel);
    // Each visible item lies below the one before it, inside the window.
    int bottom = 0;
    for (int i = 0; i < menu->Count(); ++i) {
        const TRect ir = menu->ItemRect(i);
        EXPECT_GE(ir.Top, bottom);
        bottom = ir.Bottom;
    }
    EXPECT_LE(bottom, r.Height());
}

// The menu flips to the other side of the point instead of being pushed back until it fits. With x
// = 630 on a screen 640 wide, the left edge is expected at 630 - w; pushing it back would give 640
// - w.
TEST_F(MenuTest, NearTheScreensEdgeTheMenuOpensToTheLeftAndAbove) {
    // Opened once just to measure: the size depends on the captions and the font, and the expected
    // places below are worked out from it. Popup takes screen coordinates.
    menu->Popup(10, 10);
    win::RECT r;
    win::GetWindowRect(menu->WindowHandle(), &r);
    const int w = r.Width(), h = r.Height();
    menu->CloseMenu();
    win::SetScreenSize(640, 480);
    struct Case {
        int x, y, left, top;
    };
    const Case cases[] = {
        {100, 100, 100, 100},                // fits
        {630, 100, 630 - w, 100},            // right edge
        {100, 475, 100, 475 - h},            // bottom edge
        {635, 470, 635 - w, 470 - h},        // corner
    };
    for (const Case& c : cases) {
        menu->Popup(c.x, c.y);
        win::GetWindowRect(menu->WindowHandle(), &r);
        EXPECT_EQ(r.left, c.left) << c.x << "," << c.y;
        EXPECT_EQ(r.top, c.top) << c.x << "," << c.y;
        menu->CloseMenu();
    }
    // The screen size is shared by the whole test program, so it is set back for the tests that
    // follow. The checks above are EXPECT, not ASSERT, so that a failure there does not skip this
    // line.
    win::SetScreenSize(0, 0);
}

TEST_F(MenuTest, AControlsOwnMenuWinsAndOnContextPopupMayTakeTheRequest) {
    auto* own = new TPopupMenu(form);
    auto* item = new TMenuItem(form);
    item->SetCaption("Own");
    own->Add(item);
    panel->SetPopupMenu(own);
    RightClick(150, 120);
    EXPECT_TRUE(own->IsOpen());
    EXPECT_FALSE(menu->IsOpen());
    // Closed before the second click, so that the last check of this test tells whether that click
    // opened the menu again. An open menu would also hold the capture and take the press itself.
    own->CloseMenu();

    // A value the click cannot produce, so the comparison below also proves that the handler ran.
    TPoint at{-1, -1};
    panel->OnContextPopup = TContextPopupEvent::FromFunction([&](TObject*, TPoint p, bool& handled) {
        at = p;
        // Marking the request as handled is what keeps the panel's own menu shut.
        handled = true;
    });
    RightClick(150, 120);
    // The click at (150, 120) in the form less the panel's corner at (100, 100).
    EXPECT_EQ(at, (TPoint{50, 20})) << "the point is in the control's own coordinates";
    EXPECT_FALSE(own->IsOpen());
}

TEST_F(MenuTest, ALabelOpensItsOwnMenuOrElseItsParents) {
    auto* label = new TLabel(form);
    label->SetParent(panel);
    label->SetCaption("Now playing");
    label->SetBounds(10, 10, 60, 16);
    // The label covers 110 to 170 across and 110 to 126 down in the form, so (115, 115) falls on
    // it and not on the bare panel.
    RightClick(100 + 15, 100 + 15);
    ASSERT_TRUE(menu->IsOpen()) << "the form's menu, through the panel";
    win::RECT r;
    win::GetWindowRect(menu->WindowHandle(), &r);
    EXPECT_EQ(r.left, 40 + 115);
    EXPECT_EQ(r.top, 30 + 115);
    // The open menu has the capture, so it must close before the next right click can reach the
    // label.
    menu->CloseMenu();

    auto* own = new TPopupMenu(form);
    auto* item = new TMenuItem(form);
    item->SetCaption("Copy title");
    own->Add(item);
    label->SetPopupMenu(own);
    RightClick(100 + 15, 100 + 15);
    EXPECT_TRUE(own->IsOpen());
    EXPECT_FALSE(menu->IsOpen());
    // The label itself is reported, not the panel it sits on.
    EXPECT_EQ(own->GetPopupComponent(), label);
    own->CloseMenu();
}

TEST_F(MenuTest, TheMenuKeyAndShiftF10OpenTheMenuAtTheFocusedControl) {
    // Lets the panel take the focus; a keyboard request has no pointer position and goes to the
    // focused control.
    panel->SetTabStop(true);
    panel->SetFocus();
    TPoint asked{0, 0};
    // Leaves the handled flag alone, so the request goes on and the form's menu still opens.
    panel->OnContextPopup = TContextPopupEvent::FromFunction([&](TObject*, TPoint p, bool&) { asked = p; });
    for (const bool apps : {true, false}) {
        if (apps) {
            Key(win::VK_APPS);
        } else {
            // Shift stays down around the whole F10 press; Key alone would send F10 without it.
            win::input::KeyDown(win::VK_SHIFT);
            win::input::KeyDown(win::VK_F10);
            win::input::KeyUp(win::VK_F10);
            win::input::KeyUp(win::VK_SHIFT);
            Application()->ProcessMessages();
        }
        ASSERT_TRUE(menu->IsOpen()) << (apps ? "menu key" : "Shift+F10");
        win::RECT r;
        win::GetWindowRect(menu->WindowHandle(), &r);
        // With no pointer to go by, the menu opens 4 pixels in from the panel's corner: 40 + 100 +
        // 4 = 144 across and 30 + 100 + 4 = 134 down on the screen.
        EXPECT_EQ(r.left, 40 + 100 + 4);
        EXPECT_EQ(r.top, 30 + 100 + 4);
        EXPECT_EQ(asked, (TPoint{-1, -1})) << "the handler learns that the keyboard asked";
        // Closes the menu and gives the focus back to the panel, which the next pass needs as its
        // starting point.
        Key(win::VK_ESCAPE);
        EXPECT_TRUE(panel->Focused());
    }
    Key(win::VK_F10);  // without Shift it is an ordinary key
    EXPECT_FALSE(menu->IsOpen());
}

TEST_F(MenuTest, PointerHighlightsAndChoosesEnabledItemsOnly) {
    // A point on the form clear of the panel; other tests use it too when the place of the menu
    // does not matter.
    RightClick(10, 10);
    const TRect open = menu->ItemRect(IndexOf("&Open"));
    win::input::MouseMove(menu->WindowHandle(), open.Left + 5, open.Top + 3);
    Application()->ProcessMessages();
    EXPECT_EQ(menu->GetHighlighted(), IndexOf("&Open"));

    // The three clicks run against one open menu: the first two must leave it up, or the last
    // would have nothing to click.
    ClickItem("&Disabled");
    EXPECT_TRUE(menu->IsOpen()) << "a disabled item does nothing";
    ClickItem("-");
    EXPECT_TRUE(menu->IsOpen()) << "nor does a separator";
    EXPECT_TRUE(clicked.empty());
    ClickItem("&Pause");
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(clicked, (std::vector<std::string>{"&Pause"}));
    // A capture left behind would keep sending the mouse to a window that is no longer shown.
    EXPECT_NE(win::GetCapture(), menu->WindowHandle());
}

TEST_F(MenuTest, APressElsewhereClosesTheMenuAndGoesNoFurther) {
    int formPresses = 0;
    form->OnMouseDown = TMouseEvent::FromFunction([&](TObject*, TMouseButton, TShiftState, int, int) { ++formPresses; });
    RightClick(10, 10);
    // Reset after the right click, which is itself a press on the form and may have been counted.
    formPresses = 0;
    ASSERT_TRUE(menu->IsOpen());
    // The press lands on the form's window; the menu's capture takes it.
    win::input::Click(form->GetHandle(), Button::Left, 300, 250);
    Application()->ProcessMessages();
    EXPECT_FALSE(menu->IsOpen());
    // The press that closes the menu is used up by it, so a click meant to dismiss a menu does not
    // also act on what lies under it.
    EXPECT_EQ(formPresses, 0);
    EXPECT_TRUE(clicked.empty());
    EXPECT_FALSE(win::IsWindowVisible(menu->WindowHandle()));
}

TEST_F(MenuTest, KeyboardMovesOverSeparatorsAndChoosesWithEnterOrAccelerator) {
    struct Case {
        std::vector<win::WORD> keys;
        win::DWORD ch;  // typed after the keys; 0: none
        std::vector<std::string> clicked;
        bool open;
    };
    // Moves start with nothing highlighted, so the first Down lands on Open (0). A second Down
    // skips 1 and 2 and lands on Play (3). Three Ups go to Pause (4), Play (3) and then, past the
    // disabled item and the line, Open (0).
    const Case cases[] = {
        {{win::VK_DOWN, win::VK_RETURN}, 0, {"&Open"}, false},
        {{win::VK_DOWN, win::VK_DOWN, win::VK_RETURN}, 0, {"&Play"}, false},  // over the line and the disabled item
        {{win::VK_END, win::VK_RETURN}, 0, {"&Pause"}, false},
        {{win::VK_UP, win::VK_UP, win::VK_UP, win::VK_RETURN}, 0, {"&Open"}, false},  // wraps around
        {{win::VK_ESCAPE}, 0, {}, false},
        {{}, 'p', {}, true},  // two items share the letter: it moves between them
        {{}, 'D', {}, true},  // the disabled item's letter does nothing
        {{}, 'O', {"&Open"}, false},
    };
    for (const Case& c : cases) {
        clicked.clear();
        RightClick(10, 10);
        for (win::WORD k : c.keys) Key(k);
        if (c.ch) {
            win::input::Char(c.ch);
            Application()->ProcessMessages();
        }
        // The pointer difference is the row's index in the table, which names the failing case.
        EXPECT_EQ(clicked, c.clicked) << "case " << (&c - cases);
        EXPECT_EQ(menu->IsOpen(), c.open) << "case " << (&c - cases);
        if (c.ch == 'p') {
            EXPECT_EQ(menu->GetHighlighted(), IndexOf("&Play"));
            // The first p went to Play; a second one moves on to Pause, and neither runs an item.
            // With a letter that one enabled item has to itself, as 'O', typing it chooses at
            // once.
            win::input::Char('p');
            Application()->ProcessMessages();
            EXPECT_EQ(menu->GetHighlighted(), IndexOf("&Pause"));
        }
        // Some rows leave the menu open on purpose; it must be shut before the next row's right
        // click.
        menu->CloseMenu();
    }
}

TEST_F(MenuTest, EscapeGivesTheFocusBackAndAShortCutRunsWithTheMenuClosed) {
    panel->SetTabStop(true);
    panel->SetFocus();
    RightClick(10, 10);
    Key(win::VK_ESCAPE);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_TRUE(panel->Focused());

    win::input::KeyDown(win::VK_CONTROL);
    win::input::KeyDown('P');
    // Messages are run while both keys are still down, so the shortcut is looked up with Ctrl
    // held.
    Application()->ProcessMessages();
    win::input::KeyUp('P');
    win::input::KeyUp(win::VK_CONTROL);
    Application()->ProcessMessages();
    EXPECT_EQ(clicked, (std::vector<std::string>{"&Play"}));
    Item("&Play")->SetEnabled(false);
    // A disabled item's shortcut is not taken, so the key combination stays free for others.
    EXPECT_FALSE(menu->IsShortCut('P', TShiftState{ssCtrl}));
    EXPECT_FALSE(menu->IsShortCut('P', TShiftState{}));
}

TEST_F(MenuTest, TheWindowShowsHighlightCheckMarkAndFollowsChangedItems) {
    Item("&Open")->SetChecked(true);
    RightClick(10, 10);
    Key(win::VK_DOWN);  // highlights Open
    Application()->ProcessMessages();
    // Fetched after the messages have run, so the surface already holds the painted highlight.
    auto s = win::GetWindowSurface(menu->WindowHandle());
    ASSERT_TRUE(s);
    const TRect open = menu->ItemRect(IndexOf("&Open"));
    const TRect play = menu->ItemRect(IndexOf("&Play"));
    auto colour = [&](int x, int y) { return win::ColorFromPixel(s->At(x, y)); };
    // Counts the pixels of exactly one colour in the rows of r, from its left edge up to but not
    // including `right`. Passing a smaller `right` limits the count to the strip at the left where
    // the check mark goes. ColorToRGB turns the system colour into the value that the surface
    // holds.
    auto count = [&](const TRect& r, TColor c, int right) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < right; ++x) n += colour(x, y) == ColorToRGB(c);
        return n;
    };
    struct Case {
        const char* what;
        TRect area;
        int right;
        TColor colour;
        // Whether at least one pixel of the colour is expected; exact numbers would hang on the
        // font.
        bool some;
    };
    const Case cases[] = {
        {"the highlight fills the lit item", open, open.Right, clHighlight, true},
        {"the lit caption is drawn in highlight text", open, open.Right, clHighlightText, true},
        {"the check mark sits left of the caption", open, open.Left + 18, clHighlightText, true},
        {"an item not lit has the menu colour", play, play.Right, clHighlight, false},
        {"an unchecked item has no mark", play, play.Left + 18, clMenuText, false},
        {"its caption is menu text", play, play.Right, clMenuText, true},
    };
    for (const Case& c : cases) EXPECT_EQ(count(c.area, c.colour, c.right) > 0, c.some) << c.what;
    EXPECT_EQ(colour(0, 0), ColorToRGB(cl3DLight)) << "raised frame";
    win::RECT wr;
    win::GetWindowRect(menu->WindowHandle(), &wr);
    // The last pixel inside the window: a raised frame is light at the top left and dark at the
    // bottom right.
    EXPECT_EQ(colour(wr.Width() - 1, wr.Height() - 1), ColorToRGB(cl3DDkShadow));

    // A longer caption widens the open window; a hidden item takes no room.
    const int width = wr.Width(), height = wr.Height();
    // Both changes are made with the menu still open, and the window must resize itself without
    // being opened again. The new width comes from the longer caption, the lower height from one
    // row less.
    Item("&Pause")->SetCaption("&Pause when the window loses the focus");
    Item("&Disabled")->SetVisible(false);
    win::GetWindowRect(menu->WindowHandle(), &wr);
    EXPECT_GT(wr.Width(), width);
    EXPECT_LT(wr.Height(), height);
    // A hidden item keeps its index and its place in the list, but has an empty rectangle, so no
    // point can hit it.
    EXPECT_EQ(menu->ItemRect(IndexOf("&Disabled")), TRect{});
}

TEST_F(MenuTest, DeletingTheMenuOrAnItemWhileOpenIsSafe) {
    RightClick(10, 10);
    // The item takes itself out of the menu as it is destroyed, so the count falls from 5 to 4.
    // Closing the menu at that point keeps it from showing a row or a highlight for an item that
    // is gone.
    delete Item("&Open");
    EXPECT_FALSE(menu->IsOpen()) << "a removed item closes the open menu";
    EXPECT_EQ(menu->Count(), 4);
    RightClick(10, 10);
    // Replaces the fixture's handler, which reads `menu` and could not run once this one has
    // cleared it.
    Item("&Pause")->OnClick = TNotifyEvent::FromFunction([&](TObject*) {
        // The handler goes with its item: nothing of it is touched after.
        TPopupMenu* doomed = menu;
        // Cleared before the delete, so that the fixture holds no pointer to a dying menu.
        menu = nullptr;
        delete doomed;
    });
    // ClickItem uses `menu` just before it runs the messages; the handler runs within them and
    // leaves the pointer null, so nothing may be read through it afterwards.
    ClickItem("&Pause");
    EXPECT_EQ(menu, nullptr);
    // The form has dropped its own reference too; otherwise the right click below would follow a
    // dangling pointer.
    EXPECT_EQ(form->GetPopupMenu(), nullptr);
    RightClick(10, 10);  // nothing to open, nothing to crash
}

// A menu bar of two titles along a form's top, over a panel that has the
// focus.
class MenuBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = new TForm(nullptr);
        form->SetBounds(40, 30, 400, 300);
        bar = new TMainMenu(form);
        bar->SetForm(form);
        for (const char* title : {"&File", "&Edit"}) {
            TPopupMenu* menu = bar->AddMenu(title);
            for (const char* caption : {"&Open", "&Save"}) {
                auto* item = new TMenuItem(form);
                item->SetCaption(caption);
                // Both menus hold the same captions, so the title goes in front: "&File>&Save" and
                // "&Edit>&Save" can be told apart.
                const std::string name = std::string(title) + ">" + caption;
                item->OnClick = TNotifyEvent::FromFunction([this, name](TObject*) { clicked.push_back(name); });
                menu->Add(item);
            }
        }
        // One item alone gets a shortcut, File's Save, so the test can tell which menu answered
        // Ctrl+S.
        bar->Menu(0)->Items()[1]->SetShortCut(ShortCut('S', TShiftState{ssCtrl}));
        panel = new TPanel(form);
        panel->SetParent(form);
        // The panel fills what the bar leaves, so its top edge shows how much room the bar took.
        panel->SetAlign(alClient);
        panel->SetTabStop(true);
        form->Show();
        Application()->ProcessMessages();
        // Set once the form is shown and its messages have run, so that there is a window to take
        // the focus.
        panel->SetFocus();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        delete form;
        Application()->ProcessMessages();
        // The key state belongs to the test program, not to the form, so the modifiers are lifted
        // here lest a later test start with one held.
        for (win::WORD vk : {win::VK_MENU, win::VK_CONTROL}) win::input::KeyUp(vk);
        Application()->ProcessMessages();
    }
    // The modifier goes down first and comes up last, so it is held for the whole of the other
    // key's press.
    void Chord(win::WORD modifier, win::WORD vk) {
        win::input::KeyDown(modifier);
        win::input::KeyDown(vk);
        win::input::KeyUp(vk);
        win::input::KeyUp(modifier);
        Application()->ProcessMessages();
    }
    // Where the bar's title `i` is in the form's window.
    win::POINT Title(int i) {
        const TRect r = bar->TitleRect(i);
        win::POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
        // TitleRect is in the bar's coordinates, while input is sent to the form's window, so the
        // centre is converted from one to the other.
        win::ClientToTop(bar->GetHandle(), &p);
        return p;
    }

    TForm* form = nullptr;
    TMainMenu* bar = nullptr;
    TPanel* panel = nullptr;
    std::vector<std::string> clicked;
};

TEST_F(MenuBarTest, ATitleOpensItsMenuUnderItAndItsItemsRun) {
    EXPECT_EQ(form->GetMenu(), bar);
    EXPECT_EQ(bar->GetTop(), 0);
    EXPECT_EQ(bar->GetWidth(), form->ClientWidth());
    EXPECT_EQ(panel->GetTop(), bar->GetHeight()) << "the bar takes its row off the form's client area";
    // Side by side, the second after the first.
    EXPECT_LE(bar->TitleRect(0).Right, bar->TitleRect(1).Left);
    EXPECT_GT(bar->TitleRect(0).Width(), 10);

    const win::POINT edit = Title(1);
    win::input::Click(form->GetHandle(), Button::Left, edit.x, edit.y);
    Application()->ProcessMessages();
    ASSERT_EQ(bar->OpenIndex(), 1);
    TPopupMenu* menu = bar->Menu(1);
    win::RECT r;
    win::GetWindowRect(menu->WindowHandle(), &r);
    // The menu's top left corner must meet the title's bottom left corner, both on the screen.
    win::POINT under{bar->TitleRect(1).Left, bar->TitleRect(1).Bottom};
    win::ClientToScreen(bar->GetHandle(), &under);
    EXPECT_EQ(r.left, under.x);
    EXPECT_EQ(r.top, under.y);
    const TRect item = menu->ItemRect(1);
    win::input::MouseMove(menu->WindowHandle(), item.Left + 10, item.Top + item.Height() / 2);
    win::input::Click(menu->WindowHandle(), Button::Left, item.Left + 10, item.Top + item.Height() / 2);
    Application()->ProcessMessages();
    // -1 means that no title's menu is open.
    EXPECT_EQ(bar->OpenIndex(), -1);
    EXPECT_EQ(clicked, (std::vector<std::string>{"&Edit>&Save"}));
    EXPECT_TRUE(panel->Focused()) << "the focus goes back where it was";
}

TEST_F(MenuBarTest, ShortCutsRunAndAltWithATitlesLetterOpensItFromAnywhereOnTheForm) {
    Chord(win::VK_CONTROL, 'S');
    EXPECT_EQ(clicked, (std::vector<std::string>{"&File>&Save"}));
    EXPECT_EQ(bar->OpenIndex(), -1);
    Chord(win::VK_MENU, 'E');
    // Asserted, since the letter typed next has to go to this menu: with it closed, the o would go
    // to the panel.
    ASSERT_EQ(bar->OpenIndex(), 1);
    // In the open menu its accelerators choose.
    win::input::Char('o');
    Application()->ProcessMessages();
    EXPECT_EQ(clicked, (std::vector<std::string>{"&File>&Save", "&Edit>&Open"}));
    // A letter no title has is no shortcut.
    EXPECT_FALSE(bar->IsShortCut('Q', TShiftState{ssAlt}));
    EXPECT_FALSE(bar->IsShortCut('E', TShiftState{}));
}

TEST_F(MenuBarTest, TheTitlesAreDrawnOnTheMenuFace) {
    Application()->ProcessMessages();
    // The bar paints on the form's surface, so each pixel of the title is looked up at its place
    // in the form's window.
    const auto surface = win::GetWindowSurface(form->GetHandle());
    int text = 0, face = 0;
    const TRect r = bar->TitleRect(0);
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            win::POINT p{x, y};
            win::ClientToTop(bar->GetHandle(), &p);
            const win::COLORREF c = win::ColorFromPixel(surface->At(p.x, p.y));
            text += c == ColorToRGB(clMenuText);
            face += c == ColorToRGB(clMenu);
        }
    EXPECT_GT(text, 10) << "the caption's letters";
    // Letters cover less than the face around them; the comparison would fail if the title were
    // filled with the text colour.
    EXPECT_GT(face, text);
}

// Writes a form, reads the text into a fresh one and writes that again. The items belong to the
// form, yet in the text they have to stand inside their menu, which is how the reader knows where
// to add them.
TEST(MenuStream, MenuItemsLiveInsideTheirMenuInAFormFile) {
    auto* form = new TForm(nullptr);
    form->SetName("Main");
    auto* menu = new TPopupMenu(form);
    menu->SetName("Context");
    auto* open = new TMenuItem(form);
    open->SetName("OpenItem");
    open->SetCaption("&Open...");
    open->SetShortCut(ShortCut('O', TShiftState{ssCtrl}));
    menu->Add(open);
    auto* loop = new TMenuItem(form);
    loop->SetName("LoopItem");
    loop->SetCaption("&Loop");
    // The second item has the checked and enabled states changed, so that both must be written to
    // survive the trip.
    loop->SetChecked(true);
    loop->SetEnabled(false);
    menu->Add(loop);
    form->SetPopupMenu(menu);
    const std::string text = WriteFormText(*form);
    EXPECT_LT(text.find("object Context: TPopupMenu"), text.find("object OpenItem: TMenuItem"));
    EXPECT_NE(text.find("PopupMenu = Context"), std::string::npos);
    // Gone before the reading starts, so the text is all that carries over.
    delete form;

    auto* back = new TForm(nullptr);
    ReadFormTextInto(text, *back);
    auto* menu2 = dynamic_cast<TPopupMenu*>(back->FindComponent("Context"));
    ASSERT_NE(menu2, nullptr);
    ASSERT_EQ(menu2->Count(), 2);
    EXPECT_EQ(menu2->Items()[0]->GetCaption(), "&Open...");
    EXPECT_EQ(menu2->Items()[0]->GetShortCut(), ShortCut('O', TShiftState{ssCtrl}));
    EXPECT_TRUE(menu2->Items()[1]->GetChecked());
    EXPECT_FALSE(menu2->Items()[1]->GetEnabled());
    // The form's reference was written as a name; it must lead to the menu that was just read.
    EXPECT_EQ(back->GetPopupMenu(), menu2);
    // Comparing the two texts also covers properties that are not checked one by one above.
    EXPECT_EQ(WriteFormText(*back), text);
    delete back;

    // A menu item anywhere but in a menu is refused with its line.
    auto* bad = new TForm(nullptr);
    // The stray item sits in a panel, which cannot hold menu items.
    EXPECT_THROW(ReadFormTextInto("object Main: TForm\n  object P: TPanel\n    object Stray: TMenuItem\n    end\n  "
                                  "end\nend\n",
                                  *bad),
                 EReadError);
    // The form was made by the test, so it is still the test's to delete after the reader has
    // thrown.
    delete bad;
}

TEST(DropFiles, DroppedPathsReachOnDropFilesAndEveryDropIsReleased) {
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 200, 100);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    form->Show();
    std::vector<std::vector<std::string>> got;
    form->OnDropFiles = TDropFilesEvent::FromFunction(
        [&](TObject* sender, const std::vector<std::string>& files) {
            EXPECT_EQ(sender, form);
            got.push_back(files);
        });
    // Compared with the count at the end, so drops pending from elsewhere do not matter.
    const std::size_t before = win::DragPendingCount();
    const std::vector<std::string> paths{"/tmp/a b.mp4", "/tmp/\xC3\xA9t\xC3\xA9.ogg"};
    // The drop's handle travels in the message, and whoever handles the message has to release it.
    // Both drops are posted and wait until ProcessMessages below.
    win::PostMessage(form->GetHandle(), win::WM_DROPFILES, win::DragCreate(paths), win::MAKELPARAM(5, 6));
    // A drop on a window that does not take drops is released all the same.
    win::PostMessage(panel->GetHandle(), win::WM_DROPFILES, win::DragCreate({"/tmp/x"}), 0);
    Application()->ProcessMessages();
    // One entry: the drop on the panel was not passed up to the form's handler.
    EXPECT_EQ(got, (std::vector<std::vector<std::string>>{paths}));
    EXPECT_EQ(win::DragPendingCount(), before);
    // A handle that no drop has gives an empty list rather than a failure.
    EXPECT_TRUE(win::DragQueryFiles(12345678).empty());
    delete form;
}

}  // namespace
