// Shared fixture of the fitted player's tests: a shown form with a bevelled
// container panel (a 2-pixel frame on every side) and a player whose state
// the tests can read, the scripted device taking every open, a media file
// that exists, and the texts of the message boxes.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "orvpellax/OrvPellax.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/ScriptedDevice.h"
#include "tests/support/RepaintCheck.h"

namespace orvtest {

using namespace orvpellax;

// The player with its protected state opened up for inspection.
class ProbePlayer : public TKorvelMediaPlayer {
public:
    using TKorvelMediaPlayer::TKorvelMediaPlayer;

    using TKorvelMediaPlayer::AspectPercent;
    using TKorvelMediaPlayer::AutoOpened;
    using TKorvelMediaPlayer::DisplayHost;
    using TKorvelMediaPlayer::DisplayPanel;
    using TKorvelMediaPlayer::FrameExtraHeight;
    using TKorvelMediaPlayer::FrameExtraWidth;
    using TKorvelMediaPlayer::MediaReady;
    using TKorvelMediaPlayer::NaturalHeight;
    using TKorvelMediaPlayer::NaturalWidth;
    // The bar's own display window, as the bar holds it.
    vcl::TWinControl* BarDisplay() const { return mplayer2::TCustomMediaPlayer::GetDisplay(); }
};

// The container's frame: raised outer and lowered inner bevel, 1 pixel each.
inline constexpr int kFrame = 2;

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The windows must then look as a paint of everything from scratch does.
    static void Pump() {
        vcl::Application()->ProcessMessages();
        support::ExpectWholeRepaintEverywhere("a pump");
    }

    // A bevelled panel on the form, `width` x `height` outside.
    vcl::TPanel* NewContainer(int left, int top, int width, int height, vcl::TColor color);
    // Makes the next open a video device whose picture is `width` x `height`.
    void ScriptVideo(int width, int height);
    // Scripts a video, names the existing file, wires `container` and opens.
    void OpenVideo(int width, int height);
    // Sets the container's outer size through the platform, as a user's drag does.
    void ResizeContainer(int width, int height);

    // The destination rectangles the device received since the last ClearCalls.
    std::vector<win::RECT> Puts() const;

    support::ScriptedDevice dev;
    support::TempDir dir;              // this test's own, so that tests can run side by side
    std::string clip;                  // a file that exists
    std::vector<std::string> messages; // the message boxes shown
    vcl::TForm* form = nullptr;
    vcl::TPanel* container = nullptr;  // 304 x 244 outside: a 300 x 240 panel inside
    ProbePlayer* player = nullptr;

private:
    vcl::ShowMessageHandler previousHandler_;
};

std::string Show(const win::RECT& r);

}  // namespace orvtest

namespace win {
// Readable rectangles in failure messages.
inline void PrintTo(const RECT& r, std::ostream* os) { *os << orvtest::Show(r); }
}  // namespace win
