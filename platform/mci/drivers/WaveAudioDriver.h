// The waveaudio device: plays any audio file GStreamer decodes, in
// milliseconds, bytes or samples; records from the configured input into
// memory (over the content from the record position on), plays back what
// was recorded, and saves it as a WAV file. Saving an opened file streams
// it from the decoder to the new file on a worker thread (WavSaver): the
// device stops and its mode reads MCI_MODE_NOT_READY meanwhile, a waiting
// save returns at its end, a notifying one is notified then; a transport
// command, a record, another save or a close cancel it (the target stays
// as it was).
#pragma once

#include <memory>
#include <string>

#include "platform/mci/engine/Pcm.h"
#include "platform/mci/engine/Recorder.h"
#include "platform/mci/engine/WavSaver.h"
#include "platform/mci/transport/SessionMedium.h"
#include "platform/mci/transport/TransportCore.h"

namespace mci {

class WaveAudioDriver : private MediumOf<SessionMedium>, public TransportCore {
public:
    explicit WaveAudioDriver(DeviceContext& context);
    ~WaveAudioDriver() override;

    MCIERROR Open(const OpenRequest& request) override;

protected:
    MCIERROR Extra(UINT command, DWORD flags, void* params) override;
    bool SupportsFormat(DWORD format) const override;
    bool Capability(DWORD item, DWORD& answer) const override;
    std::int64_t LengthNs() const override;
    void BeforeTransport() override;
    MCIERROR PrepareMedium() override;
    void AfterPump(bool direct) override;
    DWORD IdleMode() const override;
    void PauseRecording() override;
    bool ResumeRecording() override;

private:
    MCIERROR Record(DWORD flags, MCI_RECORD_PARMS* p);
    MCIERROR Save(DWORD flags, MCI_SAVE_PARMS* p);
    // Takes what the recorder captured into the content; true when the
    // recording reached its end.
    bool TakeCaptured();
    // Ends a recording, keeping what was captured. The notice is left to
    // the caller.
    void FinishRecording();
    std::int64_t FrameNs(std::int64_t frame) const;
    void RemoveTempFile();
    // Ends a save at work, aborting its notice; the target stays as it was.
    void CancelSave();
    // Takes the end of a finished save: its notice and its error.
    void FinishSave();

    // media_ (MediumOf): the file's, or the recording's, pipeline
    std::string element_;
    bool inMemory_ = false;      // content_ holds the device's audio (after a recording)
    bool dirty_ = false;         // media_ does not play content_ yet
    PcmAudio content_;
    std::string tempFile_;       // the WAV that media_ plays content_ from
    std::unique_ptr<Recorder> recorder_;
    std::int64_t recordAt_ = 0;  // sample frame the next captured sample goes to
    std::int64_t recordEnd_ = -1;  // frame the recording stops at; -1 none
    bool recordPaused_ = false;
    std::unique_ptr<WavSaver> saver_;  // the save at work, if any
    MCIERROR saveResult_ = 0;          // how the last save ended
};

}  // namespace mci
