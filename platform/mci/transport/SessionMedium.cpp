// A medium on one playback session; see SessionMedium.h.
#include "platform/mci/transport/SessionMedium.h"

#include <algorithm>

namespace mci {

// Passes the core's calls on to one MediaSession and answers for its absence: without a session
// the length is 0, the position -1, and a play fails. The level and mute last set are remembered
// beside the session, so that SetVolume can tell when sound was made at another level. Adopt
// starts that record afresh.
SessionMedium::SessionMedium() = default;

SessionMedium::~SessionMedium() = default;

void SessionMedium::Adopt(std::unique_ptr<MediaSession> session) {
    session_ = std::move(session);
    level_ = 1.0;
    muted_ = false;
    // Every play of a new session begins with a seek, which takes the speed.
    if (session_) session_->SetRate(rate_);
}

std::int64_t SessionMedium::Length() const {
    // A negative duration counts as no length.
    return session_ ? std::max<std::int64_t>(0, session_->GetInfo().duration) : 0;
}

std::int64_t SessionMedium::Position() const { return session_ ? session_->Position() : -1; }

bool SessionMedium::Play(std::int64_t from, std::int64_t stop, bool seek) {
    if (!session_) return false;
    // A live stream goes on from its preroll: there is nothing to seek.
    if (seek && !session_->Live()) session_->Seek(from, stop);
    return session_->Play();
}

void SessionMedium::Halt() {
    if (session_) session_->Pause();
}

bool SessionMedium::Resume() { return session_ && session_->Play(); }

Medium::Move SessionMedium::MoveTo(std::int64_t ns) {
    if (!session_) return Move::Refused;
    // A seek the session takes completes in the background, with the frame
    // at `ns`; one it refuses leaves the stream where it was.
    return session_->Seek(ns, -1) ? Move::Settling : Move::Refused;
}

bool SessionMedium::Settled() const { return !session_ || session_->Settled(); }

Medium::Events SessionMedium::Drain() {
    if (!session_) return {};
    const MediaSession::Events ev = session_->Drain();
    Events out;
    out.ended = ev.eos;
    out.failed = ev.error;
    out.outputLost = ev.outputLost;
    return out;
}

void SessionMedium::Drop() { session_.reset(); }

bool SessionMedium::SetVolume(double level, bool mute) {
    if (!session_) return false;
    session_->SetVolume(level, mute);
    // Compared before the record is overwritten: after Adopt, a level of 0.5 answers true, and the
    // same level again answers false.
    const bool stale = level != level_ || mute != muted_;
    level_ = level;
    muted_ = mute;
    return stale;
}

}  // namespace mci

namespace mci {

bool SessionMedium::SetSpeed(double rate) {
    const bool changed = rate != rate_;
    rate_ = rate;
    if (!session_ || !changed) return false;
    return !session_->SetRate(rate);
}

}  // namespace mci

namespace mci {

namespace {

MediaSession::Stream StreamOf(Medium::Track kind) {
    return kind == Medium::Track::Audio ? MediaSession::Stream::Audio : MediaSession::Stream::Text;
}

}  // namespace

int SessionMedium::TrackCount(Track kind) const { return session_ ? session_->StreamCount(StreamOf(kind)) : 0; }

int SessionMedium::CurrentTrack(Track kind) const { return session_ ? session_->CurrentStream(StreamOf(kind)) : -1; }

bool SessionMedium::SelectTrack(Track kind, int index) {
    return session_ && session_->SelectStream(StreamOf(kind), index);
}

std::string SessionMedium::TrackLanguage(Track kind, int index) const {
    return session_ ? session_->StreamTag(StreamOf(kind), index, GST_TAG_LANGUAGE_CODE) : std::string();
}

std::string SessionMedium::TrackTitle(Track kind, int index) const {
    return session_ ? session_->StreamTag(StreamOf(kind), index, GST_TAG_TITLE) : std::string();
}

bool SessionMedium::SetSubtitleFile(const std::string& path) { return session_ && session_->SetSubtitleFile(path); }

}  // namespace mci
