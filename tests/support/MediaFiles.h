// Media that tests make at run time: tone WAVs written sample by sample,
// test videos encoded by GStreamer from frames drawn here, and the means to
// read WAVs back and find their pitch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace support {

// A fresh directory under the system's temporary folder, removed with all
// it holds when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// 16-bit PCM sine of `frequency` Hz, `samples` frames long.
bool WriteToneWav(const std::string& path, std::int64_t samples, double frequency, int rate = 44100,
                  int channels = 1);

struct WavData {
    int rate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    std::vector<std::int16_t> samples;  // interleaved
};
bool ReadWav(const std::string& path, WavData& out);

// The frequency of a clean tone, from its zero crossings (first channel).
double ToneFrequency(const WavData& wav);

// The sample rate of the tone that MakeTestVideo puts under its pictures.
constexpr int kTestVideoRate = 22050;

// The picture of frame `index` of the test video: the top half red, the
// bottom half blue with a white bar 16 pixels wide at x = (8 * index) mod
// width, so that every frame differs from the one before.
// With a `keyInterval`, the pictures are coded as H.264 with a key frame
// every `keyInterval` frames and none between; otherwise each is a JPEG.
enum class Container { Avi, Matroska };
bool MakeTestVideo(const std::string& path, Container container, int frames, int width, int height, int fps,
                   bool withAudio = true, int keyInterval = 0);

// Runs a shell command line (a media tool of the machine: ffmpeg,
// ffprobe); true when it exits with 0. Its standard output goes to `output`
// when given.
bool RunTool(const std::string& command, std::string* output = nullptr);
// A media file that `command` (a shell command line in which every "{out}"
// stands for the file to write) makes once: the first test process that
// asks makes it under the build tree's folder of test media, keyed by the
// command, and every later one, in any process, finds it there. Its path
// (ending in `name`), or "" when the command failed; `output` gets what a
// failed command printed.
std::string MadeOnce(const std::string& name, const std::string& command, std::string* output = nullptr);

// `text` quoted for a shell command line.
std::string ShellQuote(const std::string& text);
// The id of a process that has ended (and been waited for): what a
// process killed in the middle of its work leaves its files named by.
long DeadProcessId();

// Where the bar of frame `index` starts, in pixels of a frame `width` wide.
inline int BarX(int index, int width) { return (8 * index) % width; }

}  // namespace support
