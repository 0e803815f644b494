// A medium played by one GStreamer playback session (MediaSession): the
// wave-audio and video devices' content. The session may change with the
// content (a recording) or be absent (an empty recording device); the
// sound level and the speed outlive every session.
#pragma once

#include <memory>

#include "platform/mci/engine/MediaSession.h"
#include "platform/mci/transport/Medium.h"

namespace mci {

class SessionMedium : public Medium {
public:
    SessionMedium();
    ~SessionMedium() override;

    // The session, null without content.
    MediaSession* Session() const { return session_.get(); }
    // Makes `session` the medium's content; it prerolled at full level,
    // and the core sends its own level next (TransportCore::ApplyVolume).
    void Adopt(std::unique_ptr<MediaSession> session);

    bool Present() const override { return session_ != nullptr; }
    std::int64_t Length() const override;
    std::int64_t Position() const override;
    bool Play(std::int64_t from, std::int64_t stop, bool seek) override;
    void Halt() override;
    bool Resume() override;
    Move MoveTo(std::int64_t ns) override;
    bool Settled() const override;
    Events Drain() override;
    void Drop() override;
    bool UseNullOutput() override { return session_ && session_->UseNullOutput(); }
    bool HasVolume() const override { return true; }
    bool SetVolume(double level, bool mute) override;
    bool HasSpeed() const override { return true; }
    bool CanSeek() const override { return !session_ || !session_->Live(); }
    int Buffering() const override { return session_ ? session_->BufferingPercent() : -1; }
    int TrackCount(Track kind) const override;
    int CurrentTrack(Track kind) const override;
    bool SelectTrack(Track kind, int index) override;
    std::string TrackLanguage(Track kind, int index) const override;
    std::string TrackTitle(Track kind, int index) const override;
    bool SetSubtitleFile(const std::string& path) override;
    bool SetSpeed(double rate) override;

private:
    std::unique_ptr<MediaSession> session_;
    double level_ = 1.0;  // the level and mute that the session's sound went through
    bool muted_ = false;
    double rate_ = 1.0;   // the speed, given to every session adopted
};

}  // namespace mci
