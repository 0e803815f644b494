// TEdit: one line of editable UTF-8 text in a sunken box.
//
// TCustomEdit holds the text and the selection (an anchor and a caret,
// byte offsets that always sit on character boundaries) and turns keys
// and the pointer into edits of them; painting only shows that state.
// Keys: Left/Right (Ctrl: by word) and Home/End move the caret, with Shift
// they extend the selection; Backspace and Delete remove the selection or
// one character; Ctrl+A selects all; Ctrl+C/X/V and Ctrl+Ins, Shift+Del,
// Shift+Ins use the process's clipboard. The pointer places the caret,
// drags a selection, extends it with Shift, and a double click selects a
// word. MaxLength (in characters, 0 for none) limits what the user types
// or pastes, not what code sets. OnChange follows every change of Text,
// from the user or from code.
#pragma once

#include <cstddef>
#include <string>

#include "platform/vcl/Controls.h"

namespace vcl {

class TCustomEdit : public TCustomControl {
public:
    explicit TCustomEdit(TComponent* owner);
    std::string ClassName() const override { return "TCustomEdit"; }

    const std::string& GetText() const { return text_; }
    void SetText(const std::string& text);
    int GetMaxLength() const { return maxLength_; }
    void SetMaxLength(int length);
    bool GetReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);

    // The selection in bytes of the text: where it starts and how long it
    // is; the caret is at its end that moved last.
    int GetSelStart() const;
    void SetSelStart(int start);  // and an empty selection there
    int GetSelLength() const;
    void SetSelLength(int length);  // from SelStart, the caret at its end
    std::string GetSelText() const;
    int GetCaret() const { return static_cast<int>(caret_); }
    void SelectAll();
    // Replaces the selection by `text` as if typed (MaxLength and ReadOnly
    // hold), the caret after it.
    void SetSelText(const std::string& text);
    void ClearSelection();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();

    TNotifyEvent OnChange;

protected:
    void Dispatch(TMessage& message) override;
    void Paint() override;
    void KeyDown(win::WORD& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    virtual void Change();
    void WMChar(TMessage& m);

    // The area the text is drawn in, inside the frame.
    TRect TextArea() const;

private:
    // Document operations: the text and the selection.
    void Replace(std::size_t from, std::size_t to, const std::string& with);
    void MoveCaret(std::size_t to, bool extend);
    std::size_t Prev(std::size_t at) const;
    std::size_t Next(std::size_t at) const;
    std::size_t PrevWord(std::size_t at) const;
    std::size_t NextWord(std::size_t at) const;
    std::size_t SelFrom() const { return std::min(anchor_, caret_); }
    std::size_t SelTo() const { return std::max(anchor_, caret_); }
    // View: the character boundary nearest to a point of the control, and
    // the scroll that keeps the caret in sight.
    std::size_t OffsetAt(int x);
    int XOf(std::size_t offset);
    void ScrollToCaret();
    void StateChanged();

    std::string text_;
    std::size_t anchor_ = 0;  // the fixed end of the selection
    std::size_t caret_ = 0;   // the moving end, where the caret shows
    int maxLength_ = 0;       // characters; 0: no limit
    bool readOnly_ = false;
    bool dragging_ = false;   // the left button selects
    int scroll_ = 0;          // pixels of text scrolled out at the left
};

class TEdit : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
    std::string ClassName() const override { return "TEdit"; }
};

// UTF-8 helpers the edit is built on: the number of characters, and the
// byte offset just before or after the character at `at`.
std::size_t Utf8Length(const std::string& s);
std::size_t Utf8Prev(const std::string& s, std::size_t at);
std::size_t Utf8Next(const std::string& s, std::size_t at);

}  // namespace vcl
