// A timeline of pieces; see PieceTimeline.h.
#include "platform/mci/transport/PieceTimeline.h"

#include <algorithm>

namespace mci {

PieceTimeline::PieceTimeline() = default;

PieceTimeline::~PieceTimeline() = default;

std::int64_t PieceTimeline::Length() const {
    return pieces_.empty() ? 0 : pieces_.back().start + pieces_.back().length;
}

std::int64_t PieceTimeline::Position() const {
    if (current_ >= pieces_.size()) return -1;
    const Piece& piece = pieces_[current_];
    if (!piece.pipeline) return -1;
    const std::int64_t at = piece.pipeline->Position();
    if (at < 0) return -1;
    // Turns the stream's time into timeline time: for a piece that starts at 60 s with a source of
    // 5 s, a pipeline at 7 s answers 62 s. The clamp keeps the answer within the piece.
    return std::clamp(piece.start + (at - piece.source), piece.start, piece.start + piece.length);
}

std::size_t PieceTimeline::PieceAt(std::int64_t ns) const {
    // The comparison is strict, so a time on a boundary belongs to the later piece: with pieces of
    // 10 s each, 10 s gives index 1.
    for (std::size_t i = 0; i < pieces_.size(); ++i)
        if (ns < pieces_[i].start + pieces_[i].length) return i;
    // At or past the end the last piece is taken. There has to be one, or the subtraction would
    // wrap round; Play checks that first.
    return pieces_.size() - 1;
}

bool PieceTimeline::Ensure(std::size_t i) {
    Piece& piece = pieces_[i];
    if (piece.pipeline) return true;
    if (!piece.open) return false;
    if (piece.open(piece.pipeline) == 0) return true;
    // Whatever a failed open left in the pointer is let go, or the next call would take the piece
    // as opened.
    piece.pipeline.reset();
    return false;
}

void PieceTimeline::KeepCurrentAndNext() {
    for (std::size_t i = 0; i < pieces_.size(); ++i)
        if (i != current_ && i != current_ + 1 && pieces_[i].open) pieces_[i].pipeline.reset();
}

bool PieceTimeline::Launch(std::int64_t start) {
    KeepCurrentAndNext();
    running_ = false;
    if (!Ensure(current_)) return false;
    Piece& piece = pieces_[current_];
    const std::int64_t pieceEnd = piece.start + piece.length;
    // A stop beyond this piece is cut to its end, and Drain carries the play on: with pieces of 10
    // s, a stop at 15 s runs the first to 10 s, then the second up to 15 s.
    const std::int64_t end = stop_ >= 0 && stop_ < pieceEnd ? stop_ : pieceEnd;
    running_ = piece.pipeline->SeekSpan(piece.source + (start - piece.start), piece.source + (end - piece.start)) &&
               piece.pipeline->Play();
    // The next piece prerolls while this one plays, so that the play goes
    // on there without waiting for its open.
    if (running_ && end == pieceEnd && current_ + 1 < pieces_.size()) Ensure(current_ + 1);
    return running_;
}

bool PieceTimeline::Play(std::int64_t from, std::int64_t stop, bool) {
    if (pieces_.empty()) return false;
    // Every play places its pipeline itself: each piece's stream stops at
    // the piece's end, so there is no play to go on with.
    Halt();
    current_ = PieceAt(from);
    stop_ = stop;
    return Launch(from);
}

void PieceTimeline::Halt() {
    if (current_ < pieces_.size() && pieces_[current_].pipeline) pieces_[current_].pipeline->Pause();
    running_ = false;
}

bool PieceTimeline::Resume() {
    if (current_ >= pieces_.size() || !Ensure(current_)) return false;
    running_ = pieces_[current_].pipeline->Play();
    return running_;
}

Medium::Events PieceTimeline::Drain() {
    Events out;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        if (!pieces_[i].pipeline) continue;
        const AudioPipeline::Events ev = pieces_[i].pipeline->Drain();
        if (ev.error) out.failed = true;
        if (ev.outputLost) out.outputLost = true;
        // An end of stream counts for the running piece only; one from a halted or merely
        // prerolled pipeline moves nothing.
        if (!ev.eos || i != current_ || !running_) continue;
        const std::int64_t end = stop_ >= 0 ? stop_ : Length();
        const std::int64_t pieceEnd = pieces_[i].start + pieces_[i].length;
        if (end > pieceEnd && i + 1 < pieces_.size()) {
            // The play goes on in the next piece.
            pieces_[i].pipeline->Pause();
            // Launch works on current_, so this has to move first; KeepCurrentAndNext then closes
            // the piece just left if it can be opened again.
            current_ = i + 1;
            if (!Launch(pieceEnd)) out.failed = true;
            continue;
        }
        out.ended = true;
    }
    return out;
}

void PieceTimeline::Drop() {
    pieces_.clear();
    current_ = 0;
    stop_ = -1;
    running_ = false;
}

}  // namespace mci
