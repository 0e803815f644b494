// Sound devices of a test's own; see SoundServer.h.
#include "tests/support/SoundServer.h"

#include "tests/present/ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace support {

SoundServer::SoundServer() {
    const std::string socket = dir_.File("native");
    // One null sink and the native protocol on a socket of its own; no
    // default script, no saved state, no session bus, no real-time
    // scheduling (none of which a test machine offers). It ends itself
    // after 20 s without a client, should the test die before ending it.
    const std::string command =
        "exec env -u DISPLAY HOME=" + ShellQuote(dir_.Path()) + " XDG_RUNTIME_DIR=" + ShellQuote(dir_.Path()) +
        " DBUS_SESSION_BUS_ADDRESS=disabled: pulseaudio -n --daemonize=no --exit-idle-time=20 --use-pid-file=no"
        " --disable-shm=yes --realtime=no --high-priority=no --log-target=stderr --log-level=info"
        " --load='module-null-sink sink_name=out' --load=" +
        ShellQuote("module-native-protocol-unix auth-anonymous=1 socket=" + socket) + " > " +
        ShellQuote(dir_.File("server.log")) + " 2>&1";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    if (posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        pid_ = -1;
        return;
    }
    const std::string ask = "pactl --server=" + ShellQuote(Address()) + " info > /dev/null 2>&1";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!running_ && std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;  // it gave up: its log says why
            return;
        }
        running_ = std::system(ask.c_str()) == 0;
        if (!running_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

SoundServer::~SoundServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

std::string SoundServer::Log() const {
    std::ifstream in(dir_.File("server.log"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

OutputRecording::OutputRecording(const SoundServer& server, const std::string& file, int rate) {
    const std::string serverArg = "--server=" + server.Address();
    const std::string rateArg = "--rate=" + std::to_string(rate);
    // Ends with the test program, however that ends.
    pid_ = present::test::StartChild({"parec", serverArg, "-d", "out.monitor", "--file-format=wav", "--format=s16le",
                                      rateArg, "--channels=1", "--latency-msec=20", file});
}

void OutputRecording::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGINT);  // parec finishes the file's header on an interrupt
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

double LoudToneFrequency(const WavData& wav) {
    const auto& s = wav.samples;
    std::size_t first = 0, last = s.size();
    while (first < s.size() && std::abs(s[first]) < 2000) ++first;
    while (last > first && std::abs(s[last - 1]) < 2000) --last;
    if (wav.rate <= 0 || last - first < static_cast<std::size_t>(wav.rate / 10)) return 0;
    // The middle half, away from the play's start and end.
    const std::size_t from = first + (last - first) / 4, to = last - (last - first) / 4;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    return crossings / 2.0 * wav.rate / static_cast<double>(to - from);
}

std::vector<std::pair<std::string, std::string>> NoSoundDevices(const TempDir& home) {
    std::ofstream(home.File(".asoundrc")) << "pcm.!default { type hw card 31 }\nctl.!default { type hw card 31 }\n";
    return {{"HOME", home.Path()}, {"PULSE_SERVER", "unix:" + home.File("no-server")}};
}

ScopedEnvironment::ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& variables) {
    for (const auto& [name, value] : variables) {
        const char* was = std::getenv(name.c_str());
        saved_.push_back(Saved{name, was != nullptr, was ? was : ""});
        ::setenv(name.c_str(), value.c_str(), 1);
    }
}

ScopedEnvironment::~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->was) ::setenv(it->name.c_str(), it->value.c_str(), 1);
        else ::unsetenv(it->name.c_str());
    }
}

}  // namespace support
