// A medium made of pieces of audio that lie back to back on one timeline,
// each played by its own pipeline (the files of a disc image, the tracks
// of a drive, a MIDI file): a play that reaches the end of a piece goes on
// in the next one, and ends only at its stop or at the end of the last.
// Audio has no picture to show: standing still anywhere is immediate.
// A piece may come with a way to open its pipeline in place of the
// pipeline: then it is opened when the play reaches it, and closed when the
// play has left it, so that a disc of a hundred files holds at most the
// pipelines of the piece that plays and of the next one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/mci/engine/AudioPipeline.h"
#include "platform/mci/transport/Medium.h"

namespace mci {

class PieceTimeline : public Medium {
public:
    struct Piece {
        std::unique_ptr<AudioPipeline> pipeline;
        std::int64_t start = 0;   // ns on the timeline
        std::int64_t length = 0;  // ns
        std::int64_t source = 0;  // ns into the pipeline's stream where the piece begins
        // Opens the piece's pipeline, prerolled; when set, `pipeline` may
        // be empty until the piece is needed.
        std::function<MCIERROR(std::unique_ptr<AudioPipeline>&)> open;
    };

    PieceTimeline();
    ~PieceTimeline() override;

    // Pieces are added in timeline order.
    void Add(Piece piece) { pieces_.push_back(std::move(piece)); }

    bool Present() const override { return !pieces_.empty(); }
    std::int64_t Length() const override;
    std::int64_t Position() const override;
    bool Play(std::int64_t from, std::int64_t stop, bool seek) override;
    void Halt() override;
    bool Resume() override;
    Move MoveTo(std::int64_t) override { return Move::Done; }
    bool Settled() const override { return true; }
    Events Drain() override;
    void Drop() override;

private:
    std::size_t PieceAt(std::int64_t ns) const;
    // Plays the current piece from `start` (on the timeline) to the stop,
    // or to the piece's end when the stop lies beyond it.
    bool Launch(std::int64_t start);
    // The pipeline of piece `i`, opened if it has to be; false when it
    // cannot be.
    bool Ensure(std::size_t i);
    // Closes the pipelines that can be opened again, but those of the
    // current piece and the next.
    void KeepCurrentAndNext();

    std::vector<Piece> pieces_;
    std::size_t current_ = 0;  // the piece that plays, or played last
    std::int64_t stop_ = -1;   // ns; where the play ends, -1 at the end of the last piece
    bool running_ = false;     // the current piece plays
};

}  // namespace mci
