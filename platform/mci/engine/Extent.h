// Where a file's media really starts and ends, found by running its
// streams through a pipeline of its own as fast as they decode: for the
// containers whose duration the engine only estimates (MPEG program and
// transport streams, elementary streams, MP3 and AAC without an index) and
// whose timestamps need not start at 0.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace mci {

struct MediaExtent {
    std::int64_t first = -1;  // stream time of the first sample or frame, ns
    std::int64_t end = -1;    // stream time where the last one ends, ns
};

// Runs `uri` (audio streams only when `audioOnly`) from its start, or when
// `estimate` (a duration the engine gave, ns) is long, from a little before
// its estimated end, until the end of stream or `budget`; what it found
// (either field -1 when it did not get that far).
MediaExtent ScanExtent(const std::string& uri, bool audioOnly, std::int64_t estimate,
                       std::chrono::milliseconds budget);

// True for the media types (the caps' name from type finding) whose
// timeline the engine only estimates or starts at the stream's own clock.
bool NeedsExtentScan(const std::string& mediaType);

}  // namespace mci
