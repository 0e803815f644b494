// Files as other programs make them: a corpus of short clips written by
// ffmpeg at test time, one per container and codec that auto-select knows,
// and the files whose name says nothing (no extension, a wrong one).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <tuple>

#include "platform/mci/Service.h"
#include "platform/win/Gdi.h"
#include "tests/mci/CdMedia.h"
#include "tests/mci/MciHelpers.h"
#include "tests/mci/SequencerMedia.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/Timing.h"

using namespace mcitest;

namespace {

// Sources: a second of a tone; 25 frames at 25 per second whose grey level
// tells their number (16 + 8 x frame, limited range); tones of an odd
// number of samples, for WAVE data chunks of an odd size.
constexpr const char* kTone = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1";
constexpr const char* kPicture = "-f lavfi -i color=c=black:s=64x48:r=25:d=1,geq=lum=16+8*N:cb=128:cr=128";
// Three seconds of a busy test picture (so that a quarter of its bytes
// holds some of its frames) with the numbering grey in its top left corner.
constexpr const char* kBusyPicture3s =
    "-f lavfi -i testsrc2=s=160x120:r=25:d=3,format=yuv420p,"
    "geq=lum='if(lt(X\\,16)*lt(Y\\,16)\\,16+8*N\\,p(X\\,Y))':cb='if(lt(X\\,8)*lt(Y\\,8)\\,128\\,p(X\\,Y))'"
    ":cr='if(lt(X\\,8)*lt(Y\\,8)\\,128\\,p(X\\,Y))'";
constexpr const char* kLargePicture = "-f lavfi -i color=c=black:s=128x96:r=25:d=1,geq=lum=16+8*N:cb=128:cr=128";
constexpr const char* kOddTone22k = "-f lavfi -i sine=frequency=440:sample_rate=22050:duration=2 -af atrim=end_sample=22051";
constexpr const char* kOddTone44k = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 -af atrim=end_sample=51841";
// Long tones for MPEG audio, whose headers' errors grow with the length.
constexpr const char* kTone30s = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=30";
constexpr const char* kTone3min = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=191.54";
constexpr int kFps = 25;
// The division leaves no remainder at 25 frames per second; at 30 it would cut off a third of a
// millisecond.
constexpr int kFrameMs = 1000 / kFps;

enum class Source { Tone, Picture, PictureWithTone, LargePicture, OddTone22k, OddTone44k, Tone30s, Tone3min, BusyPicture3s };

struct Clip {
    const char* name;     // the file's name: its extension picks the device
    Source source;
    const char* encoding;  // ffmpeg's options for the output
    const char* type;     // the device auto-select gives it
    // The file as a download stopped at a quarter leaves it: its first
    // quarter of bytes. Its length is what can be played of that.
    bool cut = false;
};

const Clip kCorpus[] = {
    {"tone.wav", Source::Tone, "", "waveaudio"},
    {"8-bit mono odd.wav", Source::OddTone22k, "-c:a pcm_u8", "waveaudio"},
    {"24-bit odd.wav", Source::OddTone44k, "-c:a pcm_s24le", "waveaudio"},
    {"24-bit 5.1.wav", Source::Tone, "-ac 6 -c:a pcm_s24le", "waveaudio"},
    {"float.wav", Source::Tone, "-c:a pcm_f32le", "waveaudio"},
    {"double.wav", Source::Tone, "-c:a pcm_f64le", "waveaudio"},
    {"mu-law.wav", Source::Tone, "-ar 8000 -c:a pcm_mulaw", "waveaudio"},
    {"a-law.wav", Source::Tone, "-ar 8000 -c:a pcm_alaw", "waveaudio"},
    {"ima adpcm.wav", Source::Tone, "-ar 22050 -c:a adpcm_ima_wav", "waveaudio"},
    {"ms adpcm.wav", Source::Tone, "-ar 22050 -c:a adpcm_ms", "waveaudio"},
    {"cut 8-bit mono odd.wav", Source::OddTone22k, "-c:a pcm_u8", "waveaudio", true},
    {"cut 24-bit odd.wav", Source::OddTone44k, "-c:a pcm_s24le", "waveaudio", true},
    {"cut float.wav", Source::Tone, "-c:a pcm_f32le", "waveaudio", true},
    {"cut mu-law.wav", Source::Tone, "-ar 8000 -c:a pcm_mulaw", "waveaudio", true},
    {"cut a-law.wav", Source::Tone, "-ar 8000 -c:a pcm_alaw", "waveaudio", true},
    {"cut ima adpcm.wav", Source::Tone, "-ar 22050 -c:a adpcm_ima_wav", "waveaudio", true},
    {"cut ms adpcm.wav", Source::Tone, "-ar 22050 -c:a adpcm_ms", "waveaudio", true},
    {"tone.flac", Source::Tone, "", "waveaudio"},
    {"vorbis.ogg", Source::Tone, "-c:a libvorbis", "waveaudio"},
    {"flac in ogg.oga", Source::Tone, "-c:a flac -f ogg", "waveaudio"},
    {"tone.opus", Source::Tone, "-c:a libopus", "waveaudio"},
    {"vbr without xing.mp3", Source::Tone, "-c:a libmp3lame -q:a 4 -write_xing 0", "waveaudio"},
    {"cbr with lame tag 3 min.mp3", Source::Tone3min, "-c:a libmp3lame -b:a 128k", "waveaudio"},
    {"vbr with lame tag 30 s.mp3", Source::Tone30s, "-c:a libmp3lame -q:a 4", "waveaudio"},
    {"cbr without xing 30 s.mp3", Source::Tone30s, "-c:a libmp3lame -b:a 128k -write_xing 0", "waveaudio"},
    {"vbr without xing 30 s.mp3", Source::Tone30s, "-c:a libmp3lame -q:a 4 -write_xing 0", "waveaudio"},
    {"cut cbr with lame tag 3 min.mp3", Source::Tone3min, "-c:a libmp3lame -b:a 128k", "waveaudio", true},
    {"cut vbr with lame tag 30 s.mp3", Source::Tone30s, "-c:a libmp3lame -q:a 4", "waveaudio", true},
    {"cut cbr without xing 30 s.mp3", Source::Tone30s, "-c:a libmp3lame -b:a 128k -write_xing 0", "waveaudio", true},
    {"cut vbr without xing 30 s.mp3", Source::Tone30s, "-c:a libmp3lame -q:a 4 -write_xing 0", "waveaudio", true},
    {"aac 30 s.m4a", Source::Tone30s, "-c:a aac", "waveaudio"},
    {"aac audio only.mp4", Source::Tone, "-c:a aac", "digitalvideo"},
    {"cut aac faststart 30 s.m4a", Source::Tone30s, "-c:a aac -movflags +faststart", "waveaudio", true},
    {"cut aac faststart 30 s.mp4", Source::Tone30s, "-c:a aac -movflags +faststart", "digitalvideo", true},
    {"cut opus 30 s.opus", Source::Tone30s, "-c:a libopus", "waveaudio", true},
    {"cut vorbis 30 s.ogg", Source::Tone30s, "-c:a libvorbis", "waveaudio", true},
    {"tone.m4a", Source::Tone, "-c:a aac", "waveaudio"},
    {"adts.aac", Source::Tone, "-c:a aac -f adts", "waveaudio"},
    {"tone.aif", Source::Tone, "-f aiff", "waveaudio"},
    {"tone.aiff", Source::Tone, "-f aiff", "waveaudio"},
    {"tone.aifc", Source::Tone, "-c:a pcm_s16be -f aiff", "waveaudio"},
    {"tone.au", Source::Tone, "-f au", "waveaudio"},
    {"tone.snd", Source::Tone, "-f au", "waveaudio"},
    {"audio only.mka", Source::Tone, "-c:a libvorbis -f matroska", "waveaudio"},
    {"opus.weba", Source::Tone, "-c:a libopus -f webm", "waveaudio"},
    {"tone.wv", Source::Tone, "-c:a wavpack -f wv", "waveaudio"},
    {"mjpeg.avi", Source::Picture, "-c:v mjpeg -q:v 2", "avivideo"},
    {"program stream.mpg", Source::PictureWithTone, "-c:v mpeg1video -q:v 2 -c:a mp2 -f mpeg", "digitalvideo"},
    {"mpeg2 program stream.mpeg", Source::Picture, "-c:v mpeg2video -q:v 2 -f mpeg", "digitalvideo"},
    {"elementary.m1v", Source::Picture, "-c:v mpeg1video -q:v 2 -f mpeg1video", "digitalvideo"},
    {"elementary.m2v", Source::Picture, "-c:v mpeg2video -q:v 2 -f mpeg2video", "digitalvideo"},
    {"dvd.vob", Source::PictureWithTone, "-c:v mpeg2video -q:v 2 -c:a mp2 -f vob", "digitalvideo"},
    {"broadcast at 10 s.ts", Source::PictureWithTone,
     "-c:v mpeg2video -q:v 2 -c:a mp2 -f mpegts -output_ts_offset 10", "digitalvideo"},
    {"h264.m2ts", Source::Picture, "-c:v libx264 -pix_fmt yuv420p -f mpegts -mpegts_m2ts_mode 1", "digitalvideo"},
    {"camera.mts", Source::Picture, "-c:v mpeg2video -q:v 2 -f mpegts -mpegts_m2ts_mode 1", "digitalvideo"},
    {"h264.mp4", Source::PictureWithTone, "-c:v libx264 -pix_fmt yuv420p -c:a aac", "digitalvideo"},
    {"h264.m4v", Source::Picture, "-c:v libx264 -pix_fmt yuv420p -f mp4", "digitalvideo"},
    {"mjpeg.mov", Source::Picture, "-c:v mjpeg -q:v 2 -f mov", "digitalvideo"},
    {"h264.qt", Source::Picture, "-c:v libx264 -pix_fmt yuv420p -f mov", "digitalvideo"},
    {"h264.mkv", Source::PictureWithTone, "-c:v libx264 -pix_fmt yuv420p -c:a libvorbis", "digitalvideo"},
    {"vp8.webm", Source::PictureWithTone, "-c:v libvpx -b:v 1M -c:a libopus", "digitalvideo"},
    {"theora.ogv", Source::PictureWithTone, "-c:v libtheora -q:v 9 -c:a libvorbis", "digitalvideo"},
    {"h263.3gp", Source::LargePicture, "-c:v h263 -q:v 2 -f 3gp", "digitalvideo"},
    {"flash.flv", Source::Picture, "-c:v flv1 -q:v 2", "digitalvideo"},
    {"wmv2.wmv", Source::Picture, "-c:v wmv2 -q:v 2 -f asf", "digitalvideo"},
    {"msmpeg4.asf", Source::Picture, "-c:v msmpeg4 -q:v 2 -f asf", "digitalvideo"},
    {"mpeg2.mxf", Source::Picture, "-c:v mpeg2video -q:v 2 -f mxf", "digitalvideo"},
    {"raw.y4m", Source::Picture, "-f yuv4mpegpipe", "digitalvideo"},
    {"cut mjpeg.avi", Source::BusyPicture3s, "-c:v mjpeg -q:v 2", "avivideo", true},
    {"cut h264.mkv", Source::BusyPicture3s, "-c:v libx264 -pix_fmt yuv420p", "digitalvideo", true},
    {"cut h264 faststart.mp4", Source::BusyPicture3s, "-c:v libx264 -pix_fmt yuv420p -movflags +faststart",
     "digitalvideo", true},
};

bool IsVideo(Source s) {
    return s == Source::Picture || s == Source::PictureWithTone || s == Source::LargePicture ||
           s == Source::BusyPicture3s;
}

// The clip, made once for every test that asks (see support::MadeOnce);
// its path, or "" when ffmpeg failed.
std::string MakeClip(const Clip& clip) {
    std::string inputs;
    switch (clip.source) {
    case Source::Tone: inputs = kTone; break;
    case Source::Picture: inputs = kPicture; break;
    case Source::PictureWithTone: inputs = std::string(kPicture) + " " + kTone; break;
    case Source::LargePicture: inputs = kLargePicture; break;
    case Source::OddTone22k: inputs = kOddTone22k; break;
    case Source::OddTone44k: inputs = kOddTone44k; break;
    case Source::Tone30s: inputs = kTone30s; break;
    case Source::Tone3min: inputs = kTone3min; break;
    case Source::BusyPicture3s: inputs = kBusyPicture3s; break;
    }
    std::string output;
    std::string whole = clip.name;
    if (clip.cut) whole = "whole " + whole.substr(whole.find(' ') + 1);
    const std::string path = support::MadeOnce(
        whole, "ffmpeg -nostdin -v error -y " + inputs + " " + clip.encoding + " {out}", &output);
    if (path.empty() || !clip.cut) {
        if (path.empty()) ADD_FAILURE() << output;
        return path;
    }
    const std::string source = support::ShellQuote(path);
    const std::string cut = support::MadeOnce(
        clip.name, "head -c $(( $(stat -c %s " + source + ") / 4 )) " + source + " > {out}", &output);
    if (cut.empty()) ADD_FAILURE() << output;
    return cut;
}

// Asks the open device itself, so that the tests compare what was really opened with what the name
// or the content promised.
DWORD DeviceTypeOf(MCIDEVICEID id) {
    MCI_GETDEVCAPS_PARMS p;
    p.dwItem = MCI_GETDEVCAPS_DEVICE_TYPE;
    EXPECT_EQ(mciSendCommandA(id, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, &p), 0u);
    return p.dwReturn;
}

// Both "avivideo" and "digitalvideo" end in the last line, since the two report the same device
// type. Telling them apart is left to the comparison of the type names.
DWORD DeviceTypeCode(const std::string& type) {
    if (type == "waveaudio") return MCI_DEVTYPE_WAVEFORM_AUDIO;
    if (type == "sequencer") return MCI_DEVTYPE_SEQUENCER;
    if (type == "cdaudio") return MCI_DEVTYPE_CD_AUDIO;
    return MCI_DEVTYPE_DIGITAL_VIDEO;
}

class CorpusTest : public RealDeviceTest, public ::testing::WithParamInterface<Clip> {
protected:
    // GoogleTest builds a new fixture for each test, so each has its own directory and makes its
    // clip anew.
    support::TempDir dir_;
};

TEST_P(CorpusTest, OpensByItsNameAlone) {
    const Clip& clip = GetParam();
    const std::string path = MakeClip(clip);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(DeviceTypeForElement(path), clip.type);
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(path, &id), 0u);
    EXPECT_EQ(DeviceTypeOf(id), DeviceTypeCode(clip.type));
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
}

std::string ClipName(const ::testing::TestParamInfo<Clip>& info) {
    // GoogleTest accepts only letters, digits and underscores here: "tone.wav" becomes "tone_wav".
    // The cast is needed because isalnum is undefined for negative char values.
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// What another decoder says of a clip: video, the frames ffprobe counts,
// at their rate; audio, the sample frames ffmpeg decodes (after the
// encoder's delay and padding, where the stream tells them), at the
// stream's rate.
struct Probed {
    double lengthMs = -1;
    int frames = 0;
    std::int64_t samples = -1;
    int rate = 0;
};

Probed Probe(const std::string& path, bool video) {
    Probed p;
    std::string out;
    const std::string file = support::ShellQuote(path);
    if (video) {
        if (!support::RunTool("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                              "stream=nb_read_frames -of csv=p=0 " + file, &out))
            return p;
        p.frames = std::atoi(out.c_str());
        p.lengthMs = p.frames * 1000.0 / kFps;
        return p;
    }
    if (!support::RunTool("ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate -of csv=p=0 " + file,
                          &out))
        return p;
    p.rate = std::atoi(out.c_str());
    out.clear();
    // A file cut short ends in a broken frame, which ffmpeg reports and
    // leaves out: its status says nothing then, the count does.
    support::RunTool("ffmpeg -nostdin -v quiet -i " + file + " -map 0:a:0 -ac 1 -c:a pcm_s16le -f s16le - | wc -c", &out);
    p.samples = std::atoll(out.c_str()) / 2;
    // ffmpeg 5.1 decodes the padding of an MP4's last AAC frame that its
    // edit list leaves out: there the list's duration, which ffprobe
    // reads, is the truth, where the file holds all it declares.
    const std::string_view name(path);
    if (name.ends_with(".m4a") || name.ends_with(".mp4")) {
        out.clear();
        if (support::RunTool("ffprobe -v error -select_streams a:0 -show_entries stream=duration_ts -of csv=p=0 " + file,
                             &out) &&
            std::atoll(out.c_str()) > 0)
            p.samples = std::min<std::int64_t>(p.samples, std::atoll(out.c_str()));
    }
    if (p.rate > 0 && p.samples > 0) p.lengthMs = static_cast<double>(p.samples) * 1000.0 / p.rate;
    return p;
}

// The frame that a window pixel shows, from its grey level.
int FrameOfGrey(win::COLORREF c) {
    // Limited range: luma 16 + 8 n is (8 n) x 255 / 219 in full range.
    return static_cast<int>(std::lround(win::GetGValue(c) * 219.0 / 255.0 / 8.0));
}

// A window that the video draws into.
class Screen {
public:
    // The window is created and updated before its handle is given to a device.
    Screen() {
        win::CreateParams cp;
        cp.width = 160;
        cp.height = 120;
        hwnd = win::CreateWindowEx(cp);
        win::UpdateWindow(hwnd);
    }
    // In the play test this runs while the device is still open, so the waiting play that follows
    // has no test window left.
    ~Screen() { win::DestroyWindow(hwnd); }
    // The surface is fetched anew on each call, so a call after a seek reads what is in the window
    // then.
    win::COLORREF At(int x, int y) const { return win::ColorFromPixel(win::GetWindowSurface(hwnd)->At(x, y)); }
    win::HWND hwnd;
};

// Shows the video of device `id` in `screen`, counted in frames.
MCIERROR ShowIn(MCIDEVICEID id, const Screen& screen) {
    MCI_ANIM_WINDOW_PARMS w;
    w.hWnd = screen.hwnd;
    if (const MCIERROR err = mciSendCommandA(id, MCI_WINDOW, MCI_ANIM_WINDOW_HWND | MCI_WAIT, &w)) return err;
    return SetFormat(id, MCI_FORMAT_FRAMES);
}

TEST_P(CorpusTest, PlaysWholeFromItsFirstFrameToItsRealEnd) {
    const Clip& clip = GetParam();
    const bool video = IsVideo(clip.source);
    const std::string path = MakeClip(clip);
    ASSERT_FALSE(path.empty());
    const Probed probed = Probe(path, video);
    ASSERT_GT(probed.lengthMs, 0) << "ffprobe";
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(path, &id), 0u);
    ASSERT_EQ(SetFormat(id, MCI_FORMAT_MILLISECONDS), 0u);
    const auto length = static_cast<std::int64_t>(Status(id, MCI_STATUS_LENGTH));
    // A frame, or 10 ms of sound; a file cut short ends in a broken codec
    // frame that decoders may or may not make something of (one MP3 frame
    // is 26 ms).
    const double tolerance = video ? kFrameMs : clip.cut ? 27 : 10;
    EXPECT_NEAR(static_cast<double>(length), probed.lengthMs, tolerance);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 0u);
    if (std::string_view(clip.type) == "waveaudio") {
        // A WAVE file's samples are counted, every one.
        const bool wave = std::string_view(clip.name).ends_with(".wav");
        ASSERT_EQ(SetFormat(id, MCI_FORMAT_SAMPLES), 0u);
        EXPECT_NEAR(static_cast<double>(Status(id, MCI_STATUS_LENGTH)), static_cast<double>(probed.samples),
                    wave ? 0 : tolerance * probed.rate / 1000);
        ASSERT_EQ(SetFormat(id, MCI_FORMAT_MILLISECONDS), 0u);
    }

    // The last frame: ffprobe's; of a file cut short, whose last frame is
    // cut too, the device's, which may keep or drop that frame where
    // ffprobe does the other.
    int last = probed.frames - 1;
    if (video) {
        // Frames are counted from the first picture.
        ASSERT_EQ(SetFormat(id, MCI_FORMAT_FRAMES), 0u);
        const auto frames = static_cast<int>(Status(id, MCI_STATUS_LENGTH));
        EXPECT_NEAR(frames, probed.frames, 1);
        if (clip.cut) last = frames - 1;
        ASSERT_EQ(SetFormat(id, MCI_FORMAT_MILLISECONDS), 0u);
    }
    if (video) {
        Screen screen;
        ASSERT_EQ(ShowIn(id, screen), 0u);
        // The first picture is frame 0, and the last can be sought and shown.
        ASSERT_EQ(SeekTo(id, 0), 0u);
        EXPECT_EQ(FrameOfGrey(screen.At(8, 8)), 0);
        ASSERT_EQ(SeekTo(id, static_cast<DWORD>(last)), 0u);
        EXPECT_EQ(Status(id, MCI_STATUS_POSITION), static_cast<DWORD_PTR>(last));
        EXPECT_EQ(FrameOfGrey(screen.At(8, 8)), last);
        // ... and stepped to.
        ASSERT_EQ(SeekTo(id, static_cast<DWORD>(last - 2)), 0u);
        MCI_ANIM_STEP_PARMS step;
        step.dwFrames = 5;
        ASSERT_EQ(mciSendCommandA(id, MCI_STEP, MCI_ANIM_STEP_FRAMES | MCI_WAIT, &step), 0u);
        EXPECT_EQ(Status(id, MCI_STATUS_POSITION), static_cast<DWORD_PTR>(last));
        EXPECT_EQ(FrameOfGrey(screen.At(8, 8)), last);
        ASSERT_EQ(SetFormat(id, MCI_FORMAT_MILLISECONDS), 0u);
    }

    // A waiting play from 0 takes the whole length, ends at it, and tells
    // once; of a long clip, the play of its last two seconds does.
    NoticeWindow notices;
    const std::int64_t from = length > 5000 ? length - 2000 : 0;
    const auto start = Clock::now();
    ASSERT_EQ(Play(id, MCI_FROM | MCI_WAIT | MCI_NOTIFY, notices.Callback(), static_cast<DWORD>(from)), 0u);
    const auto elapsed = MsSince(start);
    // After a seek the decoder may drop the one codec frame it needed to
    // start from (AAC's first frame decodes to nothing): the play is short
    // by up to a frame of the sound.
    EXPECT_GE(elapsed, length - from - static_cast<std::int64_t>(tolerance) - (from > 0 ? 27 : 0));
    EXPECT_LT(elapsed, length - from + support::Slack(1000));
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), static_cast<DWORD_PTR>(length));
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
    RunLoopFor(std::chrono::milliseconds(150));
    EXPECT_EQ(notices.Codes(), std::vector<win::WPARAM>{MCI_NOTIFY_SUCCESSFUL});
    std::ostringstream row;
    row << clip.name << ": length " << length << " ms (ffprobe " << probed.lengthMs << "), play " << elapsed << " ms";
    RecordProperty("row", row.str());
    std::printf("corpus: %s\n", row.str().c_str());
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusTest, ::testing::ValuesIn(kCorpus), ClipName);

// Names that say nothing: the file's content picks the device.
class ContentTest : public RealDeviceTest {
protected:
    // `clip` made under `name` instead of its own.
    std::string MakeAs(const Clip& clip, const char* name) {
        const std::string path = MakeClip(clip);
        if (path.empty()) return {};
        const std::string renamed = dir_.File(name);
        std::filesystem::copy_file(path, renamed);
        return renamed;
    }
    support::TempDir dir_;
};

// The reference points into the static table and stays valid. An unknown name throws, so a
// misspelt one ends the test instead of picking another clip.
const Clip& Find(const char* name) {
    for (const Clip& c : kCorpus)
        if (std::string(c.name) == name) return c;
    throw std::logic_error(name);
}

TEST_F(ContentTest, AFileWithoutAKnownExtensionOpensAsWhatItHolds) {
    const struct {
        const char* clip;
        const char* as;
    } cases[] = {
        {"h264.mp4", "clip"},                   // no extension
        {"audio only.mka", "song"},             // Matroska without video: audio
        {"program stream.mpg", "recording.1"},  // an extension that means nothing
        {"vbr without xing.mp3", "track.dat"},  // a wrong extension
        {"theora.ogv", "movie.bin"},
        {"vorbis.ogg", "sound"},
        {"mjpeg.avi", "capture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.as);
        const Clip& clip = Find(c.clip);
        const std::string path = MakeAs(clip, c.as);
        ASSERT_FALSE(path.empty());
        // The two lookups differ: the name must give nothing, and only the content gives the type.
        // Open is then expected to fall back on the content.
        EXPECT_EQ(DeviceTypeForElement(path), "");
        EXPECT_EQ(DeviceTypeForFile(path), clip.type);
        MCIDEVICEID id = 0;
        ASSERT_EQ(Open(path, &id), 0u);
        EXPECT_EQ(DeviceTypeOf(id), DeviceTypeCode(clip.type));
        // The device is closed before the next case opens its own.
        EXPECT_EQ(Simple(id, MCI_CLOSE), 0u);
    }
}

TEST_F(ContentTest, AMidiFileAndACueSheetAreKnownByTheirHeaders) {
    const seqtest::Song song = seqtest::MakeSong(96, {{4, 500000}});
    const std::string midi = dir_.File("song");
    ASSERT_TRUE(seqtest::WriteBytes(midi, song.bytes));
    const std::string rmi = dir_.File("song.riff");
    // The same song in its RMI form, under an extension that is not the usual one for it, must be
    // recognised too.
    ASSERT_TRUE(seqtest::WriteBytes(rmi, seqtest::AsRmi(song.bytes)));
    const std::string sheet = cdtest::WriteDiscImage(dir_, cdtest::Layout::WavePerTrack);
    ASSERT_FALSE(sheet.empty());
    const std::string bareSheet = dir_.File("disc");
    // The copy stays in the directory of the original, so file names relative to the sheet still
    // lead to the same files.
    std::filesystem::copy_file(sheet, bareSheet);

    EXPECT_EQ(DeviceTypeForFile(midi), "sequencer");
    EXPECT_EQ(DeviceTypeForFile(rmi), "sequencer");
    EXPECT_EQ(DeviceTypeForFile(bareSheet), "cdaudio");
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(bareSheet, &id), 0u);
    EXPECT_EQ(DeviceTypeOf(id), MCI_DEVTYPE_CD_AUDIO);
    // Recognising the header is not enough: the track count shows that the sheet was read as a
    // disc.
    EXPECT_EQ(Status(id, MCI_STATUS_NUMBER_OF_TRACKS), static_cast<DWORD_PTR>(cdtest::kTracks));
}

TEST_F(ContentTest, EveryKindOfDeviceAnswersTheSharedChecksAlike) {
    const std::string wav = MakeClip(Find("tone.wav"));
    const std::string avi = MakeClip(Find("mjpeg.avi"));
    const std::string midi = dir_.File("song.mid");
    ASSERT_TRUE(seqtest::WriteBytes(midi, seqtest::MakeSong(96, {{4, 500000}}).bytes));
    const std::string sheet = cdtest::WriteDiscImage(dir_, cdtest::Layout::WavePerTrack);
    const struct {
        DWORD flags;
        DWORD item;
        MCIERROR expected;
    } checks[] = {
        {MCI_STATUS_ITEM | MCI_TRACK, MCI_STATUS_MODE, MCIERR_FLAGS_NOT_COMPATIBLE},
        {MCI_STATUS_ITEM | MCI_TRACK, MCI_STATUS_TIME_FORMAT, MCIERR_FLAGS_NOT_COMPATIBLE},
        {MCI_STATUS_ITEM | MCI_TRACK | MCI_STATUS_START, MCI_STATUS_POSITION, MCIERR_FLAGS_NOT_COMPATIBLE},
        {MCI_STATUS_ITEM | MCI_STATUS_START, MCI_STATUS_LENGTH, MCIERR_FLAGS_NOT_COMPATIBLE},
        {MCI_STATUS_ITEM | MCI_TRACK, MCI_STATUS_LENGTH, 0},
        {MCI_STATUS_ITEM | MCI_TRACK, MCI_STATUS_POSITION, 0},
        {MCI_STATUS_ITEM, 0x7777, MCIERR_BAD_CONSTANT},
        {MCI_STATUS_ITEM | MCI_FROM, MCI_STATUS_MODE, MCIERR_UNSUPPORTED_FLAG},
    };
    for (const std::string& path : {wav, avi, midi, sheet}) {
        SCOPED_TRACE(path);
        MCIDEVICEID id = 0;
        ASSERT_EQ(Open(path, &id), 0u);
        for (const auto& c : checks) {
            MCI_STATUS_PARMS p;
            p.dwItem = c.item;
            p.dwTrack = 1;
            EXPECT_EQ(mciSendCommandA(id, MCI_STATUS, c.flags | MCI_WAIT, &p), c.expected)
                << "flags " << c.flags << " item " << c.item;
        }
        ASSERT_EQ(Simple(id, MCI_CLOSE), 0u);
    }
}

TEST_F(ContentTest, AWaitingSeekPastTheLastPictureWhereTheSoundRunsOnReturnsAtOnce) {
    // Half a second of pictures over a second and a half of sound.
    const std::string path = dir_.File("short pictures.mp4");
    ASSERT_TRUE(support::RunTool("ffmpeg -nostdin -v error -y -f lavfi -i color=c=black:s=64x48:r=25:d=0.5,"
                                 "geq=lum=16+8*N:cb=128:cr=128 -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1.5"
                                 " -c:v libx264 -pix_fmt yuv420p -c:a aac " + support::ShellQuote(path)));
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(path, &id), 0u);
    Screen screen;
    ASSERT_EQ(ShowIn(id, screen), 0u);
    ASSERT_GE(Status(id, MCI_STATUS_LENGTH), 30u);
    // No picture comes from there on: the seek does not wait for one.
    const auto start = Clock::now();
    ASSERT_EQ(SeekTo(id, 30), 0u);
    EXPECT_LT(MsSince(start), support::Slack(2000));
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 30u);
    ASSERT_EQ(SeekTo(id, 7), 0u);
    EXPECT_EQ(FrameOfGrey(screen.At(8, 8)), 7);
}

// The start of an ffmpeg command for `seconds` of a busy picture at 25 a
// second, 160 x 120, with its number in its top left corner (n mod 25,
// n / 25 mod 25 and n / 625 as the greys of three squares, 16 + 8 k in
// limited range), and a tone beside it.
std::string NumberedPictures(int seconds) {
    const std::string d = std::to_string(seconds);
    return "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s=160x120:r=25:d=" + d +
           ",format=yuv420p,"
           "geq=lum='if(lt(Y\\,16)*lt(X\\,16)\\,16+8*mod(N\\,25)\\,if(lt(Y\\,16)*lt(X\\,32)\\,"
           "16+8*mod(floor(N/25)\\,25)\\,if(lt(Y\\,16)*lt(X\\,48)\\,16+8*floor(N/625)\\,p(X\\,Y))))'"
           ":cb='if(lt(X\\,24)*lt(Y\\,8)\\,128\\,p(X\\,Y))':cr='if(lt(X\\,24)*lt(Y\\,8)\\,128\\,p(X\\,Y))' "
           "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + d + " ";
}

// The number of the picture `screen` shows, from its three squares.
int NumberShown(const Screen& screen) {
    return FrameOfGrey(screen.At(40, 8)) * 625 + FrameOfGrey(screen.At(24, 8)) * 25 + FrameOfGrey(screen.At(8, 8));
}

// Program streams as DVD authoring and capture tools write them: groups of
// twelve pictures with two B pictures between their anchors, and sound
// beside them. Seeks to pictures all through the groups (their first, the
// B pictures that show before it, their last) and steps across their
// borders show the picture asked for, counted from the first.
TEST_F(ContentTest, AProgramStreamWithBPicturesSeeksAndStepsToEveryPictureAskedFor) {
    const std::string ffmpeg = NumberedPictures(2);
    const struct {
        const char* name;
        std::string command;
    } files[] = {
        {"groups with b pictures.vob", ffmpeg + "-c:v mpeg2video -b:v 2M -g 12 -bf 2 -c:a mp2 -f vob {out}"},
        {"groups with b pictures.mpg", ffmpeg + "-c:v mpeg1video -b:v 2M -g 12 -bf 2 -c:a mp2 -f mpeg {out}"},
        // GStreamer's own muxer, whose packs share the clock reference of
        // the picture they carry.
        {"muxed by gstreamer.mpg",
         ffmpeg + "-c:v mpeg2video -b:v 2M -g 12 -bf 2 -c:a mp2 -f matroska {out}.mkv && gst-launch-1.0 -q "
                  "filesrc location={out}.mkv ! matroskademux name=d d. ! mpegvideoparse ! queue ! mpegpsmux name=m ! "
                  "filesink location={out} d. ! mpegaudioparse ! queue ! m."},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        std::string output;
        const std::string path = support::MadeOnce(file.name, file.command, &output);
        ASSERT_FALSE(path.empty()) << output;
        const Probed probed = Probe(path, true);
        ASSERT_EQ(probed.frames, 50);
        MCIDEVICEID id = 0;
        ASSERT_EQ(Open(path, &id), 0u);
        Screen screen;
        ASSERT_EQ(ShowIn(id, screen), 0u);
        EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 50u);
        // Out of order, so that each seek goes back or ahead of the last.
        for (int frame : {37, 0, 12, 11, 13, 49, 24, 1, 25, 36, 47, 10, 48}) {
            SCOPED_TRACE(frame);
            ASSERT_EQ(SeekTo(id, static_cast<DWORD>(frame)), 0u);
            EXPECT_EQ(Status(id, MCI_STATUS_POSITION), static_cast<DWORD_PTR>(frame));
            EXPECT_EQ(NumberShown(screen), frame);
        }
        // Steps on across a group's border, and back.
        ASSERT_EQ(SeekTo(id, 20), 0u);
        for (const auto& [frames, reverse, to] : {std::tuple{3, false, 23}, {2, false, 25}, {4, true, 21}}) {
            MCI_ANIM_STEP_PARMS step;
            step.dwFrames = static_cast<DWORD>(frames);
            ASSERT_EQ(mciSendCommandA(id, MCI_STEP, MCI_ANIM_STEP_FRAMES | MCI_WAIT | (reverse ? MCI_ANIM_STEP_REVERSE : 0),
                                      &step),
                      0u);
            EXPECT_EQ(Status(id, MCI_STATUS_POSITION), static_cast<DWORD_PTR>(to));
            EXPECT_EQ(NumberShown(screen), to);
        }
        // A play from one picture to another ends on the last one asked
        // for, at its time, with its sound.
        NoticeWindow notices;
        MCI_PLAY_PARMS play{};
        play.dwCallback = notices.Callback();
        play.dwFrom = 10;
        play.dwTo = 30;
        const auto started = Clock::now();
        ASSERT_EQ(mciSendCommandA(id, MCI_PLAY, MCI_FROM | MCI_TO | MCI_WAIT | MCI_NOTIFY, &play), 0u);
        EXPECT_GE(MsSince(started), 20 * kFrameMs - kFrameMs);
        EXPECT_LT(MsSince(started), 20 * kFrameMs + support::Slack(1000));
        EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 30u);
        RunLoopFor(std::chrono::milliseconds(150));
        EXPECT_EQ(notices.Codes(), std::vector<win::WPARAM>{MCI_NOTIFY_SUCCESSFUL});
        EXPECT_EQ(Simple(id, MCI_CLOSE), 0u);
    }
}

// A minute of a program stream, MPEG-1 and MPEG-2: a seek to every tenth
// picture and to the last shows the picture asked for, read from three
// squares in its corner (n mod 25, n / 25 mod 25, n / 625 as greys).
TEST_F(ContentTest, AMinuteOfAProgramStreamSeeksToEveryTenthPicture) {
    constexpr int kPictures = 1500;
    const std::string ffmpeg = NumberedPictures(60);
    const struct {
        const char* name;
        std::string command;
    } files[] = {
        {"a minute.mpg", ffmpeg + "-c:v mpeg1video -b:v 1M -g 12 -bf 2 -c:a mp2 -f mpeg {out}"},
        {"a minute.mpeg", ffmpeg + "-c:v mpeg2video -b:v 1M -g 15 -bf 2 -c:a mp2 -f mpeg {out}"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        std::string output;
        const std::string path = support::MadeOnce(file.name, file.command, &output);
        ASSERT_FALSE(path.empty()) << output;
        ASSERT_EQ(Probe(path, true).frames, kPictures);
        MCIDEVICEID id = 0;
        ASSERT_EQ(Open(path, &id), 0u);
        Screen screen;
        ASSERT_EQ(ShowIn(id, screen), 0u);
        EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), static_cast<DWORD_PTR>(kPictures));
        std::vector<int> targets;
        for (int frame = 0; frame < kPictures; frame += 10) targets.push_back(frame);
        targets.push_back(kPictures - 1);
        int wrong = 0;
        for (const int frame : targets) {
            ASSERT_EQ(SeekTo(id, static_cast<DWORD>(frame)), 0u) << frame;
            const int shown = NumberShown(screen);
            if (shown != frame && ++wrong <= 5) ADD_FAILURE() << "seek to " << frame << " shows " << shown;
        }
        EXPECT_EQ(wrong, 0) << "of " << targets.size() << " seeks";
        EXPECT_EQ(Simple(id, MCI_CLOSE), 0u);
    }
}

// An MP4 cut short before its index, which ffmpeg writes at the end:
// nothing says where its frames are, and it is refused as a file that
// cannot be played (ffmpeg cannot read it either), never opened empty.
TEST_F(ContentTest, AFileCutShortBeforeItsIndexIsRefused) {
    for (const char* name : {"index at the end.m4a", "index at the end.mp4"}) {
        SCOPED_TRACE(name);
        std::string output;
        const std::string whole = support::MadeOnce(
            name, std::string("ffmpeg -nostdin -v error -y ") + kTone30s + " -c:a aac {out}", &output);
        ASSERT_FALSE(whole.empty()) << output;
        const std::string cut = dir_.File(name);
        ASSERT_TRUE(support::RunTool("head -c $(( $(stat -c %s " + support::ShellQuote(whole) + ") / 4 )) " +
                                     support::ShellQuote(whole) + " > " + support::ShellQuote(cut)));
        EXPECT_FALSE(support::RunTool("ffprobe -v quiet " + support::ShellQuote(cut)));
        MCIDEVICEID id = 0;
        EXPECT_EQ(Open(cut, &id), MCIERR_INVALID_FILE);
        EXPECT_TRUE(OpenDevices().empty());
    }
}

TEST_F(ContentTest, ContentThatIsNoMediaIsRefusedAsAnUnknownName) {
    const std::string text = dir_.File("notes");
    // The note begins with FILE and contains TRACK, so these words alone must not make a cue
    // sheet.
    ASSERT_TRUE(cdtest::WriteFile(text, "", "FILE this is not a cue sheet, only a note about a TRACK\n"));
    const std::string empty = dir_.File("empty");
    ASSERT_TRUE(cdtest::WriteFile(empty, "", ""));
    // A PNG is a valid picture file, yet none of the devices plays it, so being readable is not
    // enough.
    const std::string png = dir_.File("picture");
    ASSERT_TRUE(support::RunTool("ffmpeg -nostdin -v error -y -f lavfi -i color=c=red:s=16x16:d=0.04 -frames:v 1 -f image2 -c:v png " +
                                 support::ShellQuote(png)));
    // The last path is never created, and must end in the same error as content that is not
    // recognised.
    for (const std::string& path : {text, empty, png, dir_.File("missing")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(DeviceTypeForFile(path), "");
        MCIDEVICEID id = 0;
        EXPECT_EQ(Open(path, &id), MCIERR_EXTENSION_NOT_FOUND);
        // A refused open must leave no device behind.
        EXPECT_TRUE(OpenDevices().empty());
    }
}

}  // namespace
