// The audio and subtitle tracks of the video device, on a Matroska file
// made by ffmpeg with two tagged audio tracks (tones an octave apart) and
// two subtitle tracks, and on a clip with a subtitle file beside it or
// named by the set item: counted, tagged, chosen, heard (what reached a
// real sound server) and seen (the subtitle's pixels over the picture).
#include <gtest/gtest.h>

#include <fstream>

#include "tests/mci/MciHelpers.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/SoundServer.h"

using namespace mcitest;
using support::ShellQuote;
using support::TempDir;

namespace {

constexpr int kW = 160, kH = 120, kRate = 22050;

// A subtitle file of a few lines, the first shown from the start for four
// seconds (the engine recognises a subtitle file by a few hundred bytes of it).
void WriteSrt(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << "1\n00:00:00,000 --> 00:00:04,000\n" << text << "\n\n";
    for (int i = 2; i < 8; ++i)
        out << i << "\n00:01:0" << i << ",000 --> 00:01:0" << i << ",500\nA later line, number " << i << "\n\n";
}

// A top-level window that the device draws into.
class Screen {
public:
    Screen() {
        win::CreateParams cp;
        cp.width = kW;
        cp.height = kH;
        cp.proc = [](win::HWND hwnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp) -> win::LRESULT {
            return win::DefWindowProc(hwnd, msg, wp, lp);
        };
        hwnd = win::CreateWindowEx(cp);
    }
    ~Screen() { win::DestroyWindow(hwnd); }
    // Pixels of the picture that are light grey to white: the subtitle's
    // letters (blended, and softened by their outline) on the blue clip.
    int WhitePixels() const {
        auto surface = win::GetWindowSurface(hwnd);
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const win::COLORREF c = win::ColorFromPixel(surface->At(x, y));
                if (win::GetRValue(c) > 90 && win::GetGValue(c) > 90 && win::GetBValue(c) > 90) ++n;
            }
        return n;
    }
    win::HWND hwnd;
};

class TracksTest : public RealDeviceTest {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        WriteSrt(dir_->File("eng.srt"), "HELLO WORLD");
        WriteSrt(dir_->File("deu.srt"), "HALLO WELT WIE GEHT ES");
        WriteSrt(dir_->File("plain.srt"), "BESIDE THE CLIP");
        WriteSrt(dir_->File("named.srt"), "NAMED BY THE SET ITEM");
        const std::string blue = " -f lavfi -i color=c=blue:s=" + std::to_string(kW) + "x" + std::to_string(kH) +
                                 ":d=3:r=25";
        const std::string tone = [](int hz) {
            return " -f lavfi -i sine=frequency=" + std::to_string(hz) + ":sample_rate=" + std::to_string(kRate) +
                   ":duration=3";
        }(440);
        ok_ = support::RunTool("ffmpeg -loglevel error -y" + blue + tone + " -f lavfi -i sine=frequency=880:sample_rate=" +
                               std::to_string(kRate) + ":duration=3 -i " + ShellQuote(dir_->File("eng.srt")) + " -i " +
                               ShellQuote(dir_->File("deu.srt")) +
                               " -map 0 -map 1 -map 2 -map 3 -map 4 -c:v libx264 -pix_fmt yuv420p -c:a libvorbis -c:s srt"
                               " -metadata:s:a:0 language=eng -metadata:s:a:0 title=Main"
                               " -metadata:s:a:1 language=fra -metadata:s:a:1 title=Commentary"
                               " -metadata:s:s:0 language=eng -metadata:s:s:1 language=deu -metadata:s:s:1 title=Deutsch " +
                               ShellQuote(dir_->File("tracks.mkv"))) &&
              support::RunTool("ffmpeg -loglevel error -y" + blue + tone +
                               " -c:v libx264 -pix_fmt yuv420p -c:a libvorbis " + ShellQuote(dir_->File("plain.mkv"))) &&
              support::RunTool("cp " + ShellQuote(dir_->File("plain.mkv")) + " " + ShellQuote(dir_->File("lone.mkv")));
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        RealDeviceTest::SetUp();
        ASSERT_TRUE(ok_) << "the clips could not be made";
    }
    MCIERROR Set(DWORD flags, DWORD audio, DWORD text, const char* file = nullptr) {
        MCI_DGV_SET_PARMS p;
        p.dwAudioTrack = audio;
        p.dwTextTrack = text;
        p.lpstrTextFile = file;
        return mciSendCommandA(id_, MCI_SET, flags | MCI_WAIT, &p);
    }
    std::string Info(DWORD item, DWORD track) {
        char text[64] = "unchanged";
        MCI_DGV_INFO_PARMS p;
        p.lpstrReturn = text;
        p.dwRetSize = sizeof text;
        p.dwItem = item;
        p.dwTrack = track;
        EXPECT_EQ(mciSendCommandA(id_, MCI_INFO, MCI_DGV_INFO_ITEM | MCI_TRACK | MCI_WAIT, &p), 0u) << item;
        return text;
    }
    // Plays to `ms` in `screen` and answers the white pixels of the frame
    // shown there. (A seek lands past a subtitle that began before it: the
    // engine's demuxers do not send it again.)
    int WhiteAt(Screen& screen, DWORD ms) {
        MCI_ANIM_WINDOW_PARMS w;
        w.hWnd = screen.hwnd;
        EXPECT_EQ(mciSendCommandA(id_, MCI_WINDOW, MCI_ANIM_WINDOW_HWND | MCI_WAIT, &w), 0u);
        EXPECT_EQ(Play(id_, MCI_FROM | MCI_TO | MCI_WAIT, 0, 0, ms), 0u);
        RunLoopFor(std::chrono::milliseconds(100));
        return screen.WhitePixels();
    }
    static inline TempDir* dir_ = nullptr;
    static inline bool ok_ = false;
    MCIDEVICEID id_ = 0;
};

TEST_F(TracksTest, TracksAreCountedTaggedAndChosen) {
    ASSERT_EQ(Open(dir_->File("tracks.mkv"), &id_), 0u);
    EXPECT_EQ(Status(id_, MCI_DGV_STATUS_AUDIO_TRACKS), 2u);
    EXPECT_EQ(Status(id_, MCI_DGV_STATUS_TEXT_TRACKS), 2u);
    EXPECT_EQ(Status(id_, MCI_DGV_STATUS_AUDIO_TRACK), 1u);
    EXPECT_EQ(Status(id_, MCI_DGV_STATUS_TEXT_TRACK), 1u);
    // Language codes as the engine gives them: ISO 639-1 where one exists.
    EXPECT_EQ(Info(MCI_DGV_INFO_AUDIO_LANGUAGE, 1), "en");
    EXPECT_EQ(Info(MCI_DGV_INFO_AUDIO_TITLE, 1), "Main");
    EXPECT_EQ(Info(MCI_DGV_INFO_AUDIO_LANGUAGE, 2), "fr");
    EXPECT_EQ(Info(MCI_DGV_INFO_AUDIO_TITLE, 2), "Commentary");
    EXPECT_EQ(Info(MCI_DGV_INFO_TEXT_LANGUAGE, 2), "de");
    EXPECT_EQ(Info(MCI_DGV_INFO_TEXT_TITLE, 2), "Deutsch");
    EXPECT_EQ(Info(MCI_DGV_INFO_TEXT_TITLE, 1), "");

    EXPECT_EQ(Set(MCI_DGV_SET_AUDIO_TRACK, 2, 0), 0u);
    EXPECT_EQ(Status(id_, MCI_DGV_STATUS_AUDIO_TRACK), 2u);
    EXPECT_EQ(Set(MCI_DGV_SET_TEXT_TRACK, 1, 2), 0u);
    EXPECT_EQ(Status(id_, MCI_DGV_STATUS_TEXT_TRACK), 2u);
    EXPECT_EQ(Set(MCI_DGV_SET_TEXT_TRACK, 1, 0), 0u);
    EXPECT_EQ(Status(id_, MCI_DGV_STATUS_TEXT_TRACK), 0u);
    // Tracks that are not there.
    EXPECT_EQ(Set(MCI_DGV_SET_AUDIO_TRACK, 3, 0), MCIERR_OUTOFRANGE);
    EXPECT_EQ(Set(MCI_DGV_SET_AUDIO_TRACK, 0, 0), MCIERR_OUTOFRANGE);
    EXPECT_EQ(Set(MCI_DGV_SET_TEXT_TRACK, 1, 3), MCIERR_OUTOFRANGE);
    EXPECT_EQ(Set(MCI_DGV_SET_TEXT_FILE, 1, 0, "/no/such/file.srt"), MCIERR_FILE_NOT_FOUND);
    EXPECT_EQ(Status(id_, MCI_DGV_STATUS_AUDIO_TRACK), 2u);
    MCI_DGV_INFO_PARMS p;
    char text[8];
    p.lpstrReturn = text;
    p.dwRetSize = sizeof text;
    p.dwItem = MCI_DGV_INFO_AUDIO_TITLE;
    p.dwTrack = 3;
    EXPECT_EQ(mciSendCommandA(id_, MCI_INFO, MCI_DGV_INFO_ITEM | MCI_TRACK | MCI_WAIT, &p), MCIERR_OUTOFRANGE);
    // A title longer than the buffer is cut, NUL-terminated.
    p.dwTrack = 2;
    ASSERT_EQ(mciSendCommandA(id_, MCI_INFO, MCI_DGV_INFO_ITEM | MCI_TRACK | MCI_WAIT, &p), 0u);
    EXPECT_EQ(std::string(text), "Comment");
}

TEST_F(TracksTest, SubtitlesAreDrawnOverThePictureAndGoWhenTurnedOff) {
    Screen screen;
    ASSERT_EQ(Open(dir_->File("tracks.mkv"), &id_), 0u);
    ASSERT_EQ(SetFormat(id_, MCI_FORMAT_MILLISECONDS), 0u);
    const int first = WhiteAt(screen, 1000);
    EXPECT_GT(first, 10);
    ASSERT_EQ(Set(MCI_DGV_SET_TEXT_TRACK, 1, 0), 0u);
    EXPECT_EQ(WhiteAt(screen, 1000), 0);
    ASSERT_EQ(Set(MCI_DGV_SET_TEXT_TRACK, 1, 2), 0u);
    const int second = WhiteAt(screen, 1000);
    EXPECT_GT(second, first);  // the longer line
    EXPECT_EQ(Simple(id_, MCI_CLOSE), 0u);

    // A file beside the clip with its name, shown without being asked for.
    ASSERT_EQ(Open(dir_->File("plain.mkv"), &id_), 0u);
    ASSERT_EQ(SetFormat(id_, MCI_FORMAT_MILLISECONDS), 0u);
    EXPECT_EQ(Status(id_, MCI_DGV_STATUS_TEXT_TRACKS), 1u);
    EXPECT_GT(WhiteAt(screen, 1000), 10);
    EXPECT_EQ(Simple(id_, MCI_CLOSE), 0u);

    // One named by the set item, on a clip that has none; the position stays.
    ASSERT_EQ(Open(dir_->File("lone.mkv"), &id_), 0u);
    ASSERT_EQ(SetFormat(id_, MCI_FORMAT_MILLISECONDS), 0u);
    EXPECT_EQ(Status(id_, MCI_DGV_STATUS_TEXT_TRACKS), 0u);
    EXPECT_EQ(WhiteAt(screen, 1000), 0);
    const std::string named = dir_->File("named.srt");
    ASSERT_EQ(Set(MCI_DGV_SET_TEXT_FILE, 1, 0, named.c_str()), 0u);
    EXPECT_EQ(Status(id_, MCI_DGV_STATUS_TEXT_TRACKS), 1u);
    EXPECT_EQ(Status(id_, MCI_STATUS_POSITION), 1000u);
    EXPECT_GT(WhiteAt(screen, 1000), 10);
}

TEST_F(TracksTest, TheChosenAudioTrackIsTheOneHeard) {
    support::SoundServer server;
    ASSERT_TRUE(server.Running()) << server.Log();
    const support::ScopedEnvironment machine({{"PULSE_SERVER", server.Address()}});
    ServiceSettings s = GetServiceSettings();
    s.audioOutput = ServiceSettings::AudioOutput::Default;
    SetServiceSettings(s);
    ASSERT_EQ(Open(dir_->File("tracks.mkv"), &id_), 0u);
    ASSERT_EQ(SetFormat(id_, MCI_FORMAT_MILLISECONDS), 0u);
    for (const auto& [track, tone] : {std::pair{2u, 880.0}, std::pair{1u, 440.0}}) {
        SCOPED_TRACE(track);
        ASSERT_EQ(Set(MCI_DGV_SET_AUDIO_TRACK, track, 0), 0u);
        const std::string heard = dir_->File("heard" + std::to_string(track) + ".wav");
        support::OutputRecording recording(server, heard, kRate);
        ASSERT_TRUE(recording.Started());
        RunLoopFor(std::chrono::milliseconds(300));
        ASSERT_EQ(Play(id_, MCI_FROM | MCI_TO | MCI_WAIT, 0, 0, 1500), 0u);
        RunLoopFor(std::chrono::milliseconds(300));
        recording.Stop();
        support::WavData wav;
        ASSERT_TRUE(support::ReadWav(heard, wav));
        EXPECT_NEAR(support::LoudToneFrequency(wav), tone, tone * 0.04);
    }
}

}  // namespace
