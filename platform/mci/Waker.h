// How the engine's threads reach the UI thread. A streaming thread calls
// Wake(): it bumps a sequence number that a waiting command sleeps on, and
// posts one message to the service's hidden window, whose handler lets the
// devices take what was handed over. Nothing else crosses threads.
#pragma once

#include <chrono>
#include <cstdint>

namespace mci {

class Waker {
public:
    // Any thread.
    static void Wake();

    // UI thread. Creates the hidden service window if it is not there yet.
    static void EnsureWindow();
    static std::uint64_t Sequence();
    // Sleeps until the sequence differs from `seen` or `deadline` passes.
    static void WaitFor(std::uint64_t seen, std::chrono::steady_clock::time_point deadline);
};

}  // namespace mci
