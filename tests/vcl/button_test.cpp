// TButton and TCheckBox: pointer and Space press, Enter and Escape for the
// default and cancel buttons, modal results, the check box's toggling,
// their looks and their form file.
#include <memory>

#include "ControlFixture.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/FormWriter.h"

using namespace vcl;

namespace stdtest {
namespace {

// Drives push buttons and check boxes on the fixture's shown form with pointer and key input, then
// checks them by state, painted pixels and form text. The two helpers build a control owned and
// parented by the form and give it an OnClick that appends to `log`, so a test can compare the
// kind, order and number of its clicks as one list. The handlers capture the fixture; the form and
// the controls left on it go in TearDown, while `log` still exists.
class ButtonTest : public ControlFixture {
protected:
    TButton* NewButton(const std::string& name, int x) {
        auto* b = new TButton(form);
        b->SetName(name);
        b->SetCaption(name);
        b->SetParent(form);
        b->SetBounds(x, 20, 75, 25);
        b->OnClick = TNotifyEvent::FromFunction([this](TObject* s) { log.push_back(static_cast<TComponent*>(s)->GetName()); });
        return b;
    }
    TCheckBox* NewCheckBox(const std::string& name, int y) {
        auto* c = new TCheckBox(form);
        c->SetName(name);
        c->SetCaption("Loop the clip");
        c->SetParent(form);
        c->SetBounds(20, y, 150, 17);
        // The state is read inside the handler, so an entry also tells that the new state was
        // already set when OnClick fired.
        c->OnClick = TNotifyEvent::FromFunction([this](TObject* s) {
            log.push_back(std::string(static_cast<TCheckBox*>(s)->GetChecked() ? "checked" : "cleared"));
        });
        return c;
    }
    std::vector<std::string> log;
};

// The button is 75 wide, so x = 200 lies outside it. After the press it keeps following the
// pointer: up when the pointer leaves, down when it returns, and a release outside logs nothing.
TEST_F(ButtonTest, PointerHoldsItDownAndOnlyAReleaseOnItClicks) {
    TButton* b = NewButton("Play", 20);
    Press(b, 10, 10);
    EXPECT_TRUE(b->Down());
    EXPECT_TRUE(b->Focused());
    EXPECT_EQ(Pixel(b, 1, 1), ColorToRGB(clBtnShadow)) << "pressed in";
    Move(b, 200, 10);
    EXPECT_FALSE(b->Down()) << "the pointer left it";
    Move(b, 20, 10);
    EXPECT_TRUE(b->Down());
    Move(b, 200, 10);
    Release(b, 200, 10);
    EXPECT_TRUE(log.empty());
    Click(b, 10, 10);
    Click(b, 12, 10);  // a quick second click is a second click
    EXPECT_EQ(log, (std::vector<std::string>{"Play", "Play"}));
    EXPECT_FALSE(b->Down());
}

TEST_F(ButtonTest, SpaceEnterAndEscapeReachTheRightButton) {
    TButton* play = NewButton("Play", 20);
    TButton* ok = NewButton("OK", 100);
    TButton* cancel = NewButton("Cancel", 180);
    TCheckBox* box = NewCheckBox("Loop", 80);
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);

    play->SetFocus();
    // The key goes down and up in separate steps because Key() would release it at once and hide
    // the pressed state in between.
    win::input::KeyDown(win::VK_SPACE);
    Pump();
    EXPECT_TRUE(play->Down());
    EXPECT_TRUE(log.empty()) << "Space clicks on its release";
    win::input::KeyUp(win::VK_SPACE);
    Pump();
    Key(win::VK_RETURN);  // the focused button, not the default one
    EXPECT_TRUE(play->Active());
    EXPECT_FALSE(ok->Active());
    EXPECT_EQ(form->GetModalResult(), mrNone);

    // A check box does not take Enter, so with the focus here the default button becomes the
    // active one and Enter goes to it.
    box->SetFocus();
    EXPECT_TRUE(ok->Active());
    Key(win::VK_RETURN);
    EXPECT_EQ(form->GetModalResult(), mrOk);
    Key(win::VK_ESCAPE);
    EXPECT_EQ(form->GetModalResult(), mrCancel);
    ok->SetEnabled(false);
    Key(win::VK_RETURN);
    // Five keys give four entries: Space and Enter on Play, Enter to OK, Escape to Cancel, and
    // nothing from Enter once OK is disabled.
    EXPECT_EQ(log, (std::vector<std::string>{"Play", "Play", "OK", "Cancel"}));
    EXPECT_FALSE(box->GetChecked()) << "Enter is not the check box's key";
}

TEST_F(ButtonTest, ButtonLooks) {
    struct Case {
        const char* what;
        bool isDefault, focused, pressed, enabled;
        TColor corner;    // at (0, 0)
        TColor inner;     // at (1, 1)
        bool focusMark;   // dots along the row 4 pixels in
        bool engraved;    // the caption's light copy
    };
    const Case cases[] = {
        {"plain", false, false, false, true, clBtnHighlight, cl3DLight, false, false},
        {"default", true, false, false, true, clWindowFrame, clBtnHighlight, false, false},
        {"focused", false, true, false, true, clWindowFrame, clBtnHighlight, true, false},
        {"pressed", false, true, true, true, clWindowFrame, clBtnShadow, true, false},
        {"disabled", false, false, false, false, clBtnHighlight, cl3DLight, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TButton* b = NewButton("Open", 20);
        b->SetDefault(c.isDefault);
        b->SetEnabled(c.enabled);
        if (c.focused) b->SetFocus();
        if (c.pressed) Press(b, 10, 10);
        // Pixel pumps messages before it reads, so the repaint asked for here is done by the first
        // check.
        b->Invalidate();
        EXPECT_EQ(Pixel(b, 0, 0), ColorToRGB(c.corner));
        EXPECT_EQ(Pixel(b, 1, 1), ColorToRGB(c.inner));
        // The strip is 65 pixels by 1. Fewer than 50 in the face colour means that at least 16
        // were drawn over, as the dotted mark does.
        EXPECT_EQ(Count(b, TRect{5, 4, 70, 5}, clBtnFace) < 50, c.focusMark);
        EXPECT_GT(Count(b, TRect{15, 5, 60, 20}, c.enabled ? clBtnText : clBtnShadow), 10);
        // The enabled captions are darker than the face, so more than 10 lighter pixels here can
        // only come from the light copy behind a disabled caption.
        EXPECT_EQ(CountLighter(b, TRect{15, 5, 60, 20}, clBtnFace) > 10, c.engraved);
        Snapshot(b, std::string("button_") + c.what + ".png");
        if (c.pressed) Release(b, 10, 10);
        // Names are unique per owner, so the next round can call its button "Open" only once this
        // one is gone.
        delete b;
    }
}

TEST_F(ButtonTest, CheckBoxTogglesByPointerSpaceAndCode) {
    TCheckBox* c = NewCheckBox("Loop", 80);
    Click(c, 5, 8);
    EXPECT_TRUE(c->GetChecked());
    EXPECT_TRUE(c->Focused());
    Click(c, 60, 8);  // on the caption, a quick second click
    EXPECT_FALSE(c->GetChecked());
    Key(win::VK_SPACE);
    EXPECT_TRUE(c->GetChecked());
    // Space left the box checked, so this call changes nothing and logs nothing; the next one does
    // change it and logs "cleared".
    c->SetChecked(true);
    c->SetChecked(false);
    Press(c, 5, 8);
    Release(c, 300, 8);  // let go elsewhere: nothing
    EXPECT_EQ(log, (std::vector<std::string>{"checked", "cleared", "checked", "cleared"}));
    // The state changes between SetLoading and Loaded, yet the log stays at four entries: neither
    // the change nor Loaded itself fires OnClick.
    c->SetLoading(true);
    c->SetChecked(true);
    c->Loaded();
    EXPECT_EQ(log.size(), 4u) << "nothing fires while loading";
}

TEST_F(ButtonTest, CheckBoxLooks) {
    struct Case {
        const char* what;
        bool checked, focused, pressed, enabled;
        TColor inside;  // the box away from the tick
        bool tick;
        bool focusMark;
    };
    const Case cases[] = {
        {"cleared", false, false, false, true, clWindow, false, false},
        {"checked, focused", true, true, false, true, clWindow, true, true},
        {"pressed", false, true, true, true, clBtnFace, false, true},
        {"disabled, checked", true, false, false, false, clBtnFace, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCheckBox* b = NewCheckBox("Box", 80);
        b->SetChecked(c.checked);
        b->SetEnabled(c.enabled);
        if (c.focused) b->SetFocus();
        if (c.pressed) Press(b, 5, 8);
        const TRect box = b->BoxRect();
        EXPECT_EQ(Pixel(b, box.Left, box.Top), ColorToRGB(clBtnShadow));
        // This is the top right pixel of `inner` below, a corner that the tick leaves free, so it
        // shows the fill even when the box is checked.
        EXPECT_EQ(Pixel(b, box.Right - 3, box.Top + 2), ColorToRGB(c.inside));
        const TRect inner{box.Left + 2, box.Top + 2, box.Right - 2, box.Bottom - 2};
        EXPECT_EQ(Count(b, inner, c.enabled ? clWindowText : clBtnShadow) > 8, c.tick);
        // The strip above the caption is 104 by 3, or 312 pixels. A focus mark must leave fewer
        // than 282 of them in the face colour, so it has to cover at least 31.
        EXPECT_EQ(Count(b, TRect{16, 0, 120, 3}, clBtnFace) < 3 * 104 - 30, c.focusMark);
        Snapshot(b, std::string("checkbox_") + c.what + ".png");
        // x = 300 is outside the 150 wide box, so the press ends without toggling it before it is
        // deleted.
        if (c.pressed) Release(b, 300, 8);
        delete b;
    }
}

TEST_F(ButtonTest, FormFileStoresButtonAndCheckBox) {
    TButton* b = NewButton("OK", 20);
    b->SetDefault(true);
    b->SetCancel(true);
    b->SetModalResult(mrOk);
    TCheckBox* c = NewCheckBox("Loop", 80);
    c->SetChecked(true);
    const std::string text = WriteFormText(*form);
    for (const char* line : {"Default = True", "Cancel = True", "ModalResult = 1", "Checked = True",
                             "Caption = 'Loop the clip'"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    std::unique_ptr<TComponent> copy(ReadFormText(text));
    auto* rb = dynamic_cast<TButton*>(copy->FindComponent("OK"));
    auto* rc = dynamic_cast<TCheckBox*>(copy->FindComponent("Loop"));
    // The lines below dereference both pointers, so a missing or wrongly typed control has to stop
    // the test here.
    ASSERT_TRUE(rb && rc);
    EXPECT_TRUE(rb->GetDefault() && rb->GetCancel());
    EXPECT_EQ(rb->GetModalResult(), mrOk);
    EXPECT_TRUE(rc->GetChecked());
    // Writing the copy again must give the same text, which also catches a stored property that
    // the checks above do not name.
    EXPECT_EQ(WriteFormText(*copy), text);
}

}  // namespace
}  // namespace stdtest
