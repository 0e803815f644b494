// The waveaudio device; see WaveAudioDriver.h.
#include "platform/mci/drivers/WaveAudioDriver.h"

#include <gst/gst.h>

#include <algorithm>
#include <filesystem>

#include <unistd.h>

#include "platform/mci/ErrorText.h"
#include "platform/mci/Waker.h"
#include "platform/mci/formats/WavHeader.h"
#include "platform/win/FileWriter.h"

namespace mci {

namespace {

// The format of a new, empty recording.
constexpr int kNewRate = 44100;
constexpr int kNewChannels = 1;
constexpr std::chrono::seconds kDecodeTimeout{30};

}  // namespace

// Bases are built in the order the class lists them, so media_ from MediumOf already exists when
// TransportCore is handed it.
WaveAudioDriver::WaveAudioDriver(DeviceContext& context)
    : TransportCore(context, MCI_DEVTYPE_WAVEFORM_AUDIO, MCI_FORMAT_MILLISECONDS, media_) {}

// The saver and the recorder end first, while the members they work beside still exist. The
// pipeline goes before the temporary file that it may be playing.
WaveAudioDriver::~WaveAudioDriver() {
    saver_.reset();
    recorder_.reset();
    media_.Drop();
    RemoveTempFile();
}

// With no element the device starts in memory with empty content. dirty_ stays false then, so
// PrepareMedium has nothing to load until a recording is made. A file's session is adopted only
// after it opened and proved to have audio; a failed open leaves media_ untouched.
MCIERROR WaveAudioDriver::Open(const OpenRequest& request) {
    Waker::EnsureWindow();
    element_ = request.element;
    if (element_.empty()) {
        // A device without a file starts empty, ready to record.
        content_.rate = kNewRate;
        content_.channels = kNewChannels;
        inMemory_ = true;
        SetSampleUnits(content_.rate, content_.BytesPerFrame());
    } else {
        auto session = std::make_unique<MediaSession>();
        if (const MCIERROR err = session->Open(element_, MediaSession::Kind::Audio, kOpenTimeout)) return err;
        if (!session->GetInfo().hasAudio) return MCIERR_INVALID_FILE;
        SetSampleUnits(session->GetInfo().rate, session->GetInfo().bytesPerFrame);
        media_.Adopt(std::move(session));
        ApplyVolume();
    }
    notifier_.Immediate(request.flags, request.callback);
    return 0;
}

bool WaveAudioDriver::SupportsFormat(DWORD format) const {
    return format == MCI_FORMAT_MILLISECONDS || format == MCI_FORMAT_BYTES || format == MCI_FORMAT_SAMPLES;
}

bool WaveAudioDriver::Capability(DWORD item, DWORD& answer) const {
    switch (item) {
    case MCI_GETDEVCAPS_CAN_RECORD: answer = 1; return true;
    case MCI_GETDEVCAPS_HAS_VIDEO: answer = 0; return true;
    default: return TransportCore::Capability(item, answer);
    }
}

MCIERROR WaveAudioDriver::Extra(UINT command, DWORD flags, void* params) {
    switch (command) {
    case MCI_RECORD: return Record(flags, static_cast<MCI_RECORD_PARMS*>(params));
    case MCI_SAVE: return Save(flags, static_cast<MCI_SAVE_PARMS*>(params));
    default: return TransportCore::Extra(command, flags, params);
    }
}

// Rounds to the nearest nanosecond in 64-bit steps that do not overflow midway. At 44100 Hz, frame
// 22050 gives 500000000 ns and frame 1 gives 22676 ns. Negative frames count as 0.
std::int64_t WaveAudioDriver::FrameNs(std::int64_t frame) const {
    return static_cast<std::int64_t>(
        gst_util_uint64_scale_round(static_cast<guint64>(std::max<std::int64_t>(0, frame)), GST_SECOND, SampleRate()));
}

// Content in memory is measured by its frames, not by the pipeline, which may be missing or out of
// date. While recording over the middle of longer content the full length stands: 44100 frames
// with the record position at 22050 still read as 44100.
std::int64_t WaveAudioDriver::LengthNs() const {
    if (!inMemory_) return TransportCore::LengthNs();
    std::int64_t frames = content_.Frames();
    if (recorder_) frames = std::max(frames, recordAt_);
    return FrameNs(frames);
}

// A save is dropped together with its notice, but a recording is ended and what it captured is
// kept.
void WaveAudioDriver::BeforeTransport() {
    CancelSave();
    FinishRecording();
}

DWORD WaveAudioDriver::IdleMode() const { return saver_ ? MCI_MODE_NOT_READY : MCI_MODE_STOP; }

// Does nothing without a save at work, so that a notice belonging to a play or a recording is not
// aborted by mistake.
void WaveAudioDriver::CancelSave() {
    if (!saver_) return;
    saver_->Cancel();
    saver_.reset();
    notifier_.Abort();
}

// Called from AfterPump, on the device's side of the save. Result and detail must be read before
// the saver is released. Clearing saver_ is also what ends the wait in Save, which then returns
// saveResult_.
void WaveAudioDriver::FinishSave() {
    if (!saver_ || !saver_->Done()) return;
    saveResult_ = saver_->Result();
    if (saveResult_ && !saver_->Detail().empty()) SetErrorDetail(saveResult_, saver_->Detail());
    saver_.reset();
    if (saveResult_)
        notifier_.Fail();
    else
        notifier_.Complete();
}

// Checks the request before it touches anything, so a refused record leaves a running save or
// recording alone. After that it brings a file's audio into memory if needed, starts the recorder
// and lets AfterPump collect the samples.
MCIERROR WaveAudioDriver::Record(DWORD flags, MCI_RECORD_PARMS* p) {
    if (!OnlyFlags(flags, MCI_FROM | MCI_TO)) return MCIERR_UNSUPPORTED_FLAG;
    if (!p && (flags & (MCI_FROM | MCI_TO | MCI_NOTIFY))) return MCIERR_NULL_PARAMETER_BLOCK;
    // A waiting record needs an end, or it would never return.
    if ((flags & MCI_WAIT) && !(flags & MCI_TO)) return MCIERR_FLAGS_NOT_COMPATIBLE;
    const std::int64_t length = ToUnits(LengthNs());
    const std::int64_t from = (flags & MCI_FROM) ? p->dwFrom : ToUnits(CurrentNs());
    // Starting exactly at the length is allowed and appends; starting beyond it would leave a gap.
    if (from > length) return MCIERR_OUTOFRANGE;
    if ((flags & MCI_TO) && p->dwTo <= from) return MCIERR_OUTOFRANGE;

    CancelSave();
    FinishRecording();
    if (!inMemory_) {
        // Recording goes over the file's audio: take it into memory first.
        PcmAudio decoded;
        if (const MCIERROR err = DecodeAudioFile(element_, decoded, kDecodeTimeout)) return err;
        content_ = std::move(decoded);
        inMemory_ = true;
        SetSampleUnits(content_.rate, content_.BytesPerFrame());
    }
    auto recorder = std::make_unique<Recorder>();
    // recorder_ is set only once the start succeeded, since the other methods take a non-null
    // recorder_ to mean that a recording is running.
    if (const MCIERROR err = recorder->Start(GetServiceSettings(), content_.rate, content_.channels)) return err;
    recorder_ = std::move(recorder);
    // Positions arrive in the caller's time format and are kept as sample frames. In milliseconds
    // at 44100 Hz, a start of 500 becomes frame 22050.
    recordAt_ = ToUnitsIn(ToNs(from), MCI_FORMAT_SAMPLES);
    recordEnd_ = (flags & MCI_TO) ? ToUnitsIn(ToNs(p->dwTo), MCI_FORMAT_SAMPLES) : -1;
    recordPaused_ = false;
    StartRecording(FrameNs(recordAt_));
    dirty_ = true;
    notifier_.Begin(flags, CallbackOf(p));
    if (!(flags & MCI_WAIT)) return 0;
    // MCI_WAIT was refused without MCI_TO, so recordEnd_ is a real frame here. Recording 5 seconds
    // allows 15 in all, after which an input that delivers too little is given up on.
    const auto budget = std::chrono::nanoseconds(FrameNs(recordEnd_ - recordAt_)) + std::chrono::seconds(10);
    if (!WaitUntil([this] { return !Recording(); }, budget)) {
        FinishRecording();
        notifier_.Fail();
        return MCIERR_HARDWARE;
    }
    return Failed() ? MCIERR_HARDWARE : 0;
}

// The recorder is emptied even when paused. Otherwise the frames are cut at the end position and
// written over the content, which grows if needed. With stereo, recordAt_ 900, recordEnd_ 1000 and
// 480 samples captured, 240 frames are cut to 100 and go to sample index 1800; recordAt_ becomes
// 1000 and the result is true.
bool WaveAudioDriver::TakeCaptured() {
    if (!recorder_) return false;
    const std::vector<std::int16_t> captured = recorder_->Take();
    if (recordPaused_) return false;  // a paused recording drops what comes in
    const int ch = content_.channels;
    std::size_t frames = captured.size() / ch;
    if (recordEnd_ >= 0) frames = std::min<std::size_t>(frames, static_cast<std::size_t>(std::max<std::int64_t>(0, recordEnd_ - recordAt_)));
    const std::size_t at = static_cast<std::size_t>(recordAt_) * ch;
    // Grows only. Content behind the recorded stretch is kept.
    if (content_.samples.size() < at + frames * ch) content_.samples.resize(at + frames * ch);
    std::copy_n(captured.begin(), frames * ch, content_.samples.begin() + static_cast<std::ptrdiff_t>(at));
    recordAt_ += static_cast<std::int64_t>(frames);
    RecordedTo(FrameNs(recordAt_));
    return recordEnd_ >= 0 && recordAt_ >= recordEnd_;
}

void WaveAudioDriver::FinishRecording() {
    if (!recorder_) return;
    // The last samples must be taken before the recorder goes, and while recordPaused_ still tells
    // whether they count.
    TakeCaptured();
    recorder_.reset();
    recordPaused_ = false;
    StopRecording(FrameNs(recordAt_));
    dirty_ = true;
}

// A finished save is settled first, then the recording is moved on. A failed recorder ends the
// recording with a failure notice but keeps what was captured; reaching the end position gives a
// normal completion.
void WaveAudioDriver::AfterPump(bool) {
    FinishSave();
    if (!recorder_) return;
    if (recorder_->Failed()) {
        FinishRecording();
        notifier_.Fail();
        return;
    }
    if (TakeCaptured()) {
        FinishRecording();
        notifier_.Complete();
    }
}

void WaveAudioDriver::PauseRecording() {
    // Must come before the flag is set, because TakeCaptured drops everything once the recording
    // is paused.
    TakeCaptured();
    recordPaused_ = true;
}

bool WaveAudioDriver::ResumeRecording() {
    if (!recorder_ || !recordPaused_) return false;
    recorder_->Take();  // what came in while paused is not part of the recording
    recordPaused_ = false;
    return true;
}

// Clearing the name makes a second call harmless.
void WaveAudioDriver::RemoveTempFile() {
    if (!tempFile_.empty()) ::unlink(tempFile_.c_str());
    tempFile_.clear();
}

// Rebuilds the pipeline only when the content in memory has changed since the last load. Empty
// content leaves media_ without a session and still succeeds.
MCIERROR WaveAudioDriver::PrepareMedium() {
    if (!inMemory_ || !dirty_) return 0;
    // The pipeline plays the recording from a private WAV of it.
    media_.Drop();
    RemoveTempFile();
    dirty_ = false;
    MediumReloaded();
    if (content_.Frames() == 0) return 0;
    std::string name;
    std::error_code ec;
    const int fd = win::CreateTemporaryFile(std::filesystem::temp_directory_path(ec).string(), "pellax-recording.wav", name);
    if (fd < 0) return MCIERR_OUT_OF_MEMORY;
    ::close(fd);
    // Remembered before the write, so that a later RemoveTempFile still finds the file if writing
    // fails.
    tempFile_ = name;
    if (!WriteWavFile(tempFile_, content_, 0600)) return MCIERR_OUT_OF_MEMORY;
    auto session = std::make_unique<MediaSession>();
    const MCIERROR err = session->Open(tempFile_, MediaSession::Kind::Audio, kOpenTimeout);
    // The pipeline holds the file open from its preroll on, until it goes:
    // the name is not needed any more.
    RemoveTempFile();
    if (err) return err;
    media_.Adopt(std::move(session));
    ApplyVolume();
    return 0;
}

// Content in memory is written at once on this thread; an opened file is streamed by a saver that
// FinishSave settles later. The size is checked before either, so a save that is too large creates
// no file and leaves a save already at work running.
MCIERROR WaveAudioDriver::Save(DWORD flags, MCI_SAVE_PARMS* p) {
    if (!OnlyFlags(flags, MCI_SAVE_FILE)) return MCIERR_UNSUPPORTED_FLAG;
    if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
    if (!(flags & MCI_SAVE_FILE) || !p->lpfilename || !*p->lpfilename) return MCIERR_FILENAME_REQUIRED;
    // Ending the recording first brings its last samples into content_, so that they are counted
    // and saved. Its notice is aborted because the recording did not run to its end.
    if (recorder_) {
        FinishRecording();
        notifier_.Abort();
    }
    // What the file must hold: all of the device's audio, as 16-bit
    // samples within the 4 GiB that a RIFF size can count.
    const std::int64_t frames = inMemory_ ? content_.Frames() : ToUnitsIn(LengthNs(), MCI_FORMAT_SAMPLES);
    const int channels = inMemory_ ? content_.channels : std::max(1, media_.Session() ? media_.Session()->GetInfo().channels : 1);
    // Two bytes for each sample of each channel: one minute of 44100 Hz stereo is 2646000 frames,
    // or 10584000 bytes. Computed in 64 bits so that the comparison with the limit is not made on
    // a wrapped number.
    const std::uint64_t bytes = static_cast<std::uint64_t>(std::max<std::int64_t>(frames, 0)) * 2 *
                                static_cast<std::uint64_t>(channels);
    if (bytes > kMaxWavDataBytes) {
        DebugLog("not saved: " + std::to_string(frames) + " sample frames are more than a WAV file holds");
        SetErrorDetail(MCIERR_FILE_TOO_LARGE, std::string(p->lpfilename) + " would hold " + win::FormatBytes(bytes) +
                                                  " of audio, and a WAV file holds at most " +
                                                  win::FormatBytes(kMaxWavDataBytes));
        return MCIERR_FILE_TOO_LARGE;
    }
    CancelSave();
    if (!inMemory_) {
        // The file's audio goes from the decoder to the new file as it
        // comes, on the saver's thread. The device holds still meanwhile:
        // a seek still settling lands first, a play stops where it is (its
        // notice superseded by the save's), so that the one notice pending
        // is the save's until it ends or a command cancels it.
        if (Seeking()) WaitSettled();
        Halt();
        saver_ = std::make_unique<WavSaver>();
        saver_->Start(element_, p->lpfilename, frames);
        saveResult_ = 0;
        notifier_.Begin(flags, p->dwCallback);
        if (!(flags & MCI_WAIT)) return 0;
        // The saver gives up by itself when the decoder stalls; the wait
        // ends with it.
        WaitUntil([this] { return !saver_; }, std::chrono::hours(24));
        if (saver_) CancelSave();
        return saveResult_;
    }
    win::FileWriteError error;
    if (!WriteWavFile(p->lpfilename, content_, 0666, &error)) {
        const MCIERROR code = error.kind == win::FileWriteError::Kind::NoSpace    ? MCIERR_DISK_FULL
                              : error.kind == win::FileWriteError::Kind::TooLarge ? MCIERR_FILE_TOO_LARGE
                                                                                  : MCIERR_FILE_NOT_SAVED;
        SetErrorDetail(code, error ? error.Text(p->lpfilename) : std::string());
        return code;
    }
    notifier_.Immediate(flags, p->dwCallback);
    return 0;
}

}  // namespace mci
