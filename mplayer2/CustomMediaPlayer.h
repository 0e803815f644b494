// TCustomMediaPlayer: a bar of nine transport buttons bound to one media
// device. The state is a set of plain fields; the button model, layout and
// painting, pointer and key input, and the device side each live in their
// own source file.
#pragma once

#include <cstdint>
#include <string>

#include "mplayer2/EMCIDeviceError.h"
#include "mplayer2/Types.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Types.h"

namespace mplayer2 {

class TCustomMediaPlayer : public vcl::TCustomControl {
public:
    explicit TCustomMediaPlayer(vcl::TComponent* owner);
    ~TCustomMediaPlayer() override;
    std::string ClassName() const override { return "TCustomMediaPlayer"; }

    // Button sets. SetVisible, SetEnabledButtons and SetColored do the work;
    // the Set... names of the properties forward to them.
    TButtonSet GetVisibleButtons() const { return VisibleButtons; }
    void SetVisible(TButtonSet Value);
    using vcl::TWinControl::SetVisible;  // the control's own SetVisible(bool)
    void SetVisibleButtons(TButtonSet Value) { SetVisible(Value); }
    TButtonSet GetEnabledButtons() const { return EnabledButtons; }
    void SetEnabledButtons(TButtonSet Value);
    TButtonSet GetColoredButtons() const { return ColoredButtons; }
    void SetColored(TButtonSet Value);
    void SetColoredButtons(TButtonSet Value) { SetColored(Value); }
    TButtonSet GetAutoEnabledButtons() const { return AutoEnabledButtons; }

    bool GetAutoEnable() const { return AutoEnable; }
    void SetAutoEnable(bool Value);
    bool GetAutoOpen() const { return AutoOpen; }
    void SetAutoOpen(bool Value) { AutoOpen = Value; }
    bool GetAutoRewind() const { return AutoRewind; }
    void SetAutoRewind(bool Value) { AutoRewind = Value; }
    const std::string& GetFileName() const { return FileName; }
    void SetFileName(const std::string& Value) { FileName = Value; }
    bool GetShareable() const { return Shareable; }
    void SetShareable(bool Value) { Shareable = Value; }
    TMPDeviceTypes GetDeviceType() const { return DeviceType; }
    void SetDeviceType(TMPDeviceTypes Value);

    TMPNotifyValues GetNotifyValue() const { return NotifyValue; }

    // The end of an update lays the bar out; loading adds nothing.
    void Updated() override;
    void Loaded() override;

    // Events. OnClick replaces the control's generic click event.
    EMPNotify OnClick;
    EMPPostNotify OnPostClick;
    vcl::TNotifyEvent OnNotify;

protected:
    void Dispatch(vcl::TMessage& message) override;
    void Paint() override;

    // Window message handlers.
    void WMSize(vcl::TMessage& m);

    // Button model, layout and painting.
    void LoadBitmaps();
    void DestroyBitmaps();
    void DrawAutoButtons();
    int VisibleButtonCount() const;
    void Adjust();
    void DrawButton(TMPBtnType Button, int X);

    // The state of the bar (declaration order of the component's fields).
    EnumArray<TMPBtnType, ButtonInfo, kButtonCount> Buttons;
    TButtonSet VisibleButtons;
    TButtonSet EnabledButtons;
    TButtonSet ColoredButtons;
    TButtonSet AutoEnabledButtons;
    bool TrackingPress = false;
    bool ShownDown = false;
    TMPBtnType ActiveButton = btPlay;
    vcl::TRect ActiveRect{};
    std::int32_t ButtonWidth = 0;
    vcl::TPoint MinGlyphCell{};
    vcl::TWinControl* Display = nullptr;
    TMPBtnType FocusedButton = btPlay;
    bool IsOpen = false;
    TMPDevCapsSet Capabilities;
    bool CanPlay = false;
    bool CanStep = false;
    bool CanEject = false;
    bool CanRecord = false;
    bool HasVideo = false;
    std::uint32_t CommandFlags = 0;
    bool Wait = false;
    bool Notify = false;
    bool WaitPending = false;
    bool NotifyPending = false;
    bool FromPending = false;
    bool ToPending = false;
    std::uint16_t DeviceId = 0;
    TMPDeviceTypes DeviceType = dtAutoSelect;
    std::int32_t To = 0;
    std::int32_t From = 0;
    std::int32_t StepFrames = 0;
    std::uint32_t LastError = 0;
    TMPNotifyValues NotifyValue = nvSuccessful;
    std::int32_t MediaWidth = 0;
    std::int32_t MediaHeight = 0;
    std::string FileName;
    bool AutoEnable = false;
    bool AutoOpen = false;
    bool AutoRewind = false;
    bool Shareable = false;
};

}  // namespace mplayer2
