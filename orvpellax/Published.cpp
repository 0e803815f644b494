// The published properties that TKorvelMediaPlayer adds to the bar's, in
// declaration order. None declares a default, so all six value properties
// are always written; Display and OnNewMediaSize when assigned.
#include "orvpellax/Published.h"

#include "mplayer2/Published.h"
#include "orvpellax/KorvelMediaPlayer.h"
#include "orvpellax/OrvWinControl.h"

namespace orvpellax::published {

const vcl::TEnumInfo VPosInfo{"TAdvMpVPos", {"vaCenter", "vaTop", "vaBottom"}};
const vcl::TEnumInfo HPosInfo{"TAdvMpHPos", {"haCenter", "haLeft", "haRight"}};
const vcl::TEnumInfo AlignInfo{"TAdvMpAlign", {"alignNone", "alignClient"}};

void RegisterClasses() {
    mplayer2::published::RegisterClasses();
    using P = TKorvelMediaPlayer;
    if (vcl::classes::Find(std::type_index(typeid(P)))) return;

    vcl::RegisterClass<P, mplayer2::TCustomMediaPlayer>("TKorvelMediaPlayer")
        .Boolean("Truncate", &P::GetTruncate, &P::WTruncate)
        .Event("OnNewMediaSize", "TOnNewMediaSize", &P::OnNewMediaSize)
        .Integer("DisplayMargin", &P::GetDisplayMargin, &P::SetDisplayMargin, std::nullopt, "Word", 0, 65535)
        .Reference<vcl::TWinControl>("Display", "TWinControl", &P::GetDisplay, &P::WDisplay)
        .Enum<TAdvMpVPos>("DisplayVPos", VPosInfo, &P::GetDisplayVPos, &P::WDisplayVPos)
        .Enum<TAdvMpHPos>("DisplayHPos", HPosInfo, &P::GetDisplayHPos, &P::WDisplayHPos)
        .Enum<TAdvMpAlign>("DisplayAlign", AlignInfo, &P::GetDisplayAlign, &P::WDisplayAlign)
        .Integer("DisplayZoom", &P::GetDisplayZoom, &P::WZoom);

    // The access class is never created: its type information is there,
    // but no form file or designer can name it.
    vcl::RegisterHiddenClass<TOrvWinControl, vcl::TWinControl>("TOrvWinControl")
        .Event("OnResize", "TNotifyEvent", &vcl::TControl::OnResize);
}

}  // namespace orvpellax::published
