// SDL key codes to the window system's virtual-key codes.
#pragma once

#include <cstdint>

#include "platform/win/Types.h"

namespace present {

// The virtual key of an SDL key code (SDL_Keycode); 0 for a key the window
// system has no code for.
win::WORD VirtualKeyFromSdl(std::int32_t keycode);

// The character a key produces besides its text (Enter, Escape, Tab,
// Backspace), which SDL reports as keys only; 0 for any other key.
win::DWORD ControlCharOfKey(win::WORD vk);

}  // namespace present
