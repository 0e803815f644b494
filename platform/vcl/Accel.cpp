// Accelerator letters of captions: drawing and matching.
#include "platform/vcl/Accel.h"

#include <algorithm>
#include <cctype>

#include "platform/vcl/Menus.h"
#include "platform/win/Text.h"

namespace vcl {

std::string AccelDisplayText(const std::string& caption, bool prefix) {
    return prefix ? StripHotkey(caption) : caption;
}

void DrawAccelText(TCanvas& c, const TRect& r, const std::string& caption, win::UINT format, bool prefix) {
    if (!prefix) {
        c.TextRect(r, caption, format);
        return;
    }
    // `at` is a byte index into the stripped text, and npos means there is no letter to underline.
    std::size_t at = std::string::npos;
    const std::string text = StripHotkey(caption, &at);
    c.TextRect(r, text, format);
    if (at == std::string::npos) return;
    // The underline sits under the accelerator's advance, placed as the
    // text drawing places the line.
    const win::SIZE size{c.TextWidth(text), c.TextHeight(text)};
    int left = r.Left;
    // For example, text 40 wide centred in a rectangle from 10 to 110 starts at 10 + (100 - 40) /
    // 2 = 40.
    if (format & win::DT_RIGHT) left = r.Right - size.cx;
    else if (format & win::DT_CENTER) left = r.Left + (r.Width() - size.cx) / 2;
    int top = r.Top;
    if (format & win::DT_BOTTOM) top = r.Bottom - size.cy;
    else if (format & win::DT_VCENTER) top = r.Top + (r.Height() - size.cy) / 2;
    // Steps over UTF-8 continuation bytes (10xxxxxx), so that a letter of several bytes is
    // measured whole: a two-byte letter at 3 gives `end` 5.
    std::size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    const int x0 = left + c.TextWidth(text.substr(0, at));
    const int x1 = left + c.TextWidth(text.substr(0, end));
    const int y = top + size.cy - 3;
    TRect line{std::max(x0, r.Left), y, std::min(x1, r.Right), y + 1};
    // The sides were already cut to `r`; a line above or below it is dropped unless the format
    // turns clipping off.
    if (!(format & win::DT_NOCLIP) && (y < r.Top || y >= r.Bottom)) return;
    if (line.Right <= line.Left) return;
    // FillRect paints with the canvas's own brush, so its style and colour are kept here and put
    // back for the caller.
    const TBrushStyle style = c.Brush().GetStyle();
    const TColor brush = c.Brush().GetColor();
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(c.Font().GetColor());
    c.FillRect(line);
    c.Brush().SetColor(brush);
    c.Brush().SetStyle(style);
}

// The light copy goes first so that the shadow one covers it where they overlap. The underline
// takes the font's colour, so it is engraved too. The font is left at clBtnShadow on return.
void DrawDisabledAccelText(TCanvas& c, const TRect& r, const std::string& caption, win::UINT format, bool prefix) {
    TRect light = r;
    OffsetRect(&light, 1, 1);
    c.Font().SetColor(clBtnHighlight);
    DrawAccelText(c, light, caption, format, prefix);
    c.Font().SetColor(clBtnShadow);
    DrawAccelText(c, r, caption, format, prefix);
}

bool IsAccel(win::WORD key, const std::string& caption) {
    // The range test comes first and keeps isalnum to ASCII.
    if (key >= 0x80 || !std::isalnum(key)) return false;
    const win::DWORD hotkey = GetHotkey(caption);
    // Virtual keys of letters are the capitals, so O arrives as 0x4F and is compared as 0x6F. Zero
    // means the caption has no accelerator.
    return hotkey != 0 && hotkey == static_cast<win::DWORD>(std::tolower(key));
}

}  // namespace vcl
