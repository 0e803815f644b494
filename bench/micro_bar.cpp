// Micro benchmarks of the user-interface path: a full paint of the
// nine-button bar, and a message post-and-dispatch round trip.
#include <benchmark/benchmark.h>

#include "mplayer2/MPlayer2.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Window.h"

namespace {

// Makes the bar's paint operation callable from the benchmark.
class PaintableBar : public mplayer2::TCustomMediaPlayer {
public:
    using TCustomMediaPlayer::TCustomMediaPlayer;
    void PaintNow() { Paint(); }
};

void BM_BarFullPaint(benchmark::State& state) {
    auto* form = new vcl::TForm(nullptr);
    form->SetBounds(0, 0, 400, 100);
    auto* bar = new PaintableBar(form);
    bar->SetParent(form);
    form->Show();
    // Handles what showing the form has queued before timing starts. The loop below pumps no
    // messages, so it times direct calls to the paint alone.
    vcl::Application()->ProcessMessages();
    for (auto _ : state) {
        bar->PaintNow();
        benchmark::ClobberMemory();
    }
    // The bar was created with the form as its owner, so it goes with the form and must not be
    // deleted separately.
    delete form;
    vcl::Application()->ProcessMessages();
}
BENCHMARK(BM_BarFullPaint);

void BM_PostAndDispatch(benchmark::State& state) {
    int handled = 0;
    win::CreateParams params;
    params.width = 10;
    params.height = 10;
    params.visible = false;
    // Holds a reference to the local count, so the window must be destroyed before this function
    // returns.
    params.proc = [&handled](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
        if (m == win::WM_USER) ++handled;
        return win::DefWindowProc(h, m, w, l);
    };
    win::HWND hwnd = win::CreateWindowEx(params);
    // Empties the queue first, because each round takes just one message. With one left over, 100
    // rounds would handle only 99 of their own, and the count check would fail.
    win::MSG msg;
    while (win::PeekMessage(&msg, 1)) win::DispatchMessage(msg);
    for (auto _ : state) {
        win::PostMessage(hwnd, win::WM_USER);
        win::PeekMessage(&msg, 1);
        win::DispatchMessage(msg);
    }
    // Checked after the loop, to keep the comparison out of the timing.
    if (handled != static_cast<int>(state.iterations())) state.SkipWithError("a message went missing");
    win::DestroyWindow(hwnd);
}
BENCHMARK(BM_PostAndDispatch);

}  // namespace
