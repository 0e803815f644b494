// The transport core on a scripted medium, installed through the service's
// driver override as the scripted device is: the rules of its state
// (modes, pending seeks, the running notice, failure) and the answers that
// every device family shares, without GStreamer.
#include <gtest/gtest.h>

#include <vector>

#include "platform/mciapi/Mci.h"
#include "platform/mci/DeviceConstants.h"
#include "platform/mci/Service.h"
#include "platform/mci/transport/TransportCore.h"
#include "tests/mci/MciHelpers.h"

using namespace mci;
using mcitest::NoticeWindow;

namespace {

constexpr std::int64_t kMs = 1000000;

// A medium that does what the test says and records what it was asked.
struct ScriptedMedium : Medium {
    struct PlayCall {
        std::int64_t from, stop;
        bool seek;
        friend bool operator==(const PlayCall&, const PlayCall&) = default;
    };

    bool Present() const override { return true; }
    std::int64_t Length() const override { return length; }
    std::int64_t Position() const override { return position; }
    bool Play(std::int64_t from, std::int64_t stop, bool seek) override {
        plays.push_back({from, stop, seek});
        return true;
    }
    void Halt() override { ++halts; }
    bool Resume() override {
        ++resumes;
        return true;
    }
    Move MoveTo(std::int64_t ns) override {
        moves.push_back(ns);
        if (refusesMoves) return Move::Refused;
        settled = !settlesLater;
        return settlesLater ? Move::Settling : Move::Done;
    }
    bool Settled() const override { return settled; }
    Events Drain() override {
        const Events out = next;
        next = {};
        return out;
    }
    void Drop() override {}
    bool HasVolume() const override { return volume; }
    bool SetVolume(double, bool) override { return true; }

    std::int64_t length = 10000 * kMs;
    std::int64_t position = -1;
    bool settlesLater = false;  // a move completes in the background
    bool refusesMoves = false;  // a move is refused: the medium stays
    bool settled = true;
    bool volume = false;
    Events next;
    std::vector<PlayCall> plays;
    int halts = 0, resumes = 0;
    std::vector<std::int64_t> moves;
};

class ScriptedCore : public TransportCore {
public:
    ScriptedCore(DeviceContext& context, ScriptedMedium& medium)
        : TransportCore(context, MCI_DEVTYPE_WAVEFORM_AUDIO, MCI_FORMAT_MILLISECONDS, medium) {}
    MCIERROR Open(const OpenRequest& request) override {
        notifier_.Immediate(request.flags, request.callback);
        return 0;
    }

protected:
    bool SupportsFormat(DWORD format) const override { return format == MCI_FORMAT_MILLISECONDS; }
};

class TransportCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        guard_ = InstallDriverOverride(
            [this](DeviceContext& context) { return std::make_unique<ScriptedCore>(context, medium_); });
        ASSERT_EQ(mcitest::Open("take.wav", &id_), 0u);
    }
    void TearDown() override {
        if (id_) mcitest::Simple(id_, MCI_CLOSE);
    }
    // The engine's events reach the device, and its notices the window.
    void Deliver() {
        PumpDevices(false);
        win::MSG msg;
        while (win::PeekMessage(&msg)) win::DispatchMessage(msg);
    }
    DWORD_PTR Status(DWORD item) { return mcitest::Status(id_, item); }
    MCIERROR Play(DWORD flags, DWORD from = 0, DWORD to = 0) {
        return mcitest::Play(id_, flags | MCI_NOTIFY, notices_.Callback(), from, to);
    }
    MCIERROR Seek(DWORD flags, DWORD to = 0) {
        MCI_SEEK_PARMS p;
        p.dwCallback = notices_.Callback();
        p.dwTo = to;
        return mciSendCommandA(id_, MCI_SEEK, flags | MCI_NOTIFY, &p);
    }
    // Without MCI_WAIT: nothing here runs the engine until Deliver.
    MCIERROR Simple(UINT command) { return mcitest::Simple(id_, command, 0, 0); }
    std::vector<win::WPARAM> Notices() {
        Deliver();
        return notices_.Codes();
    }

    ScriptedMedium medium_;
    FactoryGuard guard_;
    MCIDEVICEID id_ = 0;
    NoticeWindow notices_;
};

using Plays = std::vector<ScriptedMedium::PlayCall>;
using Codes = std::vector<win::WPARAM>;

TEST_F(TransportCoreTest, APlayEndsOnceAtItsStopAndWhatFollowsSeeksOnlyWhenTheMediumMoved) {
    EXPECT_EQ(Status(MCI_STATUS_LENGTH), 10000u);
    ASSERT_EQ(Play(MCI_FROM | MCI_TO, 1000, 4000), 0u);
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_PLAY);
    medium_.position = 2500 * kMs;
    EXPECT_EQ(Status(MCI_STATUS_POSITION), 2500u);
    medium_.position = 4200 * kMs;  // a medium that runs on a little: the stop holds
    EXPECT_EQ(Status(MCI_STATUS_POSITION), 4000u);

    medium_.next.ended = true;
    EXPECT_EQ(Notices(), (Codes{MCI_NOTIFY_SUCCESSFUL}));
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(Status(MCI_STATUS_POSITION), 4000u);
    medium_.next.ended = true;  // a second end tells nothing
    EXPECT_EQ(Notices().size(), 1u);

    // A play with another stop seeks.
    ASSERT_EQ(Play(0), 0u);
    medium_.position = 5000 * kMs;
    ASSERT_EQ(Simple(MCI_PAUSE), 0u);
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_PAUSE);
    EXPECT_EQ(Status(MCI_STATUS_POSITION), 5000u);
    // Paused where it stands: resume and a play to the same stop go on.
    ASSERT_EQ(Simple(MCI_RESUME), 0u);
    ASSERT_EQ(Simple(MCI_PAUSE), 0u);
    ASSERT_EQ(Play(0), 0u);
    // An end that comes after a pause ends nothing, but the medium stands
    // at its end now: the next play seeks back to the position.
    ASSERT_EQ(Simple(MCI_PAUSE), 0u);
    medium_.next.ended = true;
    Deliver();
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_PAUSE);
    ASSERT_EQ(Play(0), 0u);
    EXPECT_EQ(medium_.plays, (Plays{{1000 * kMs, 4000 * kMs, true},
                                    {4000 * kMs, -1, true},
                                    {5000 * kMs, -1, false},
                                    {5000 * kMs, -1, true}}));
    EXPECT_EQ(medium_.resumes, 1);
    EXPECT_EQ(Notices(), (Codes{MCI_NOTIFY_SUCCESSFUL, MCI_NOTIFY_ABORTED, MCI_NOTIFY_ABORTED}));
}

TEST_F(TransportCoreTest, ASeekWithoutWaitReadsSeekUntilTheMediumSettles) {
    medium_.settlesLater = true;
    ASSERT_EQ(Seek(MCI_TO, 3000), 0u);
    EXPECT_EQ(medium_.moves, (std::vector<std::int64_t>{3000 * kMs}));
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_SEEK);
    EXPECT_TRUE(Notices().empty());
    medium_.settled = true;
    EXPECT_EQ(Notices(), (Codes{MCI_NOTIFY_SUCCESSFUL}));
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(Status(MCI_STATUS_POSITION), 3000u);

    // A stop ends the seek's notice; its settling later tells nothing.
    ASSERT_EQ(Seek(MCI_SEEK_TO_END), 0u);
    ASSERT_EQ(Simple(MCI_STOP), 0u);
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
    medium_.settled = true;
    EXPECT_EQ(Notices(), (Codes{MCI_NOTIFY_SUCCESSFUL, MCI_NOTIFY_ABORTED}));
    EXPECT_EQ(Status(MCI_STATUS_POSITION), 10000u);

    // A medium that stands still at once ends the notice at once.
    medium_.settlesLater = false;
    ASSERT_EQ(Seek(MCI_SEEK_TO_START), 0u);
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(Notices(), (Codes{MCI_NOTIFY_SUCCESSFUL, MCI_NOTIFY_ABORTED, MCI_NOTIFY_SUCCESSFUL}));
    // The medium stands where the seek put it: a play goes on from there.
    ASSERT_EQ(Play(0), 0u);
    EXPECT_EQ(medium_.plays, (Plays{{0, -1, false}}));
}

TEST_F(TransportCoreTest, ASeekTheMediumRefusesFailsAndLeavesThePositionWhereItWas) {
    ASSERT_EQ(Seek(MCI_TO, 2000), 0u);
    EXPECT_EQ(Notices(), (Codes{MCI_NOTIFY_SUCCESSFUL}));
    medium_.refusesMoves = true;
    for (const DWORD wait : {DWORD{0}, DWORD{MCI_WAIT}}) {
        SCOPED_TRACE(wait ? "waiting" : "not waiting");
        EXPECT_EQ(Seek(MCI_TO | wait, 7000), MCIERR_HARDWARE);
        EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
        EXPECT_EQ(Status(MCI_STATUS_POSITION), 2000u);
        // A failed command tells nothing.
        EXPECT_EQ(Notices(), (Codes{MCI_NOTIFY_SUCCESSFUL}));
    }
    // The medium may stand anywhere now: a play seeks to the position.
    medium_.refusesMoves = false;
    ASSERT_EQ(Play(0), 0u);
    EXPECT_EQ(medium_.plays, (Plays{{2000 * kMs, -1, true}}));
}

TEST_F(TransportCoreTest, AfterAnEngineFailureOnlyStatusSetAndCloseWork) {
    ASSERT_EQ(Play(0), 0u);
    medium_.position = 1200 * kMs;
    medium_.next.failed = true;
    EXPECT_EQ(Notices(), (Codes{MCI_NOTIFY_FAILURE}));
    EXPECT_EQ(medium_.halts, 1);
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(Status(MCI_STATUS_POSITION), 1200u);
    for (UINT command : {MCI_PLAY, MCI_SEEK, MCI_STOP, MCI_PAUSE, MCI_RESUME, MCI_STEP, MCI_RECORD})
        EXPECT_EQ(Simple(command), MCIERR_HARDWARE) << "command " << command;
    EXPECT_EQ(mcitest::SetFormat(id_, MCI_FORMAT_MILLISECONDS), 0u);
    EXPECT_EQ(mcitest::Simple(id_, MCI_CLOSE), 0u);
    id_ = 0;
}

TEST_F(TransportCoreTest, SharedCommandsAnswerAlikeOnEveryMedium) {
    // Stand at 2000.4 ms, which the millisecond format shows as 2000.
    ASSERT_EQ(Play(0), 0u);
    medium_.position = 2000 * kMs + 400000;
    ASSERT_EQ(Simple(MCI_STOP), 0u);
    const int playsBefore = static_cast<int>(medium_.plays.size());

    struct Case {
        const char* what;
        std::function<MCIERROR()> send;
        MCIERROR expected;
    };
    MCI_STATUS_PARMS st{};
    MCI_SET_PARMS set{};
    MCI_DGV_SETAUDIO_PARMS audio{};
    audio.dwItem = MCI_DGV_SETAUDIO_VOLUME;
    audio.dwValue = 500;
    const std::vector<Case> cases = {
        {"a stop at the place shown plays nothing", [&] { return Play(MCI_TO, 0, 2000); }, 0},
        {"a stop before it", [&] { return Play(MCI_TO, 0, 1999); }, MCIERR_OUTOFRANGE},
        {"a start past the length", [&] { return Play(MCI_FROM, 10001); }, MCIERR_OUTOFRANGE},
        {"resume while stopped", [&] { return Simple(MCI_RESUME); }, MCIERR_NONAPPLICABLE_FUNCTION},
        {"the mode of a track",
         [&] {
             st.dwItem = MCI_STATUS_MODE;
             st.dwTrack = 1;
             return mciSendCommandA(id_, MCI_STATUS, MCI_STATUS_ITEM | MCI_TRACK, &st);
         },
         MCIERR_FLAGS_NOT_COMPATIBLE},
        {"a second track",
         [&] {
             st.dwItem = MCI_STATUS_LENGTH;
             st.dwTrack = 2;
             return mciSendCommandA(id_, MCI_STATUS, MCI_STATUS_ITEM | MCI_TRACK, &st);
         },
         MCIERR_OUTOFRANGE},
        {"the volume of a medium without one",
         [&] {
             st.dwItem = MCI_DGV_STATUS_VOLUME;
             return mciSendCommandA(id_, MCI_STATUS, MCI_STATUS_ITEM, &st);
         },
         MCIERR_BAD_CONSTANT},
        {"setting it",
         [&] {
             return mciSendCommandA(id_, MCI_SETAUDIO, MCI_DGV_SETAUDIO_ITEM | MCI_DGV_SETAUDIO_VALUE, &audio);
         },
         MCIERR_UNSUPPORTED_FUNCTION},
        {"muting it",
         [&] {
             set.dwAudio = MCI_SET_AUDIO_ALL;
             return mciSendCommandA(id_, MCI_SET, MCI_SET_AUDIO | MCI_SET_OFF, &set);
         },
         MCIERR_UNSUPPORTED_FUNCTION},
        {"a door of a device without one", [&] { return mciSendCommandA(id_, MCI_SET, MCI_SET_DOOR_OPEN, &set); },
         MCIERR_UNSUPPORTED_FUNCTION},
        {"a door open and closed",
         [&] { return mciSendCommandA(id_, MCI_SET, MCI_SET_DOOR_OPEN | kSetDoorClosed, &set); },
         MCIERR_FLAGS_NOT_COMPATIBLE},
    };
    for (const Case& c : cases) EXPECT_EQ(c.send(), c.expected) << c.what;
    EXPECT_EQ(static_cast<int>(medium_.plays.size()), playsBefore);  // nothing played
    EXPECT_EQ(Status(MCI_STATUS_POSITION), 2000u);
    // The first play was aborted; the play that had nothing to play ended.
    EXPECT_EQ(Notices(), (Codes{MCI_NOTIFY_ABORTED, MCI_NOTIFY_SUCCESSFUL}));
}

TEST_F(TransportCoreTest, ANewSoundLevelWhileStandingStillMakesTheNextPlaySeek) {
    medium_.volume = true;
    ASSERT_EQ(Play(MCI_TO, 0, 3000), 0u);
    medium_.position = 1000 * kMs;
    ASSERT_EQ(Simple(MCI_PAUSE), 0u);
    MCI_DGV_SETAUDIO_PARMS audio{};
    audio.dwItem = MCI_DGV_SETAUDIO_VOLUME;
    audio.dwValue = 300;
    ASSERT_EQ(mciSendCommandA(id_, MCI_SETAUDIO, MCI_DGV_SETAUDIO_ITEM | MCI_DGV_SETAUDIO_VALUE, &audio), 0u);
    EXPECT_EQ(Status(MCI_DGV_STATUS_VOLUME), 300u);
    // The preroll's sound was made at the old level: resume seeks to where
    // it paused, keeping the stop.
    ASSERT_EQ(Simple(MCI_RESUME), 0u);
    EXPECT_EQ(medium_.plays, (Plays{{0, 3000 * kMs, true}, {1000 * kMs, 3000 * kMs, true}}));
    EXPECT_EQ(medium_.resumes, 0);
    // While playing a new level is heard at once: nothing to take again.
    ASSERT_EQ(mciSendCommandA(id_, MCI_SETAUDIO, MCI_DGV_SETAUDIO_ITEM | MCI_DGV_SETAUDIO_VALUE, &audio), 0u);
    ASSERT_EQ(Simple(MCI_PAUSE), 0u);
    ASSERT_EQ(Simple(MCI_RESUME), 0u);
    EXPECT_EQ(medium_.resumes, 1);
    EXPECT_EQ(medium_.plays.size(), 2u);
}

}  // namespace
