// The published interface of unit OrvPellax for form files and designers:
// the type information of its enumerations, the published properties of
// TKorvelMediaPlayer and of TOrvWinControl.
#pragma once

#include "platform/vcl/TypeInfo.h"

namespace orvpellax::published {

extern const vcl::TEnumInfo VPosInfo;   // TAdvMpVPos
extern const vcl::TEnumInfo HPosInfo;   // TAdvMpHPos
extern const vcl::TEnumInfo AlignInfo;  // TAdvMpAlign

// Registers TKorvelMediaPlayer (and TCustomMediaPlayer before it) and,
// hidden from lookups by name, TOrvWinControl with the class registry;
// once, however often it is called.
void RegisterClasses();

}  // namespace orvpellax::published
