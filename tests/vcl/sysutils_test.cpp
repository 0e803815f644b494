// The class library's name comparison and case folding: ASCII letters
// without regard to case, other bytes (UTF-8 included) as they are.
#include "platform/vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace vcl {
namespace {

TEST(SysUtils, SameTextAndLowerCase) {
    const struct {
        std::string a, b;
        bool same;
    } cases[] = {
        {"object", "OBJECT", true},
        {"TKorvelMediaPlayer", "tkorvelmediaplayer", true},
        {"", "", true},
        {"end", "ends", false},
        {"Button1", "Button2", false},
        // Bytes beyond ASCII are compared as they are.
        {"\xc3\x84rger", "\xc3\xa4rger", false},
        {"\xc3\x84rger", "\xc3\x84RGER", true},
        // '@' and '`' sit next to the letters: no folding makes them so.
        {"@", "`", false},
        {"[", "{", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(SameText(c.a, c.b), c.same);
        EXPECT_EQ(SameText(c.b, c.a), c.same);
        EXPECT_EQ(LowerCase(c.a) == LowerCase(c.b), c.same);
    }
    EXPECT_EQ(LowerCase("Open &File.WAV"), "open &file.wav");
    EXPECT_EQ(LowerCase("\xc3\x84Z"), "\xc3\x84z");
}

}  // namespace
}  // namespace vcl
