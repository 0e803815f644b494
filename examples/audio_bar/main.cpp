// An audio player that is only the transport bar: a small form holding
// the bar, which opens the file and starts playing it. Play, Pause, Stop,
// Previous and Next work from the bar's buttons; the bar enables the
// buttons that fit what the device is doing.
//
//   audio_bar FILE              in a window; close it to quit
//   audio_bar --headless FILE   no window, a silent output: plays until the
//                               first sound reaches the output, then quits
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include <pellax/mplayer2/MPlayer2.h>
#include <pellax/mci/Service.h>
#include <pellax/mci/Statistics.h>
#include <pellax/present/Presenter.h>
#include <pellax/vcl/Forms.h>
#include <pellax/win/Window.h>

namespace {

// Pumps the message loop until samples that are not silence have been
// played (the null output counts them).
bool WaitForFirstSound(std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        vcl::Application()->ProcessMessages();
        if (mci::GetPlaybackStatistics().nonSilentSamples > 0) return true;
        win::WaitMessage(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const bool headless = argc == 3 && std::string(argv[1]) == "--headless";
    if (argc != 2 && !headless) {
        std::fprintf(stderr, "usage: audio_bar [--headless] FILE\n");
        return 2;
    }
    const std::string file = argv[argc - 1];

    // A window on the screen when there is one; with none, the forms
    // live only in memory.
    std::unique_ptr<present::Presenter> presenter;
    if (!headless && present::Presenter::Available()) presenter = std::make_unique<present::Presenter>();
    const bool windowed = presenter && presenter->Active();
    if (!windowed) {
        // Without a screen nobody listens either: the null output plays in
        // real time and makes no sound.
        mci::ServiceSettings settings = mci::GetServiceSettings();
        settings.audioOutput = mci::ServiceSettings::AudioOutput::Null;
        mci::SetServiceSettings(settings);
    }

    auto* form = new vcl::TForm(nullptr);
    form->SetCaption("Audio bar");
    form->SetBounds(0, 0, 269, 66);

    // The whole bar; the record and eject buttons mean nothing for a file.
    auto* bar = new mplayer2::TCustomMediaPlayer(form);
    bar->SetParent(form);
    bar->SetBounds(4, 4, 253, 30);
    bar->SetVisibleButtons(mplayer2::TButtonSet{mplayer2::btPlay, mplayer2::btPause, mplayer2::btStop,
                                                mplayer2::btPrev, mplayer2::btNext});
    bar->SetFileName(file);

    vcl::Application()->SetMainForm(form);
    form->Show();
    vcl::Application()->ProcessMessages();

    int result = 0;
    try {
        bar->Open();
        bar->Play();
    } catch (const std::exception& e) {
        // A failed open raises EMCIDeviceError with the service's text.
        std::fprintf(stderr, "audio_bar: %s\n", e.what());
        result = 1;
    }
    if (result == 0 && bar->GetError() != 0) {
        std::fprintf(stderr, "audio_bar: %s\n", bar->GetErrorMessage().c_str());
        result = 1;
    }
    if (result == 0 && windowed) {
        vcl::Application()->Run();
    } else if (result == 0) {
        if (WaitForFirstSound(std::chrono::seconds(20))) {
            std::printf("first sound played\n");
        } else {
            std::fprintf(stderr, "audio_bar: no sound within 20 s\n");
            result = 1;
        }
    }
    delete form;
    vcl::Application()->ProcessMessages();
    return result;
}
