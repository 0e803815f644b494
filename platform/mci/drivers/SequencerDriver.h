// The sequencer device: plays standard MIDI files (.mid, .rmi) through a
// software synthesiser with a General MIDI SoundFont, in milliseconds or
// in song pointer units (sixteenth notes).
#pragma once

#include <string>

#include "platform/mci/formats/MidiFile.h"
#include "platform/mci/DeviceConstants.h"
#include "platform/mci/transport/PieceTimeline.h"
#include "platform/mci/transport/TransportCore.h"

namespace mci {

class SequencerDriver : private MediumOf<PieceTimeline>, public TransportCore {
public:
    explicit SequencerDriver(DeviceContext& context);
    ~SequencerDriver() override;

    MCIERROR Open(const OpenRequest& request) override;

    // The SoundFont that a device opened now would use: the configured one
    // when it is a SoundFont, else the system's General MIDI default.
    // Empty when there is none.
    static std::string FindSoundFont(const std::string& configured);

protected:
    bool SupportsFormat(DWORD format) const override;
    MCIERROR DecodePosition(DWORD value, std::int64_t& ns) const override;
    DWORD EncodePosition(std::int64_t ns) const override;
    DWORD EncodeLength(std::int64_t ns) const override { return EncodePosition(ns); }

private:
    void RemoveCopy();

    // media_ (MediumOf): one piece, the song's pipeline
    MidiFile song_;
    // The steady-tempo copy of the song that is played, in the temporary
    // folder; its name goes as soon as the pipeline has the file open.
    std::string copyFile_;
};

}  // namespace mci
