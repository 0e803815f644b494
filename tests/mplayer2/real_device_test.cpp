// The bar on the real media devices, with media made by the test: opening,
// playing to the end with the notice, status against the file, seeking,
// failures, and closing on destruction.
#include <chrono>
#include <functional>

#include "BarFixture.h"
#include "platform/mci/Service.h"
#include "platform/vcl/SysUtils.h"
#include "tests/support/MediaFiles.h"

namespace bartest {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 22050;

// Runs the message loop until `done` or `timeout`; false on timeout.
bool LoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        vcl::Application()->ProcessMessages();
        if (done()) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        win::WaitMessage(std::min(left, std::chrono::milliseconds(20)));
    }
    return true;
}

std::int64_t MsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

class RealBarTest : public BarTest {
protected:
    void SetUp() override {
        saved_ = mci::GetServiceSettings();
        mci::ServiceSettings s = saved_;
        s.audioOutput = mci::ServiceSettings::AudioOutput::Null;  // the same with and without sound
        mci::SetServiceSettings(s);
        BarTest::SetUp();
        wav_ = dir_.File("tone one second.wav");
        ASSERT_TRUE(support::WriteToneWav(wav_, kRate, 440.0, kRate, 1));
        bar->OnNotify = vcl::TNotifyEvent::FromFunction([this](vcl::TObject*) {
            ++notices_;
            lastNotice_ = bar->GetNotifyValue();
        });
    }
    void TearDown() override {
        BarTest::TearDown();
        EXPECT_TRUE(mci::OpenDevices().empty());
        mci::SetServiceSettings(saved_);
    }
    bool WaitForNotice(int count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        return LoopUntil([&] { return notices_ >= count; }, timeout);
    }

    mci::ServiceSettings saved_;
    support::TempDir dir_;
    std::string wav_;
    int notices_ = 0;
    TMPNotifyValues lastNotice_ = nvFailure;
};

const TButtonSet kIdle{btPlay, btNext, btPrev};

TEST_F(RealBarTest, AWavPlaysToItsEndAndTheNoticeBringsTheIdleButtonsBack) {
    bar->SetFileName(wav_);
    bar->Open();
    ASSERT_TRUE(bar->IsOpen);
    EXPECT_EQ(bar->GetAutoEnabledButtons() - TButtonSet{btRecord}, kIdle);
    EXPECT_TRUE(bar->GetCapabilities().Contains(mpCanPlay));
    EXPECT_FALSE(bar->GetCapabilities().Contains(mpUsesWindow));
    EXPECT_FALSE(bar->GetCapabilities().Contains(mpCanStep));

    const auto start = Clock::now();
    bar->Play();
    EXPECT_EQ(bar->GetError(), 0u);
    EXPECT_EQ(bar->GetMode(), mpPlaying);
    // What a click on Play does to the set after the command.
    bar->AutoButtonSet(btPlay);
    bar->DrawAutoButtons();
    EXPECT_TRUE(bar->Buttons[btStop].Auto);

    ASSERT_TRUE(WaitForNotice());
    EXPECT_GE(MsSince(start), 950);
    EXPECT_EQ(notices_, 1);
    EXPECT_EQ(lastNotice_, nvSuccessful);
    EXPECT_EQ(bar->GetMode(), mpStopped);
    EXPECT_EQ(bar->GetAutoEnabledButtons() - TButtonSet{btRecord}, kIdle);
    EXPECT_FALSE(bar->Buttons[btPause].Auto);
    EXPECT_FALSE(bar->Buttons[btStop].Auto);
    EXPECT_TRUE(bar->Buttons[btPlay].Auto);
    EXPECT_EQ(bar->GetPosition(), bar->GetLength());
}

TEST_F(RealBarTest, LengthPositionAndModeAgreeWithTheFile) {
    bar->SetFileName(wav_);
    bar->Open();
    EXPECT_EQ(bar->GetTimeFormat(), tfMilliseconds);
    EXPECT_EQ(bar->GetLength(), 1000);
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
    EXPECT_LT(early, 900);
    ASSERT_TRUE(WaitForNotice());
    // About the 300 ms that were left, not the whole second.
    EXPECT_GE(MsSince(start), 250);
    EXPECT_LT(MsSince(start), 800);
    EXPECT_EQ(lastNotice_, nvSuccessful);
}

TEST_F(RealBarTest, PlayAtTheEndRewindsAndPlaysTheWholeFileAgain) {
    bar->SetFileName(wav_);
    bar->Open();
    bar->SetPosition(1000);
    ASSERT_EQ(bar->GetPosition(), bar->GetLength());
    const auto start = Clock::now();
    bar->Play();
    ASSERT_TRUE(WaitForNotice());
    EXPECT_GE(MsSince(start), 950);
}

TEST_F(RealBarTest, AMissingFileRaisesWithTheServicesText) {
    bar->SetFileName(dir_.File("not there.wav"));
    try {
        bar->Open();
        FAIL() << "no exception";
    } catch (const EMCIDeviceError& e) {
        EXPECT_NE(bar->GetError(), 0u);
        EXPECT_EQ(e.Message(), bar->GetErrorMessage());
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
    ASSERT_TRUE(WaitForNotice());
    EXPECT_EQ(lastNotice_, nvAborted);
    EXPECT_TRUE(bar->GetAutoEnabledButtons().Empty());
    EXPECT_NE(bar->GetError(), 0u);  // the mode query found no device
}

TEST_F(RealBarTest, DestroyingAPlayingBarClosesItsDevice) {
    bar->SetFileName(wav_);
    bar->Open();
    bar->Play();
    ASSERT_EQ(mci::OpenDevices().size(), 1u);
    delete bar;
    bar = nullptr;
    EXPECT_TRUE(mci::OpenDevices().empty());
    // Whatever the device still posts goes nowhere harmful.
    LoopUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(notices_, 0);
}

}  // namespace
}  // namespace bartest
