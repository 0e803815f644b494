// The playback session as a medium, on files that ffmpeg makes: a move to
// a place is under way until the session settles, and a move the session
// refuses is answered as refused, not as under way.
#include "platform/mci/transport/SessionMedium.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/mci/Driver.h"
#include "platform/mci/engine/MediaSession.h"
#include "tests/support/MediaFiles.h"

namespace mci {
namespace {

std::unique_ptr<MediaSession> Opened(const std::string& path) {
    auto session = std::make_unique<MediaSession>();
    const MCIERROR err = session->Open(path, MediaSession::Kind::Video, std::chrono::seconds(30));
    EXPECT_EQ(err, 0u) << path;
    return err == 0 ? std::move(session) : nullptr;
}

// Runs the engine (woken by each of its messages) until the session has
// no state change or seek left.
bool SettlesInTime(SessionMedium& medium) {
    return RunEngineUntil(
        [&] {
            medium.Drain();
            return medium.Settled();
        },
        std::chrono::seconds(30));
}

TEST(SessionMediumTest, AMoveIsUnderWayOrRefusedAsTheStreamAllows) {
    const struct {
        const char* name;
        const char* format;
        Medium::Move expected;
    } cases[] = {
        {"medium.mkv", "-c:v libx264 -pix_fmt yuv420p", Medium::Move::Settling},
        // A raw YUV stream's decoder cannot seek between its frames.
        {"medium.y4m", "-pix_fmt yuv420p -f yuv4mpegpipe", Medium::Move::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string output;
        const std::string path = support::MadeOnce(
            c.name,
            std::string("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=64x48:rate=25 -frames:v 50 ") + c.format +
                " {out}",
            &output);
        ASSERT_FALSE(path.empty()) << output;
        auto session = Opened(path);
        ASSERT_TRUE(session);
        SessionMedium medium;
        medium.Adopt(std::move(session));
        ASSERT_TRUE(SettlesInTime(medium));
        EXPECT_EQ(medium.MoveTo(1000000000), c.expected);
        EXPECT_TRUE(SettlesInTime(medium));
    }
    // Without content there is nothing to move.
    SessionMedium empty;
    EXPECT_EQ(empty.MoveTo(0), Medium::Move::Refused);
}

}  // namespace
}  // namespace mci
