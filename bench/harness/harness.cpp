// Our side of the latency benchmarks: a form laid out as the player's (a
// container panel, 640 x 480 unless --size gives the form's size, with the
// fitted player's bar below it), headless, on the real video device. Each
// mode prints one figure per line.
//
//   pellax_harness [--size WxH] MODE FILE [N [K]]
//
//   pellax_harness dest FILE          the size the first frame was drawn at: "dest W H"
//   pellax_harness open FILE N        N opens (after one warm-up): ms from Open to the first frame drawn
//   pellax_harness seek FILE N        N paused seeks (Position := frame): ms to the new frame drawn
//   pellax_harness step FILE N [K]    N paused steps of K frames (default: the bar's own
//                                     StepFrames, a tenth of the length): ms to the frame drawn
//   pellax_harness back FILE N        N rounds, each from a paused seek: a one-frame Step, a
//                                     one-frame Back onto the frame stepped from ("step_ms",
//                                     "back_ms"), then 30 one-frame Backs in a row ("back30_ms",
//                                     their mean, "back30_max_ms", the slowest of them); then,
//                                     from a seek to a frame far from any kept one, one Back
//                                     ("cold_back_ms"); "ring_peak_mib", the frames kept for
//                                     stepping
//   pellax_harness play FILE          real time to the end: distinct frames drawn ("frames"),
//                                     frames dropped late ("late") or replaced before they
//                                     were drawn ("dropped"), and how much later than the
//                                     clip's length after the click on Play the end came
//                                     ("end_late_ms")
//   pellax_harness resp FILE          while playing: ms from a button press and release
//                                     posted to the bar (from another thread) to its OnClick
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "orvpellax/OrvPellax.h"
#include "platform/mci/Service.h"
#include "platform/mci/Statistics.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace orvpellax;

double MsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

std::uint64_t Drawn() { return mci::GetPlaybackStatistics().framesDrawn; }

// Runs the message loop as the player does until `done`, at most `timeout`.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        vcl::Application()->ProcessMessages();
        if (done()) return true;
        if (Clock::now() > deadline) return false;
        win::WaitMessage(std::chrono::milliseconds(5));
    }
}

// The fitted player with its step size open to the benchmark (the bar sets
// it to a tenth of the length at each open).
class BenchPlayer : public TKorvelMediaPlayer {
public:
    using TKorvelMediaPlayer::TKorvelMediaPlayer;
    int GetStepFrames() const { return StepFrames; }
    void SetStepFrames(int frames) { StepFrames = frames; }
};

// The bar, with its click handler counting presses that the benchmark
// itself posted.
class Bench : public vcl::TObject {
public:
    vcl::TForm* form = nullptr;
    vcl::TPanel* screen = nullptr;
    BenchPlayer* player = nullptr;
    bool ended = false;

    Bench(const std::string& file, int width, int height) {
        form = new vcl::TForm(nullptr);
        form->SetBounds(0, 0, width, height);
        screen = new vcl::TPanel(form);
        screen->SetParent(form);
        screen->SetAlign(vcl::TAlign::alClient);
        screen->SetBevelOuter(vcl::TBevelCut::bvLowered);
        screen->SetColor(0);
        screen->SetCaption("");
        auto* controls = new vcl::TPanel(form);
        controls->SetParent(form);
        controls->SetAlign(vcl::TAlign::alBottom);
        controls->SetHeight(36);
        controls->SetBevelOuter(vcl::TBevelCut::bvNone);
        controls->SetCaption("");
        player = new BenchPlayer(form);
        player->SetParent(controls);
        player->SetBounds(4, 3, 253, 30);
        player->SetDisplayAlign(alignClient);
        player->SetDisplay(screen);
        player->SetFileName(file);
        player->OnNotify = vcl::TNotifyEvent(this, &Bench::Notified);
        form->Show();
        vcl::Application()->ProcessMessages();
    }
    ~Bench() {
        delete form;
        vcl::Application()->ProcessMessages();
    }

    void Notified(vcl::TObject*) {
        if (player->GetNotifyValue() == mplayer2::nvSuccessful && player->GetMode() == mplayer2::mpStopped)
            ended = true;
        player->SetNotify(true);
    }

    // Opens and waits for the first frame drawn; ms, or -1.
    double OpenTimed() {
        const std::uint64_t before = Drawn();
        const auto t0 = Clock::now();
        player->Open();
        if (!PumpUntil([&] { return Drawn() > before; }, std::chrono::seconds(10))) return -1;
        return MsBetween(t0, Clock::now());
    }

    // Plays a little, then pauses: the state the seek and step rows start in.
    bool PlayThenPause() {
        player->SetNotify(true);
        player->Play();
        const std::uint64_t before = Drawn();
        if (!PumpUntil([&] { return Drawn() > before + 5; }, std::chrono::seconds(10))) return false;
        player->Pause();
        return PumpUntil([&] { return player->GetMode() == mplayer2::mpPaused; }, std::chrono::seconds(5));
    }

    // A press and release of the bar's button in cell `cell` (0 is Play),
    // posted as a user's would be: the bar's own click path follows.
    void PostClick(int cell) const { PostClickAt(player->GetHandle(), CellCentre(cell), player->GetHeight() / 2); }
    // Any thread.
    static void PostClickAt(win::HWND bar, int x, int y) {
        win::PostMessage(bar, win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(x, y));
        win::PostMessage(bar, win::WM_LBUTTONUP, 0, win::MAKELPARAM(x, y));
    }
    // Nine cells that share their edges.
    int CellCentre(int cell) const {
        const int width = player->GetWidth() / 9;
        return cell * (width - 1) + width / 2;
    }

    // Runs `action` and waits for a new frame drawn; ms, or -1.
    double UntilNewFrame(const std::function<void()>& action) {
        const std::uint64_t before = Drawn();
        const auto t0 = Clock::now();
        action();
        if (!PumpUntil([&] { return Drawn() > before; }, std::chrono::seconds(10))) return -1;
        return MsBetween(t0, Clock::now());
    }
};

// Seek targets: five frames spread over the clip, visited in turn, so that
// every five seeks cost alike from one round to the next. The peers use the
// same five.
constexpr int kTargets = 5;
int TargetFrame(int i, int frames) { return (frames / 7 + (i % kTargets) * (frames * 3 / 7)) % (frames - 2) + 1; }

int Usage() {
    std::fprintf(stderr, "usage: pellax_harness [--size WxH] dest|open|seek|step|back|play|resp FILE [N [K]]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 640, height = 516;
    if (argc > 2 && std::string(argv[1]) == "--size") {
        if (std::sscanf(argv[2], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) return Usage();
        argc -= 2;
        argv += 2;
    }
    if (argc < 3) return Usage();
    const std::string mode = argv[1], file = argv[2];
    const int n = argc > 3 ? std::atoi(argv[3]) : 7;
    if (n <= 0) return Usage();

    mci::ServiceSettings settings = mci::GetServiceSettings();
    settings.audioOutput = mci::ServiceSettings::AudioOutput::Null;
    mci::SetServiceSettings(settings);
    bool failed = false;
    vcl::SetShowMessageHandler([&failed](const std::string& text) {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        failed = true;
    });

    Bench b(file, width, height);
    if (mode == "open") {
        // The first open in a process loads the engine's plugins; not counted.
        for (int i = 0; i <= n; ++i) {
            const double ms = b.OpenTimed();
            if (ms < 0 || failed) return 1;
            if (i > 0) std::printf("open_ms %.3f\n", ms);
            b.player->Close();
            vcl::Application()->ProcessMessages();
        }
        return 0;
    }

    // Distinct frames drawn from here on, the open's first one included.
    const std::uint64_t atStart = Drawn();
    if (b.OpenTimed() < 0 || failed) {
        std::fprintf(stderr, "pellax_harness: %s did not open\n", file.c_str());
        return 1;
    }
    if (mode == "dest") {
        // What the device drew, not what the fit asked for.
        const mci::PlaybackStatistics stats = mci::GetPlaybackStatistics();
        std::printf("dest %d %d\n", stats.lastDrawnWidth, stats.lastDrawnHeight);
        return 0;
    }
    if (mode == "seek" || mode == "step") {
        b.player->SetTimeFormat(mplayer2::tfFrames);
        const int frames = b.player->GetLength();
        if (frames < 10 || !b.PlayThenPause()) return 1;
        if (mode == "step") {
            if (argc > 4) b.player->SetStepFrames(std::atoi(argv[4]));
            std::printf("step_frames %d\n", b.player->GetStepFrames());
        }
        // One seek first, not counted: the first in a process is slower.
        if (b.UntilNewFrame([&] { b.player->SetPosition(frames / 2); }) < 0) return 1;
        PumpUntil([] { return false; }, std::chrono::milliseconds(50));
        for (int i = 0; i < n; ++i) {
            const int frame = TargetFrame(i, frames);
            double ms = b.UntilNewFrame([&] { b.player->SetPosition(frame); });
            if (ms < 0) return 1;
            if (mode == "step") {
                // Let the seek settle before stepping from its frame.
                PumpUntil([] { return false; }, std::chrono::milliseconds(50));
                ms = b.UntilNewFrame([&] { b.player->Step(); });
                if (ms < 0) return 1;
                std::printf("step_ms %.3f\n", ms);
            } else {
                std::printf("seek_ms %.3f\n", ms);
            }
            if (failed) return 1;
        }
        return 0;
    }
    if (mode == "back") {
        b.player->SetTimeFormat(mplayer2::tfFrames);
        const int frames = b.player->GetLength();
        if (frames < 40 || !b.PlayThenPause()) return 1;
        b.player->SetStepFrames(1);
        if (b.UntilNewFrame([&] { b.player->SetPosition(frames / 2); }) < 0) return 1;
        PumpUntil([] { return false; }, std::chrono::milliseconds(50));
        for (int i = 0; i < n; ++i) {
            // Far enough from the start for 30 steps back.
            const int frame = std::max(31, TargetFrame(i, frames));
            if (b.UntilNewFrame([&] { b.player->SetPosition(frame); }) < 0) return 1;
            PumpUntil([] { return false; }, std::chrono::milliseconds(50));
            const double step = b.UntilNewFrame([&] { b.player->Step(); });
            const double back = b.UntilNewFrame([&] { b.player->Back(); });
            if (step < 0 || back < 0 || b.player->GetPosition() != frame) return 1;
            double run = 0, slowest = 0;
            for (int k = 1; k <= 30; ++k) {
                const double ms = b.UntilNewFrame([&] { b.player->Back(); });
                if (ms < 0 || b.player->GetPosition() != frame - k) return 1;
                run += ms;
                slowest = std::max(slowest, ms);
            }
            // The kept frames now lie around frame - 30 (and the few before
            // the seek): 40 frames past `frame`, or before what was kept when
            // that is past the end, none of them is near.
            const int cold = frame + 41 < frames ? frame + 40 : std::max(1, frame - 70);
            if (b.UntilNewFrame([&] { b.player->SetPosition(cold); }) < 0) return 1;
            PumpUntil([] { return false; }, std::chrono::milliseconds(50));
            const double coldBack = b.UntilNewFrame([&] { b.player->Back(); });
            if (coldBack < 0 || b.player->GetPosition() != cold - 1) return 1;
            std::printf("step_ms %.3f\nback_ms %.3f\nback30_ms %.3f\nback30_max_ms %.3f\ncold_back_ms %.3f\n", step,
                        back, run / 30, slowest, coldBack);
            if (failed) return 1;
        }
        std::printf("ring_peak_mib %.1f\n", mci::GetPlaybackStatistics().frameRingPeak / 1048576.0);
        return 0;
    }
    if (mode == "play") {
        // The first frame, drawn at the open, is the one the play starts on.
        b.player->SetTimeFormat(mplayer2::tfMilliseconds);
        const double lengthMs = b.player->GetLength();
        // The notices of the commands so far (a successful one, stopped) are not the play's end.
        vcl::Application()->ProcessMessages();
        b.ended = false;
        const mci::PlaybackStatistics before = mci::GetPlaybackStatistics();
        b.player->SetNotify(true);
        const auto t0 = Clock::now();
        b.PostClick(0);
        if (!PumpUntil([&] { return b.ended || failed; }, std::chrono::seconds(120)) || failed) return 1;
        const double took = MsBetween(t0, Clock::now());
        const mci::PlaybackStatistics after = mci::GetPlaybackStatistics();
        std::printf("frames %llu\n", static_cast<unsigned long long>(Drawn() - atStart));
        std::printf("late %llu\n", static_cast<unsigned long long>(after.framesLate - before.framesLate));
        std::printf("dropped %llu\n", static_cast<unsigned long long>(after.framesDropped - before.framesDropped));
        std::printf("end_late_ms %.1f\n", took - lengthMs);
        return 0;
    }
    if (mode == "resp") {
        // A poster thread presses and releases the Pause button at random
        // moments; the handler keeps the button from acting, so playback
        // goes on undisturbed.
        std::mutex lock;
        std::vector<Clock::time_point> posted;
        std::vector<double> latencies;
        b.player->OnClick = mplayer2::EMPNotify::FromFunction(
            [&](vcl::TObject*, mplayer2::TMPBtnType button, bool& doDefault) {
                const auto now = Clock::now();
                if (button != mplayer2::btPause) return;
                doDefault = false;
                std::lock_guard g(lock);
                if (latencies.size() < posted.size()) latencies.push_back(MsBetween(posted[latencies.size()], now));
            });
        b.player->SetNotify(true);
        b.PostClick(0);
        if (!PumpUntil([] { return mci::GetPlaybackStatistics().framesDrawn > 5; }, std::chrono::seconds(10)))
            return 1;
        // The poster thread touches no component: the bar's handle and the
        // point are read here.
        const win::HWND bar = b.player->GetHandle();
        const int px = b.CellCentre(1), py = b.player->GetHeight() / 2;
        std::atomic<bool> stop{false};
        std::thread poster([&] {
            std::mt19937 rng(12345);
            std::uniform_int_distribution<int> gap(8, 30);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            while (!stop.load()) {
                std::size_t waiting;
                {
                    std::lock_guard g(lock);
                    waiting = posted.size() - latencies.size();
                }
                if (waiting == 0) {
                    {
                        std::lock_guard g(lock);
                        posted.push_back(Clock::now());
                    }
                    Bench::PostClickAt(bar, px, py);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(gap(rng)));
            }
        });
        const bool ok = PumpUntil([&] { return b.ended || failed; }, std::chrono::seconds(120));
        stop = true;
        poster.join();
        if (!ok || failed) return 1;
        std::lock_guard g(lock);
        if (latencies.empty()) {
            std::fprintf(stderr, "pellax_harness: no click reached the handler\n");
            return 1;
        }
        for (double ms : latencies) std::printf("resp_ms %.4f\n", ms);
        return 0;
    }
    return Usage();
}
