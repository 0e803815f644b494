// PNG snapshots: pixels survive a write and a read, areas are clipped, and a
// failed write leaves no file behind.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win/Snapshot.h"

namespace {

namespace fs = std::filesystem;

// Saves small patterned surfaces as PNG files, loads them back and compares them pixel by pixel.
// The fixture gives each test a directory of its own: Path names files in it, and Listing returns
// its sorted contents, so that a stray temporary or partial file shows up as an extra name.
// TearDown deletes the directory with whatever the test left there.
class Snapshot : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so the pattern must be a writable string, and dir_
        // can take it only after the call.
        std::string pattern = (fs::temp_directory_path() / "pellax-snapshot-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        // directory_iterator gives no fixed order; without the sort, comparisons with a literal
        // list would depend on the file system.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Path(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

// Every pixel distinct in each channel, so that swapped channels or rows show.
win::Surface Pattern(int w, int h) {
    win::Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.Set(x, y, win::PixelFromColor(win::RGB(static_cast<win::BYTE>(x * 37 + 5), static_cast<win::BYTE>(y * 53 + 7),
                                                     static_cast<win::BYTE>((x + y) * 11 + 1))));
    return s;
}

// Compares with the source shifted by the area's corner: for {5, 3, 7, 5} the loaded picture is 2
// x 2 and its (0, 0) must equal s(5, 3). The sizes are asserted first, so that At stays inside the
// loaded picture.
void ExpectSameAs(const win::HBITMAP& loaded, const win::Surface& s, const win::RECT& area) {
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->Width(), area.Width());
    ASSERT_EQ(loaded->Height(), area.Height());
    for (int y = 0; y < area.Height(); ++y)
        for (int x = 0; x < area.Width(); ++x)
            ASSERT_EQ(loaded->At(x, y), s.At(area.left + x, area.top + y)) << x << "," << y;
}

TEST_F(Snapshot, RoundTripsPixelsAndReplacesAnOldPicture) {
    // Smaller and of one colour, so a file still holding the first picture fails on its size.
    const win::Surface first(3, 3, win::PixelFromColor(win::RGB(1, 2, 3)));
    const win::Surface second = Pattern(7, 5);
    ASSERT_TRUE(win::SavePng(first, Path("a.png")));
    ASSERT_TRUE(win::SavePng(second, Path("a.png")));
    ExpectSameAs(win::LoadPng(Path("a.png")), second, {0, 0, 7, 5});
    EXPECT_EQ(Listing(), std::vector<std::string>{"a.png"});  // no temporary left over
}

TEST_F(Snapshot, SavesTheAreaClippedToTheSurface) {
    const win::Surface s = Pattern(7, 5);
    const struct {
        win::RECT area;
        win::RECT expected;
    } cases[] = {
        {{2, 1, 5, 4}, {2, 1, 5, 4}},
        {{5, 3, 100, 100}, {5, 3, 7, 5}},
        {{-4, -4, 1, 2}, {0, 0, 1, 2}},
    };
    // On the 7 x 5 surface {5, 3, 100, 100} shrinks to 2 x 2 pixels. Each case overwrites
    // part.png, hence the single name in the listing below.
    for (const auto& c : cases) {
        ASSERT_TRUE(win::SavePng(s, c.area, Path("part.png")));
        ExpectSameAs(win::LoadPng(Path("part.png")), s, c.expected);
    }
    // Nothing of the surface inside: no picture at all.
    EXPECT_FALSE(win::SavePng(s, {7, 0, 9, 5}, Path("none.png")));
    EXPECT_FALSE(win::SavePng(win::Surface(), Path("none.png")));
    EXPECT_EQ(Listing(), std::vector<std::string>{"part.png"});
}

TEST_F(Snapshot, FailedWritesLeaveNothing) {
    const win::Surface s = Pattern(4, 4);
    EXPECT_FALSE(win::SavePng(s, Path("missing/a.png")));
    // The target is a directory: the picture is written, the rename fails,
    // and the temporary file must go again.
    fs::create_directory(dir_ / "taken.png");
    EXPECT_FALSE(win::SavePng(s, Path("taken.png")));
    EXPECT_EQ(Listing(), std::vector<std::string>{"taken.png"});
    EXPECT_TRUE(fs::is_empty(dir_ / "taken.png"));
}

TEST_F(Snapshot, LoadRefusesWhatIsNotAWholePicture) {
    ASSERT_TRUE(win::SavePng(Pattern(16, 16), Path("good.png")));
    std::ifstream in(Path("good.png"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded. The half still starts with a valid PNG signature, which means the loader has to
    // notice the missing data.
    std::ofstream(Path("half.png"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(Path("text.png"), std::ios::binary) << "not a picture";

    EXPECT_TRUE(win::LoadPng(Path("good.png")));
    for (const char* name : {"half.png", "text.png", "absent.png"}) EXPECT_FALSE(win::LoadPng(Path(name))) << name;
}

}  // namespace
