// Saving a file's audio as a WAV file in the background: a worker thread
// decodes the file and writes what comes straight to a win::FileWriter,
// so that a file of hours takes a few MB and the UI thread goes on. The
// target is replaced only by the whole new file, at the end; a failure or
// a cancel leaves it as it was and removes what was written. Started,
// asked and cancelled on the UI thread; the worker wakes it (Waker) when
// it is done.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/mciapi/Mci.h"

namespace mci {

class WavSaver {
public:
    WavSaver() = default;
    ~WavSaver();  // cancels a save still at work
    WavSaver(const WavSaver&) = delete;
    WavSaver& operator=(const WavSaver&) = delete;

    // Starts saving the audio of `source` to `target`. `expectedFrames` is
    // the length the device gives the file: the disk is asked for that much
    // up front, and a decode that ends more than 10 ms short of it fails
    // rather than leave a shorter file that passes for the whole.
    void Start(const std::string& source, const std::string& target, std::int64_t expectedFrames);
    // Stops the work and waits for the worker; the target stays as it was
    // unless the save had finished.
    void Cancel();

    bool Busy() const { return worker_.joinable() && !done_.load(std::memory_order_acquire); }
    // The save finished (or failed): the worker is gone once this is true.
    bool Done() const { return done_.load(std::memory_order_acquire); }
    // After Done: 0, or the error the save ended with, and one sentence
    // for the user about a write that failed (empty when not known).
    MCIERROR Result() const { return result_; }
    const std::string& Detail() const { return detail_; }
    // Frames written so far (any thread).
    std::int64_t FramesWritten() const { return written_.load(std::memory_order_relaxed); }

private:
    void Run(std::string source, std::string target, std::int64_t expectedFrames);
    void Join();

    std::thread worker_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> done_{false};
    std::atomic<std::int64_t> written_{0};
    MCIERROR result_ = 0;  // set by the worker before done_
    std::string detail_;
};

}  // namespace mci
