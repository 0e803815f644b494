// The design host's batch mode run as a user runs it, on the built package:
// opening a form file to edit, writing only where it may, its usage text,
// the classes it refuses, a renamed form's class, the errors of values
// given on its command line, and bars whose widths survive its write and
// read.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/FileWriter.h"
#include "platform/win/Snapshot.h"
#include "platform/win/Window.h"
#include "tests/support/MediaFiles.h"

namespace {

struct Result {
    int status = -1;
    std::string out;  // standard output and error, together
};

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

Result Designer(const std::vector<std::string>& args) {
    // Bounded, so that a run that would wait forever fails as one.
    std::string command = std::string("timeout 60 ") + PELLAX_DESIGNER + " " + PELLAX_PACKAGE;
    for (const std::string& a : args) command += " " + Quote(a);
    command += " 2>&1";
    Result r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) r.out.append(buffer, n);
    const int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class DesignerBatch : public ::testing::Test {
protected:
    support::TempDir dir;
};

TEST_F(DesignerBatch, OpensAFormToEditAndWritesOnlyWhereItMay) {
    const std::string form = dir.File("form.txt"), other = dir.File("other.txt");
    // A new form, written to a file that does not exist yet.
    Result r = Designer({"--add", "TPanel:Screen1", "--add", "TKorvelMediaPlayer:Player", "--set", "Display=Screen1",
                         "--out", form});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string written = Slurp(form);
    ASSERT_TRUE(Has(written, "    Display = Screen1\n")) << written;

    // Opened without --out: the edited form goes to standard output, the
    // file stays as it was.
    r = Designer({"--form", form, "--set", "Player:DisplayZoom=50"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Has(r.out, "Opened the form file " + form)) << r.out;
    EXPECT_TRUE(Has(r.out, "    DisplayZoom = 50\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "    Display = Screen1\n")) << r.out;
    EXPECT_EQ(Slurp(form), written);

    // Written back over the file it opened, under another spelling too.
    r = Designer({"--form", form, "--set", "Player:DisplayZoom=50", "--set", "Form1:Caption='Edited'", "--out",
                  dir.Path() + "/./form.txt"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string edited = Slurp(form);
    EXPECT_TRUE(Has(edited, "  Caption = 'Edited'\n")) << edited;
    EXPECT_TRUE(Has(edited, "    DisplayZoom = 50\n")) << edited;
    EXPECT_TRUE(Has(edited, "  object Screen1: TPanel\n")) << edited;
    EXPECT_TRUE(Has(edited, "    Display = Screen1\n")) << edited;

    // Any other existing file is refused, from a new form or an opened
    // one, before anything is done; --force lets it be overwritten.
    { std::ofstream(other) << "precious\n"; }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--add", "TPanel", "--out", other},
          std::vector<std::string>{"--form", form, "--out", other}}) {
        r = Designer(args);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(Has(r.out, other + " exists and is not the form file opened with --form; give --force"))
            << r.out;
        EXPECT_FALSE(Has(r.out, "Package Pellax")) << r.out;
        EXPECT_EQ(Slurp(other), "precious\n");
    }
    r = Designer({"--form", form, "--out", other, "--force"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(Slurp(other), edited);

    // A file that cannot be opened, or does not read, is an error and
    // writes nothing.
    r = Designer({"--form", dir.File("missing.txt"), "--out", dir.File("new.txt")});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Has(r.out, "cannot open the form file")) << r.out;
    { std::ofstream(other) << "object F: TNoSuchForm\nend\n"; }
    r = Designer({"--form", other, "--out", other});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Has(r.out, "Form file line 1: unknown class TNoSuchForm")) << r.out;
    EXPECT_EQ(Slurp(other), "object F: TNoSuchForm\nend\n");
    EXPECT_FALSE(std::ifstream(dir.File("new.txt")).good());
}

TEST_F(DesignerBatch, UsageTextSaysWhatFormOutAndForceDo) {
    Result r = Designer({"--help"});
    EXPECT_EQ(r.status, 0) << r.out;
    for (const char* part : {"--form FILE", "open the existing form file FILE to edit", "--out FILE",
                             "An existing FILE is overwritten only when it is the file", "opened with --form",
                             "--force"})
        EXPECT_TRUE(Has(r.out, part)) << part << " in\n" << r.out;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--frob"},
                                                 std::vector<std::string>{"--force"},
                                                 std::vector<std::string>{"--out"}}) {
        r = Designer(args);
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_TRUE(Has(r.out, "usage: designer PACKAGE")) << r.out;
    }
}

TEST_F(DesignerBatch, TheAccessClassIsRefusedLikeAnUnknownClass) {
    Result unknown = Designer({"--add", "TNoSuchControl"});
    Result access = Designer({"--add", "TOrvWinControl"});
    EXPECT_EQ(unknown.status, 1) << unknown.out;
    EXPECT_EQ(access.status, 1) << access.out;
    EXPECT_TRUE(Has(unknown.out, "designer: Class TNoSuchControl not found\n")) << unknown.out;
    EXPECT_TRUE(Has(access.out, "designer: Class TOrvWinControl not found\n")) << access.out;
    EXPECT_FALSE(Has(access.out, "Added")) << access.out;

    const std::string form = dir.File("access.txt");
    { std::ofstream(form) << "object Form1: TForm\n  object W: TOrvWinControl\n  end\nend\n"; }
    Result opened = Designer({"--form", form});
    EXPECT_EQ(opened.status, 1) << opened.out;
    EXPECT_TRUE(Has(opened.out, "designer: Form file line 2: unknown class TOrvWinControl\n")) << opened.out;
}

// --set of the form's Name renames its class too, as the designer's window
// does: the methods its events name go along, the next --set still finds
// its component, and the file opens again as that class. A form of a
// library class keeps its class.
TEST_F(DesignerBatch, RenamingTheFormRenamesItsClass) {
    const std::string form = dir.File("scene.txt");
    Result r = Designer({"--add", "TKorvelMediaPlayer:Player", "--set", "Form1:Name='SceneForm'", "--set",
                         "DisplayZoom=50", "--out", form});
    ASSERT_EQ(r.status, 0) << r.out;
    std::string written = Slurp(form);
    EXPECT_EQ(written.rfind("object SceneForm: TSceneForm\n", 0), 0u) << written;
    EXPECT_TRUE(Has(written, "  object Player: TKorvelMediaPlayer\n")) << written;
    EXPECT_TRUE(Has(written, "    DisplayZoom = 50\n")) << written;

    // Opened (its class made up from the file) with an event bound to a
    // method of the form, and renamed again.
    const std::string bound = dir.File("bound.txt");
    {
        std::string text = written;
        text.insert(text.find("    DisplayZoom = 50\n"), "    OnClick = PlayerClick\n");
        std::ofstream(bound) << text;
    }
    r = Designer({"--form", bound, "--set", "SceneForm:Name='StageForm'", "--set", "Player:DisplayZoom=60"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Has(r.out, "object StageForm: TStageForm\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "    OnClick = PlayerClick\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "    DisplayZoom = 60\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "Read back: the same form")) << r.out;

    const std::string library = dir.File("library.txt");
    { std::ofstream(library) << "object Form1: TForm\nend\n"; }
    r = Designer({"--form", library, "--set", "Form1:Name='Scene'"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Has(r.out, "object Scene: TForm\n")) << r.out;
}

TEST_F(DesignerBatch, ValuesFromTheCommandLineHaveNoLine) {
    const struct {
        const char* set;
        const char* message;
    } cases[] = {
        {"FileName=clip.wav", "designer: property FileName: expected a quoted string, found 'clip.wav'\n"},
        {"DisplayZoom=5 6", "designer: property DisplayZoom: expected the end of the line after the value"},
        {"Display=Nowhere", "designer: property Display: unknown component 'Nowhere'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        Result r = Designer({"--add", "TKorvelMediaPlayer", "--set", c.set});
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(Has(r.out, c.message)) << r.out;
        EXPECT_FALSE(Has(r.out, "line 1")) << r.out;
        EXPECT_FALSE(Has(r.out, "line 2")) << r.out;
    }
}

// Bars of every width from 253 to 300 with one, three and nine buttons,
// widened on the design surface: the host reads its own file back as the
// same form, and the form opened from that file writes the same file.
TEST_F(DesignerBatch, BarWidthsSurviveTheWriteAndTheRead) {
    const struct {
        const char* set;
        int n;
    } sets[] = {{"[btPlay]", 1}, {"[btPlay, btStop, btEject]", 3}, {"", 9}};
    std::vector<std::string> args;
    std::vector<std::pair<std::string, int>> expected;  // bar name, its width on the surface
    for (const auto& s : sets)
        for (int width = 253; width <= 300; ++width) {
            const std::string name = "Bar" + std::to_string(s.n) + "_" + std::to_string(width);
            args.insert(args.end(), {"--add", "TKorvelMediaPlayer:" + name});
            if (*s.set) args.insert(args.end(), {"--set", std::string("VisibleButtons=") + s.set});
            args.insert(args.end(), {"--set", "Width=" + std::to_string(width)});
            // Whole cells, and never fewer than n cells of 29 pixels.
            const int snapped = (width - 1) / s.n * s.n + 1;
            expected.emplace_back(name, std::max(snapped, 28 * s.n + 1));
        }
    const std::string first = dir.File("bars.txt"), second = dir.File("again.txt");
    args.insert(args.end(), {"--out", first});
    Result r = Designer(args);
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    EXPECT_TRUE(Has(r.out, "Read back: the same form\n"));
    const std::string text = Slurp(first);
    for (const auto& [name, width] : expected) {
        const std::size_t at = text.find("  object " + name + ": TKorvelMediaPlayer\n");
        ASSERT_NE(at, std::string::npos) << name;
        const std::size_t w = text.find("    Width = ", at);
        ASSERT_NE(w, std::string::npos) << name;
        EXPECT_EQ(std::stoi(text.substr(w + 12)), width) << name;
    }

    r = Designer({"--form", first, "--out", second});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(Slurp(second), text);
}

// What the batch mode writes goes through no planted link, replaces only
// regular files, keeps a replaced file's mode, and clears what a killed
// run left beside it.
TEST_F(DesignerBatch, WritesGoThroughNoLinkAndReplaceOnlyRegularFiles) {
    namespace fs = std::filesystem;
    const std::string form = dir.File("form.txt"), victim = dir.File("victim.txt");
    { std::ofstream(victim) << "precious\n"; }
    // The name an earlier version wrote through, planted as a link.
    ASSERT_EQ(::symlink(victim.c_str(), (form + ".designer-tmp").c_str()), 0);
    const long dead = support::DeadProcessId();
    const std::string leftover = dir.File(win::TemporaryName("form.txt", dead, 0));
    { std::ofstream(leftover) << "half a form"; }
    Result r = Designer({"--add", "TPanel", "--out", form});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(Slurp(victim), "precious\n");
    EXPECT_FALSE(fs::is_symlink(form));
    EXPECT_TRUE(Has(Slurp(form), "object Panel1: TPanel")) << Slurp(form);
    EXPECT_FALSE(fs::exists(leftover));

    // Saved over itself, a private form stays private.
    ASSERT_EQ(::chmod(form.c_str(), 0600), 0);
    r = Designer({"--form", form, "--set", "Form1:Caption='Private'", "--out", form});
    ASSERT_EQ(r.status, 0) << r.out;
    struct stat st {};
    ASSERT_EQ(::stat(form.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A link, a FIFO or a device is never replaced, by the form or the picture.
    const std::string link = dir.File("link.txt"), fifo = dir.File("pipe.png"), device = dir.File("full.png");
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 7)) == 0;
    r = Designer({"--add", "TPanel", "--out", link, "--force"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Has(r.out, "the form file is not saved: " + link + " is not a regular file")) << r.out;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Slurp(victim), "precious\n");
    for (const std::string& target : {fifo, device}) {
        if (target == device && !haveDevice) continue;
        const fs::file_type before = fs::symlink_status(target).type();
        r = Designer({"--add", "TPanel", "--png", target});
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(Has(r.out, "cannot write the picture " + target + ": " + target + " is not a regular file"))
            << r.out;
        EXPECT_EQ(fs::symlink_status(target).type(), before) << target;
    }
}

// A form file must be a file of a sensible size: what is not is refused
// at once with what it is, before the package loads.
TEST_F(DesignerBatch, FormFilesThatAreNoFilesOrTooLargeAreRefusedAtOnce) {
    const std::string fifo = dir.File("pipe.txt"), folder = dir.File("folder.txt"), big = dir.File("big.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    { std::ofstream(big) << "object Form1: TForm1\n"; }
    std::filesystem::resize_file(big, 100u << 20);
    const struct {
        std::string path, says;
    } cases[] = {
        {"/dev/zero", "it is a device, not a file"},
        {fifo, "it is a pipe, not a file"},
        {folder, "it is a folder, not a file"},
        {big, "it is 100.0 MiB, and a form file may be at most 64.0 MiB"},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const Result r = Designer({"--form", c.path, "--out", dir.File("out.txt")});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.path;
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(Has(r.out, "designer: cannot open the form file " + c.path + ": " + c.says)) << r.out;
        EXPECT_FALSE(Has(r.out, "Package Pellax")) << r.out;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.txt")));

    // A string longer than a form holds, in a file within the cap: refused
    // at its line, having cost little more than the file itself.
    const std::string longString = dir.File("long.txt");
    {
        std::ofstream out(longString);
        out << "object Form1: TForm1\n  Caption = '" << std::string(60u << 20, 'x') << "'\nend\n";
    }
    const Result r = Designer({"--form", longString});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Has(r.out, "designer: Form file line 2, property Caption: expected a string of at most 1.0 MiB"))
        << r.out.substr(0, 2000);
    rusage children{};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &children), 0);
    if (!PELLAX_SANITIZED) {
        EXPECT_LT(children.ru_maxrss, 150 * 1024) << "KiB at the most, for a file of 60 MiB";
    }
}

// Bounds past the largest window are clamped as the form is read: a tiny
// file cannot make the batch mode allocate gigabytes, and edges cannot
// overflow.
TEST_F(DesignerBatch, FormBoundsAreClampedToTheLargestWindow) {
    const std::string huge = dir.File("huge.txt"), far = dir.File("far.txt");
    { std::ofstream(huge) << "object Form1: TForm1\n  Width = 46340\n  Height = 46340\nend\n"; }
    { std::ofstream(far) << "object Form1: TForm1\n  Left = 2147483647\n  Width = 2147483647\n  Height = 60\nend\n"; }
    Result r = Designer({"--form", huge, "--out", dir.File("huge-out.txt")});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string side = std::to_string(win::kMaxWindowSide);
    EXPECT_TRUE(Has(Slurp(dir.File("huge-out.txt")), "  Width = " + side + "\n  Height = " + side + "\n"))
        << Slurp(dir.File("huge-out.txt"));
    r = Designer({"--form", far, "--out", dir.File("far-out.txt"), "--png", dir.File("far.png")});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Has(Slurp(dir.File("far-out.txt")), "  Left = " + std::to_string(win::kMaxWindowPosition) + "\n"))
        << Slurp(dir.File("far-out.txt"));
    const win::HBITMAP picture = win::LoadPng(dir.File("far.png"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), win::kMaxWindowSide);
    EXPECT_EQ(picture->Height(), 60);
}

// A form whose file would be larger than a form file may be (tabs in its
// strings are written as #9) is not written, and the text says the limit.
TEST_F(DesignerBatch, AFormFileTooLargeToOpenAgainIsNotWritten) {
    const std::string form = dir.File("tabs.txt"), out = dir.File("out.txt");
    {
        std::ofstream f(form);
        f << "object Form1: TForm1\n";
        const std::string tabs(1u << 20, '\t');
        for (int i = 0; i < 34; ++i)
            f << "  object Panel" << i << ": TPanel\n    Caption = '" << tabs << "'\n  end\n";
        f << "end\n";
    }
    const Result r = Designer({"--form", form, "--out", out});
    EXPECT_EQ(r.status, 1) << r.out.substr(0, 2000);
    EXPECT_TRUE(Has(r.out, "the form file is not saved: it would be 68.0 MiB, and a form file may be at most 64.0 MiB"))
        << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    EXPECT_FALSE(std::filesystem::exists(out));
}

// A form saved onto a full disk says so, with what the disk had free.
TEST_F(DesignerBatch, ASaveOntoAFullDiskSaysHowMuchWasFree) {
    const std::string disk = dir.File("disk");
    ASSERT_TRUE(std::filesystem::create_directory(disk));
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=8k") != 0) GTEST_SKIP() << "no mount here";
    std::vector<std::string> args;
    for (int i = 0; i < 200; ++i) args.insert(args.end(), {"--add", "TPanel"});
    args.insert(args.end(), {"--out", disk + "/form.txt"});
    const Result r = Designer(args);
    const auto left = std::distance(std::filesystem::directory_iterator(disk), {});
    ::umount2(disk.c_str(), MNT_DETACH);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Has(r.out, "the form file is not saved: the disk is full for " + disk + "/form.txt: ")) << r.out;
    EXPECT_TRUE(Has(r.out, " KiB free, ")) << r.out;
    EXPECT_FALSE(Has(r.out, "check that the folder")) << r.out;
    EXPECT_EQ(left, 0) << "nothing left on the disk";
}

// An allocation that fails (here under a limit of the address space)
// ends the batch mode with a text in words and status 1, not an abort or
// the standard library's name for it; the same limit leaves room for an
// ordinary form.
TEST_F(DesignerBatch, AnAllocationThatFailsEndsWithAClearText) {
    if (PELLAX_SANITIZED) GTEST_SKIP() << "a sanitizer's shadow memory needs the whole address space";
    const std::string small = dir.File("small.txt"), huge = dir.File("huge.txt");
    { std::ofstream(small) << "object Form1: TForm1\n  Width = 400\n  Height = 300\nend\n"; }
    { std::ofstream(huge) << "object Form1: TForm1\n  Width = 8192\n  Height = 8192\nend\n"; }
    auto limited = [&](const std::string& form) {
        const std::string command = "ulimit -v 400000; " + std::string(PELLAX_DESIGNER) + " " + PELLAX_PACKAGE +
                                    " --form " + Quote(form) + " >/dev/null 2>" + Quote(dir.File("err.txt"));
        const int raw = std::system(("sh -c " + Quote(command)).c_str());
        return std::make_pair(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir.File("err.txt")));
    };
    const auto [smallStatus, smallErr] = limited(small);
    ASSERT_EQ(smallStatus, 0) << smallErr;
    const auto [status, err] = limited(huge);
    EXPECT_EQ(status, 1) << err;
    EXPECT_EQ(err, "designer: There is not enough memory for this. Close other programs, or make what is asked for "
                   "smaller.\n");
}

}  // namespace
