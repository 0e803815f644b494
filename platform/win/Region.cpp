// Regions as lists of disjoint rectangles.
#include "platform/win/Region.h"

#include <algorithm>

namespace win {
namespace {

// Builds set operations on areas from two steps: Meet gives the overlap of two rectangles and Cut
// gives what is left of one outside the other. Add, Subtract and Intersect compose these over the
// pieces and keep two rules: no two pieces share a pixel, and no empty piece is stored. Area sums
// pieces without double counting because of the first; Empty can just look at the list because of
// the second.
bool IsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// Rectangles that do not meet give an inverted or zero-width result, so callers test it with
// IsEmpty before use.
RECT Meet(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// The pieces of `a` outside `b` (at most four), appended to `out`.
void Cut(const RECT& a, const RECT& b, std::vector<RECT>& out) {
    const RECT m = Meet(a, b);
    if (IsEmpty(m)) {
        out.push_back(a);
        return;
    }
    // The strips above and below take the full width of `a`; the side pieces take only the height
    // of the overlap, so corners are not held twice. Cutting {3,3,6,6} from {0,0,10,10} gives
    // {0,0,10,3}, {0,6,10,10}, {0,3,3,6} and {6,3,10,6}: 30 + 40 + 9 + 12 = 91 pixels.
    if (a.top < m.top) out.push_back(RECT{a.left, a.top, a.right, m.top});
    if (m.bottom < a.bottom) out.push_back(RECT{a.left, m.bottom, a.right, a.bottom});
    if (a.left < m.left) out.push_back(RECT{a.left, m.top, m.left, m.bottom});
    if (m.right < a.right) out.push_back(RECT{m.right, m.top, a.right, m.bottom});
}

}  // namespace

Region::Region(const RECT& r) {
    if (!IsEmpty(r)) rects_.push_back(r);
}

RECT Region::Bounds() const {
    if (rects_.empty()) return RECT{};
    RECT b = rects_.front();
    for (const RECT& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

bool Region::Contains(POINT p) const {
    return std::any_of(rects_.begin(), rects_.end(), [&](const RECT& r) {
        return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
    });
}

bool Region::Intersects(const RECT& r) const {
    return std::any_of(rects_.begin(), rects_.end(), [&](const RECT& x) { return !IsEmpty(Meet(x, r)); });
}

long long Region::Area() const {
    long long n = 0;
    // Widened before multiplying, so a large piece cannot overflow int.
    for (const RECT& r : rects_) n += static_cast<long long>(r.Width()) * r.Height();
    return n;
}

void Region::Add(const RECT& r) {
    if (IsEmpty(r)) return;
    // Pieces the rectangle swallows make way for it; of the rest, only
    // what no piece holds yet is added, so the pieces stay disjoint.
    std::erase_if(rects_, [&](const RECT& have) {
        return r.left <= have.left && r.top <= have.top && have.right <= r.right && have.bottom <= r.bottom;
    });
    std::vector<RECT> fresh{r};
    for (const RECT& have : rects_) {
        std::vector<RECT> next;
        for (const RECT& f : fresh) Cut(f, have, next);
        fresh.swap(next);
        // Nothing was erased above in this case: an erased piece's pixels lie in no other piece
        // and would still be in `fresh`.
        if (fresh.empty()) return;
    }
    rects_.insert(rects_.end(), fresh.begin(), fresh.end());
}

void Region::Add(const Region& r) {
    for (const RECT& x : r.rects_) Add(x);
}

void Region::Subtract(const RECT& r) {
    if (IsEmpty(r)) return;
    std::vector<RECT> next;
    next.reserve(rects_.size());
    for (const RECT& have : rects_) Cut(have, r, next);
    rects_.swap(next);
}

void Region::Subtract(const Region& r) {
    for (const RECT& x : r.rects_) Subtract(x);
}

// An empty `r` leaves an empty region, whereas Add and Subtract ignore one.
void Region::Intersect(const RECT& r) {
    std::vector<RECT> next;
    for (const RECT& have : rects_) {
        const RECT m = Meet(have, r);
        if (!IsEmpty(m)) next.push_back(m);
    }
    rects_.swap(next);
}

void Region::Intersect(const Region& r) {
    std::vector<RECT> next;
    for (const RECT& a : rects_)
        for (const RECT& b : r.rects_) {
            const RECT m = Meet(a, b);
            if (!IsEmpty(m)) next.push_back(m);
        }
    rects_.swap(next);
}

void Region::Offset(int dx, int dy) {
    for (RECT& r : rects_) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

bool operator==(const Region& a, const Region& b) {
    // The areas must match first: {0,0,5,5} less {0,0,10,10} is also empty, though the two differ.
    // With equal areas, nothing left over means the same pixels.
    if (a.Area() != b.Area()) return false;
    Region rest = a;
    rest.Subtract(b);
    return rest.Empty();
}

}  // namespace win
