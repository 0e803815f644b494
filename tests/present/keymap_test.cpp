// SDL key codes to virtual keys, and the characters of the keys that SDL
// reports as keys only.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/present/KeyMap.h"
#include "platform/win/Message.h"

using namespace present;

// Checks two lookups against fixed expectations: SDL key codes to virtual keys, and virtual keys
// to the control characters they type. The tests share no state and need no window or display.
TEST(KeyMap, SdlKeysMapToVirtualKeys) {
    // Several SDL keys may share one virtual key: SDLK_0 and SDLK_KP_0 both give '0', and both
    // Shift keys give VK_SHIFT. The last two rows expect 0, the result for a key without a
    // mapping.
    struct Case {
        SDL_Keycode sdl;
        win::WORD vk;
    } cases[] = {
        {SDLK_a, 'A'},           {SDLK_m, 'M'},           {SDLK_z, 'Z'},
        {SDLK_0, '0'},           {SDLK_9, '9'},           {SDLK_KP_0, '0'},
        {SDLK_KP_5, '5'},        {SDLK_SPACE, win::VK_SPACE}, {SDLK_TAB, win::VK_TAB},
        {SDLK_RETURN, win::VK_RETURN}, {SDLK_KP_ENTER, win::VK_RETURN}, {SDLK_ESCAPE, win::VK_ESCAPE},
        {SDLK_LEFT, win::VK_LEFT}, {SDLK_RIGHT, win::VK_RIGHT}, {SDLK_UP, win::VK_UP},
        {SDLK_DOWN, win::VK_DOWN}, {SDLK_HOME, win::VK_HOME}, {SDLK_END, win::VK_END},
        {SDLK_PAGEUP, win::VK_PRIOR}, {SDLK_PAGEDOWN, win::VK_NEXT}, {SDLK_DELETE, win::VK_DELETE},
        {SDLK_BACKSPACE, win::VK_BACK}, {SDLK_LSHIFT, win::VK_SHIFT}, {SDLK_RSHIFT, win::VK_SHIFT},
        {SDLK_LCTRL, win::VK_CONTROL}, {SDLK_RCTRL, win::VK_CONTROL}, {SDLK_LALT, win::VK_MENU},
        {SDLK_COMMA, win::VK_OEM_COMMA}, {SDLK_PERIOD, win::VK_OEM_PERIOD},
        {SDLK_INSERT, win::VK_INSERT}, {SDLK_APPLICATION, win::VK_APPS}, {SDLK_F1, win::VK_F1},
        {SDLK_F10, win::VK_F10}, {SDLK_F12, 0x7B},
        {SDLK_F13, 0},           {SDLK_CAPSLOCK, 0},
    };
    // EXPECT lets the loop go on after a mismatch, and the key name tells which row failed.
    for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromSdl(c.sdl), c.vk) << SDL_GetKeyName(c.sdl);
}

TEST(KeyMap, KeysThatTypeAControlCharacter) {
    EXPECT_EQ(ControlCharOfKey(win::VK_RETURN), '\r');
    EXPECT_EQ(ControlCharOfKey(win::VK_ESCAPE), 0x1Bu);
    EXPECT_EQ(ControlCharOfKey(win::VK_TAB), '\t');
    EXPECT_EQ(ControlCharOfKey(win::VK_BACK), 0x08u);
    // 'A' is a virtual key here, not a typed character; 0 means the key yields no control
    // character.
    EXPECT_EQ(ControlCharOfKey('A'), 0u) << "letters come as text";
    EXPECT_EQ(ControlCharOfKey(win::VK_LEFT), 0u);
}
