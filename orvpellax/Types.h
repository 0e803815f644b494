// The value types of the fitted player: the fitting mode, the two placements
// used when the picture keeps its zoomed natural size, and the event that
// lets the application veto a new picture size.
#pragma once

#include <cstdint>

#include "platform/vcl/Event.h"

namespace orvpellax {

// alignClient fills the panel inside the margin with the aspect ratio kept;
// alignNone shows the zoomed natural size, placed by the two positions.
enum class TAdvMpAlign : std::uint8_t { alignNone, alignClient };
using enum TAdvMpAlign;

// Where the zoomed picture sits across the panel when it does not fill it.
enum class TAdvMpHPos : std::uint8_t { haCenter, haLeft, haRight };
using enum TAdvMpHPos;

// Where the zoomed picture sits down the panel when it does not fill it.
enum class TAdvMpVPos : std::uint8_t { vaCenter, vaTop, vaBottom };
using enum TAdvMpVPos;

// OnNewMediaSize: (Sender, NewMediaWidth, NewMediaHeight, Zoom, CanResize).
// A handler that clears CanResize refuses the layout.
using TOnNewMediaSize = vcl::TEvent<void(vcl::TObject*, std::int32_t, std::int32_t, std::int32_t, bool&)>;

}  // namespace orvpellax
