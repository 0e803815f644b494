// The player's history file: what it keeps, how it reads a damaged file,
// and the safe replacement it is written by.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/player/History.h"
#include "apps/player/SafeWrite.h"
#include "tests/support/MediaFiles.h"

namespace {

using player::History;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(PlayerHistory, KeepsTheLatestFirstWithTheirPositionsAcrossASave) {
    support::TempDir dir;
    History h(dir.File("state/pellax/history"));
    h.Load();  // no file yet: empty
    EXPECT_TRUE(h.Entries().empty());
    for (int i = 0; i < 12; ++i) h.Played("/media/clip " + std::to_string(i) + ".mkv", i * 1000);
    h.Played("/media/clip 3.mkv", 65000);  // played again: first, one entry
    ASSERT_TRUE(h.Save());

    History again(h.Path());
    again.Load();
    ASSERT_EQ(again.Entries().size(), 12u);
    EXPECT_EQ(again.Recent().size(), History::kRecentShown);
    EXPECT_EQ(again.Recent()[0], "/media/clip 3.mkv");
    EXPECT_EQ(again.Recent()[1], "/media/clip 11.mkv");
    EXPECT_EQ(again.PositionOf("/media/clip 3.mkv"), 65000);
    EXPECT_EQ(again.PositionOf("/media/clip 7.mkv"), 7000);
    EXPECT_EQ(again.PositionOf("/elsewhere.mkv"), 0);

    // Only so many are kept.
    for (std::size_t i = 0; i < History::kMaxEntries + 5; ++i) again.Played("/m/" + std::to_string(i), 1);
    EXPECT_EQ(again.Entries().size(), History::kMaxEntries);
    // A name the format cannot hold is not kept.
    again.Played("/a\nb", 5);
    again.Played("relative.mkv", 5);
    EXPECT_EQ(again.PositionOf("/a\nb"), 0);
    EXPECT_EQ(again.PositionOf("relative.mkv"), 0);
}

// A file cut short, or with garbage in it, gives what can be read of it and
// never more; a file of another format or far too large gives nothing.
TEST(PlayerHistory, ADamagedFileReadsAsWhatIsLeftOfIt) {
    const struct {
        const char* text;
        std::size_t entries;
    } cases[] = {
        {"pellax history 1\n1000\t/a.mkv\n2000\t/b.mkv\n", 2},
        {"pellax history 1\n1000\t/a.mkv\n20", 1},                  // cut in a line
        {"pellax history 1\n1000\t/a.mkv\n2000\t", 1},              // cut before the name
        {"pellax history 1\nxyz\t/a.mkv\n-5\t/b.mkv\n9\t/c\n", 1},  // bad numbers
        {"pellax history 1\n99999999999\t/a.mkv\n7\t/a.mkv\n", 1},  // out of range; a repeat
        {"pellax history 1\n1000\trelative.mkv\n", 0},
        {"something else\n1000\t/a.mkv\n", 0},
        {"", 0},
        {"pellax history 1", 0},
        {"\0\0\0\0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(History::Parse(c.text).size(), c.entries);
    }
    support::TempDir dir;
    const std::string path = dir.File("history");
    {
        std::ofstream out(path);
        out << "pellax history 1\n";
        for (int i = 0; i < 200000; ++i) out << "1000\t/a/very/long/name/of/a/file/number/" << i << ".mkv\n";
    }
    History big(path);
    big.Load();
    EXPECT_TRUE(big.Entries().empty()) << "a file of megabytes is no history";
}

// The file is replaced whole: the old one stays until the new one is on
// the disk, nothing is left beside it, and only a regular file is replaced.
TEST(PlayerHistory, TheFileIsReplacedWholeAndOnlyIfRegular) {
    support::TempDir dir;
    const std::string path = dir.File("deep/er/history");
    ASSERT_TRUE(player::WriteFileSafely(path, "first\n"));
    EXPECT_EQ(Read(path), "first\n");
    ASSERT_TRUE(player::WriteFileSafely(path, "second\n"));
    EXPECT_EQ(Read(path), "second\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the user's own";
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.File("deep/er"))) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1u) << "no new file left beside it";

    // A link where the file would be is left alone, and so is its target.
    const std::string target = dir.File("target"), link = dir.File("link");
    std::ofstream(target) << "keep";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    std::string error;
    EXPECT_FALSE(player::WriteFileSafely(link, "over", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Read(target), "keep");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // A folder that cannot be written: false, and the old file unchanged.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(dir.File("deep/er").c_str(), 0500), 0);
        EXPECT_FALSE(player::WriteFileSafely(path, "third\n", &error));
        EXPECT_EQ(Read(path), "second\n");
        ::chmod(dir.File("deep/er").c_str(), 0700);
    }
}

// Where the file lives: the state folder the user named, else their home's.
TEST(PlayerHistory, ItLivesInTheUsersStateFolder) {
    const char* savedState = std::getenv("XDG_STATE_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string state = savedState ? savedState : "", home = savedHome ? savedHome : "";
    setenv("XDG_STATE_HOME", "/tmp/st", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(History::DefaultPath(), "/tmp/st/pellax/history");
    setenv("XDG_STATE_HOME", "", 1);
    EXPECT_EQ(History::DefaultPath(), "/home/someone/.local/state/pellax/history");
    setenv("XDG_STATE_HOME", "relative/dir", 1);  // not absolute: not to be used
    EXPECT_EQ(History::DefaultPath(), "/home/someone/.local/state/pellax/history");
    if (savedState) setenv("XDG_STATE_HOME", state.c_str(), 1);
    else unsetenv("XDG_STATE_HOME");
    if (savedHome) setenv("HOME", home.c_str(), 1);
    else unsetenv("HOME");
}

}  // namespace
