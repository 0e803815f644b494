// An area of a surface or a window made of rectangles that never overlap:
// what a window may draw on (its client area less what lies above it) and
// what waits to be painted. Small by nature (a window has a few siblings
// and children), so the operations are plain loops over the pieces.
#pragma once

#include <vector>

#include "platform/win/Types.h"

namespace win {

class Region {
public:
    Region() = default;
    explicit Region(const RECT& r);

    bool Empty() const { return rects_.empty(); }
    // The disjoint pieces, in no particular order.
    const std::vector<RECT>& Rects() const { return rects_; }
    // The bounding rectangle (empty for an empty region).
    RECT Bounds() const;
    bool Contains(POINT p) const;
    bool Intersects(const RECT& r) const;
    // The number of pixels the region holds.
    long long Area() const;

    void Clear() { rects_.clear(); }
    void Add(const RECT& r);
    void Add(const Region& r);
    void Subtract(const RECT& r);
    void Subtract(const Region& r);
    void Intersect(const RECT& r);
    void Intersect(const Region& r);
    void Offset(int dx, int dy);

    // The same pixels, whatever the pieces.
    friend bool operator==(const Region& a, const Region& b);

private:
    std::vector<RECT> rects_;
};

}  // namespace win
