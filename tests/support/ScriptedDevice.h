// A scripted media device for the components' exact-sequence tests. While
// it lives it takes every MCI_OPEN (installed as the service's driver
// override), records every command it gets and every call that the service
// answered alone (device 0, unknown ids), and answers each command from a
// script: by default success and zero.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/mciapi/Mci.h"
#include "platform/mci/Service.h"

namespace support {

using mci::DWORD;
using mci::DWORD_PTR;
using mci::MCIDEVICEID;
using mci::MCIERROR;
using mci::UINT;

// One call of mciSendCommandA with the record fields that its command uses.
struct RecordedCall {
    MCIDEVICEID device = 0;     // the id it was sent to (0 for MCI_OPEN)
    UINT command = 0;
    DWORD flags = 0;
    bool hasRecord = false;     // a record pointer was given
    DWORD_PTR callback = 0;     // dwCallback
    MCIERROR result = 0;
    bool reachedDevice = false; // false: answered by the service alone

    // MCI_OPEN
    std::string deviceType;
    std::string elementName;
    bool deviceTypeNull = true;
    bool elementNameNull = true;
    bool aliasNull = true;
    MCIDEVICEID openedId = 0;   // the id the open gave out (0 when it failed)
    // MCI_PLAY, MCI_RECORD
    DWORD from = 0;
    DWORD to = 0;               // also MCI_SEEK's dwTo
    // MCI_STEP
    DWORD frames = 0;
    // MCI_SET
    DWORD timeFormat = 0;
    DWORD audio = 0;            // dwAudio
    // MCI_SETAUDIO (its item goes to `item`)
    DWORD value = 0;
    // MCI_SAVE
    std::string fileName;
    bool fileNameNull = true;
    // MCI_STATUS, MCI_GETDEVCAPS
    DWORD item = 0;
    DWORD track = 0;
    // MCI_WINDOW
    win::HWND hWnd;
    // MCI_PUT (as sent), MCI_WHERE (as answered)
    win::RECT rc;

    std::string Describe() const;
};

class ScriptedDevice {
public:
    ScriptedDevice();
    ~ScriptedDevice();
    ScriptedDevice(const ScriptedDevice&) = delete;
    ScriptedDevice& operator=(const ScriptedDevice&) = delete;

    // The answer of every call of `command` (MCI_OPEN included) unless a
    // more specific entry below applies.
    void SetAnswer(UINT command, MCIERROR error);
    // MCI_STATUS or MCI_GETDEVCAPS of `item`: the value written to dwReturn
    // and the error answered. For MCI_STATUS with MCI_TRACK, SetTrackItem
    // takes precedence for its track.
    void SetItem(UINT command, DWORD item, DWORD_PTR value, MCIERROR error = 0);
    void SetTrackItem(DWORD item, DWORD track, DWORD_PTR value, MCIERROR error = 0);
    // One-shot answers for `item`, used first in the order queued.
    void QueueItem(UINT command, DWORD item, DWORD_PTR value, MCIERROR error = 0);
    // MCI_WHERE with MCI_ANIM_WHERE_SOURCE or MCI_ANIM_WHERE_DESTINATION.
    void SetRect(DWORD whereFlag, win::RECT rc, MCIERROR error = 0);

    const std::vector<RecordedCall>& Calls() const;
    std::vector<RecordedCall> CallsOf(UINT command) const;
    void ClearCalls();
    // All calls, one per line, for failure messages.
    std::string Describe() const;

    // The id of the newest device opened through the script (0 if none),
    // and whether it is still open.
    MCIDEVICEID LastDevice() const;
    bool IsOpen(MCIDEVICEID id) const;

    // Posts MM_MCINOTIFY with `code` to the callback of the newest call that
    // carried MCI_NOTIFY, or to `target`, with the newest device's id (or
    // `device`) in lParam. False when there is nowhere to post.
    bool PostNotify(win::WPARAM code);
    bool PostNotify(win::WPARAM code, win::HWND target, MCIDEVICEID device);

    struct Script;

private:
    std::shared_ptr<Script> script_;
    mci::FactoryGuard override_;
    mci::CommandObserver previousObserver_;
};

// Copies the fields of `params` that `command` uses into a RecordedCall.
RecordedCall CaptureCall(MCIDEVICEID device, UINT command, DWORD flags, const void* params);

}  // namespace support
