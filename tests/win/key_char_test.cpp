// The characters that come with a key press: a window that uses the key
// on its key-down (answers nonzero) gets no character for it, neither
// afterwards nor from a loop its key-down handler runs (a dialog); a key
// it leaves alone is typed, and so is text that no key press brought.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace {

using namespace win;

struct Case {
    const char* name;
    bool used;         // the key-down handler answers 1
    bool nestedLoop;   // it runs a loop of its own before it returns
    std::string want;  // the characters the window gets
};

void DispatchAll() {
    MSG m;
    while (PeekMessage(&m)) DispatchMessage(m);
}

class KeyChars : public ::testing::TestWithParam<Case> {};

TEST_P(KeyChars, CharactersOfAUsedKeyAreDropped) {
    const Case c = GetParam();
    std::string typed;
    CreateParams p;
    p.width = 100;
    p.height = 40;
    p.visible = false;
    p.proc = [&](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == WM_CHAR) typed += static_cast<char>(wp);
        if (msg == WM_KEYDOWN && wp == 'O') {
            if (c.nestedLoop) DispatchAll();  // the character is queued by now
            return c.used ? 1 : 0;
        }
        return DefWindowProc(h, msg, wp, lp);
    };
    const HWND w = CreateWindowEx(p);
    ASSERT_TRUE(w);
    SetFocus(w);
    // O with its character, as a keyboard sends them; then a plain letter.
    input::KeyDown('O');
    input::Char('o');
    input::KeyUp('O');
    input::KeyDown('K');
    input::Char('k');
    input::KeyUp('K');
    DispatchAll();
    // Text that came with no key press of its own (an input method).
    input::Char('z');
    DispatchAll();
    EXPECT_EQ(typed, c.want + "kz");
    DestroyWindow(w);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyChars,
                         ::testing::Values(Case{"LeftAlone", false, false, "o"}, Case{"Used", true, false, ""},
                                           Case{"UsedByADialog", true, true, ""},
                                           Case{"LoopOfAKeyLeftAlone", false, true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
