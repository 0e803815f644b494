// The palette's painting and its clicks.
#include "apps/designer/PaletteBar.h"

#include "platform/vcl/Graphics.h"
#include "platform/vcl/Hints.h"
#include "platform/vcl/Palette.h"

namespace designer {

// The chain compares exact class names, so a derived class or an unknown name gets no picture. The
// false for those comes before anything is painted, which lets Paint fall back to text on an
// untouched button.
bool DrawStandardPicture(vcl::TCanvas& c, const std::string& cls, int x, int y) {
    const vcl::TColor dark(0x404040), face = vcl::clBtnFace, white = vcl::clWhite;
    // Corners are offsets inside the square at (x, y). The right and bottom edges are exclusive,
    // as Rectangle has them, which is why raised puts its lines at r - 1 and b - 1.
    auto box = [&](int l, int t, int r, int b, vcl::TColor fill, vcl::TColor edge) {
        c.Brush().SetStyle(vcl::bsSolid);
        c.Brush().SetColor(fill);
        c.Pen().SetColor(edge);
        c.Rectangle(x + l, y + t, x + r, y + b);
    };
    auto line = [&](int x0, int y0, int x1, int y1, vcl::TColor colour) {
        c.Pen().SetColor(colour);
        c.MoveTo(x + x0, y + y0);
        c.LineTo(x + x1, y + y1);
    };
    // Looks raised because light falls from the top left: white on the left and top edges, dark on
    // the other two. raised(1, 4, 21, 18) has its white lines at x 1 and y 4 and its dark ones at
    // x 20 and y 17.
    auto raised = [&](int l, int t, int r, int b) {
        box(l, t, r, b, face, face);
        line(l, b - 1, l, t, white);
        line(l, t, r - 1, t, white);
        line(r - 1, t, r - 1, b - 1, dark);
        line(r - 1, b - 1, l, b - 1, dark);
    };
    if (cls == "TPanel") {
        raised(1, 4, 21, 18);
    } else if (cls == "TLabel") {
        // A capital A.
        line(5, 18, 11, 3, vcl::clBlack);
        line(11, 3, 17, 18, vcl::clBlack);
        line(8, 12, 15, 12, vcl::clBlack);
    } else if (cls == "TButton") {
        raised(1, 6, 21, 16);
        line(7, 11, 15, 11, vcl::clBlack);
    } else if (cls == "TCheckBox") {
        box(3, 5, 15, 17, white, dark);
        line(5, 11, 8, 14, vcl::clBlack);
        line(8, 14, 13, 7, vcl::clBlack);
        line(17, 11, 21, 11, dark);
    } else if (cls == "TEdit") {
        box(1, 6, 21, 16, white, dark);
        line(4, 11, 9, 11, vcl::clBlack);
        line(11, 8, 11, 14, vcl::clBlack);
    } else if (cls == "TListBox") {
        box(2, 2, 20, 20, white, dark);
        box(3, 7, 19, 11, vcl::clNavy, vcl::clNavy);
        for (int ly : {5, 14, 17}) line(5, ly, 16, ly, dark);
    } else if (cls == "TTrackBar") {
        line(2, 12, 20, 12, dark);
        line(2, 13, 20, 13, white);
        raised(8, 6, 13, 18);
        for (int tx : {2, 7, 12, 17}) line(tx + 1, 19, tx + 1, 21, dark);
    } else if (cls == "TScrollBar") {
        box(1, 7, 21, 15, vcl::clSilver, dark);
        raised(1, 7, 7, 15);
        raised(15, 7, 21, 15);
        raised(9, 8, 13, 14);
    } else if (cls == "TTimer") {
        box(3, 3, 19, 19, white, vcl::clBlack);
        line(11, 11, 11, 5, vcl::clBlack);
        line(11, 11, 15, 13, vcl::clMaroon);
    } else if (cls == "TPopupMenu") {
        box(3, 2, 19, 20, white, dark);
        box(4, 8, 18, 12, vcl::clNavy, vcl::clNavy);
        for (int ly : {5, 15, 17}) line(6, ly, 16, ly, vcl::clBlack);
    } else {
        return false;
    }
    return true;
}

// Hints must be switched on for the control, or CM_HINTSHOW would not reach Dispatch.
TPaletteBar::TPaletteBar(vcl::TComponent* owner) : vcl::TCustomControl(owner) {
    SetShowHint(true);
    Reload();
}

void TPaletteBar::Reload() {
    pages_ = vcl::palette::Pages();
    // The page is kept by its number, not its name. With page 3 shown and only three pages left, 3
    // >= 3 goes back to page 0.
    if (page_ >= static_cast<int>(pages_.size())) page_ = 0;
    // The chosen class may have gone with its package, so the choice is dropped; OnChoose is not
    // told.
    chosen_.clear();
    Invalidate();
}

void TPaletteBar::SetPage(int page) {
    // A press on the tab already shown ends here and so leaves the chosen class alone.
    if (page < 0 || page >= static_cast<int>(pages_.size()) || page == page_) return;
    page_ = page;
    ClearChoice();
    Invalidate();
}

std::vector<std::string> TPaletteBar::Classes() const {
    std::vector<std::string> out;
    // With no pages page_ is still 0, which would index an empty vector.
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

// Walks the tabs from the left, since each one's place depends on the widths of the names before
// it. A name 40 wide in the first tab gives 2 to 58, and the next tab starts at 60. A page out of
// range gets an empty rectangle, which no point lies in.
vcl::TRect TPaletteBar::TabRect(int page) {
    int x = 2;
    for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
        const int w = Canvas().TextWidth(pages_[static_cast<std::size_t>(i)]) + 16;
        if (i == page) return vcl::TRect{x, 0, x + w, kTabHeight};
        x += w + 2;
    }
    return {};
}

// The buttons stand in one row that does not wrap: index 0 spans x 4 to 34, index 1 spans 36 to
// 66, both from y 23 to 53. Paint, the hints and the clicks all use this, so they agree on where a
// button is.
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
        // The text is drawn with a clear brush so that it does not fill a box over the tab's own
        // colour.
        c.Brush().SetStyle(vcl::bsClear);
        c.TextOut(r.Left + 8, r.Top + 3, pages_[static_cast<std::size_t>(i)]);
    }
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
            // The transparent colour is read from the bitmap itself, so it has to be taken before
            // the copy that leaves it out.
            const vcl::TColor corner = bitmap.Canvas().GetPixel(0, h - 1);
            // Centres the bitmap at its own size, without scaling: one of 24 x 24 in the first
            // button lands at (7, 26).
            const int x = (r.Left + r.Right - w) / 2, y = (r.Top + r.Bottom - h) / 2;
            c.BrushCopy(vcl::TRect{x, y, x + w, y + h}, bitmap, vcl::TRect{0, 0, w, h}, corner);
        } else if (!DrawStandardPicture(c, name, (r.Left + r.Right) / 2 - 11, (r.Top + r.Bottom) / 2 - 11)) {
            // Three letters after the leading T: "TShape" shows "Sha". A name that is just "T"
            // keeps its letter.
            const std::string shortName = name.substr(name.size() > 1 && name[0] == 'T' ? 1 : 0, 3);
            c.Brush().SetStyle(vcl::bsClear);
            c.TextOut(r.Left + 3, r.Top + 8, shortName);
        }
    }
}

void TPaletteBar::Dispatch(vcl::TMessage& m) {
    if (m.Msg != vcl::CM_HINTSHOW) {
        vcl::TCustomControl::Dispatch(m);
        return;
    }
    auto& info = *reinterpret_cast<vcl::THintInfo*>(m.LParam);
    const auto classes = Classes();
    // A result of 1 holds the hint back, as over the tabs or an empty part of the bar; a button
    // under the pointer turns it to 0.
    m.Result = 1;
    for (int i = 0; i < static_cast<int>(classes.size()); ++i) {
        if (!vcl::PtInRect(ButtonRect(i), info.CursorPos)) continue;
        info.HintStr = classes[static_cast<std::size_t>(i)];
        // The hint holds only within this rectangle, so moving to the next button asks again and
        // gets that one's name.
        info.CursorRect = ButtonRect(i);
        m.Result = 0;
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
        // Kept apart from chosen_, because a press that takes the choice back may still start a
        // drag.
        pressed_ = classes[static_cast<std::size_t>(i)];
        // Held, the button may be dragged onto the form.
        SetMouseCapture(true);
        // Pressing the chosen button again empties the choice, and OnChoose then gets an empty
        // name.
        chosen_ = chosen_ == classes[static_cast<std::size_t>(i)] ? std::string() : classes[static_cast<std::size_t>(i)];
        Invalidate();
        if (OnChoose) OnChoose(chosen_);
        return;
    }
}

void TPaletteBar::MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) {
    vcl::TCustomControl::MouseUp(button, shift, x, y);
    // Copied and cleared before the early return, so every release ends the press and a later one
    // can't drop the same class again.
    const std::string pressed = pressed_;
    pressed_.clear();
    if (GetMouseCapture()) SetMouseCapture(false);
    // A release inside the bar is a plain click, and the choice made on the press stands. Capture
    // is what brings a release outside the bar here, with coordinates beyond the client rectangle.
    if (button != vcl::mbLeft || pressed.empty() || vcl::PtInRect(ClientRect(), vcl::TPoint{x, y})) return;
    // The press had chosen the class too. The drop uses it up, so the choice is withdrawn and
    // announced before OnDrop; otherwise the next click on the form would still find a class
    // chosen.
    ClearChoice();
    if (OnChoose) OnChoose({});
    if (OnDrop) OnDrop(pressed, vcl::TPoint{x, y});
}

}  // namespace designer
