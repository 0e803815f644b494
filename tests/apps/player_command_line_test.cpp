// The player's command line and its time texts, without running it.
#include <gtest/gtest.h>

#include "apps/player/CommandLine.h"

namespace {

using player::FormatTime;
using player::Options;
using player::ParseCommandLine;
using player::ParseTime;

// Each row pairs a text with the milliseconds it must give, and nullopt marks a text that must be
// refused. "1:02:03" is 3600 + 120 + 3 = 3723 seconds, so 3723000. A part after a colon stops at
// 59, while a lone number may pass it, as "75" does. "999999:00:00" would be 3599996400000 ms, far
// past a 32-bit int.
TEST(PlayerTimes, ParsedFromSecondsMinutesAndHours) {
    const struct {
        const char* text;
        std::optional<int> ms;
    } cases[] = {
        {"0", 0},         {"2.5", 2500},     {"75", 75000},          {"1:05", 65000},
        {"1:02:03", 3723000}, {"0:00:00.25", 250}, {"1:60", std::nullopt}, {"1:2:60", std::nullopt},
        {"", std::nullopt}, {"-3", std::nullopt}, {"1::2", std::nullopt}, {"1:2:3:4", std::nullopt},
        {"soon", std::nullopt}, {"5s", std::nullopt}, {"999999:00:00", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseTime(c.text), c.ms) << c.text;
}

// The second argument, the media's length, picks the layout: 83000 ms reads "1:23" in a short clip
// but "0:01:23" once the length reaches 3600000.
TEST(PlayerTimes, HoursOnlyFromAnHourOfMedia) {
    EXPECT_EQ(FormatTime(83000, 296000), "1:23");
    // Part seconds are cut off, not rounded: 296999 ms stays at 296 seconds, 4:56.
    EXPECT_EQ(FormatTime(296999, 296999), "4:56");
    EXPECT_EQ(FormatTime(83000, 3600000), "0:01:23");
    EXPECT_EQ(FormatTime(3723000, 3723000), "1:02:03");
    EXPECT_EQ(FormatTime(6000000, 600000), "100:00") << "minutes go on past 59 under an hour's length";
    EXPECT_EQ(FormatTime(-5, 1000), "0:00");
}

TEST(PlayerCommandLine, FilesOptionsAndTheEndOfOptions) {
    Options o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--volume", "40", "a.ogg", "/abs/b.mp4", "--", "-c.mkv", "--help"}, "/home/u", o,
                                 error))
        << error;
    EXPECT_EQ(o.volume, 40);
    EXPECT_FALSE(o.help) << "after --, --help is a file";
    EXPECT_EQ(o.files, (std::vector<std::string>{"/home/u/a.ogg", "/abs/b.mp4", "/home/u/-c.mkv", "/home/u/--help"}));

    Options p;
    // A lone "-" is a file name, not an option. Dots are resolved against the given folder: ".."
    // takes off "music" and "." vanishes, leaving /home/u/x/y.wav.
    EXPECT_TRUE(ParseCommandLine({"../x/./y.wav", "-"}, "/home/u/music", p, error));
    EXPECT_EQ(p.files, (std::vector<std::string>{"/home/u/x/y.wav", "/home/u/music/-"}));

    // A form file is resolved as the files are; its size holds unless --size is given.
    Options f;
    EXPECT_TRUE(ParseCommandLine({"--form", "forms/../my form.txt", "clip.avi"}, "/home/u", f, error)) << error;
    EXPECT_EQ(f.formFile, "/home/u/my form.txt");
    EXPECT_EQ(f.files, (std::vector<std::string>{"/home/u/clip.avi"}));
    EXPECT_FALSE(f.sizeGiven);
    Options g;
    EXPECT_TRUE(ParseCommandLine({"--size", "300x200", "--form", "/abs/f.txt"}, "/home/u", g, error)) << error;
    EXPECT_TRUE(g.sizeGiven);
    EXPECT_EQ(g.formFile, "/abs/f.txt");

    // Each inner list is one whole command line that must be refused. None is empty, since the
    // failure text reads bad[0].
    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
             {"-x"}, {"--volume", "101"}, {"--start"}, {"--size", "10x"}, {"--snapshot", "5:"}, {""}, {"--form"},
             {"--form", ""}, {"--audio-fallback"}, {"--audio-fallback", "loud"}, {"--speed"}, {"--speed", "0.2"},
             {"--speed", "4.5"}, {"--speed", "fast"}, {"--speed", "2x"}, {"--audio-track", "0"}, {"--audio-track"},
             {"--sub"}}) {
        // Fresh for each line, so nothing stored before a refusal reaches the next one.
        Options q;
        EXPECT_FALSE(ParseCommandLine(bad, "/", q, error)) << bad[0];
        EXPECT_FALSE(error.empty());
    }
    Options fallback;
    ASSERT_TRUE(ParseCommandLine({"--audio-fallback", "null", "a.wav"}, "/", fallback, error)) << error;
    EXPECT_TRUE(fallback.audioFallbackNull);
}

TEST(PlayerCommandLine, SpeedTracksSubtitlesAndStreamsAreTakenAsGiven) {
    Options o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--speed", "1.5", "--audio-track", "2", "--sub", "subs/a.srt", "--no-sub",
                                  "HTTPS://example.org/live?x=1", "rtsp://cam/1", "clip.mkv"},
                                 "/home/u", o, error))
        << error;
    // Speed is held in thousandths, so 1.5 becomes 1500.
    EXPECT_EQ(o.speed, 1500);
    EXPECT_EQ(o.audioTrack, 2);
    EXPECT_EQ(o.subtitleFile, "/home/u/subs/a.srt");
    // The two subtitle options do not cancel each other here: the file named by --sub is kept
    // beside the flag.
    EXPECT_TRUE(o.noSubtitles);
    // Locations are played as given; only names on this machine are resolved.
    EXPECT_EQ(o.files, (std::vector<std::string>{"HTTPS://example.org/live?x=1", "rtsp://cam/1", "/home/u/clip.mkv"}));
    Options limits;
    // Both ends of the speed range are accepted, and a repeated option keeps its last value, 4,
    // held as 4000.
    ASSERT_TRUE(ParseCommandLine({"--speed", "0.25", "--speed", "4"}, "/", limits, error)) << error;
    EXPECT_EQ(limits.speed, 4000);
    EXPECT_TRUE(player::IsStreamLocation("http://a/b"));
    EXPECT_FALSE(player::IsStreamLocation("http:/a/b"));
    EXPECT_FALSE(player::IsStreamLocation("file:///a/b"));
    // The scheme counts only at the start of the text, so a local path that contains one is still
    // a file.
    EXPECT_FALSE(player::IsStreamLocation("/music/http://x"));
}

}  // namespace
