// The player program: a form with a video container and the fitted
// player's bar below it, playing the file given on the command line or a
// sample clip it makes on first use. In a window when there is a display;
// headless (no window, snapshots and printed notices) otherwise.
//
//   pellax_player [options] [FILE]
//     --headless           never open a window
//     --play               start at once, through the bar's own click on Play
//     --until-end          stop when the playback has ended (in a window too)
//     --snapshot MS:PATH   headless: write a PNG of the form MS ms after the start
//     --timeout S          headless: give up after S seconds (default 60)
//     --size WxH           the form's size
//     --null-audio         a null audio output even when a sound device is there
//
// Environment (this program only): PELLAX_AUDIO=null, PELLAX_DEBUG=1.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/player/PlayerForm.h"
#include "apps/player/SampleClip.h"
#include "platform/mci/Service.h"
#include "platform/mci/Statistics.h"
#include "platform/present/Presenter.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Input.h"
#include "platform/win/Snapshot.h"
#include "platform/win/Window.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Snapshot {
    int ms = 0;
    std::string path;
    bool done = false;
};

struct Options {
    bool headless = false;
    bool play = false;
    bool untilEnd = false;
    bool nullAudio = false;
    int timeoutSeconds = 60;
    int width = 640, height = 520;
    std::vector<Snapshot> snapshots;
    std::string file;
};

int Usage(const char* why) {
    std::fprintf(stderr, "pellax_player: %s\n", why);
    std::fprintf(stderr,
                 "usage: pellax_player [--headless] [--play] [--until-end] [--snapshot MS:PATH]... [--timeout S]\n"
                 "                     [--size WxH] [--null-audio] [FILE]\n");
    return 2;
}

bool ParseInt(const std::string& s, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || v < 0 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

bool Parse(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--play") o.play = true;
        else if (a == "--until-end") o.untilEnd = true;
        else if (a == "--null-audio") o.nullAudio = true;
        else if (a == "--timeout") {
            if (!value(v) || !ParseInt(v, o.timeoutSeconds)) return error = "--timeout needs seconds", false;
        } else if (a == "--size") {
            const auto x = value(v) ? v.find('x') : std::string::npos;
            if (x == std::string::npos || !ParseInt(v.substr(0, x), o.width) || !ParseInt(v.substr(x + 1), o.height))
                return error = "--size needs WIDTHxHEIGHT", false;
        } else if (a == "--snapshot") {
            Snapshot s;
            const auto colon = value(v) ? v.find(':') : std::string::npos;
            if (colon == std::string::npos || !ParseInt(v.substr(0, colon), s.ms) || colon + 1 >= v.size())
                return error = "--snapshot needs MS:PATH", false;
            s.path = v.substr(colon + 1);
            o.snapshots.push_back(s);
        } else if (!a.empty() && a[0] == '-') {
            return error = "unknown option " + a, false;
        } else if (o.file.empty()) {
            o.file = a;
        } else {
            return error = "only one file can be played", false;
        }
    }
    return true;
}

const char* NoticeName(mplayer2::TMPNotifyValues v) {
    switch (v) {
        case mplayer2::nvSuccessful: return "successful";
        case mplayer2::nvSuperseded: return "superseded";
        case mplayer2::nvAborted: return "aborted";
        case mplayer2::nvFailure: return "failure";
    }
    return "?";
}

const char* ModeName(mplayer2::TMPModes m) {
    static const char* names[] = {"not ready", "stopped", "playing", "recording", "seeking", "paused", "open"};
    const auto i = static_cast<unsigned>(m);
    return i < 7 ? names[i] : "unknown";
}

// The sample lives in the user's cache folder, made once.
std::string SamplePath(std::string& error) {
    std::filesystem::path dir;
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) dir = x;
    else if (const char* h = std::getenv("HOME"); h && *h) dir = std::filesystem::path(h) / ".cache";
    else dir = std::filesystem::temp_directory_path();
    dir /= "pellax";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string path = (dir / "sample.avi").string();
    if (!std::filesystem::exists(path)) {
        std::printf("making the sample clip %s\n", path.c_str());
        error = player::WriteSampleClip(path);
    }
    return path;
}

// A press and release of the left button over the Play cell: the bar's own
// click path, so its buttons follow as for a user's click.
void ClickPlay(player::TPlayerForm& form) {
    auto* bar = form.Player();
    win::POINT p{14, bar->GetHeight() / 2};
    win::ClientToTop(bar->GetHandle(), &p);
    const win::HWND top = form.GetHandle();
    win::input::MouseMove(top, p.x, p.y);
    win::input::MouseDown(top, win::input::Button::Left, p.x, p.y);
    win::input::MouseUp(top, win::input::Button::Left, p.x, p.y);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error;
    if (!Parse(argc, argv, o, error)) return Usage(error.c_str());

    mci::ServiceSettings settings = mci::GetServiceSettings();
    const char* audioEnv = std::getenv("PELLAX_AUDIO");
    if (o.nullAudio || (audioEnv && std::string(audioEnv) == "null"))
        settings.audioOutput = mci::ServiceSettings::AudioOutput::Null;
    if (const char* d = std::getenv("PELLAX_DEBUG"); d && *d && std::string(d) != "0") settings.debugLog = true;
    mci::SetServiceSettings(settings);

    std::unique_ptr<present::Presenter> presenter;
    if (!o.headless && present::Presenter::Available()) presenter = std::make_unique<present::Presenter>();
    const bool windowed = presenter && presenter->Active();

    // Headless, a message box is a line on standard error and makes the
    // run fail.
    bool failed = false;
    if (!windowed) {
        vcl::SetShowMessageHandler([&failed](const std::string& text) {
            std::fprintf(stderr, "message: %s\n", text.c_str());
            failed = true;
        });
    }

    if (o.file.empty()) {
        o.file = SamplePath(error);
        if (!error.empty()) {
            std::fprintf(stderr, "pellax_player: %s\n", error.c_str());
            return 1;
        }
    }

    player::TPlayerForm* form = nullptr;
    try {
        player::RegisterPlayerForm();
        form = player::CreatePlayerForm();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pellax_player: %s\n", e.what());
        return 1;
    }
    vcl::Application()->SetMainForm(form);
    vcl::Application()->SetTitle("Pellax player");

    const auto start = Clock::now();
    auto ms = [&] { return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(); };
    bool ended = false;
    form->Notified = [&](mplayer2::TMPNotifyValues v) {
        const auto mode = form->Player()->GetMode();
        std::printf("[%6lld ms] notify %s, mode %s\n", static_cast<long long>(ms()), NoticeName(v), ModeName(mode));
        std::fflush(stdout);
        if (v == mplayer2::nvSuccessful && mode == mplayer2::mpStopped) {
            ended = true;
            if (windowed && o.untilEnd) vcl::Application()->Terminate();
        }
    };
    vcl::Application()->OnException =
        vcl::TExceptionEvent::FromFunction([](vcl::TObject*, const std::exception& e) { vcl::ShowMessage(e.what()); });

    // The file is set before the window first gets its size: the player
    // opens it on that first resize.
    form->Player()->SetFileName(o.file);
    form->SetBounds(0, 0, o.width, o.height);
    std::printf("opening %s\n", o.file.c_str());
    form->Show();
    vcl::Application()->ProcessMessages();
    if (!failed) {
        if (mci::OpenDevices().empty()) {
            std::fprintf(stderr, "pellax_player: the player did not open %s\n", o.file.c_str());
            failed = true;
        } else {
            std::printf("[%6lld ms] opened, mode %s\n", static_cast<long long>(ms()),
                        ModeName(form->Player()->GetMode()));
        }
    }

    if (o.play && !failed) {
        ClickPlay(*form);
        vcl::Application()->ProcessMessages();
        std::printf("[%6lld ms] play clicked, mode %s\n", static_cast<long long>(ms()),
                    ModeName(form->Player()->GetMode()));
    }

    int exitCode = 0;
    if (windowed) {
        if (!(o.untilEnd && ended)) vcl::Application()->Run();
    } else {
        const auto deadline = start + std::chrono::seconds(o.timeoutSeconds);
        for (;;) {
            vcl::Application()->ProcessMessages();
            for (Snapshot& s : o.snapshots) {
                if (s.done || ms() < s.ms) continue;
                s.done = true;
                const bool ok = win::SavePng(*win::GetWindowSurface(form->GetHandle()), s.path);
                std::printf("[%6lld ms] snapshot %s%s\n", static_cast<long long>(ms()), s.path.c_str(),
                            ok ? "" : " FAILED");
                if (!ok) exitCode = 1;
            }
            bool snapshotsLeft = false;
            for (const Snapshot& s : o.snapshots) snapshotsLeft |= !s.done;
            if (failed) break;
            if (o.untilEnd ? (ended && !snapshotsLeft) : !snapshotsLeft) break;
            if (Clock::now() > deadline) {
                std::fprintf(stderr, "pellax_player: gave up after %d s\n", o.timeoutSeconds);
                exitCode = 1;
                break;
            }
            win::WaitMessage(std::chrono::milliseconds(5));
        }
    }
    const mci::PlaybackStatistics stats = mci::GetPlaybackStatistics();
    std::printf("frames drawn: %llu; late: %llu; dropped: %llu; scaled on drawing: %llu; audio samples: %llu, of "
                "them non-silent: %llu; frames kept for stepping: %llu KiB, peak: %llu KiB\n",
                static_cast<unsigned long long>(stats.framesDrawn),
                static_cast<unsigned long long>(stats.framesLate),
                static_cast<unsigned long long>(stats.framesDropped),
                static_cast<unsigned long long>(stats.framesScaled),
                static_cast<unsigned long long>(stats.audioSamples),
                static_cast<unsigned long long>(stats.nonSilentSamples),
                static_cast<unsigned long long>(stats.frameRingBytes / 1024),
                static_cast<unsigned long long>(stats.frameRingPeak / 1024));
    delete form;
    vcl::Application()->ProcessMessages();
    if (failed) return 1;
    return exitCode;
}
