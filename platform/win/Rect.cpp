// Rectangle helpers.
#include "platform/win/Rect.h"

#include <algorithm>

namespace win {

// Computes with half-open rectangles, reporting success or a yes/no answer as BOOL. The functions
// that write a result check their pointers first and return 0 without writing if one is null.
// IsRectEmpty is the common test by which IntersectRect and UnionRect recognise empty input or
// output.
BOOL SetRect(RECT* r, int left, int top, int right, int bottom) {
    if (!r) return 0;
    *r = RECT{left, top, right, bottom};
    return 1;
}

BOOL SetRectEmpty(RECT* r) {
    if (!r) return 0;
    *r = RECT{};
    return 1;
}

BOOL IsRectEmpty(const RECT* r) { return !r || r->left >= r->right || r->top >= r->bottom; }

// Negative amounts shrink, and the edges may cross: 0..4 with dx -3 becomes 3..1, which counts as
// empty.
BOOL InflateRect(RECT* r, int dx, int dy) {
    if (!r) return 0;
    r->left -= dx;
    r->top -= dy;
    r->right += dx;
    r->bottom += dy;
    return 1;
}

BOOL OffsetRect(RECT* r, int dx, int dy) {
    if (!r) return 0;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return 1;
}

BOOL PtInRect(const RECT* r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return 0;
    // Built in a local, so dst may be a or b. Touching spans 0..10 and 10..20 give 10..10, which
    // is empty.
    RECT out{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
             std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&out)) {
        *dst = RECT{};
        return 0;
    }
    *dst = out;
    return 1;
}

BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return 0;
    const bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
    if (ea && eb) {
        *dst = RECT{};
        return 0;
    }
    if (ea) {
        *dst = *b;
    } else if (eb) {
        *dst = *a;
    } else {
        *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
    }
    return 1;
}

// Two null pointers are not equal.
BOOL EqualRect(const RECT* a, const RECT* b) { return a && b && *a == *b; }

}  // namespace win
