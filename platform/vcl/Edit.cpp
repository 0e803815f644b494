// The edit control: its document operations, its input and its painting.
#include "platform/vcl/Edit.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/win/Clipboard.h"

namespace vcl {
namespace {

// Holds one line of UTF-8 text plus two byte offsets into it, and turns key, character and mouse
// messages into changes of the three. Typed characters and pasted text meet in SetSelText, which
// filters and limits them before Replace; deletions go to Replace with a range worked out from the
// selection or the neighbouring character or word. Whatever alters the text or the offsets ends in
// StateChanged, which scrolls to the caret and asks for a repaint, so Paint only reads. Change
// runs after that, so an OnChange handler finds text, caret and scroll already in agreement.
constexpr int kFrame = 2;    // the sunken frame, two lines deep
constexpr int kPadding = 1;  // between the frame and the text

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The byte goes through unsigned char first, since isalnum is undefined for negative values. Bytes
// from 0x80 up count as word characters, so an accented letter does not split a word, though
// non-ASCII punctuation does not end one either.
bool IsWordChar(const std::string& s, std::size_t at) {
    const auto c = static_cast<unsigned char>(s[at]);
    return c >= 0x80 || std::isalnum(c) || c == '_';
}

// The range of the code point picks the number of bytes. For 0x20AC it is three: 0xE0 | 2 gives
// E2, 0x80 | 2 gives 82 and 0x80 | 0x2C gives AC. Values from 0x110000 up yield an empty string,
// as surrogates do.
std::string EncodeUtf8(win::DWORD cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        if (cp >= 0xD800 && cp < 0xE000) return {};  // a lone surrogate is no character
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// The first `chars` characters of `s`.
std::string Utf8Head(const std::string& s, std::size_t chars) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < chars && at < s.size(); ++n) at = Utf8Next(s, at);
    return s.substr(0, at);
}

// One line: line breaks and other control characters of pasted text go.
std::string SingleLine(const std::string& s) {
    // The comparison below needs the unsigned cast: with a signed char, the bytes of multi-byte
    // characters would be negative and be dropped as control characters. "a\r\nb" becomes "ab",
    // with no space put in.
    std::string out;
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    return out;
}

}  // namespace

// Counts the bytes that start a character, so "é" (C3 A9) counts as one.
std::size_t Utf8Length(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += !IsContinuation(c);
    return n;
}

std::size_t Utf8Prev(const std::string& s, std::size_t at) {
    if (at == 0) return 0;
    // An offset beyond the end is treated as the end; from there the loop steps back over
    // continuation bytes to the byte that starts the character.
    at = std::min(at, s.size()) - 1;
    while (at > 0 && IsContinuation(static_cast<unsigned char>(s[at]))) --at;
    return at;
}

std::size_t Utf8Next(const std::string& s, std::size_t at) {
    if (at >= s.size()) return s.size();
    ++at;
    while (at < s.size() && IsContinuation(static_cast<unsigned char>(s[at]))) ++at;
    return at;
}

TCustomEdit::TCustomEdit(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 121, 21);
    SetColor(clWindow);
    SetTabStop(true);
    SetCursor(crIBeam);
    Canvas().Font().SetColor(clWindowText);
    ControlStyle().Include(csDoubleClicks);
}

// ---- document ----------------------------------------------------------

void TCustomEdit::SetText(const std::string& text) {
    // Setting the same text again keeps the caret and raises no OnChange, which also lets a
    // handler write the text back without calling itself forever.
    if (text == text_) return;
    text_ = text;
    // The old offsets may lie beyond the new text or inside one of its characters, so they are
    // reset before StateChanged measures the text up to the caret.
    anchor_ = caret_ = 0;
    scroll_ = 0;
    StateChanged();
    Change();
}

// Text already longer than the new limit is not cut; the limit is applied when SetSelText next
// inserts something.
void TCustomEdit::SetMaxLength(int length) { maxLength_ = std::max(length, 0); }

void TCustomEdit::SetReadOnly(bool readOnly) {
    if (readOnly == readOnly_) return;
    readOnly_ = readOnly;
    Invalidate();
}

int TCustomEdit::GetSelStart() const { return static_cast<int>(SelFrom()); }

int TCustomEdit::GetSelLength() const { return static_cast<int>(SelTo() - SelFrom()); }

std::string TCustomEdit::GetSelText() const { return text_.substr(SelFrom(), SelTo() - SelFrom()); }

void TCustomEdit::SetSelStart(int start) {
    // Out-of-range values are clamped, and one inside a character moves back to its start: in "é",
    // 1 becomes 0.
    std::size_t at = static_cast<std::size_t>(std::clamp(start, 0, static_cast<int>(text_.size())));
    while (at > 0 && at < text_.size() && IsContinuation(static_cast<unsigned char>(text_[at]))) --at;
    anchor_ = caret_ = at;
    StateChanged();
}

void TCustomEdit::SetSelLength(int length) {
    const std::size_t from = SelFrom();
    // The end is rounded up to take in a whole character. In "aé" (3 bytes), a length of 1 from
    // offset 1 would end inside "é", so the end moves from 2 to 3.
    std::size_t to = from + static_cast<std::size_t>(std::max(length, 0));
    to = std::min(to, text_.size());
    while (to < text_.size() && IsContinuation(static_cast<unsigned char>(text_[to]))) ++to;
    anchor_ = from;
    caret_ = to;
    StateChanged();
}

void TCustomEdit::SelectAll() {
    anchor_ = 0;
    caret_ = text_.size();
    StateChanged();
}

// Expects from <= to, both on character boundaries, and does not look at ReadOnly or MaxLength:
// callers check those first.
void TCustomEdit::Replace(std::size_t from, std::size_t to, const std::string& with) {
    text_.replace(from, to - from, with);
    anchor_ = caret_ = from + with.size();
    StateChanged();
    Change();
}

void TCustomEdit::SetSelText(const std::string& text) {
    if (readOnly_) return;
    std::string with = SingleLine(text);
    if (maxLength_ > 0) {
        // The selected characters are about to go, so they do not count against the limit. With
        // MaxLength 5 and "ell" selected in "hello", 2 are kept, leaving room for 3, and "abcd"
        // goes in as "abc".
        const std::size_t kept = Utf8Length(text_) - Utf8Length(GetSelText());
        // SetText may have exceeded the limit; comparing before subtracting keeps the unsigned
        // difference from wrapping to a huge room.
        const std::size_t room = static_cast<std::size_t>(maxLength_) > kept ? maxLength_ - kept : 0;
        with = Utf8Head(with, room);
    }
    // With nothing to insert and nothing selected the text would stay the same, so OnChange is not
    // raised. Empty input over a selection still deletes it.
    if (with.empty() && SelFrom() == SelTo()) return;
    Replace(SelFrom(), SelTo(), with);
}

void TCustomEdit::ClearSelection() {
    if (readOnly_ || SelFrom() == SelTo()) return;
    Replace(SelFrom(), SelTo(), {});
}

void TCustomEdit::CopyToClipboard() {
    if (SelFrom() != SelTo()) win::SetClipboardText(GetSelText());
}

void TCustomEdit::CutToClipboard() {
    // Checked before copying, so a cut in a read-only edit leaves the clipboard as it was.
    if (readOnly_) return;
    CopyToClipboard();
    ClearSelection();
}

void TCustomEdit::PasteFromClipboard() {
    if (win::ClipboardHasText()) SetSelText(win::GetClipboardText());
}

void TCustomEdit::MoveCaret(std::size_t to, bool extend) {
    caret_ = to;
    if (!extend) anchor_ = to;
    StateChanged();
}

std::size_t TCustomEdit::Prev(std::size_t at) const { return Utf8Prev(text_, at); }

std::size_t TCustomEdit::Next(std::size_t at) const { return Utf8Next(text_, at); }

// Skips separators to the left, then the word before them, testing the character before `at` each
// time. In "foo bar  ", offset 9 goes to 7 and then to 4, the start of "bar".
std::size_t TCustomEdit::PrevWord(std::size_t at) const {
    while (at > 0 && !IsWordChar(text_, Prev(at))) at = Prev(at);
    while (at > 0 && IsWordChar(text_, Prev(at))) at = Prev(at);
    return at;
}

// Skips the rest of the current word, then the separators, so it stops at the start of the next
// word: in "foo bar", 0 goes to 3 and then to 4.
std::size_t TCustomEdit::NextWord(std::size_t at) const {
    while (at < text_.size() && IsWordChar(text_, at)) at = Next(at);
    while (at < text_.size() && !IsWordChar(text_, at)) at = Next(at);
    return at;
}

void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}

// ---- input ---------------------------------------------------------------

void TCustomEdit::Dispatch(TMessage& m) {
    switch (m.Msg) {
        // Tells dialog keyboard handling to leave arrows and characters to the edit instead of
        // using them to move between controls.
        case win::WM_GETDLGCODE: m.Result = win::DLGC_WANTARROWS | win::DLGC_WANTCHARS; break;
        case win::WM_CHAR: WMChar(m); break;
        case win::WM_SETFOCUS:
        case win::WM_KILLFOCUS:
            // The caret and the selection show only while focused.
            dragging_ = false;
            Invalidate();
            TCustomControl::Dispatch(m);
            break;
        default: TCustomControl::Dispatch(m); break;
    }
}

void TCustomEdit::WMChar(TMessage& m) {
    m.Result = 0;
    const auto ch = static_cast<win::DWORD>(m.WParam);
    if (ch < 0x20 || ch == 0x7F) return;  // Backspace, Enter, Escape, Ctrl+letter come as keys
    SetSelText(EncodeUtf8(ch));
}

void TCustomEdit::KeyDown(win::WORD& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);  // OnKeyDown may take the key (set it to 0)
    const bool extend = shift.Contains(ssShift);
    const bool ctrl = shift.Contains(ssCtrl);
    // Read after the inherited call, because an OnKeyDown handler may have changed the text or the
    // selection.
    const bool selection = SelFrom() != SelTo();
    switch (key) {
        case win::VK_LEFT:
            // Without Shift, an arrow first collapses the selection to its edge on that side, even
            // with Ctrl down; only the next press moves by a character or word.
            if (selection && !extend) MoveCaret(SelFrom(), false);
            else MoveCaret(ctrl ? PrevWord(caret_) : Prev(caret_), extend);
            break;
        case win::VK_RIGHT:
            if (selection && !extend) MoveCaret(SelTo(), false);
            else MoveCaret(ctrl ? NextWord(caret_) : Next(caret_), extend);
            break;
        case win::VK_HOME: MoveCaret(0, extend); break;
        case win::VK_END: MoveCaret(text_.size(), extend); break;
        case win::VK_BACK:
            if (readOnly_) break;
            if (selection) ClearSelection();
            else if (caret_ > 0) Replace(ctrl ? PrevWord(caret_) : Prev(caret_), caret_, {});
            break;
        case win::VK_DELETE:
            // Shift+Delete is a cut, which checks ReadOnly itself, so the test for it comes only
            // in the other branch.
            if (extend) {
                CutToClipboard();
            } else if (!readOnly_) {
                if (selection) ClearSelection();
                else if (caret_ < text_.size()) Replace(caret_, ctrl ? NextWord(caret_) : Next(caret_), {});
            }
            break;
        case win::VK_INSERT:
            if (ctrl) CopyToClipboard();
            else if (extend) PasteFromClipboard();
            break;
        case 'A':
            if (ctrl) SelectAll();
            break;
        case 'C':
            if (ctrl) CopyToClipboard();
            break;
        case 'X':
            if (ctrl) CutToClipboard();
            break;
        case 'V':
            if (ctrl) PasteFromClipboard();
            break;
        default: break;
    }
}

void TCustomEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        // Focus is taken before the drag begins, since the focus message clears dragging_.
        if (CanFocus() && !Focused()) SetFocus();
        const std::size_t at = OffsetAt(x);
        if (shift.Contains(ssDouble)) {
            // The word under the pointer.
            std::size_t from = at, to = at;
            if (to < text_.size() && IsWordChar(text_, to)) {
                while (from > 0 && IsWordChar(text_, Prev(from))) from = Prev(from);
                while (to < text_.size() && IsWordChar(text_, to)) to = Next(to);
            }
            // The anchor is set by hand and the caret moved with extend on, or MoveCaret would
            // pull the anchor along and lose the word. Off a word both offsets are equal, which
            // just places the caret.
            anchor_ = from;
            MoveCaret(to, true);
        } else {
            MoveCaret(at, shift.Contains(ssShift));
            dragging_ = true;
            // Capture keeps the moves and the release coming when the pointer leaves the control;
            // MouseUp gives it back only if a drag is on.
            SetMouseCapture(true);
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomEdit::MouseMove(TShiftState shift, int x, int y) {
    // The anchor stays where the button went down. Beyond either end of the text OffsetAt gives
    // that end.
    if (dragging_) MoveCaret(OffsetAt(x), true);
    TCustomControl::MouseMove(shift, x, y);
}

void TCustomEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && dragging_) {
        dragging_ = false;
        SetMouseCapture(false);
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

// ---- view ----------------------------------------------------------------

TRect TCustomEdit::TextArea() const {
    // The padding applies to left and right only: a client area of 121 by 21 leaves 115 by 17.
    TRect r = ClientRect();
    InflateRect(&r, -(kFrame + kPadding), -kFrame);
    return r;
}

// Measures the whole text before the offset and shifts it by the scroll, so the result can lie
// outside the text area, even be negative.
int TCustomEdit::XOf(std::size_t offset) {
    return TextArea().Left - scroll_ + Canvas().TextWidth(text_.substr(0, offset));
}

// Tries each character boundary and keeps the nearest; on a tie the earlier one wins. Each try
// measures the text from its start, so the cost grows quickly with long text.
std::size_t TCustomEdit::OffsetAt(int x) {
    std::size_t best = 0;
    int bestDistance = std::abs(XOf(0) - x);
    for (std::size_t at = Next(0); at <= text_.size();) {
        const int d = std::abs(XOf(at) - x);
        if (d < bestDistance) {
            best = at;
            bestDistance = d;
        }
        // Next stays at the end once there, so without this break the loop would never finish.
        if (at == text_.size()) break;
        at = Next(at);
    }
    return best;
}

void TCustomEdit::ScrollToCaret() {
    const TRect area = TextArea();
    const int width = std::max(area.Width() - 1, 0);  // the caret line needs a column
    const int caretX = Canvas().TextWidth(text_.substr(0, caret_));
    const int textWidth = Canvas().TextWidth(text_);
    // Scrolls just far enough: with 100 pixels of width and the caret at 250, the scroll becomes
    // 150. If the text then shrinks to 120 with the caret at its end, the next line sets 120 and
    // the clamp lowers it to 20, filling the area again.
    if (caretX - scroll_ > width) scroll_ = caretX - width;
    if (caretX - scroll_ < 0) scroll_ = caretX;
    // No blank room at the right while text lies scrolled out at the left.
    scroll_ = std::clamp(scroll_, 0, std::max(textWidth - width, 0));
    scroll_ = std::min(scroll_, caretX);
}

void TCustomEdit::StateChanged() {
    ScrollToCaret();
    Invalidate();
}

void TCustomEdit::Paint() {
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    // Sunken: shadow above and left, light below and right, twice.
    auto frame = [&](TColor dark, TColor light) {
        c.Pen().SetColor(dark);
        c.MoveTo(r.Left, r.Bottom - 1);
        c.LineTo(r.Left, r.Top);
        c.LineTo(r.Right, r.Top);
        c.Pen().SetColor(light);
        c.MoveTo(r.Right - 1, r.Top + 1);
        c.LineTo(r.Right - 1, r.Bottom - 1);
        c.LineTo(r.Left, r.Bottom - 1);
        // r is captured by reference, so the second call draws its lines inside the first, and the
        // fill after both covers only the inside.
        InflateRect(&r, -1, -1);
    };
    frame(clBtnShadow, clBtnHighlight);
    frame(cl3DDkShadow, cl3DLight);
    const bool enabled = GetEnabled();
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(enabled ? GetColor() : clBtnFace);
    c.FillRect(r);

    const TRect area = TextArea();
    const int y = area.Top + (area.Height() - c.TextHeight("Wg")) / 2;
    const int x0 = area.Left - scroll_;
    const bool focused = Focused();
    const bool showSelection = focused && SelFrom() != SelTo();
    // Limits the highlight to the text area, as a selection may reach into text scrolled out at
    // either side.
    const int selLeft = std::max(XOf(SelFrom()), area.Left);
    const int selRight = std::min(XOf(SelTo()), area.Right);
    c.Brush().SetStyle(bsClear);
    c.Font().SetColor(enabled ? clWindowText : clGrayText);
    if (!showSelection) {
        c.TextRect(area, x0, y, text_);
    } else {
        // The full text is drawn from the same x0 through three rectangles, left, right and
        // selected, so letters do not shift as the selection grows.
        c.TextRect(TRect{area.Left, area.Top, selLeft, area.Bottom}, x0, y, text_);
        c.TextRect(TRect{selRight, area.Top, area.Right, area.Bottom}, x0, y, text_);
        const TRect sel{selLeft, area.Top, selRight, area.Bottom};
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(clHighlight);
        c.FillRect(sel);
        c.Brush().SetStyle(bsClear);
        c.Font().SetColor(clHighlightText);
        c.TextRect(sel, x0, y, text_);
        c.Font().SetColor(clWindowText);
    }
    c.Brush().SetStyle(bsSolid);
    if (focused && enabled) {
        const int x = XOf(caret_);
        c.Pen().SetColor(clWindowText);
        c.MoveTo(x, area.Top + 1);
        c.LineTo(x, area.Bottom - 1);
    }
}

}  // namespace vcl
