// The edit control through real messages: typing UTF-8, caret and
// selection by keys and pointer, deletion, MaxLength and ReadOnly, the
// clipboard, OnChange; what it shows; its published properties.
#include <gtest/gtest.h>

#include "platform/vcl/Edit.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/FormWriter.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Input.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"

using namespace vcl;
using win::input::Button;

namespace {

const std::string kE = "\xC3\xA9";           // é, two bytes
const std::string kSun = "\xE6\x97\xA5";     // 日, three bytes
const std::string kNote = "\xF0\x9D\x84\x9E";  // 𝄞, four bytes

// Holds a shown form with one focused edit at (10, 10), 200 by 24, so keys go to that edit unless
// a test moves the focus. Pixel and pointer positions in the tests are worked out from these
// numbers.
class EditTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 400, 200);
        edit = NewEdit(10, 10);
        // Every change is counted, including those made by code through SetText, so tests compare
        // totals or set the counter back after preparing the text.
        edit->OnChange = TNotifyEvent::FromFunction([this](TObject* s) {
            EXPECT_EQ(s, edit);
            ++changes;
        });
        form->Show();
        edit->SetFocus();
        // The clipboard is not part of the fixture and would otherwise carry text from one test
        // into the next.
        win::EmptyClipboard();
    }
    void TearDown() override {
        delete form;
        Application()->ProcessMessages();
    }
    // The form owns the new edit and deletes it in TearDown, so callers must not delete it.
    // OnChange is left unset, so further edits don't add to the count.
    TEdit* NewEdit(int left, int top) {
        auto* e = new TEdit(form);
        e->SetParent(form);
        e->SetBounds(left, top, 200, 24);
        return e;
    }
    // Decodes the text into code points and queues one character message for each, then runs the
    // loop once. The text must be valid UTF-8, as the bytes are not checked here.
    void Type(const std::string& utf8) {
        for (std::size_t i = 0; i < utf8.size();) {
            const std::size_t next = Utf8Next(utf8, i);
            win::DWORD cp = static_cast<unsigned char>(utf8[i]);
            const std::size_t len = next - i;
            if (len > 1) {
                // The lead byte keeps its low bits, 5, 4 or 3 of them for a length of 2, 3 or 4,
                // and each further byte adds six. For é, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 gives
                // 0xE9.
                cp &= 0xFF >> (len + 1);
                for (std::size_t k = i + 1; k < next; ++k) cp = (cp << 6) | (utf8[k] & 0x3F);
            }
            win::input::Char(cp);
            i = next;
        }
        Application()->ProcessMessages();
    }
    // A key with modifiers held ("S" shift, "C" ctrl).
    void Key(win::WORD vk, const std::string& mods = "") {
        const bool shift = mods.find('S') != std::string::npos, ctrl = mods.find('C') != std::string::npos;
        // Modifiers go down before the key and come up after it. The loop runs while they are
        // still held, and again after the releases, so nothing is left queued or pressed for the
        // next call.
        if (shift) win::input::KeyDown(win::VK_SHIFT);
        if (ctrl) win::input::KeyDown(win::VK_CONTROL);
        win::input::KeyDown(vk);
        Application()->ProcessMessages();
        win::input::KeyUp(vk);
        if (ctrl) win::input::KeyUp(win::VK_CONTROL);
        if (shift) win::input::KeyUp(win::VK_SHIFT);
        Application()->ProcessMessages();
    }
    // The x in the edit of the boundary after `prefix` of its text.
    int XAfter(const std::string& prefix) { return 3 + win::MeasureText(prefix, 13).cx; }
    // Takes x relative to the edit and adds its left edge, 10, to get form coordinates. The fixed
    // y of 20 lies inside its rows 10 to 33. The click count is used for presses only, so a
    // release ignores it.
    void Mouse(bool down, int x, int clicks = 1, win::input::Modifiers mods = {}) {
        if (down) win::input::MouseDown(form->GetHandle(), Button::Left, 10 + x, 20, clicks, mods);
        else win::input::MouseUp(form->GetHandle(), Button::Left, 10 + x, 20, mods);
        Application()->ProcessMessages();
    }
    // Runs the loop first so that pending paints are done before pixels are read. The surface is
    // that of the whole form, so positions on it include the edit's offset of 10.
    std::shared_ptr<win::Surface> Surface() {
        Application()->ProcessMessages();
        return win::GetWindowSurface(form->GetHandle());
    }

    TForm* form = nullptr;
    TEdit* edit = nullptr;
    int changes = 0;
};

TEST_F(EditTest, TypingInsertsUtf8AtTheCaretAndOnChangeFollowsEveryChange) {
    Type("ab" + kE + kSun + kNote);
    EXPECT_EQ(edit->GetText(), "ab" + kE + kSun + kNote);
    // The caret is counted in bytes, 11 here, while OnChange fires once per character, 5 times for
    // the same text.
    EXPECT_EQ(edit->GetCaret(), 2 + 2 + 3 + 4);
    EXPECT_EQ(changes, 5);
    Key(win::VK_HOME);
    Key(win::VK_RIGHT);
    Type("X");
    // Home and one step right put the caret after "a", which is where the X goes in.
    EXPECT_EQ(edit->GetText(), "aXb" + kE + kSun + kNote);
    EXPECT_EQ(changes, 6) << "moving the caret changes nothing";
    // The caret stands behind the X, so a backspace character that deleted something, or any of
    // the three being inserted, would raise the count above 6.
    win::input::Char(0x08);  // the control characters that keys also send
    win::input::Char(0x0D);
    win::input::Char(0x1B);
    Application()->ProcessMessages();
    EXPECT_EQ(changes, 6);
    edit->SetText("new");
    edit->SetText("new");
    // The first SetText takes the count from 6 to 7 and the second leaves it there. Replacing the
    // text also puts the caret back to the start.
    EXPECT_EQ(changes, 7) << "setting the same text is no change";
    EXPECT_EQ(edit->GetCaret(), 0);
}

TEST_F(EditTest, KeysMoveSelectAndDeleteByCharacter) {
    const std::string text = "one " + kE + kSun + " three";  // "one é日 three"
    // Byte offset 6. In this text é takes bytes 4 and 5, 日 takes 6 to 8, and the whole is 15 bytes
    // long.
    const std::size_t sunAt = 4 + kE.size();
    // One row of the table: a start position, the keys to press with their modifiers as Key takes
    // them, and the expected result. Offsets and lengths are bytes, and an empty selection has its
    // start at the caret.
    struct Case {
        const char* what;
        int start;  // caret placed here (bytes), nothing selected
        std::vector<std::pair<win::WORD, std::string>> keys;
        std::string text;
        int selStart, selLength;
    };
    // Shift+right twice from 4 selects 2 + 3 = 5 bytes. Ctrl+right from 0 stops at 4, where the
    // next word begins, and ctrl+left from 15 stops at 10, the start of "three". With 4 to 15
    // selected, a plain left goes to 4 and not one letter back from the end.
    const Case cases[] = {
        {"right over a two-byte letter", 4, {{win::VK_RIGHT, ""}}, text, static_cast<int>(sunAt), 0},
        {"left over a three-byte letter", static_cast<int>(sunAt + 3), {{win::VK_LEFT, ""}}, text,
         static_cast<int>(sunAt), 0},
        {"backspace takes the whole letter", static_cast<int>(sunAt + 3), {{win::VK_BACK, ""}},
         "one " + kE + " three", static_cast<int>(sunAt), 0},
        {"delete takes the letter after", 4, {{win::VK_DELETE, ""}}, "one " + kSun + " three", 4, 0},
        {"backspace at the start does nothing", 0, {{win::VK_BACK, ""}}, text, 0, 0},
        {"delete at the end does nothing", static_cast<int>(text.size()), {{win::VK_DELETE, ""}}, text,
         static_cast<int>(text.size()), 0},
        {"shift+right selects, twice", 4, {{win::VK_RIGHT, "S"}, {win::VK_RIGHT, "S"}}, text, 4,
         static_cast<int>(kE.size() + kSun.size())},
        {"shift+home selects back to the start", 4, {{win::VK_HOME, "S"}}, text, 0, 4},
        {"shift+end then left collapses at the start", 4, {{win::VK_END, "S"}, {win::VK_LEFT, ""}}, text, 4, 0},
        {"shift+end then right collapses at the end", 4, {{win::VK_END, "S"}, {win::VK_RIGHT, ""}}, text,
         static_cast<int>(text.size()), 0},
        {"a selection goes with backspace", 0, {{win::VK_END, "S"}, {win::VK_BACK, ""}}, "", 0, 0},
        {"a selection goes with delete", 0, {{win::VK_RIGHT, "S"}, {win::VK_RIGHT, "S"}, {win::VK_DELETE, ""}},
         "e " + kE + kSun + " three", 0, 0},
        {"ctrl+right jumps a word", 0, {{win::VK_RIGHT, "C"}}, text, 4, 0},
        {"ctrl+left jumps back a word", static_cast<int>(text.size()), {{win::VK_LEFT, "C"}}, text,
         static_cast<int>(text.size()) - 5, 0},
        {"ctrl+a selects all", 3, {{'A', "C"}}, text, 0, static_cast<int>(text.size())},
    };
    for (const Case& c : cases) {
        // Some cases delete text, so each one starts again from the full string and its own caret
        // position.
        edit->SetText(text);
        edit->SetSelStart(c.start);
        for (const auto& [vk, mods] : c.keys) Key(vk, mods);
        EXPECT_EQ(edit->GetText(), c.text) << c.what;
        EXPECT_EQ(edit->GetSelStart(), c.selStart) << c.what;
        EXPECT_EQ(edit->GetSelLength(), c.selLength) << c.what;
    }
    // Typing replaces the selection.
    edit->SetText(text);
    edit->SelectAll();
    Type("z");
    EXPECT_EQ(edit->GetText(), "z");
}

TEST_F(EditTest, KeysThatCameInTogetherKeepTheShiftStateTheyHadEach) {
    edit->SetText("abcdef");
    Key(win::VK_END);
    // All of it queued before the loop runs, as a burst of real keys is.
    win::input::KeyDown(win::VK_SHIFT);
    win::input::KeyDown(win::VK_LEFT);
    win::input::KeyUp(win::VK_LEFT);
    win::input::KeyUp(win::VK_SHIFT);
    win::input::KeyDown(win::VK_LEFT);
    win::input::KeyUp(win::VK_LEFT);
    win::input::KeyDown(win::VK_SHIFT);
    win::input::KeyDown(win::VK_LEFT);
    win::input::KeyUp(win::VK_LEFT);
    win::input::KeyUp(win::VK_SHIFT);
    // By the time the loop runs, shift is already up again. Each key has to be handled with the
    // shift state that was queued with it. Reading the current state would select nothing.
    Application()->ProcessMessages();
    // The caret starts at 6. Shift+left selects 5 to 6, the plain left collapses that to 5, and
    // the last shift+left selects 4 to 5 with the caret at its left end.
    EXPECT_EQ(edit->GetSelStart(), 4);
    EXPECT_EQ(edit->GetSelLength(), 1);
    EXPECT_EQ(edit->GetCaret(), 4);
}

TEST_F(EditTest, MaxLengthLimitsTypingAndPastingInCharactersButNotCode) {
    edit->SetMaxLength(4);
    Type(kE + kSun + kNote + "ab");
    // The limit counts characters, not bytes: é, 日, 𝄞 and "a" make four in 10 bytes, and the "b"
    // is dropped.
    EXPECT_EQ(edit->GetText(), kE + kSun + kNote + "a");
    win::SetClipboardText("xyz");
    Key(win::VK_LEFT);
    Key(win::VK_BACK);  // three characters left: room for one
    Key('V', "C");
    // Left puts the caret before the "a" and backspace removes all four bytes of 𝄞. Of the pasted
    // "xyz" only the "x" fits, and it goes in at the caret, not at the end.
    EXPECT_EQ(edit->GetText(), kE + kSun + "x" + "a");
    edit->SetText("longer than four");
    EXPECT_EQ(edit->GetText(), "longer than four");
}

TEST_F(EditTest, ReadOnlyKeepsTheTextButMovesSelectsAndCopies) {
    edit->SetText("fixed");
    edit->SetReadOnly(true);
    // SetText has already fired OnChange, so the count restarts here and covers only the attempts
    // below.
    changes = 0;
    win::SetClipboardText("pasted");
    Key(win::VK_END);
    Type("x");
    Key(win::VK_BACK);
    // Selects the whole text from the end, so that delete, paste and cut each have a selection
    // they could act on.
    Key(win::VK_HOME, "S");
    Key(win::VK_DELETE);
    Key('V', "C");
    Key('X', "C");
    EXPECT_EQ(edit->GetText(), "fixed");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(win::GetClipboardText(), "pasted") << "cut copies nothing from a read-only edit";
    // The refused edits left the selection in place, so copy still takes all of "fixed".
    Key('C', "C");
    EXPECT_EQ(win::GetClipboardText(), "fixed");
}

TEST_F(EditTest, ClipboardCarriesTextBetweenEditsAsOneLine) {
    TEdit* other = NewEdit(10, 60);
    edit->SetText("copy me");
    edit->SelectAll();
    Key('X', "C");
    EXPECT_EQ(edit->GetText(), "");
    other->SetFocus();
    Key(win::VK_INSERT, "S");
    // The first paste leaves the caret behind the inserted text with nothing selected, so the
    // second one adds to it instead of replacing it.
    Key(win::VK_INSERT, "S");
    EXPECT_EQ(other->GetText(), "copy mecopy me");
    other->SelectAll();
    Key(win::VK_INSERT, "C");
    Key(win::VK_DELETE, "S");  // cut
    EXPECT_EQ(other->GetText(), "");
    EXPECT_EQ(win::GetClipboardText(), "copy mecopy me");
    win::SetClipboardText("two\nlines\r\n");
    Key('V', "C");
    // Line breaks are removed without a space in their place, and the text after the first break
    // is kept.
    EXPECT_EQ(other->GetText(), "twolines");
}

TEST_F(EditTest, PointerPlacesTheCaretDragsExtendsAndSelectsAWord) {
    const std::string text = "alpha beta " + kE + "t" + kE;
    edit->SetText(text);
    // Takes the focus away from the edit, so that the press below has to bring it back.
    form->SetFocus();
    // A press near the boundary after "al" puts the caret there and focuses.
    Mouse(true, XAfter("al") + 1);
    Mouse(false, XAfter("al") + 1);
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(edit->GetSelStart(), 2);
    EXPECT_EQ(edit->GetSelLength(), 0);
    // Drag from inside "beta" to the end of the text and beyond.
    Mouse(true, XAfter("alpha b"));
    // MouseMove takes form coordinates, hence the 10 added here. The press set the anchor at byte
    // 7, behind "alpha b", and moving to byte 10 selects "eta".
    win::input::MouseMove(form->GetHandle(), 10 + XAfter("alpha beta"), 20);
    Application()->ProcessMessages();
    EXPECT_EQ(edit->GetSelText(), "eta");
    win::input::MouseMove(form->GetHandle(), 300, 20);  // outside: the capture keeps it
    // The edit ends at x 210, and both the move and this release are at 300. The selection still
    // follows and stops at the end of the text.
    Mouse(false, 290);
    EXPECT_EQ(edit->GetSelText(), "eta " + kE + "t" + kE);
    // Shift+press extends from the anchor.
    Mouse(true, XAfter("alp"), 1, win::input::Modifiers{true, false});
    Mouse(false, XAfter("alp"), 1, win::input::Modifiers{true, false});
    // The anchor is still byte 7 from the drag. Pressing at byte 3 with shift, the first flag of
    // Modifiers, selects the bytes from 3 to 7.
    EXPECT_EQ(edit->GetSelText(), "ha b");
    // A double click takes the word, letters beyond ASCII too.
    Mouse(true, XAfter("alpha beta " + kE) + 1);
    Mouse(false, XAfter("alpha beta " + kE) + 1);
    // The second press carries a click count of 2, as the helper sends whatever count it is given.
    // The word it must take is five bytes long and begins and ends with a two-byte letter.
    Mouse(true, XAfter("alpha beta " + kE) + 1, 2);
    Mouse(false, XAfter("alpha beta " + kE) + 1);
    EXPECT_EQ(edit->GetSelText(), kE + "t" + kE);
}

TEST_F(EditTest, ShowsFrameTextSelectionAndCaretOnlyWhileFocused) {
    edit->SetText("Wide WWW text");
    edit->SetSelStart(5);
    edit->SetSelLength(3);
    const int selLeft = 10 + XAfter("Wide "), selRight = 10 + XAfter("Wide WWW");
    // Counts the pixels that match a colour exactly between x0 and x1, with x1 left out. Rows 13
    // to 30 leave out three pixels at the top and bottom of the edit, so its frame is not counted.
    auto countIn = [&](const std::shared_ptr<win::Surface>& s, int x0, int x1, TColor c) {
        int n = 0;
        for (int y = 13; y < 31; ++y)
            for (int x = x0; x < x1; ++x) n += win::ColorFromPixel(s->At(x, y)) == ColorToRGB(c);
        return n;
    };
    struct Case {
        const char* what;
        bool focused, enabled;
        int x0, x1;
        TColor colour;
        bool some;
    };
    // The rows ask only whether a colour occurs at all, since the number of pixels depends on the
    // letters. The text begins at x 13, and 180 to 205 samples the field near its right end.
    const Case cases[] = {
        {"the selection is filled with the highlight", true, true, selLeft + 1, selRight - 1, clHighlight, true},
        {"its letters are highlight text", true, true, selLeft, selRight, clHighlightText, true},
        {"the text before is window text", true, true, 13, selLeft, clWindowText, true},
        {"no highlight without the focus", false, true, 10, 210, clHighlight, false},
        {"the face is the window colour", false, true, 180, 205, clWindow, true},
        {"disabled, the face is the button face", false, false, 180, 205, clBtnFace, true},
        {"disabled, the text is grey", false, false, 13, selLeft, clGrayText, true},
    };
    for (const Case& c : cases) {
        edit->SetEnabled(c.enabled);
        if (c.focused) edit->SetFocus();
        else form->SetFocus();
        const auto s = Surface();
        EXPECT_EQ(countIn(s, c.x0, c.x1, c.colour) > 0, c.some) << c.what;
    }
    // The last case left the edit disabled and without focus, and the caret is drawn only while it
    // has the focus.
    edit->SetEnabled(true);
    edit->SetFocus();
    const auto s = Surface();
    // The first two points lie on the outer and inner ring of the frame at the top left. The third
    // is the edit's last pixel, 10 + 200 - 1 and 10 + 24 - 1.
    EXPECT_EQ(win::ColorFromPixel(s->At(10, 10)), ColorToRGB(clBtnShadow));
    EXPECT_EQ(win::ColorFromPixel(s->At(11, 11)), ColorToRGB(cl3DDkShadow));
    EXPECT_EQ(win::ColorFromPixel(s->At(209, 33)), ColorToRGB(clBtnHighlight));
    // The caret: a window-text column at the caret, on an empty field too.
    edit->SetText("");
    const auto e = Surface();
    // With no text the caret stands at the left text edge, 10 + 3 = 13. Two pixels further on the
    // field has its plain colour again.
    EXPECT_EQ(win::ColorFromPixel(e->At(13, 22)), ColorToRGB(clWindowText));
    EXPECT_EQ(win::ColorFromPixel(e->At(15, 22)), ColorToRGB(clWindow));
}

TEST_F(EditTest, LongTextScrollsToKeepTheCaretInSight) {
    std::string text;
    for (int i = 0; i < 12; ++i) text += "word" + std::to_string(i) + " ";
    edit->SetText(text);
    Key(win::VK_END);
    auto s = Surface();
    // The caret column sits inside the field, near its right end.
    int caretX = -1;
    // A column counts as the caret only if all 16 rows from 14 to 29 have the text colour, as one
    // differing pixel rules it out. If no column qualifies, the value stays at -1 and the check
    // after the loop fails.
    for (int x = 13; x < 207; ++x) {
        bool column = true;
        for (int y = 14; y < 30; ++y) column &= win::ColorFromPixel(s->At(x, y)) == ColorToRGB(clWindowText);
        if (column) caretX = x;
    }
    EXPECT_GT(caretX, 150);
    // The field ends at 210, and less three pixels of frame that gives 207.
    EXPECT_LT(caretX, 207);
    Key(win::VK_HOME);
    // Back at the start the first letter is at the left edge again; a
    // press there puts the caret at 0.
    Mouse(true, 3);
    Mouse(false, 3);
    EXPECT_EQ(edit->GetSelStart(), 0);
    Mouse(true, XAfter("word0"));
    Mouse(false, XAfter("word0"));
    // The press position is measured from the start of the text with no scrolling, so getting 5
    // shows that Home took the scroll offset back to zero.
    EXPECT_EQ(edit->GetSelStart(), 5);
}

TEST(EditStream, PublishedPropertiesRoundTrip) {
    auto* form = new TForm(nullptr);
    form->SetName("F");
    auto* e = new TEdit(form);
    e->SetName("NameEdit");
    e->SetParent(form);
    // The quotes and the letter beyond ASCII have to survive both the writer and the reader, which
    // a plain word would not test.
    e->SetText("caf\xC3\xA9 'quoted'");
    e->SetMaxLength(20);
    e->SetReadOnly(true);
    const std::string text = WriteFormText(*form);
    EXPECT_NE(text.find("object NameEdit: TEdit"), std::string::npos);
    EXPECT_NE(text.find("MaxLength = 20"), std::string::npos);
    EXPECT_EQ(text.find("TabStop"), std::string::npos) << "an edit is a tab stop by default";
    delete form;
    auto* back = new TForm(nullptr);
    // Reads into a form that exists already. The first form is gone by now, so whatever is found
    // in this one came from the text.
    ReadFormTextInto(text, *back);
    auto* e2 = dynamic_cast<TEdit*>(back->FindComponent("NameEdit"));
    ASSERT_NE(e2, nullptr);
    EXPECT_EQ(e2->GetText(), "caf\xC3\xA9 'quoted'");
    EXPECT_EQ(e2->GetMaxLength(), 20);
    EXPECT_TRUE(e2->GetReadOnly());
    // Writing the form again must give the same text, which also covers written properties that
    // are not compared one by one above.
    EXPECT_EQ(WriteFormText(*back), text);
    delete back;
}

}  // namespace
