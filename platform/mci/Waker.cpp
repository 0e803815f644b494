// The wake-up path from the engine's threads to the UI thread.
#include "platform/mci/Waker.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace mci {

namespace {

constexpr win::UINT kWakeMessage = win::WM_APP + 0x3B9;

// Never destroyed: a streaming thread may still wake while the process ends.
struct WakeCount {
    std::mutex lock;
    std::condition_variable changed;
    std::uint64_t value = 0;
};
WakeCount& Seq() {
    static WakeCount* seq = new WakeCount;
    return *seq;
}
// The hidden window, as a word so that streaming threads can read it.
std::atomic<std::uint32_t> gWindow{0};
// One wake message in the queue is enough: the handler takes everything.
std::atomic<bool> gPosted{false};
// The service's pump; constant-initialised, so it is there before any
// library's static constructors run.
std::atomic<Waker::PumpFunction> gPump{nullptr};

}  // namespace

void Waker::Wake() {
    WakeCount& seq = Seq();
    {
        std::lock_guard lock(seq.lock);
        ++seq.value;
    }
    seq.changed.notify_all();
    const std::uint32_t window = gWindow.load();
    if (window != 0 && !gPosted.exchange(true)) {
        if (!win::PostMessage(win::HWND{window}, kWakeMessage)) gPosted = false;
    }
}

void Waker::EnsureWindow() {
    if (gWindow.load() != 0 && win::IsWindow(win::HWND{gWindow.load()})) return;
    win::CreateParams cp;
    cp.visible = false;
    cp.className = "MediaControlService";
    cp.proc = [](win::HWND h, win::UINT msg, win::WPARAM wp, win::LPARAM lp) -> win::LRESULT {
        if (msg == kWakeMessage) {
            gPosted = false;
            Pump(false);
            return 0;
        }
        if (msg == win::WM_DESTROY) gWindow = 0;
        return win::DefWindowProc(h, msg, wp, lp);
    };
    const win::HWND h = win::CreateWindowEx(cp);
    gPosted = false;
    gWindow = h.value;
}

std::uint64_t Waker::Sequence() {
    WakeCount& seq = Seq();
    std::lock_guard lock(seq.lock);
    return seq.value;
}

void Waker::WaitFor(std::uint64_t seen, std::chrono::steady_clock::time_point deadline) {
    WakeCount& seq = Seq();
    std::unique_lock lock(seq.lock);
    seq.changed.wait_until(lock, deadline, [&] { return seq.value != seen; });
}

void Waker::Pump(bool direct) {
    if (const PumpFunction pump = gPump.load()) pump(direct);
}

void Waker::InstallPump(PumpFunction pump) { gPump = pump; }

}  // namespace mci
