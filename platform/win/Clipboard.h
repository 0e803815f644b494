// The clipboard of this process: one piece of UTF-8 text that edit
// controls cut and copy to and paste from. Any thread may use it.
#pragma once

#include <string>

namespace win {

void SetClipboardText(std::string text);
std::string GetClipboardText();
// Whether text was put there (an empty text counts).
bool ClipboardHasText();
void EmptyClipboard();

}  // namespace win
