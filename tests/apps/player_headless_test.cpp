// The player program without a display: it plays to the end, says what
// happened, writes its snapshots, and fails clearly on a file it cannot
// play.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/win/Snapshot.h"
#include "tests/support/MediaFiles.h"

namespace {

struct PlayerRun {
    int status = -1;
    std::string out;
};

// Runs the player with no display; stdout and stderr together.
PlayerRun Player(const std::string& args, const support::TempDir& dir) {
    const std::string log = dir.File("run.log");
    const std::string cmd = "env -u DISPLAY PELLAX_AUDIO=null XDG_CACHE_HOME='" + dir.Path() + "' timeout 60 " +
                            PELLAX_PLAYER + " --headless " + args + " > '" + log + "' 2>&1";
    PlayerRun r;
    const int s = std::system(cmd.c_str());
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    r.out = ss.str();
    return r;
}

unsigned long long Number(const std::string& text, const std::string& after) {
    const auto at = text.find(after);
    if (at == std::string::npos) return 0;
    return std::strtoull(text.c_str() + at + after.size(), nullptr, 10);
}

TEST(PlayerHeadless, PlaysTheSampleToTheEndWithSoundAndPictures) {
    support::TempDir dir;
    const std::string snap = dir.File("at 1 s.png");
    const PlayerRun r = Player("--play --until-end --snapshot '1000:" + snap + "'", dir);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("making the sample clip"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("notify successful, mode stopped"), std::string::npos) << r.out;
    EXPECT_GT(Number(r.out, "frames drawn: "), 50u) << r.out;
    // Frames not drawn are told apart: late ones, and ones a newer frame replaced.
    EXPECT_TRUE(std::regex_search(r.out, std::regex("frames drawn: [0-9]+; late: [0-9]+; dropped: [0-9]+;"))) << r.out;
    EXPECT_GT(Number(r.out, "non-silent: "), 44100u) << r.out;
    // The frames shown lately are kept for stepping back, within the cap.
    EXPECT_GT(Number(r.out, " KiB, peak: "), 0u) << r.out;
    EXPECT_LE(Number(r.out, " KiB, peak: "), 64u * 1024) << r.out;
    // The snapshot shows the colour bars: the first bar is light grey, the
    // second yellow, inside the black container.
    win::HBITMAP png = win::LoadPng(snap);
    ASSERT_TRUE(png) << r.out;
    const win::COLORREF first = win::ColorFromPixel(png->At(40, 100));
    const win::COLORREF second = win::ColorFromPixel(png->At(130, 100));
    EXPECT_GT(win::GetRValue(first), 150);
    EXPECT_GT(win::GetBValue(first), 150);
    EXPECT_GT(win::GetRValue(second), 150);
    EXPECT_LT(win::GetBValue(second), 80);
    EXPECT_EQ(win::ColorFromPixel(png->At(5, 5)), win::RGB(0, 0, 0));

    // The second run reuses the sample.
    const PlayerRun again = Player("--play --until-end", dir);
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(again.out.find("making the sample clip"), std::string::npos) << again.out;
}

TEST(PlayerHeadless, FilesItCannotPlayFailWithTheirMessage) {
    support::TempDir dir;
    const std::string junk = dir.File("not a clip.avi");
    std::ofstream(junk) << "this is not a video";
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {dir.File("missing.avi"), dir.File("missing.avi") + " is not available."},
        {junk, "message: "},
    };
    for (const auto& c : cases) {
        const PlayerRun r = Player("--play --until-end '" + c.file + "'", dir);
        EXPECT_NE(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}

TEST(PlayerHeadless, BadOptionsAreRefused) {
    support::TempDir dir;
    EXPECT_EQ(Player("--snapshot nonsense", dir).status, 2);
    EXPECT_EQ(Player("--frobnicate", dir).status, 2);
}

}  // namespace
