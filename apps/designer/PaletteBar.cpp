// The palette's painting and its clicks.
#include "apps/designer/PaletteBar.h"

#include "platform/vcl/Graphics.h"
#include "platform/vcl/Palette.h"

namespace designer {

TPaletteBar::TPaletteBar(vcl::TComponent* owner) : vcl::TCustomControl(owner) { Reload(); }

// A page index still inside the new list is kept, even if another page now stands there; one past
// its end falls back to 0. The choice is dropped without a call of OnChoose.
void TPaletteBar::Reload() {
    pages_ = vcl::palette::Pages();
    if (page_ >= static_cast<int>(pages_.size())) page_ = 0;
    chosen_.clear();
    Invalidate();
}

// The current page's own index returns early, so a click on the tab already shown keeps the chosen
// class. A real change of page drops the choice, again without OnChoose.
void TPaletteBar::SetPage(int page) {
    if (page < 0 || page >= static_cast<int>(pages_.size()) || page == page_) return;
    page_ = page;
    ClearChoice();
    Invalidate();
}

// Index i here is the button that Paint draws at ButtonRect(i), which lets MouseDown turn a hit
// into a class name.
std::vector<std::string> TPaletteBar::Classes() const {
    std::vector<std::string> out;
    if (pages_.empty()) return out;
    for (const vcl::TPaletteEntry& e : vcl::palette::Entries(pages_[static_cast<std::size_t>(page_)]))
        out.push_back(e.componentClass->Name());
    return out;
}

void TPaletteBar::ClearChoice() {
    if (chosen_.empty()) return;
    chosen_.clear();
    Invalidate();
}

// Tabs are as wide as their text plus 16, so a tab's place is found by walking from the left. With
// texts 40 and 30 wide, the tabs span 2 to 58 and 60 to 106. An index that matches no page gives
// an empty rectangle.
vcl::TRect TPaletteBar::TabRect(int page) {
    int x = 2;
    for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
        const int w = Canvas().TextWidth(pages_[static_cast<std::size_t>(i)]) + 16;
        if (i == page) return vcl::TRect{x, 0, x + w, kTabHeight};
        x += w + 2;
    }
    return {};
}

// Buttons stand in one row that doesn't wrap: index 2 gives x from 68 to 98 and y from 23 to 53.
vcl::TRect TPaletteBar::ButtonRect(int index) const {
    const int x = 4 + index * (kButton + 2);
    return vcl::TRect{x, kTabHeight + 3, x + kButton, kTabHeight + 3 + kButton};
}

void TPaletteBar::Paint() {
    vcl::TCanvas& c = Canvas();
    c.Brush().SetColor(vcl::clBtnFace);
    c.FillRect(ClientRect());
    for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
        const vcl::TRect r = TabRect(i);
        c.Brush().SetColor(i == page_ ? vcl::clWhite : vcl::clBtnFace);
        c.Pen().SetColor(vcl::clGray);
        c.Rectangle(r);
        c.Brush().SetStyle(vcl::bsClear);
        c.TextOut(r.Left + 8, r.Top + 3, pages_[static_cast<std::size_t>(i)]);
    }
    // page_ is 0 even when there are no pages, so the list must be checked before it is indexed.
    if (pages_.empty()) return;
    const auto entries = vcl::palette::Entries(pages_[static_cast<std::size_t>(page_)]);
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const vcl::TRect r = ButtonRect(i);
        const std::string& name = entries[static_cast<std::size_t>(i)].componentClass->Name();
        const bool down = name == chosen_;
        c.Brush().SetColor(down ? vcl::clSilver : vcl::clBtnFace);
        c.Pen().SetColor(down ? vcl::clBlack : vcl::clGray);
        c.Rectangle(r);
        if (win::HBITMAP b = vcl::palette::Bitmap(entries[static_cast<std::size_t>(i)])) {
            vcl::TBitmap bitmap;
            bitmap.SetHandle(b);
            const int w = b->Width(), h = b->Height();
            const vcl::TColor corner = bitmap.Canvas().GetPixel(0, h - 1);
            const int x = (r.Left + r.Right - w) / 2, y = (r.Top + r.Bottom - h) / 2;
            c.BrushCopy(vcl::TRect{x, y, x + w, y + h}, bitmap, vcl::TRect{0, 0, w, h}, corner);
        } else {
            // Three letters after a leading T: "TButton" shows "But". The size check keeps a name
            // that is just "T" from becoming empty.
            const std::string shortName = name.substr(name.size() > 1 && name[0] == 'T' ? 1 : 0, 3);
            c.Brush().SetStyle(vcl::bsClear);
            c.TextOut(r.Left + 3, r.Top + 8, shortName);
        }
    }
}

void TPaletteBar::MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) {
    vcl::TCustomControl::MouseDown(button, shift, x, y);
    if (button != vcl::mbLeft) return;
    const vcl::TPoint p{x, y};
    for (int i = 0; i < static_cast<int>(pages_.size()); ++i)
        if (vcl::PtInRect(TabRect(i), p)) return SetPage(i);
    const auto classes = Classes();
    for (int i = 0; i < static_cast<int>(classes.size()); ++i) {
        if (!vcl::PtInRect(ButtonRect(i), p)) continue;
        // Noted even when this click takes the choice back, so a drag from a chosen button still
        // drops its class.
        pressed_ = classes[static_cast<std::size_t>(i)];
        // Held, the button may be dragged onto the form.
        SetMouseCapture(true);
        chosen_ = chosen_ == classes[static_cast<std::size_t>(i)] ? std::string() : classes[static_cast<std::size_t>(i)];
        Invalidate();
        if (OnChoose) OnChoose(chosen_);
        return;
    }
}

void TPaletteBar::MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) {
    vcl::TCustomControl::MouseUp(button, shift, x, y);
    // Copied and cleared before the callbacks run, so no press is left over. A release inside the
    // bar keeps the choice made by MouseDown; one outside clears it, reports the empty choice,
    // then reports the drop.
    const std::string pressed = pressed_;
    pressed_.clear();
    if (GetMouseCapture()) SetMouseCapture(false);
    if (button != vcl::mbLeft || pressed.empty() || vcl::PtInRect(ClientRect(), vcl::TPoint{x, y})) return;
    ClearChoice();
    if (OnChoose) OnChoose({});
    if (OnDrop) OnDrop(pressed, vcl::TPoint{x, y});
}

}  // namespace designer
