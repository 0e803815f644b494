// The published interface of unit MPlayer2 for form files and designers:
// the type information of its enumerations and the published properties
// and events of TCustomMediaPlayer.
#pragma once

#include "platform/vcl/TypeInfo.h"

namespace mplayer2::published {

extern const vcl::TEnumInfo BtnTypeInfo;       // TMPBtnType, the element of TButtonSet
extern const vcl::TEnumInfo GlyphInfo;         // TMPGlyph
extern const vcl::TEnumInfo DeviceTypesInfo;   // TMPDeviceTypes
extern const vcl::TEnumInfo TimeFormatsInfo;   // TMPTimeFormats
extern const vcl::TEnumInfo ModesInfo;         // TMPModes
extern const vcl::TEnumInfo NotifyValuesInfo;  // TMPNotifyValues
extern const vcl::TEnumInfo DevCapsInfo;       // TMPDevCaps, the element of TMPDevCapsSet

// Registers TCustomMediaPlayer with the class registry; once, however
// often it is called.
void RegisterClasses();

}  // namespace mplayer2::published
