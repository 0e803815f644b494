// A form built in code: a panel that shows the video, fitted with its
// aspect kept, and the fitted player's bar of nine buttons below it.
//
//   video_in_code FILE              in a window; close it to quit
//   video_in_code --headless FILE   no window: plays until the first frame
//                                   is drawn, then quits
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include <pellax/orvpellax/OrvPellax.h>
#include <pellax/mci/Service.h>
#include <pellax/mci/Statistics.h>
#include <pellax/present/Presenter.h>
#include <pellax/vcl/ExtCtrls.h>
#include <pellax/vcl/Forms.h>
#include <pellax/win/Window.h>

namespace {

// Pumps the message loop until the first video frame is drawn.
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
        std::fprintf(stderr, "usage: video_in_code [--headless] FILE\n");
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
        // The player's message boxes go to standard error.
        vcl::SetShowMessageHandler([&failed](const std::string& text) {
            std::fprintf(stderr, "video_in_code: %s\n", text.c_str());
            failed = true;
        });
    }

    auto* form = new vcl::TForm(nullptr);
    form->SetCaption("Video in code");
    form->SetBounds(0, 0, 640, 520);

    auto* screen = new vcl::TPanel(form);
    screen->SetParent(form);
    screen->SetAlign(vcl::alClient);
    screen->SetColor(vcl::clBlack);
    screen->SetCaption("");

    auto* controls = new vcl::TPanel(form);
    controls->SetParent(form);
    controls->SetAlign(vcl::alBottom);
    controls->SetHeight(36);
    controls->SetBevelOuter(vcl::bvNone);
    controls->SetCaption("");

    auto* player = new orvpellax::TKorvelMediaPlayer(form);
    player->SetParent(controls);
    player->SetBounds(4, 3, 253, 30);
    player->SetDisplay(screen);
    player->SetDisplayAlign(orvpellax::alignClient);
    player->SetDisplayMargin(10);
    player->SetFileName(file);

    vcl::Application()->SetMainForm(form);
    form->Show();
    vcl::Application()->ProcessMessages();

    int result = 0;
    try {
        player->Open();
        player->Play();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "video_in_code: %s\n", e.what());
        failed = true;
    }
    if (failed) {
        result = 1;
    } else if (windowed) {
        vcl::Application()->Run();
    } else if (WaitForFirstFrame(std::chrono::seconds(20))) {
        std::printf("first frame drawn\n");
    } else {
        std::fprintf(stderr, "video_in_code: no frame within 20 s\n");
        result = 1;
    }
    delete form;
    vcl::Application()->ProcessMessages();
    return result;
}
