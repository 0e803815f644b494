// A surface that draws into a buffer owned elsewhere (the screen's): rows
// at the buffer's pitch, nothing written past a row, and the picture kept
// whenever the surface takes its pixels back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/win/Gdi.h"

using namespace win;

namespace {

constexpr Pixel kPad = 0x12345678u;  // what the buffer holds past each row
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// A foreign buffer for a 6 x 4 surface, 9 pixels a row.
struct Screen {
    static constexpr int kW = 6, kH = 4, kPitch = 9;
    std::vector<Pixel> buffer = std::vector<Pixel>(kPitch * kH, kPad);
    Pixel At(int x, int y) const { return buffer[static_cast<std::size_t>(y) * kPitch + x]; }
    bool PaddingUntouched() const {
        for (int y = 0; y < kH; ++y)
            for (int x = kW; x < kPitch; ++x)
                if (At(x, y) != kPad) return false;
        return true;
    }
};

// A surface, left half red and right half blue, sharing `screen`.
std::shared_ptr<Surface> SharedHalves(Screen& screen) {
    auto s = std::make_shared<Surface>(Screen::kW, Screen::kH);
    const DC dc = DC::ForBitmap(s);
    FillRect(dc, RECT{0, 0, 3, 4}, kRed);
    FillRect(dc, RECT{3, 0, 6, 4}, kBlue);
    EXPECT_TRUE(s->Share(screen.buffer.data(), Screen::kPitch));
    return s;
}

TEST(SharedSurface, DrawingLandsInTheForeignBufferRowByRow) {
    Screen screen;
    auto s = SharedHalves(screen);
    EXPECT_TRUE(s->Shared());
    EXPECT_EQ(s->Data(), screen.buffer.data());
    EXPECT_EQ(s->Pitch(), Screen::kPitch);
    // The picture so far came along.
    EXPECT_EQ(screen.At(0, 3), PixelFromColor(kRed));
    EXPECT_EQ(screen.At(5, 3), PixelFromColor(kBlue));

    // Every kind of drawing goes through the rows: a fill, a pixel, and
    // video frames both unscaled and scaled.
    const DC dc = DC::ForBitmap(s);
    FillRect(dc, RECT{1, 1, 5, 2}, kGreen);
    SetPixel(dc, 5, 0, kGreen);
    EXPECT_EQ(screen.At(1, 1), PixelFromColor(kGreen));
    EXPECT_EQ(screen.At(4, 1), PixelFromColor(kGreen));
    EXPECT_EQ(screen.At(5, 0), PixelFromColor(kGreen));
    const Pixel frame[4] = {PixelFromColor(kBlue), PixelFromColor(kBlue), PixelFromColor(kBlue),
                            PixelFromColor(kBlue)};
    DrawImage(dc, RECT{0, 2, 2, 4}, frame, 2, 2, 2);
    DrawImage(dc, RECT{2, 2, 6, 4}, frame, 2, 2, 2);
    for (int x = 0; x < Screen::kW; ++x) EXPECT_EQ(screen.At(x, 3), PixelFromColor(kBlue)) << x;
    EXPECT_EQ(s->At(4, 1), PixelFromColor(kGreen));
    EXPECT_TRUE(screen.PaddingUntouched());
}

TEST(SharedSurface, TakingThePixelsBackKeepsThePicture) {
    // Unshared, resized or copied, the surface has its own pixels with the
    // picture it showed; drawing from then on leaves the buffer alone.
    enum class How { Unshare, Resize, Copy };
    for (How how : {How::Unshare, How::Resize, How::Copy}) {
        SCOPED_TRACE(static_cast<int>(how));
        Screen screen;
        auto shared = SharedHalves(screen);
        std::shared_ptr<Surface> s = shared;
        if (how == How::Unshare) s->Unshare();
        if (how == How::Resize) {
            s->TakeDirty();
            s->Resize(8, 5, PixelFromColor(kGreen));
            const RECT dirty = s->TakeDirty();
            EXPECT_EQ(dirty, (RECT{0, 0, 8, 5})) << "a resized surface is shown again whole";
            EXPECT_EQ(s->At(7, 4), PixelFromColor(kGreen));
        }
        if (how == How::Copy) s = std::make_shared<Surface>(*shared);
        EXPECT_FALSE(s->Shared());
        EXPECT_NE(s->Data(), screen.buffer.data());
        EXPECT_EQ(s->Pitch(), s->Width());
        EXPECT_EQ(s->At(0, 0), PixelFromColor(kRed));
        EXPECT_EQ(s->At(5, 3), PixelFromColor(kBlue));
        FillRect(DC::ForBitmap(s), RECT{0, 0, 6, 4}, kGreen);
        EXPECT_EQ(screen.At(0, 0), PixelFromColor(kRed));
        EXPECT_EQ(screen.At(5, 3), PixelFromColor(kBlue));
        EXPECT_TRUE(screen.PaddingUntouched());
    }
}

TEST(SharedSurface, AnAbandonedBufferIsNeitherReadNorWrittenAgain) {
    Screen screen;
    auto s = SharedHalves(screen);
    s->TakeDirty();
    // The buffer's owner has freed it: nothing of it can be kept.
    std::fill(screen.buffer.begin(), screen.buffer.end(), kPad);
    s->Abandon(PixelFromColor(kGreen));
    EXPECT_FALSE(s->Shared());
    EXPECT_EQ(s->At(0, 0), PixelFromColor(kGreen));
    EXPECT_EQ(s->At(5, 3), PixelFromColor(kGreen));
    EXPECT_EQ(s->TakeDirty(), (RECT{0, 0, 6, 4})) << "to be drawn and shown again whole";
    FillRect(DC::ForBitmap(s), RECT{0, 0, 6, 4}, kRed);
    for (Pixel p : screen.buffer) ASSERT_EQ(p, kPad);
}

TEST(SharedSurface, ABufferThatCannotHoldARowIsRefused) {
    Screen screen;
    Surface s(Screen::kW, Screen::kH, PixelFromColor(kRed));
    EXPECT_FALSE(s.Share(nullptr, Screen::kPitch));
    EXPECT_FALSE(s.Share(screen.buffer.data(), Screen::kW - 1));
    EXPECT_FALSE(s.Shared());
    EXPECT_EQ(s.At(5, 3), PixelFromColor(kRed));
    for (Pixel p : screen.buffer) ASSERT_EQ(p, kPad);
}

}  // namespace
