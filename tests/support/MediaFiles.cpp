// Test media made at run time; see MediaFiles.h.
#include "tests/support/MediaFiles.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

namespace support {

namespace {

// Makes test media and reads it back: WAVs written byte by byte, videos encoded by a GStreamer
// pipeline from drawn frames, and files made by shell commands and kept on disk for later runs. A
// file from WriteToneWav can go through ReadWav into ToneFrequency, which gives back its pitch.
// MadeOnce builds on ShellQuote and RunTool, and processes share its results through a folder
// renamed into place. Failures show in the return value, as false, zero or an empty string.
void Put16(std::ofstream& o, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    o.write(b, 2);
}
// Low byte first, as RIFF wants: 0x01020304 goes out as 04 03 02 01.
void Put32(std::ofstream& o, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) o.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The top byte is widened to unsigned before its shift, since 0x80 or more shifted by 24 would not
// fit a signed int.
std::uint32_t Get32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "pellax-test-XXXXXX").string();
    // mkdtemp fills in the X's in place, hence the writable string. On failure path_ stays empty
    // and the destructor removes nothing.
    if (char* made = ::mkdtemp(tmpl.data())) path_ = made;
}

TempDir::~TempDir() {
    // With an error_code, a file that can't be removed doesn't throw out of the destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

bool WriteToneWav(const std::string& path, std::int64_t samples, double frequency, int rate, int channels) {
    std::ofstream o(path, std::ios::binary);
    if (!o) return false;
    const std::uint32_t data = static_cast<std::uint32_t>(samples * channels * 2);
    o.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 bytes of "WAVE", 24 of format chunk and 8
    // of data header make the 36.
    Put32(o, 36 + data);
    o.write("WAVEfmt ", 8);
    Put32(o, 16);
    Put16(o, 1);
    Put16(o, static_cast<std::uint16_t>(channels));
    Put32(o, static_cast<std::uint32_t>(rate));
    Put32(o, static_cast<std::uint32_t>(rate * channels * 2));
    Put16(o, static_cast<std::uint16_t>(channels * 2));
    Put16(o, 16);
    o.write("data", 4);
    Put32(o, data);
    for (std::int64_t i = 0; i < samples; ++i) {
        // At 0.4 of full scale the samples peak near 13107, well clear of clipping.
        const double v = 0.4 * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate);
        const auto s = static_cast<std::int16_t>(std::lround(v * 32767.0));
        for (int c = 0; c < channels; ++c) Put16(o, static_cast<std::uint16_t>(s));
    }
    return static_cast<bool>(o);
}

// Walks the chunks from byte 12 and stops at the first data chunk, which must come after the
// format. An unreadable file gives no bytes and fails the size check. On false, `out` may already
// hold the format fields.
bool ReadWav(const std::string& path, WavData& out) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    std::size_t at = 12;
    bool haveFormat = false;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = Get32(&bytes[at + 4]);
        const std::size_t body = at + 8;
        // A chunk that claims more bytes than the file holds is refused here, which keeps the
        // reads below inside the buffer.
        if (body + size > bytes.size()) return false;
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
            if (Get16(&bytes[body]) != 1) return false;
            out.channels = Get16(&bytes[body + 2]);
            out.rate = static_cast<int>(Get32(&bytes[body + 4]));
            out.bitsPerSample = Get16(&bytes[body + 14]);
            haveFormat = true;
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            if (!haveFormat || out.bitsPerSample != 16) return false;
            out.samples.resize(size / 2);
            for (std::size_t i = 0; i < out.samples.size(); ++i)
                out.samples[i] = static_cast<std::int16_t>(Get16(&bytes[body + 2 * i]));
            return true;
        }
        // Chunks are padded to an even length: one of 5 bytes with its body at 20 puts the next
        // header at 26.
        at = body + size + (size & 1);
    }
    return false;
}

double ToneFrequency(const WavData& wav) {
    if (wav.channels <= 0 || wav.rate <= 0) return 0;
    const std::size_t frames = wav.samples.size() / wav.channels;
    long crossings = 0;
    std::size_t first = 0, last = 0;
    for (std::size_t i = 1; i < frames; ++i) {
        const int a = wav.samples[(i - 1) * wav.channels], b = wav.samples[i * wav.channels];
        // Counts upward crossings, one per cycle. Zero counts as positive, so a sample of exactly
        // 0 isn't counted twice.
        if (a < 0 && b >= 0) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    }
    if (crossings < 2) return 0;
    // N crossings span N - 1 periods. One second of 441 Hz at 44100 crosses 440 times, from frame
    // 100 to 44000: 439 * 44100 / 43900 = 441.
    return static_cast<double>(crossings - 1) * wav.rate / static_cast<double>(last - first);
}

bool MakeTestVideo(const std::string& path, Container container, int frames, int width, int height, int fps,
                   bool withAudio, int keyInterval) {
    gst_init(nullptr, nullptr);
    // Equal minimum and maximum key intervals, with scene-cut detection off, keep the encoder from
    // placing key frames of its own choosing.
    const std::string encoder =
        keyInterval > 0 ? "x264enc speed-preset=ultrafast key-int-max=" + std::to_string(keyInterval) +
                              " option-string=scenecut=0:min-keyint=" + std::to_string(keyInterval) + " ! h264parse"
                        : std::string("jpegenc quality=90");
    std::string desc =
        "appsrc name=src format=time ! videoconvert ! " + encoder + " ! queue ! " +
        std::string(container == Container::Avi ? "avimux" : "matroskamux") + " name=mux ! filesink name=out";
    if (withAudio) {
        const int rate = kTestVideoRate;
        // One audio buffer per picture, each a frame long, keeps both tracks about equal: at 25
        // fps a buffer has 882 samples, so 50 frames get two seconds.
        desc += " audiotestsrc num-buffers=" + std::to_string(frames) + " samplesperbuffer=" +
                std::to_string(rate / fps) + " freq=330 ! audio/x-raw,format=S16LE,rate=" + std::to_string(rate) +
                ",channels=1 ! queue ! mux.";
    }
    GError* err = nullptr;
    GstElement* pipeline = gst_parse_launch(desc.c_str(), &err);
    if (!pipeline) {
        if (err) g_error_free(err);
        return false;
    }
    // Set as a property, the path needs no escaping for the pipeline parser.
    GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    g_object_set(out, "location", path.c_str(), nullptr);
    gst_object_unref(out);
    GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT, width,
                                        "height", G_TYPE_INT, height, "framerate", GST_TYPE_FRACTION, fps, 1,
                                        "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
    gst_app_src_set_caps(GST_APP_SRC(src), caps);
    gst_caps_unref(caps);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);

    for (int i = 0; i < frames; ++i) {
        GstBuffer* buf = gst_buffer_new_allocate(nullptr, static_cast<gsize>(width) * height * 4, nullptr);
        GstMapInfo map;
        gst_buffer_map(buf, &map, GST_MAP_WRITE);
        auto* px = reinterpret_cast<std::uint32_t*>(map.data);
        // The bar is cut off at the right edge, not wrapped: in a picture 160 wide, frame 19
        // starts it at 152 and shows 8 pixels.
        const int bar = BarX(i, width);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint32_t c;
                // On a little-endian machine this value lies in memory as 00 00 FF FF, which BGRx
                // reads as full red.
                if (y < height / 2) c = 0xFFFF0000u;                            // red
                else if (x >= bar && x < bar + 16) c = 0xFFFFFFFFu;           // white bar
                else c = 0xFF0000FFu;                                          // blue
                px[y * width + x] = c;
            }
        gst_buffer_unmap(buf, &map);
        // Scaled from the index each time, so rounding doesn't add up: at 30 fps frame 1 is at
        // 33333333 ns and frame 3 at exactly 100000000.
        GST_BUFFER_PTS(buf) = gst_util_uint64_scale(i, GST_SECOND, fps);
        GST_BUFFER_DURATION(buf) = gst_util_uint64_scale(1, GST_SECOND, fps);
        // The push takes over the reference to the buffer, so there is no unref here.
        gst_app_src_push_buffer(GST_APP_SRC(src), buf);
    }
    gst_app_src_end_of_stream(GST_APP_SRC(src));
    gst_object_unref(src);

    GstBus* bus = gst_element_get_bus(pipeline);
    // End of stream reaches the bus once the sink has it, after the muxer has finished the file.
    // An error or 30 seconds without either gives false.
    GstMessage* msg = gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND,
                                                 static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS;
    if (msg) gst_message_unref(msg);
    gst_object_unref(bus);
    // An element must be back in the NULL state before its last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}

long DeadProcessId() {
    pid_t pid = 0;
    char* const argv[] = {const_cast<char*>("true"), nullptr};
    if (::posix_spawnp(&pid, "true", nullptr, nullptr, argv, environ) != 0) return 0;
    // Waiting reaps the child, so its id doesn't linger as a zombie that would still look alive.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

bool RunTool(const std::string& command, std::string* output) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return false;
    char buffer[4096];
    std::size_t n;
    // Reads to the end even when the caller wants no output, so the command can't stall on a full
    // pipe.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        if (output) output->append(buffer, n);
    return ::pclose(pipe) == 0;
}

std::string MadeOnce(const std::string& name, const std::string& command, std::string* output) {
    char key[32];
    // The key covers name and command, so a changed command gets a new folder instead of the old
    // file.
    std::snprintf(key, sizeof key, "%016zx", std::hash<std::string>{}(name + '\n' + command));
#ifdef PELLAX_TEST_MEDIA_DIR
    const std::filesystem::path root = PELLAX_TEST_MEDIA_DIR;
#else
    // Built into a program of its own (the fuzz targets): a folder of the
    // machine's temporary one.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "pellax-test-media";
#endif
    const std::filesystem::path done = root / key;
    const std::string path = (done / name).string();
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return path;
    std::filesystem::create_directories(root, ec);
    // Made in a folder of this process's own, then renamed into place at
    // once: a process that finds the folder finds the whole file, and of
    // two that make it at the same time, the second keeps the first's.
    const std::filesystem::path making = root / (std::string(key) + ".making-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left.
    std::filesystem::remove_all(making, ec);
    std::filesystem::create_directories(making, ec);
    std::string line = command;
    const std::string out = ShellQuote((making / name).string());
    // The search goes on after the inserted path, so a "{out}" within that path isn't replaced
    // again.
    for (std::size_t at = line.find("{out}"); at != std::string::npos; at = line.find("{out}", at + out.size()))
        line.replace(at, 5, out);
    std::string printed;
    // A command that exits with 0 but wrote no file counts as failed too.
    const bool ok = RunTool(line + " 2>&1", &printed) && std::filesystem::exists(making / name, ec);
    if (!ok) {
        if (output) *output = line + ": " + printed;
        std::filesystem::remove_all(making, ec);
        return {};
    }
    // Renaming onto a folder that already holds a file fails, and the next line then drops this
    // process's copy. That is why the result rests on the file being there and not on `ec`.
    std::filesystem::rename(making, done, ec);
    std::filesystem::remove_all(making, ec);
    return std::filesystem::exists(path, ec) ? path : std::string();
}

std::string ShellQuote(const std::string& text) {
    std::string out = "'";
    // A single quote can't stand inside single quotes, so each one closes the string, adds an
    // escaped quote and reopens it: don't becomes 'don'\''t'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace support
