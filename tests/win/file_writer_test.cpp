// Files written beside their target and renamed over it: nothing planted
// under a temporary name is written through, only regular files are
// replaced, a replaced file keeps its mode and owner, a write that loses
// a race to make a file keeps the winner's, the leftovers of dead
// processes go, and a full disk says how much was free.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/FileWriter.h"
#include "platform/win/Snapshot.h"
#include "platform/win/Types.h"

namespace {

namespace fs = std::filesystem;
using Kind = win::FileWriteError::Kind;

class FileWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pellax-writer-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        if (!mounted_.empty()) ::umount2(mounted_.c_str(), MNT_DETACH);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    std::string mounted_;
};

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The temporary name that the writer's next file after `taken` gets: the
// same but for its count.
std::string WithCount(const std::string& temp, unsigned n) {
    const std::size_t end = temp.rfind(".part");
    const std::size_t dash = temp.rfind('-', end);
    return temp.substr(0, dash + 1) + std::to_string(n) + temp.substr(end);
}

unsigned CountOf(const std::string& temp) {
    const std::size_t end = temp.rfind(".part");
    const std::size_t dash = temp.rfind('-', end);
    return static_cast<unsigned>(std::stoul(temp.substr(dash + 1, end - dash - 1)));
}

pid_t DeadProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST_F(FileWriterTest, LinksPlantedUnderTheTemporaryNamesAreNeverWrittenThrough) {
    const std::string victim = Path("victim.txt");
    Put(victim, "precious");
    const std::string target = Path("form.txt");
    std::string next;
    {
        win::FileWriter probe;
        ASSERT_TRUE(probe.Open(target));
        next = probe.TemporaryPath();
    }
    // The names the next writes would take, planted as links to the victim.
    const unsigned first = CountOf(next) + 1;
    for (unsigned n = first; n < first + 40; ++n) ASSERT_EQ(::symlink(victim.c_str(), WithCount(next, n).c_str()), 0);

    win::FileWriteError error;
    ASSERT_TRUE(win::WriteFileReplacing(target, "object Form1: TForm1\nend\n", &error)) << error.Text(target);
    EXPECT_EQ(Contents(victim), "precious");
    EXPECT_EQ(Contents(target), "object Form1: TForm1\nend\n");
    EXPECT_FALSE(fs::is_symlink(target));
    for (unsigned n = first; n < first + 40; ++n) EXPECT_TRUE(fs::is_symlink(WithCount(next, n))) << n;
}

TEST_F(FileWriterTest, OnlyARegularFileIsReplaced) {
    const std::string regular = Path("regular.png");
    Put(regular, "old");
    struct Case {
        const char* what;
        std::string path;
        bool make;  // false: the row cannot be made here (a device needs root)
    };
    std::vector<Case> cases;
    cases.push_back({"a FIFO", Path("pipe.png"), ::mkfifo(Path("pipe.png").c_str(), 0600) == 0});
    cases.push_back({"a folder", Path("folder.png"), fs::create_directory(Path("folder.png"))});
    cases.push_back({"a link to a regular file", Path("link.png"), ::symlink(regular.c_str(), Path("link.png").c_str()) == 0});
    cases.push_back({"a link to a device", Path("null.png"), ::symlink("/dev/null", Path("null.png").c_str()) == 0});
    cases.push_back({"a dangling link", Path("dangling.png"), ::symlink(Path("nothing").c_str(), Path("dangling.png").c_str()) == 0});
    cases.push_back({"a device (the full one)", Path("full.png"),
                     ::mknod(Path("full.png").c_str(), S_IFCHR | 0666, ::makedev(1, 7)) == 0});
    const std::vector<std::string> before = Listing();
    const win::Surface picture(4, 4, win::PixelFromColor(win::RGB(9, 8, 7)));
    for (const Case& c : cases) {
        if (!c.make) {
            std::printf("not tried here: %s\n", c.what);
            continue;
        }
        struct stat was {};
        ASSERT_EQ(::lstat(c.path.c_str(), &was), 0) << c.what;
        win::FileWriteError error;
        EXPECT_FALSE(win::WriteFileReplacing(c.path, "new", &error)) << c.what;
        EXPECT_EQ(error.kind, Kind::NotRegular) << c.what;
        EXPECT_NE(error.Text(c.path).find("not a regular file"), std::string::npos) << error.Text(c.path);
        EXPECT_FALSE(win::SavePng(picture, c.path)) << c.what;
        struct stat now {};
        ASSERT_EQ(::lstat(c.path.c_str(), &now), 0) << c.what;
        EXPECT_EQ(now.st_mode, was.st_mode) << c.what;
        EXPECT_EQ(now.st_ino, was.st_ino) << c.what;
    }
    EXPECT_EQ(Contents(regular), "old");
    EXPECT_EQ(Listing(), before) << "nothing left behind";
    // The regular file itself is replaced, and so is a name not there yet.
    EXPECT_TRUE(win::SavePng(picture, regular));
    EXPECT_TRUE(win::SavePng(picture, Path("new.png")));
    EXPECT_TRUE(win::LoadPng(regular));
}

TEST_F(FileWriterTest, AReplacedFileKeepsItsModeAndOwnership) {
    const struct {
        ::mode_t mode;
    } modes[] = {{0600}, {0640}, {0604}, {0755}};
    const ::mode_t mask = ::umask(022);
    for (const auto& m : modes) {
        const std::string file = Path("kept " + std::to_string(m.mode));
        Put(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), m.mode), 0);
        ASSERT_TRUE(win::WriteFileReplacing(file, "new"));
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, m.mode) << std::oct << m.mode;
        EXPECT_EQ(Contents(file), "new");
    }
    // A new file: the umask's share of 0666, or of the mode asked for.
    ASSERT_TRUE(win::WriteFileReplacing(Path("fresh"), "x"));
    ASSERT_TRUE(win::WriteFileReplacing(Path("private"), "x", nullptr, {0600, true}));
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(Path("fresh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_EQ(::stat(Path("private").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The group (and for root the owner) stays: root gives the file away,
    // a user to a group of theirs.
    const std::string owned = Path("owned");
    Put(owned, "old");
    uid_t uid = static_cast<uid_t>(-1);
    gid_t gid = 0;
    if (::geteuid() == 0) {
        uid = 4321;
        gid = 8765;
    } else {
        gid_t groups[64];
        const int n = ::getgroups(64, groups);
        for (int i = 0; i < n; ++i)
            if (groups[i] != ::getegid()) gid = groups[i];
        if (gid == 0) GTEST_SKIP() << "no second group to give the file to";
    }
    if (::chown(owned.c_str(), uid, gid) != 0) GTEST_SKIP() << "the file cannot be given away here";
    ASSERT_TRUE(win::WriteFileReplacing(owned, "new"));
    ASSERT_EQ(::stat(owned.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, gid);
    if (uid != static_cast<uid_t>(-1)) EXPECT_EQ(st.st_uid, uid);
}

TEST_F(FileWriterTest, TheLeftoversOfDeadProcessesGoAtTheNextWriteAndNothingElse) {
    // take.wav.pellax-HOST-PID-N.part, with the PID of a process or not.
    const pid_t dead = DeadProcess();
    const std::string gone = win::TemporaryName("take.wav", dead, 3);
    const std::string goneToo = win::TemporaryName("other.png", DeadProcess(), 0);
    const std::string alive = win::TemporaryName("take.wav", ::getppid(), 3);
    const std::string otherHost = "take.wav.pellax-elsewhere-" + std::to_string(dead) + "-0.part";
    const std::string oldPattern = "take.wav.partial-" + std::to_string(dead) + "-0";
    const std::string linkOfPattern = win::TemporaryName("link.wav", dead, 0);
    const std::string folderOfPattern = win::TemporaryName("folder", dead, 0);
    for (const std::string& n : {gone, goneToo, alive, otherHost, oldPattern}) Put(Path(n), std::string(1000, 'x'));
    ASSERT_EQ(::symlink(Path("take.wav").c_str(), Path(linkOfPattern).c_str()), 0);
    ASSERT_TRUE(fs::create_directory(Path(folderOfPattern)));

    ASSERT_TRUE(win::WriteFileReplacing(Path("take.wav"), "new"));
    std::vector<std::string> expected = {alive, otherHost, oldPattern, linkOfPattern, folderOfPattern, "take.wav"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listing(), expected);

    // The private files of the temporary folder follow the same rule.
    std::string made;
    const int fd = win::CreateTemporaryFile(dir_.string(), "pellax-sequencer.mid", made);
    ASSERT_GE(fd, 0);
    ::close(fd);
    struct stat st {};
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(win::RemoveLeftovers(dir_.string()), 0) << "its process is alive: " << made;
    EXPECT_TRUE(fs::exists(made));
}

// A writer killed in the middle of its write (kill -9) leaves its
// temporary file; the next write into the folder removes it.
TEST_F(FileWriterTest, AWriterKilledMidWriteLeavesNothingAfterTheNextWrite) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        win::FileWriter writer;
        if (!writer.Open(Path("take.wav")) || !writer.Write(std::string(8 << 20, 'x'))) ::_exit(1);
        (void)::write(ready[1], "w", 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(Listing().size(), 1u) << "the temporary file of the write under way";
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(Listing().size(), 1u) << "left by the killed writer";
    ASSERT_TRUE(win::WriteFileReplacing(Path("take.wav"), "whole"));
    EXPECT_EQ(Listing(), std::vector<std::string>{"take.wav"});
    EXPECT_EQ(Contents(Path("take.wav")), "whole");
}

// Twelve writers that each keep what is there: one makes the file, the
// others find it made; nobody sees an error other than that, and no
// temporary file is left.
TEST_F(FileWriterTest, WritersRacingToMakeAFileLeaveTheFirstOnesWhole) {
    const std::string target = Path("sample.avi");
    std::vector<std::thread> threads;
    std::vector<Kind> results(12);
    for (int i = 0; i < 12; ++i) {
        threads.emplace_back([&, i] {
            const std::string content(200000, static_cast<char>('a' + i));
            win::FileWriteError error;
            win::WriteFileReplacing(target, content, &error, {0666, false});
            results[static_cast<std::size_t>(i)] = error.kind;
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(std::count(results.begin(), results.end(), Kind::None), 1);
    EXPECT_EQ(std::count(results.begin(), results.end(), Kind::Exists), 11);
    const std::string content = Contents(target);
    ASSERT_EQ(content.size(), 200000u);
    EXPECT_EQ(std::count(content.begin(), content.end(), content[0]), 200000);
    EXPECT_EQ(Listing(), std::vector<std::string>{"sample.avi"});
}

TEST_F(FileWriterTest, AFullDiskAndAFileSizeLimitAreToldApart) {
    // A small disk of its own (root only: a mount).
    const std::string disk = Path("disk");
    ASSERT_TRUE(fs::create_directory(disk));
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") == 0) {
        mounted_ = disk;
        const std::string old = disk + "/take.wav";
        Put(old, "the old take");
        win::FileWriteError error;
        EXPECT_FALSE(win::WriteFileReplacing(old, std::string(2 << 20, 'x'), &error));
        EXPECT_EQ(error.kind, Kind::NoSpace);
        EXPECT_EQ(error.neededBytes, 2u << 20);
        EXPECT_LE(error.freeBytes, 256u * 1024);
        const std::string text = error.Text(old);
        EXPECT_NE(text.find("disk is full"), std::string::npos) << text;
        EXPECT_NE(text.find("KiB free, 2.0 MiB needed"), std::string::npos) << text;
        EXPECT_EQ(Contents(old), "the old take");
        // Found by a write, with nothing reserved: what the writes asked for.
        win::FileWriter writer;
        ASSERT_TRUE(writer.Open(old));
        EXPECT_FALSE(writer.Write(std::string(1 << 20, 'x')) && writer.Write(std::string(1 << 20, 'y')));
        EXPECT_EQ(writer.Error().kind, Kind::NoSpace);
        EXPECT_GE(writer.Error().neededBytes, 1u << 20);
        EXPECT_LE(writer.Error().neededBytes, 2u << 20);
        EXPECT_FALSE(writer.Commit());
        EXPECT_EQ(Contents(old), "the old take");
        EXPECT_EQ(std::distance(fs::directory_iterator(disk), {}), 1) << "nothing left on the disk";
    } else {
        std::printf("not tried here: a full disk (no mount)\n");
    }
    // A file size limit answers EFBIG, not a full disk.
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        win::FileWriteError error;
        const bool ok = win::WriteFileReplacing(Path("big"), std::string(100000, 'x'), &error);
        ::_exit(!ok && error.kind == Kind::TooLarge && !fs::exists(Path("big")) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(win::FormatBytes(512), "512 bytes");
    EXPECT_EQ(win::FormatBytes(3u << 29), "1.5 GiB");
}

// A name as long as a folder takes still has a temporary name of its
// own (the pattern cuts the name, not inside a UTF-8 character).
TEST_F(FileWriterTest, TheLongestNameIsWrittenToo) {
    std::string name;
    while (name.size() + 2 <= 255) name += "\xc3\xa9";  // é
    name += "x";
    ASSERT_EQ(name.size(), 255u);
    win::FileWriter writer;
    ASSERT_TRUE(writer.Open(Path(name))) << writer.Error().Text(name);
    const std::string temp = fs::path(writer.TemporaryPath()).filename().string();
    EXPECT_LE(temp.size(), 255u);
    EXPECT_EQ(temp.rfind(".part"), temp.size() - 5);
    const std::string kept = temp.substr(0, temp.find(".pellax-"));
    EXPECT_EQ(kept.size() % 2, 0u) << "a whole number of characters";
    ASSERT_TRUE(writer.Write("long"));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(Contents(Path(name)), "long");
    EXPECT_EQ(Listing(), std::vector<std::string>{name});
}

// A folder that may be written but not read (mode 0300) still takes a
// file: its names resolve without listing it. Needs another user than
// root, who reads every folder: run as root, the write is done as nobody.
TEST_F(FileWriterTest, AFolderThatCannotBeListedStillTakesAFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to become a user that permissions apply to";
    const std::string folder = Path("write-only");
    ASSERT_TRUE(fs::create_directory(folder));
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    if (::chown(folder.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "no user nobody to give the folder to";
    ASSERT_EQ(::chmod(folder.c_str(), 0300), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        ::_exit(win::WriteFileReplacing(folder + "/a.txt", "written") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot become nobody here";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Contents(folder + "/a.txt"), "written");
}

TEST_F(FileWriterTest, AMissingFolderIsNamed) {
    win::FileWriteError error;
    EXPECT_FALSE(win::WriteFileReplacing(Path("no such folder/a.txt"), "x", &error));
    EXPECT_EQ(error.kind, Kind::NoFolder);
    EXPECT_NE(error.Text("a").find("does not exist"), std::string::npos);
    EXPECT_FALSE(win::WriteFileReplacing(dir_.string() + "/", "x", &error));
    EXPECT_EQ(error.kind, Kind::NotRegular);
}

}  // namespace
