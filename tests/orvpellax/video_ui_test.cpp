// The fitted player in a real window: a clip made by the test plays into a
// container that follows the form's size, the form is shown on a private X
// display, and after every resize (by the program or from the X side) the
// screen shows the picture exactly inside the fitted rectangle and the
// container's colour around it, paused and playing, while the form keeps
// drawing straight into the screen's buffer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "orvpellax/OrvPellax.h"
#include "platform/mci/Service.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Window.h"
#include "tests/present/UiTest.h"
#include "tests/support/MediaFiles.h"

namespace {

using namespace orvpellax;
using namespace std::chrono_literals;
using present::test::RunCommand;

constexpr int kW = 160, kH = 120, kFps = 25, kFrames = 50;
constexpr vcl::TColor kGreen = 0x0028C828;  // R 40, G 200, B 40

bool Near(win::COLORREF c, win::COLORREF want, int tolerance = 60) {
    return std::abs(win::GetRValue(c) - win::GetRValue(want)) <= tolerance &&
           std::abs(win::GetGValue(c) - win::GetGValue(want)) <= tolerance &&
           std::abs(win::GetBValue(c) - win::GetBValue(want)) <= tolerance;
}

class WindowedVideo : public present::test::UiTest {
protected:
    static void SetUpTestSuite() {
        UiTest::SetUpTestSuite();
        dir_ = new support::TempDir;
        clip_ = dir_->File("windowed clip.avi");
        made_ = support::MakeTestVideo(clip_, support::Container::Avi, kFrames, kW, kH, kFps);
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
        UiTest::TearDownTestSuite();
    }

    void SetUp() override {
        UiTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(made_);
        saved_ = mci::GetServiceSettings();
        mci::ServiceSettings s = saved_;
        s.audioOutput = mci::ServiceSettings::AudioOutput::Null;
        mci::SetServiceSettings(s);
    }
    void TearDown() override {
        UiTest::TearDown();
        mci::SetServiceSettings(saved_);
    }

    // A form at the screen's corner whose container fills all but a strip
    // at the bottom, where the bar sits; the player opens on the first resize.
    void ShowPlayer(const std::string& title, int width, int height) {
        form = NewForm(title, 0, 0, width, height);
        container = new vcl::TPanel(form);
        container->SetParent(form);
        container->SetAlign(vcl::alClient);
        container->SetBevelOuter(vcl::bvNone);
        container->SetColor(kGreen);
        auto* strip = new vcl::TPanel(form);
        strip->SetParent(form);
        strip->SetAlign(vcl::alBottom);
        strip->SetHeight(36);
        player = new TKorvelMediaPlayer(form);
        player->SetParent(strip);
        player->SetBounds(4, 3, 253, 30);
        player->SetDisplayAlign(alignClient);
        player->SetDisplay(container);
        player->SetFileName(clip_);
        player->SetAutoOpen(true);
        form->Show();
        window = X().FindWindow(title, 5s);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(PumpUntil([&] { return !mci::OpenDevices().empty(); })) << "opened on the first resize";
    }

    // Frame 0's colours inside the fitted rectangle on the screen (red above
    // the middle, blue below away from the moving bar), the container's
    // colour just outside; empty when all match.
    std::string Mismatches() {
        vcl::TPanel* panel = container->ControlCount() == 1 ? dynamic_cast<vcl::TPanel*>(container->Controls()[0])
                                                              : nullptr;
        if (!panel) return "no panel in the container";
        win::POINT corner{0, 0};
        if (!win::ClientToTop(panel->GetHandle(), &corner)) return "panel gone";
        const win::RECT g = X().Geometry(window);
        const vcl::TRect r = player->GetDisplayRect();
        const int l = g.left + corner.x + r.Left, t = g.top + corner.y + r.Top, w = r.Right, h = r.Bottom;
        const win::COLORREF red = win::RGB(255, 0, 0), blue = win::RGB(0, 0, 255);
        const win::COLORREF green = vcl::ColorToRGB(kGreen);
        const struct {
            int x, y;
            win::COLORREF want;
        } probes[] = {
            {l + 1, t + 1, red},          {l + w - 2, t + 1, red},       {l + w / 2, t + h / 4, red},
            {l + w - 2, t + h - 2, blue}, {l + w * 3 / 4, t + h * 3 / 4, blue},
            {l - 2, t + h / 2, green},    {l + w + 1, t + h / 2, green}, {l + w / 2, t - 2, green},
            {l + w / 2, t + h + 1, green},
        };
        std::string out;
        for (const auto& p : probes) {
            // Probes that fall outside the container (a fit that touches its edge) are not ours.
            if (p.want == green && (p.x < g.left + corner.x || p.y < g.top + corner.y ||
                                    p.x >= g.left + corner.x + panel->ClientWidth() ||
                                    p.y >= g.top + corner.y + panel->ClientHeight()))
                continue;
            const win::COLORREF c = X().PixelAt(p.x, p.y);
            if (!Near(c, p.want)) out += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ") ";
        }
        return out;
    }

    bool DrawsOnTheScreen() const { return win::GetWindowSurface(form->GetHandle())->Shared(); }

    static inline support::TempDir* dir_ = nullptr;
    static inline std::string clip_;
    static inline bool made_ = false;
    mci::ServiceSettings saved_;
    vcl::TForm* form = nullptr;
    vcl::TPanel* container = nullptr;
    TKorvelMediaPlayer* player = nullptr;
    unsigned long window = 0;
};

TEST_F(WindowedVideo, PictureIsRightOnTheScreenAfterEveryResize) {
    ShowPlayer("Pellax windowed video", 480, 360);
    std::string last;
    ASSERT_TRUE(PumpUntil([&] { return (last = Mismatches()).empty(); })) << last;
    EXPECT_TRUE(DrawsOnTheScreen());

    // Sizes from small to the screen's width, some made by the program and
    // some by the X side, paused; then the same while the clip plays.
    const struct {
        int width, height;
        bool fromX;
    } sizes[] = {{320, 240, false}, {1000, 700, true}, {640, 520, false}, {250, 400, true}, {900, 380, false}};
    for (bool playing : {false, true}) {
        if (playing) player->Play();
        for (const auto& s : sizes) {
            SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + (s.fromX ? " from X" : "") +
                         (playing ? " playing" : " paused"));
            const vcl::TRect before = player->GetDisplayRect();
            if (s.fromX) {
                int status = 0;
                RunCommand("xdotool windowsize --sync " + std::to_string(window) + " " + std::to_string(s.width) + " " +
                               std::to_string(s.height),
                           &status);
                ASSERT_EQ(status, 0);
                ASSERT_TRUE(PumpUntil([&] { return form->GetWidth() == s.width && form->GetHeight() == s.height; }));
            } else {
                form->SetBounds(0, 0, s.width, s.height);
                ASSERT_TRUE(PumpUntil([&] {
                    const win::RECT g = X().Geometry(window);
                    return g.Width() == s.width && g.Height() == s.height;
                }));
            }
            EXPECT_NE(player->GetDisplayRect(), before) << "the picture was fitted again";
            EXPECT_TRUE(PumpUntil([&] { return (last = Mismatches()).empty(); })) << last;
            EXPECT_TRUE(PumpUntil([&] { return DrawsOnTheScreen(); }));
        }
    }
}

}  // namespace
