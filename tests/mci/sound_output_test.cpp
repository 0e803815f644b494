// The system's sound output going away under a playing device, and coming
// back: a real sound server of the test's own, ended mid-play.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/mci/ErrorText.h"
#include "tests/mci/MciHelpers.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/SoundServer.h"
#include "tests/support/Timing.h"

using namespace mcitest;
using support::TempDir;

namespace {

class SoundOutputTest : public RealDeviceTest {
protected:
    void UseSystemOutput(ServiceSettings::AudioFallback fallback) {
        ServiceSettings s = GetServiceSettings();
        s.audioOutput = ServiceSettings::AudioOutput::Default;
        s.audioFallback = fallback;
        s.debugLog = std::getenv("PELLAX_DEBUG") != nullptr;
        SetServiceSettings(s);
    }
};

// Each device plays a file with sound; its sound server ends half a
// second in. The device fails with one notice; its commands then answer a
// code whose text names the sound output, not the file.
TEST_F(SoundOutputTest, AServerThatDiesMidPlayFailsTheDeviceWithATextNamingTheOutput) {
    TempDir dir;
    ASSERT_TRUE(support::WriteToneWav(dir.File("tone.wav"), 44100 * 6, 440.0));
    ASSERT_TRUE(support::MakeTestVideo(dir.File("clip.avi"), support::Container::Avi, 25, 160, 120, 150));
    UseSystemOutput(ServiceSettings::AudioFallback::None);
    for (const char* file : {"tone.wav", "clip.avi"}) {
        SCOPED_TRACE(file);
        auto server = std::make_unique<support::SoundServer>();
        ASSERT_TRUE(server->Running()) << server->Log();
        const support::ScopedEnvironment machine({{"PULSE_SERVER", server->Address()}});
        MCIDEVICEID id = 0;
        ASSERT_EQ(Open(dir.File(file), &id), 0u);
        NoticeWindow w;
        ASSERT_EQ(Play(id, MCI_NOTIFY, w.Callback()), 0u);
        RunLoopFor(std::chrono::milliseconds(500));
        ASSERT_TRUE(w.notices.empty());
        ASSERT_NE(server->Log().find("Created input"), std::string::npos) << "not played to the server\n"
                                                                           << server->Log();
        const auto killed = Clock::now();
        server.reset();
        ASSERT_TRUE(w.WaitFor(1, std::chrono::seconds(3))) << "no notice after the server ended";
        EXPECT_LT(MsSince(killed), 2500);
        RunLoopFor(std::chrono::milliseconds(200));
        EXPECT_EQ(w.Codes(), std::vector<win::WPARAM>{MCI_NOTIFY_FAILURE});
        EXPECT_EQ(Status(id, MCI_STATUS_MODE), static_cast<DWORD_PTR>(MCI_MODE_STOP));
        const MCIERROR again = Play(id, MCI_WAIT);
        EXPECT_EQ(again, MCIERR_WAVE_OUTPUTUNAVAILABLE);
        const char* text = ErrorText(again);
        ASSERT_NE(text, nullptr);
        EXPECT_NE(std::string(text).find("sound output"), std::string::npos) << text;
        EXPECT_EQ(Simple(id, MCI_CLOSE), 0u);
    }
}

// With the null output as the fallback, a wave device's play goes on where
// it was, in silence, and ends at the file's end with one successful
// notice. A video device fails as without the fallback.
TEST_F(SoundOutputTest, WithTheNullFallbackTheWaveDevicePlaysOnToItsEnd) {
    TempDir dir;
    ASSERT_TRUE(support::WriteToneWav(dir.File("tone.wav"), 44100 * 3, 440.0));
    ASSERT_TRUE(support::MakeTestVideo(dir.File("clip.avi"), support::Container::Avi, 25, 160, 120, 75));
    UseSystemOutput(ServiceSettings::AudioFallback::Null);
    for (const auto& [file, playsOn] : {std::pair{"tone.wav", true}, std::pair{"clip.avi", false}}) {
        SCOPED_TRACE(file);
        auto server = std::make_unique<support::SoundServer>();
        ASSERT_TRUE(server->Running()) << server->Log();
        const support::ScopedEnvironment machine({{"PULSE_SERVER", server->Address()}});
        MCIDEVICEID id = 0;
        ASSERT_EQ(Open(dir.File(file), &id), 0u);
        EXPECT_EQ(SetFormat(id, MCI_FORMAT_MILLISECONDS), 0u);
        NoticeWindow w;
        const auto start = Clock::now();
        ASSERT_EQ(Play(id, MCI_NOTIFY, w.Callback()), 0u);
        RunLoopFor(std::chrono::milliseconds(800));
        server.reset();
        RunLoopFor(std::chrono::milliseconds(300));
        if (!playsOn) {
            ASSERT_TRUE(w.WaitFor(1, std::chrono::seconds(3)));
            EXPECT_EQ(w.Codes(), std::vector<win::WPARAM>{MCI_NOTIFY_FAILURE});
            EXPECT_EQ(Play(id, MCI_WAIT), MCIERR_WAVE_OUTPUTUNAVAILABLE);
            EXPECT_EQ(Simple(id, MCI_CLOSE), 0u);
            continue;
        }
        EXPECT_TRUE(w.notices.empty());
        EXPECT_EQ(Status(id, MCI_STATUS_MODE), static_cast<DWORD_PTR>(MCI_MODE_PLAY));
        EXPECT_GE(Status(id, MCI_STATUS_POSITION), 700u);  // on from where it was, not from the start
        ASSERT_TRUE(w.WaitFor(1, std::chrono::milliseconds(support::Slack(5000))));
        EXPECT_GE(MsSince(start), 2700);
        RunLoopFor(std::chrono::milliseconds(200));
        EXPECT_EQ(w.Codes(), std::vector<win::WPARAM>{MCI_NOTIFY_SUCCESSFUL});
        EXPECT_EQ(Status(id, MCI_STATUS_POSITION), Status(id, MCI_STATUS_LENGTH));
        EXPECT_EQ(Simple(id, MCI_CLOSE), 0u);
    }
}

// After the server ended, an open plays on the null output; a server that
// answers again is the one a later open plays to.
TEST_F(SoundOutputTest, AServerThatComesBackIsUsedByTheNextOpen) {
    TempDir dir;
    ASSERT_TRUE(support::WriteToneWav(dir.File("tone.wav"), 44100, 440.0));
    UseSystemOutput(ServiceSettings::AudioFallback::None);
    auto playShort = [&] {
        MCIDEVICEID id = 0;
        EXPECT_EQ(Open(dir.File("tone.wav"), &id), 0u);
        EXPECT_EQ(Play(id, MCI_WAIT | MCI_FROM | MCI_TO, 0, 0, 300), 0u);
        EXPECT_EQ(Simple(id, MCI_CLOSE), 0u);
    };
    {
        support::SoundServer first;
        ASSERT_TRUE(first.Running()) << first.Log();
        const support::ScopedEnvironment machine({{"PULSE_SERVER", first.Address()}});
        playShort();
        EXPECT_NE(first.Log().find("Created input"), std::string::npos) << first.Log();
    }
    // No server at that address now: the null output plays.
    playShort();
    support::SoundServer second;
    ASSERT_TRUE(second.Running()) << second.Log();
    const support::ScopedEnvironment machine({{"PULSE_SERVER", second.Address()}});
    RunLoopFor(std::chrono::milliseconds(2100));  // beyond the memory of a machine without sound
    playShort();
    EXPECT_NE(second.Log().find("Created input"), std::string::npos) << second.Log();
}

}  // namespace
