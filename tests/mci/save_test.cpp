// Saving an opened file as WAV: the audio goes from the decoder to the new
// file in bounded memory on the saver's thread, sample for sample as
// another decoder gives it; the device reads not ready meanwhile; a stop
// or a close during the save leave the target as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/mci/MciHelpers.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/Timing.h"

using namespace mcitest;
using support::TempDir;

namespace {

// An hour of a 440 Hz sine, mono at 22.05 kHz, as FLAC made by ffmpeg: a
// few MB that decode to 159 MB.
constexpr std::int64_t kHourFrames = 3600ll * 22050;

std::string HourOfFlac() {
    return support::MadeOnce("hour-sine.flac", "ffmpeg -nostdin -v error -y -f lavfi -i "
                               "sine=frequency=440:sample_rate=22050:duration=3600 -ac 1 -c:a flac {out}");
}

// Peak resident memory of this process in KB since the last reset.
long PeakKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}
long ResidentKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}
// Starts the peak over from what is resident now.
bool ResetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.close();
    return static_cast<bool>(out);
}

MCIERROR Save(MCIDEVICEID id, const std::string& file, DWORD flags, DWORD_PTR callback = 0) {
    MCI_SAVE_PARMS p;
    p.dwCallback = callback;
    p.lpfilename = file.c_str();
    return mciSendCommandA(id, MCI_SAVE, MCI_SAVE_FILE | flags, &p);
}

// Files in `dir` other than `keep`: what a cancelled save must not leave.
std::vector<std::string> Others(const std::string& dir, const std::vector<std::string>& keep) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (std::find(keep.begin(), keep.end(), name) == keep.end()) out.push_back(name);
    }
    return out;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using SaveTest = RealDeviceTest;

TEST_F(SaveTest, AnHourOfFlacIsSavedInBoundedMemoryAsFfmpegDecodesIt) {
    const std::string flac = HourOfFlac();
    ASSERT_FALSE(flac.empty());
    TempDir dir;
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(flac, &id, "WaveAudio"), 0u);
    ASSERT_EQ(SetFormat(id, MCI_FORMAT_SAMPLES), 0u);
    ASSERT_EQ(Status(id, MCI_STATUS_LENGTH), static_cast<DWORD_PTR>(kHourFrames));

    const std::string out = dir.File("hour.wav");
    ASSERT_TRUE(ResetPeak());
    const long before = ResidentKb();
    ASSERT_LE(PeakKb(), before + 1024) << "the peak did not start over";
    ASSERT_EQ(Save(id, out, MCI_WAIT), 0u);
    const long grew = PeakKb() - before;
    // The whole would be 159 MB; the saver holds a chunk and the decoder's
    // few buffers.
    if (!support::kSanitizedBuild) EXPECT_LT(grew, 32 * 1024) << "peak grew by " << grew << " KB";
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(Simple(id, MCI_CLOSE), 0u);

    ASSERT_EQ(std::filesystem::file_size(out), static_cast<std::uintmax_t>(44 + kHourFrames * 2));
    {
        // The header's sizes are those of the whole, not of what came first.
        std::ifstream in(out, std::ios::binary);
        unsigned char h[44] = {};
        in.read(reinterpret_cast<char*>(h), sizeof h);
        const auto u32 = [&](int at) { return h[at] | h[at + 1] << 8 | h[at + 2] << 16 | std::uint32_t(h[at + 3]) << 24; };
        EXPECT_EQ(std::string(reinterpret_cast<char*>(h), 4), "RIFF");
        EXPECT_EQ(u32(4), static_cast<std::uint32_t>(36 + kHourFrames * 2));
        EXPECT_EQ(h[22], 1);  // channels
        EXPECT_EQ(u32(24), 22050u);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(h) + 36, 4), "data");
        EXPECT_EQ(u32(40), static_cast<std::uint32_t>(kHourFrames * 2));
    }
    // Sample for sample what ffmpeg decodes of the FLAC.
    const std::string reference = dir.File("ffmpeg.raw");
    ASSERT_TRUE(support::RunTool("ffmpeg -nostdin -v error -y -i " + support::ShellQuote(flac) +
                                 " -f s16le -c:a pcm_s16le " + support::ShellQuote(reference)));
    std::string cmp;
    EXPECT_TRUE(support::RunTool("tail -c +45 " + support::ShellQuote(out) + " | cmp - " + support::ShellQuote(reference),
                                 &cmp))
        << cmp;
    // And ffprobe reads the saved file as an hour.
    std::string samples;
    ASSERT_TRUE(support::RunTool("ffprobe -v error -select_streams a:0 -show_entries stream=duration_ts -of csv=p=0 " +
                                     support::ShellQuote(out),
                                 &samples));
    EXPECT_EQ(std::stoll(samples), kHourFrames);
}

TEST_F(SaveTest, ANotifyingSaveStopsThePlayWorksNotReadyAndIsNotifiedAtItsEnd) {
    const std::string flac = HourOfFlac();
    ASSERT_FALSE(flac.empty());
    TempDir dir;
    const std::string out = dir.File("hour.wav");
    std::ofstream(out) << "the old take";
    ::chmod(out.c_str(), 0640);
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(flac, &id, "WaveAudio"), 0u);
    NoticeWindow window;
    // A play going on stops for the save, its notice superseded by the save's.
    ASSERT_EQ(Play(id, MCI_NOTIFY, window.Callback()), 0u);
    ASSERT_EQ(Save(id, out, MCI_NOTIFY, window.Callback()), 0u);
    // An hour of audio is not written by the time the call returns.
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_NOT_READY);
    EXPECT_EQ(ReadAll(out), "the old take");
    ASSERT_TRUE(window.WaitFor(2, std::chrono::minutes(5)));
    EXPECT_EQ(window.Codes(), (std::vector<win::WPARAM>{MCI_NOTIFY_SUPERSEDED, MCI_NOTIFY_SUCCESSFUL}));
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(std::filesystem::file_size(out), static_cast<std::uintmax_t>(44 + kHourFrames * 2));
    // The replaced file keeps its mode.
    EXPECT_EQ(std::filesystem::status(out).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0640));
    EXPECT_EQ(Others(dir.Path(), {"hour.wav"}), std::vector<std::string>{});
}

// A command that takes the device over, and a close, end the save at once:
// the target is as it was, nothing is left beside it, the notice is aborted.
TEST_F(SaveTest, AStopOrACloseDuringTheSaveLeavesTheTargetAsItWas) {
    const std::string flac = HourOfFlac();
    ASSERT_FALSE(flac.empty());
    struct Case {
        const char* what;
        UINT command;
    };
    for (const Case c : {Case{"stop", MCI_STOP}, Case{"play", MCI_PLAY}, Case{"close", MCI_CLOSE}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string out = dir.File("take.wav");
        std::ofstream(out) << "the old take";
        MCIDEVICEID id = 0;
        ASSERT_EQ(Open(flac, &id, "WaveAudio"), 0u);
        NoticeWindow window;
        ASSERT_EQ(Save(id, out, MCI_NOTIFY, window.Callback()), 0u);
        // Under way: part of it written.
        ASSERT_TRUE(RunLoopUntil([&] { return Others(dir.Path(), {"take.wav"}).size() == 1; }, std::chrono::seconds(30)));
        ASSERT_EQ(Simple(id, c.command, 0), 0u);
        ASSERT_TRUE(window.WaitFor(1, std::chrono::seconds(30)));
        EXPECT_EQ(window.notices.front().code, static_cast<win::WPARAM>(MCI_NOTIFY_ABORTED));
        EXPECT_EQ(ReadAll(out), "the old take");
        EXPECT_EQ(Others(dir.Path(), {"take.wav"}), std::vector<std::string>{});
        if (c.command != MCI_CLOSE) {
            EXPECT_NE(Status(id, MCI_STATUS_MODE), MCI_MODE_NOT_READY);
            EXPECT_EQ(Simple(id, MCI_CLOSE), 0u);
        }
    }
}

// A file whose decoder fails part way is not saved: the error of the
// decode, the target untouched.
TEST_F(SaveTest, AFileCutShortIsNotSavedShort) {
    const std::string flac = HourOfFlac();
    ASSERT_FALSE(flac.empty());
    TempDir dir;
    const std::string cut = dir.File("cut.flac");
    std::filesystem::copy_file(flac, cut);
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(cut, &id, "WaveAudio"), 0u);
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
    const std::string out = dir.File("take.wav");
    EXPECT_NE(Save(id, out, MCI_WAIT), 0u);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(Others(dir.Path(), {"cut.flac"}), std::vector<std::string>{});
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
}

}  // namespace
