// The transport commands on the scripted device: for each case the exact
// commands sent (flags and record fields, in order) and what the bar keeps.
#include <functional>

#include "DeviceFixture.h"
#include "platform/vcl/SysUtils.h"

namespace bartest {
namespace {

using V = std::vector<std::string>;
using support::ScriptedDevice;

// Builds the expected trace text of a plain status query. Expected and recorded commands are
// compared as text, so a wrong flag, item or field shows up as a differing string.
std::string S(DWORD item) { return Cmd(MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, "item=" + std::to_string(item)); }
// The same query aimed at one track: MCI_TRACK joins the flags and the track number joins the
// text, so a track's start cannot be mistaken for the current position, although both ask for
// kPos.
std::string ST(DWORD item, DWORD track) {
    return Cmd(MCI_STATUS, MCI_STATUS_ITEM | MCI_TRACK | MCI_WAIT,
               "item=" + std::to_string(item) + " track=" + std::to_string(track));
}
const DWORD kPos = MCI_STATUS_POSITION, kLen = MCI_STATUS_LENGTH, kMode = MCI_STATUS_MODE,
            kFormat = MCI_STATUS_TIME_FORMAT, kTracks = MCI_STATUS_NUMBER_OF_TRACKS;
// The rewind before a play or step ends in "cb=0", while Seek below ends in "cb". That difference
// lets a row tell this internal rewind from a seek the caller asked for.
std::string Rewound() { return Cmd(MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, "to=0 cb=0"); }
// Both fields are printed even when the flags leave out MCI_FROM or MCI_TO. Play(N) therefore
// expects "from=0 to=0", and a leftover value in an unflagged field would fail the row.
std::string Play(DWORD flags, DWORD from = 0, DWORD to = 0) {
    return Cmd(MCI_PLAY, flags, "from=" + std::to_string(from) + " to=" + std::to_string(to) + " cb");
}
std::string Seek(DWORD flags, DWORD to = 0) { return Cmd(MCI_SEEK, flags, "to=" + std::to_string(to) + " cb"); }

void Item(ScriptedDevice& d, DWORD item, DWORD_PTR value) { d.SetItem(MCI_STATUS, item, value); }
// A CD of five tracks in TMSF, each starting at its own minute.
DWORD TrackStart(DWORD t) { return MCI_MAKE_TMSF(t, t * 4, 0, 0); }
// Scripts a stopped or playing disc for the Next and Previous rows. Track t starts at minute 4t,
// so track 3 starts at 12:00. A position of (3, 12, 0, 40) lies within that track's first second
// and Previous goes on to track 2; at (3, 12, 2, 0) it returns to the start of track 3.
void Cd(ScriptedDevice& d, DWORD mode, DWORD position) {
    Item(d, kFormat, MCI_FORMAT_TMSF);
    Item(d, kTracks, 5);
    Item(d, kMode, mode);
    Item(d, kPos, position);
    // The track starts are answers of their own under the same item as the position, looked up by
    // track number. Next and Previous read their seek target from them.
    for (DWORD t = 1; t <= 5; ++t) d.SetTrackItem(kPos, t, TrackStart(t));
}

// One row of the table. The expected list holds what the action sends and nothing of the open. The
// script runs twice in each case, before and after the open, so it must bear being repeated.
struct TransportCase {
    const char* name;
    Caps caps;
    std::function<void(ScriptedDevice&)> script;  // before the open
    std::function<void(ProbePlayer&)> action;
    V expected;
    std::function<void(ProbePlayer&)> check;  // afterwards; may be empty
};

// Makes a failing case print its name; the struct has no output operator, so googletest would
// otherwise dump its raw bytes.
void PrintTo(const TransportCase& c, std::ostream* os) { *os << c.name; }

// Every case starts from a bar opened on a fresh scripted device.
class TransportTest : public DeviceTest, public testing::WithParamInterface<TransportCase> {};

TEST_P(TransportTest, SendsExactlyThis) {
    const TransportCase& c = GetParam();
    // Some answers must be in place before the open: the step rows expect no length query during
    // the action, so the bar must already know the length by then.
    if (c.script) c.script(dev);
    OpenWith(c.caps, MCI_MODE_STOP);
    if (c.script) c.script(dev);  // the open's own mode answer may have been replaced
    c.action(*bar);
    // Compares the whole list, so an extra, missing or reordered command fails just as a wrong one
    // does.
    EXPECT_EQ(Trace(), c.expected) << dev.Describe();
    if (c.check) c.check(*bar);
}

// Short flag names keep the rows readable: W | T on a seek means wait for the move to a given
// position, N | F on a play means notify and start at a given position.
const DWORD N = MCI_NOTIFY, W = MCI_WAIT, F = MCI_FROM, T = MCI_TO;

// In these rows a play first asks for position and length. If they are equal, as 900 and 900, it
// rewinds. If they differ, it also asks for the time format and does not rewind. A pending from or
// to skips both the format query and the rewind.
const TransportCase kTransport[] = {
    {"PlayAtTheEndRewindsFirst", kAudio, [](ScriptedDevice& d) { Item(d, kPos, 900), Item(d, kLen, 900); },
     [](ProbePlayer& b) { b.Play(); }, {S(kPos), S(kLen), Rewound(), Play(N)}, nullptr},
    {"PendingFromPreventsTheRewindAndIsUsedOnce", kAudio,
     [](ScriptedDevice& d) { Item(d, kPos, 900), Item(d, kLen, 900); },
     [](ProbePlayer& b) {
         // Zero is a real start position: the play carries MCI_FROM with from=0, so being pending
         // is tracked apart from the value. The first play uses it up, and the second, still at
         // 900 of 900, rewinds.
         b.SetFrom(0);
         b.Play();
         b.Play();
     },
     {S(kPos), S(kLen), Play(N | F, 0), S(kPos), S(kLen), Rewound(), Play(N)}, nullptr},
    {"PendingToPreventsTheRewind", kAudio, [](ScriptedDevice& d) { Item(d, kPos, 900), Item(d, kLen, 900); },
     [](ProbePlayer& b) {
         // An end position alone is enough to suppress the rewind. The play carries MCI_TO without
         // MCI_FROM, so from stays 0 and unflagged.
         b.SetTo(500);
         b.Play();
     },
     {S(kPos), S(kLen), Play(N | T, 0, 500)}, [](ProbePlayer& b) { EXPECT_FALSE(b.ToPending); }},
    {"WaitTrueAddsWaitToPlay", kAudio, [](ScriptedDevice& d) { Item(d, kPos, 10); },
     [](ProbePlayer& b) {
         // Wait is added to the notify flag that a play carries by default; it does not replace
         // it.
         b.SetWait(true);
         b.Play();
     },
     {S(kPos), S(kLen), S(kFormat), Play(N | W)}, nullptr},
    {"NotifyFalseLeavesPlayWithoutFlags", kAudio, [](ScriptedDevice& d) { Item(d, kPos, 10); },
     [](ProbePlayer& b) {
         // With notify turned off no flag is left at all, yet the record still carries its
         // callback.
         b.SetNotify(false);
         b.Play();
     },
     {S(kPos), S(kLen), S(kFormat), Play(0)}, nullptr},
    {"WithoutAutoRewindPlayAsksNothing", kAudio, nullptr,
     [](ProbePlayer& b) {
         // The position and length queries serve the rewind alone, so they disappear with it.
         b.SetAutoRewind(false);
         b.Play();
     },
     {Play(N)}, nullptr},
    {"RecordingTakesFromAndTo", kEverything, nullptr,
     [](ProbePlayer& b) {
         // Recording uses up both bounds in one command, and unlike Play it asks for neither
         // position nor length first.
         b.SetFrom(5);
         b.SetTo(50);
         b.StartRecording();
     },
     {Cmd(MCI_RECORD, N | F | T, "from=5 to=50 cb")},
     [](ProbePlayer& b) { EXPECT_FALSE(b.FromPending || b.ToPending); }},
    {"StopWaitsAndNotifiesOnlyWhenAsked", kAudio, nullptr,
     [](ProbePlayer& b) {
         // Stop waits by default and does not notify, the reverse of Play. Each option lasts for
         // one command: the third stop has no notify flag because the second used it up.
         b.Stop();
         b.SetNotify(true);
         b.Stop();
         b.SetWait(false);
         b.Stop();
     },
     {Cmd(MCI_STOP, W, "cb"), Cmd(MCI_STOP, W | N, "cb"), Cmd(MCI_STOP, 0, "cb")}, nullptr},
    {"FromSurvivesOtherCommands", kAudio, [](ScriptedDevice& d) { Item(d, kPos, 3); },
     [](ProbePlayer& b) {
         // Neither the stop nor the seek to 7 takes the pending start. It waits for the play,
         // which goes out with from=100.
         b.SetFrom(100);
         b.Stop();
         b.SetPosition(7);
         b.Play();
     },
     {Cmd(MCI_STOP, W, "cb"), Seek(W | T, 7), S(kPos), S(kLen), Play(N | F, 100)}, nullptr},
    {"PauseOnlyPauses", kAudio, nullptr, [](ProbePlayer& b) { b.PauseOnly(); }, {Cmd(MCI_PAUSE, W, "cb")}, nullptr},
    {"PauseWhilePlayingPauses", kAudio, [](ScriptedDevice& d) { Item(d, kMode, MCI_MODE_PLAY); },
     [](ProbePlayer& b) { b.Pause(); }, {S(kMode), Cmd(MCI_PAUSE, W, "cb")}, nullptr},
    {"PauseWhilePausedResumes", kAudio, [](ScriptedDevice& d) { Item(d, kMode, MCI_MODE_PAUSE); },
     [](ProbePlayer& b) { b.Pause(); }, {S(kMode), S(kMode), Cmd(MCI_RESUME, N, "cb")}, nullptr},
    {"PauseWhileStoppedOnlyAsks", kAudio, nullptr, [](ProbePlayer& b) { b.Pause(); }, {S(kMode), S(kMode)},
     [](ProbePlayer& b) { EXPECT_EQ(b.GetError(), 0u); }},
    {"ARefusedResumeHandsItsOptionsToPlay", kAudio,
     [](ScriptedDevice& d) {
         // The two commands fail with different errors, so the check can tell that the error kept
         // is the one from the play and not the one from the refused resume.
         d.SetAnswer(MCI_RESUME, MCIERR_UNSUPPORTED_FUNCTION);
         d.SetAnswer(MCI_PLAY, MCIERR_HARDWARE);
         Item(d, kPos, 1);
     },
     [](ProbePlayer& b) {
         // The refused resume goes out with wait and without notify, and the play that replaces it
         // carries the same choice instead of its own default of notify. Only then are both
         // options used up.
         b.SetWait(true);
         b.SetNotify(false);
         b.Resume();
     },
     {Cmd(MCI_RESUME, W, "cb"), S(kPos), S(kLen), S(kFormat), Play(W)},
     [](ProbePlayer& b) {
         EXPECT_EQ(b.GetError(), MCIERR_HARDWARE);
         EXPECT_FALSE(b.WaitPending || b.NotifyPending);
     }},
    {"ASuccessfulResumeUsesUpItsOptions", kAudio, nullptr,
     [](ProbePlayer& b) {
         // Both options go into the resume, giving flags of 0. The stop that follows is back to
         // its default of waiting.
         b.SetWait(false);
         b.SetNotify(false);
         b.Resume();
         b.Stop();
     },
     {Cmd(MCI_RESUME, 0, "cb"), Cmd(MCI_STOP, W, "cb")}, nullptr},
    {"NextAndPreviousSeekToTheEndsOutsideTmsf", kAudio, nullptr,
     [](ProbePlayer& b) {
         // Outside TMSF there are no tracks to move between, so each command asks for the time
         // format and then seeks to one end of the medium.
         b.Next();
         b.Previous();
     },
     {S(kFormat), Seek(W | MCI_SEEK_TO_END), S(kFormat), Seek(W | MCI_SEEK_TO_START)}, nullptr},
    {"NextInTmsfSeeksToTheNextTrack", kAudio, [](ScriptedDevice& d) { Cd(d, MCI_MODE_STOP, MCI_MAKE_TMSF(3, 13, 5, 1)); },
     [](ProbePlayer& b) { b.Next(); },
     {S(kFormat), S(kMode), S(kPos), S(kTracks), S(kPos), ST(kPos, 4), Seek(W | T, TrackStart(4))}, nullptr},
    {"NextInTheLastTrackSeeksToItsStart", kAudio,
     [](ScriptedDevice& d) { Cd(d, MCI_MODE_STOP, MCI_MAKE_TMSF(5, 21, 0, 0)); }, [](ProbePlayer& b) { b.Next(); },
     {S(kFormat), S(kMode), S(kPos), S(kTracks), S(kTracks), ST(kPos, 5), Seek(W | T, TrackStart(5))}, nullptr},
    {"NextWhilePlayingPlaysFromTheNextTrack", kAudio,
     [](ScriptedDevice& d) { Cd(d, MCI_MODE_PLAY, MCI_MAKE_TMSF(3, 13, 5, 1)); },
     [](ProbePlayer& b) {
         // Starting from btNext shows that the play begun by Next moves the active button to
         // btPlay. The disc is in track 3 of 5, so the play starts at track 4, minute 16.
         b.ActiveButton = btNext;
         b.SetWait(true);  // used up by the composition Next starts with
         // This option is gone by the time of the play too, which goes out with notify set and
         // wait absent.
         b.SetNotify(false);
         b.SetTo(77);  // still pending: the play takes it
         b.Next();
     },
     {S(kFormat), S(kMode), S(kPos), S(kTracks), S(kPos), ST(kPos, 4), S(kPos), S(kLen),
      Play(N | F | T, TrackStart(4), 77)},
     [](ProbePlayer& b) { EXPECT_EQ(b.ActiveButton, btPlay); }},
    {"PreviousInTheFirstSecondGoesToThePreviousTrack", kAudio,
     [](ScriptedDevice& d) { Cd(d, MCI_MODE_STOP, MCI_MAKE_TMSF(3, 12, 0, 40)); },
     [](ProbePlayer& b) { b.Previous(); },
     {S(kFormat), S(kPos), S(kPos), ST(kPos, 3), S(kMode), S(kPos), ST(kPos, 2), Seek(W | T, TrackStart(2))},
     nullptr},
    {"PreviousLaterInATrackGoesToItsStart", kAudio,
     [](ScriptedDevice& d) { Cd(d, MCI_MODE_STOP, MCI_MAKE_TMSF(3, 12, 2, 0)); },
     [](ProbePlayer& b) { b.Previous(); },
     {S(kFormat), S(kPos), S(kPos), ST(kPos, 3), S(kMode), Seek(W | T, TrackStart(3))}, nullptr},
    {"PreviousAtTheStartOfTheFirstTrackStaysThere", kAudio,
     [](ScriptedDevice& d) { Cd(d, MCI_MODE_STOP, MCI_MAKE_TMSF(1, 4, 0, 0)); },
     [](ProbePlayer& b) { b.Previous(); },
     {S(kFormat), S(kPos), S(kPos), ST(kPos, 1), S(kMode), Seek(W | T, TrackStart(1))}, nullptr},
    {"PreviousWhilePlayingPlaysFromThePreviousTrack", kAudio,
     [](ScriptedDevice& d) { Cd(d, MCI_MODE_PLAY, MCI_MAKE_TMSF(2, 8, 0, 3)); },
     [](ProbePlayer& b) { b.Previous(); },
     {S(kFormat), S(kPos), S(kPos), ST(kPos, 2), S(kMode), S(kPos), ST(kPos, 1), S(kPos), S(kLen),
      Play(N | F, TrackStart(1))},
     [](ProbePlayer& b) { EXPECT_EQ(b.ActiveButton, btPlay); }},
    {"StepAndBackNeedVideo", kAudio, [](ScriptedDevice& d) { d.SetAnswer(MCI_STOP, MCIERR_HARDWARE); },
     [](ProbePlayer& b) {
         // The failing stop leaves a known error and known flags behind. On a device without
         // video, Step and Back must then send nothing and leave the error, the flags and the
         // pending wait as they are.
         b.Stop();
         b.SetWait(false);
         b.Step();
         b.Back();
     },
     {Cmd(MCI_STOP, W, "cb")},
     [](ProbePlayer& b) {
         EXPECT_EQ(b.GetError(), MCIERR_HARDWARE);
         EXPECT_EQ(b.CommandFlags, W);
         EXPECT_TRUE(b.WaitPending);
     }},
    {"StepAtTheEndRewindsThenStepsByATenth", kVideo,
     [](ScriptedDevice& d) { Item(d, kPos, 100), Item(d, kLen, 100); },
     [](ProbePlayer& b) {
         b.SetFrom(3);  // plays no part in the step's rewind
         // At 100 of 100 the step rewinds first, then moves by a tenth of the length, 100 / 10 =
         // 10 frames. A pending from suppresses the rewind of a play but not this one, and it
         // stays pending.
         b.Step();
     },
     {S(kPos), S(kLen), Rewound(), Cmd(MCI_STEP, W | MCI_ANIM_STEP_FRAMES, "frames=10 cb")},
     [](ProbePlayer& b) { EXPECT_TRUE(b.FromPending); }},
    {"BackStepsInReverse", kVideo, [](ScriptedDevice& d) { Item(d, kLen, 100); }, [](ProbePlayer& b) { b.Back(); },
     {Cmd(MCI_STEP, W | MCI_ANIM_STEP_FRAMES | MCI_ANIM_STEP_REVERSE, "frames=10 cb")}, nullptr},
    {"ShortMediaStepsByNothing", kVideo, [](ScriptedDevice& d) { Item(d, kLen, 9); },
     [](ProbePlayer& b) {
         // Without the automatic rewind no query comes before the step. The tenth is an integer
         // division, so a length of 9 gives 0 frames, and the command is still sent.
         b.SetAutoRewind(false);
         b.Step();
     },
     {Cmd(MCI_STEP, W | MCI_ANIM_STEP_FRAMES, "frames=0 cb")}, nullptr},
    {"EjectNeedsTheCapability", kAudio, nullptr, [](ProbePlayer& b) { b.Eject(); }, {}, nullptr},
    {"EjectOpensTheDoor", kEverything, nullptr, [](ProbePlayer& b) { b.Eject(); },
     {Cmd(MCI_SET, W | MCI_SET_DOOR_OPEN, "tf=0 cb")}, nullptr},
    {"SaveNeedsAFileName", kAudio, nullptr,
     [](ProbePlayer& b) {
         // The first save has no file name and sends nothing, so the single expected command
         // belongs to the second.
         b.Save();
         b.SetFileName("take.wav");
         b.Save();
     },
     {Cmd(MCI_SAVE, W | MCI_SAVE_FILE, "file='take.wav' cb")}, nullptr},
    {"PositionSeeks", kAudio, nullptr, [](ProbePlayer& b) { b.SetPosition(500); }, {Seek(W | T, 500)}, nullptr},
    {"RewindTouchesNothingOfTheBar", kAudio, [](ScriptedDevice& d) { d.SetAnswer(MCI_PAUSE, MCIERR_HARDWARE); },
     [](ProbePlayer& b) {
         // The failed pause sets an error and flags that the rewind must leave alone. The notify
         // option set next must also stay pending, since the rewind is sent with its own fixed
         // flags.
         b.PauseOnly();
         b.SetNotify(true);
         b.Rewind();
     },
     {Cmd(MCI_PAUSE, W, "cb"), Rewound()},
     [](ProbePlayer& b) {
         EXPECT_EQ(b.GetError(), MCIERR_HARDWARE);
         EXPECT_EQ(b.CommandFlags, W);
         EXPECT_TRUE(b.NotifyPending);
     }},
};

// The row name becomes the last part of the test's name, so it must be unique in the table and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Commands, TransportTest, testing::ValuesIn(kTransport),
                         [](const testing::TestParamInfo<TransportCase>& info) { return info.param.name; });

// Without a device: the commands that need one raise and send nothing, the
// others go to device 0 and show the service's refusal.
TEST_F(DeviceTest, WithoutADeviceTheCommandsRaiseOrAreRefused) {
    // Step, Back and Eject raise here, while on an open device that lacks the capability they
    // quietly do nothing: the check for a device comes before the check for the capability.
    const std::function<void(ProbePlayer&)> raising[] = {
        [](ProbePlayer& b) { b.Play(); },        [](ProbePlayer& b) { b.StartRecording(); },
        [](ProbePlayer& b) { b.Stop(); },        [](ProbePlayer& b) { b.Pause(); },
        [](ProbePlayer& b) { b.PauseOnly(); },   [](ProbePlayer& b) { b.Resume(); },
        [](ProbePlayer& b) { b.Next(); },        [](ProbePlayer& b) { b.Previous(); },
        [](ProbePlayer& b) { b.Step(); },        [](ProbePlayer& b) { b.Back(); },
        [](ProbePlayer& b) { b.Eject(); },       [](ProbePlayer& b) { b.Rewind(); },
        [](ProbePlayer& b) { b.Save(); },        [](ProbePlayer& b) { b.SetPosition(1); },
        [](ProbePlayer& b) { b.GetStart(); },    [](ProbePlayer& b) { b.GetLength(); },
        [](ProbePlayer& b) { b.GetTracks(); },   [](ProbePlayer& b) { b.GetTimeFormat(); },
        [](ProbePlayer& b) { b.GetTrackLength(1); },
    };
    // Gives Save a file name, so that a missing name cannot be what stops it.
    bar->SetFileName("x.wav");
    // All four options are made pending here so that the check after the loop can show that a
    // command which raises uses none of them up.
    bar->SetWait(false);
    bar->SetNotify(true);
    bar->SetFrom(1);
    bar->SetTo(2);
    for (std::size_t i = 0; i < std::size(raising); ++i) {
        SCOPED_TRACE(i);
        // Caught by hand instead of with EXPECT_THROW because the message is checked as well. The
        // scoped index tells which entry of the list failed.
        try {
            raising[i](*bar);
            ADD_FAILURE() << "no exception";
        } catch (const EMCIDeviceError& e) {
            EXPECT_EQ(e.Message(), vcl::SNotOpenErr);
        }
    }
    EXPECT_TRUE(Trace().empty()) << dev.Describe();
    EXPECT_TRUE(bar->WaitPending && bar->NotifyPending && bar->FromPending && bar->ToPending);

    // One call that reaches the service without a device. The recorded flag tells whether the
    // refusal must also appear as the bar's own error.
    struct Refused {
        std::function<void(ProbePlayer&)> call;
        std::string sent;
        bool recorded;
    };
    // The "@0" is the device number in the trace. The status queries wait whatever is pending, but
    // the time format command goes out with notify and without wait, which matches the options set
    // above. Asking for a track's position is the one call here whose refusal the bar does not
    // keep.
    const Refused refused[] = {
        {[](ProbePlayer& b) { b.GetMode(); }, Cmd(MCI_STATUS, MCI_STATUS_ITEM | W, "item=4", "@0"), true},
        {[](ProbePlayer& b) { b.GetPosition(); }, Cmd(MCI_STATUS, MCI_STATUS_ITEM | W, "item=2", "@0"), true},
        {[](ProbePlayer& b) { b.GetTrackPosition(2); },
         Cmd(MCI_STATUS, MCI_STATUS_ITEM | MCI_TRACK | W, "item=2 track=2", "@0"), false},
        {[](ProbePlayer& b) { b.SetTimeFormat(tfFrames); },
         Cmd(MCI_SET, MCI_SET_TIME_FORMAT | N, "tf=3 cb", "@0"), true},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.sent);
        // Cleared before each call, so that an error read afterwards comes from this call and an
        // unrecorded refusal reads as 0.
        bar->LastError = 0;
        ClearCalls();
        EXPECT_NO_THROW(r.call(*bar));
        EXPECT_EQ(Trace(), (V{r.sent}));
        ASSERT_EQ(dev.Calls().size(), 1u);
        // The refusal itself must be real; otherwise the comparison below could pass with 0 on
        // both sides.
        EXPECT_NE(dev.Calls()[0].result, 0u);
        EXPECT_EQ(bar->GetError(), r.recorded ? dev.Calls()[0].result : 0u);
    }
    // A refused mode query names no mode: it reads as not ready.
    EXPECT_EQ(bar->GetMode(), mpNotReady);
}

}  // namespace
}  // namespace bartest
