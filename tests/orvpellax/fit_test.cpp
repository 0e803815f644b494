// Fitting the picture into the container: each case opens a picture into
// the 304 x 244 container, resizes the container through the platform and
// reads the destination rectangles the device receives. A size the fit
// accepts is fitted twice (on the proposal, then at the final size); a
// refused size leaves the container as it was and sends nothing.
#include <climits>
#include <optional>

#include "PlayerFixture.h"

namespace orvtest {
namespace {

using namespace mci;

struct FitCase {
    const char* name;
    TAdvMpAlign align;
    TAdvMpHPos hpos;
    TAdvMpVPos vpos;
    int zoom;
    bool truncate;
    int margin;
    int naturalWidth, naturalHeight;
    int panelWidth, panelHeight;      // the container is resized to this plus its frame
    bool veto;                        // the OnNewMediaSize handler refuses
    std::optional<win::RECT> rect;    // as MCI_PUT carries it; none: refused
    int events;                       // OnNewMediaSize calls during the resize
    int eventWidth, eventHeight;      // what the handler is told
    bool overflows;                   // the open and the resize raise EIntOverflow
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

constexpr bool T = true, F = false;

const FitCase kCases[] = {
    // alignClient: aspect 133, no event, no refusal.
    {"client_width_limits_and_frame_extras", alignClient, haCenter, vaCenter, 100, T, 10, 320, 240, 500, 400, F,
     win::RECT{10, 20, 480, 360}, 0, 0, 0, F},
    {"client_height_limits", alignClient, haCenter, vaCenter, 100, T, 10, 320, 240, 800, 400, F,
     win::RECT{147, 10, 505, 380}, 0, 0, 0, F},
    {"client_15x15_panel", alignClient, haCenter, vaCenter, 100, T, 10, 320, 240, 15, 15, F,
     win::RECT{10, 10, 2, 2}, 0, 0, 0, F},
    {"client_no_margin", alignClient, haCenter, vaCenter, 100, T, 0, 320, 240, 400, 300, F,
     win::RECT{0, 0, 400, 300}, 0, 0, 0, F},
    {"client_ignores_truncate_and_veto", alignClient, haCenter, vaCenter, 100, F, 10, 320, 240, 100, 100, T,
     win::RECT{10, 20, 80, 60}, 0, 0, 0, F},
    // alignNone: zoomed natural size, placed, clamped to the margin.
    {"none_zoom150_centred_truncated", alignNone, haCenter, vaCenter, 150, T, 10, 320, 240, 400, 300, F,
     win::RECT{10, 10, 480, 360}, 2, 480, 360, F},
    {"none_zoom150_refused_without_truncate", alignNone, haCenter, vaCenter, 150, F, 10, 320, 240, 400, 300, F,
     std::nullopt, 0, 0, 0, F},
    {"none_one_pixel_short_is_refused", alignNone, haCenter, vaCenter, 150, F, 10, 320, 240, 499, 380, F,
     std::nullopt, 0, 0, 0, F},
    {"none_exact_fit_without_truncate", alignNone, haCenter, vaCenter, 150, F, 10, 320, 240, 500, 380, F,
     win::RECT{10, 10, 480, 360}, 2, 480, 360, F},
    {"none_right_bottom", alignNone, haRight, vaBottom, 100, T, 10, 320, 240, 640, 480, F,
     win::RECT{310, 230, 320, 240}, 2, 320, 240, F},
    {"none_right_bottom_too_wide_goes_to_margin", alignNone, haRight, vaBottom, 100, T, 10, 320, 240, 310, 250, F,
     win::RECT{10, 10, 320, 240}, 2, 320, 240, F},
    {"none_left_top_margin", alignNone, haLeft, vaTop, 100, T, 30, 320, 240, 500, 400, F,
     win::RECT{30, 30, 320, 240}, 2, 320, 240, F},
    {"none_margin_widened_without_sign", alignNone, haLeft, vaTop, 100, T, 65535, 320, 240, 400, 300, F,
     win::RECT{65535, 65535, 320, 240}, 2, 320, 240, F},
    {"none_zoom2_hands_on_zero_and_gets_media_size", alignNone, haCenter, vaCenter, 2, T, 10, 40, 30, 400, 300, F,
     win::RECT{200, 150, 40, 30}, 2, 0, 0, F},
    {"none_veto_blocks_the_resize", alignNone, haCenter, vaCenter, 100, T, 10, 320, 240, 400, 300, T,
     std::nullopt, 1, 320, 240, F},
    {"none_overflow_at_zoom_ten_million", alignNone, haCenter, vaCenter, 10'000'000, T, 10, 320, 240, 400, 300, F,
     std::nullopt, 0, 0, 0, T},
};

class FitTable : public PlayerTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitTable, RectangleTheDeviceReceives) {
    const FitCase& c = GetParam();
    player->SetDisplayAlign(c.align);
    player->SetDisplayHPos(c.hpos);
    player->SetDisplayVPos(c.vpos);
    player->SetDisplayZoom(c.zoom);
    player->SetTruncate(c.truncate);
    player->SetDisplayMargin(static_cast<std::uint16_t>(c.margin));
    int events = 0, eventWidth = -1, eventHeight = -1, eventZoom = -1;
    player->OnNewMediaSize = TOnNewMediaSize::FromFunction([&](vcl::TObject* sender, int w, int h, int zoom, bool& ok) {
        EXPECT_EQ(sender, player);
        EXPECT_TRUE(ok);
        ++events;
        eventWidth = w;
        eventHeight = h;
        eventZoom = zoom;
        if (c.veto) ok = false;
    });

    if (c.overflows) {
        EXPECT_THROW(OpenVideo(c.naturalWidth, c.naturalHeight), vcl::EIntOverflow);
        EXPECT_TRUE(player->MediaReady);
        EXPECT_FALSE(player->DisplayPanel->GetVisible());
    } else {
        OpenVideo(c.naturalWidth, c.naturalHeight);
    }
    ASSERT_EQ(player->NaturalWidth, c.naturalWidth);
    EXPECT_EQ(player->FrameExtraWidth, 2 * kFrame);
    EXPECT_EQ(player->FrameExtraHeight, 2 * kFrame);

    dev.ClearCalls();
    events = 0;
    const int width = c.panelWidth + 2 * kFrame, height = c.panelHeight + 2 * kFrame;
    if (c.overflows) {
        EXPECT_THROW(ResizeContainer(width, height), vcl::EIntOverflow);
    } else {
        ResizeContainer(width, height);
    }

    if (c.rect) {
        EXPECT_EQ(container->GetWidth(), width);
        EXPECT_EQ(container->GetHeight(), height);
        EXPECT_EQ(player->DisplayPanel->GetWidth(), c.panelWidth);
        EXPECT_EQ(Puts(), (std::vector<win::RECT>{*c.rect, *c.rect})) << dev.Describe();
    } else {
        EXPECT_EQ(container->GetWidth(), 304);
        EXPECT_EQ(container->GetHeight(), 244);
        EXPECT_TRUE(Puts().empty()) << dev.Describe();
    }
    EXPECT_EQ(events, c.events);
    if (c.events > 0) {
        EXPECT_EQ(eventWidth, c.eventWidth);
        EXPECT_EQ(eventHeight, c.eventHeight);
        EXPECT_EQ(eventZoom, c.zoom);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FitTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, ResizeQueryWhileClosedLeavesTheContainerFree) {
    // Wired but nothing open: every size is taken and nothing is sent.
    player->SetTruncate(false);
    player->SetDisplayZoom(500);
    player->SetDisplay(container);
    dev.ClearCalls();
    int w = 50, h = 40;
    bool resize = true;
    player->ParentPanelCanResize(container, w, h, resize);
    EXPECT_TRUE(resize);
    resize = false;
    player->ParentPanelCanResize(container, w, h, resize);
    EXPECT_FALSE(resize);
    ResizeContainer(50, 40);
    EXPECT_EQ(container->GetWidth(), 50);
    EXPECT_TRUE(dev.Calls().empty()) << dev.Describe();
}

TEST_F(PlayerTest, NestedFitFromTheEventIsFollowedByTheOuterRectangle) {
    OpenVideo(320, 240);
    dev.ClearCalls();
    bool nested = false;
    player->OnNewMediaSize = TOnNewMediaSize::FromFunction([&](vcl::TObject*, int, int, int, bool&) {
        if (nested) return;
        nested = true;
        player->SetDisplayZoom(50);  // fits again, inside this fit
    });
    player->SetDisplayHPos(haLeft);
    // The outer fit (zoom 100, left) lands after the nested one (zoom 50).
    EXPECT_EQ(Puts(), (std::vector<win::RECT>{win::RECT{10, 60, 160, 120}, win::RECT{10, 10, 320, 240}}))
        << dev.Describe();
}

TEST_F(PlayerTest, OverflowWhileReadyLeavesTheContainerAsItWas) {
    OpenVideo(320, 240);
    EXPECT_THROW(player->SetDisplayZoom(10'000'000), vcl::EIntOverflow);
    EXPECT_EQ(player->GetDisplayZoom(), 10'000'000);  // stored before the fit
    dev.ClearCalls();
    EXPECT_THROW(ResizeContainer(404, 304), vcl::EIntOverflow);
    EXPECT_EQ(container->GetWidth(), 304);
    EXPECT_TRUE(Puts().empty()) << dev.Describe();
}

}  // namespace
}  // namespace orvtest
