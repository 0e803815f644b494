// The fitted player on a real video device: a clip made by the test plays
// into a container on a form; after the container is resized through the
// platform, the panel's pixels show the picture exactly inside the fitted
// rectangle and the panel's colour around it, in both modes. With
// PELLAX_SNAPSHOT_DIR set, each fitted frame is also written there as PNG.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "orvpellax/OrvPellax.h"
#include "platform/mci/Service.h"
#include "platform/mci/Statistics.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Gdi.h"
#include "platform/win/Snapshot.h"
#include "platform/win/Window.h"
#include "tests/support/Loop.h"
#include "tests/support/MediaFiles.h"

namespace {

using namespace orvpellax;
using Clock = std::chrono::steady_clock;

constexpr int kW = 160, kH = 120, kFps = 25, kFrames = 25;
// The container's colour, which the panel takes over: R 40, G 200, B 40.
constexpr vcl::TColor kGreen = 0x0028C828;

support::TempDir* gDir = nullptr;
std::string gClip;

bool Near(win::COLORREF c, win::COLORREF want, int tolerance = 60) {
    return std::abs(win::GetRValue(c) - win::GetRValue(want)) <= tolerance &&
           std::abs(win::GetGValue(c) - win::GetGValue(want)) <= tolerance &&
           std::abs(win::GetBValue(c) - win::GetBValue(want)) <= tolerance;
}

// Runs the message loop until `done`, at most `timeout`.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    return support::LoopUntil(done, timeout, [] { vcl::Application()->ProcessMessages(); });
}

class FittedVideo : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gDir = new support::TempDir;
        gClip = gDir->File("fitted clip.avi");
        ASSERT_TRUE(support::MakeTestVideo(gClip, support::Container::Avi, kFrames, kW, kH, kFps));
    }
    static void TearDownTestSuite() {
        delete gDir;
        gDir = nullptr;
    }

    void SetUp() override {
        saved_ = mci::GetServiceSettings();
        mci::ServiceSettings s = saved_;
        s.audioOutput = mci::ServiceSettings::AudioOutput::Null;
        // What the service notes on the way (silent when all goes well)
        // comes out with a failure.
        s.debugLog = true;
        mci::SetServiceSettings(s);

        form = new vcl::TForm(nullptr);
        form->SetBounds(0, 0, 900, 480);
        form->Show();
        container = NewContainer(8, 48, 304, 244);
        player = new TKorvelMediaPlayer(form);
        player->SetParent(form);
        player->SetBounds(8, 8, 253, 30);
        player->SetFileName(gClip);
    }
    void TearDown() override {
        delete form;
        vcl::Application()->ProcessMessages();
        mci::SetServiceSettings(saved_);
    }

    vcl::TPanel* NewContainer(int left, int top, int width, int height) {
        auto* p = new vcl::TPanel(form);
        p->SetBevelOuter(vcl::bvRaised);
        p->SetBevelInner(vcl::bvLowered);
        p->SetColor(kGreen);
        p->SetBounds(left, top, width, height);
        p->SetParent(form);
        return p;
    }

    // The panel the player put into `host`.
    static vcl::TPanel* PanelIn(vcl::TWinControl* host) {
        return host->ControlCount() == 1 ? dynamic_cast<vcl::TPanel*>(host->Controls()[0]) : nullptr;
    }

    // Frame 0 of the clip inside `r` (corner and extent, in the panel's
    // client coordinates): red above the middle, blue below (away from the
    // white bar at the left), and the panel's colour just outside.
    static std::string Mismatches(vcl::TPanel* panel, const vcl::TRect& r) {
        win::DC dc = win::GetDC(panel->GetHandle());
        const int l = r.Left, t = r.Top, w = r.Right, h = r.Bottom;
        const win::COLORREF red = win::RGB(255, 0, 0), blue = win::RGB(0, 0, 255);
        const win::COLORREF green = vcl::ColorToRGB(kGreen);
        const struct {
            int x, y;
            win::COLORREF want;
        } probes[] = {
            {l + 1, t + 1, red},           {l + w - 2, t + 1, red},       {l + w / 2, t + h / 4, red},
            {l + w - 2, t + h - 2, blue},  {l + w / 2, t + h - 2, blue},  {l + w * 3 / 4, t + h * 3 / 4, blue},
            {l - 2, t + h / 4, green},     {l + w + 1, t + h / 4, green}, {l + w / 2, t - 2, green},
            {l + w / 2, t + h + 1, green}, {1, 1, green},
            {panel->ClientWidth() - 2, panel->ClientHeight() - 2, green},
        };
        std::string out;
        for (const auto& p : probes) {
            const win::COLORREF c = win::GetPixel(dc, p.x, p.y);
            if (!Near(c, p.want))
                out += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ") shows 0x" + Hex(c) + "; ";
        }
        return out;
    }
    static std::string Hex(win::COLORREF c) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(c));
        return buf;
    }

    // The container as the form shows it, for a person to look at.
    void Snapshot(vcl::TWinControl* host, const std::string& name) {
        const char* dir = std::getenv("PELLAX_SNAPSHOT_DIR");
        if (!dir) return;
        win::POINT corner{0, 0};
        ASSERT_TRUE(win::ClientToTop(host->GetHandle(), &corner));
        const win::RECT area{corner.x, corner.y, corner.x + host->GetWidth(), corner.y + host->GetHeight()};
        EXPECT_TRUE(win::SavePng(*win::GetWindowSurface(form->GetHandle()), area, std::string(dir) + "/" + name));
    }

    // The mode and what the video devices drew, for a failure's message.
    std::string DeviceState() const {
        const mci::PlaybackStatistics st = mci::GetPlaybackStatistics();
        return "mode " + std::to_string(static_cast<int>(player->GetMode())) + ", frames drawn " +
               std::to_string(st.framesDrawn) + ", scaled " + std::to_string(st.framesScaled);
    }

    mci::ServiceSettings saved_;
    vcl::TForm* form = nullptr;
    vcl::TPanel* container = nullptr;
    TKorvelMediaPlayer* player = nullptr;
};

TEST_F(FittedVideo, PictureFillsTheFittedRectangleAfterAResize) {
    const struct {
        const char* name;
        TAdvMpAlign align;
        int zoom;
        vcl::TRect rect;  // for a 400 x 300 panel, margin 10
    } cases[] = {
        // Aspect 133: inner 380 x 280, height limits, width 372, centred.
        {"client", alignClient, 100, vcl::TRect{14, 10, 372, 280}},
        // 150 percent of 160 x 120, centred.
        {"none_zoom150", alignNone, 150, vcl::TRect{80, 60, 240, 180}},
    };
    player->SetDisplay(container);
    vcl::TPanel* panel = PanelIn(container);
    ASSERT_NE(panel, nullptr);
    player->Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player->SetDisplayAlign(c.align);
        player->SetDisplayZoom(c.zoom);
        container->SetBounds(container->GetLeft(), container->GetTop(), 404, 304);
        ASSERT_EQ(panel->ClientWidth(), 400);
        ASSERT_EQ(panel->ClientHeight(), 300);
        const vcl::TRect dest = player->GetDisplayRect();
        EXPECT_EQ(dest, c.rect);
        std::string last;
        EXPECT_TRUE(PumpUntil([&] { return (last = Mismatches(panel, c.rect)).empty(); }, std::chrono::seconds(15)))
            << last << "\n" << DeviceState();
        Snapshot(container, std::string("orvpellax_fit_") + c.name + ".png");
        container->SetBounds(container->GetLeft(), container->GetTop(), 304, 244);
        vcl::Application()->ProcessMessages();
    }
}

// The fitted player that opens on its first resize fits the picture at
// once: the first frame is made at the fitted size, shown without scaling,
// and the play goes on from it without making the frames again.
TEST_F(FittedVideo, TheFirstFrameIsMadeAtTheFittedSize) {
    player->SetDisplay(container);
    player->SetDisplayAlign(alignClient);
    container->SetBounds(container->GetLeft(), container->GetTop(), 404, 304);
    player->SetAutoOpen(true);
    const mci::PlaybackStatistics before = mci::GetPlaybackStatistics();
    player->SetWidth(260);  // opens
    ASSERT_TRUE(PumpUntil([&] { return !mci::OpenDevices().empty(); }));
    vcl::TPanel* panel = PanelIn(container);
    ASSERT_NE(panel, nullptr);
    const vcl::TRect fitted{14, 10, 372, 280};
    ASSERT_EQ(player->GetDisplayRect(), fitted);
    std::string last;
    ASSERT_TRUE(PumpUntil([&] { return (last = Mismatches(panel, fitted)).empty(); })) << last;
    int notices = 0;
    player->OnNotify = vcl::TNotifyEvent::FromFunction([&](vcl::TObject*) { ++notices; });
    player->SetNotify(true);
    player->Play();
    ASSERT_TRUE(PumpUntil([&] { return notices == 1; }));
    const mci::PlaybackStatistics after = mci::GetPlaybackStatistics();
    EXPECT_GE(after.framesDrawn - before.framesDrawn, static_cast<std::uint64_t>(kFrames) - 2);
    EXPECT_EQ(after.framesScaled - before.framesScaled, 0u) << "a frame was drawn at another size than the fit's";
    EXPECT_EQ(after.lastDrawnWidth, fitted.Right);
    EXPECT_EQ(after.lastDrawnHeight, fitted.Bottom);
}

TEST_F(FittedVideo, SecondContainerShowsThePicture) {
    player->SetDisplay(container);
    player->SetDisplayAlign(alignClient);
    player->Open();
    vcl::TPanel* panel = PanelIn(container);
    ASSERT_NE(panel, nullptr);
    // 300 x 240 panel: inner 280 x 220, width limits, height 210.
    const vcl::TRect first{10, 15, 280, 210};
    std::string last;
    ASSERT_TRUE(PumpUntil([&] { return (last = Mismatches(panel, first)).empty(); })) << last;

    vcl::TPanel* second = NewContainer(330, 48, 504, 404);
    player->SetDisplay(second);
    ASSERT_EQ(PanelIn(second), panel);
    // Wiring does not fit; the next resize of the new container does.
    second->SetBounds(second->GetLeft(), second->GetTop(), 404, 304);
    const vcl::TRect fitted{14, 10, 372, 280};
    EXPECT_TRUE(PumpUntil([&] { return (last = Mismatches(panel, fitted)).empty(); })) << last;
    // The first container shows only its own face now.
    win::DC dc = win::GetDC(container->GetHandle());
    EXPECT_TRUE(Near(win::GetPixel(dc, 150, 120), vcl::ColorToRGB(kGreen)));
}

// A size handler that raises while the video plays. From a resize in
// code the exception reaches the code that resized; from one that comes
// through the window system (the presenter moves the top window) it
// reaches the application's handler, once. Either way the picture keeps
// its last rectangle, the play runs on to its notice, and once the
// handler is gone the next resize fits again.
TEST_F(FittedVideo, ASizeHandlerThatRaisesLeavesTheLastFitAndThePlay) {
    std::vector<std::string> raised;
    vcl::Application()->OnException = vcl::TExceptionEvent::FromFunction(
        [&](vcl::TObject*, const std::exception& e) { raised.push_back(e.what()); });
    player->SetDisplay(container);
    player->SetDisplayAlign(alignNone);  // the layout that the handler sees
    player->SetDisplayZoom(150);
    player->Open();
    ASSERT_NE(PanelIn(container), nullptr);
    const vcl::TRect first = player->GetDisplayRect();
    int notices = 0;
    player->OnNotify = vcl::TNotifyEvent::FromFunction([&](vcl::TObject*) { ++notices; });
    player->Play();
    const auto raising = TOnNewMediaSize::FromFunction(
        [](vcl::TObject*, std::int32_t, std::int32_t, std::int32_t, bool&) { throw vcl::Exception("from OnNewMediaSize"); });
    player->OnNewMediaSize = raising;
    EXPECT_THROW(container->SetBounds(container->GetLeft(), container->GetTop(), 404, 304), vcl::Exception);
    EXPECT_EQ(player->GetDisplayRect(), first);
    EXPECT_TRUE(raised.empty());

    player->OnNewMediaSize = nullptr;
    container->SetAlign(vcl::alClient);  // follows the form's size from here
    const vcl::TRect second = player->GetDisplayRect();
    player->OnNewMediaSize = raising;
    win::MoveWindow(form->GetHandle(), 0, 0, 640, 400);
    vcl::Application()->ProcessMessages();
    EXPECT_EQ(raised, (std::vector<std::string>{"from OnNewMediaSize"}));
    EXPECT_EQ(player->GetDisplayRect(), second);
    EXPECT_TRUE(PumpUntil([&] { return notices == 1; }));
    EXPECT_EQ(player->GetNotifyValue(), mplayer2::nvSuccessful);

    player->OnNewMediaSize = nullptr;
    container->SetAlign(vcl::alNone);
    container->SetBounds(container->GetLeft(), container->GetTop(), 304, 244);
    container->SetBounds(container->GetLeft(), container->GetTop(), 404, 304);
    EXPECT_EQ(player->GetDisplayRect(), (vcl::TRect{80, 60, 240, 180}));
    EXPECT_EQ(raised.size(), 1u);
    vcl::Application()->OnException = nullptr;
}

}  // namespace
