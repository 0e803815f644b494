// Recording on the waveaudio device from the named test tone: into
// memory, played back, saved as WAV; a failed save keeps the recording.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "tests/mci/MciHelpers.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/SoundServer.h"
#include "platform/win/FileWriter.h"

using namespace mcitest;
using support::TempDir;

namespace {

MCIERROR Record(MCIDEVICEID id, DWORD flags, DWORD from = 0, DWORD to = 0, DWORD_PTR callback = 0) {
    MCI_RECORD_PARMS p;
    p.dwCallback = callback;
    p.dwFrom = from;
    p.dwTo = to;
    return mciSendCommandA(id, MCI_RECORD, flags, &p);
}

MCIERROR Save(MCIDEVICEID id, const std::string& file) {
    MCI_SAVE_PARMS p;
    p.lpfilename = file.c_str();
    return mciSendCommandA(id, MCI_SAVE, MCI_SAVE_FILE | MCI_WAIT, &p);
}

using RecordTest = RealDeviceTest;

TEST_F(RecordTest, OneSecondOfTheTestToneIsSavedAsOneSecondAtItsPitch) {
    EXPECT_EQ(GetServiceSettings().RecordingInputName(), "test tone 880 Hz");
    TempDir dir;
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open("", &id, "WaveAudio"), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 0u);

    const auto start = Clock::now();
    ASSERT_EQ(Record(id, MCI_WAIT | MCI_TO, 0, 1000), 0u);
    EXPECT_GE(MsSince(start), 900);  // live input: it takes its time
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 1000u);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 1000u);
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);

    // A save that cannot be written answers an error and loses nothing.
    const std::string nowhere = dir.File("missing folder/take.wav");
    EXPECT_EQ(Save(id, nowhere), MCIERR_FILE_NOT_SAVED);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 1000u);

    const std::string file = dir.File("take one ü.wav");
    ASSERT_EQ(Save(id, file), 0u);
    support::WavData wav;
    ASSERT_TRUE(support::ReadWav(file, wav));
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.samples.size(), static_cast<std::size_t>(wav.rate));  // exactly one second
    EXPECT_NEAR(support::ToneFrequency(wav), 880.0, 5.0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);  // no leftovers

    // What was recorded plays back.
    ASSERT_EQ(SetFormat(id, MCI_FORMAT_SAMPLES), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), static_cast<DWORD_PTR>(wav.rate));
    ASSERT_EQ(SetFormat(id, MCI_FORMAT_MILLISECONDS), 0u);
    const auto playStart = Clock::now();
    ASSERT_EQ(Play(id, MCI_WAIT | MCI_FROM, 0, 0), 0u);
    EXPECT_GE(MsSince(playStart), 1000);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 1000u);
}

TEST_F(RecordTest, RecordingOverAFileKeepsTheRestAndStopEndsIt) {
    TempDir dir;
    const std::string file = dir.File("base.wav");
    ASSERT_TRUE(support::WriteToneWav(file, 44100, 220.0, 44100, 1));
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(file, &id), 0u);
    NoticeWindow w;
    ASSERT_EQ(Record(id, MCI_NOTIFY | MCI_FROM, 250, 0, w.Callback()), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_RECORD);
    ASSERT_TRUE(RunLoopUntil([&] { return Status(id, MCI_STATUS_POSITION) >= 550; }, std::chrono::seconds(3)));
    ASSERT_EQ(Simple(id, MCI_STOP), 0u);
    ASSERT_TRUE(w.WaitFor(1, std::chrono::seconds(1)));
    EXPECT_EQ(w.Codes(), std::vector<win::WPARAM>{MCI_NOTIFY_ABORTED});
    const DWORD_PTR end = Status(id, MCI_STATUS_POSITION);
    EXPECT_GE(end, 550u);
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), std::max<DWORD_PTR>(1000, end));

    const std::string out = dir.File("over.wav");
    ASSERT_EQ(Save(id, out), 0u);
    support::WavData wav;
    ASSERT_TRUE(support::ReadWav(out, wav));
    // The first quarter second is the file's 220 Hz; the recorded stretch is 880 Hz.
    support::WavData head = wav, middle = wav;
    head.samples.assign(wav.samples.begin(), wav.samples.begin() + 11025);
    middle.samples.assign(wav.samples.begin() + 11025 + 441, wav.samples.begin() + 11025 + 13230);
    EXPECT_NEAR(support::ToneFrequency(head), 220.0, 5.0);
    EXPECT_NEAR(support::ToneFrequency(middle), 880.0, 5.0);
}

// A saved file has the mode that the umask leaves of 0666, as any
// program's new file; a name that is not a regular file (a FIFO, a
// device) is refused and left as it was.
TEST_F(RecordTest, SaveWritesWithTheUmasksModeAndOnlyOverRegularFiles) {
    TempDir dir;
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open("", &id, "WaveAudio"), 0u);
    ASSERT_EQ(Record(id, MCI_WAIT | MCI_TO, 0, 100), 0u);
    const struct {
        ::mode_t umask, mode;
    } modes[] = {{022, 0644}, {002, 0664}, {077, 0600}};
    for (const auto& m : modes) {
        const ::mode_t saved = ::umask(m.umask);
        const std::string file = dir.File("take " + std::to_string(m.umask) + ".wav");
        const MCIERROR err = Save(id, file);
        ::umask(saved);
        ASSERT_EQ(err, 0u);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, m.mode) << "umask " << std::oct << m.umask;
    }

    const std::string fifo = dir.File("pipe.wav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Save(id, fifo), MCIERR_FILE_NOT_SAVED);
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(Save(id, dir.Path()), MCIERR_FILE_NOT_SAVED);
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path()));
    // Nothing else was left in the folder: three takes and the FIFO.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 4);
}

std::string ErrorText(MCIERROR code) {
    char text[4096] = "";
    mciGetErrorStringA(code, text, sizeof text);
    return text;
}

// A save replaces only a regular file, which keeps its mode; it removes
// what a save killed beside it left, and only that; and a failure says
// which it was: the folder, the name, or the disk with its free space.
TEST_F(RecordTest, ASaveKeepsTheModeRemovesLeftoversAndSaysWhyItFailed) {
    TempDir dir;
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open("", &id, "WaveAudio"), 0u);
    ASSERT_EQ(Record(id, MCI_WAIT | MCI_TO, 0, 500), 0u);

    const std::string take = dir.File("take.wav");
    { std::ofstream(take) << "old"; }
    ASSERT_EQ(::chmod(take.c_str(), 0600), 0);
    const long dead = support::DeadProcessId();
    ASSERT_GT(dead, 0);
    const std::string leftover = dir.File(win::TemporaryName("take.wav", dead, 0));
    const std::string alive = dir.File(win::TemporaryName("take.wav", ::getppid(), 0));
    const std::string notOurs = dir.File("take.wav.partial-" + std::to_string(dead) + "-0");
    for (const std::string& f : {leftover, alive, notOurs}) std::ofstream(f) << std::string(4096, 'x');
    ASSERT_EQ(Save(id, take), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(take.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_GT(st.st_size, 44100);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::exists(alive));
    EXPECT_TRUE(std::filesystem::exists(notOurs));

    // A link is not saved through, nor replaced.
    const std::string link = dir.File("link.wav");
    ASSERT_EQ(::symlink(take.c_str(), link.c_str()), 0);
    EXPECT_EQ(Save(id, link), MCIERR_FILE_NOT_SAVED);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(ErrorText(MCIERR_FILE_NOT_SAVED).find(link + " is not a regular file"), std::string::npos)
        << ErrorText(MCIERR_FILE_NOT_SAVED);
    const std::string nowhere = dir.File("no folder/take.wav");
    EXPECT_EQ(Save(id, nowhere), MCIERR_FILE_NOT_SAVED);
    EXPECT_NE(ErrorText(MCIERR_FILE_NOT_SAVED).find("the folder of " + nowhere + " does not exist"), std::string::npos)
        << ErrorText(MCIERR_FILE_NOT_SAVED);

    // A disk of 16 KiB (a mount: root only) cannot hold half a second.
    const std::string disk = dir.File("disk");
    std::filesystem::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=16k") != 0) {
        std::printf("not tried here: a full disk (no mount)\n");
        return;
    }
    const std::string onDisk = disk + "/take.wav";
    const MCIERROR full = Save(id, onDisk);
    const std::string text = ErrorText(full);
    ::umount2(disk.c_str(), MNT_DETACH);
    EXPECT_EQ(full, MCIERR_DISK_FULL);
    EXPECT_NE(text.find("the disk is full for " + onDisk + ": "), std::string::npos) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("[0-9.]+ KiB free, [0-9.]+ KiB needed"))) << text;
    EXPECT_EQ(text.find("Check that the folder exists"), std::string::npos) << text;
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 500u) << "the recording is kept";
}

// A recording plays from a private WAV of it in $TMPDIR, whose name is
// gone once the pipeline has it open: nothing is left there while it
// plays and seeks, and what a process killed there left goes.
TEST_F(RecordTest, TheRecordingPlaysFromAFileWithoutAName) {
    TempDir dir;
    const std::string tmp = dir.File("tmp");
    std::filesystem::create_directory(tmp);
    const char* saved = std::getenv("TMPDIR");
    const std::string previous = saved ? saved : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    auto entries = [&] { return std::distance(std::filesystem::directory_iterator(tmp), {}); };
    const std::string leftover = tmp + "/" + win::TemporaryName("pellax-recording.wav", support::DeadProcessId(), 0);
    std::ofstream(leftover) << "a killed player's recording";
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open("", &id, "WaveAudio"), 0u);
    ASSERT_EQ(Record(id, MCI_WAIT | MCI_TO, 0, 300), 0u);
    EXPECT_EQ(Play(id, MCI_WAIT | MCI_FROM | MCI_TO, 0, 0, 100), 0u);
    EXPECT_EQ(entries(), 0);
    ASSERT_EQ(SeekTo(id, 200), 0u);
    EXPECT_EQ(Play(id, MCI_WAIT), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 300u);
    EXPECT_EQ(entries(), 0);
    EXPECT_EQ(Simple(id, MCI_CLOSE), 0u);
    if (saved) ::setenv("TMPDIR", previous.c_str(), 1);
    else ::unsetenv("TMPDIR");
}

TEST_F(RecordTest, RecordRefusesWhatItCannotDo) {
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open("", &id, "waveaudio"), 0u);
    EXPECT_EQ(Record(id, MCI_WAIT), MCIERR_FLAGS_NOT_COMPATIBLE);  // would never end
    EXPECT_EQ(Record(id, MCI_FROM | MCI_TO, 0, 0), MCIERR_OUTOFRANGE);
    EXPECT_EQ(Record(id, MCI_FROM, 10), MCIERR_OUTOFRANGE);  // past the end of the empty medium
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
}

int ThreadCount() {
    std::error_code ec;
    int n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec); !ec && it != decltype(it)(); ++it) ++n;
    return n;
}

// The system's input is asked for on a machine that has none (neither a
// sound server nor an ALSA capture device): the record is refused at once
// with the service's text, no notice follows, nothing is left running, and
// the device goes on to play and to record from an input that is there.
TEST_F(RecordTest, WithoutAnInputDeviceARecordIsRefusedWithItsText) {
    TempDir home;
    const support::ScopedEnvironment machine(support::NoSoundDevices(home));
    TempDir dir;
    const std::string wav = dir.File("tone.wav");
    ASSERT_TRUE(support::WriteToneWav(wav, 11025, 440.0, 22050));
    ServiceSettings s = GetServiceSettings();
    s.recordingInput = ServiceSettings::RecordingInput::Default;
    SetServiceSettings(s);

    for (const std::string& element : {std::string(), wav}) {
        SCOPED_TRACE(element.empty() ? "a new recording" : "over a file");
        MCIDEVICEID id = 0;
        ASSERT_EQ(Open(element, &id, "waveaudio"), 0u);
        const DWORD_PTR length = Status(id, MCI_STATUS_LENGTH);
        // A record over a file decodes it first, whose pipeline's worker
        // threads linger idle for a while: threads are counted on the new
        // recording, where nothing but the capture may start one (the idle
        // ones of earlier tests may end meanwhile).
        // A sanitizer's runtime starts a helper thread of its own with the
        // process's first thread: that one is started before the count.
        std::thread([] {}).join();
        const int threads = ThreadCount();
        for (int attempt = 0; attempt < 2; ++attempt) {
            NoticeWindow notices;
            const auto start = Clock::now();
            const MCIERROR err = Record(id, MCI_NOTIFY | MCI_FROM | MCI_TO, 0, 400, notices.Callback());
            EXPECT_LT(MsSince(start), 2000) << "refused at once";
            ASSERT_EQ(err, MCIERR_WAVE_INPUTUNAVAILABLE);
            char text[128] = {};
            ASSERT_NE(mciGetErrorStringA(err, text, sizeof text), 0);
            EXPECT_STREQ(text, "No sound input is available for recording.");
            EXPECT_FALSE(notices.WaitFor(1, std::chrono::milliseconds(300))) << "a refused command has no notice";
            EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
            EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), length);
            if (element.empty()) {
                EXPECT_LE(ThreadCount(), threads) << "no capture left running";
            }
        }

        EXPECT_EQ(Play(id, MCI_WAIT | MCI_FROM, 0, 0), 0u);
        EXPECT_EQ(Status(id, MCI_STATUS_POSITION), length);
        s.recordingInput = ServiceSettings::RecordingInput::TestTone;
        SetServiceSettings(s);
        EXPECT_EQ(Record(id, MCI_WAIT | MCI_FROM | MCI_TO, 0, 200), 0u);
        EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), std::max<DWORD_PTR>(length, 200));
        EXPECT_EQ(Simple(id, MCI_CLOSE), 0u);
        s.recordingInput = ServiceSettings::RecordingInput::Default;
        SetServiceSettings(s);
    }
}

// With a sound server that answers, its default source (here the monitor
// of its null sink, which hears silence) is the system's input.
TEST_F(RecordTest, TheSoundServersInputRecords) {
    support::SoundServer server;
    ASSERT_TRUE(server.Running()) << server.Log();
    const support::ScopedEnvironment machine({{"PULSE_SERVER", server.Address()}});
    ServiceSettings s = GetServiceSettings();
    s.recordingInput = ServiceSettings::RecordingInput::Default;
    SetServiceSettings(s);
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open("", &id, "waveaudio"), 0u);
    const auto start = Clock::now();
    ASSERT_EQ(Record(id, MCI_WAIT | MCI_FROM | MCI_TO, 0, 300), 0u);
    EXPECT_GE(MsSince(start), 250);  // a live input
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 300u);
    EXPECT_NE(server.Log().find("Created output"), std::string::npos) << server.Log();
}

}  // namespace
