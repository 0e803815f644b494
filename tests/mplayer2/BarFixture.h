// Shared fixture of the bar's tests: a shown form holding a bar whose
// protected state the tests can read, the glyphs as the module holds them,
// and helpers that read and model the bar's pixels.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "mplayer2/MPlayer2.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Gdi.h"
#include "platform/win/Resource.h"
#include "platform/win/Window.h"
#include "tests/support/RepaintCheck.h"

namespace vcl {
// Sets print as their bit masks in failure messages.
template <typename E, typename W>
void PrintTo(const Set<E, W>& s, std::ostream* os) {
    *os << "bits 0x" << std::hex << static_cast<unsigned>(s.Bits()) << std::dec;
}
}  // namespace vcl

namespace bartest {

using namespace mplayer2;

// The bar with its state opened up for inspection; counts whole-bar paints.
class ProbePlayer : public TCustomMediaPlayer {
public:
    using TCustomMediaPlayer::TCustomMediaPlayer;

    int paints = 0;
    void Paint() override {
        ++paints;
        TCustomMediaPlayer::Paint();
    }

    using TCustomMediaPlayer::ActiveButton;
    using TCustomMediaPlayer::AutoButtonSet;
    using TCustomMediaPlayer::CanEject;
    using TCustomMediaPlayer::CanPlay;
    using TCustomMediaPlayer::CanRecord;
    using TCustomMediaPlayer::CanStep;
    using TCustomMediaPlayer::CommandFlags;
    using TCustomMediaPlayer::DeviceId;
    using TCustomMediaPlayer::FromPending;
    using TCustomMediaPlayer::HasVideo;
    using TCustomMediaPlayer::IsOpen;
    using TCustomMediaPlayer::LastError;
    using TCustomMediaPlayer::MediaHeight;
    using TCustomMediaPlayer::MediaWidth;
    using TCustomMediaPlayer::NotifyPending;
    using TCustomMediaPlayer::StepFrames;
    using TCustomMediaPlayer::ToPending;
    using TCustomMediaPlayer::WaitPending;
    using TCustomMediaPlayer::ActiveRect;
    using TCustomMediaPlayer::Adjust;
    using TCustomMediaPlayer::AutoEnabledButtons;
    using TCustomMediaPlayer::Buttons;
    using TCustomMediaPlayer::ButtonWidth;
    using TCustomMediaPlayer::DrawAutoButtons;
    using TCustomMediaPlayer::DrawButton;
    using TCustomMediaPlayer::FocusedButton;
    using TCustomMediaPlayer::MinGlyphCell;
    using TCustomMediaPlayer::ShownDown;
    using TCustomMediaPlayer::TrackingPress;
    using TCustomMediaPlayer::VisibleButtonCount;
};

// A glyph as the module's resources hold it; null when it is missing.
win::HBITMAP ModuleGlyph(TMPBtnType b, TMPGlyph g);

inline win::COLORREF Sys(int index) { return win::GetSysColor(index); }
inline constexpr win::COLORREF kOliveRgb = win::RGB(128, 128, 0);

// Pixels of a window's client area, read through a device context.
class Pixels {
public:
    explicit Pixels(win::HWND hwnd) : dc_(win::GetDC(hwnd)) {}
    win::COLORREF operator()(int x, int y) const { return win::GetPixel(dc_, x, y); }

private:
    win::DC dc_;
};

// What one cell should show: frame, bevel, glyph with olive replaced by the
// face colour. `glyph` may be null (nothing drawn).
std::vector<win::COLORREF> ExpectedCell(int width, int height, bool down, const win::HBITMAP& glyph);

// The cell of `width` x `height` at x = `left` as the window shows it now.
std::vector<win::COLORREF> ShownCell(win::HWND hwnd, int left, int width, int height);

// Human-readable list of the first differences ("" when equal).
std::string CellDifferences(const std::vector<win::COLORREF>& expected, const std::vector<win::COLORREF>& shown,
                            int width);

// The left edge of each visible button's cell, in button order.
int CellLeft(ProbePlayer& bar, TMPBtnType b);

class BarTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the message loop until nothing is left (paints included). (The
    // repaint check runs at the end of each test, not here: it paints the
    // bar, which the tests count, and the tests set the bar's fields
    // behind its back before they paint it.)
    static void Pump() { vcl::Application()->ProcessMessages(); }
    // Paints the bar at once (as WM_PAINT would), after whatever the form
    // still had to paint: the form's own painting covers its children.
    void PaintNow() {
        Pump();
        bar->Repaint();
        Pump();
    }

    vcl::TForm* form = nullptr;
    ProbePlayer* bar = nullptr;
};

}  // namespace bartest
