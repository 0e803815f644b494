// The scripted device records what the components send and answers from
// its script.
#include <gtest/gtest.h>

#include "platform/mciapi/Mci.h"
#include "platform/mci/Service.h"
#include "platform/win/Window.h"
#include "tests/support/ScriptedDevice.h"

using namespace mci;
using support::RecordedCall;
using support::ScriptedDevice;

namespace {

// Drives a ScriptedDevice through mciSendCommandA and checks both sides of it: the log it keeps of
// each call and the answers it gives back. Each test builds its own device before it sends a
// command, and scripts an answer before the command that should get it. OpenScripted does the
// common opening step: it expects MCI_OPEN to succeed and returns the id that later commands
// carry. The log is then read by index, in the order of sending, so a command added in the middle
// of a test shifts the indexes after it.
MCIDEVICEID OpenScripted(DWORD flags = MCI_WAIT | MCI_OPEN_ELEMENT | MCI_OPEN_TYPE, DWORD_PTR callback = 0) {
    MCI_OPEN_PARMS p;
    p.dwCallback = callback;
    p.lpstrDeviceType = "WaveAudio";
    p.lpstrElementName = "take one.wav";
    EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, flags, &p), 0u);
    return p.wDeviceID;
}

TEST(ScriptedDevice, RecordsEachCommandWithItsRecordFields) {
    ScriptedDevice dev;
    // The flags hold no MCI_NOTIFY, yet calls[0] must show callback 42: the log takes the field
    // from the record even when no notice is asked for.
    const MCIDEVICEID id = OpenScripted(MCI_WAIT | MCI_OPEN_ELEMENT | MCI_OPEN_TYPE | MCI_OPEN_SHAREABLE, 42);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(dev.LastDevice(), id);

    MCI_PLAY_PARMS play;
    play.dwCallback = 42;
    play.dwFrom = 100;
    play.dwTo = 900;
    mciSendCommandA(id, MCI_PLAY, MCI_NOTIFY | MCI_FROM | MCI_TO, &play);
    MCI_ANIM_STEP_PARMS step;
    step.dwFrames = 5;
    mciSendCommandA(id, MCI_STEP, MCI_WAIT | MCI_ANIM_STEP_FRAMES | MCI_ANIM_STEP_REVERSE, &step);
    MCI_SAVE_PARMS save;
    save.lpfilename = "out.wav";
    mciSendCommandA(id, MCI_SAVE, MCI_WAIT | MCI_SAVE_FILE, &save);
    MCI_ANIM_RECT_PARMS put;
    put.rc = {10, 20, 320, 240};
    mciSendCommandA(id, MCI_PUT, MCI_ANIM_RECT | MCI_ANIM_PUT_DESTINATION, &put);
    MCI_ANIM_WINDOW_PARMS window;
    // No window with this handle is created. The number only has to come back unchanged in
    // calls[5].
    window.hWnd = win::HWND{77};
    mciSendCommandA(id, MCI_WINDOW, MCI_WAIT | MCI_ANIM_WINDOW_HWND, &window);
    MCI_SET_PARMS set;
    set.dwTimeFormat = MCI_FORMAT_FRAMES;
    mciSendCommandA(id, MCI_SET, MCI_SET_TIME_FORMAT | MCI_NOTIFY, &set);
    // Sent without a record on purpose: calls[7].hasRecord must then be false.
    mciSendCommandA(id, MCI_STOP, MCI_WAIT, nullptr);
    MCI_DGV_SETAUDIO_PARMS volume;
    volume.dwItem = MCI_DGV_SETAUDIO_VOLUME;
    volume.dwValue = 650;
    mciSendCommandA(id, MCI_SETAUDIO, MCI_WAIT | MCI_DGV_SETAUDIO_ITEM | MCI_DGV_SETAUDIO_VALUE, &volume);
    MCI_SET_PARMS mute;
    mute.dwAudio = MCI_SET_AUDIO_RIGHT;
    mciSendCommandA(id, MCI_SET, MCI_WAIT | MCI_SET_AUDIO | MCI_SET_OFF, &mute);

    const auto& calls = dev.Calls();
    // The open and the nine commands after it. This is an ASSERT because the indexes below would
    // run past the end of a shorter log.
    ASSERT_EQ(calls.size(), 10u) << dev.Describe();
    EXPECT_EQ(calls[0].command, MCI_OPEN);
    EXPECT_EQ(calls[0].device, 0u);
    EXPECT_EQ(calls[0].flags, MCI_WAIT | MCI_OPEN_ELEMENT | MCI_OPEN_TYPE | MCI_OPEN_SHAREABLE);
    EXPECT_EQ(calls[0].deviceType, "WaveAudio");
    EXPECT_EQ(calls[0].elementName, "take one.wav");
    // OpenScripted sets no alias, so this also relies on the record starting out with a null one.
    EXPECT_TRUE(calls[0].aliasNull);
    EXPECT_EQ(calls[0].callback, 42u);
    EXPECT_EQ(calls[0].openedId, id);
    EXPECT_EQ(calls[1].device, id);
    EXPECT_EQ(calls[1].from, 100u);
    EXPECT_EQ(calls[1].to, 900u);
    EXPECT_EQ(calls[1].callback, 42u);
    EXPECT_EQ(calls[2].frames, 5u);
    EXPECT_EQ(calls[3].fileName, "out.wav");
    EXPECT_EQ(calls[4].rc, (win::RECT{10, 20, 320, 240}));
    EXPECT_EQ(calls[5].hWnd, win::HWND{77});
    EXPECT_EQ(calls[6].timeFormat, MCI_FORMAT_FRAMES);
    EXPECT_FALSE(calls[7].hasRecord);
    EXPECT_EQ(calls[8].item, MCI_DGV_SETAUDIO_VOLUME);
    EXPECT_EQ(calls[8].value, 650u);
    EXPECT_EQ(calls[9].audio, MCI_SET_AUDIO_RIGHT);
    for (const RecordedCall& c : calls) EXPECT_TRUE(c.reachedDevice);
    EXPECT_EQ(dev.CallsOf(MCI_STEP).size(), 1u);

    MCI_GENERIC_PARMS g;
    // Sent only after the log has been checked, so the close does not disturb the count of ten.
    EXPECT_EQ(mciSendCommandA(id, MCI_CLOSE, MCI_WAIT, &g), 0u);
    EXPECT_FALSE(dev.IsOpen(id));
}

TEST(ScriptedDevice, AnswersFromTheScript) {
    ScriptedDevice dev;
    dev.SetItem(MCI_STATUS, MCI_STATUS_LENGTH, 5000);
    // A standing answer, given as often as it is asked for. The queued one on the next line is
    // used up by a single query, so two queries for the mode read PLAY and then STOP.
    dev.SetItem(MCI_STATUS, MCI_STATUS_MODE, MCI_MODE_STOP);
    dev.QueueItem(MCI_STATUS, MCI_STATUS_MODE, MCI_MODE_PLAY);
    // Applies to track 2 alone: a length query for track 3 falls back to the standing 5000.
    dev.SetTrackItem(MCI_STATUS_LENGTH, 2, 1234);
    dev.SetItem(MCI_GETDEVCAPS, MCI_GETDEVCAPS_DEVICE_TYPE, MCI_DEVTYPE_DIGITAL_VIDEO);
    // The last argument makes this one item fail, while the device type is still answered by the
    // same command.
    dev.SetItem(MCI_GETDEVCAPS, MCI_GETDEVCAPS_CAN_EJECT, 0, MCIERR_UNSUPPORTED_FUNCTION);
    dev.SetRect(MCI_ANIM_WHERE_SOURCE, {0, 0, 320, 240});
    dev.SetAnswer(MCI_PLAY, MCIERR_HARDWARE);
    const MCIDEVICEID id = OpenScripted();

    // Returns the error together with dwReturn, so that one comparison can tell a successful zero
    // from a failure.
    auto status = [&](DWORD item, DWORD flags = MCI_STATUS_ITEM | MCI_WAIT, DWORD track = 0) {
        MCI_STATUS_PARMS p;
        p.dwItem = item;
        p.dwTrack = track;
        const MCIERROR err = mciSendCommandA(id, MCI_STATUS, flags, &p);
        return std::make_pair(err, p.dwReturn);
    };
    EXPECT_EQ(status(MCI_STATUS_LENGTH), std::make_pair(0u, DWORD_PTR{5000}));
    EXPECT_EQ(status(MCI_STATUS_MODE).second, MCI_MODE_PLAY);  // the queued answer first
    EXPECT_EQ(status(MCI_STATUS_MODE).second, MCI_MODE_STOP);
    EXPECT_EQ(status(MCI_STATUS_LENGTH, MCI_STATUS_ITEM | MCI_TRACK | MCI_WAIT, 2).second, 1234u);
    EXPECT_EQ(status(MCI_STATUS_LENGTH, MCI_STATUS_ITEM | MCI_TRACK | MCI_WAIT, 3).second, 5000u);
    EXPECT_EQ(status(MCI_STATUS_POSITION), std::make_pair(0u, DWORD_PTR{0}));  // default

    MCI_GETDEVCAPS_PARMS caps;
    caps.dwItem = MCI_GETDEVCAPS_DEVICE_TYPE;
    EXPECT_EQ(mciSendCommandA(id, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM, &caps), 0u);
    EXPECT_EQ(caps.dwReturn, MCI_DEVTYPE_DIGITAL_VIDEO);
    caps.dwItem = MCI_GETDEVCAPS_CAN_EJECT;
    EXPECT_EQ(mciSendCommandA(id, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM, &caps), MCIERR_UNSUPPORTED_FUNCTION);

    MCI_ANIM_RECT_PARMS where;
    EXPECT_EQ(mciSendCommandA(id, MCI_WHERE, MCI_ANIM_WHERE_SOURCE, &where), 0u);
    EXPECT_EQ(where.rc, (win::RECT{0, 0, 320, 240}));
    // The test put no rectangle into the record, so the one in the log must come from the answer:
    // the entry is completed after the script has replied.
    EXPECT_EQ(dev.Calls().back().rc, (win::RECT{0, 0, 320, 240}));
    MCI_PLAY_PARMS play;
    EXPECT_EQ(mciSendCommandA(id, MCI_PLAY, MCI_NOTIFY, &play), MCIERR_HARDWARE);
    EXPECT_EQ(dev.Calls().back().result, MCIERR_HARDWARE);
    mciSendCommandA(id, MCI_CLOSE, MCI_WAIT, nullptr);
}

TEST(ScriptedDevice, LogsCallsThatNoDeviceGets) {
    ScriptedDevice dev;
    // Makes the open itself fail, so no device exists for the rest of the test.
    dev.SetAnswer(MCI_OPEN, MCIERR_FILE_NOT_FOUND);
    MCI_OPEN_PARMS p;
    p.lpstrElementName = "gone.avi";
    EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT, &p), MCIERR_FILE_NOT_FOUND);
    MCI_STATUS_PARMS st;
    st.dwItem = MCI_STATUS_MODE;
    EXPECT_EQ(mciSendCommandA(0, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, &st), MCIERR_INVALID_DEVICE_ID);
    MCI_SET_PARMS set;
    set.dwCallback = 9;
    // An id that no open returned. The call must fail, but its device number and callback are
    // still expected in the log.
    EXPECT_EQ(mciSendCommandA(4321, MCI_SET, MCI_SET_TIME_FORMAT | MCI_NOTIFY, &set), MCIERR_INVALID_DEVICE_ID);

    const auto& calls = dev.Calls();
    ASSERT_EQ(calls.size(), 3u) << dev.Describe();
    EXPECT_EQ(calls[0].command, MCI_OPEN);
    EXPECT_TRUE(calls[0].reachedDevice);  // the script refused it
    // A refused open gives out no id, which is also why LastDevice is still 0 at the end.
    EXPECT_EQ(calls[0].openedId, 0u);
    EXPECT_EQ(calls[1].item, MCI_STATUS_MODE);
    EXPECT_FALSE(calls[1].reachedDevice);
    EXPECT_EQ(calls[1].result, MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(calls[2].device, 4321u);
    EXPECT_EQ(calls[2].callback, 9u);
    EXPECT_EQ(dev.LastDevice(), 0u);
}

TEST(ScriptedDevice, PostsNotificationsOnDemand) {
    std::vector<std::pair<win::WPARAM, win::LPARAM>> got;
    win::CreateParams cp;
    cp.visible = false;
    cp.proc = [&](win::HWND h, win::UINT msg, win::WPARAM wp, win::LPARAM lp) -> win::LRESULT {
        // Keeps notices only, since creating and showing a window can bring other messages here
        // too.
        if (msg == MM_MCINOTIFY) got.emplace_back(wp, lp);
        return win::DefWindowProc(h, msg, wp, lp);
    };
    const win::HWND bar = win::CreateWindowEx(cp);
    ASSERT_TRUE(bar);
    ScriptedDevice dev;
    EXPECT_FALSE(dev.PostNotify(MCI_NOTIFY_SUCCESSFUL));  // nothing asked for one yet
    const MCIDEVICEID id = OpenScripted();
    MCI_PLAY_PARMS play;
    play.dwCallback = bar.ToWord();
    mciSendCommandA(id, MCI_PLAY, MCI_NOTIFY, &play);
    // With only a code given, the notice goes to the window and device id of the last command that
    // asked for one.
    EXPECT_TRUE(dev.PostNotify(MCI_NOTIFY_SUCCESSFUL));
    // An explicit window and id replace the remembered ones, so the second notice carries 99 and
    // not the id of the open device.
    EXPECT_TRUE(dev.PostNotify(MCI_NOTIFY_ABORTED, bar, 99));
    // Notices are posted, not sent: got stays empty until this loop has taken them off the queue
    // and dispatched them.
    win::MSG msg;
    while (win::PeekMessage(&msg)) win::DispatchMessage(msg);
    EXPECT_EQ(got, (std::vector<std::pair<win::WPARAM, win::LPARAM>>{{MCI_NOTIFY_SUCCESSFUL, id},
                                                                      {MCI_NOTIFY_ABORTED, 99}}));
    mciSendCommandA(id, MCI_CLOSE, MCI_WAIT, nullptr);
    win::DestroyWindow(bar);
}

}  // namespace
