// Unit OrvPellax: the fitted video player TKorvelMediaPlayer, its types,
// the access class TOrvWinControl and the design-time Register.
#pragma once

#include "orvpellax/KorvelMediaPlayer.h"
#include "orvpellax/OrvWinControl.h"
#include "orvpellax/Register.h"
#include "orvpellax/Types.h"
