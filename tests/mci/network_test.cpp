// The wave and video devices on media from a server: a real HTTP server
// (lighttpd, with byte ranges) serving clips and an HLS version of one,
// which play as files do; a live stream from a server of the test's own
// that never ends its response; servers that are not there, answer 404,
// or stop answering mid-play, each ending in an error within a bounded
// time; and a playlist that names files of this machine, which are not
// read.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "platform/mci/Statistics.h"
#include "platform/mci/engine/Gst.h"
#include "platform/mci/engine/NetworkSource.h"
#include "tests/mci/MciHelpers.h"
#include "tests/support/HttpServer.h"
#include "tests/support/MediaFiles.h"

extern char** environ;

using namespace mcitest;
using support::TempDir;

namespace {

using support::FreePort;
using support::HttpServer;

// A server of one connection at a time that answers every request with
// `head` and then `body`: a live stream sends its body again and again at
// about `bytesPerSecond` and never ends; a stalling one sends `stallAfter`
// bytes and then nothing more, holding the connection open.
class RawServer {
public:
    struct Plan {
        std::string head;
        std::string body;
        std::size_t bytesPerSecond = 0;
        bool repeat = false;
        std::size_t stallAfter = 0;  // 0: never stalls
    };
    explicit RawServer(Plan plan) : plan_(std::move(plan)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ::listen(listen_, 4);
        thread_ = std::thread([this] { Serve(); });
    }
    ~RawServer() {
        stop_ = true;
        ::shutdown(listen_, SHUT_RDWR);
        ::close(listen_);
        thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    void Serve() {
        while (!stop_) {
            const int c = ::accept(listen_, nullptr, nullptr);
            if (c < 0) return;
            char request[4096];
            (void)::recv(c, request, sizeof request, 0);
            SendAll(c, plan_.head);
            std::size_t sent = 0;
            const std::size_t chunk = plan_.bytesPerSecond ? std::max<std::size_t>(1, plan_.bytesPerSecond / 20) : 65536;
            bool open = true;
            do {
                for (std::size_t at = 0; open && at < plan_.body.size() && !stop_; at += chunk) {
                    if (plan_.stallAfter && sent >= plan_.stallAfter) {
                        while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                        break;
                    }
                    const std::size_t n = std::min(chunk, plan_.body.size() - at);
                    open = SendAll(c, plan_.body.substr(at, n));
                    sent += n;
                    if (plan_.bytesPerSecond) std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            } while (plan_.repeat && open && !stop_);
            ::close(c);
        }
    }
    static bool SendAll(int c, const std::string& data) {
        for (std::size_t at = 0; at < data.size();) {
            const ssize_t n = ::send(c, data.data() + at, data.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
        }
        return true;
    }

    Plan plan_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class NetworkTest : public RealDeviceTest {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        ok_ = support::WriteToneWav(dir_->File("tone.wav"), 22050 * 2, 440.0, 22050, 1) &&
              support::MakeTestVideo(dir_->File("clip.mkv"), support::Container::Matroska, 50, 64, 48, 25, true, 25) &&
              support::RunTool("ffmpeg -loglevel error -y -i " + support::ShellQuote(dir_->File("clip.mkv")) +
                               " -c:v libx264 -g 25 -c:a aac -f hls -hls_time 1 -hls_playlist_type vod " +
                               support::ShellQuote(dir_->File("clip.m3u8"))) &&
              support::RunTool("ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=22050:duration=4 "
                               "-c:a libmp3lame -b:a 64k " + support::ShellQuote(dir_->File("live.mp3")));
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        RealDeviceTest::SetUp();
        ASSERT_TRUE(ok_) << "the clips could not be made";
        ServiceSettings s = GetServiceSettings();
        s.networkTimeout = std::chrono::seconds(2);
        SetServiceSettings(s);
    }
    static inline TempDir* dir_ = nullptr;
    static inline bool ok_ = false;
};

struct Stream {
    const char* path;
    const char* type;       // the device the location opens as
    DWORD lengthMs;
};

class KnownLengthStream : public NetworkTest, public ::testing::WithParamInterface<Stream> {};

TEST_P(KnownLengthStream, PlaysAsAFileDoes) {
    const Stream c = GetParam();
    HttpServer server(dir_->Path());
    ASSERT_TRUE(server.Running()) << "lighttpd did not start";
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(server.Url(c.path), &id), 0u);
    MCI_GETDEVCAPS_PARMS caps;
    caps.dwItem = MCI_GETDEVCAPS_DEVICE_TYPE;
    ASSERT_EQ(mciSendCommandA(id, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, &caps), 0u);
    EXPECT_EQ(caps.dwReturn, std::string(c.type) == "waveaudio" ? MCI_DEVTYPE_WAVEFORM_AUDIO : MCI_DEVTYPE_DIGITAL_VIDEO);
    ASSERT_EQ(SetFormat(id, MCI_FORMAT_MILLISECONDS), 0u);
    EXPECT_NEAR(static_cast<double>(Status(id, MCI_STATUS_LENGTH)), c.lengthMs, 60.0);
    EXPECT_EQ(Status(id, MCI_DGV_STATUS_BUFFERED), 100u);

    // A seek (a byte range of the file), then a play to the end.
    ASSERT_EQ(SeekTo(id, c.lengthMs / 2), 0u);
    EXPECT_NEAR(static_cast<double>(Status(id, MCI_STATUS_POSITION)), c.lengthMs / 2, 41.0);
    NoticeWindow notices;
    const auto start = Clock::now();
    ASSERT_EQ(Play(id, MCI_NOTIFY, notices.Callback()), 0u);
    ASSERT_TRUE(notices.WaitFor(1, std::chrono::seconds(10)));
    RunLoopFor(std::chrono::milliseconds(100));
    EXPECT_EQ(notices.Codes(), std::vector<win::WPARAM>{MCI_NOTIFY_SUCCESSFUL});
    EXPECT_GT(MsSince(start), static_cast<std::int64_t>(c.lengthMs / 2) - 150);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), Status(id, MCI_STATUS_LENGTH));
    EXPECT_EQ(Simple(id, MCI_CLOSE), 0u);
}

INSTANTIATE_TEST_SUITE_P(OverHttp, KnownLengthStream,
                         ::testing::Values(Stream{"/tone.wav", "waveaudio", 2000},
                                           Stream{"/clip.mkv?from=test", "digitalvideo", 2000},
                                           Stream{"/clip.m3u8", "digitalvideo", 2000}),
                         [](const ::testing::TestParamInfo<Stream>& info) {
                             return std::string(info.index == 0 ? "wav" : info.index == 1 ? "matroska" : "hls");
                         });

TEST_F(NetworkTest, ALiveStreamHasNoLengthRefusesSeeksAndPlaysUntilStopped) {
    // Four seconds of MP3 sent again and again at a little over its rate,
    // with no length and no byte ranges: a radio station.
    RawServer server({"HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\nCache-Control: no-cache\r\n\r\n",
                      Slurp(dir_->File("live.mp3")), 12000, true, 0});
    for (const char* type : {"waveaudio", "digitalvideo"}) {
        SCOPED_TRACE(type);
        MCIDEVICEID id = 0;
        ASSERT_EQ(Open(server.Url("/radio"), &id, type), 0u);
        ASSERT_EQ(SetFormat(id, MCI_FORMAT_MILLISECONDS), 0u);
        EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 0u);
        EXPECT_EQ(SeekTo(id, 1000), MCIERR_UNSUPPORTED_FUNCTION);
        MCI_SEEK_PARMS start{};
        EXPECT_EQ(mciSendCommandA(id, MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, &start), MCIERR_UNSUPPORTED_FUNCTION);
        EXPECT_EQ(Play(id, MCI_FROM | MCI_WAIT, 0, 0), MCIERR_UNSUPPORTED_FUNCTION);

        const auto before = GetPlaybackStatistics();
        NoticeWindow notices;
        ASSERT_EQ(Play(id, MCI_NOTIFY, notices.Callback()), 0u);
        // Longer than the four seconds the server repeats.
        RunLoopFor(std::chrono::milliseconds(5000));
        const DWORD mode = Status(id, MCI_STATUS_MODE);
        EXPECT_TRUE(mode == MCI_MODE_PLAY || mode == MCI_MODE_NOT_READY) << mode;
        EXPECT_TRUE(notices.notices.empty());
        EXPECT_GT(GetPlaybackStatistics().nonSilentSamples - before.nonSilentSamples, 22050u * 3);
        ASSERT_EQ(Simple(id, MCI_STOP), 0u);
        RunLoopFor(std::chrono::milliseconds(50));
        EXPECT_EQ(notices.Codes(), std::vector<win::WPARAM>{MCI_NOTIFY_ABORTED});
        EXPECT_EQ(Simple(id, MCI_CLOSE), 0u);
    }
}

TEST_F(NetworkTest, AStreamSlowerThanItsPlayIsNotReadyWhileItsBufferFillsAndPlaysToItsEnd) {
    // Three seconds of sound (44 KB a second) over a connection of 24 KB a second.
    ASSERT_TRUE(support::WriteToneWav(dir_->File("slow.wav"), 22050 * 3, 440.0, 22050, 1));
    HttpServer server(dir_->Path(), 24);
    ASSERT_TRUE(server.Running());
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(server.Url("/slow.wav"), &id), 0u);
    ASSERT_EQ(SetFormat(id, MCI_FORMAT_MILLISECONDS), 0u);
    NoticeWindow notices;
    ASSERT_EQ(Play(id, MCI_NOTIFY, notices.Callback()), 0u);
    bool notReady = false;
    DWORD lowest = 100;
    ASSERT_TRUE(RunLoopUntil(
        [&] {
            if (Status(id, MCI_STATUS_MODE) == MCI_MODE_NOT_READY) notReady = true;
            lowest = std::min<DWORD>(lowest, Status(id, MCI_DGV_STATUS_BUFFERED));
            return !notices.notices.empty();
        },
        std::chrono::seconds(20)));
    EXPECT_TRUE(notReady) << "the device never waited for its buffer";
    EXPECT_LT(lowest, 100u);
    EXPECT_EQ(notices.Codes(), std::vector<win::WPARAM>{MCI_NOTIFY_SUCCESSFUL});
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), Status(id, MCI_STATUS_LENGTH));
    EXPECT_EQ(Status(id, MCI_DGV_STATUS_BUFFERED), 100u);
}

TEST_F(NetworkTest, ServersThatFailEndTheOpenOrThePlayInBoundedTime) {
    HttpServer http(dir_->Path());
    ASSERT_TRUE(http.Running());
    MCIDEVICEID id = 0;
    // Nobody there: the connection is refused.
    auto start = Clock::now();
    EXPECT_NE(Open("http://127.0.0.1:" + std::to_string(FreePort()) + "/tone.wav", &id), 0u);
    EXPECT_LT(MsSince(start), 3000);
    // The server has no such file.
    start = Clock::now();
    EXPECT_EQ(Open(http.Url("/no-such-clip.wav"), &id), MCIERR_FILE_NOT_FOUND);
    EXPECT_LT(MsSince(start), 3000);

    // A server that stops sending in the middle of a WAVE file of a minute:
    // the play fails once the source has waited its two seconds.
    support::WavData wav;
    ASSERT_TRUE(support::WriteToneWav(dir_->File("minute.wav"), 22050 * 60, 440.0, 22050, 1));
    const std::string minute = Slurp(dir_->File("minute.wav"));
    RawServer stalling({"HTTP/1.0 200 OK\r\nContent-Type: audio/x-wav\r\nContent-Length: " +
                            std::to_string(minute.size()) + "\r\n\r\n",
                        minute, 0, false, 22050 * 2 * 3});
    ASSERT_EQ(Open(stalling.Url("/minute.wav"), &id, "waveaudio"), 0u);
    NoticeWindow notices;
    start = Clock::now();
    ASSERT_EQ(Play(id, MCI_NOTIFY, notices.Callback()), 0u);
    ASSERT_TRUE(notices.WaitFor(1, std::chrono::seconds(15)));
    EXPECT_EQ(notices.Codes(), std::vector<win::WPARAM>{MCI_NOTIFY_FAILURE});
    EXPECT_LT(MsSince(start), 3000 + 2000 + 3000);
    EXPECT_EQ(Simple(id, MCI_CLOSE), 0u);
}

TEST_F(NetworkTest, AStreamThatNamesLocalFilesDoesNotReadThem) {
    // A playlist on the server whose parts are files of this machine.
    TempDir site;
    std::ofstream(site.File("local.m3u8")) << "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n"
                                              "#EXT-X-PLAYLIST-TYPE:VOD\n#EXTINF:1.0,\n"
                                           << "file://" << dir_->File("clip0.ts") << "\n#EXT-X-ENDLIST\n";
    HttpServer server(site.Path());
    ASSERT_TRUE(server.Running());
    MCIDEVICEID id = 0;
    const auto before = GetPlaybackStatistics();
    const MCIERROR opened = Open(server.Url("/local.m3u8"), &id);
    if (opened == 0) {
        NoticeWindow notices;
        ASSERT_EQ(Play(id, MCI_NOTIFY, notices.Callback()), 0u);
        ASSERT_TRUE(notices.WaitFor(1, std::chrono::seconds(10)));
        EXPECT_EQ(notices.Codes(), std::vector<win::WPARAM>{MCI_NOTIFY_FAILURE});
    }
    EXPECT_EQ(GetPlaybackStatistics().audioSamples, before.audioSamples) << "a local file was played";

    // The watch itself: a source of local files added to a confined
    // pipeline never starts, and the bus says why.
    mci::EnsureGstInit();
    mci::ElementRef pipeline(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr))));
    mci::ConfineNetworkPipeline(pipeline.get(), std::chrono::seconds(2));
    GstElement* src = gst_element_factory_make("filesrc", nullptr);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(src, "location", dir_->File("tone.wav").c_str(), nullptr);
    g_object_set(sink, "signal-handoffs", TRUE, nullptr);
    std::atomic<int> buffers{0};
    g_signal_connect(sink, "handoff", G_CALLBACK(+[](GstElement*, GstBuffer*, GstPad*, gpointer n) {
                         ++*static_cast<std::atomic<int>*>(n);
                     }),
                     &buffers);
    gst_bin_add_many(GST_BIN(pipeline.get()), src, sink, nullptr);
    ASSERT_TRUE(gst_element_link(src, sink));
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    mci::BusRef bus(gst_element_get_bus(pipeline.get()));
    mci::MessageRef error(gst_bus_timed_pop_filtered(bus.get(), 2 * GST_SECOND, GST_MESSAGE_ERROR));
    ASSERT_TRUE(error);
    GstState state = GST_STATE_VOID_PENDING;
    gst_element_get_state(src, &state, nullptr, 0);
    EXPECT_EQ(state, GST_STATE_NULL);
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    EXPECT_EQ(buffers.load(), 0);
}

}  // namespace
