// The published properties of TCustomMediaPlayer, in declaration order.
// Besides these it keeps what every windowed control publishes.
#include "mplayer2/Published.h"

#include "mplayer2/CustomMediaPlayer.h"
#include "platform/vcl/StdClasses.h"

namespace mplayer2::published {

// Describes the bar to the class registry, with name tables for its enumerations and a
// registration that binds each property to its accessors or member. The tables list their names in
// the order of the enumerators in Types.h, so a new enumerator has to go into both at the same
// place. RegisterClasses then adds the properties one after another, mixing the bar's own with
// inherited ones.
const vcl::TEnumInfo BtnTypeInfo{
    "TMPBtnType", {"btPlay", "btPause", "btStop", "btNext", "btPrev", "btStep", "btBack", "btRecord", "btEject"}};
const vcl::TEnumInfo GlyphInfo{"TMPGlyph", {"mgEnabled", "mgDisabled", "mgColored"}};
// DeviceTypeNames in Types.h runs in this order too and has to change along with it.
const vcl::TEnumInfo DeviceTypesInfo{"TMPDeviceTypes",
                                     {"dtAutoSelect", "dtAVIVideo", "dtCDAudio", "dtDAT", "dtDigitalVideo",
                                      "dtMMMovie", "dtOther", "dtOverlay", "dtScanner", "dtSequencer", "dtVCR",
                                      "dtVideodisc", "dtWaveAudio"}};
// The positions equal MCI's own format values, which is why GetTimeFormat can cast the answer
// directly; tfTMSF is 10.
const vcl::TEnumInfo TimeFormatsInfo{"TMPTimeFormats",
                                     {"tfMilliseconds", "tfHMS", "tfMSF", "tfFrames", "tfSMPTE24", "tfSMPTE25",
                                      "tfSMPTE30", "tfSMPTE30Drop", "tfBytes", "tfSamples", "tfTMSF"}};
// GetMode casts its difference to these ordinals, so the order is fixed by the MCI mode values.
const vcl::TEnumInfo ModesInfo{"TMPModes",
                               {"mpNotReady", "mpStopped", "mpPlaying", "mpRecording", "mpSeeking", "mpPaused", "mpOpen"}};
const vcl::TEnumInfo NotifyValuesInfo{"TMPNotifyValues", {"nvSuccessful", "nvSuperseded", "nvAborted", "nvFailure"}};
const vcl::TEnumInfo DevCapsInfo{"TMPDevCaps", {"mpCanStep", "mpCanEject", "mpCanPlay", "mpCanRecord", "mpUsesWindow"}};

void RegisterClasses() {
    using vcl::published::Anchors;
    using vcl::published::Constraints;
    using vcl::published::Enabled;
    using vcl::published::ParentShowHint;
    using vcl::published::PopupMenu;
    using vcl::published::ShowHint;
    using vcl::published::TabOrder;
    using vcl::published::TabStop;
    using vcl::published::Visible;
    using P = TCustomMediaPlayer;
    // The registry itself serves as the guard: a class already found there ends the call before
    // anything is added twice.
    if (vcl::classes::Find(std::type_index(typeid(P)))) return;

    // SetVisible is overloaded: the bar's button-set writer is meant.
    void (P::*setVisibleButtons)(TButtonSet) = &P::SetVisible;

    auto b = vcl::RegisterClass<P, vcl::TCustomControl>("TCustomMediaPlayer");
    // The last argument is the default, here all nine buttons. By the VCL's convention a form file
    // leaves out a property that equals its default, so this value has to agree with what a new
    // bar starts with.
    b.SetOf<TButtonSet>("ColoredButtons", "TButtonSet", BtnTypeInfo, &P::GetColoredButtons, &P::SetColored,
                        kAllButtons);
    // Inherited properties are added by helpers that take the builder, the bar's own by its
    // methods. The chain is broken wherever one is needed, which keeps the declaration order.
    Enabled(b);
    b.SetOf<TButtonSet>("EnabledButtons", "TButtonSet", BtnTypeInfo, &P::GetEnabledButtons, &P::SetEnabledButtons,
                        kAllButtons)
        .SetOf<TButtonSet>("VisibleButtons", "TButtonSet", BtnTypeInfo, &P::GetVisibleButtons, setVisibleButtons,
                           kAllButtons);
    Anchors(b);
    b.Boolean("AutoEnable", &P::GetAutoEnable, &P::SetAutoEnable, true)
        .Boolean("AutoOpen", &P::GetAutoOpen, &P::SetAutoOpen, false)
        .Boolean("AutoRewind", &P::GetAutoRewind, &P::SetAutoRewind, true);
    Constraints(b);
    b.Enum<TMPDeviceTypes>("DeviceType", DeviceTypesInfo, &P::GetDeviceType, &P::SetDeviceType, dtAutoSelect)
        .String("FileName", &P::GetFileName, &P::SetFileName)
        .Boolean("Shareable", &P::GetShareable, &P::SetShareable, false);
    Visible(b);
    ParentShowHint(b);
    ShowHint(b);
    PopupMenu(b);
    TabOrder(b);
    // Republished with the default the constructor gives it.
    TabStop(b, true);
    // Events are bound straight to their members, without accessors. The second argument names the
    // handler type: EMPNotify carries DoDefault, while EMPPostNotify has no such parameter because
    // the command has already run.
    b.Event("OnClick", "EMPNotify", &P::OnClick)
        .Event("OnContextPopup", "TContextPopupEvent", &vcl::TControl::OnContextPopup)
        .Event("OnEnter", "TNotifyEvent", &vcl::TWinControl::OnEnter)
        .Event("OnExit", "TNotifyEvent", &vcl::TWinControl::OnExit)
        .Event("OnPostClick", "EMPPostNotify", &P::OnPostClick)
        .Event("OnNotify", "TNotifyEvent", &P::OnNotify);
}

}  // namespace mplayer2::published
