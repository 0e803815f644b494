// TCustomMediaPlayer: opening and closing the device, its capabilities, the
// one-shot Wait and Notify options, error texts, and the display window.
#include <cstring>

#include "mplayer2/CustomMediaPlayer.h"
#include "platform/mciapi/Mci.h"
#include "platform/vcl/SysUtils.h"

namespace mplayer2 {

using namespace mci;

// The bar's own window is the callback target: a command sent with MCI_NOTIFY posts MM_MCINOTIFY
// there, which Dispatch routes to MMNotify.
std::uintptr_t TCustomMediaPlayer::CallbackWord() { return GetHandle().ToWord(); }

// Starts CommandFlags from zero and uses up the one-shot options, so callers must add their own
// flags after this call. With nothing pending the result is MCI_WAIT; after SetWait(false) and
// SetNotify(true) it is MCI_NOTIFY alone, and the call after that gives MCI_WAIT again.
void TCustomMediaPlayer::ComposeWaitDefault() {
    CommandFlags = 0;
    if (WaitPending) {
        if (Wait) CommandFlags = MCI_WAIT;
        WaitPending = false;
    } else {
        CommandFlags = MCI_WAIT;
    }
    if (NotifyPending) {
        if (Notify) CommandFlags |= MCI_NOTIFY;
        NotifyPending = false;
    }
}

void TCustomMediaPlayer::SetWait(bool Value) {
    Wait = Value;
    // The pending mark tells an explicit false from no choice at all; without it, SetWait(false)
    // would fall back to the waiting default.
    WaitPending = true;
}

void TCustomMediaPlayer::SetNotify(bool Value) {
    Notify = Value;
    NotifyPending = true;
}

void TCustomMediaPlayer::CheckIfOpen() const {
    if (!IsOpen) throw EMCIDeviceError(vcl::SNotOpenErr);
}

std::string TCustomMediaPlayer::GetErrorMessage() const {
    char buffer[4096] = {};
    if (mciGetErrorStringA(LastError, buffer, sizeof buffer) != 0) {
        return std::string(buffer, strnlen(buffer, sizeof buffer));
    }
    return vcl::SMCIUnknownError;
}

void TCustomMediaPlayer::Open() {
    MCI_OPEN_PARMS parms{};
    if (IsOpen) Close();  // whatever it achieves, the open goes on

    parms.lpstrDeviceType = DeviceTypeNames[static_cast<std::size_t>(DeviceType)];
    parms.lpstrElementName = FileName.c_str();
    ComposeWaitDefault();
    // An explicit type with an empty FileName opens the device alone, with MCI_OPEN_TYPE and no
    // element. Auto-select has no type to send, so the element goes along even when it is empty.
    if (DeviceType != dtAutoSelect) {
        if (!FileName.empty()) CommandFlags |= MCI_OPEN_ELEMENT;
        CommandFlags |= MCI_OPEN_TYPE;
    } else {
        CommandFlags |= MCI_OPEN_ELEMENT;
    }
    if (Shareable) CommandFlags |= MCI_OPEN_SHAREABLE;
    parms.dwCallback = CallbackWord();

    LastError = mciSendCommandA(0, MCI_OPEN, CommandFlags, &parms);
    if (LastError != 0) throw EMCIDeviceError(GetErrorMessage());

    // Must be set before the calls below: GetDeviceCaps sends to DeviceId, and SetDisplay and
    // GetDisplayRect do their device work only while IsOpen holds. A failed open has thrown by now
    // and changed neither field.
    IsOpen = true;
    DeviceId = static_cast<std::uint16_t>(parms.wDeviceID & 0xFFFF);
    // Integer division: a length of 250 gives steps of 25, a length below 10 gives 0. The length
    // is read before the switch to tfTMSF further down.
    StepFrames = GetLength() / 10;
    GetDeviceCaps();
    // HasVideo is fresh from GetDeviceCaps, which therefore has to run first. The destination size
    // read here replaces the source size that GetDeviceCaps stored.
    if (HasVideo) {
        SetDisplay(Display);  // binds the kept window again
        const vcl::TRect r = GetDisplayRect();
        MediaWidth = r.Right - r.Left;
        MediaHeight = r.Bottom - r.Top;
    }
    if (DeviceType == dtCDAudio || DeviceType == dtVideodisc) SetTimeFormat(tfTMSF);

    // The starting set for a newly opened device. Next and Previous are in it whatever the
    // capabilities say; the others added here depend on what GetDeviceCaps found.
    AutoEnabledButtons = TButtonSet{btNext, btPrev};
    if (CanStep) AutoEnabledButtons += TButtonSet{btStep, btBack};
    if (CanPlay) AutoEnabledButtons.Include(btPlay);
    if (CanRecord) AutoEnabledButtons.Include(btRecord);
    if (CanEject) AutoEnabledButtons.Include(btEject);
    // A device that is already playing gets the same adjustment as after a click on Play. It has
    // to come before DrawAutoButtons, which copies the set into each button's Auto flag.
    if (GetMode() == mpPlaying) AutoButtonSet(btPlay);
    DrawAutoButtons();
}

// Reports through LastError instead of raising. With no device it returns early, leaving LastError
// and the one-shot options as they were.
void TCustomMediaPlayer::Close() {
    if (DeviceId == 0) return;
    ComposeWaitDefault();
    MCI_GENERIC_PARMS parms{};
    parms.dwCallback = CallbackWord();
    LastError = mciSendCommandA(DeviceId, MCI_CLOSE, CommandFlags, &parms);
    if (LastError != 0) return;  // the device stays open
    IsOpen = false;
    DeviceId = 0;
    AutoEnabledButtons = TButtonSet{};
    DrawAutoButtons();
}

void TCustomMediaPlayer::GetDeviceCaps() {
    // One record for all five queries: a refused query leaves the answer of
    // the one before it.
    MCI_GETDEVCAPS_PARMS parms{};
    Capabilities = TMPDevCapsSet{};
    CanStep = false;
    // Assigned outright, not through ComposeWaitDefault, so a pending Wait or Notify survives
    // these queries. MCI_WAIT is needed because ask reads dwReturn as soon as the call returns.
    CommandFlags = MCI_GETDEVCAPS_ITEM | MCI_WAIT;
    auto ask = [&](DWORD item) {
        parms.dwItem = item;
        mciSendCommandA(DeviceId, MCI_GETDEVCAPS, CommandFlags, &parms);
        return parms.dwReturn;
    };
    auto flag = [&](DWORD item, bool& field, TMPDevCaps member) {
        // Only the low byte of the answer decides: 1 counts as true, 0x100 as false.
        field = (ask(item) & 0xFF) != 0;
        if (field) Capabilities.Include(member);
    };
    flag(MCI_GETDEVCAPS_CAN_PLAY, CanPlay, mpCanPlay);
    flag(MCI_GETDEVCAPS_CAN_RECORD, CanRecord, mpCanRecord);
    flag(MCI_GETDEVCAPS_CAN_EJECT, CanEject, mpCanEject);
    flag(MCI_GETDEVCAPS_HAS_VIDEO, HasVideo, mpUsesWindow);
    const DWORD type = ask(MCI_GETDEVCAPS_DEVICE_TYPE);
    // Stepping is inferred from the device type, not asked for as a capability of its own.
    CanStep = type == MCI_DEVTYPE_ANIMATION || type == MCI_DEVTYPE_DIGITAL_VIDEO || type == MCI_DEVTYPE_OVERLAY ||
              type == MCI_DEVTYPE_VCR;
    if (CanStep) Capabilities.Include(mpCanStep);

    // The source rectangle, asked of every device (a refused query gives 0 x 0).
    CommandFlags = MCI_ANIM_WHERE_SOURCE;
    MCI_ANIM_RECT_PARMS where{};
    LastError = mciSendCommandA(DeviceId, MCI_WHERE, CommandFlags, &where);
    MediaWidth = where.rc.right - where.rc.left;
    MediaHeight = where.rc.bottom - where.rc.top;
}

// Without an open video device the window is only remembered, and Open passes it in again once
// HasVideo is known. If the device refuses the window, Display ends up null.
void TCustomMediaPlayer::SetDisplay(vcl::TWinControl* Value) {
    if (Value && IsOpen && HasVideo) {
        CommandFlags = MCI_ANIM_WINDOW_HWND | MCI_WAIT;
        MCI_ANIM_WINDOW_PARMS parms{};
        parms.hWnd = Value->GetHandle();
        LastError = mciSendCommandA(DeviceId, MCI_WINDOW, CommandFlags, &parms);
        Display = LastError == 0 ? Value : nullptr;
    } else {
        Display = Value;
    }
    // So that its destruction reaches Notification.
    if (Display) Display->FreeNotification(this);
}

void TCustomMediaPlayer::SetOrigDisplay() {
    if (!IsOpen || !HasVideo) return;
    CommandFlags = MCI_ANIM_WINDOW_HWND | MCI_WAIT;
    MCI_ANIM_WINDOW_PARMS parms{};
    parms.hWnd = win::HWND{};  // the device's own window
    LastError = mciSendCommandA(DeviceId, MCI_WINDOW, CommandFlags, &parms);
}

// The record starts zeroed, so without an open video device the answer is an empty rectangle and
// LastError is untouched.
vcl::TRect TCustomMediaPlayer::GetDisplayRect() {
    MCI_ANIM_RECT_PARMS parms{};
    if (IsOpen && HasVideo) {
        CommandFlags = MCI_ANIM_WHERE_DESTINATION;
        LastError = mciSendCommandA(DeviceId, MCI_WHERE, CommandFlags, &parms);
    }
    return parms.rc;
}

// With a 320 x 240 video, {10, 20, 0, 0} is sent as {10, 20, 320, 240}; a rectangle with a nonzero
// Right or Bottom goes out unchanged.
void TCustomMediaPlayer::SetDisplayRect(const vcl::TRect& Value) {
    if (!IsOpen || !HasVideo) return;
    MCI_ANIM_RECT_PARMS parms{};
    parms.rc = Value;
    // No extent given: the video's own.
    if (Value.Right == 0 && Value.Bottom == 0) parms.rc = vcl::TRect{Value.Left, Value.Top, MediaWidth, MediaHeight};
    CommandFlags = MCI_ANIM_RECT | MCI_ANIM_PUT_DESTINATION;
    LastError = mciSendCommandA(DeviceId, MCI_PUT, CommandFlags, &parms);
}

void TCustomMediaPlayer::Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) {
    vcl::TCustomControl::Notification(AComponent, Operation);
    if (Operation == vcl::opRemove && Display && AComponent == Display) {
        // The device lets go of the window before the pointer is dropped. Display is not owned, so
        // keeping it past this point would leave it dangling.
        if (IsOpen) SetOrigDisplay();
        Display = nullptr;
    }
}

}  // namespace mplayer2
