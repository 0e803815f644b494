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

    // Device connection.
    virtual void Open();
    virtual void Close();
    std::uint32_t GetError() const { return LastError; }
    std::string GetErrorMessage() const;
    TMPDevCapsSet GetCapabilities() const { return Capabilities; }
    bool GetWait() const { return Wait; }
    void SetWait(bool Value);
    bool GetNotify() const { return Notify; }
    void SetNotify(bool Value);
    // The window the video is shown in (not owned). Not virtual: a
    // descendant that hosts the video calls it explicitly.
    vcl::TWinControl* GetDisplay() const { return Display; }
    void SetDisplay(vcl::TWinControl* Value);
    void SetOrigDisplay();
    vcl::TRect GetDisplayRect();
    void SetDisplayRect(const vcl::TRect& Value);

    // Transport.
    virtual void Play();
    void StartRecording();
    void Stop();
    void Pause();
    void PauseOnly();
    void Resume();
    void Next();
    void Previous();
    void Step();
    void Back();
    void Eject();
    void Rewind();
    void Save();
    std::int32_t GetFrom() const { return From; }
    void SetFrom(std::int32_t Value);
    std::int32_t GetTo() const { return To; }
    void SetTo(std::int32_t Value);

    // Status, in the device's current time format.
    std::int32_t GetStart();
    std::int32_t GetLength();
    std::int32_t GetTracks();
    TMPModes GetMode();
    std::int32_t GetPosition();
    void SetPosition(std::int32_t Value);
    TMPTimeFormats GetTimeFormat();
    void SetTimeFormat(TMPTimeFormats Value);
    std::int32_t GetTrackLength(std::int32_t Track);
    std::int32_t GetTrackPosition(std::int32_t Track);

    TMPNotifyValues GetNotifyValue() const { return NotifyValue; }

    // The end of an update lays the bar out, from the cell width its width
    // gives when it has none yet; loading adds nothing.
    void Updated() override;
    void Loaded() override;
    // Drops a Display that is being destroyed.
    void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;

    // Events. OnClick replaces the control's generic click event.
    EMPNotify OnClick;
    EMPPostNotify OnPostClick;
    vcl::TNotifyEvent OnNotify;

protected:
    void Dispatch(vcl::TMessage& message) override;
    void Paint() override;
    void KeyDown(win::WORD& Key, vcl::TShiftState Shift) override;

    // Overridable steps; internal callers always go through these.
    virtual void AutoButtonSet(TMPBtnType Button);
    virtual void Click(TMPBtnType Button, bool& DoDefault);
    using vcl::TControl::Click;
    virtual void PostClick(TMPBtnType Button);
    virtual void DoNotify();

    // Window message handlers. The left button, the pointer, the focus and
    // the dialog code replace the inherited handling.
    void WMLButtonDown(vcl::TMessage& m);
    void WMLButtonDblClk(vcl::TMessage& m);
    void WMMouseMove(vcl::TMessage& m);
    void WMLButtonUp(vcl::TMessage& m);
    void WMSetFocus(vcl::TMessage& m);
    void WMKillFocus(vcl::TMessage& m);
    void WMGetDlgCode(vcl::TMessage& m);
    void WMSize(vcl::TMessage& m);
    void MMNotify(vcl::TMessage& m);

    // Button model, layout and painting.
    void LoadBitmaps();
    void DestroyBitmaps();
    void DrawAutoButtons();
    int VisibleButtonCount() const;
    void Adjust();
    void DrawButton(TMPBtnType Button, int X);

    // Input.
    void DoMouseDown(int X, int Y);
    void DoClick(TMPBtnType Button);
    void DoPostClick(TMPBtnType Button);

    // Device.
    void CheckIfOpen() const;
    void GetDeviceCaps();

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

private:
    // Flag composition of the commands: waiting unless told otherwise, or
    // notifying unless told otherwise (with the pending From and To).
    void ComposeWaitDefault();
    void ComposeNotifyDefault(std::uint32_t& dwFrom, std::uint32_t& dwTo);
    // The bar's window as a callback word (the window is created if needed).
    std::uintptr_t CallbackWord();
    std::uint32_t StatusQuery(std::uint32_t Flags, std::uint32_t Item, std::uint32_t Track, bool Record);
    std::int32_t NextTarget();
    void ApplyStoppedTransition();
    void RunCommand(TMPBtnType Button);
};

}  // namespace mplayer2
