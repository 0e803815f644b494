// Fixture of the device-side tests: the bar of BarTest with the scripted
// media device taking every open, and a compact trace of the commands that
// reached the service, for comparing exact sequences.
#pragma once

#include <string>
#include <vector>

#include "BarFixture.h"
#include "tests/support/ScriptedDevice.h"

namespace bartest {

using namespace mci;

// One command as the trace writes it: "@dev PLAY 0x5 from=0 to=0 cb".
// `device` "@dev" stands for the scripted device the bar opened, "@0" for
// none; `extra` holds the record fields that the command uses (see
// Trace in DeviceFixture.cpp).
std::string Cmd(UINT command, DWORD flags, const std::string& extra = "", const std::string& device = "@dev");

// What a device answers to the capability probe.
struct Caps {
    bool canPlay = true;
    bool canRecord = false;
    bool canEject = false;
    bool hasVideo = false;
    DWORD deviceType = MCI_DEVTYPE_WAVEFORM_AUDIO;
};
inline constexpr Caps kAudio{};
inline constexpr Caps kVideo{true, false, false, true, MCI_DEVTYPE_DIGITAL_VIDEO};
inline constexpr Caps kEverything{true, true, true, false, MCI_DEVTYPE_VCR};

class DeviceTest : public BarTest {
protected:
    // Scripts the capability answers (and a mode) and opens the bar.
    void Script(const Caps& caps, DWORD mode = MCI_MODE_STOP);
    void OpenWith(const Caps& caps, DWORD mode = MCI_MODE_STOP);
    // The calls since the last ClearCalls.
    std::vector<std::string> Trace() const;
    void ClearCalls() { dev.ClearCalls(); }
    // A status item answered from now on.
    void Answer(DWORD item, DWORD_PTR value, MCIERROR error = 0) { dev.SetItem(MCI_STATUS, item, value, error); }

    support::ScriptedDevice dev;
};

}  // namespace bartest
