// Rectangle helpers with the platform's semantics: left/top inclusive,
// right/bottom exclusive; an empty rectangle has no inside.
#pragma once

#include "platform/win/Types.h"

namespace win {

BOOL SetRect(RECT* r, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* r);
BOOL IsRectEmpty(const RECT* r);
BOOL InflateRect(RECT* r, int dx, int dy);
BOOL OffsetRect(RECT* r, int dx, int dy);
BOOL PtInRect(const RECT* r, POINT p);
// Both false (and *dst emptied) when the result is empty.
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
// The bounding rectangle; an empty operand does not count.
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);

}  // namespace win
