// Faults around the bar on the real devices: the file deleted or cut short
// while it plays, the Display destroyed under a playing video, notices that
// arrive once the device or the bar is gone, and user event handlers that
// raise. Each must end in a sound state: exactly one notice for a notifying
// command, no crash, and a bar that still opens, plays and closes.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/Loop.h"
#include "BarFixture.h"
#include "platform/mci/Service.h"
#include "platform/mci/Statistics.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Input.h"
#include "tests/support/MediaFiles.h"

namespace bartest {
namespace {

// No sound server and no sound card for this process: both sound back
// ends are pointed at nothing before the first device is opened (the
// service probes the system's output once per process).
class NoSoundDevices : public ::testing::Environment {
public:
    void SetUp() override {
        ::setenv("PULSE_SERVER", "unix:/nonexistent/pulse-socket", 1);
        ::setenv("ALSA_CONFIG_PATH", "/nonexistent/alsa.conf", 1);
    }
};
const auto* const kNoSoundDevices = ::testing::AddGlobalTestEnvironment(new NoSoundDevices);

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Runs the application's loop until `done` or `timeout`; false on timeout.
bool LoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return support::LoopUntil(done, timeout, [] { vcl::Application()->ProcessMessages(); });
}
// Runs the application's loop for `span`.
void LoopFor(std::chrono::milliseconds span) {
    support::PumpFor(span, [] { vcl::Application()->ProcessMessages(); });
}

class FaultTest : public BarTest {
protected:
    void SetUp() override {
        saved_ = mci::GetServiceSettings();
        mci::ServiceSettings s = saved_;
        s.audioOutput = mci::ServiceSettings::AudioOutput::Null;
        mci::SetServiceSettings(s);
        BarTest::SetUp();
        bar->OnNotify = vcl::TNotifyEvent::FromFunction([this](vcl::TObject*) {
            notices_.push_back(bar->GetNotifyValue());
            if (throwFromNotify_) throw vcl::Exception("from OnNotify");
        });
        vcl::Application()->OnException = vcl::TExceptionEvent::FromFunction(
            [this](vcl::TObject*, const std::exception& e) { raised_.push_back(e.what()); });
    }
    void TearDown() override {
        BarTest::TearDown();
        EXPECT_TRUE(mci::OpenDevices().empty());
        mci::SetServiceSettings(saved_);
    }
    // A clip of `seconds`: a tone WAV or an AVI with sound.
    std::string Make(const std::string& ext, int seconds) {
        const std::string path = dir_.File("clip" + std::to_string(files_++) + ext);
        const bool ok = ext == ".wav" ? support::WriteToneWav(path, 22050 * seconds, 440.0, 22050, 1)
                                      : support::MakeTestVideo(path, support::Container::Avi, 25 * seconds, 64, 48,
                                                               25, true);
        EXPECT_TRUE(ok) << path;
        return path;
    }
    // The bar opens the file again and plays a little of it to the end.
    void ExpectUsableOn(const std::string& path) {
        notices_.clear();
        bar->SetFileName(path);
        bar->Open();
        ASSERT_EQ(bar->GetError(), 0u);
        bar->SetFrom(0);
        bar->SetTo(bar->GetLength() / 4);
        bar->Play();
        ASSERT_TRUE(LoopUntil([&] { return !notices_.empty(); }, milliseconds(5000)))
            << "to " << bar->GetLength() / 4 << " mode " << static_cast<int>(bar->GetMode()) << " pos "
            << bar->GetPosition();
        EXPECT_EQ(notices_, (std::vector<TMPNotifyValues>{nvSuccessful}));
        bar->Close();
    }

    mci::ServiceSettings saved_;
    support::TempDir dir_;
    int files_ = 0;
    std::vector<TMPNotifyValues> notices_;
    std::vector<std::string> raised_;
    bool throwFromNotify_ = false;
};

// The file goes away under the playing device, or shrinks to its first
// bytes: the play ends (at the end of what is left, or in failure) with
// one notice, and the bar can go on.
TEST_F(FaultTest, TheFileDeletedOrTruncatedWhilePlayingEndsThePlayWithOneNotice) {
    struct Case {
        const char* ext;
        bool truncate;
    };
    for (const Case c : {Case{".wav", false}, Case{".wav", true}, Case{".avi", false}, Case{".avi", true}}) {
        SCOPED_TRACE(std::string(c.ext) + (c.truncate ? " truncated" : " deleted"));
        notices_.clear();
        const std::string path = Make(c.ext, 2);
        bar->SetFileName(path);
        bar->Open();
        ASSERT_EQ(bar->GetError(), 0u);
        bar->Play();
        ASSERT_EQ(bar->GetMode(), mpPlaying);
        LoopFor(milliseconds(300));
        if (c.truncate)
            ASSERT_EQ(::truncate(path.c_str(), 600), 0);
        else
            ASSERT_TRUE(std::filesystem::remove(path));
        ASSERT_TRUE(LoopUntil([&] { return !notices_.empty(); }, milliseconds(8000)));
        LoopFor(milliseconds(200));  // a second notice would come now
        ASSERT_EQ(notices_.size(), 1u);
        EXPECT_TRUE(notices_[0] == nvSuccessful || notices_[0] == nvFailure) << static_cast<int>(notices_[0]);
        EXPECT_NE(bar->GetMode(), mpPlaying);
        bar->Close();
        EXPECT_TRUE(mci::OpenDevices().empty());
        ExpectUsableOn(Make(c.ext, 1));
    }
}

// The window the video draws into is destroyed while frames arrive: the
// bar forgets it, the frames go nowhere, and the play still ends with its
// notice.
TEST_F(FaultTest, TheDisplayDestroyedWhileAVideoPlays) {
    const std::string clip = Make(".avi", 1);
    auto* panel = new vcl::TPanel(form);
    panel->SetBounds(260, 8, 120, 90);
    panel->SetParent(form);
    bar->SetDisplay(panel);
    bar->SetFileName(clip);
    bar->Open();
    ASSERT_TRUE(bar->HasVideo);
    bar->Play();
    LoopFor(milliseconds(300));
    const win::HWND gone = panel->GetHandle();
    delete panel;
    EXPECT_EQ(bar->GetDisplay(), nullptr);
    EXPECT_FALSE(win::IsWindow(gone));
    ASSERT_TRUE(LoopUntil([&] { return !notices_.empty(); }, milliseconds(5000)));
    EXPECT_EQ(notices_, (std::vector<TMPNotifyValues>{nvSuccessful}));
    bar->Close();
}

// A notice for a device that the bar no longer holds: after Close it is
// handled without the device; after the bar's destruction it finds no
// window. A notice forged for the dead bar's handle goes nowhere either.
TEST_F(FaultTest, NoticesAfterCloseAndAfterDestructionOfAVideoBar) {
    const std::string clip = Make(".avi", 1);
    bar->SetFileName(clip);
    bar->Open();
    bar->Play();
    bar->Close();
    ASSERT_TRUE(LoopUntil([&] { return !notices_.empty(); }, milliseconds(3000)));
    EXPECT_EQ(notices_, (std::vector<TMPNotifyValues>{nvAborted}));

    notices_.clear();
    bar->Open();
    bar->Play();
    const win::HWND handle = bar->GetHandle();
    const auto device = static_cast<win::LPARAM>(bar->DeviceId);
    delete bar;
    bar = nullptr;
    EXPECT_FALSE(win::PostMessage(handle, mci::MM_MCINOTIFY, mci::MCI_NOTIFY_SUCCESSFUL, device));
    LoopFor(milliseconds(300));
    EXPECT_TRUE(notices_.empty());
    EXPECT_TRUE(mci::OpenDevices().empty());
}

// The system's output and input are asked for but there are none: the
// play goes to the clocked null output (in real time, to its notice) and
// a recording is refused with the service's own error and text.
TEST_F(FaultTest, TheSystemsSoundDevicesMissing) {
    mci::ServiceSettings s = mci::GetServiceSettings();
    s.audioOutput = mci::ServiceSettings::AudioOutput::Default;
    s.recordingInput = mci::ServiceSettings::RecordingInput::Default;
    mci::SetServiceSettings(s);

    const std::string wav = Make(".wav", 1);
    const auto before = mci::GetPlaybackStatistics();
    const auto started = Clock::now();
    bar->SetFileName(wav);
    bar->Open();
    ASSERT_EQ(bar->GetError(), 0u);
    bar->Play();
    ASSERT_TRUE(LoopUntil([&] { return !notices_.empty(); }, milliseconds(5000)));
    EXPECT_EQ(notices_, (std::vector<TMPNotifyValues>{nvSuccessful}));
    EXPECT_GE(Clock::now() - started, milliseconds(800)) << "the null output plays in real time";
    EXPECT_GE(mci::GetPlaybackStatistics().audioSamples - before.audioSamples, 20000u);
    bar->Close();

    notices_.clear();
    bar->SetFileName("");
    bar->SetDeviceType(dtWaveAudio);
    bar->Open();
    ASSERT_EQ(bar->GetError(), 0u);
    bar->StartRecording();  // the transport commands report through Error, never raise
    EXPECT_EQ(bar->GetError(), mci::MCIERR_WAVE_INPUTUNAVAILABLE);
    EXPECT_FALSE(bar->GetErrorMessage().empty());
    EXPECT_NE(bar->GetMode(), mpRecording);
    LoopFor(milliseconds(200));
    EXPECT_LE(notices_.size(), 1u);
    bar->Close();
    bar->SetDeviceType(dtAutoSelect);
    ExpectUsableOn(wav);
}

// Handlers that raise: the exception reaches the application's handler
// once, the bar's state stays consistent, and the bar goes on working.
TEST_F(FaultTest, AnExceptionFromEveryEventHandlerReachesTheApplicationOnce) {
    const std::string wav = Make(".wav", 1);
    bar->SetFileName(wav);
    bar->Open();
    win::POINT p{CellLeft(*bar, btPlay) + 8, 12};
    win::ClientToTop(bar->GetHandle(), &p);
    auto clickPlay = [&] {
        win::input::MouseDown(form->GetHandle(), win::input::Button::Left, p.x, p.y);
        win::input::MouseUp(form->GetHandle(), win::input::Button::Left, p.x, p.y);
        Pump();
    };

    struct Case {
        const char* name;
        std::function<void()> arm;
        const char* message;
        TMPModes modeAfterClick;
    };
    const Case cases[] = {
        {"OnClick", [&] {
             bar->OnClick = EMPNotify::FromFunction(
                 [](vcl::TObject*, TMPBtnType, bool&) { throw vcl::Exception("from OnClick"); });
         },
         "from OnClick", mpStopped},
        {"OnPostClick", [&] {
             bar->OnPostClick =
                 EMPPostNotify::FromFunction([](vcl::TObject*, TMPBtnType) { throw vcl::Exception("from OnPostClick"); });
         },
         "from OnPostClick", mpPlaying},
        {"OnNotify", [&] { throwFromNotify_ = true; }, "from OnNotify", mpPlaying},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raised_.clear();
        notices_.clear();
        c.arm();
        bar->SetTo(300);
        clickPlay();
        EXPECT_FALSE(bar->TrackingPress);
        EXPECT_FALSE(win::GetCapture());
        EXPECT_EQ(bar->GetMode(), c.modeAfterClick);
        if (c.modeAfterClick == mpPlaying) {
            ASSERT_TRUE(LoopUntil([&] { return !notices_.empty(); }, milliseconds(5000)));
        }
        LoopFor(milliseconds(100));
        EXPECT_EQ(raised_, (std::vector<std::string>{c.message}));
        EXPECT_LE(notices_.size(), 1u);
        EXPECT_NE(bar->GetMode(), mpPlaying);
        bar->OnClick = nullptr;
        bar->OnPostClick = nullptr;
        throwFromNotify_ = false;
        bar->Stop();
        bar->SetPosition(0);
    }
    bar->Close();
    ExpectUsableOn(wav);
}

}  // namespace
}  // namespace bartest
