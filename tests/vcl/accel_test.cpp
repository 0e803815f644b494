// Accelerator letters of captions: a label, a button and a check box draw
// their caption without the '&' marks and with the letter underlined, and
// the letter reaches them: with Alt anywhere, alone in a modal form when
// the focused control takes no characters.
#include <cctype>
#include <functional>
#include <memory>
#include <string>

#include "ControlFixture.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/FormWriter.h"
#include "platform/vcl/Label.h"
#include "platform/win/Text.h"

using namespace vcl;

namespace stdtest {
namespace {

class AccelTest : public ControlFixture {
protected:
    // The pixels of a control's rectangle on the form's surface, as colours.
    std::vector<win::COLORREF> Pixels(TControl* c) {
        Pump();
        const auto surface = win::GetWindowSurface(form->GetHandle());
        std::vector<win::COLORREF> out;
        for (int y = 0; y < c->GetHeight(); ++y)
            for (int x = 0; x < c->GetWidth(); ++x) {
                const win::POINT p = OnForm(c, x, y);
                out.push_back(win::ColorFromPixel(surface->At(p.x, p.y)));
            }
        return out;
    }
    // Where two pictures of the same size differ: the rectangle around it.
    static TRect Difference(const std::vector<win::COLORREF>& a, const std::vector<win::COLORREF>& b, int width) {
        TRect r{width, 1 << 20, -1, -1};
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
            if (a[i] == b[i]) continue;
            const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
            r.Left = std::min(r.Left, x);
            r.Top = std::min(r.Top, y);
            r.Right = std::max(r.Right, x + 1);
            r.Bottom = std::max(r.Bottom, y + 1);
        }
        return r.Right < 0 ? TRect{} : r;
    }
    static void Key(win::WORD vk, bool alt = false) {
        if (alt) win::input::KeyDown(win::VK_MENU);
        win::input::KeyDown(vk);
        win::input::KeyUp(vk);
        if (alt) win::input::KeyUp(win::VK_MENU);
    }
};

TEST_F(AccelTest, TheMarkedLetterIsUnderlinedAndDoubleAmpersandIsOne) {
    // Each caption beside what it shows drawn plainly: they differ only by
    // a line under the accelerator.
    const int textHeight = win::MeasureText("Wg", 13).cy;
    ASSERT_GT(textHeight, 0) << "the font is missing";
    struct Case {
        std::string caption, shown;
        std::string before;  // the text before the underlined letter
        std::string letter;
    } cases[] = {
        {"&Open", "Open", "", "O"},
        {"File &name:", "File name:", "File ", "n"},
        {"Save && &quit", "Save & quit", "Save & ", "q"},
        {"Fish && chips", "Fish & chips", "", ""},
        {"Caf\xC3\xA9 &\xC3\xA9t\xC3\xA9", "Caf\xC3\xA9 \xC3\xA9t\xC3\xA9", "Caf\xC3\xA9 ", "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        auto* marked = new TLabel(form);
        marked->SetParent(form);
        marked->SetBounds(10, 10, 0, 0);
        marked->SetCaption(c.caption);
        auto* plain = new TLabel(form);
        plain->SetParent(form);
        plain->SetShowAccelChar(false);
        plain->SetBounds(10, 60, 0, 0);
        plain->SetCaption(c.shown);
        EXPECT_EQ(marked->GetWidth(), win::MeasureText(c.shown, 13).cx) << "sized to the text shown";
        EXPECT_EQ(marked->GetWidth(), plain->GetWidth());
        const TRect diff = Difference(Pixels(marked), Pixels(plain), marked->GetWidth());
        if (c.letter.empty()) {
            EXPECT_TRUE(IsRectEmpty(diff)) << "no letter, no line";
        } else {
            const int x0 = win::MeasureText(c.before, 13).cx;
            const int x1 = win::MeasureText(c.before + c.letter, 13).cx;
            EXPECT_EQ(diff, (TRect{x0, textHeight - 3, x1, textHeight - 2}));
        }
        delete marked;
        delete plain;
    }
}

TEST_F(AccelTest, ButtonsAndCheckBoxesDrawTheirCaptionWithoutTheMark) {
    struct Case {
        const char* what;
        std::function<TControl*(const std::string&)> make;
    } cases[] = {
        {"button", [this](const std::string& caption) -> TControl* {
             auto* b = new TButton(form);
             b->SetParent(form);
             b->SetBounds(10, 10, 100, 28);
             b->SetCaption(caption);
             return b;
         }},
        {"check box", [this](const std::string& caption) -> TControl* {
             auto* b = new TCheckBox(form);
             b->SetParent(form);
             b->SetBounds(10, 10, 140, 20);
             b->SetCaption(caption);
             return b;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TControl* marked = c.make("&Yes");
        const std::vector<win::COLORREF> withMark = Pixels(marked);
        delete marked;
        TControl* plain = c.make("Yes");
        const std::vector<win::COLORREF> without = Pixels(plain);
        const int width = plain->GetWidth();
        delete plain;
        // One line as wide as the Y, and nothing else (an '&' drawn would
        // push "Yes" to the right, a wider difference).
        const TRect diff = Difference(withMark, without, width);
        EXPECT_EQ(diff.Height(), 1);
        EXPECT_EQ(diff.Width(), win::MeasureText("Y", 13).cx);
    }
}

// A form with a label for an edit, a button, a check box and an edit that
// has the focus.
class AccelKeysTest : public AccelTest {
protected:
    void SetUp() override {
        AccelTest::SetUp();
        typed = new TEdit(form);
        typed->SetParent(form);
        typed->SetBounds(10, 10, 150, 23);
        label = new TLabel(form);
        label->SetParent(form);
        label->SetCaption("&Name:");
        label->SetBounds(10, 40, 0, 0);
        name = new TEdit(form);
        name->SetParent(form);
        name->SetBounds(80, 40, 150, 23);
        label->SetFocusControl(name);
        go = new TButton(form);
        go->SetParent(form);
        go->SetCaption("&Go");
        go->SetBounds(10, 80, 75, 25);
        go->OnClick = TNotifyEvent::FromFunction([this](TObject*) { ++clicks; });
        loud = new TCheckBox(form);
        loud->SetParent(form);
        loud->SetCaption("&Loud");
        loud->SetBounds(10, 120, 100, 17);
        typed->SetFocus();
        Pump();
    }

    TEdit* typed = nullptr;
    TLabel* label = nullptr;
    TEdit* name = nullptr;
    TButton* go = nullptr;
    TCheckBox* loud = nullptr;
    int clicks = 0;
};

TEST_F(AccelKeysTest, AltAndTheLetterActsOnTheControlWhereverTheFocusIs) {
    Key('N', true);
    Pump();
    EXPECT_TRUE(name->Focused()) << "the label's letter focuses its control";
    Key('G', true);
    Pump();
    EXPECT_EQ(clicks, 1) << "the button's letter clicks it";
    EXPECT_TRUE(name->Focused()) << "a button clicks where the focus is";
    Key('L', true);
    Pump();
    EXPECT_TRUE(loud->GetChecked()) << "the box's letter toggles it";
    EXPECT_TRUE(loud->Focused());
    Key('Z', true);
    Pump();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(loud->Focused()) << "a letter nobody has changes nothing";
}

TEST_F(AccelKeysTest, TheCharacterOfAnAcceleratorIsTypedNowhere) {
    // As a keyboard sends them: the press, its character, the release.
    win::input::KeyDown(win::VK_MENU);
    win::input::KeyDown('N');
    win::input::Char('n');
    win::input::KeyUp('N');
    win::input::KeyUp(win::VK_MENU);
    Pump();
    EXPECT_TRUE(name->Focused());
    EXPECT_EQ(name->GetText(), "") << "the letter moved the focus and typed nothing";
    // The next key types as ever, the same letter too.
    for (win::DWORD ch : {win::DWORD{'x'}, win::DWORD{'n'}}) {
        win::input::KeyDown(static_cast<win::WORD>(std::toupper(static_cast<int>(ch))));
        win::input::Char(ch);
        win::input::KeyUp(static_cast<win::WORD>(std::toupper(static_cast<int>(ch))));
    }
    Pump();
    EXPECT_EQ(name->GetText(), "xn");
}

TEST_F(AccelKeysTest, AHiddenOrDisabledControlLetsItsLetterPass) {
    go->SetEnabled(false);
    Key('G', true);
    label->SetVisible(false);
    Key('N', true);
    name->SetEnabled(false);
    label->SetVisible(true);
    Key('N', true);
    Pump();
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(typed->Focused());
}

TEST_F(AccelKeysTest, TheLetterAloneWorksOnlyInAModalFormAwayFromAnEdit) {
    // In a form that is not modal a letter is a letter, wherever it goes.
    loud->SetFocus();
    Key('G');
    Pump();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(loud->GetChecked());

    // The same controls in a modal form: on the check box the letter
    // clicks, in an edit it is the edit's.
    auto* dialog = new TForm(form);
    dialog->SetBounds(0, 0, 300, 200);
    auto* edit = new TEdit(dialog);
    edit->SetParent(dialog);
    edit->SetBounds(10, 10, 150, 23);
    auto* box = new TCheckBox(dialog);
    box->SetParent(dialog);
    box->SetBounds(10, 50, 100, 17);
    box->SetCaption("&Go on");
    auto* done = new TButton(dialog);
    done->SetParent(dialog);
    done->SetCaption("&Done");
    done->SetBounds(10, 80, 75, 25);
    done->SetModalResult(mrOk);
    dialog->SetActiveControl(edit);
    int step = 0;
    bool boxAfterEditLetter = true, boxAfterLetter = false;
    Application()->OnIdle = TIdleEvent::FromFunction([&](TObject*, bool& idle) {
        idle = false;
        switch (step++) {
            case 0: Key('G'); break;
            case 1:
                boxAfterEditLetter = box->GetChecked();
                box->SetFocus();
                Key('G');
                break;
            case 2:
                boxAfterLetter = box->GetChecked();
                Key('D');
                break;
            default:
                if (step > 10) dialog->Close();
                break;
        }
    });
    const TModalResult result = dialog->ShowModal();
    Application()->OnIdle = nullptr;
    EXPECT_FALSE(boxAfterEditLetter) << "a letter in an edit stays the edit's";
    EXPECT_TRUE(boxAfterLetter);
    EXPECT_EQ(result, mrOk) << "D pressed Done";
    delete dialog;
}

TEST_F(AccelKeysTest, FormFilesKeepALabelsFocusControlAndShowAccelChar) {
    // The label comes before the edit it names: the reference is settled
    // once the edit is read.
    form->SetName("Host");
    label->SetName("NameLabel");
    name->SetName("NameEdit");
    typed->SetName("TypedEdit");
    go->SetName("GoButton");
    loud->SetName("LoudBox");
    auto* plain = new TLabel(form);
    plain->SetName("Plain");
    plain->SetParent(form);
    plain->SetShowAccelChar(false);
    plain->SetCaption("R&D");
    const std::string text = WriteFormText(*form);
    EXPECT_NE(text.find("FocusControl = NameEdit"), std::string::npos) << text;
    EXPECT_NE(text.find("ShowAccelChar = False"), std::string::npos) << text;
    EXPECT_LT(text.find("object NameLabel"), text.find("object NameEdit")) << text;
    std::unique_ptr<TComponent> copy(ReadFormText(text));
    auto* read = dynamic_cast<TLabel*>(copy->FindComponent("NameLabel"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetFocusControl(), copy->FindComponent("NameEdit"));
    auto* readPlain = dynamic_cast<TLabel*>(copy->FindComponent("Plain"));
    ASSERT_NE(readPlain, nullptr);
    EXPECT_FALSE(readPlain->GetShowAccelChar());
    EXPECT_EQ(readPlain->GetWidth(), win::MeasureText("R&D", 13).cx) << "the '&' shown as it is";
    // The edit deleted: the label forgets it.
    delete copy->FindComponent("NameEdit");
    EXPECT_EQ(read->GetFocusControl(), nullptr);
}

}  // namespace
}  // namespace stdtest
