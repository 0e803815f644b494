// The scripted media device: a driver behind the service's override slot
// that records and answers from a shared script.
#include "tests/support/ScriptedDevice.h"

#include <set>
#include <sstream>

#include "platform/mci/Driver.h"
#include "platform/mci/Notifier.h"

namespace support {

using namespace mci;

// Holds the prepared answers and the record of calls that the test, its drivers and the command
// observer share. The test fills in answers through ScriptedDevice, ScriptedDriver looks them up
// as commands arrive, and both the driver and the observer append to `calls`. Each holder keeps a
// shared_ptr, so a driver that outlives the ScriptedDevice can still use the script and remove its
// id from `open`.
struct ScriptedDevice::Script {
    struct Answer {
        DWORD_PTR value = 0;
        MCIERROR error = 0;
    };
    std::map<UINT, MCIERROR> commandErrors;
    std::map<std::pair<UINT, DWORD>, Answer> items;
    // Keyed by item and track without the command, because only MCI_STATUS looks here.
    std::map<std::pair<DWORD, DWORD>, Answer> trackItems;
    // Answers used once each, in the order they were queued.
    std::map<std::pair<UINT, DWORD>, std::deque<Answer>> queued;
    // Keyed by the exact combination of source and destination flags in the MCI_WHERE command.
    std::map<DWORD, std::pair<win::RECT, MCIERROR>> rects;
    std::vector<RecordedCall> calls;
    std::set<MCIDEVICEID> open;
    MCIDEVICEID lastDevice = 0;

    MCIERROR CommandError(UINT command) const {
        auto it = commandErrors.find(command);
        return it == commandErrors.end() ? 0 : it->second;
    }

    // The most specific answer wins: a queued one, then one for the track, then one for the item,
    // and last the command's error with value 0. With 1 and 2 queued over a fixed 3, successive
    // queries get 1, 2, 3, 3. An item set with error 0 therefore succeeds even when SetAnswer gave
    // the command an error.
    Answer ItemAnswer(UINT command, DWORD item, DWORD track, bool withTrack) {
        auto q = queued.find({command, item});
        if (q != queued.end() && !q->second.empty()) {
            Answer a = q->second.front();
            q->second.pop_front();
            return a;
        }
        if (withTrack) {
            auto t = trackItems.find({item, track});
            if (t != trackItems.end()) return t->second;
        }
        auto i = items.find({command, item});
        if (i != items.end()) return i->second;
        return Answer{0, CommandError(command)};
    }
};

namespace {

// Turns null into an empty string; CaptureCall keeps separate flags to tell the two apart.
std::string Str(const char* s) { return s ? std::string(s) : std::string(); }

class ScriptedDriver : public Driver {
public:
    ScriptedDriver(std::shared_ptr<ScriptedDevice::Script> script, MCIDEVICEID id)
        : script_(std::move(script)), id_(id) {}

    // The id counts as open until the driver is destroyed, not until a close command arrives.
    // After a refused open there is nothing to erase, which does no harm.
    ~ScriptedDriver() override { script_->open.erase(id_); }

    MCIERROR Open(const OpenRequest& request) override {
        // The call is recorded under device 0, since an open is not addressed to an existing
        // device; the new id goes into openedId on success. Refused opens are recorded too.
        RecordedCall call = CaptureCall(0, MCI_OPEN, request.flags, request.params);
        call.reachedDevice = true;
        call.result = script_->CommandError(MCI_OPEN);
        if (call.result == 0) {
            call.openedId = id_;
            script_->open.insert(id_);
            script_->lastDevice = id_;
        }
        script_->calls.push_back(call);
        return call.result;
    }

    MCIERROR Command(UINT command, DWORD flags, void* params) override {
        // Captured before any answer is written, so the record shows what the caller passed in.
        RecordedCall call = CaptureCall(id_, command, flags, params);
        call.reachedDevice = true;
        MCIERROR err = script_->CommandError(command);
        if (command == MCI_STATUS || command == MCI_GETDEVCAPS) {
            const bool withTrack = command == MCI_STATUS && (flags & MCI_TRACK);
            // Without a parameter block, item and track keep their defaults from the record, and
            // the lookup still decides the error.
            const auto answer = script_->ItemAnswer(command, call.item, call.track, withTrack);
            err = answer.error;
            // The value is written even when the answer carries an error, so a test can check that
            // the caller ignores it.
            if (params && command == MCI_STATUS)
                static_cast<MCI_STATUS_PARMS*>(params)->dwReturn = answer.value;
            if (params && command == MCI_GETDEVCAPS)
                static_cast<MCI_GETDEVCAPS_PARMS*>(params)->dwReturn = static_cast<DWORD>(answer.value);
        } else if (command == MCI_WHERE) {
            // Other flags are masked off, so that MCI_NOTIFY, for example, does not prevent a
            // match with the flag given to SetRect.
            const DWORD which = flags & (MCI_ANIM_WHERE_SOURCE | MCI_ANIM_WHERE_DESTINATION);
            auto it = script_->rects.find(which);
            if (it != script_->rects.end()) {
                // A scripted rectangle brings its own error, which replaces the one from
                // SetAnswer. Without one, the caller's rectangle is left as it was.
                err = it->second.second;
                if (params) static_cast<MCI_ANIM_RECT_PARMS*>(params)->rc = it->second.first;
            }
            // Read again after the answer, so the record holds the rectangle the caller gets back,
            // not the one it sent.
            if (params) call.rc = static_cast<MCI_ANIM_RECT_PARMS*>(params)->rc;
        }
        call.result = err;
        script_->calls.push_back(call);
        return err;
    }

private:
    std::shared_ptr<ScriptedDevice::Script> script_;
    MCIDEVICEID id_;
};

}  // namespace

// Copies what a test may want to check out of the parameter block, strings included, so the record
// does not depend on the caller's memory after the call. Fields are copied whether or not `flags`
// marks them as valid, so a test should look at the flags as well.
RecordedCall CaptureCall(MCIDEVICEID device, UINT command, DWORD flags, const void* params) {
    RecordedCall c;
    c.device = device;
    c.command = command;
    c.flags = flags;
    c.hasRecord = params != nullptr;
    if (!params) return c;
    // MCI parameter blocks all begin with the callback, so it can be read before the command is
    // known.
    c.callback = static_cast<const MCI_GENERIC_PARMS*>(params)->dwCallback;
    switch (command) {
    case MCI_OPEN: {
        const auto* p = static_cast<const MCI_OPEN_PARMS*>(params);
        c.deviceTypeNull = p->lpstrDeviceType == nullptr;
        c.elementNameNull = p->lpstrElementName == nullptr;
        c.aliasNull = p->lpstrAlias == nullptr;
        c.deviceType = Str(p->lpstrDeviceType);
        c.elementName = Str(p->lpstrElementName);
        break;
    }
    case MCI_PLAY:
    // Both commands are read through the play block, which relies on the from and to positions
    // lying in the same places in a record block.
    case MCI_RECORD: {
        const auto* p = static_cast<const MCI_PLAY_PARMS*>(params);
        c.from = p->dwFrom;
        c.to = p->dwTo;
        break;
    }
    case MCI_SEEK:
        c.to = static_cast<const MCI_SEEK_PARMS*>(params)->dwTo;
        break;
    case MCI_STEP:
        c.frames = static_cast<const MCI_ANIM_STEP_PARMS*>(params)->dwFrames;
        break;
    case MCI_SET:
        c.timeFormat = static_cast<const MCI_SET_PARMS*>(params)->dwTimeFormat;
        c.audio = static_cast<const MCI_SET_PARMS*>(params)->dwAudio;
        break;
    case MCI_SETAUDIO: {
        const auto* p = static_cast<const MCI_DGV_SETAUDIO_PARMS*>(params);
        c.item = p->dwItem;
        c.value = p->dwValue;
        break;
    }
    case MCI_SAVE: {
        const auto* p = static_cast<const MCI_SAVE_PARMS*>(params);
        c.fileNameNull = p->lpfilename == nullptr;
        c.fileName = Str(p->lpfilename);
        break;
    }
    case MCI_STATUS: {
        const auto* p = static_cast<const MCI_STATUS_PARMS*>(params);
        c.item = p->dwItem;
        c.track = p->dwTrack;
        break;
    }
    case MCI_GETDEVCAPS:
        c.item = static_cast<const MCI_GETDEVCAPS_PARMS*>(params)->dwItem;
        break;
    case MCI_WINDOW:
        c.hWnd = static_cast<const MCI_ANIM_WINDOW_PARMS*>(params)->hWnd;
        break;
    case MCI_PUT:
    case MCI_WHERE:
        c.rc = static_cast<const MCI_ANIM_RECT_PARMS*>(params)->rc;
        break;
    default:
        break;
    }
    return c;
}

std::string RecordedCall::Describe() const {
    std::ostringstream o;
    // Only the command and flags are in hexadecimal; the stream is set back to decimal for
    // everything after them. "(service)" marks a call that was answered without reaching the
    // driver.
    o << "dev " << device << " cmd 0x" << std::hex << command << " flags 0x" << flags << std::dec
      << " cb " << callback << " -> " << result << (reachedDevice ? "" : " (service)");
    switch (command) {
    case MCI_OPEN:
        o << " type '" << deviceType << "' element '" << elementName << "' id " << openedId;
        break;
    case MCI_PLAY:
    case MCI_RECORD:
        o << " from " << from << " to " << to;
        break;
    case MCI_SEEK:
        o << " to " << to;
        break;
    case MCI_STEP:
        o << " frames " << frames;
        break;
    case MCI_SET:
        o << " format " << timeFormat << " audio " << audio;
        break;
    case MCI_SETAUDIO:
        o << " item " << item << " value " << value;
        break;
    case MCI_SAVE:
        o << " file '" << fileName << "'";
        break;
    case MCI_STATUS:
    case MCI_GETDEVCAPS:
        o << " item " << item << " track " << track;
        break;
    case MCI_WINDOW:
        o << " hwnd " << hWnd.value;
        break;
    case MCI_PUT:
    case MCI_WHERE:
        o << " rc " << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
        break;
    default:
        break;
    }
    return o.str();
}

ScriptedDevice::ScriptedDevice() : script_(std::make_shared<Script>()) {
    // The lambdas capture the script and not `this`, so a driver made here does not depend on the
    // ScriptedDevice object.
    override_ = InstallDriverOverride([script = script_](DeviceContext& context) -> std::unique_ptr<Driver> {
        return std::make_unique<ScriptedDriver>(script, context.deviceId);
    });
    previousObserver_ = SetCommandObserver([script = script_](const CommandEvent& e) {
        // The driver records the commands that reach it, so taking them here as well would list
        // them twice.
        if (e.reachedDriver) return;
        RecordedCall call = CaptureCall(e.device, e.command, e.flags, e.params);
        call.result = e.result;
        // The id is read only from a successful open, because the block need not hold a valid one
        // otherwise.
        if (e.command == MCI_OPEN && e.result == 0 && e.params)
            call.openedId = static_cast<const MCI_OPEN_PARMS*>(e.params)->wDeviceID;
        script->calls.push_back(call);
    });
}

ScriptedDevice::~ScriptedDevice() {
    // The earlier observer is put back first, then the override is given up, the reverse of the
    // order in the constructor.
    SetCommandObserver(std::move(previousObserver_));
    override_.Release();
}

// Applies to opens as well. For status and capability queries it is only the fallback when no item
// answer matches.
void ScriptedDevice::SetAnswer(UINT command, MCIERROR error) { script_->commandErrors[command] = error; }

void ScriptedDevice::SetItem(UINT command, DWORD item, DWORD_PTR value, MCIERROR error) {
    script_->items[{command, item}] = Script::Answer{value, error};
}

void ScriptedDevice::SetTrackItem(DWORD item, DWORD track, DWORD_PTR value, MCIERROR error) {
    script_->trackItems[{item, track}] = Script::Answer{value, error};
}

// Queued answers are matched by command and item alone, so one for MCI_STATUS is used up by the
// next query of that item whatever its track.
void ScriptedDevice::QueueItem(UINT command, DWORD item, DWORD_PTR value, MCIERROR error) {
    script_->queued[{command, item}].push_back(Script::Answer{value, error});
}

void ScriptedDevice::SetRect(DWORD whereFlag, win::RECT rc, MCIERROR error) { script_->rects[whereFlag] = {rc, error}; }

// This is the live list: later commands add to it and ClearCalls empties it, so don't hold
// references to its elements across either. CallsOf returns copies.
const std::vector<RecordedCall>& ScriptedDevice::Calls() const { return script_->calls; }

std::vector<RecordedCall> ScriptedDevice::CallsOf(UINT command) const {
    std::vector<RecordedCall> out;
    for (const RecordedCall& c : script_->calls)
        if (c.command == command) out.push_back(c);
    return out;
}

void ScriptedDevice::ClearCalls() { script_->calls.clear(); }

std::string ScriptedDevice::Describe() const {
    std::string out;
    for (const RecordedCall& c : script_->calls) out += c.Describe() + "\n";
    return out;
}

// Stays set after the device is closed, and is 0 until an open has succeeded.
MCIDEVICEID ScriptedDevice::LastDevice() const { return script_->lastDevice; }

bool ScriptedDevice::IsOpen(MCIDEVICEID id) const { return script_->open.contains(id); }

// Finds the newest recorded call that asked for a notification and named a window, and posts
// `code` there with the id of the last device opened. Returns false when there is no such call, as
// after ClearCalls. With several devices open, use the other overload to choose the id.
bool ScriptedDevice::PostNotify(win::WPARAM code) {
    for (auto it = script_->calls.rbegin(); it != script_->calls.rend(); ++it)
        if ((it->flags & MCI_NOTIFY) && it->callback)
            return PostNotify(code, win::HWND::FromWord(it->callback), script_->lastDevice);
    return false;
}

// Posts without consulting the script, so a test can send a notification that no command asked
// for.
bool ScriptedDevice::PostNotify(win::WPARAM code, win::HWND target, MCIDEVICEID device) {
    return Notifier::Post(target.ToWord(), code, device);
}

}  // namespace support
