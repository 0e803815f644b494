// A program that leaves a device busy and returns from main without
// closing it: `mci_exit_child KIND MODE FILE`, KIND one of wave, record,
// video, sequencer, cdaudio (FILE its media: a WAV, none, a video, a MIDI
// file, a cue sheet), MODE one of play, record, pause, seek. The device's
// notices go to a window of the program; while the streaming threads run,
// the program ends as any program does. Exit status 0 once the device is
// in its mode; 2 when it cannot be put there (the test reports why).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/mciapi/Mci.h"
#include "platform/mci/Service.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

using namespace mci;

namespace {

// Runs the program's messages for `ms`, as its loop would: the notices and
// the engine's wake-ups are taken, so that more of them are posted.
void Pump(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        win::MSG msg;
        while (win::PeekMessage(&msg)) win::DispatchMessage(msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

int Fail(const char* what, MCIERROR err) {
    std::fprintf(stderr, "exit child: %s: error %u\n", what, static_cast<unsigned>(err));
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Fail("usage: KIND MODE [FILE]", 0);
    // The program's own exit work, done last, after the static objects
    // are gone (a log that is flushed, say), takes a little while: any
    // thread that still posts then posts into what has been destroyed.
    std::atexit([] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
    const std::string kind = argv[1], mode = argv[2], file = argc > 3 ? argv[3] : "";
    ServiceSettings settings = GetServiceSettings();
    settings.audioOutput = ServiceSettings::AudioOutput::Null;
    settings.recordingInput = ServiceSettings::RecordingInput::TestTone;
    if (kind == "cdaudio") settings.cdImage = file;
    SetServiceSettings(settings);

    win::CreateParams cp;
    cp.visible = false;
    cp.width = 10;
    cp.height = 10;
    const win::HWND window = win::CreateWindowEx(cp);
    const DWORD_PTR callback = window.ToWord();

    MCI_OPEN_PARMS open;
    DWORD flags = MCI_WAIT;
    const std::string type = kind == "wave" || kind == "record" ? "waveaudio" : kind == "video" ? "avivideo" : kind;
    open.lpstrDeviceType = type.c_str();
    flags |= MCI_OPEN_TYPE;
    if (kind != "record" && kind != "cdaudio") {
        open.lpstrElementName = file.c_str();
        flags |= MCI_OPEN_ELEMENT;
    }
    if (const MCIERROR err = mciSendCommandA(0, MCI_OPEN, flags, &open)) return Fail("open", err);
    const MCIDEVICEID id = open.wDeviceID;

    MCIERROR err = 0;
    if (mode == "record") {
        MCI_RECORD_PARMS p;
        p.dwCallback = callback;
        err = mciSendCommandA(id, MCI_RECORD, MCI_NOTIFY, &p);
    } else {
        MCI_PLAY_PARMS p;
        p.dwCallback = callback;
        err = mciSendCommandA(id, MCI_PLAY, MCI_NOTIFY, &p);
    }
    if (err) return Fail(mode == "record" ? "record" : "play", err);
    // Let the streaming threads get going.
    Pump(300);
    if (mode == "pause") {
        MCI_GENERIC_PARMS p;
        p.dwCallback = callback;
        if ((err = mciSendCommandA(id, MCI_PAUSE, MCI_WAIT, &p))) return Fail("pause", err);
    } else if (mode == "seek") {
        // A seek that is not waited for: the program ends while it runs.
        MCI_SEEK_PARMS p;
        p.dwCallback = callback;
        if ((err = mciSendCommandA(id, MCI_SEEK, MCI_SEEK_TO_START | MCI_NOTIFY, &p))) return Fail("seek", err);
    }
    // The notices and the engine's wake-ups keep coming while main returns.
    Pump(100);
    return 0;
}
