// What the transport core plays: one timeline in ns, 0 at the first frame
// or sample, that the medium plays a stretch of, halts, resumes and stands
// still at. A GStreamer session (SessionMedium) and a timeline of pieces
// (PieceTimeline) implement it. UI thread only; the core makes every call.
#pragma once

#include <cstdint>
#include <string>

namespace mci {

class Medium {
public:
    struct Events {
        bool ended = false;   // the stretch that plays reached its stop
        bool failed = false;  // the engine failed under the medium
        bool outputLost = false;  // ... because the system's sound output went away
    };

    virtual ~Medium() = default;

    // The medium has content to play (a device can be open without).
    virtual bool Present() const = 0;
    // The length in ns; 0 without content.
    virtual std::int64_t Length() const = 0;
    // While playing: where the medium is, in ns; -1 when it cannot say.
    virtual std::int64_t Position() const = 0;

    // Plays [from, stop) (stop -1: to the end). Without `seek` the medium
    // goes on from where it stands, with the stop it had.
    virtual bool Play(std::int64_t from, std::int64_t stop, bool seek) = 0;
    // Stops where it is; Resume goes on from there.
    virtual void Halt() = 0;
    virtual bool Resume() = 0;
    // Stands still at `ns` (to show what is there): done at once, under way
    // in the background until Settled, or refused (the medium stays where
    // it stood).
    enum class Move { Done, Settling, Refused };
    virtual Move MoveTo(std::int64_t ns) = 0;
    virtual bool Settled() const = 0;
    // What happened since the last call.
    virtual Events Drain() = 0;
    // Lets go of the content (and of every pipeline).
    virtual void Drop() = 0;

    // A medium with a sound level keeps it for every content it gets.
    // The system's sound output went away: the medium goes on, prerolled
    // at where it was, on the null output; false when it cannot.
    virtual bool UseNullOutput() { return false; }
    virtual bool HasVolume() const { return false; }
    // Sets the level (0 silent, 1 as decoded) and the mute. True when sound
    // already made at another level waits to be heard (a preroll), so that
    // a play from a standstill must take it again.
    virtual bool SetVolume(double level, bool mute) {
        (void)level;
        (void)mute;
        return false;
    }

    // False for content that plays on from where it is only (a live
    // stream): no seeks, steps or plays from elsewhere.
    virtual bool CanSeek() const { return true; }
    // While the content fills its buffer before it can go on: how full (0
    // to 99); -1 when it is not buffering.
    virtual int Buffering() const { return -1; }

    // The audio and subtitle tracks of the content, by index from 0.
    enum class Track { Audio, Text };
    virtual int TrackCount(Track kind) const {
        (void)kind;
        return 0;
    }
    // The track that plays or shows; -1 for none.
    virtual int CurrentTrack(Track kind) const {
        (void)kind;
        return -1;
    }
    // Plays or shows track `index` (-1: no subtitles); false when there is
    // no such track.
    virtual bool SelectTrack(Track kind, int index) {
        (void)kind;
        (void)index;
        return false;
    }
    // A tag of a track: its language code or its title; empty when untagged.
    virtual std::string TrackLanguage(Track kind, int index) const {
        (void)kind;
        (void)index;
        return {};
    }
    virtual std::string TrackTitle(Track kind, int index) const {
        (void)kind;
        (void)index;
        return {};
    }
    // Shows the subtitles of `path` (empty: of none but the content's own).
    // The medium then stands at its start: true when it took the file.
    virtual bool SetSubtitleFile(const std::string& path) {
        (void)path;
        return false;
    }

    // A medium with a speed keeps it for every content it gets.
    virtual bool HasSpeed() const { return false; }
    // Sets the speed (1 normal), the pitch of the sound kept. A medium that
    // plays takes it at once, where it is; standing still, it answers true:
    // a play or resume from the standstill must seek to take it.
    virtual bool SetSpeed(double rate) {
        (void)rate;
        return false;
    }
};

}  // namespace mci
