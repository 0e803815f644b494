// The waveaudio device.
#include "platform/mci/WaveAudioDriver.h"

#include "platform/mci/Waker.h"

namespace mci {

namespace {
// The format of a new, empty recording.
constexpr int kNewRate = 44100;
// At 2 bytes a sample, mono makes frames of 2 bytes, or 88200 bytes a second at kNewRate.
constexpr int kNewChannels = 1;
}  // namespace

WaveAudioDriver::WaveAudioDriver(DeviceContext& context)
    : PlaybackDevice(context, MCI_DEVTYPE_WAVEFORM_AUDIO, MCI_FORMAT_MILLISECONDS) {}

WaveAudioDriver::~WaveAudioDriver() = default;

MCIERROR WaveAudioDriver::Open(const OpenRequest& request) {
    // Comes before any pipeline exists: without the window, Waker::Wake has nowhere to post and
    // only a waiting command would notice it.
    Waker::EnsureWindow();
    if (request.element.empty()) {
        // A device without a file starts empty, ready to record.
        rate_ = kNewRate;
        bytesPerFrame_ = 2 * kNewChannels;
    } else {
        // The session stays local until it has opened and shown audio, so an error return destroys
        // it and leaves session_, rate_ and bytesPerFrame_ unchanged.
        auto session = std::make_unique<MediaSession>();
        if (const MCIERROR err = session->Open(request.element, MediaSession::Kind::Audio, kOpenTimeout)) return err;
        if (!session->GetInfo().hasAudio) return MCIERR_INVALID_FILE;
        rate_ = session->GetInfo().rate;
        bytesPerFrame_ = session->GetInfo().bytesPerFrame;
        session_ = std::move(session);
    }
    // Reached only on success; a failed open returns its error without a notice.
    notifier_.Immediate(request.flags, request.callback);
    return 0;
}

bool WaveAudioDriver::SupportsFormat(DWORD format) const {
    return format == MCI_FORMAT_MILLISECONDS || format == MCI_FORMAT_BYTES || format == MCI_FORMAT_SAMPLES;
}

// Answers given here take precedence over those of PlaybackDevice, which gets the remaining items.
bool WaveAudioDriver::Capability(DWORD item, DWORD& answer) const {
    switch (item) {
    case MCI_GETDEVCAPS_CAN_RECORD: answer = 1; return true;
    case MCI_GETDEVCAPS_HAS_VIDEO: answer = 0; return true;
    default: return PlaybackDevice::Capability(item, answer);
    }
}

}  // namespace mci
