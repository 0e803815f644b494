// TCustomMediaPlayer: sizing the bar to its visible buttons, and drawing the
// frame, the cells, their glyphs and the focus mark.
#include "mplayer2/CustomMediaPlayer.h"

#include "platform/win/Gdi.h"
#include "platform/win/Rect.h"
#include "platform/win/Window.h"

namespace mplayer2 {

int TCustomMediaPlayer::VisibleButtonCount() const {
    int n = 0;
    for (const ButtonInfo& b : Buttons) {
        if (b.Visible) ++n;
    }
    // Never 0, so that every size computation can divide by it.
    return n == 0 ? 1 : n;
}

void TCustomMediaPlayer::SetVisible(TButtonSet Value) {
    VisibleButtons = Value;
    for (TMPBtnType b : kButtons) Buttons[b].Visible = Value.Contains(b);
    if (HasState(vcl::csUpdating)) {
        ButtonWidth = (GetWidth() - 1) / VisibleButtonCount() + 1;
        Invalidate();
    } else {
        Adjust();
    }
}

void TCustomMediaPlayer::Updated() {
    vcl::TCustomControl::Updated();
    // A bar that has had neither a corrected WM_SIZE nor a SetVisible during
    // the update has no cell width yet: it takes the one its width holds, so
    // that a width read from a form without VisibleButtons survives Adjust.
    if (ButtonWidth == 0) ButtonWidth = (GetWidth() - 1) / VisibleButtonCount() + 1;
    Adjust();
}

void TCustomMediaPlayer::Adjust() {
    SetWidth((ButtonWidth - 1) * VisibleButtonCount() + 1);
    Invalidate();
}

void TCustomMediaPlayer::WMSize(vcl::TMessage& m) {
    vcl::TCustomControl::Dispatch(m);
    if (HasState(vcl::csUpdating)) return;

    const int n = VisibleButtonCount();
    const int minWidth = (MinGlyphCell.x - 1) * n + 1;
    ButtonWidth = (GetWidth() - 1) / n + 1;
    int newWidth = (ButtonWidth - 1) * n + 1;
    if (newWidth < minWidth) newWidth = minWidth;
    int newHeight = GetHeight();
    if (MinGlyphCell.y > GetHeight()) newHeight = MinGlyphCell.y;
    if (newWidth != GetWidth() || newHeight != GetHeight()) {
        // Through the virtual table, so that a descendant's SetBounds runs;
        // the nested WM_SIZE sets ButtonWidth from the corrected width.
        SetBounds(GetLeft(), GetTop(), newWidth, newHeight);
    }
    m.Result = 0;
}

void TCustomMediaPlayer::Paint() {
    vcl::TCanvas& canvas = Canvas();
    canvas.Brush().SetStyle(vcl::bsClear);
    canvas.Pen().SetColor(vcl::clWindowFrame);
    canvas.Pen().SetWidth(1);
    canvas.Rectangle(0, 0, GetWidth(), GetHeight());

    int x = 0;
    for (TMPBtnType b : kButtons) {
        if (!Buttons[b].Visible) continue;
        DrawButton(b, x);
        x += ButtonWidth - 1;
    }
}

void TCustomMediaPlayer::DrawButton(TMPBtnType Button, int X) {
    vcl::TCanvas& canvas = Canvas();
    const int height = GetHeight();
    const bool down = ShownDown && Button == ActiveButton;

    canvas.Brush().SetStyle(vcl::bsSolid);
    canvas.Brush().SetColor(vcl::clBtnFace);
    canvas.Pen().SetColor(vcl::clWindowFrame);
    canvas.Pen().SetWidth(1);
    canvas.Rectangle(X, 0, X + ButtonWidth, height);

    canvas.Pen().SetColor(down ? vcl::clBtnShadow : vcl::clBtnHighlight);
    canvas.MoveTo(X + 1, height - 2);
    canvas.LineTo(X + 1, 1);
    canvas.LineTo(X + ButtonWidth - 1, 1);
    if (!down) {
        canvas.Pen().SetColor(vcl::clBtnShadow);
        canvas.MoveTo(X + 2, height - 2);
        canvas.LineTo(X + ButtonWidth - 2, height - 2);
        canvas.LineTo(X + ButtonWidth - 2, 1);
    }

    const ButtonInfo& info = Buttons[Button];
    const bool designing = HasState(vcl::csDesigning);
    auto enabledKind = [&info](bool enabled) { return enabled ? (info.Colored ? mgColored : mgEnabled) : mgDisabled; };
    TMPGlyph kind;
    if (!GetEnabled() && !designing) {
        kind = mgDisabled;
    } else if (AutoEnable && !designing) {
        kind = enabledKind(info.Auto);
    } else {
        kind = enabledKind(info.Enabled);
    }

    // The bitmaps exist from construction to destruction; the test only
    // guards a paint while they are being freed.
    if (const vcl::TBitmap* glyph = info.Glyphs[kind].get()) {
        const int gw = glyph->GetWidth();
        const int gh = glyph->GetHeight();
        int gx = ButtonWidth / 2 - gw / 2;
        int gy = height / 2 - gh / 2;
        if (down) {
            ++gx;
            ++gy;
        }
        canvas.BrushCopy(vcl::TRect{X + gx, gy, X + gx + gw, gy + gh}, *glyph, vcl::TRect{0, 0, gw, gh},
                         vcl::clOlive);
    }

    if (HandleAllocated() && win::GetFocus() == GetHandle() && Button == FocusedButton) {
        win::RECT r{X, 0, X + ButtonWidth, height};
        win::InflateRect(&r, -3, -3);
        if (down) win::OffsetRect(&r, 1, 1);
        win::DrawFocusRect(canvas.GetHandle(), r);
    }
}

}  // namespace mplayer2
