// SDL key codes to virtual keys: letters and digits map to their upper-case
// ASCII codes, as the platform numbers them; the rest by table.
#include "platform/present/KeyMap.h"

#include <SDL.h>

#include "platform/win/Message.h"

namespace present {

// Turns SDL key codes into virtual keys, and virtual keys into the few characters that come
// without text input. The presenter's key-down handling calls the two in that order: a 0 here
// drops the key, otherwise the result goes on to ControlCharOfKey. Contiguous runs are tested
// first and mapped by offset, so SDLK_c gives 'A' + 2, which is 'C'; single keys follow in the
// switch. Keypad digits share the codes of the main row, and left and right modifiers become one
// key.
win::WORD VirtualKeyFromSdl(std::int32_t keycode) {
    if (keycode >= SDLK_a && keycode <= SDLK_z) return static_cast<win::WORD>('A' + (keycode - SDLK_a));
    if (keycode >= SDLK_0 && keycode <= SDLK_9) return static_cast<win::WORD>('0' + (keycode - SDLK_0));
    if (keycode >= SDLK_KP_1 && keycode <= SDLK_KP_9) return static_cast<win::WORD>('1' + (keycode - SDLK_KP_1));
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12) return static_cast<win::WORD>(win::VK_F1 + (keycode - SDLK_F1));
    switch (keycode) {
        // SDL numbers keypad 0 after keypad 9, so the offset from SDLK_KP_1 above cannot cover it.
        case SDLK_KP_0: return '0';
        case SDLK_SPACE: return win::VK_SPACE;
        case SDLK_TAB: return win::VK_TAB;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return win::VK_RETURN;
        case SDLK_ESCAPE: return win::VK_ESCAPE;
        case SDLK_BACKSPACE: return win::VK_BACK;
        case SDLK_DELETE: return win::VK_DELETE;
        case SDLK_COMMA: return win::VK_OEM_COMMA;
        case SDLK_PERIOD: return win::VK_OEM_PERIOD;
        case SDLK_LEFTBRACKET: return win::VK_OEM_4;
        case SDLK_RIGHTBRACKET: return win::VK_OEM_6;
        case SDLK_INSERT: return win::VK_INSERT;
        case SDLK_APPLICATION: return win::VK_APPS;
        case SDLK_LEFT: return win::VK_LEFT;
        case SDLK_RIGHT: return win::VK_RIGHT;
        case SDLK_UP: return win::VK_UP;
        case SDLK_DOWN: return win::VK_DOWN;
        case SDLK_HOME: return win::VK_HOME;
        case SDLK_END: return win::VK_END;
        case SDLK_PAGEUP: return win::VK_PRIOR;
        case SDLK_PAGEDOWN: return win::VK_NEXT;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return win::VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return win::VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT: return win::VK_MENU;
        default: return 0;
    }
}

// Printable keys must stay at 0 here: their characters already arrive through SDL_TEXTINPUT, and
// an answer for them would enter each one twice.
win::DWORD ControlCharOfKey(win::WORD vk) {
    switch (vk) {
        case win::VK_RETURN: return '\r';
        case win::VK_ESCAPE: return 0x1B;
        case win::VK_TAB: return '\t';
        case win::VK_BACK: return 0x08;
        default: return 0;
    }
}

}  // namespace present
