// Opens mutated media files (WAV, AVI, Matroska) with the service's
// auto-select and runs a short, bounded session on what opens: status,
// a seek, a play of 20 ms with a notice, a pause and a notifying step,
// then a close. A
// damaged file must be refused with an error that has a text or played
// without fault; the session leaves no device open.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/mciapi/Mci.h"
#include "platform/mci/Service.h"
#include "platform/win/Window.h"
#include "tests/support/MediaFiles.h"

using namespace mci;

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_media: %s\n", what.c_str());
    std::abort();
}

support::TempDir* g_dir = nullptr;
win::HWND g_window;
int g_notices = 0;

MCIERROR Send(MCIDEVICEID id, UINT command, DWORD flags, void* params) {
    const MCIERROR err = mciSendCommandA(id, command, flags, params);
    char text[256];
    if (err != 0 && (!mciGetErrorStringA(err, text, sizeof text) || text[0] == 0))
        Fail("error " + std::to_string(err) + " has no text");
    return err;
}

// The container the bytes claim to be, as a file extension.
const char* Extension(const std::uint8_t* d, std::size_t n) {
    if (n >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "AVI ", 4) == 0) return ".avi";
    if (n >= 4 && d[0] == 0x1A && d[1] == 0x45 && d[2] == 0xDF && d[3] == 0xA3) return ".mkv";
    return ".wav";
}

void PumpFor(std::chrono::milliseconds span, int untilNotices) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (g_notices < untilNotices && std::chrono::steady_clock::now() < end) {
        win::MSG msg;
        while (win::PeekMessage(&msg)) win::DispatchMessage(msg);
        win::WaitMessage(std::chrono::milliseconds(5));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ServiceSettings s = GetServiceSettings();
    s.audioOutput = ServiceSettings::AudioOutput::Null;
    SetServiceSettings(s);
    g_dir = new support::TempDir;
    win::CreateParams cp;
    cp.visible = false;
    cp.width = 160;
    cp.height = 120;
    cp.proc = [](win::HWND h, win::UINT msg, win::WPARAM wp, win::LPARAM lp) -> win::LRESULT {
        if (msg == MM_MCINOTIFY) ++g_notices;
        return win::DefWindowProc(h, msg, wp, lp);
    };
    g_window = win::CreateWindowEx(cp);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = g_dir->File(std::string("input") + Extension(data, size));
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    MCI_OPEN_PARMS open;
    open.lpstrElementName = path.c_str();
    if (Send(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT, &open) != 0) {
        if (!OpenDevices().empty()) Fail("a refused open left a device behind");
        return 0;
    }
    const MCIDEVICEID id = open.wDeviceID;
    MCI_ANIM_WINDOW_PARMS window;
    window.hWnd = g_window;
    Send(id, MCI_WINDOW, MCI_WAIT | MCI_ANIM_WINDOW_HWND, &window);  // refused by audio devices

    MCI_STATUS_PARMS status;
    status.dwItem = MCI_STATUS_LENGTH;
    const DWORD length = Send(id, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, &status) == 0 ? status.dwReturn : 0;
    MCI_SEEK_PARMS seek;
    seek.dwTo = length / 2;
    Send(id, MCI_SEEK, MCI_TO | MCI_WAIT, &seek);

    // A play of at most 20 ms of the file, until its notice or for 30 ms:
    // each input's time is bounded by what it plays, not by the file.
    const int before = g_notices;
    MCI_PLAY_PARMS play;
    play.dwCallback = g_window.ToWord();
    play.dwTo = length / 2 + 20 < length ? length / 2 + 20 : length;
    const DWORD playFlags = MCI_NOTIFY | (play.dwTo > 0 ? MCI_TO : 0);
    if (Send(id, MCI_PLAY, playFlags, &play) == 0) PumpFor(std::chrono::milliseconds(30), before + 1);
    status.dwItem = MCI_STATUS_POSITION;
    Send(id, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, &status);
    MCI_GENERIC_PARMS generic;
    Send(id, MCI_PAUSE, MCI_WAIT, &generic);
    // A step that notifies, given 20 ms: a damaged video whose frame never
    // comes would hold a waiting step for its whole budget, and the close
    // then ends a step still at work.
    MCI_ANIM_STEP_PARMS step;
    step.dwCallback = g_window.ToWord();
    step.dwFrames = 1;
    const int beforeStep = g_notices;
    if (Send(id, MCI_STEP, MCI_NOTIFY | MCI_ANIM_STEP_FRAMES, &step) == 0)
        PumpFor(std::chrono::milliseconds(20), beforeStep + 1);
    if (Send(id, MCI_CLOSE, MCI_WAIT, &generic) != 0) Fail("an open device does not close");
    PumpFor(std::chrono::milliseconds(0), 0);
    if (!OpenDevices().empty()) Fail("a device is left open after its close");
    return 0;
}
