// The player program without a display: it plays to the end, says what
// happened, writes its snapshots, and fails clearly on a file it cannot
// play.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/Snapshot.h"
#include "platform/win/Window.h"
#include "tests/support/HttpServer.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/SoundServer.h"

namespace {

struct PlayerRun {
    int status = -1;
    std::string out;  // standard output, then standard error
    std::string err;  // standard error alone
};

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the player in `cwd` (the test's folder by default) with the
// environment `env` before it; stdout and stderr together.
PlayerRun RunPlayer(const std::string& args, const support::TempDir& dir, const std::string& env = "env -u DISPLAY",
              const std::string& cwd = "") {
    const std::string log = dir.File("run.log");
    // The null output unless `env` says otherwise.
    const std::string cmd = "cd '" + (cwd.empty() ? dir.Path() : cwd) + "' && env PELLAX_AUDIO=null XDG_CACHE_HOME='" +
                            dir.Path() + "' XDG_STATE_HOME='" + dir.Path() + "/state' " + env + " timeout 60 " + PELLAX_PLAYER + " " + args + " > '" + log +
                            "' 2> '" + log + ".err'";
    PlayerRun r;
    const int s = std::system(cmd.c_str());
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    r.err = ReadText(log + ".err");
    r.out = ReadText(log) + r.err;
    return r;
}

// Runs the player with no display.
PlayerRun Player(const std::string& args, const support::TempDir& dir) { return RunPlayer("--headless " + args, dir); }

unsigned long long Number(const std::string& text, const std::string& after) {
    const auto at = text.find(after);
    if (at == std::string::npos) return 0;
    return std::strtoull(text.c_str() + at + after.size(), nullptr, 10);
}

TEST(PlayerHeadless, PlaysTheSampleToTheEndWithSoundAndPictures) {
    support::TempDir dir;
    const std::string snap = dir.File("at 1 s.png");
    const PlayerRun r = Player("--play --snapshot '1000:" + snap + "'", dir);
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
    // The picture's size as drawn, inside the window's default size.
    std::smatch drawn;
    ASSERT_TRUE(std::regex_search(r.out, drawn, std::regex("last drawn at ([0-9]+)x([0-9]+)\n"))) << r.out;
    EXPECT_GT(std::stoi(drawn[1]), 100) << r.out;
    EXPECT_GT(std::stoi(drawn[2]), 100) << r.out;
    EXPECT_LT(std::stoi(drawn[1]), 1000) << r.out;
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
    const PlayerRun again = Player("--play", dir);
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(again.out.find("making the sample clip"), std::string::npos) << again.out;
}

TEST(PlayerHeadless, FilesItCannotPlayFailWithTheirMessage) {
    support::TempDir dir;
    const std::string junk = dir.File("not a clip.avi");
    std::ofstream(junk) << "this is not a video";
    const std::string missing = dir.File("missing.avi");
    const std::string noExtension = dir.File("notes");
    std::ofstream(noExtension) << "plain words, no media";
    // The file, and what the user can do.
    const struct {
        std::string file;
        const char* says;
    } cases[] = {{missing, "The file does not exist or cannot be read.\nCheck its name"},
                 {junk, "Pellax cannot play this kind of file, or the file is damaged.\n"},
                 {noExtension, "Pellax cannot play this kind of file, or the file is damaged.\n"}};
    for (const auto& c : cases) {
        const PlayerRun r = Player("--play '" + c.file + "'", dir);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.err.find("message: Cannot play " + c.file + ":\n" + c.says), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("or open another one"), std::string::npos) << r.out;
    }
    // The media service's own words come last, as the detail.
    const PlayerRun r0 = Player("'" + noExtension + "'", dir);
    EXPECT_NE(r0.err.find("or open another one.\n(No media device is known"), std::string::npos) << r0.out;
    // In a list, the files that can be played still play, also after one
    // that failed; the run fails.
    ASSERT_TRUE(support::MakeTestVideo(dir.File("good.avi"), support::Container::Avi, 20, 160, 120, 25));
    ASSERT_TRUE(support::MakeTestVideo(dir.File("last.avi"), support::Container::Avi, 20, 160, 120, 25));
    const PlayerRun r = Player("--play '" + missing + "' good.avi '" + junk + "' last.avi", dir);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("opened " + dir.File("good.avi")), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("opened " + dir.File("last.avi")), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("message: Cannot play " + junk), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("the playlist has ended"), std::string::npos) << r.out;
}

// Twelve players started at once on a new home folder: each makes the
// sample or finds it made, every one plays it, and the cache holds the
// one whole sample and nothing else.
TEST(PlayerHeadless, TwelvePlayersStartedAtOnceShareOneSample) {
    support::TempDir dir;
    std::string script;
    for (int i = 0; i < 12; ++i) {
        const std::string n = std::to_string(i);
        script += "(env -u DISPLAY PELLAX_AUDIO=null XDG_CACHE_HOME='" + dir.Path() + "' timeout 150 " + PELLAX_PLAYER +
                  " --headless --snapshot '300:" + dir.File("shot" + n + ".png") + "' > '" + dir.File("log" + n) +
                  "' 2>&1; echo $? > '" + dir.File("status" + n) + "') &\n";
    }
    script += "wait\n";
    ASSERT_EQ(std::system(script.c_str()), 0);
    for (int i = 0; i < 12; ++i) {
        const std::string n = std::to_string(i);
        std::ifstream status(dir.File("status" + n)), log(dir.File("log" + n));
        std::stringstream out;
        out << log.rdbuf();
        int code = -1;
        status >> code;
        EXPECT_EQ(code, 0) << out.str();
        EXPECT_EQ(out.str().find("could not"), std::string::npos) << out.str();
        EXPECT_TRUE(win::LoadPng(dir.File("shot" + n + ".png"))) << out.str();
    }
    std::vector<std::string> cache;
    for (const auto& e : std::filesystem::directory_iterator(dir.File("pellax")))
        cache.push_back(e.path().filename().string());
    EXPECT_EQ(cache, std::vector<std::string>{"sample.avi"});
}

// A snapshot never replaces what is not a regular file: the player says
// why and ends with status 1, and the pipe is still a pipe.
TEST(PlayerHeadless, ASnapshotNeverReplacesAPipeOrALink) {
    support::TempDir dir;
    const std::string fifo = dir.File("pipe.png"), link = dir.File("link.png"), victim = dir.File("victim.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(victim) << "precious";
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    for (const std::string& target : {fifo, link}) {
        const PlayerRun r = Player("--snapshot '100:" + target + "'", dir);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("snapshot " + target + " FAILED: " + target + " is not a regular file"), std::string::npos)
            << r.out;
    }
    EXPECT_EQ(std::filesystem::symlink_status(fifo).type(), std::filesystem::file_type::fifo);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    std::ifstream in(victim);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "precious");
}

// A size past the largest window is clamped to it, not an allocation that
// ends the program.
TEST(PlayerHeadless, ASizeBeyondTheLargestWindowIsClamped) {
    support::TempDir dir;
    const std::string snap = dir.File("wide.png");
    const PlayerRun r = Player("--size 1000000x300 --snapshot '200:" + snap + "'", dir);
    ASSERT_EQ(r.status, 0) << r.out;
    const win::HBITMAP png = win::LoadPng(snap);
    ASSERT_TRUE(png) << r.out;
    EXPECT_EQ(png->Width(), win::kMaxWindowSide);
    EXPECT_EQ(png->Height(), 300);
}

TEST(PlayerHeadless, BadOptionsAreRefusedWithStatusTwo) {
    support::TempDir dir;
    for (const char* args : {"--snapshot nonsense", "--frobnicate", "--volume 101", "--volume -3", "--volume",
                             "--start 1:75", "--start soon", "--start", "--size 640", "-x.avi"}) {
        const PlayerRun r = Player(args, dir);
        EXPECT_EQ(r.status, 2) << args << "\n" << r.out;
        EXPECT_NE(r.out.find("--help"), std::string::npos) << args << "\n" << r.out;
    }
}

TEST(PlayerHeadless, HelpListsEveryOptionAndVersionItsNumber) {
    support::TempDir dir;
    const PlayerRun help = Player("--help", dir);
    EXPECT_EQ(help.status, 0) << help.out;
    for (const char* option : {"--fullscreen", "--volume N", "--start TIME", "--play", "--size WxH", "--headless",
                               "--snapshot MS:PATH", "--timeout S", "--null-audio", "--version", "--help", "  -- ", "--form FILE",
                               "--until-end"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option << "\n" << help.out;
    EXPECT_EQ(help.out.find("making the sample"), std::string::npos) << "help plays nothing";

    const PlayerRun version = Player("--version", dir);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("pellax_player ", 0), 0u) << version.out;
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(version.out[14]))) << version.out;
}

// Relative names from the caller's folder, one that starts with "-" after
// "--", played in the order given, each to its end.
TEST(PlayerHeadless, SeveralRelativeFilesPlayInTurnAndDashNamesFollowTheEndOfOptions) {
    support::TempDir dir;
    std::filesystem::create_directory(dir.File("sub"));
    ASSERT_TRUE(support::MakeTestVideo(dir.File("sub/-first.avi"), support::Container::Avi, 25, 160, 120, 25));
    ASSERT_TRUE(support::MakeTestVideo(dir.File("second.avi"), support::Container::Avi, 25, 160, 120, 25));
    const PlayerRun r = RunPlayer("--headless --play -- -first.avi ../second.avi", dir, "env -u DISPLAY", dir.File("sub"));
    ASSERT_EQ(r.status, 0) << r.out;
    const auto first = r.out.find("opened " + dir.File("sub/-first.avi"));
    const auto second = r.out.find("opened " + dir.File("second.avi"));
    ASSERT_NE(first, std::string::npos) << r.out;
    ASSERT_NE(second, std::string::npos) << r.out;
    EXPECT_LT(first, second);
    EXPECT_NE(r.out.find("the playlist has ended"), std::string::npos) << r.out;
    EXPECT_GE(Number(r.out, "frames drawn: "), 45u) << "each played to its end\n" << r.out;
}

TEST(PlayerHeadless, StartTimeSkipsThePictureBeforeIt) {
    support::TempDir dir;
    ASSERT_TRUE(support::MakeTestVideo(dir.File("clip.avi"), support::Container::Avi, 75, 160, 120, 25));
    const PlayerRun r = Player("--play --start 0:02 clip.avi", dir);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("at 2000 ms"), std::string::npos) << r.out;
    const auto frames = Number(r.out, "frames drawn: ");
    EXPECT_GT(frames, 15u) << r.out;
    EXPECT_LT(frames, 40u) << "the last second only\n" << r.out;
}

// The volume reaches the device (its own status answer) and the sound.
TEST(PlayerHeadless, VolumeOptionSetsTheDeviceVolume) {
    support::TempDir dir;
    ASSERT_TRUE(support::MakeTestVideo(dir.File("clip.avi"), support::Container::Avi, 25, 160, 120, 25));
    const PlayerRun silent = Player("--play --volume 0 clip.avi", dir);
    ASSERT_EQ(silent.status, 0) << silent.out;
    EXPECT_NE(silent.out.find("volume 0, audio on"), std::string::npos) << silent.out;
    EXPECT_GT(Number(silent.out, "audio samples: "), 10000u) << silent.out;
    EXPECT_EQ(Number(silent.out, "non-silent: "), 0u) << silent.out;
    const PlayerRun some = Player("--play --volume 30 clip.avi", dir);
    EXPECT_NE(some.out.find("volume 300, audio on"), std::string::npos) << some.out;
    EXPECT_GT(Number(some.out, "non-silent: "), 10000u) << some.out;
}

// The ms of the last line of the player's output that holds `text`.
long long TimeOf(const std::string& out, const std::string& text) {
    const auto at = out.rfind(text);
    if (at == std::string::npos) return -1;
    const auto line = out.rfind('[', at);
    return line == std::string::npos ? -1 : std::strtoll(out.c_str() + line + 1, nullptr, 10);
}

TEST(PlayerHeadless, SpeedOptionPlaysTheListFasterWithItsSound) {
    support::TempDir dir;
    ASSERT_TRUE(support::MakeTestVideo(dir.File("clip.avi"), support::Container::Avi, 50, 160, 120, 25));
    const PlayerRun normal = Player("--play clip.avi", dir);
    const PlayerRun fast = Player("--play --speed 2 clip.avi", dir);
    ASSERT_EQ(normal.status, 0) << normal.out;
    ASSERT_EQ(fast.status, 0) << fast.out;
    const long long normalTook = TimeOf(normal.out, "notify successful") - TimeOf(normal.out, "opened");
    const long long fastTook = TimeOf(fast.out, "notify successful") - TimeOf(fast.out, "opened");
    ASSERT_GT(normalTook, 1500) << normal.out;
    // Two seconds of media: one of them saved, within the start's jitter.
    EXPECT_NEAR(static_cast<double>(normalTook - fastTook), 1000.0, 300.0) << normal.out << fast.out;
    EXPECT_GT(Number(fast.out, "non-silent: "), 10000u) << fast.out;
}

// A stream over a connection slower than its play: the player says how
// far the buffer has filled while it waits, and plays the stream to its end.
TEST(PlayerHeadless, AStreamThatBuffersSaysHowFullAndPlaysToItsEnd) {
    support::TempDir dir;
    ASSERT_TRUE(support::WriteToneWav(dir.File("slow.wav"), 22050 * 3, 440.0, 22050, 1));
    support::HttpServer server(dir.Path(), 24);
    ASSERT_TRUE(server.Running());
    const PlayerRun r = Player("--play " + server.Url("/slow.wav"), dir);
    ASSERT_EQ(r.status, 0) << r.out;
    const auto at = r.out.find("buffering ");
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_LT(std::strtol(r.out.c_str() + at + 10, nullptr, 10), 100) << r.out;
    EXPECT_NE(r.out.find("buffering 100%"), std::string::npos) << r.out;
    EXPECT_GT(TimeOf(r.out, "notify successful"), TimeOf(r.out, "buffering 100%")) << r.out;
    EXPECT_GT(Number(r.out, "non-silent: "), 22050u * 2) << r.out;
}

// The sound server ends a second into a play of four: without a fallback
// the player says that the sound output went away and ends the list at
// once; with --audio-fallback null it plays the file to its end.
TEST(PlayerHeadless, ASoundServerThatEndsMidPlayIsSaidOrPlayedOnWithout) {
    support::TempDir dir;
    ASSERT_TRUE(support::WriteToneWav(dir.File("tone.wav"), 44100 * 4, 440.0));
    for (const bool fallback : {false, true}) {
        SCOPED_TRACE(fallback ? "--audio-fallback null" : "no fallback");
        auto server = std::make_unique<support::SoundServer>();
        ASSERT_TRUE(server->Running()) << server->Log();
        const std::string env = "env -u DISPLAY -u PELLAX_AUDIO PULSE_SERVER=" + support::ShellQuote(server->Address());
        std::thread killer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            server.reset();
        });
        const auto start = std::chrono::steady_clock::now();
        const PlayerRun r = RunPlayer(std::string("--headless --until-end ") + (fallback ? "--audio-fallback null " : "") +
                                          "tone.wav",
                                      dir, env);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        killer.join();
        // A play that broke off is a file that could not be played.
        EXPECT_EQ(r.status, fallback ? 0 : 1) << r.out;
        EXPECT_NE(r.out.find("the playlist has ended"), std::string::npos) << r.out;
        if (fallback) {
            EXPECT_EQ(r.out.find("message: "), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("notify successful"), std::string::npos) << r.out;
            EXPECT_GE(took, 3800) << r.out;
        } else {
            EXPECT_NE(r.out.find("message: Playback of"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("sound output"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("notify failure"), std::string::npos) << r.out;
            EXPECT_LT(took, 3800) << r.out;
        }
    }
}

// Where a sound server answers, the sound goes to it, and the statistics
// count what reached it there as the null output counts what it plays: a
// tone is sound, silence is not; from the wave device and from a video's.
TEST(PlayerHeadless, TheStatisticsCountWhatReachedTheSystemsSoundOutput) {
    support::SoundServer server;
    ASSERT_TRUE(server.Running()) << server.Log();
    support::TempDir dir;
    constexpr int kSamples = 22050;
    ASSERT_TRUE(support::WriteToneWav(dir.File("tone.wav"), kSamples, 440.0));
    ASSERT_TRUE(support::WriteToneWav(dir.File("silence.wav"), kSamples, 0.0));
    ASSERT_TRUE(support::MakeTestVideo(dir.File("clip.avi"), support::Container::Avi, 25, 160, 120, 25));
    const std::string env = "env -u DISPLAY -u PELLAX_AUDIO PULSE_SERVER=" + support::ShellQuote(server.Address());
    auto streams = [&] {
        const std::string log = server.Log();
        const std::string mark = "application.process.binary = \"pellax_player\"";
        std::size_t n = 0;
        for (auto at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) ++n;
        return n;
    };
    for (const auto& [file, tone] : {std::pair{"tone.wav", true}, {"silence.wav", false}, {"clip.avi", true}}) {
        SCOPED_TRACE(file);
        const std::size_t before = streams();
        const PlayerRun r = RunPlayer(std::string("--headless --play ") + file, dir, env);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_GT(streams(), before) << "the player played to the server\n" << server.Log();
        const auto samples = Number(r.out, "audio samples: ");
        const auto loud = Number(r.out, "non-silent: ");
        EXPECT_GE(samples, static_cast<unsigned long long>(kSamples)) << r.out;
        if (tone) EXPECT_GT(loud, samples * 9 / 10) << r.out;
        else EXPECT_EQ(loud, 0u) << r.out;
        const PlayerRun null = Player(std::string("--play ") + file, dir);
        ASSERT_EQ(null.status, 0) << null.out;
        EXPECT_EQ(Number(null.out, "audio samples: "), samples) << r.out << null.out;
        EXPECT_EQ(Number(null.out, "non-silent: "), loud) << r.out << null.out;
    }
}

// An audio file shows its tags and cover art where a video would be; one
// without shows its name on black.
TEST(PlayerHeadless, AudioFilesShowTheirTagsAndCover) {
    support::TempDir dir;
    const std::string make = "cd '" + dir.Path() +
                             "' && ffmpeg -loglevel error -y -f lavfi -i color=c=0xFF8000:s=64x64 -frames:v 1 cover.png"
                             " && ffmpeg -loglevel error -y -f lavfi -i sine=duration=1 -i cover.png -map 0:a -map 1:v"
                             " -c:a libmp3lame -c:v png -disposition:v attached_pic -id3v2_version 3"
                             " -metadata title='Night Song' -metadata artist='The Testers' -metadata album=Generated"
                             " song.mp3";
    ASSERT_EQ(std::system(make.c_str()), 0);
    ASSERT_TRUE(support::WriteToneWav(dir.File("plain.wav"), 22050, 440));
    const PlayerRun r = Player("--snapshot 700:tagged.png song.mp3", dir);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("tags: title 'Night Song', artist 'The Testers', album 'Generated', cover 64x64"),
              std::string::npos)
        << r.out;
    // The 640 x 520 window: the cover is a square in the upper part of the
    // container, the tags in white lines below it.
    win::HBITMAP tagged = win::LoadPng(dir.File("tagged.png"));
    ASSERT_TRUE(tagged) << r.out;
    const win::COLORREF cover = win::ColorFromPixel(tagged->At(320, 150));
    EXPECT_GT(win::GetRValue(cover), 230);
    EXPECT_NEAR(win::GetGValue(cover), 128, 30);
    EXPECT_LT(win::GetBValue(cover), 40);
    EXPECT_EQ(win::ColorFromPixel(tagged->At(60, 150)), win::RGB(0, 0, 0)) << "black beside the cover";
    auto whiteBetween = [](const win::HBITMAP& png, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 100; x < 540; ++x) n += win::GetBValue(win::ColorFromPixel(png->At(x, y))) > 200;
        return n;
    };
    EXPECT_GT(whiteBetween(tagged, 295, 420), 100) << "three lines of text";
    // Cover and text are one block, centred in the picture's area (452
    // pixels high inside the bevel); the title's line is taller than the
    // artist's and the album's.
    int coverTop = -1, textBottom = -1;
    for (int y = 0; y < 454 && coverTop < 0; ++y)
        if (win::GetRValue(win::ColorFromPixel(tagged->At(320, y))) > 200) coverTop = y;
    std::vector<int> runs;  // heights of the bands of rows with white in them
    bool inRun = false;
    for (int y = coverTop; y < 452; ++y) {  // the bevel's light edge below
        bool white = false;
        for (int x = 100; x < 540 && !white; ++x) white = win::GetBValue(win::ColorFromPixel(tagged->At(x, y))) > 200;
        if (white) {
            if (!inRun) runs.push_back(0);
            ++runs.back();
            textBottom = y;
        }
        inRun = white;
    }
    ASSERT_GE(coverTop, 0);
    ASSERT_EQ(runs.size(), 3u) << "title, artist, album under the (orange) cover";
    EXPECT_NEAR(coverTop - 1, 452 - textBottom, 14) << "the block is centred";
    EXPECT_GT(runs[0], runs[1] + 3) << "the title is larger";
    EXPECT_NEAR(runs[1], runs[2], 2);

    const PlayerRun plain = Player("--snapshot 700:plain.png plain.wav", dir);
    ASSERT_EQ(plain.status, 0) << plain.out;
    EXPECT_NE(plain.out.find("cover 0x0"), std::string::npos) << plain.out;
    win::HBITMAP untagged = win::LoadPng(dir.File("plain.png"));
    ASSERT_TRUE(untagged) << plain.out;
    EXPECT_EQ(win::ColorFromPixel(untagged->At(320, 150)), win::RGB(0, 0, 0)) << "no cover";
    EXPECT_GT(whiteBetween(untagged, 200, 250), 20) << "the file's name in the middle";
}

TEST(PlayerHeadless, ADisplayThatCannotBeReachedIsAnError) {
    support::TempDir dir;
    // Without a runtime folder too, as on a machine reached by a remote
    // shell: one line, the player's own.
    const PlayerRun r = RunPlayer("clip.avi", dir, "env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR DISPLAY=:79123");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.err, "pellax_player: cannot reach the display :79123 (run with --headless to play without one)\n")
        << r.out;
}

// In normal use standard error has nothing but messages for the user.
TEST(PlayerHeadless, StandardErrorStaysQuietInNormalUse) {
    support::TempDir dir;
    ASSERT_TRUE(support::MakeTestVideo(dir.File("clip.avi"), support::Container::Avi, 25, 160, 120, 25));
    ASSERT_TRUE(support::WriteToneWav(dir.File("tone.wav"), 22050, 440));
    for (const char* args : {"--play --volume 50 clip.avi", "--play --volume 0 --start 0:00.5 tone.wav clip.avi",
                             "--snapshot 300:shot.png clip.avi"}) {
        const PlayerRun r = Player(args, dir);
        EXPECT_EQ(r.status, 0) << args << "\n" << r.out;
        EXPECT_EQ(r.err, "") << args;
        EXPECT_EQ(r.out.find("volume -1"), std::string::npos) << "no device, nothing to tell\n" << r.out;
    }
}

#ifdef PELLAX_DESIGNER
// A form made and saved by the designer plays in the player: its player is
// found by class, the picture goes to its Display, at the form's own size;
// an event bound to a method of the designed form's class is left unbound.
TEST(PlayerHeadless, AFormSavedByTheDesignerPlays) {
    support::TempDir dir;
    ASSERT_TRUE(support::MakeTestVideo(dir.File("clip.avi"), support::Container::Avi, 50, 160, 120, 25));
    const std::string form = dir.File("my form.txt");
    const std::string design = std::string(PELLAX_DESIGNER) + " " + PELLAX_PACKAGE +
                               " --set Form1:Width=420 --set Form1:Height=330"
                               " --add TPanel:Picture --set Left=8 --set Top=8 --set Width=320 --set Height=240"
                               " --set Color=clBlack"
                               " --add TKorvelMediaPlayer:Bar --set Left=8 --set Top=256 --set Display=Picture"
                               " --set DisplayAlign=alignClient --set Visible=True"
                               " --add TTrackBar:Position --set Left=8 --set Top=292 --set Width=320"
                               " --add TButton:Extra --set Left=340 --set Top=8 --out " +
                               support::ShellQuote(form);
    ASSERT_TRUE(support::RunTool(design + " > /dev/null")) << design;
    // What the designer's events page writes for a method of the form's own.
    std::string text = ReadText(form);
    const auto extra = text.find("object Extra: TButton");
    ASSERT_NE(extra, std::string::npos) << text;
    text.insert(text.find("  end", extra), "    OnClick = ExtraClick\n");
    std::ofstream(form) << text;

    const PlayerRun r = Player("--form 'my form.txt' --play --snapshot 500:shot.png clip.avi", dir);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("opened " + dir.File("clip.avi")), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("the playlist has ended"), std::string::npos) << r.out;
    EXPECT_GE(Number(r.out, "frames drawn: "), 45u) << r.out;
    win::HBITMAP shot = win::LoadPng(dir.File("shot.png"));
    ASSERT_TRUE(shot) << r.out;
    EXPECT_EQ(shot->Width(), 420);
    EXPECT_EQ(shot->Height(), 330);
    // The picture fills the panel less its margin: red above, blue below;
    // beside the panel the form's own colour.
    const win::COLORREF top = win::ColorFromPixel(shot->At(8 + 160, 8 + 60));
    const win::COLORREF bottom = win::ColorFromPixel(shot->At(8 + 40, 8 + 180));
    EXPECT_GT(win::GetRValue(top), 200);
    EXPECT_LT(win::GetBValue(top), 60);
    EXPECT_GT(win::GetBValue(bottom), 200);
    EXPECT_LT(win::GetRValue(bottom), 60);
    EXPECT_EQ(win::ColorFromPixel(shot->At(8 + 4, 8 + 4)), win::RGB(0, 0, 0)) << "the margin, in the panel's black";
    EXPECT_NE(win::ColorFromPixel(shot->At(380, 200)), win::RGB(0, 0, 0)) << "the form beside the panel";
}

// The designer's own saved form (the one its window test makes): its
// player's FileName plays when no file is given. A form without a player
// cannot be played with and says so.
TEST(PlayerHeadless, AFormNamesItsOwnFileOrIsRefused) {
    support::TempDir dir;
    ASSERT_TRUE(support::MakeTestVideo(dir.File("named.avi"), support::Container::Avi, 25, 160, 120, 25));
    std::string text = ReadText(PELLAX_DESIGNER_FORM);
    const auto clip = text.find("$(CLIP)");
    ASSERT_NE(clip, std::string::npos) << text;
    text.replace(clip, 7, "named.avi");  // relative: beside the form file
    std::ofstream(dir.File("scenario.txt")) << text;
    const PlayerRun r = Player("--form scenario.txt --play", dir);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("opened " + dir.File("named.avi")), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("the playlist has ended"), std::string::npos) << r.out;

    std::ofstream(dir.File("empty.txt")) << "object Form1: TForm1\n  Width = 300\n  Height = 200\nend\n";
    const PlayerRun none = Player("--form empty.txt --play", dir);
    EXPECT_EQ(none.status, 1) << none.out;
    EXPECT_NE(none.err.find("empty.txt has no TKorvelMediaPlayer"), std::string::npos) << none.out;
    const PlayerRun missing = Player("--form nowhere.txt", dir);
    EXPECT_EQ(missing.status, 1) << missing.out;
    EXPECT_NE(missing.err.find("Cannot read the form file " + dir.File("nowhere.txt")), std::string::npos)
        << missing.out;
}
#endif

// The items of a form's menu are matched to the player's actions when the
// form is read: one whose caption names no action is refused then, not
// left to do nothing when it is chosen.
TEST(PlayerHeadless, AMenuItemThatNamesNoActionRefusesTheForm) {
    support::TempDir dir;
    ASSERT_TRUE(support::MakeTestVideo(dir.File("clip.avi"), support::Container::Avi, 10, 160, 120, 25));
    const std::string form = ReadText(PELLAX_PLAYER_FORM);
    ASSERT_NE(form.find("Caption = '&Mute'"), std::string::npos) << form;
    std::ofstream(dir.File("own.txt")) << form;
    const PlayerRun own = Player("--form own.txt clip.avi", dir);
    EXPECT_EQ(own.status, 0) << own.out;

    std::string typo = form;
    typo.replace(typo.find("Caption = '&Mute'"), 17, "Caption = '&Mutte'");
    std::ofstream(dir.File("typo.txt")) << typo;
    const PlayerRun refused = Player("--form typo.txt clip.avi", dir);
    EXPECT_EQ(refused.status, 1) << refused.out;
    EXPECT_NE(refused.err.find("The menu item MuteItem (\"Mutte\") names no action of the player"), std::string::npos)
        << refused.out;
}

// The window's controls under the picture: the volume's level in percent
// beside the volume bar, and what plays in the room between the bar and
// the volume bar.
TEST(PlayerHeadless, TheVolumeLevelAndTheTitleShowUnderThePicture) {
    support::TempDir dir;
    ASSERT_TRUE(support::MakeTestVideo(dir.File("clip.avi"), support::Container::Avi, 25, 160, 120, 25));
    const PlayerRun loud = Player("--snapshot 300:loud.png clip.avi", dir);
    const PlayerRun soft = Player("--volume 30 --snapshot 300:soft.png clip.avi", dir);
    ASSERT_EQ(loud.status, 0) << loud.out;
    ASSERT_EQ(soft.status, 0) << soft.out;
    win::HBITMAP a = win::LoadPng(dir.File("loud.png")), b = win::LoadPng(dir.File("soft.png"));
    ASSERT_TRUE(a && b);
    // Dark text on the grey panel, counted in a rectangle of the bottom row
    // (the 640 x 520 window: the row is the last 36 pixels).
    auto dark = [](const win::HBITMAP& png, int x0, int x1) {
        int n = 0;
        for (int y = 484; y < 520; ++y)
            for (int x = x0; x < x1; ++x) n += win::GetGValue(win::ColorFromPixel(png->At(x, y))) < 80;
        return n;
    };
    auto differing = [&](int x0, int x1) {
        int n = 0;
        for (int y = 484; y < 520; ++y)
            for (int x = x0; x < x1; ++x) n += a->At(x, y) != b->At(x, y);
        return n;
    };
    EXPECT_GT(dark(a, 540, 580), 20) << "a level beside the volume bar";
    EXPECT_GT(differing(540, 580), 20) << "100% and 30% differ";
    EXPECT_GT(dark(a, 264, 420), 20) << "the file's name between the bar and the volume bar";
    EXPECT_EQ(differing(264, 420), 0);
}

}  // namespace
