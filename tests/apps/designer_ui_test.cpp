// The designer in a real window on a private X display under a window
// manager, worked with xdotool only: a player taken from the palette onto
// the form, a property typed into the inspector, the form saved with
// Ctrl+S and run with F9 in a window of its own, and the saved file opened
// again and saved unchanged.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/vcl/Package.h"
#include "platform/win/Snapshot.h"
#include "platform/vcl/TypeInfo.h"
#include "tests/apps/WindowManager.h"
#include "tests/present/XServer.h"
#include "tests/support/MediaFiles.h"

extern char** environ;

namespace {

using present::test::RunCommand;
using apptest::PollFor;
using Clock = std::chrono::steady_clock;

// The designer's layout in its client area: the palette's tabs and one row
// of 30-pixel buttons (58 pixels in all) above the inspector (260 pixels
// wide, its values from x = 130, 18-pixel rows under a 20-pixel tab row)
// and the form beside it.
constexpr int kPaletteHeight = 58;
constexpr int kInspectorWidth = 260;
constexpr int kValueX = 130;
constexpr int kFirstRow = kPaletteHeight + 22;
constexpr int kRow = 18;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Under a real window manager, as a user's desktop has.
class DesignerUi : public apptest::WindowManagerTest {
protected:
    void TearDown() override { Stop(); }

    void Start(const std::string& form) {
        const std::string cmd = "exec " + std::string(PELLAX_DESIGNER) + " '" + PELLAX_PACKAGE + "' '" + form + "' > '" +
                                dir_.File("designer.out") + "' 2>&1";
        const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
        ASSERT_EQ(posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    }
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        // The shell became the designer (exec): wait until its window is
        // gone.
        PollFor([&] { return !server_->HasWindow(title_) && !server_->HasWindow("*" + title_); });
    }
    unsigned long Find(const std::string& title) {
        title_ = title;
        window_ = server_->FindWindow(title, std::chrono::seconds(15));
        if (window_) geometry_ = server_->Geometry(window_);
        return window_;
    }
    void Xdo(const std::string& args) {
        int status = -1;
        RunCommand("xdotool " + args, &status);
        ASSERT_EQ(status, 0) << "xdotool " << args;
    }
    void ClickAt(int x, int y) {
        Xdo("mousemove " + std::to_string(geometry_.left + x) + " " + std::to_string(geometry_.top + y) +
            " click 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    // A picture of the window beside the test's files, for the failure.
    std::string Picture() const {
        const std::string path = dir_.File("designer.png");
        const win::Surface shot = server_->Capture(geometry_);
        return win::SavePng(shot, path) ? " (picture " + path + ")" : "";
    }
    // How many pixels of a screen area are the glyphs' green.
    int GreenIn(const win::RECT& area) const {
        const win::Surface cell = server_->Capture(area);
        int n = 0;
        for (int y = 0; y < cell.Height(); ++y)
            for (int x = 0; x < cell.Width(); ++x) {
                const win::COLORREF c = win::ColorFromPixel(cell.At(x, y));
                n += win::GetGValue(c) > 100 && win::GetRValue(c) < 80 && win::GetBValue(c) < 80;
            }
        return n;
    }
    std::string Output() const { return Slurp(dir_.File("designer.out")); }

    support::TempDir dir_;
    pid_t pid_ = -1;
    unsigned long window_ = 0;
    std::string title_;
    win::RECT geometry_{};
};

// The row of a published property in the inspector for a component of
// `className`: the registry's order, events left out.
int RowOf(const std::string& className, const std::string& property) {
    const win::HINSTANCE pkg = vcl::LoadPackage(PELLAX_PACKAGE);
    vcl::RegisterPackage(pkg);
    int row = -1, i = 0;
    for (const vcl::TPropInfo* p : vcl::classes::Get(className).Properties()) {
        if (p->kind == vcl::TPropKind::Method) continue;
        if (p->name == property) row = i;
        ++i;
    }
    vcl::UnloadPackage(pkg);
    return row;
}

TEST_F(DesignerUi, PutAPlayerSetAPropertySaveAndReopen) {
    const int zoomRow = RowOf("TKorvelMediaPlayer", "DisplayZoom");
    ASSERT_GE(zoomRow, 0);
    const std::string form = dir_.File("form.txt");
    {
        std::ofstream(form) << "object Form1: TForm1\n  Left = 0\n  Top = 0\n  Width = 400\n  Height = 300\n"
                               "  Caption = 'Form1'\nend\n";
    }
    Start(form);
    ASSERT_NE(Find("form.txt - Designer"), 0u) << Output();
    Xdo("windowactivate --sync " + std::to_string(window_));

    // The package's page comes first: its first button is the player.
    ClickAt(19, 38);
    ClickAt(kInspectorWidth + 44, kPaletteHeight + 44);
    ASSERT_NE(server_->FindWindow("*form.txt - Designer", std::chrono::seconds(5)), 0u) << Output();

    // The new player is selected: the inspector scrolled by the wheel (three
    // rows a notch) to its DisplayZoom, and the value typed there.
    const int notches = zoomRow / 3;
    Xdo("mousemove " + std::to_string(geometry_.left + 60) + " " + std::to_string(geometry_.top + kFirstRow + 40));
    for (int i = 0; i < notches; ++i) Xdo("click 5");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ClickAt(kValueX + 40, kFirstRow + (zoomRow - 3 * notches) * kRow + kRow / 2);
    Xdo("type --delay 50 50");
    Xdo("key --clearmodifiers Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Xdo("key --clearmodifiers ctrl+s");
    ASSERT_NE(server_->FindWindow("form.txt - Designer", std::chrono::seconds(5)), 0u) << Output() << Picture();
    std::string saved;
    ASSERT_TRUE(PollFor([&] {
        saved = Slurp(form);
        return saved.find("KorvelMediaPlayer1") != std::string::npos;
    })) << saved;
    EXPECT_NE(saved.find("  object KorvelMediaPlayer1: TKorvelMediaPlayer\n    Left = 40\n    Top = 40\n"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("    DisplayZoom = 50\n"), std::string::npos) << saved;

    // On the form the bar has its design look: the Play glyph coloured.
    EXPECT_GT(GreenIn(win::RECT{geometry_.left + kInspectorWidth + 40, geometry_.top + kPaletteHeight + 40,
                                geometry_.left + kInspectorWidth + 68, geometry_.top + kPaletteHeight + 70}),
              0)
        << Picture();

    // F9 runs the form in a window of its own: the player's bar where it
    // was put, at run time (its buttons disabled with nothing open, so no
    // coloured glyph as at design time).
    Xdo("key --clearmodifiers F9");
    const unsigned long run = server_->FindWindow("Form1", std::chrono::seconds(8));
    ASSERT_NE(run, 0u) << Output() << Picture();
    const win::RECT at = server_->Geometry(run);
    const win::RECT cell{at.left + 40, at.top + 40, at.left + 68, at.top + 70};
    ASSERT_TRUE(PollFor([&] {
        const win::Surface shot = server_->Capture(cell);
        int dark = 0;
        for (int y = 0; y < shot.Height(); ++y)
            for (int x = 0; x < shot.Width(); ++x) {
                const win::COLORREF c = win::ColorFromPixel(shot.At(x, y));
                dark += win::GetRValue(c) < 90 && win::GetGValue(c) < 90 && win::GetBValue(c) < 90;
            }
        return dark > 20;
    })) << Output();
    EXPECT_EQ(GreenIn(cell), 0);
    Stop();

    // Opened again and saved: the same text.
    { std::ofstream(dir_.File("marker")) << ""; }
    Start(form);
    ASSERT_NE(Find("form.txt - Designer"), 0u) << Output();
    Xdo("windowactivate --sync " + std::to_string(window_));
    std::remove(form.c_str());
    Xdo("key --clearmodifiers ctrl+s");
    std::string again;
    ASSERT_TRUE(PollFor([&] {
        again = Slurp(form);
        return !again.empty();
    })) << Output();
    EXPECT_EQ(again, saved);
}

// The Delete key takes the clicked panel away as one edit: Ctrl+Z brings
// it back, Ctrl+Y takes it away again (each state saved with Ctrl+S).
TEST_F(DesignerUi, TheDeleteKeyIsUndoneAndRedone) {
    const std::string form = dir_.File("del.txt");
    const std::string original =
        "object Form1: TForm1\n  Left = 0\n  Top = 0\n  Width = 400\n  Height = 300\n  Caption = 'Form1'\n"
        "  object Panel1: TPanel\n    Left = 16\n    Top = 16\n    Width = 185\n    Height = 41\n    TabOrder = 0\n"
        "  end\nend\n";
    { std::ofstream(form) << original; }
    Start(form);
    ASSERT_NE(Find("del.txt - Designer"), 0u) << Output();
    Xdo("windowactivate --sync " + std::to_string(window_));
    auto saveAndRead = [&] {
        std::remove(form.c_str());
        Xdo("key --clearmodifiers ctrl+s");
        std::string text;
        PollFor([&] {
            text = Slurp(form);
            return !text.empty();
        });
        return text;
    };
    ClickAt(kInspectorWidth + 4 + 60, kPaletteHeight + 4 + 30);
    Xdo("key --clearmodifiers Delete");
    ASSERT_NE(server_->FindWindow("*del.txt - Designer", std::chrono::seconds(5)), 0u) << Output() << Picture();
    const std::string deleted = saveAndRead();
    EXPECT_EQ(deleted.find("Panel1"), std::string::npos) << deleted;
    EXPECT_NE(deleted.find("object Form1: TForm1\n"), std::string::npos) << deleted;
    Xdo("key --clearmodifiers ctrl+z");
    EXPECT_EQ(saveAndRead(), original) << Picture();
    Xdo("key --clearmodifiers ctrl+y");
    EXPECT_EQ(saveAndRead(), deleted);
}

}  // namespace
