// Unit OrvPellax: the fitted video player TKorvelMediaPlayer, its types and
// the access class TOrvWinControl.
#pragma once

#include "orvpellax/KorvelMediaPlayer.h"
#include "orvpellax/OrvWinControl.h"
#include "orvpellax/Types.h"
