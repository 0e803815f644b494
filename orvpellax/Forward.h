// Forward declarations of unit OrvPellax.
#pragma once

namespace orvpellax {

class TKorvelMediaPlayer;
class TOrvWinControl;

}  // namespace orvpellax
