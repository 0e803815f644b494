// The bar on the real media devices, with media made by the test: opening,
// playing to the end with the notice, status against the file, seeking,
// failures, and closing on destruction.
#include <chrono>
#include <cstdlib>
#include <functional>

#include "tests/support/Loop.h"
#include "BarFixture.h"
#include "platform/mci/Service.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Input.h"
#include "tests/support/MediaFiles.h"

namespace bartest {
namespace {

using Clock = std::chrono::steady_clock;
// Serves as sample rate and as sample count, so the tone lasts exactly one second: length 1000 in
// milliseconds, 22050 in samples.
constexpr int kRate = 22050;

// Runs the application's loop until `done` or `timeout`; false on timeout.
bool LoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    // Notices are posted to the bar's window, so a wait has to keep processing messages; a plain
    // sleep would not let them arrive.
    return support::LoopUntil(done, timeout, [] { vcl::Application()->ProcessMessages(); });
}
// Runs the application's loop for `span`.
void LoopFor(std::chrono::milliseconds span) {
    support::PumpFor(span, [] { vcl::Application()->ProcessMessages(); });
}

std::int64_t MsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Gives each test an opened-on-demand bar, a one-second tone in a temporary directory and a count
// of the notices received. The service settings are shared beyond the bar, so they are changed for
// the test and put back afterwards.
class RealBarTest : public BarTest {
protected:
    void SetUp() override {
        saved_ = mci::GetServiceSettings();
        // Works on a copy, so that the settings other than the audio output keep their values and
        // saved_ stays fit for restoring.
        mci::ServiceSettings s = saved_;
        s.audioOutput = mci::ServiceSettings::AudioOutput::Null;  // the same with and without sound
        mci::SetServiceSettings(s);
        BarTest::SetUp();
        wav_ = dir_.File("tone one second.wav");
        ASSERT_TRUE(support::WriteToneWav(wav_, kRate, 440.0, kRate, 1));
        // The value is read inside the handler, since a later notice may overwrite it before the
        // test looks.
        bar->OnNotify = vcl::TNotifyEvent::FromFunction([this](vcl::TObject*) {
            ++notices_;
            lastNotice_ = bar->GetNotifyValue();
        });
    }
    void TearDown() override {
        // The base teardown comes first: the check after it then finds devices that were left open
        // even once the bar is finished with. The settings are restored last.
        BarTest::TearDown();
        EXPECT_TRUE(mci::OpenDevices().empty());
        mci::SetServiceSettings(saved_);
    }
    // The count is a total since the start of the test, not the number of new notices. After one
    // notice has come, WaitForNotice() returns true at once; waiting for a second needs count 2.
    bool WaitForNotice(int count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        return LoopUntil([&] { return notices_ >= count; }, timeout);
    }

    mci::ServiceSettings saved_;
    support::TempDir dir_;
    std::string wav_;
    int notices_ = 0;
    // Starts as a failure so that a test expecting success cannot pass without a notice.
    TMPNotifyValues lastNotice_ = nvFailure;
};

// The set for a stopped wave file, which has no video to step and no door. Record is absent
// because the comparisons subtract it.
const TButtonSet kIdle{btPlay, btNext, btPrev};

TEST_F(RealBarTest, AWavPlaysToItsEndAndTheNoticeComes) {
    bar->SetFileName(wav_);
    bar->Open();
    ASSERT_TRUE(bar->IsOpen);
    // Record is taken out before comparing, so the result does not depend on whether the device
    // can record.
    EXPECT_EQ(bar->GetAutoEnabledButtons() - TButtonSet{btRecord}, kIdle);
    EXPECT_TRUE(bar->GetCapabilities().Contains(mpCanPlay));
    EXPECT_FALSE(bar->GetCapabilities().Contains(mpUsesWindow));
    EXPECT_FALSE(bar->GetCapabilities().Contains(mpCanStep));

    // Read before Play, so the measured time includes the whole playback.
    const auto start = Clock::now();
    bar->Play();
    EXPECT_EQ(bar->GetError(), 0u);
    EXPECT_EQ(bar->GetMode(), mpPlaying);
    // Played from code: the set stays as it was.
    EXPECT_FALSE(bar->Buttons[btStop].Auto);

    ASSERT_TRUE(WaitForNotice());
    // Allows 50 ms below the nominal second. There is no upper limit, so a slow machine does not
    // fail here.
    EXPECT_GE(MsSince(start), 950);
    EXPECT_EQ(notices_, 1);
    EXPECT_EQ(lastNotice_, nvSuccessful);
    EXPECT_EQ(bar->GetMode(), mpStopped);
    EXPECT_EQ(bar->GetAutoEnabledButtons() - TButtonSet{btRecord}, kIdle);
    EXPECT_FALSE(bar->Buttons[btPause].Auto);
    EXPECT_FALSE(bar->Buttons[btStop].Auto);
    EXPECT_TRUE(bar->Buttons[btPlay].Auto);
    // The device stays at the end after playing; it is the next Play that rewinds.
    EXPECT_EQ(bar->GetPosition(), bar->GetLength());
}

TEST_F(RealBarTest, LengthPositionAndModeAgreeWithTheFile) {
    bar->SetFileName(wav_);
    bar->Open();
    EXPECT_EQ(bar->GetTimeFormat(), tfMilliseconds);
    EXPECT_EQ(bar->GetLength(), 1000);
    // A step is a tenth of the length read at open: 1000 / 10 = 100.
    EXPECT_EQ(bar->StepFrames, 100);
    EXPECT_EQ(bar->GetPosition(), 0);
    EXPECT_EQ(bar->GetStart(), 0);
    EXPECT_EQ(bar->GetMode(), mpStopped);
    EXPECT_EQ(bar->GetTracks(), 1);

    bar->SetTimeFormat(tfSamples);
    EXPECT_EQ(bar->GetError(), 0u);
    ASSERT_TRUE(WaitForNotice());  // the write asked for a notice
    EXPECT_EQ(lastNotice_, nvSuccessful);
    EXPECT_EQ(bar->GetTimeFormat(), tfSamples);
    EXPECT_EQ(bar->GetLength(), kRate);
    // Integer division: 22050 / 4 gives 5512, and the same value must be read back.
    bar->SetPosition(kRate / 4);
    EXPECT_EQ(bar->GetError(), 0u);
    EXPECT_EQ(bar->GetPosition(), kRate / 4);
}

TEST_F(RealBarTest, PlayStartsWhereThePositionWasSet) {
    bar->SetFileName(wav_);
    bar->Open();
    bar->SetPosition(700);
    ASSERT_EQ(bar->GetError(), 0u);
    EXPECT_EQ(bar->GetPosition(), 700);
    const auto start = Clock::now();
    bar->Play();
    const std::int32_t early = bar->GetPosition();
    EXPECT_GE(early, 700);
    // Leaves 200 ms for the time that passes between the start of playback and the query.
    EXPECT_LT(early, 900);
    ASSERT_TRUE(WaitForNotice());
    // About the 300 ms that were left, not the whole second.
    EXPECT_GE(MsSince(start), 250);
    // The lower bound alone would also be met by a play that ignored the position and ran from the
    // beginning.
    EXPECT_LT(MsSince(start), support::Slack(800));
    EXPECT_EQ(lastNotice_, nvSuccessful);
}

TEST_F(RealBarTest, PlayAtTheEndRewindsAndPlaysTheWholeFileAgain) {
    bar->SetFileName(wav_);
    bar->Open();
    // Puts the position at the length, the condition under which Play rewinds first. Without the
    // rewind nothing would be left to play, and the 950 ms below would not be reached.
    bar->SetPosition(1000);
    ASSERT_EQ(bar->GetPosition(), bar->GetLength());
    const auto start = Clock::now();
    bar->Play();
    ASSERT_TRUE(WaitForNotice());
    EXPECT_GE(MsSince(start), 950);
}

TEST_F(RealBarTest, AMissingFileRaisesWithTheServicesText) {
    bar->SetFileName(dir_.File("not there.wav"));
    // Caught by hand rather than with EXPECT_THROW, because the exception's text is compared with
    // the text the bar reports.
    try {
        bar->Open();
        FAIL() << "no exception";
    } catch (const EMCIDeviceError& e) {
        EXPECT_NE(bar->GetError(), 0u);
        EXPECT_EQ(e.Message(), bar->GetErrorMessage());
        // The generic fallback text would also satisfy the comparison above, so it is ruled out
        // separately.
        EXPECT_NE(e.Message(), vcl::SMCIUnknownError);
    }
    EXPECT_FALSE(bar->IsOpen);
    EXPECT_TRUE(bar->GetAutoEnabledButtons().Empty());
}

TEST_F(RealBarTest, ANoticeThatArrivesAfterCloseIsHandledWithoutTheDevice) {
    bar->SetFileName(wav_);
    bar->Open();
    bar->Play();
    bar->Close();  // aborts the notifying play; its notice comes after
    ASSERT_FALSE(bar->IsOpen);
    // The notice is handled when the loop runs, by which time the bar has no device.
    ASSERT_TRUE(WaitForNotice());
    EXPECT_EQ(lastNotice_, nvAborted);
    EXPECT_TRUE(bar->GetAutoEnabledButtons().Empty());
    EXPECT_NE(bar->GetError(), 0u);  // the mode query found no device
}

TEST_F(RealBarTest, DestroyingAPlayingBarClosesItsDevice) {
    bar->SetFileName(wav_);
    bar->Open();
    bar->Play();
    // Makes sure a device is open first; otherwise the check after the deletion would prove
    // nothing.
    ASSERT_EQ(mci::OpenDevices().size(), 1u);
    delete bar;
    // Cleared so that later code does not use the deleted bar.
    bar = nullptr;
    EXPECT_TRUE(mci::OpenDevices().empty());
    // Whatever the device still posts goes nowhere harmful.
    LoopFor(std::chrono::milliseconds(100));
    EXPECT_EQ(notices_, 0);
}

// Compares channel by channel. A tolerance of 60 admits the colour shifts of video while keeping
// red, blue and white apart, since any two of them differ by 255 in some channel.
bool Near(win::COLORREF c, int r, int g, int b, int tolerance = 60) {
    return std::abs(win::GetRValue(c) - r) <= tolerance && std::abs(win::GetGValue(c) - g) <= tolerance &&
           std::abs(win::GetBValue(c) - b) <= tolerance;
}

TEST_F(RealBarTest, AVideoShowsItsFramesInTheDisplayWindowAndSteps) {
    // 20 frames of 160 x 120: red above, blue below with a white bar that
    // moves 8 pixels per frame.
    const std::string clip = dir_.File("moving pattern.avi");
    ASSERT_TRUE(support::MakeTestVideo(clip, support::Container::Avi, 20, 160, 120, 25, false));
    // Widened so the panel fits: it ends at x 450 and y 148.
    form->SetBounds(0, 0, 460, 200);
    auto* panel = new vcl::TPanel(form);
    panel->SetBounds(270, 8, 180, 140);
    panel->SetParent(form);
    bar->SetDisplay(panel);
    bar->SetFileName(clip);
    bar->Open();

    EXPECT_TRUE(bar->HasVideo);
    EXPECT_TRUE(bar->CanStep);
    EXPECT_TRUE(bar->GetCapabilities().Contains(mpUsesWindow));
    EXPECT_EQ(bar->GetDisplay(), panel);
    EXPECT_EQ(bar->MediaWidth, 160);
    EXPECT_EQ(bar->MediaHeight, 120);
    // A tenth of the 20 frames.
    EXPECT_EQ(bar->StepFrames, 2);
    EXPECT_TRUE(bar->GetAutoEnabledButtons().Contains(btStep));

    Pixels px(panel->GetHandle());
    // Frame 0 in the panel's own pixels: the white bar covers x 0 to 15.
    ASSERT_TRUE(LoopUntil([&] { return Near(px(80, 30), 255, 0, 0) && Near(px(40, 90), 0, 0, 255); },
                          std::chrono::seconds(3)));
    EXPECT_TRUE(Near(px(8, 90), 255, 255, 255));
    // x 170 is inside the 180-pixel panel but past the video, so this also shows that the picture
    // is not stretched to fit.
    EXPECT_FALSE(Near(px(170, 30), 255, 0, 0));  // nothing beyond the video's 160 columns

    bar->Step();  // two frames: the bar now covers x 16 to 31
    EXPECT_EQ(bar->GetError(), 0u);
    EXPECT_EQ(bar->GetPosition(), 2);
    // Checks the new place of the bar and also that its old place is blue again, so a bar that was
    // merely drawn a second time would not pass.
    EXPECT_TRUE(LoopUntil([&] { return Near(px(24, 90), 255, 255, 255) && Near(px(8, 90), 0, 0, 255); },
                          std::chrono::seconds(3)));
    bar->Back();
    EXPECT_EQ(bar->GetPosition(), 0);
    bar->Close();
}

// A click on Play through the window system's input, and the bar's pixels
// while the file plays and after its notice.
TEST_F(RealBarTest, ClickingPlayShowsPauseAndStopEnabledUntilTheNotice) {
    bar->SetFileName(wav_);
    bar->Open();
    PaintNow();
    const int w = bar->ButtonWidth, h = bar->GetHeight();
    // Compares one button's cell on screen with a cell composed from the expected glyph; an empty
    // text means no pixel differs.
    auto expectDrawn = [&](TMPBtnType b, TMPGlyph kind) {
        SCOPED_TRACE(testing::Message() << "button " << static_cast<int>(b));
        const auto shown = ShownCell(bar->GetHandle(), CellLeft(*bar, b), w, h);
        EXPECT_EQ(CellDifferences(ExpectedCell(w, h, false, ModuleGlyph(b, kind)), shown, w), "");
    };
    expectDrawn(btPlay, mgColored);
    expectDrawn(btPause, mgDisabled);
    expectDrawn(btStop, mgDisabled);

    // A point 10 pixels into the Play button, converted to the form's coordinates because the
    // input is sent to the top-level window.
    win::POINT p{CellLeft(*bar, btPlay) + 10, 12};
    win::ClientToTop(bar->GetHandle(), &p);
    const win::HWND top = form->GetHandle();
    const auto start = Clock::now();
    win::input::MouseDown(top, win::input::Button::Left, p.x, p.y);
    win::input::MouseUp(top, win::input::Button::Left, p.x, p.y);
    Pump();
    ASSERT_EQ(bar->GetError(), 0u);
    ASSERT_EQ(bar->GetMode(), mpPlaying);
    // Unlike Play called from code, a click moves the button set, so Play goes grey and Pause and
    // Stop become available.
    expectDrawn(btPlay, mgDisabled);
    expectDrawn(btPause, mgColored);
    expectDrawn(btStop, mgColored);

    ASSERT_TRUE(WaitForNotice());
    EXPECT_GE(MsSince(start), 950);
    EXPECT_EQ(lastNotice_, nvSuccessful);
    // The wait can end as soon as the handler has run, so pending repaints are handled before the
    // pixels are read.
    Pump();
    expectDrawn(btPlay, mgColored);
    expectDrawn(btPause, mgDisabled);
    expectDrawn(btStop, mgDisabled);
}

}  // namespace
}  // namespace bartest
