// Small helpers for the tests of the real drivers: sending commands,
// reading status, and a callback window that collects completion notices
// while the test runs the message loop.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/mciapi/Mci.h"
#include "platform/mci/Service.h"
#include "platform/win/Window.h"
#include "tests/support/GstLog.h"
#include "tests/support/Loop.h"
#include "tests/support/SoundServer.h"

namespace mcitest {

using namespace mci;
using Clock = std::chrono::steady_clock;

inline MCIERROR Open(const std::string& element, MCIDEVICEID* id, const char* type = nullptr,
                     DWORD extra = MCI_WAIT, DWORD_PTR callback = 0) {
    MCI_OPEN_PARMS p;
    p.dwCallback = callback;
    p.lpstrDeviceType = type ? type : "";
    p.lpstrElementName = element.c_str();
    DWORD flags = extra;
    if (!element.empty()) flags |= MCI_OPEN_ELEMENT;
    if (type) flags |= MCI_OPEN_TYPE;
    const MCIERROR err = mciSendCommandA(0, MCI_OPEN, flags, &p);
    *id = p.wDeviceID;
    return err;
}

inline DWORD_PTR Status(MCIDEVICEID id, DWORD item, MCIERROR* err = nullptr) {
    MCI_STATUS_PARMS p;
    p.dwItem = item;
    const MCIERROR e = mciSendCommandA(id, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, &p);
    if (err) *err = e;
    EXPECT_EQ(e, 0u) << "status item " << item;
    return p.dwReturn;
}

inline MCIERROR SetFormat(MCIDEVICEID id, DWORD format) {
    MCI_SET_PARMS p;
    p.dwTimeFormat = format;
    return mciSendCommandA(id, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, &p);
}

inline MCIERROR Play(MCIDEVICEID id, DWORD flags, DWORD_PTR callback = 0, DWORD from = 0, DWORD to = 0) {
    MCI_PLAY_PARMS p;
    p.dwCallback = callback;
    p.dwFrom = from;
    p.dwTo = to;
    return mciSendCommandA(id, MCI_PLAY, flags, &p);
}

inline MCIERROR SeekTo(MCIDEVICEID id, DWORD to) {
    MCI_SEEK_PARMS p;
    p.dwTo = to;
    return mciSendCommandA(id, MCI_SEEK, MCI_TO | MCI_WAIT, &p);
}

inline MCIERROR Simple(MCIDEVICEID id, UINT command, DWORD flags = MCI_WAIT, DWORD_PTR callback = 0) {
    MCI_GENERIC_PARMS p;
    p.dwCallback = callback;
    return mciSendCommandA(id, command, flags, &p);
}

inline std::int64_t MsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Runs the message loop until `done` or `timeout`; false on timeout.
inline bool RunLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return support::LoopUntil(done, timeout);
}

// Runs the message loop for `span`.
inline void RunLoopFor(std::chrono::milliseconds span) { support::PumpFor(span); }

// A hidden window that keeps every MM_MCINOTIFY it gets, with its arrival.
class NoticeWindow {
public:
    struct Notice {
        win::WPARAM code;
        win::LPARAM device;
        Clock::time_point when;
    };
    NoticeWindow() {
        win::CreateParams cp;
        cp.visible = false;
        cp.width = 10;
        cp.height = 10;
        cp.proc = [this](win::HWND h, win::UINT msg, win::WPARAM wp, win::LPARAM lp) -> win::LRESULT {
            if (msg == MM_MCINOTIFY) notices.push_back({wp, lp, Clock::now()});
            return win::DefWindowProc(h, msg, wp, lp);
        };
        hwnd = win::CreateWindowEx(cp);
    }
    ~NoticeWindow() { win::DestroyWindow(hwnd); }
    DWORD_PTR Callback() const { return hwnd.ToWord(); }
    bool WaitFor(std::size_t count, std::chrono::milliseconds timeout) {
        return RunLoopUntil([&] { return notices.size() >= count; }, timeout);
    }
    std::vector<win::WPARAM> Codes() const {
        std::vector<win::WPARAM> out;
        for (const Notice& n : notices) out.push_back(n.code);
        return out;
    }

    win::HWND hwnd;
    std::vector<Notice> notices;
};

// Every test with real drivers uses the null audio output, so they run the
// same on machines with and without sound.
class RealDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = GetServiceSettings();
        ServiceSettings s = saved_;
        s.audioOutput = ServiceSettings::AudioOutput::Null;
        s.recordingInput = ServiceSettings::RecordingInput::TestTone;
        s.testToneFrequency = 880.0;
        SetServiceSettings(s);
    }
    void TearDown() override {
        for (MCIDEVICEID id : OpenDevices()) Simple(id, MCI_CLOSE);
        SetServiceSettings(saved_);
        // A call GStreamer refused is a fault of ours even when the test's
        // own checks passed.
        EXPECT_EQ(criticals_.Messages(), std::vector<std::string>{}) << "GStreamer criticals";
    }
    ServiceSettings saved_;
    support::GstCriticals criticals_;
};

// A sound server of the test's own as the machine's sound output, and the
// service's system output sent to it, for as long as the object lives (the
// settings go back with the test's TearDown).
class SystemSoundOutput {
public:
    SystemSoundOutput() : machine_({{"PULSE_SERVER", server_.Address()}}) {
        ServiceSettings s = GetServiceSettings();
        s.audioOutput = ServiceSettings::AudioOutput::Default;
        SetServiceSettings(s);
    }
    support::SoundServer& Server() { return server_; }

private:
    support::SoundServer server_;
    support::ScopedEnvironment machine_;
};

}  // namespace mcitest
