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

// The transport bar: nine buttons in a row, each sending its media control
// command to the one device the bar opens. Published properties choose
// the buttons and the medium; the public methods run the commands and
// query the device; OnClick, OnPostClick and OnNotify report to the
// application.
class TCustomMediaPlayer : public vcl::TCustomControl {
public:
    // A bar of 240 x 30 with all nine buttons visible, enabled and
    // coloured, AutoEnable and AutoRewind on, and no device open.
    explicit TCustomMediaPlayer(vcl::TComponent* owner);
    // Closes the device if one is open.
    ~TCustomMediaPlayer() override;
    std::string ClassName() const override { return "TCustomMediaPlayer"; }

    // Button sets. SetVisible, SetEnabledButtons and SetColored do the work;
    // the Set... names of the properties forward to them.

    TButtonSet GetVisibleButtons() const { return VisibleButtons; }  // the buttons shown
    // Shows the buttons of the set, hides the others, and lays the bar out
    // again.
    void SetVisible(TButtonSet Value);
    using vcl::TWinControl::SetVisible;  // the control's own SetVisible(bool)
    void SetVisibleButtons(TButtonSet Value) { SetVisible(Value); }  // forwards to SetVisible
    TButtonSet GetEnabledButtons() const { return EnabledButtons; }  // the buttons that take clicks
    // Enables the buttons of the set and disables the others (with
    // AutoEnable on, the device's state sets them again after each command).
    void SetEnabledButtons(TButtonSet Value);
    TButtonSet GetColoredButtons() const { return ColoredButtons; }  // the buttons drawn with coloured glyphs
    void SetColored(TButtonSet Value);  // gives the buttons of the set their coloured glyphs, the others plain ones
    void SetColoredButtons(TButtonSet Value) { SetColored(Value); }  // forwards to SetColored
    // The buttons that AutoEnable enabled last, after the device's
    // capabilities and mode.
    TButtonSet GetAutoEnabledButtons() const { return AutoEnabledButtons; }

    bool GetAutoEnable() const { return AutoEnable; }  // whether the device's state enables the buttons
    void SetAutoEnable(bool Value);  // turns automatic enabling on or off and repaints
    bool GetAutoOpen() const { return AutoOpen; }  // whether a fitted player opens FileName by itself
    void SetAutoOpen(bool Value) { AutoOpen = Value; }  // stores the option; the bar itself never opens alone
    bool GetAutoRewind() const { return AutoRewind; }  // whether Play and Step at the end rewind first
    void SetAutoRewind(bool Value) { AutoRewind = Value; }  // stores the option
    const std::string& GetFileName() const { return FileName; }  // the file that Open opens and Save writes
    void SetFileName(const std::string& Value) { FileName = Value; }  // used by the next Open or Save
    bool GetShareable() const { return Shareable; }  // whether Open opens the device shareable
    void SetShareable(bool Value) { Shareable = Value; }  // used by the next Open
    TMPDeviceTypes GetDeviceType() const { return DeviceType; }  // the device type Open asks for
    // The device type for the next Open; dtAutoSelect chooses it by the
    // file's extension.
    void SetDeviceType(TMPDeviceTypes Value);

    // Device connection.

    // Opens FileName on a device of DeviceType; raises EMCIDeviceError
    // with the service's text when the open fails.
    virtual void Open();
    // Closes the device; the result goes into Error.
    virtual void Close();
    std::uint32_t GetError() const { return LastError; }  // the result of the last command, 0 for success
    std::string GetErrorMessage() const;  // the service's text for Error
    TMPDevCapsSet GetCapabilities() const { return Capabilities; }  // what the open device can do
    bool GetWait() const { return Wait; }  // the one-shot wait option
    // Makes the next command wait for its end (true) or return at once
    // (false); used and cleared by that command.
    void SetWait(bool Value);
    bool GetNotify() const { return Notify; }  // the one-shot notify option
    // Makes the next command post its completion notice (true) or not;
    // used and cleared by that command.
    void SetNotify(bool Value);
    // The window the video is shown in (not owned). Not virtual: a
    // descendant that hosts the video calls it explicitly.
    vcl::TWinControl* GetDisplay() const { return Display; }
    // Shows the open device's video in this window (none: the device's
    // own window).
    void SetDisplay(vcl::TWinControl* Value);
    // Gives the video back to the device's own window.
    void SetOrigDisplay();
    // Where in Display the video is drawn, in its client coordinates.
    vcl::TRect GetDisplayRect();
    // Draws the video into this rectangle of Display from now on.
    void SetDisplayRect(const vcl::TRect& Value);

    // Transport. Each command needs an open device (EMCIDeviceError
    // otherwise) and leaves its result in Error.

    // Plays from the position (or From) to the end (or To); with
    // AutoRewind, from the start when at the end.
    virtual void Play();
    void StartRecording();  // records from the position (or From) to To
    void Stop();            // stops playing or recording
    void Pause();           // pauses when playing or recording, resumes when paused
    void PauseOnly();       // pauses
    void Resume();          // resumes a paused play or recording
    void Next();            // to the next track in the tracks time format, otherwise to the end
    void Previous();        // to this track's start (the previous one's when there), otherwise to the start
    void Step();            // forward by a frame (video only)
    void Back();            // back by a frame (video only)
    void Eject();           // ejects the medium, where the device can
    void Rewind();          // seeks to the start
    void Save();            // saves the recording to FileName
    std::int32_t GetFrom() const { return From; }  // the one-shot start of the next Play or StartRecording
    void SetFrom(std::int32_t Value);  // the start of the next Play or StartRecording (one shot)
    std::int32_t GetTo() const { return To; }  // the one-shot end of the next Play or StartRecording
    void SetTo(std::int32_t Value);    // the end of the next Play or StartRecording (one shot)

    // Status, in the device's current time format.

    std::int32_t GetStart();  // the position of the medium's start
    std::int32_t GetLength();  // the medium's length
    std::int32_t GetTracks();  // the number of tracks
    TMPModes GetMode();  // what the device is doing
    std::int32_t GetPosition();  // the current position
    void SetPosition(std::int32_t Value);  // seeks to the position
    TMPTimeFormats GetTimeFormat();  // the unit of positions and lengths
    void SetTimeFormat(TMPTimeFormats Value);  // sets the unit of positions and lengths
    std::int32_t GetTrackLength(std::int32_t Track);  // the length of a track (1 is the first)
    std::int32_t GetTrackPosition(std::int32_t Track);  // the start position of a track (1 is the first)

    // How the last notified command ended, as OnNotify reports it.
    TMPNotifyValues GetNotifyValue() const { return NotifyValue; }

    // The end of an update lays the bar out, from the cell width its width
    // gives when it has none yet; loading adds nothing.
    void Updated() override;
    void Loaded() override;
    // Drops a Display that is being destroyed.
    void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;

    // Events. OnClick replaces the control's generic click event: a click
    // on a button, before its command; clearing DoDefault stops the command.
    EMPNotify OnClick;
    EMPPostNotify OnPostClick;  // after a clicked button's command
    vcl::TNotifyEvent OnNotify;  // a notified command ended; see GetNotifyValue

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
    // Each button's glyphs and its visible, enabled, colored and auto-enabled state.
    EnumArray<TMPBtnType, ButtonInfo, kButtonCount> Buttons;
    TButtonSet VisibleButtons;                   // the buttons shown, left to right in type order
    TButtonSet EnabledButtons;                   // the buttons that take clicks when AutoEnable is off
    TButtonSet ColoredButtons;                   // the buttons drawn with their coloured glyph while enabled
    TButtonSet AutoEnabledButtons;               // the buttons AutoEnable enables for the device's mode
    bool TrackingPress = false;                  // a left press on a button is held; mouse moves follow it
    bool ShownDown = false;                      // the pressed button is drawn down (the mouse is over it)
    TMPBtnType ActiveButton = btPlay;            // the button being pressed
    vcl::TRect ActiveRect{};                     // that button's cell, in client coordinates
    std::int32_t ButtonWidth = 0;                // the width of one button's cell, in pixels
    vcl::TPoint MinGlyphCell{};                  // the smallest cell that holds every glyph, with its margin
    vcl::TWinControl* Display = nullptr;         // where the device draws its video; null: its own window
    TMPBtnType FocusedButton = btPlay;           // the button the keyboard acts on while the bar has the focus
    bool IsOpen = false;                         // a device is open (DeviceId is valid)
    TMPDevCapsSet Capabilities;                  // what the open device can do, as GetCapabilities answers
    bool CanPlay = false;                        // the open device plays
    bool CanStep = false;                        // ... steps by frames
    bool CanEject = false;                       // ... ejects its medium
    bool CanRecord = false;                      // ... records
    bool HasVideo = false;                       // ... shows video in a window
    std::uint32_t CommandFlags = 0;              // MCI_WAIT, MCI_NOTIFY, MCI_FROM, MCI_TO of the next command
    bool Wait = false;                           // the value SetWait gave for the next command
    bool Notify = false;                         // the value SetNotify gave for the next command
    bool WaitPending = false;                    // Wait holds for the next command only
    bool NotifyPending = false;                  // Notify likewise
    bool FromPending = false;                    // From applies to the next play or record
    bool ToPending = false;                      // To likewise
    std::uint16_t DeviceId = 0;                  // the open device's id; 0 when none is open
    TMPDeviceTypes DeviceType = dtAutoSelect;    // the type to open; auto-select goes by FileName's extension
    std::int32_t To = 0;                         // where the next play or record ends, in the time format
    std::int32_t From = 0;                       // where it starts
    std::int32_t StepFrames = 0;                 // the frames Step and Back move (a tenth of the length)
    std::uint32_t LastError = 0;                 // the error of the last command, 0 for none
    TMPNotifyValues NotifyValue = nvSuccessful;  // how the last notifying command ended
    std::int32_t MediaWidth = 0;                 // the video's own width, from the open; 0 without video
    std::int32_t MediaHeight = 0;                // its height
    std::string FileName;                        // the element Open opens
    bool AutoEnable = false;                     // the bar enables its buttons by the device's mode
    bool AutoOpen = false;                       // published and saved; the bar never opens by itself
    bool AutoRewind = false;                     // a play at the end without From or To starts over
    bool Shareable = false;                      // the device is opened shareable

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
