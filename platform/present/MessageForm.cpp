// The modal message box.
#include "platform/present/MessageForm.h"

#include <algorithm>

#include "platform/present/OkButton.h"
#include "platform/win/Rect.h"
#include "platform/win/Window.h"

namespace present {

using namespace vcl;

namespace {

// Builds and runs a modal text box that sizes itself to its message. The constructor splits the
// text into lines, measures them and places the button; Paint later draws those same lines at the
// stored line height, so measuring and drawing must agree. The button's click and the form's own
// Enter or Escape both set the modal result mrOk.
constexpr int kMargin = 16;
constexpr int kMinWidth = 180;
constexpr int kMaxWidth = 900;

// The result has at least one entry: empty text gives one empty line, and "a\r\nb\n" gives "a",
// "b" and an empty last line, which takes up height too.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

TMessageForm::TMessageForm(TComponent* owner, const std::string& text) : TForm(owner), lines_(SplitLines(text)) {
    const std::string& title = Application()->GetTitle();
    SetCaption(title.empty() ? "Message" : title);
    lineHeight_ = std::max(Canvas().TextHeight("Wg"), 1);
    int textWidth = 0;
    for (const std::string& line : lines_) textWidth = std::max(textWidth, Canvas().TextWidth(line));
    ok_ = new TOkButton(this);
    // The lower bound keeps room for the button with its margins. With the 75-pixel button, text
    // 300 wide gives 332, short text gives 180, and text 1000 wide is held to 900, leaving 868 for
    // each line.
    const int width = std::clamp(textWidth + 2 * kMargin, std::max(kMinWidth, ok_->GetWidth() + 2 * kMargin), kMaxWidth);
    const int textHeight = static_cast<int>(lines_.size()) * lineHeight_;
    // Three margins: above the text, between text and button, and below the button. Two lines of
    // 15 with a button 25 high give 16 + 30 + 16 + 25 + 16 = 103.
    const int height = kMargin + textHeight + kMargin + ok_->GetHeight() + kMargin;
    SetBounds(0, 0, width, height);
    ok_->SetParent(this);
    ok_->SetBounds((width - ok_->GetWidth()) / 2, height - kMargin - ok_->GetHeight(), ok_->GetWidth(),
                   ok_->GetHeight());
    ok_->OnClick = TNotifyEvent(this, &TMessageForm::OkClicked);
    SetActiveControl(ok_);
}

void TMessageForm::Paint() {
    TCanvas& c = Canvas();
    c.Brush().SetColor(clBtnFace);
    c.FillRect(ClientRect());
    // A frame of its own: the box may sit on a screen without a window
    // manager to draw one, right over the window it belongs to.
    TRect r = ClientRect();
    // Without the clear brush, Rectangle would fill its inside as well as draw the outline.
    c.Brush().SetStyle(bsClear);
    c.Pen().SetColor(clWindowFrame);
    c.Rectangle(r);
    vcl::InflateRect(&r, -1, -1);
    Frame3D(c, r, clBtnHighlight, clBtnShadow);
    c.Font().SetColor(clWindowText);
    int y = kMargin;
    for (const std::string& line : lines_) {
        c.TextRect(TRect{kMargin, y, GetWidth() - kMargin, y + lineHeight_}, line, win::DT_CENTER | win::DT_TOP);
        y += lineHeight_;
    }
}

void TMessageForm::KeyDown(win::WORD& key, TShiftState shift) {
    // The base class sees the key first and may change it, since key is a reference; the test
    // below uses what it leaves.
    TForm::KeyDown(key, shift);
    if (key == win::VK_RETURN || key == win::VK_ESCAPE) {
        key = 0;
        SetModalResult(mrOk);
    }
}

void TMessageForm::OkClicked(TObject*) { SetModalResult(mrOk); }

void MessageBox(const std::string& text) {
    TMessageForm box(nullptr, text);
    box.ShowModal();
}

}  // namespace present
