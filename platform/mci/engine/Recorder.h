// Live capture of the recording input into memory. The capture thread
// hands the samples over; the UI thread takes them.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/mciapi/Mci.h"
#include "platform/mci/engine/Gst.h"
#include "platform/mci/Settings.h"

typedef struct _GstAppSink GstAppSink;

namespace mci {

class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Starts capturing 16-bit samples at `rate` and `channels`.
    MCIERROR Start(const ServiceSettings& settings, int rate, int channels);
    void Stop();
    // The samples captured since the last call (interleaved).
    std::vector<std::int16_t> Take();
    // The capture pipeline reported an error.
    bool Failed();

private:
    static GstFlowReturn OnSample(GstAppSink* sink, gpointer self);

    ElementRef pipeline_;
    BusRef bus_;
    bool failed_ = false;
    std::mutex lock_;                      // guards captured_
    std::vector<std::int16_t> captured_;
};

}  // namespace mci
