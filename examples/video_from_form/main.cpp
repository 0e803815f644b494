// A form laid out in a form file: a panel that shows the video and the
// fitted player's bar below it, as VideoForm.txt has them. The build
// compiles the file into the class TVideoForm (VideoForm.h), whose members
// are the form's components; the player's OnNotify names the method
// PlayerNotify, which the form here overrides.
//
//   video_from_form FILE              in a window; close it to quit
//   video_from_form --headless FILE   no window: plays until the first
//                                     frame is drawn, then quits
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "VideoForm.h"
#include <pellax/orvpellax/OrvPellax.h>
#include <pellax/mci/Service.h>
#include <pellax/mci/Statistics.h>
#include <pellax/present/Presenter.h>
#include <pellax/vcl/FormReader.h>
#include <pellax/vcl/Forms.h>
#include <pellax/win/Window.h>

namespace {

class TPlayingForm : public TVideoForm {
public:
    using TVideoForm::TVideoForm;

    // The player's notify option is one-shot: set it again so that the
    // next command notifies too.
    void PlayerNotify(vcl::TObject*) override {
        std::printf("notified: %s\n", Player->GetNotifyValue() == mplayer2::nvSuccessful ? "successful" : "other");
        Player->SetNotify(true);
    }
};

bool WaitForFirstFrame(std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        vcl::Application()->ProcessMessages();
        if (mci::GetPlaybackStatistics().framesDrawn > 0) return true;
        win::WaitMessage(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const bool headless = argc == 3 && std::string(argv[1]) == "--headless";
    if (argc != 2 && !headless) {
        std::fprintf(stderr, "usage: video_from_form [--headless] FILE\n");
        return 2;
    }
    const std::string file = argv[argc - 1];

    // A window on the screen when there is one; with none, the forms
    // live only in memory.
    std::unique_ptr<present::Presenter> presenter;
    if (!headless && present::Presenter::Available()) presenter = std::make_unique<present::Presenter>();
    const bool windowed = presenter && presenter->Active();
    bool failed = false;
    if (!windowed) {
        // Without a screen nobody listens either: the null output plays in
        // real time and makes no sound.
        mci::ServiceSettings settings = mci::GetServiceSettings();
        settings.audioOutput = mci::ServiceSettings::AudioOutput::Null;
        mci::SetServiceSettings(settings);
        vcl::SetShowMessageHandler([&failed](const std::string& text) {
            std::fprintf(stderr, "video_from_form: %s\n", text.c_str());
            failed = true;
        });
    }

    // The form's constructor registers its class and the package's, and
    // reads the form.
    TPlayingForm* form = nullptr;
    try {
        form = new TPlayingForm(nullptr);
    } catch (const vcl::EReadError& e) {
        std::fprintf(stderr, "video_from_form: line %d: %s\n", e.Line(), e.what());
        return 1;
    }

    vcl::Application()->SetMainForm(form);
    form->Show();
    vcl::Application()->ProcessMessages();

    int result = 0;
    try {
        form->Player->SetFileName(file);
        form->Player->Open();
        form->Player->Play();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "video_from_form: %s\n", e.what());
        failed = true;
    }
    if (failed) {
        result = 1;
    } else if (windowed) {
        vcl::Application()->Run();
    } else if (WaitForFirstFrame(std::chrono::seconds(20))) {
        std::printf("first frame drawn\n");
    } else {
        std::fprintf(stderr, "video_from_form: no frame within 20 s\n");
        result = 1;
    }
    delete form;
    vcl::Application()->ProcessMessages();
    return result;
}
