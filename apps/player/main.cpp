// The player program: a form with a video container and the fitted
// player's bar below it, playing the files given on the command line one
// after another, or a sample clip it makes on first use. In a window when
// there is a display; headless (no window, snapshots and printed notices)
// otherwise. `pellax_player --help` lists the options.
//
// Environment (this program only): PELLAX_AUDIO=null, PELLAX_DEBUG=1.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/player/CommandLine.h"
#include "apps/player/PlayerForm.h"
#include "apps/player/SampleClip.h"
#include "platform/mci/Service.h"
#include "platform/mci/Statistics.h"
#include "platform/present/Presenter.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/FileWriter.h"
#include "platform/win/Snapshot.h"
#include "platform/win/Window.h"

#ifndef PELLAX_VERSION
// What --version prints when the build passes no version.
#define PELLAX_VERSION "unknown"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// The text after the switch serves a value outside the four named ones.
const char* NoticeName(mplayer2::TMPNotifyValues v) {
    switch (v) {
        case mplayer2::nvSuccessful: return "successful";
        case mplayer2::nvSuperseded: return "superseded";
        case mplayer2::nvAborted: return "aborted";
        case mplayer2::nvFailure: return "failure";
    }
    return "?";
}

// The table is indexed by the mode's numeric value, so its order has to follow the enumeration.
// The unsigned cast turns a negative value into a large one, which the single bound check then
// catches.
const char* ModeName(mplayer2::TMPModes m) {
    static const char* names[] = {"not ready", "stopped", "playing", "recording", "seeking", "paused", "open"};
    const auto i = static_cast<unsigned>(m);
    return i < 7 ? names[i] : "unknown";
}

// The sample lives in the user's cache folder, made once.
std::string SamplePath(std::string& error) {
    // A variable that is set but empty counts as unset. With XDG_CACHE_HOME unset and HOME=/home/u
    // the result is /home/u/.cache/pellax/sample.avi; with neither, the temporary folder is used.
    std::filesystem::path dir;
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) dir = x;
    else if (const char* h = std::getenv("HOME"); h && *h) dir = std::filesystem::path(h) / ".cache";
    else dir = std::filesystem::temp_directory_path();
    dir /= "pellax";
    std::error_code ec;
    // A failure here is not reported by itself; the clip's own writing then fails and gives the
    // reason.
    std::filesystem::create_directories(dir, ec);
    const std::string path = (dir / "sample.avi").string();
    // An existing clip is reused without starting a pipeline. The path is returned even when the
    // making failed, so the caller has to look at `error` before using it.
    if (!std::filesystem::exists(path)) {
        std::printf("making the sample clip %s\n", path.c_str());
        error = player::WriteSampleClip(path);
    }
    return path;
}

// Says only that a display is named, by either variable and not as an empty string; whether it can
// be reached is found out in main.
bool DisplayNamed() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

// Settings are made first, then the form and its callbacks, then the first file that opens is
// started. A window runs the application's loop; without one a polling loop here takes the
// snapshots and watches for the end. Returns 2 for a bad command line, 1 for a failure in the run
// and 0 otherwise.
int main(int argc, char** argv) {
    vcl::EndWithTextOnUncaughtException("pellax_player");
    player::Options o;
    std::string error;
    std::error_code ec;
    // The error code form does not throw when the current folder is gone; the path is then empty.
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (!player::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), cwd, o, error)) {
        std::fprintf(stderr, "pellax_player: %s\nTry 'pellax_player --help' for the options.\n", error.c_str());
        return 2;
    }
    if (o.help) {
        std::fputs(player::UsageText().c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("pellax_player %s\n", PELLAX_VERSION);
        return 0;
    }

    // The present settings are read, changed and written back whole, so the fields not touched
    // here keep their values. This happens before the form exists, and so before it opens a file.
    mci::ServiceSettings settings = mci::GetServiceSettings();
    const char* audioEnv = std::getenv("PELLAX_AUDIO");
    if (o.nullAudio || (audioEnv && std::string(audioEnv) == "null"))
        settings.audioOutput = mci::ServiceSettings::AudioOutput::Null;
    if (o.audioFallbackNull) settings.audioFallback = mci::ServiceSettings::AudioFallback::Null;
    // Any text but "0" turns the log on, "no" included. An unset or empty variable leaves the
    // setting as it was.
    if (const char* d = std::getenv("PELLAX_DEBUG"); d && *d && std::string(d) != "0") settings.debugLog = true;
    mci::SetServiceSettings(settings);

    // A display that is named but cannot be reached is an error; with none
    // named the player runs headless.
    std::unique_ptr<present::Presenter> presenter;
    // Where no Wayland display is named, the window goes to X straight away:
    // a probe for a Wayland compositor that is not there only writes its
    // complaint to standard error. A driver the user chose is kept.
    if (const char* w = std::getenv("WAYLAND_DISPLAY"); !w || !*w) setenv("SDL_VIDEODRIVER", "x11", 0);
    if (!o.headless && DisplayNamed()) {
        // An unavailable presenter and one that did not become active end alike, in exit code 1,
        // with no silent change to headless. The message names DISPLAY first; when that is empty,
        // DisplayNamed has already made sure that WAYLAND_DISPLAY is not.
        if (present::Presenter::Available()) presenter = std::make_unique<present::Presenter>();
        if (!presenter || !presenter->Active()) {
            const char* x = std::getenv("DISPLAY");
            std::fprintf(stderr, "pellax_player: cannot reach the display %s (run with --headless to play without one)\n",
                         x && *x ? x : std::getenv("WAYLAND_DISPLAY"));
            return 1;
        }
    }
    const bool windowed = presenter && presenter->Active();

    // A message is a line on standard error; in a window it is a box too.
    vcl::ShowMessageHandler box = vcl::SetShowMessageHandler(nullptr);
    // Without a window only the line on standard error remains.
    if (!windowed) box = nullptr;
    // Setting null above was the way to get hold of the earlier handler. The lambda keeps a copy
    // of it, so a message goes to standard error first and then to the box.
    vcl::SetShowMessageHandler([box](const std::string& text) {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        std::fflush(stderr);
        if (box) box(text);
    });

    player::TPlayerForm* form = nullptr;
    try {
        player::RegisterPlayerForm();
        form = o.formFile.empty() ? player::CreatePlayerForm() : player::LoadPlayerForm(o.formFile);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pellax_player: %s\n", vcl::ExceptionText(e).c_str());
        return 1;
    }
    // A designed form's player may name a file of its own.
    if (o.files.empty() && !o.formFile.empty() && !form->Player()->GetFileName().empty()) {
        std::filesystem::path named(form->Player()->GetFileName());
        // A relative name counts from the form file's folder, not the current one: /a/forms/p.frm
        // naming ../clip.avi gives /a/clip.avi. The ".." is folded as text, without looking at the
        // disk.
        if (named.is_relative()) named = std::filesystem::path(o.formFile).parent_path() / named;
        o.files.push_back(named.lexically_normal().string());
    }
    if (o.files.empty()) {
        // From here on the list has at least one entry, which the opening loop below relies on for
        // its call of OpenList.
        o.files.push_back(SamplePath(error));
        if (!error.empty()) {
            std::fprintf(stderr, "pellax_player: %s\n", error.c_str());
            return 1;
        }
    }

    vcl::Application()->SetMainForm(form);
    vcl::Application()->SetTitle("Pellax player");

    // One origin for the printed times, the snapshot times and the timeout, so the time spent
    // opening files counts towards each of them.
    const auto start = Clock::now();
    auto ms = [&] { return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(); };
    bool ended = false;
    bool anyFailed = false;
    // The callbacks are set before the first open so that its events are printed too. They hold
    // main's variables by reference, so the form must not outlive them; it is deleted before main
    // returns. Each flushes, since output to a pipe would otherwise sit in the buffer and appear
    // late.
    form->Notified = [&](mplayer2::TMPNotifyValues v) {
        const auto mode = form->Player()->GetMode();
        std::printf("[%6lld ms] notify %s, mode %s\n", static_cast<long long>(ms()), NoticeName(v), ModeName(mode));
        std::fflush(stdout);
    };
    form->EntryOpened = [&](const std::string& file) {
        std::printf("[%6lld ms] opened %s, mode %s, volume %d, audio %s\n", static_cast<long long>(ms()), file.c_str(),
                    ModeName(form->Player()->GetMode()), form->DeviceVolume(),
                    form->DeviceAudioOn() == 1 ? "on" : form->DeviceAudioOn() == 0 ? "off" : "none");
        if (const player::TMediaInfoView* view = form->InfoView()) {
            const player::MediaInfo& i = view->Info();
            std::printf("[%6lld ms] tags: title '%s', artist '%s', album '%s', cover %dx%d\n",
                        static_cast<long long>(ms()), i.title.c_str(), i.artist.c_str(), i.album.c_str(),
                        i.cover.GetWidth(), i.cover.GetHeight());
        }
        std::fflush(stdout);
    };
    form->AudioChanged = [&] {
        // Before a device is open there is nothing to tell (each open says
        // what its device was given).
        const int on = form->DeviceAudioOn();
        // The volume set below, before any file is open, ends here: the device's answer is then
        // -1.
        if (on < 0) return;
        std::printf("[%6lld ms] volume %d, audio %s\n", static_cast<long long>(ms()), form->DeviceVolume(),
                    on == 1 ? "on" : on == 0 ? "off" : "none");
        std::fflush(stdout);
    };
    form->SpeedChanged = [&](int speed) {
        std::printf("[%6lld ms] speed %d\n", static_cast<long long>(ms()), speed);
        std::fflush(stdout);
    };
    form->Buffering = [&](int percent) {
        std::printf("[%6lld ms] buffering %d%%\n", static_cast<long long>(ms()), percent);
        std::fflush(stdout);
    };
    form->Resumed = [&](int at) {
        std::printf("[%6lld ms] resumed at %d ms\n", static_cast<long long>(ms()), at);
        std::fflush(stdout);
    };
    form->PlaylistEnded = [&] {
        std::printf("[%6lld ms] the playlist has ended\n", static_cast<long long>(ms()));
        std::fflush(stdout);
        // Read by the headless loop as its sign to stop, and checked before the window's loop is
        // entered.
        ended = true;
        if (windowed && o.untilEnd) vcl::Application()->Terminate();
    };
    // Exceptions that reach the application go through the message handler set above: a line on
    // standard error, and a box when there is a window.
    vcl::Application()->OnException =
        vcl::TExceptionEvent::FromFunction([](vcl::TObject*, const std::exception& e) { vcl::ShowMessage(vcl::ExceptionText(e)); });

    // Percent to the form's scale of 0 to 1000: 75 becomes 750. Volume, speed and tracks are given
    // before the first open because the form passes them to the device it opens.
    if (o.volume) form->SetVolume(*o.volume * 10);
    if (o.speed != 1000) form->SetSpeed(o.speed);
    form->SetStartTracks(o.audioTrack, o.subtitleFile, o.noSubtitles);
    // A designed form keeps the size its file gives it unless the command line names one.
    if (o.formFile.empty() || o.sizeGiven) form->SetBounds(0, 0, o.width, o.height);
    form->Show();
    if (o.fullScreen) form->ToggleFullScreen();
    // Lets the messages from showing and sizing the form be handled before the first file is
    // opened.
    vcl::Application()->ProcessMessages();

    // The playlist goes on to the next file when one cannot be opened.
    std::size_t first = 0;
    // OpenList hands over the whole playlist and tries entry 0; later entries are tried by index.
    // If the first of three files fails and the second opens, the loop stops with `first` at 1,
    // playback goes on from there, and the run still returns 1. `first` reaches the list's size
    // only when no file opened.
    for (; first < o.files.size(); ++first) {
        std::printf("opening %s\n", o.files[first].c_str());
        if (first == 0 ? form->OpenList(o.files, false) : form->OpenEntry(first, false)) break;
        anyFailed = true;
    }
    const bool opened = first < o.files.size();
    if (opened) {
        // Done after the open, which may itself have resumed the file where it was left, so a
        // start given on the command line wins. It also comes before the play, so nothing is heard
        // from the earlier position.
        if (o.startMs) {
            form->SeekTo(*o.startMs);
            std::printf("[%6lld ms] at %d ms\n", static_cast<long long>(ms()), form->Player()->GetPosition());
        }
        if (o.play) {
            // The file was opened without playing, so the toggle starts it here.
            form->PlayPause();
            vcl::Application()->ProcessMessages();
            std::printf("[%6lld ms] playing, mode %s\n", static_cast<long long>(ms()),
                        ModeName(form->Player()->GetMode()));
        }
    }
    std::fflush(stdout);

    int exitCode = 0;
    if (windowed) {
        // A very short playlist may already have ended while messages were processed above; the
        // loop is then not entered, as the end that should close it has passed.
        if (!(o.untilEnd && ended)) vcl::Application()->Run();
    } else if (opened || !o.snapshots.empty()) {
        // Counted from `start`, not from the beginning of the play.
        const auto deadline = start + std::chrono::seconds(o.timeoutSeconds);
        for (;;) {
            // With no application loop running, this call is what lets the form's events,
            // PlaylistEnded among them, be handled.
            vcl::Application()->ProcessMessages();
            for (player::Snapshot& s : o.snapshots) {
                // A snapshot is taken on the first pass at or after its time, so it can be a
                // little late but not early.
                if (s.done || ms() < s.ms) continue;
                // Marked before the saving, so a failed snapshot is not tried again on each pass;
                // it sets the exit code and the others still get their turn.
                s.done = true;
                win::FileWriteError why;
                const bool ok = win::SavePng(*win::GetWindowSurface(form->GetHandle()), s.path, &why);
                // The joined text is a temporary that lives until the end of this statement, long
                // enough for printf to read it.
                std::printf("[%6lld ms] snapshot %s%s\n", static_cast<long long>(ms()), s.path.c_str(),
                            ok ? "" : (" FAILED: " + (why ? why.Text(s.path) : std::string("cannot write it"))).c_str());
                if (!ok) exitCode = 1;
            }
            bool snapshotsLeft = false;
            for (const player::Snapshot& s : o.snapshots) snapshotsLeft |= !s.done;
            // Without --play's setting, or with nothing opened, only the snapshots keep the loop
            // going. A snapshot set later than the end of the playlist also holds it open until
            // its time comes.
            const bool playingOn = o.play && opened && !ended;
            if (!snapshotsLeft && !playingOn) break;
            // Checked after the normal way out, so a run that finishes on this very pass is not
            // counted as timed out.
            if (Clock::now() > deadline) {
                std::fprintf(stderr, "pellax_player: gave up after %d s\n", o.timeoutSeconds);
                exitCode = 1;
                break;
            }
            // The limit keeps the loop from spinning while still coming back often enough for
            // snapshots that no message announces.
            win::WaitMessage(std::chrono::milliseconds(5));
        }
    }
    // Any file of the run that could not be played fails it, with a window
    // or without.
    anyFailed |= form->Failures() > 0;
    // Needs the form and its open file, because the position reached is part of what is noted; so
    // it comes before the delete.
    form->SaveHistory();
    const mci::PlaybackStatistics stats = mci::GetPlaybackStatistics();
    std::printf("frames drawn: %llu; late: %llu; dropped: %llu; scaled on drawing: %llu; audio samples: %llu, of "
                "them non-silent: %llu; frames kept for stepping: %llu KiB, peak: %llu KiB; last drawn at %dx%d\n",
                static_cast<unsigned long long>(stats.framesDrawn),
                static_cast<unsigned long long>(stats.framesLate),
                static_cast<unsigned long long>(stats.framesDropped),
                static_cast<unsigned long long>(stats.framesScaled),
                static_cast<unsigned long long>(stats.audioSamples),
                static_cast<unsigned long long>(stats.nonSilentSamples),
                static_cast<unsigned long long>(stats.frameRingBytes / 1024),
                static_cast<unsigned long long>(stats.frameRingPeak / 1024), stats.lastDrawnWidth,
                stats.lastDrawnHeight);
    // Deleted while the variables its callbacks refer to still exist; the call after it handles
    // messages left in the queue.
    delete form;
    vcl::Application()->ProcessMessages();
    if (anyFailed) return 1;
    return exitCode;
}
