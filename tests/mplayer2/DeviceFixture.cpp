// The device test fixture: scripting and the command trace.
#include "DeviceFixture.h"

#include <sstream>

namespace bartest {

namespace {

// Turns the calls recorded by the scripted device into short strings, so that a test can compare a
// whole command sequence with one equality. Trace picks the fields that matter for a command and
// hands them to Cmd, which the tests also use for their expected lines, so both sides share one
// layout. The answers have to be scripted before the bar opens, since the open already queries
// them. OpenWith then drops the calls of the open itself, and a later trace starts with the test's
// own commands.
const char* Name(UINT command) {
    switch (command) {
        case MCI_OPEN: return "OPEN";
        case MCI_CLOSE: return "CLOSE";
        case MCI_PLAY: return "PLAY";
        case MCI_SEEK: return "SEEK";
        case MCI_STOP: return "STOP";
        case MCI_PAUSE: return "PAUSE";
        case MCI_GETDEVCAPS: return "GETDEVCAPS";
        case MCI_SET: return "SET";
        case MCI_STEP: return "STEP";
        case MCI_RECORD: return "RECORD";
        case MCI_SAVE: return "SAVE";
        case MCI_STATUS: return "STATUS";
        case MCI_WINDOW: return "WINDOW";
        case MCI_PUT: return "PUT";
        case MCI_WHERE: return "WHERE";
        case MCI_RESUME: return "RESUME";
        default: return "?";
    }
}

}  // namespace

std::string Cmd(UINT command, DWORD flags, const std::string& extra, const std::string& device) {
    std::ostringstream o;
    // The flags are in hex, so Cmd(MCI_CLOSE, MCI_WAIT, "cb") gives "@dev CLOSE 0x2 cb". An empty
    // extra leaves no trailing space.
    o << device << " " << Name(command) << " 0x" << std::hex << flags;
    if (!extra.empty()) o << " " << extra;
    return o.str();
}

void DeviceTest::Script(const Caps& caps, DWORD mode) {
    dev.SetItem(MCI_GETDEVCAPS, MCI_GETDEVCAPS_CAN_PLAY, caps.canPlay);
    dev.SetItem(MCI_GETDEVCAPS, MCI_GETDEVCAPS_CAN_RECORD, caps.canRecord);
    dev.SetItem(MCI_GETDEVCAPS, MCI_GETDEVCAPS_CAN_EJECT, caps.canEject);
    dev.SetItem(MCI_GETDEVCAPS, MCI_GETDEVCAPS_HAS_VIDEO, caps.hasVideo);
    dev.SetItem(MCI_GETDEVCAPS, MCI_GETDEVCAPS_DEVICE_TYPE, caps.deviceType);
    Answer(MCI_STATUS_MODE, mode);
}

void DeviceTest::OpenWith(const Caps& caps, DWORD mode) {
    Script(caps, mode);
    bar->Open();
    dev.ClearCalls();
}

std::vector<std::string> DeviceTest::Trace() const {
    const DWORD_PTR barWord = bar->GetHandle().ToWord();
    std::vector<std::string> out;
    for (const support::RecordedCall& c : dev.Calls()) {
        std::ostringstream x;
        // Window handles differ from run to run, so the bar's own handle becomes a plain "cb"; a
        // foreign one keeps its number and breaks the comparison visibly.
        auto cb = [&] {
            if (c.callback == barWord) {
                x << "cb";
            } else if (c.callback == 0) {
                x << "cb=0";
            } else {
                x << "cb=" << c.callback;
            }
        };
        switch (c.command) {
            case MCI_OPEN:
                x << "type='" << c.deviceType << "' elem='" << c.elementName << "'"
                  << (c.elementNameNull ? " elem-null" : "") << " ";
                cb();
                break;
            case MCI_STATUS:
                x << "item=" << c.item;
                if (c.flags & MCI_TRACK) x << " track=" << c.track;
                break;
            case MCI_GETDEVCAPS: x << "item=" << c.item; break;
            case MCI_PLAY:
            case MCI_RECORD:
                x << "from=" << c.from << " to=" << c.to << " ";
                cb();
                break;
            case MCI_SEEK:
                x << "to=" << c.to << " ";
                cb();
                break;
            case MCI_STEP:
                x << "frames=" << c.frames << " ";
                cb();
                break;
            case MCI_SET:
                x << "tf=" << c.timeFormat << " ";
                cb();
                break;
            case MCI_SAVE:
                x << "file='" << c.fileName << "' ";
                cb();
                break;
            case MCI_WINDOW: x << "hwnd=" << c.hWnd.value; break;
            case MCI_PUT:
            case MCI_WHERE:
                x << "rc=" << c.rc.left << "," << c.rc.top << "," << c.rc.right << "," << c.rc.bottom;
                break;
            default: cb(); break;
        }
        std::string device = "@" + std::to_string(c.device);
        // Only the latest device becomes "@dev"; one opened earlier keeps its number. The test for
        // 0 keeps "@0" for commands sent without a device, even while LastDevice has nothing to
        // report.
        if (c.device != 0 && c.device == dev.LastDevice()) device = "@dev";
        out.push_back(Cmd(c.command, c.flags, x.str(), device));
    }
    return out;
}

}  // namespace bartest
