// The automatic button set: its transitions, what moves it and what does
// not, and the completion notices that bring a stopped device's buttons back.
#include <functional>

#include "DeviceFixture.h"

namespace bartest {
namespace {

using V = std::vector<std::string>;

// Set of a stopped device that can play and record: Pause and Stop are absent.
const TButtonSet kIdle{btPlay, btNext, btPrev, btStep, btBack, btRecord, btEject};
// Play and Record give way to Pause and Stop; the other five buttons are in both sets, so a move
// between the two shows up in just these four.
const TButtonSet kRunning{btPause, btStop, btNext, btPrev, btStep, btBack, btEject};

// Calls AutoButtonSet directly from a planted set, because the result depends on the set it starts
// from as well as on the button and on CanPlay and CanRecord.
TEST_F(DeviceTest, EachButtonMovesTheSetByItsTransitionWithoutPainting) {
    struct Case {
        bool canPlay, canRecord;
        TButtonSet from;
        TMPBtnType button;
        TButtonSet want;
    };
    // Stopping from kRunning takes out Pause and Stop and adds Play and Record as far as the
    // device can do them, so with canRecord false the result is kIdle without Record. Pausing
    // takes nothing out: with neither ability kRunning stays as it is. From the empty set, Next
    // yields just Play and Record, which shows that the transition edits the set and does not
    // replace it with a fixed one.
    const Case cases[] = {
        {true, true, kIdle, btPlay, kRunning},
        {true, true, kIdle, btRecord, kRunning},
        {true, true, kRunning, btPause, kAllButtons},  // paused only adds
        {true, true, kAllButtons, btStop, kIdle},
        {true, false, kRunning, btStop, kIdle - TButtonSet{btRecord}},
        {false, false, kRunning, btPause, kRunning},
        {false, false, kRunning, btEject, kRunning - TButtonSet{btPause, btStop}},
        {true, true, {}, btNext, {btPlay, btRecord}},  // Next, Prev, Step, Back, Eject never add themselves
    };
    // Handles paints still outstanding from the setup, so that an update region found after the
    // loops could come from AutoButtonSet alone.
    Pump();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << static_cast<int>(c.button) << " from " << c.from.Bits());
        bar->CanPlay = c.canPlay;
        bar->CanRecord = c.canRecord;
        bar->AutoEnabledButtons = c.from;
        bar->AutoButtonSet(c.button);
        EXPECT_EQ(bar->GetAutoEnabledButtons(), c.want);
    }
    // The stopped transition for every other button.
    bar->CanPlay = bar->CanRecord = true;
    // These six share one transition: from kRunning, Pause and Stop leave, Play and Record come
    // in, and the result is kIdle.
    for (TMPBtnType b : {btStop, btNext, btPrev, btStep, btBack, btEject}) {
        bar->AutoEnabledButtons = kRunning;
        bar->AutoButtonSet(b);
        EXPECT_EQ(bar->GetAutoEnabledButtons(), kIdle) << static_cast<int>(b);
    }
    win::RECT dirty;
    EXPECT_FALSE(win::GetUpdateRect(bar->GetHandle(), &dirty));
    // Computing the set and showing it are separate steps; the Auto flags still have their old
    // value here.
    for (TMPBtnType b : kButtons) EXPECT_FALSE(bar->Buttons[b].Auto);
}

// With AutoEnable off the set is still computed at open and shown on the buttons, but a notice no
// longer changes it.
TEST_F(DeviceTest, OnlyOpenAndCloseMoveTheSetWhileAutoEnableIsOff) {
    bar->SetAutoEnable(false);
    OpenWith(kEverything);
    EXPECT_EQ(bar->GetAutoEnabledButtons(), kIdle);
    for (TMPBtnType b : kButtons) EXPECT_EQ(bar->Buttons[b].Auto, kIdle.Contains(b));

    // A notice neither asks the device nor moves the set.
    bar->AutoEnabledButtons = kRunning;
    // The planted kRunning differs from the kIdle that a stopped device would give, so a
    // transition made by this notice would be visible.
    dev.PostNotify(MCI_NOTIFY_SUCCESSFUL, bar->GetHandle(), bar->DeviceId);
    Pump();
    EXPECT_TRUE(Trace().empty());
    EXPECT_EQ(bar->GetAutoEnabledButtons(), kRunning);
    EXPECT_EQ(bar->GetNotifyValue(), nvSuccessful);

    // No command goes in between: the buttons take over the planted kRunning, though the device
    // was opened as stopped.
    bar->SetAutoEnable(true);  // shows the set as it was last computed
    for (TMPBtnType b : kButtons) EXPECT_EQ(bar->Buttons[b].Auto, kRunning.Contains(b));
}

// AutoButtonSet(btPlay) would turn kIdle into kRunning, so an unchanged kIdle after these four
// calls shows that the methods themselves do not run the transition.
TEST_F(DeviceTest, CommandsCalledFromCodeLeaveTheSetAlone) {
    OpenWith(kEverything);
    bar->Play();
    bar->Pause();
    bar->Stop();
    bar->Next();
    EXPECT_EQ(bar->GetAutoEnabledButtons(), kIdle);
}

// A recorder of OnNotify: what the handler saw.
struct Seen {
    int calls = 0;
    TMPNotifyValues value = nvSuccessful;
    TButtonSet set;
};

// The notice code and the device mode act independently: the code sets the notify value, while the
// mode that the bar then asks for decides the button set.
TEST_F(DeviceTest, ANoticeRecordsItsKindAndBringsAStoppedDevicesButtonsBack) {
    struct Case {
        win::WPARAM code;
        DWORD mode;
        TMPNotifyValues want;
        TButtonSet wantSet;
    };
    // Row order matters. Codes 3 and 0 expect nvFailure because the MCI_NOTIFY_FAILURE row before
    // them left it there; moved elsewhere they would expect another value.
    const Case cases[] = {
        {MCI_NOTIFY_SUCCESSFUL, MCI_MODE_STOP, nvSuccessful, kIdle},
        {MCI_NOTIFY_SUPERSEDED, MCI_MODE_PLAY, nvSuperseded, kRunning},
        {MCI_NOTIFY_ABORTED, MCI_MODE_PAUSE, nvAborted, kRunning},
        {MCI_NOTIFY_FAILURE, MCI_MODE_STOP, nvFailure, kIdle},
        {3, MCI_MODE_STOP, nvFailure, kIdle},  // no notice kind: the value stays
        {0, MCI_MODE_PLAY, nvFailure, kRunning},
    };
    OpenWith(kEverything);
    Seen seen;
    bar->OnNotify = vcl::TNotifyEvent::FromFunction([&](vcl::TObject* sender) {
        EXPECT_EQ(sender, bar);
        ++seen.calls;
        seen.value = bar->GetNotifyValue();
        seen.set = bar->GetAutoEnabledButtons();
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " mode " << c.mode);
        // The answer carries an error together with a mode. The mode is acted on even so, and the
        // error is what GetError must return at the end.
        dev.SetItem(MCI_STATUS, MCI_STATUS_MODE, c.mode, MCIERR_HARDWARE);
        // Each row starts with running buttons both in the set and on the bar, so a stopped mode
        // has to change both.
        bar->AutoEnabledButtons = kRunning;
        bar->DrawAutoButtons();
        // Cleared so that the error checked below must come from the mode query of this row.
        bar->LastError = 0;
        ClearCalls();
        const int before = seen.calls;
        ASSERT_TRUE(dev.PostNotify(c.code, bar->GetHandle(), bar->DeviceId));
        // The notice is a posted message; the handler runs while the queue is pumped, not inside
        // PostNotify.
        Pump();
        EXPECT_EQ(seen.calls, before + 1);
        EXPECT_EQ(seen.value, c.want);
        EXPECT_EQ(seen.set, c.wantSet);  // the handler sees the set after the transition
        EXPECT_EQ(bar->GetAutoEnabledButtons(), c.wantSet);
        for (TMPBtnType b : kButtons) EXPECT_EQ(bar->Buttons[b].Auto, c.wantSet.Contains(b));
        EXPECT_EQ(Trace(), (V{Cmd(MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, "item=4")}));
        EXPECT_EQ(bar->GetError(), MCIERR_HARDWARE);  // the mode query's result
    }
}

TEST_F(DeviceTest, ALateNoticeIsHandledAgainstThePresentState) {
    OpenWith(kEverything);
    // Taken before Close, because the notice must carry the id of the device that has gone.
    const MCIDEVICEID gone = bar->DeviceId;
    bar->Close();
    ClearCalls();
    int notified = 0;
    bar->OnNotify = vcl::TNotifyEvent::FromFunction([&](vcl::TObject*) { ++notified; });

    ASSERT_TRUE(dev.PostNotify(MCI_NOTIFY_ABORTED, bar->GetHandle(), gone));
    Pump();
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(bar->GetNotifyValue(), nvAborted);
    // The mode query went to no device and was refused; nothing moved.
    const V trace = Trace();
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_EQ(trace[0], Cmd(MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, "item=4", "@0"));
    EXPECT_NE(bar->GetError(), 0u);
    // Close emptied the set. A refused mode query reads as not ready, not as stopped, so no
    // buttons are added.
    EXPECT_TRUE(bar->GetAutoEnabledButtons().Empty());
}

TEST_F(DeviceTest, TheTimeFormatWriteAndACdOpenAskForANotice) {
    bar->SetDeviceType(dtCDAudio);
    // Script is used instead of OpenWith, which clears the trace, because the commands sent by
    // Open itself are examined here.
    Script(kEverything);
    bar->Open();
    // Starts at a value other than the expected one, so nvSuccessful must have come from the
    // handler.
    TMPNotifyValues seen = nvFailure;
    bar->OnNotify = vcl::TNotifyEvent::FromFunction([&](vcl::TObject*) { seen = bar->GetNotifyValue(); });
    // The open's own time-format write asked for the notice.
    const V trace = Trace();
    ASSERT_EQ(trace.size(), 10u);
    // The write is the ninth of the ten commands; tf=10 is MCI_FORMAT_TMSF, chosen for the CD
    // device type.
    EXPECT_EQ(trace[8], Cmd(MCI_SET, MCI_SET_TIME_FORMAT | MCI_NOTIFY, "tf=10 cb"));
    ASSERT_TRUE(dev.PostNotify(MCI_NOTIFY_SUCCESSFUL));
    Pump();
    EXPECT_EQ(seen, nvSuccessful);
    EXPECT_EQ(bar->GetAutoEnabledButtons(), kIdle);

    ClearCalls();
    bar->SetTimeFormat(tfMilliseconds);
    EXPECT_EQ(Trace(), (V{Cmd(MCI_SET, MCI_SET_TIME_FORMAT | MCI_NOTIFY, "tf=0 cb")}));
}

TEST_F(DeviceTest, StatusQueriesSendTheirItemAndRecordAsTheyShould) {
    OpenWith(kEverything);
    dev.SetTrackItem(MCI_STATUS_LENGTH, 2, 4321);
    dev.SetItem(MCI_STATUS, MCI_STATUS_POSITION, 77);
    // The failed Stop leaves a known error behind, which tells queries that record their result
    // from those that do not.
    dev.SetAnswer(MCI_STOP, MCIERR_HARDWARE);
    bar->Stop();
    ClearCalls();

    EXPECT_EQ(bar->GetTrackLength(2), 4321);
    EXPECT_EQ(bar->GetError(), MCIERR_HARDWARE);  // not recorded
    EXPECT_EQ(bar->GetPosition(), 77);
    EXPECT_EQ(bar->GetError(), 0u);  // recorded: replaces the failed command's code
    bar->GetStart();
    // Position and start share item 2 and differ in the MCI_STATUS_START flag alone.
    EXPECT_EQ(Trace(), (V{Cmd(MCI_STATUS, MCI_STATUS_ITEM | MCI_TRACK | MCI_WAIT, "item=1 track=2"),
                          Cmd(MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, "item=2"),
                          Cmd(MCI_STATUS, MCI_STATUS_ITEM | MCI_STATUS_START | MCI_WAIT, "item=2")}));

    // The mode answers and what they read as.
    const std::pair<DWORD, TMPModes> modes[] = {
        {MCI_MODE_NOT_READY, mpNotReady}, {MCI_MODE_STOP, mpStopped}, {MCI_MODE_PLAY, mpPlaying},
        {MCI_MODE_RECORD, mpRecording},   {MCI_MODE_SEEK, mpSeeking}, {MCI_MODE_PAUSE, mpPaused},
        {MCI_MODE_OPEN, mpOpen},          {531, mpNotReady},          {0, mpNotReady},
    };
    // 531 is one past MCI_MODE_OPEN and 0 lies below the known modes; such answers fall back to
    // not ready.
    for (auto [answer, mode] : modes) {
        dev.SetItem(MCI_STATUS, MCI_STATUS_MODE, answer);
        EXPECT_EQ(bar->GetMode(), mode) << answer;
    }
    dev.SetItem(MCI_STATUS, MCI_STATUS_TIME_FORMAT, MCI_FORMAT_SMPTE_25);
    EXPECT_EQ(bar->GetTimeFormat(), tfSMPTE25);
    dev.SetItem(MCI_STATUS, MCI_STATUS_NUMBER_OF_TRACKS, 12);
    EXPECT_EQ(bar->GetTracks(), 12);
}

}  // namespace
}  // namespace bartest
