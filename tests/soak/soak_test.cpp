// Soak: a long random run of commands, clicks, resizes and destructions
// over the real devices (wave audio, video with sound, a new recording),
// with a watchdog. After every step: no command hung or took more than
// three seconds (times the slack of instrumented builds), no player got more
// notices than it sent notifying commands, and the mode is what the command
// asked for; after every close, every notifying command has had exactly one
// notice. At the end no device, GStreamer element, thread or file
// descriptor is left beyond what the process had before the run.
//
// PELLAX_SOAK_STEPS sets the number of steps (10000), PELLAX_SOAK_SEED the
// seed (printed at the start either way, to replay a failure). The run
// prints the process's memory (rss and its peak), threads and descriptors
// at its start and end, and PELLAX_SOAK_REPORTS times on the way.
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mplayer2/EMCIDeviceError.h"
#include "orvpellax/OrvPellax.h"
#include "platform/mci/Service.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "tests/support/GstLog.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/Timing.h"
#include "tests/support/RepaintCheck.h"

namespace {

using namespace orvpellax;
using mplayer2::TMPBtnType;
using mplayer2::TMPModes;
using mplayer2::TMPTimeFormats;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The element leak check needs GStreamer's leak tracer, which is chosen
// from the environment when GStreamer starts: before any test runs.
const bool kTracerSet = [] {
    ::setenv("GST_TRACERS", "leaks(filters=\"GstElement\",stack-traces-flags=none)", 1);
    return true;
}();

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// GStreamer elements alive in the process, by factory-less type name.
std::map<std::string, int> LiveElements() {
    std::map<std::string, int> out;
    GList* tracers = gst_tracing_get_active_tracers();
    for (GList* l = tracers; l; l = l->next) {
        GObject* tracer = G_OBJECT(l->data);
        if (!g_type_name(G_OBJECT_TYPE(tracer)) || std::string(g_type_name(G_OBJECT_TYPE(tracer))) != "GstLeaksTracer")
            continue;
        GstStructure* info = nullptr;
        g_signal_emit_by_name(tracer, "get-live-objects", &info);
        if (!info) continue;
        const GValue* list = gst_structure_get_value(info, "live-objects-list");
        for (guint i = 0; list && i < gst_value_list_get_size(list); ++i) {
            const GstStructure* o = gst_value_get_structure(gst_value_list_get_value(list, i));
            const GValue* obj = gst_structure_get_value(o, "object");
            if (obj && G_VALUE_HOLDS_OBJECT(obj) && g_value_get_object(obj))
                ++out[G_OBJECT_TYPE_NAME(g_value_get_object(obj))];
            else
                ++out["?"];
        }
        gst_structure_free(info);
    }
    g_list_free_full(tracers, gst_object_unref);
    return out;
}

int CountEntries(const char* dir) {
    int n = 0;
    if (DIR* d = ::opendir(dir)) {
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ++n;
        ::closedir(d);
    }
    return n - 1;  // the directory stream's own descriptor for /proc/self/fd
}

std::multiset<std::string> ThreadNames() {
    std::multiset<std::string> names;
    for (const auto& t : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(t.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.insert(name);
    }
    return names;
}

// A field of /proc/self/status in kB (VmRSS, VmHWM: the peak so far).
long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.starts_with(key)) return std::atol(line.c_str() + key.size());
    return -1;
}

// The process's memory, threads and descriptors, for the run's log.
void Report(const char* when) {
    std::printf("soak: %s: rss %ld kB, peak rss %ld kB, %zu threads, %d fds\n", when, StatusKb("VmRSS"),
                StatusKb("VmHWM"), ThreadNames().size(), CountEntries("/proc/self/fd"));
    std::fflush(stdout);
}

std::string Join(const std::multiset<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Aborts the process, with what it was doing, when a step takes too long.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { Run(); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    void Beat(const std::string& what) {
        std::lock_guard lock(mutex_);
        what_ = what;
        last_ = Clock::now();
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        while (!done_) {
            cv_.wait_for(lock, std::chrono::seconds(1));
            if (!done_ && Clock::now() - last_ > limit_) {
                std::fprintf(stderr, "soak: watchdog: no progress for %llds in: %s\n",
                             static_cast<long long>(limit_.count()), what_.c_str());
                std::fflush(stderr);
                std::abort();
            }
        }
    }
    std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::string what_ = "start";
    Clock::time_point last_ = Clock::now();
    std::thread thread_;
};

// What the soak reads of a player beyond its public face.
class Probe {
public:
    virtual ~Probe() = default;
    int notices = 0;  // MM_MCINOTIFY messages that reached the player's window
    virtual bool Opened() const = 0;
    virtual int CellLeft(TMPBtnType b) const = 0;
    virtual int CellWidth() const = 0;
};

// A player of either kind, counting the notices that reach its window.
template <typename Base>
class Probed : public Base, public Probe {
public:
    using Base::Base;
    void Dispatch(vcl::TMessage& m) override {
        if (m.Msg == mci::MM_MCINOTIFY) ++notices;
        Base::Dispatch(m);
    }
    bool Opened() const override { return this->IsOpen; }
    int CellLeft(TMPBtnType b) const override {
        int x = 0;
        for (int k = 0; k < static_cast<int>(b); ++k)
            if (this->Buttons[static_cast<TMPBtnType>(k)].Visible) x += this->ButtonWidth - 1;
        return x;
    }
    int CellWidth() const override { return this->ButtonWidth; }
};
using FittedPlayer = Probed<TKorvelMediaPlayer>;
using PlainBar = Probed<mplayer2::TCustomMediaPlayer>;

enum class Media { Wave, Video, NewWave };

const double kLongestStep = 3.0 * support::TimeSlack();  // seconds

class Soak {
public:
    Soak(unsigned seed, support::TempDir& dir) : rng_(seed) {
        wav_ = dir.File("tone.wav");
        avi_ = dir.File("clip.avi");
        saved_ = dir.File("saved.wav");
        EXPECT_TRUE(support::WriteToneWav(wav_, 22050 * 2, 440.0, 22050, 1));
        EXPECT_TRUE(support::MakeTestVideo(avi_, support::Container::Avi, 50, 64, 48, 25, true));
        form_ = new vcl::TForm(nullptr);
        form_->SetBounds(0, 0, 420, 320);
        form_->Show();
        container_ = new vcl::TPanel(form_);
        container_->SetBounds(0, 0, 320, 240);
        container_->SetParent(form_);
        NewPlayer();
        previousObserver_ = mci::SetCommandObserver([this](const mci::CommandEvent& e) { Observe(e); });
        previousMessages_ = vcl::SetShowMessageHandler([this](const std::string& text) { messages_.push_back(text); });
    }
    ~Soak() {
        mci::SetCommandObserver(previousObserver_);
        vcl::SetShowMessageHandler(previousMessages_);
        delete form_;
        Pump(milliseconds(50));
    }

    // One random step; returns its description (for the watchdog and failures).
    std::string Describe() const { return what_; }

    void Step(int index) {
        const int pick = std::uniform_int_distribution<int>(0, 99)(rng_);
        what_ = "step " + std::to_string(index) + ": ";
        const auto began = Clock::now();
        const char* kind = "wait";
        try {
            // Each kind takes the picks below its bound that the kinds
            // before it left; a command of the player alone has no step of
            // the soak's own.
            using Player = mplayer2::TCustomMediaPlayer;
            struct Kind {
                int below;
                const char* name;
                void (Soak::*own)();
                void (Player::*command)();
            };
            static constexpr Kind kinds[] = {
                {12, "close", &Soak::CloseNow, nullptr},
                {24, "Play", nullptr, &Player::Play},
                {30, "Pause", nullptr, &Player::Pause},
                {34, "PauseOnly", nullptr, &Player::PauseOnly},
                {38, "Resume", nullptr, &Player::Resume},
                {44, "Stop", nullptr, &Player::Stop},
                {50, "Seek", &Soak::Seek, nullptr},
                {54, "Step", nullptr, &Player::Step},
                {57, "Back", nullptr, &Player::Back},
                {59, "Rewind", nullptr, &Player::Rewind},
                {61, "Next", nullptr, &Player::Next},
                {63, "Previous", nullptr, &Player::Previous},
                {66, "StartRecording", nullptr, &Player::StartRecording},
                {67, "save", &Soak::SaveNow, nullptr},
                {71, "time format", &Soak::TimeFormat, nullptr},
                {74, "from/to", &Soak::FromTo, nullptr},
                {82, "click", &Soak::ClickSome, nullptr},
                {88, "resize", &Soak::ResizeContainer, nullptr},
                {90, "destroy", &Soak::DestroyPlayer, nullptr},
            };
            // A closed player mostly gets opened again: most of the run is
            // spent on open devices, some on commands to a closed one.
            if (pick < 8 || (!probe_->Opened() && pick < 60)) {
                kind = "open";
                OpenSome();
            } else if (const auto it = std::ranges::find_if(kinds, [pick](const Kind& k) { return pick < k.below; });
                       it != std::end(kinds)) {
                kind = it->name;
                if (it->own) (this->*it->own)();
                else Command(kind, [&] { (p_->*it->command)(); });
            } else {
                Pump(milliseconds(std::uniform_int_distribution<int>(0, 60)(rng_)));
            }
        } catch (const mplayer2::EMCIDeviceError& e) {
            // Only a command on a closed player raises; anything else is a fault.
            if (probe_->Opened()) ADD_FAILURE() << what_ << ": raised \"" << e.what() << "\" on an open device";
        }
        Pump(milliseconds(0));
        const double took = std::chrono::duration<double>(Clock::now() - began).count();
        KindTotal& total = byKind[kind];
        ++total.steps;
        total.seconds += took;
        if (took > total.longest) {
            total.longest = took;
            total.longestStep = what_;
        }
        // No step waits longer than a user would call a freeze: the
        // longest real one (an open, a seek landing on its frame) takes a
        // small part of this.
        if (took > kLongestStep)
            ADD_FAILURE() << what_ << ": took " << took << " s (kind " << kind << ")";
        if (probe_->notices > expected_)
            ADD_FAILURE() << what_ << ": " << probe_->notices << " notices for " << expected_ << " notifying commands";
        if (!messages_.empty()) {
            ADD_FAILURE() << what_ << ": message box \"" << messages_.front() << "\"";
            messages_.clear();
        }
    }

    // Opens, plays a little and closes each kind of media once.
    void EveryDeviceOnce() {
        for (const Media m : {Media::Wave, Media::Video, Media::NewWave}) {
            what_ = "warm-up: ";
            while (fitted_ && m == Media::NewWave) DestroyPlayer();
            OpenKind(m);
            if (m == Media::NewWave)
                Command("StartRecording", [&] { p_->StartRecording(); });
            else
                Command("Play", [&] { p_->Play(); });
            Pump(milliseconds(150));
            CloseNow();
        }
    }

    // Ends the run: the player and its device go, every notice arrives.
    void Finish() {
        what_ = "finish";
        if (probe_->Opened()) CloseNow();
        delete p_;
        p_ = nullptr;
        probe_ = nullptr;
        Pump(milliseconds(100));
    }

    int commands = 0, onClosed = 0, notifying = 0, opens = 0, clicks = 0, resizes = 0, destructions = 0, closes = 0;
    std::map<std::string, int> refused;  // command -> times the device refused it (not a fault)
    struct KindTotal {
        int steps = 0;
        double seconds = 0, longest = 0;
        std::string longestStep;
    };
    std::map<std::string, KindTotal> byKind;  // the steps of each kind, their time and the longest

private:
    // The fitted player (files into its panel in the container) or the
    // plain bar (files and new recordings, video into the container).
    void NewPlayer() {
        fitted_ = std::uniform_int_distribution<int>(0, 1)(rng_) == 0;
        if (fitted_) {
            auto* f = new FittedPlayer(form_);
            f->SetDisplay(container_);
            p_ = f;
            probe_ = f;
        } else {
            auto* b = new PlainBar(form_);
            b->SetDisplay(container_);
            p_ = b;
            probe_ = b;
        }
        p_->SetBounds(10, 250, 260, 30);
        p_->SetParent(form_);
        expected_ = 0;
        media_ = Media::Wave;
    }

    void Observe(const mci::CommandEvent& e) {
        if (!p_ || !e.reachedDriver) return;
        if (e.command != mci::MCI_STATUS && e.command != mci::MCI_GETDEVCAPS)
            sent_.push_back(e);
        if (e.result != 0 || !(e.flags & mci::MCI_NOTIFY)) return;
        ++expected_;
        ++notifying;
    }

    void Pump(milliseconds time) {
        const auto until = Clock::now() + time;
        do {
            vcl::Application()->ProcessMessages();
            if (Clock::now() >= until) break;
            win::WaitMessage(std::min<milliseconds>(milliseconds(10), std::chrono::duration_cast<milliseconds>(
                                                                          until - Clock::now())));
        } while (Clock::now() < until);
    }

    // Every notifying command of the closed player has had its one notice.
    // A close ends the device's streaming and posts what is left to notify
    // before it returns, so one pass over the queue delivers them all.
    void ExpectAllNoticed(const std::string& when) {
        vcl::Application()->ProcessMessages();
        if (probe_->notices != expected_)
            ADD_FAILURE() << when << ": " << probe_->notices << " notices for " << expected_ << " notifying commands";
    }

    void OpenSome() { OpenKind(static_cast<Media>(std::uniform_int_distribution<int>(0, fitted_ ? 1 : 2)(rng_))); }

    void OpenKind(Media m) {
        media_ = m;
        what_ += m == Media::Wave ? "Open wave" : m == Media::Video ? "Open video" : "Open new recording";
        if (probe_->Opened()) CloseNow();
        p_->SetFileName(media_ == Media::Wave ? wav_ : media_ == Media::Video ? avi_ : "");
        p_->SetDeviceType(media_ == Media::NewWave ? mplayer2::dtWaveAudio : mplayer2::dtAutoSelect);
        p_->Open();
        ++opens;
        if (p_->GetError() != 0 || !probe_->Opened())
            ADD_FAILURE() << what_ << ": error " << p_->GetError() << " " << p_->GetErrorMessage();
    }

    void CloseNow() {
        what_ += "Close";
        const bool wasOpen = probe_->Opened();
        p_->Close();
        ++closes;
        if (wasOpen) ExpectAllNoticed(what_);
    }

    // A transport command: the device may refuse what it cannot do (the
    // refusal is counted), but what it takes must leave the mode asked for.
    void Command(const std::string& name, const std::function<void()>& run) {
        what_ += name;
        if (!probe_->Opened()) {
            EXPECT_THROW(run(), mplayer2::EMCIDeviceError) << what_ << " on a closed player";
            ++onClosed;
            return;
        }
        const TMPModes before = p_->GetMode();
        sent_.clear();
        run();
        const std::vector<mci::CommandEvent> sent = sent_;
        ++commands;
        if (!sent.empty() && sent.back().result != 0) {
            ++refused[name];
            return;
        }
        const TMPModes after = p_->GetMode();
        // A command the bar does not send (a step without video) leaves the
        // mode as it was, but for a play that reached its end meanwhile.
        std::set<TMPModes> allowed =
            sent.empty() ? std::set<TMPModes>{before, TMPModes::mpStopped} : Allowed(name, before);
        // A save at work (not ready) may end while the command runs.
        if (before == TMPModes::mpNotReady && !allowed.empty()) allowed.insert(TMPModes::mpStopped);
        if (!allowed.empty() && !allowed.count(after))
            ADD_FAILURE() << what_ << ": mode " << static_cast<int>(after) << " after mode " << static_cast<int>(before);
    }

    // The modes a taken command may leave, from the mode before it. A play
    // or a resume may already have reached its end; a recording ends only
    // when it is stopped or paused.
    static std::set<TMPModes> Allowed(const std::string& name, TMPModes before) {
        using enum TMPModes;
        if (name == "Play") return {mpPlaying, mpStopped};
        if (name == "StartRecording") return {mpRecording};
        if (name == "Stop") return {mpStopped, mpSeeking};
        // Pause toggles between playing and paused and leaves any other mode.
        if (name == "Pause") {
            if (before == mpPlaying) return {mpPaused};
            if (before == mpPaused) return {mpPlaying, mpRecording, mpStopped};
            return {before};
        }
        if (name == "PauseOnly") {
            if (before == mpPlaying || before == mpRecording || before == mpPaused) return {mpPaused};
            return {before};
        }
        if (name == "Resume") {
            // A resume that the device refuses becomes a play.
            if (before == mpPaused) return {mpPlaying, mpRecording, mpStopped};
            return {before, mpPlaying, mpStopped};
        }
        if (name == "Step" || name == "Back" || name == "Rewind" || name == "Next" || name == "Previous" ||
            name == "Seek")
            return {mpStopped, mpSeeking, mpPaused};
        return {};
    }

    void Seek() {
        Command("Seek", [&] {
            const std::int32_t length = p_->GetLength();
            p_->SetPosition(std::uniform_int_distribution<std::int32_t>(0, std::max(0, length))(rng_));
        });
    }

    void SaveNow() {
        what_ += "Save";
        if (!probe_->Opened() || media_ == Media::Video) return;
        p_->SetFileName(saved_);
        p_->Save();
        ++commands;
        if (p_->GetError() != 0) ++refused["Save"];
    }

    void TimeFormat() {
        static const TMPTimeFormats formats[] = {TMPTimeFormats::tfMilliseconds, TMPTimeFormats::tfFrames,
                                                 TMPTimeFormats::tfSamples, TMPTimeFormats::tfBytes,
                                                 TMPTimeFormats::tfHMS, TMPTimeFormats::tfSMPTE25};
        const TMPTimeFormats f = formats[std::uniform_int_distribution<int>(0, 5)(rng_)];
        what_ += "TimeFormat " + std::to_string(static_cast<int>(f));
        if (!probe_->Opened()) return;
        p_->SetTimeFormat(f);
        ++commands;
        if (p_->GetError() != 0) {
            ++refused["TimeFormat"];
        } else if (p_->GetTimeFormat() != f) {
            ADD_FAILURE() << what_ << ": the device reports format " << static_cast<int>(p_->GetTimeFormat());
        }
    }

    void FromTo() {
        what_ += "From/To";
        if (!probe_->Opened()) return;
        const std::int32_t length = std::max(1, p_->GetLength());
        std::uniform_int_distribution<std::int32_t> at(0, length);
        const std::int32_t a = at(rng_), b = at(rng_);
        p_->SetFrom(std::min(a, b));
        p_->SetTo(std::max(a, b));
    }

    // A left click on a visible button, through the platform's input.
    void ClickSome() {
        const int b = std::uniform_int_distribution<int>(0, 8)(rng_);
        what_ += "click " + std::to_string(b);
        win::POINT pt{probe_->CellLeft(static_cast<TMPBtnType>(b)) + probe_->CellWidth() / 2, p_->GetHeight() / 2};
        win::ClientToTop(p_->GetHandle(), &pt);
        const win::HWND top = form_->GetHandle();
        win::input::MouseDown(top, win::input::Button::Left, pt.x, pt.y);
        win::input::MouseUp(top, win::input::Button::Left, pt.x, pt.y);
        ++clicks;
    }

    void ResizeContainer() {
        std::uniform_int_distribution<int> w(0, 400), h(0, 300);
        const int cw = w(rng_), ch = h(rng_);
        what_ += "resize " + std::to_string(cw) + "x" + std::to_string(ch);
        container_->SetBounds(0, 0, cw, ch);
        ++resizes;
    }

    void DestroyPlayer() {
        what_ += "destroy";
        delete p_;
        ++destructions;
        NewPlayer();
    }

    std::mt19937 rng_;
    std::string wav_, avi_, saved_;
    vcl::TForm* form_ = nullptr;
    vcl::TPanel* container_ = nullptr;
    mplayer2::TCustomMediaPlayer* p_ = nullptr;
    Probe* probe_ = nullptr;
    bool fitted_ = true;
    Media media_ = Media::Wave;
    int expected_ = 0;
    std::string what_;
    std::vector<std::string> messages_;
    std::vector<mci::CommandEvent> sent_;  // transport commands that reached the device
    mci::CommandObserver previousObserver_;
    vcl::ShowMessageHandler previousMessages_;
};

TEST(Soak, RandomCommandsClicksAndResizesOnRealDevices) {
    const int steps = EnvInt("PELLAX_SOAK_STEPS", 10000);
    const unsigned seed = static_cast<unsigned>(EnvInt("PELLAX_SOAK_SEED", static_cast<int>(std::random_device{}())));
    std::printf("soak: %d steps, seed %u (PELLAX_SOAK_SEED=%u to replay)\n", steps, seed, seed);
    std::fflush(stdout);

    mci::ServiceSettings settings = mci::GetServiceSettings();
    settings.audioOutput = mci::ServiceSettings::AudioOutput::Null;
    settings.recordingInput = mci::ServiceSettings::RecordingInput::TestTone;
    mci::SetServiceSettings(settings);
    support::TempDir dir;

    // What the process holds before the run, once every kind of device has
    // been opened and closed (GStreamer's and the service's lasting state).
    {
        Soak warmup(seed, dir);
        warmup.EveryDeviceOnce();
        warmup.Finish();
    }
    const int fdsBefore = CountEntries("/proc/self/fd");
    const auto threadsBefore = ThreadNames();
    const auto elementsBefore = LiveElements();
    Report("start");
    // PELLAX_SOAK_REPORTS: how many times a long run reports on the way.
    const int reports = EnvInt("PELLAX_SOAK_REPORTS", 0);
    const int reportEvery = reports > 0 ? std::max(1, steps / reports) : 0;

    // GStreamer's criticals, and its warnings that name an element of ours
    // (a pad that got its caps before its stream-start), fail the run.
    const support::GstCriticals criticals;
    Watchdog watchdog(std::chrono::duration_cast<std::chrono::seconds>(support::Slack(std::chrono::seconds(30))));
    int ran = 0;
    Soak soak(seed, dir);
    const auto started = Clock::now();
    for (int i = 0; i < steps && !::testing::Test::HasFatalFailure(); ++i) {
        watchdog.Beat("step " + std::to_string(i) + " (seed " + std::to_string(seed) + ")");
        soak.Step(i);
        ++ran;
        // Every so often the windows, their paints done, must look as a
        // paint of everything from scratch does.
        if (ran % 50 == 0) {
            vcl::Application()->ProcessMessages();
            support::ExpectWholeRepaintEverywhere("step " + std::to_string(i) + " (" + soak.Describe() + ")");
        }
        if (reportEvery > 0 && ran % reportEvery == 0) Report(("step " + std::to_string(ran)).c_str());
        if (::testing::Test::HasFailure()) {
            std::printf("soak: first failure at step %d: %s (seed %u)\n", i, soak.Describe().c_str(), seed);
            break;
        }
    }
    watchdog.Beat("finish");
    soak.Finish();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::printf(
        "soak: %d steps in %.1f s: %d commands to open devices (%d notifying), %d to a closed player, %d opens, %d closes, %d clicks, %d resizes, "
        "%d destructions\n",
        ran, seconds, soak.commands, soak.notifying, soak.onClosed, soak.opens, soak.closes, soak.clicks, soak.resizes,
        soak.destructions);
    for (const auto& [name, k] : soak.byKind)
        std::printf("soak: %s: %d steps, %.1f s, %.2f ms each, longest %.1f ms (%s)\n", name.c_str(), k.steps,
                    k.seconds, k.steps ? 1000 * k.seconds / k.steps : 0.0, 1000 * k.longest, k.longestStep.c_str());
    for (const auto& [name, n] : soak.refused) std::printf("soak: refused by the device: %s x%d\n", name.c_str(), n);
    Report("end");
    EXPECT_EQ(ran, steps);

    EXPECT_TRUE(mci::OpenDevices().empty());
    EXPECT_EQ(criticals.Messages(), std::vector<std::string>{}) << "GStreamer criticals (seed " << seed << ")";
    // Streaming threads end when their pipelines go; give GLib's pools a
    // moment to retire idle workers.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (ThreadNames().size() > threadsBefore.size() && Clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(100));
    EXPECT_LE(ThreadNames().size(), threadsBefore.size())
        << "before: " << Join(threadsBefore) << "\nafter: " << Join(ThreadNames());
    EXPECT_EQ(CountEntries("/proc/self/fd"), fdsBefore);
    const auto elementsAfter = LiveElements();
    for (const auto& [type, n] : elementsAfter) {
        const auto it = elementsBefore.find(type);
        EXPECT_LE(n, it == elementsBefore.end() ? 0 : it->second) << "GStreamer elements left: " << type;
    }
}

// The other ending: a run that stops where it stands and leaves the
// process, with whatever devices are open playing, recording, paused or
// seeking and the form still up, as a program that returns from main.
// It runs as a child of this test (the same program, with
// PELLAX_SOAK_EXIT_CHILD set), which must end at once with status 0 and
// nothing reported by a sanitizer.
TEST(Soak, ARunThatEndsByLeavingTheProcess) {
    const int steps = std::max(50, EnvInt("PELLAX_SOAK_STEPS", 10000) / 20);
    const unsigned seed = static_cast<unsigned>(EnvInt("PELLAX_SOAK_SEED", static_cast<int>(std::random_device{}()))) + 1;
    if (std::getenv("PELLAX_SOAK_EXIT_CHILD")) {
        mci::ServiceSettings settings = mci::GetServiceSettings();
        settings.audioOutput = mci::ServiceSettings::AudioOutput::Null;
        settings.recordingInput = mci::ServiceSettings::RecordingInput::TestTone;
        mci::SetServiceSettings(settings);
        // The media go with the process's static objects; the run itself
        // is never finished.
        static support::TempDir dir;
        static Soak* soak = new Soak(seed, dir);
        for (int i = 0; i < steps; ++i) soak->Step(i);
        std::printf("soak: exit after %d steps with %zu devices open\n", steps, mci::OpenDevices().size());
        std::fflush(stdout);
        std::exit(0);
    }
    std::printf("soak: a run of %d steps that leaves the process, seed %u\n", steps, seed);
    std::fflush(stdout);
    support::TempDir dir;
    const std::string errors = dir.File("stderr.txt");
    const std::string command = "PELLAX_SOAK_EXIT_CHILD=1 PELLAX_SOAK_SEED=" + std::to_string(seed - 1) +
                                " /proc/" + std::to_string(::getpid()) +
                                "/exe --gtest_filter=Soak.ARunThatEndsByLeavingTheProcess 2>" + errors;
    const auto started = Clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    const std::string wrote = text.str();
    std::printf("soak: the child ended in %.1f s with status %d\n", seconds, status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "; it wrote:\n" << wrote;
    EXPECT_EQ(wrote.find("Sanitizer"), std::string::npos) << wrote;
    EXPECT_EQ(wrote.find("runtime error"), std::string::npos) << wrote;
}

}  // namespace
