// Value types of the class library: colours, rectangles, enumerations of
// alignment, mouse buttons, shift state, cursors and component state.
#pragma once

#include <cstdint>

#include "platform/vcl/Set.h"
#include "platform/win/Types.h"

namespace vcl {

// A rectangle of the class library. The window system keeps its own RECT;
// the two convert into each other where the library calls the window
// system, and nowhere else is a conversion needed.
struct TRect {
    // Right and Bottom lie just outside the area, as PtInRect shows, so the default of four zeros
    // is an empty rectangle.
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    constexpr TRect() = default;
    constexpr TRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
        : Left(left), Top(top), Right(right), Bottom(bottom) {}
    // This and the operator below are both implicit, so either rectangle type can be passed where
    // the other is expected.
    constexpr TRect(const win::RECT& r) : Left(r.left), Top(r.top), Right(r.right), Bottom(r.bottom) {}
    constexpr operator win::RECT() const { return win::RECT{Left, Top, Right, Bottom}; }

    // Compares the four edges, so two empty rectangles at different places are unequal.
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
    // No one is added, because Right is exclusive: 10 to 14 is 4 wide. Reversed edges give a
    // negative result.
    constexpr std::int32_t Width() const { return Right - Left; }
    constexpr std::int32_t Height() const { return Bottom - Top; }
};
using TPoint = win::POINT;

inline TRect Rect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }

// Grows (shrinks, with negative amounts) a rectangle on every side.
inline void InflateRect(TRect* r, int dx, int dy) {
    // Both sides move, so the width changes by twice dx. Shrinking a width of 4 by 3 leaves the
    // edges reversed, which IsRectEmpty reports as empty.
    r->Left -= dx;
    r->Top -= dy;
    r->Right += dx;
    r->Bottom += dy;
}
// Tests with <= so that reversed edges count as empty along with zero sizes.
inline bool IsRectEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }
// Left and top edges are inside, right and bottom outside, so a point on the border of two
// adjoining rectangles belongs to just one.
inline bool PtInRect(const TRect& r, TPoint p) { return p.x >= r.Left && p.x < r.Right && p.y >= r.Top && p.y < r.Bottom; }
// The smallest rectangle holding both; an empty one adds nothing.
inline TRect UnionRect(const TRect& a, const TRect& b) {
    // If both are empty the result is b unchanged, so callers must expect an empty result with
    // arbitrary edges.
    if (IsRectEmpty(a)) return b;
    if (IsRectEmpty(b)) return a;
    return TRect{a.Left < b.Left ? a.Left : b.Left, a.Top < b.Top ? a.Top : b.Top,
                 a.Right > b.Right ? a.Right : b.Right, a.Bottom > b.Bottom ? a.Bottom : b.Bottom};
}
inline void OffsetRect(TRect* r, int dx, int dy) {
    r->Left += dx;
    r->Top += dy;
    r->Right += dx;
    r->Bottom += dy;
}
inline TPoint Point(int x, int y) { return TPoint{x, y}; }

// A colour: 0x00BBGGRR, or a system colour 0x80000000 | index.
using TColor = std::int32_t;

// Only the top bit is set, which makes system colours negative in the signed TColor; plain RGB
// values stay at or above zero.
inline constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
// Combined as unsigned to keep the top bit out of signed arithmetic: index 15 gives 0x8000000F. A
// negative index would fill the upper bits and lose its meaning.
constexpr TColor SystemColor(int index) { return static_cast<TColor>(0x80000000u | static_cast<unsigned>(index)); }

// Red sits in the lowest byte, the reverse of the usual web order: 0x000080 is dark red and
// 0x800000 dark blue.
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
// Has bits above the 24 colour bits but not the top one, so it equals neither an RGB value nor a
// system colour.
inline constexpr TColor clNone = 0x1FFFFFFF;

// The indexes must keep the order of the scheme table in win::GetSysColor, since a lookup there
// goes by position.
inline constexpr TColor clScrollBar = SystemColor(0);
inline constexpr TColor clBackground = SystemColor(1);
inline constexpr TColor clActiveCaption = SystemColor(2);
inline constexpr TColor clInactiveCaption = SystemColor(3);
inline constexpr TColor clMenu = SystemColor(4);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowFrame = SystemColor(6);
inline constexpr TColor clMenuText = SystemColor(7);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clCaptionText = SystemColor(9);
inline constexpr TColor clActiveBorder = SystemColor(10);
inline constexpr TColor clInactiveBorder = SystemColor(11);
inline constexpr TColor clAppWorkSpace = SystemColor(12);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnText = SystemColor(18);
inline constexpr TColor clInactiveCaptionText = SystemColor(19);
inline constexpr TColor clBtnHighlight = SystemColor(20);
inline constexpr TColor cl3DDkShadow = SystemColor(21);
inline constexpr TColor cl3DLight = SystemColor(22);
inline constexpr TColor clInfoText = SystemColor(23);
inline constexpr TColor clInfoBk = SystemColor(24);

// The plain RGB value of a colour (system colours looked up).
win::COLORREF ColorToRGB(TColor color);

// The enumerators are pulled into namespace vcl by using enum, here and below, so their names must
// be unique across these enumerations.
enum class TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
using enum TAlign;

// Same order as ssLeft, ssRight and ssMiddle, but those start at 3, so a plain cast between the
// two enumerations is wrong.
enum class TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };
using enum TMouseButton;

enum class TShiftFlag : std::uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using enum TShiftFlag;
using TShiftState = Set<TShiftFlag, std::uint8_t>;

// The order differs from TAlign: akTop is 1 like alTop, but akLeft is 0 while alLeft is 3. Convert
// by name, not by value.
enum class TAnchorKind : std::uint8_t { akLeft, akTop, akRight, akBottom };
using enum TAnchorKind;
using TAnchors = Set<TAnchorKind, std::uint8_t>;

using TCursor = std::int16_t;
// Zero, so a zero-initialised TCursor means the default. The other values here are negative and
// have gaps, so they cannot index an array directly.
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeAll = -22;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crHandPoint = -21;

enum class TComponentStateFlag : std::uint8_t {
    csLoading,
    csReading,
    csWriting,
    csDestroying,
    csDesigning,
    csAncestor,
    csUpdating,
    csFixups,
};
using enum TComponentStateFlag;
using TComponentState = Set<TComponentStateFlag, std::uint16_t>;

// Shares the cs prefix with TComponentStateFlag, so a new name must be checked against both lists.
enum class TControlStyleFlag : std::uint8_t {
    csAcceptsControls,
    csCaptureMouse,
    csDesignInteractive,
    csClickEvents,
    csFramed,
    csSetCaption,
    csOpaque,
    csDoubleClicks,
};
using enum TControlStyleFlag;
using TControlStyle = Set<TControlStyleFlag, std::uint16_t>;

enum class TOperation : std::uint8_t { opInsert, opRemove };
using enum TOperation;

// Centre comes last, so the values do not run from left to right.
enum class TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
using enum TAlignment;

enum class TBevelCut : std::uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
using enum TBevelCut;

enum class TBorderStyle : std::uint8_t { bsNone, bsSingle };
using enum TBorderStyle;

}  // namespace vcl
