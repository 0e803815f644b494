// A program may end with a device in any mode: each kind of device is
// left playing, recording, paused or seeking by a child program that then
// returns from main. The child must end at once and cleanly (status 0, no
// sanitizer report in a sanitizer build), never crash or hang on threads
// that still post into the window system as the process goes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/mci/CdMedia.h"
#include "tests/mci/SequencerMedia.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/Timing.h"

extern char** environ;

namespace {

using support::TempDir;

struct Outcome {
    bool finished = false;  // within the time limit
    int status = -1;
    std::string errors;  // what the child wrote to stderr
};

// Runs the child with `args` and its temporary folder `tmp`.
Outcome RunChild(const std::vector<std::string>& args, const std::string& tmp, const std::string& errFile,
                 std::chrono::seconds limit) {
    std::vector<std::string> env = {"TMPDIR=" + tmp};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(PELLAX_EXIT_CHILD));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    Outcome out;
    const int spawned = posix_spawn(&pid, PELLAX_EXIT_CHILD, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return out;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            out.finished = true;
            out.status = status;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(errFile);
    std::stringstream text;
    text << in.rdbuf();
    out.errors = text.str();
    return out;
}

TEST(ExitWhileBusy, EveryKindOfDeviceInEveryModeEndsTheProgramCleanly) {
    TempDir dir;
    const std::string wav = dir.File("tone.wav"), avi = dir.File("clip.avi"), mid = dir.File("song.mid");
    ASSERT_TRUE(support::WriteToneWav(wav, 44100 * 3, 440.0));
    ASSERT_TRUE(support::MakeTestVideo(avi, support::Container::Avi, 75, 64, 48, 25, true));
    ASSERT_TRUE(seqtest::WriteBytes(mid, seqtest::MakeSong(96, {{8, 500000}}).bytes));
    const std::string cue = cdtest::WriteDiscImage(dir, cdtest::Layout::OneBinary);
    ASSERT_FALSE(cue.empty());
    const std::string tmp = dir.File("tmp");
    ASSERT_TRUE(std::filesystem::create_directory(tmp));

    struct Case {
        const char* kind;
        std::string file;
        std::vector<const char*> modes;
    };
    const Case cases[] = {
        {"wave", wav, {"play", "pause", "seek", "record"}},
        {"record", "", {"record", "pause"}},
        {"video", avi, {"play", "pause", "seek"}},
        {"sequencer", mid, {"play", "pause", "seek"}},
        {"cdaudio", cue, {"play", "pause", "seek"}},
    };
    for (const Case& c : cases) {
        for (const char* mode : c.modes) {
            SCOPED_TRACE(std::string(c.kind) + " " + mode);
            const Outcome o = RunChild({c.kind, mode, c.file}, tmp, dir.File("stderr.txt"),
                                       std::chrono::seconds(support::Slack(20)));
            ASSERT_TRUE(o.finished) << "the program did not end; it wrote:\n" << o.errors;
            const bool exited = WIFEXITED(o.status) && WEXITSTATUS(o.status) == 0;
            const bool reported =
                o.errors.find("Sanitizer") != std::string::npos || o.errors.find("runtime error") != std::string::npos;
            EXPECT_TRUE(exited && !reported)
                << (WIFSIGNALED(o.status) ? "ended by signal " + std::to_string(WTERMSIG(o.status)) + "; " : "")
                << "it wrote:\n" << o.errors;
            // What the devices made in the temporary folder went with them.
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp), {}), 0);
        }
    }
}

}  // namespace
