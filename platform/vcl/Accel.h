// Captions with an accelerator letter: "&Open" shows "Open" with its O
// underlined and answers to O (Alt+O, or the plain letter in a modal
// form where no edit has the focus); "&&" shows one '&'. Labels, buttons,
// check boxes and menus draw and match their captions through these.
#pragma once

#include <string>

#include "platform/vcl/Graphics.h"
#include "platform/win/Types.h"

namespace vcl {

// Draws the caption in `r` as TCanvas::TextRect does, the '&' marks taken
// out and the accelerator underlined. With `prefix` false the caption is
// drawn as it is.
void DrawAccelText(TCanvas& c, const TRect& r, const std::string& caption, win::UINT format, bool prefix = true);
// The caption of a disabled control, engraved: a light copy one pixel down
// and right, the shadow colour on top. Otherwise as DrawAccelText.
void DrawDisabledAccelText(TCanvas& c, const TRect& r, const std::string& caption, win::UINT format,
                           bool prefix = true);
// The caption as shown (the '&' marks taken out).
std::string AccelDisplayText(const std::string& caption, bool prefix = true);
// Whether `key` (the virtual key of a letter or a digit) is the caption's
// accelerator.
bool IsAccel(win::WORD key, const std::string& caption);

}  // namespace vcl
