// Bad input to the real service: files that cannot be played fail at open,
// quickly, with their own code; awkward file names open; refused commands
// answer their error and change nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "tests/mci/MciHelpers.h"
#include "tests/support/MediaFiles.h"

using namespace mcitest;
using support::TempDir;

namespace {

// Runs the real service against unplayable files, a process with no descriptors to spare, unknown
// types, odd file names and refused commands, and compares each answer with an exact error code.
// Media is written into a temporary folder, in some cases damaged on purpose, and then opened
// through the shared command helpers. The failure tests also check what is left behind: no device
// id, no open device, no moved position and no notice. A device that a test leaves open is closed
// by the fixture's TearDown, which walks the list of open devices.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the whole file through stream buffer iterators, so no byte is skipped or translated. A
// file that cannot be opened gives an empty string and no error.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using BadInputTest = RealDeviceTest;

TEST_F(BadInputTest, FilesThatCannotBePlayedFailAtOpenInBoundedTime) {
    TempDir dir;
    const std::string wav = dir.File("good.wav");
    ASSERT_TRUE(support::WriteToneWav(wav, 22050, 440.0, 22050, 1));
    const std::string avi = dir.File("good.avi");
    ASSERT_TRUE(support::MakeTestVideo(avi, support::Container::Avi, 10, 64, 48, 10, false));
    const std::string wavBytes = ReadBytes(wav), aviBytes = ReadBytes(avi);

    // The two-byte tag follows 12 bytes of RIFF header and 8 bytes of chunk name and size, so it
    // starts at offset 20. It is little-endian: 0x34 then 0x12 reads as 0x1234. The rest of the
    // file stays valid.
    std::string badFormat = wavBytes;
    badFormat[20] = 0x34;  // format tag: no such codec
    badFormat[21] = 0x12;
    // The first 12 bytes (RIFF, size, form type) and the total length stay as they were, so the
    // file still announces itself as an AVI and only its contents are unreadable.
    std::string garbledAvi = aviBytes.substr(0, 12) + std::string(aviBytes.size() - 12, '\x5a');
    // This path exists but is a directory, hence a different code from the missing files.
    std::filesystem::create_directory(dir.File("folder.avi"));
    const struct {
        const char* name;
        std::string bytes;
        // When false, nothing is written: the path stays missing, or stays the directory made
        // above.
        bool write;
        MCIERROR expected;
    } cases[] = {
        {"missing.wav", "", false, MCIERR_FILE_NOT_FOUND},
        {"missing.avi", "", false, MCIERR_FILE_NOT_FOUND},
        {"folder.avi", "", false, MCIERR_INVALID_FILE},
        {"empty.wav", "", true, MCIERR_INVALID_FILE},
        {"notes.wav", std::string(4000, 'x') + "not sound at all", true, MCIERR_INVALID_FILE},
        {"notes.mkv", "This is a text file.\n", true, MCIERR_INVALID_FILE},
        {"cut header.wav", wavBytes.substr(0, 30), true, MCIERR_INVALID_FILE},
        {"bad codec.wav", badFormat, true, MCIERR_INVALID_FILE},
        {"cut.avi", aviBytes.substr(0, 300), true, MCIERR_INVALID_FILE},
        {"garbled.avi", garbledAvi, true, MCIERR_INVALID_FILE},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File(c.name);
        if (c.write) WriteBytes(path, c.bytes);
        MCIDEVICEID id = 0;
        const auto start = Clock::now();
        EXPECT_EQ(Open(path, &id), c.expected) << c.name;
        // A file whose pipeline falls silent is given up after two silences
        // of 1.5 s (it is tried twice): well before the open's own 10 s.
        EXPECT_LT(MsSince(start), support::Slack(6000)) << c.name;
        // Open copies the id out of the parameter block even when it fails, so this checks that a
        // failed open hands out no device.
        EXPECT_EQ(id, 0u) << c.name;
        char text[256];
        EXPECT_NE(mciGetErrorStringA(c.expected, text, sizeof text), 0);
    }
    EXPECT_TRUE(OpenDevices().empty());
}

// Takes every file descriptor the process has left (under a lowered soft
// limit, so that there are few), and gives them back when it goes.
class DescriptorsTaken {
public:
    // Only the soft limit is lowered, since a process may raise that again up to its hard limit
    // without privilege. The minimum keeps a limit that is already below 1024.
    DescriptorsTaken() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit low = saved_;
        low.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 1024);
        setrlimit(RLIMIT_NOFILE, &low);
        // Ends at the first open that fails, which is how the limit shows itself. With 10
        // descriptors already in use and a limit of 1024, it would take 1014.
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken_.push_back(fd);
        // A few stay free, far fewer than an open of media needs: the
        // sanitizer runtimes check memory through a pipe of their own.
        for (int i = 0; i < 4 && !taken_.empty(); ++i) {
            ::close(taken_.back());
            taken_.pop_back();
        }
    }
    ~DescriptorsTaken() {
        for (int fd : taken_) ::close(fd);
        setrlimit(RLIMIT_NOFILE, &saved_);
    }

private:
    rlimit saved_{};
    std::vector<int> taken_;
};

TEST_F(BadInputTest, AProcessOutOfFileDescriptorsIsToldSoAtOnceAndQuietly) {
    TempDir dir;
    const std::string wav = dir.File("tone.wav");
    const std::string avi = dir.File("clip.avi");
    ASSERT_TRUE(support::WriteToneWav(wav, 11025, 440.0, 22050, 1));
    ASSERT_TRUE(support::MakeTestVideo(avi, support::Container::Avi, 5, 64, 48, 10, false));
    // What the engine writes meanwhile goes to a file of its own.
    const std::string log = dir.File("stderr.txt");
    // Standard error is duplicated and the log opened before the descriptors are taken, because
    // afterwards too few would be left to count on.
    const int savedErr = ::dup(2);
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(logFd, 0);
    ::dup2(logFd, 2);
    ::close(logFd);
    {
        // The inner scope gives the descriptors back before the log is read and the files are
        // opened again.
        DescriptorsTaken taken;
        for (const std::string& path : {wav, avi}) {
            MCIDEVICEID id = 0;
            const auto start = Clock::now();
            EXPECT_EQ(Open(path, &id), MCIERR_OUT_OF_MEMORY) << path;
            EXPECT_LT(MsSince(start), support::Slack(200)) << path;
        }
    }
    ::dup2(savedErr, 2);
    ::close(savedErr);
    EXPECT_LT(std::filesystem::file_size(log), 2000u) << ReadBytes(log);
    char text[256];
    ASSERT_NE(mciGetErrorStringA(MCIERR_OUT_OF_MEMORY, text, sizeof text), 0);
    // The code alone speaks of memory, so the text has to name the real cause.
    EXPECT_NE(std::string(text).find("open files"), std::string::npos) << text;
    // With the descriptors back, the same files open.
    MCIDEVICEID id = 0;
    EXPECT_EQ(Open(wav, &id), 0u);
    EXPECT_TRUE(OpenDevices().size() == 1u);
}

TEST_F(BadInputTest, UnknownTypesAndExtensionsAreRefused) {
    MCIDEVICEID id = 0;
    EXPECT_EQ(Open("/tmp/clip.xyz", &id), MCIERR_EXTENSION_NOT_FOUND);
    EXPECT_EQ(Open("/tmp/clip.wav", &id, "Gramophone"), MCIERR_INVALID_DEVICE_NAME);
    // With an empty element, the helper leaves out the element flag, so the type alone decides the
    // answer.
    EXPECT_EQ(Open("", &id, "Videodisc"), MCIERR_DEVICE_NOT_INSTALLED);
    EXPECT_EQ(Open("/nonexistent/song.mid", &id), MCIERR_FILE_NOT_FOUND);
    EXPECT_EQ(Open("", &id, "DigitalVideo"), MCIERR_FILENAME_REQUIRED);
    EXPECT_TRUE(OpenDevices().empty());
}

TEST_F(BadInputTest, AwkwardFileNamesOpen) {
    TempDir dir;
    // Characters that mean something in a URI or a shell must be taken literally: "%20" stays
    // three characters, "#" starts no fragment and "file:" is no scheme.
    const char* names[] = {"with space.wav", "it's \"quoted\".wav", "bang!.wav", "hash#tag.wav",
                           "fifty%20percent.wav", "grüße ñ 日本.wav", "file:like.wav"};
    for (const char* name : names) {
        const std::string path = dir.File(name);
        ASSERT_TRUE(support::WriteToneWav(path, 11025, 440.0, 22050, 1)) << name;
        MCIDEVICEID id = 0;
        ASSERT_EQ(Open(path, &id), 0u) << name;
        // 11025 samples at 22050 per second last 500 ms.
        EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 500u) << name;
        EXPECT_EQ(Simple(id, MCI_CLOSE), 0u);
    }
    // A name relative to the working folder opens too.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    MCIDEVICEID id = 0;
    EXPECT_EQ(Open("hash#tag.wav", &id), 0u);
    std::filesystem::current_path(cwd);
}

TEST_F(BadInputTest, RefusedCommandsAnswerTheirErrorAndChangeNothing) {
    TempDir dir;
    const std::string wav = dir.File("tone.wav");
    ASSERT_TRUE(support::WriteToneWav(wav, 22050, 440.0, 22050, 1));
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(wav, &id), 0u);
    // The sound lasts 1000 ms, so 400 is neither start nor end, and a command that wrongly rewinds
    // or seeks shows up. It also makes 1001 the first position out of range.
    ASSERT_EQ(SeekTo(id, 400), 0u);

    MCI_PLAY_PARMS play;
    MCI_SEEK_PARMS seek;
    MCI_SET_PARMS set;
    MCI_STATUS_PARMS status;
    MCI_GENERIC_PARMS generic;
    MCI_ANIM_STEP_PARMS step;
    MCI_ANIM_RECT_PARMS rect;
    const struct {
        const char* what;
        UINT command;
        DWORD flags;
        void* params;
        // Runs just before its command is sent. The rows share the parameter blocks above, so
        // values set by one row remain until another overwrites them.
        std::function<void()> prepare;
        MCIERROR expected;
    } cases[] = {
        {"seek past the end", MCI_SEEK, MCI_TO | MCI_WAIT, &seek, [&] { seek.dwTo = 1001; }, MCIERR_OUTOFRANGE},
        {"play from past the end", MCI_PLAY, MCI_FROM | MCI_NOTIFY, &play, [&] { play.dwFrom = 5000; },
         MCIERR_OUTOFRANGE},
        {"play to before from", MCI_PLAY, MCI_FROM | MCI_TO, &play, [&] { play = {0, 600, 500}; }, MCIERR_OUTOFRANGE},
        {"seek with two targets", MCI_SEEK, MCI_SEEK_TO_START | MCI_SEEK_TO_END, &seek, [] {},
         MCIERR_FLAGS_NOT_COMPATIBLE},
        {"seek without a target", MCI_SEEK, MCI_WAIT, &seek, [] {}, MCIERR_MISSING_PARAMETER},
        {"time format the device lacks", MCI_SET, MCI_SET_TIME_FORMAT, &set,
         [&] { set.dwTimeFormat = MCI_FORMAT_SMPTE_25; }, MCIERR_BAD_TIME_FORMAT},
        {"unknown time format", MCI_SET, MCI_SET_TIME_FORMAT, &set, [&] { set.dwTimeFormat = 77; },
         MCIERR_BAD_TIME_FORMAT},
        {"open the door", MCI_SET, MCI_SET_DOOR_OPEN, &set, [] {}, MCIERR_UNSUPPORTED_FUNCTION},
        {"unknown status item", MCI_STATUS, MCI_STATUS_ITEM, &status, [&] { status.dwItem = 99; },
         MCIERR_BAD_CONSTANT},
        {"status of track 2", MCI_STATUS, MCI_STATUS_ITEM | MCI_TRACK, &status,
         [&] { status = {0, 0, MCI_STATUS_LENGTH, 2}; }, MCIERR_OUTOFRANGE},
        {"status without a record", MCI_STATUS, MCI_STATUS_ITEM, nullptr, [] {}, MCIERR_NULL_PARAMETER_BLOCK},
        {"unknown play flag", MCI_PLAY, MCI_FROM | 0x00100000, &play, [&] { play.dwFrom = 0; },
         MCIERR_UNSUPPORTED_FLAG},
        {"unknown stop flag", MCI_STOP, 0x00000100, &generic, [] {}, MCIERR_UNSUPPORTED_FLAG},
        {"step a sound", MCI_STEP, MCI_ANIM_STEP_FRAMES, &step, [] {}, MCIERR_UNSUPPORTED_FUNCTION},
        {"put a sound", MCI_PUT, MCI_ANIM_RECT | MCI_ANIM_PUT_DESTINATION, &rect, [] {},
         MCIERR_UNSUPPORTED_FUNCTION},
        {"unknown command", 0x0899, 0, &generic, [] {}, MCIERR_UNRECOGNIZED_COMMAND},
        {"resume while stopped", MCI_RESUME, MCI_WAIT, &generic, [] {}, MCIERR_NONAPPLICABLE_FUNCTION},
    };
    NoticeWindow w;
    for (const auto& c : cases) {
        c.prepare();
        // Must follow prepare, since some rows assign the whole block and would clear the
        // callback. The cast relies on each block beginning with the callback field.
        if (c.params) static_cast<MCI_GENERIC_PARMS*>(c.params)->dwCallback = w.Callback();
        EXPECT_EQ(mciSendCommandA(id, c.command, c.flags, c.params), c.expected) << c.what;
        EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 400u) << c.what;
        EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP) << c.what;
        EXPECT_EQ(Status(id, MCI_STATUS_TIME_FORMAT), MCI_FORMAT_MILLISECONDS) << c.what;
    }
    // Notices arrive as window messages, so without running the loop the list would be empty even
    // if one had been sent.
    RunLoopFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(w.notices.empty());  // a refused command sends no notice

    ASSERT_EQ(Simple(id, MCI_CLOSE), 0u);
    EXPECT_EQ(Simple(id, MCI_PLAY, 0), MCIERR_INVALID_DEVICE_ID);
    // Sent directly because the Status helper itself expects success and would fail the test here.
    MCI_STATUS_PARMS st;
    st.dwItem = MCI_STATUS_MODE;
    EXPECT_EQ(mciSendCommandA(id, MCI_STATUS, MCI_STATUS_ITEM, &st), MCIERR_INVALID_DEVICE_ID);
}

}  // namespace
