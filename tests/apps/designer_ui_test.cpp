// The designer in a real window on a private X display under a window
// manager, worked with xdotool only: a player taken from the palette onto
// the form, a property typed into the inspector, the form saved with
// Ctrl+S and run with F9 in a window of its own, and the saved file opened
// again and saved unchanged; and a whole form built with the mouse and the
// keys, from an empty one to a clip playing in its run window.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <climits>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/Package.h"
#include "platform/win/Snapshot.h"
#include "platform/vcl/TypeInfo.h"
#include "tests/apps/WindowManager.h"
#include "tests/apps/XClose.h"
#include "tests/present/XServer.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/RepaintLog.h"

extern char** environ;

namespace {

using present::test::RunCommand;
using apptest::PollFor;
using Clock = std::chrono::steady_clock;

// The designer's layout in its client area: the menu bar (25 pixels), the
// palette's tabs and one row of 30-pixel buttons (58 pixels in all) above
// the inspector (256 pixels and a 4-pixel splitter, its values from about
// x = 130, 18-pixel rows under a 20-pixel tab row) and the form area
// beside it, where the form's frame and title come before its client area.
constexpr int kMenuHeight = 25;
constexpr int kPaletteHeight = 58;
constexpr int kFormTop = kMenuHeight + kPaletteHeight;
constexpr int kInspectorWidth = 260;
// The form's client area, inside the frame and title drawn round it.
constexpr int kFormX = kInspectorWidth + 4;
constexpr int kFormY = kFormTop + 4 + 20;
constexpr int kValueX = 130;
constexpr int kFirstRow = kFormTop + 22;
constexpr int kRow = 18;
constexpr const char* kEmptyForm =
    "object Form1: TForm1\n  Left = 0\n  Top = 0\n  Width = 400\n  Height = 300\n  Caption = 'Form1'\nend\n";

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

    // Starts the designer on `form`, first written with `text` when one is
    // given, and activates its window once it shows the file's name.
    void OpenForm(const std::string& form, const std::string& text = {}) {
        if (!text.empty()) std::ofstream(form) << text;
        Start(form);
        const std::string name = form.substr(form.find_last_of('/') + 1);
        ASSERT_NE(Find(name + " - Designer"), 0u) << Output();
        Xdo("windowactivate --sync " + std::to_string(window_));
    }

    // Ctrl+S, and the text the designer then writes to `form`.
    std::string SaveAndRead(const std::string& form) {
        std::remove(form.c_str());
        Xdo("key --clearmodifiers ctrl+s");
        std::string text;
        PollFor([&] {
            text = Slurp(form);
            return !text.empty();
        });
        return text;
    }

    // Starts the designer on `form`, or on a new form when it is empty.
    void Start(const std::string& form) {
        // Every paint of the designer is checked against a paint of the
        // whole window from scratch.
        const std::string cmd = repaint_.Assignment() + " exec " + std::string(PELLAX_DESIGNER) + " '" + PELLAX_PACKAGE + "'" +
                                (form.empty() ? std::string{} : " '" + form + "'") + " > '" +
                                dir_.File("designer.out") + "' 2>&1";
        pid_ = present::test::StartChild({"/bin/sh", "-c", cmd});
        ASSERT_GT(pid_, 0);
    }
    void Stop() {
        if (pid_ <= 0) return;
        repaint_.Settle(step_);
        EXPECT_GT(repaint_.Checks(), 0) << "the designer ran no repaint check";
        present::test::EndChild(pid_, std::chrono::milliseconds(0));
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
        repaint_.Read(step_);
        step_ = "xdotool " + args;
        int status = -1;
        RunCommand("xdotool " + args, &status);
        ASSERT_EQ(status, 0) << "xdotool " << args;
    }
    void ClickAt(int x, int y) {
        Xdo("mousemove " + std::to_string(geometry_.left + x) + " " + std::to_string(geometry_.top + y) +
            " click 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    // A picture of the window beside the test's files (or in
    // PELLAX_UI_KEEP, which outlives them), for the failure.
    std::string Picture() const {
        const char* keep = std::getenv("PELLAX_UI_KEEP");
        const std::string path = keep ? std::string(keep) + "/designer.png" : dir_.File("designer.png");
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
    // How many of the form's grid dots (black on the form's grey face) a
    // screen area shows.
    int GridDotsIn(const win::RECT& area) const {
        const win::Surface shot = server_->Capture(area);
        int n = 0;
        for (int y = 0; y < shot.Height(); ++y)
            for (int x = 0; x < shot.Width(); ++x) n += win::ColorFromPixel(shot.At(x, y)) == 0;
        return n;
    }

    support::TempDir dir_;
    support::RepaintLog repaint_;
    std::string step_ = "the start";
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
    ASSERT_NO_FATAL_FAILURE(OpenForm(form, kEmptyForm));

    // The package's page comes first: its first button is the player.
    ClickAt(19, kMenuHeight + 38);
    ClickAt(kFormX + 44, kFormY + 44);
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
    EXPECT_GT(GreenIn(win::RECT{geometry_.left + kFormX + 40, geometry_.top + kFormY + 40,
                                geometry_.left + kFormX + 68, geometry_.top + kFormY + 70}),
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
    ASSERT_NO_FATAL_FAILURE(OpenForm(form));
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
    ASSERT_NO_FATAL_FAILURE(OpenForm(form, original));
    auto saveAndRead = [&] { return SaveAndRead(form); };
    ClickAt(kFormX + 4 + 60, kFormY + 4 + 30);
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

// The Left, Top, Width and Height written for the object `name` of a form
// text (the first of each after its line; -1 where missing).
std::array<int, 4> Bounds(const std::string& text, const std::string& name) {
    std::array<int, 4> out{-1, -1, -1, -1};
    const std::size_t at = text.find("object " + name + ": ");
    if (at == std::string::npos) return out;
    const char* keys[4] = {"Left = ", "Top = ", "Width = ", "Height = "};
    for (int i = 0; i < 4; ++i)
        if (const std::size_t k = text.find(keys[i], at); k != std::string::npos)
            out[static_cast<std::size_t>(i)] = std::atoi(text.c_str() + k + std::string(keys[i]).size());
    return out;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// A person's whole way through: a panel and a player put on an empty form
// from the palette, the player shown on the panel and given a clip in the
// inspector, both moved and resized with the mouse and with the keys (each
// edit undone and redone), the form saved, opened again and compared with
// the file it must be, then run: Play on the run window's bar shows the
// clip on the panel.
TEST_F(DesignerUi, AFormDesignedWithTheMouseAndKeysSavesAndPlays) {
    const std::string clip = dir_.File("clip.avi");
    ASSERT_TRUE(support::MakeTestVideo(clip, support::Container::Avi, 250, 160, 120, 25, false));
    const std::string form = dir_.File("scenario.txt");
    ASSERT_NO_FATAL_FAILURE(OpenForm(form, kEmptyForm));
    // A point of the designed form's client area, in the window's.
    const int fx = kFormX, fy = kFormY;
    auto key = [&](const std::string& keys) {
        Xdo("key --clearmodifiers " + keys);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    };
    auto saveAndRead = [&] { return SaveAndRead(form); };
    // A press at one point of the window, the pointer moved in steps and
    // let go at another.
    auto drag = [&](int x0, int y0, int x1, int y1) {
        Xdo("mousemove " + std::to_string(geometry_.left + x0) + " " + std::to_string(geometry_.top + y0) +
            " mousedown 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (int i = 1; i <= 4; ++i) {
            Xdo("mousemove " + std::to_string(geometry_.left + x0 + (x1 - x0) * i / 4) + " " +
                std::to_string(geometry_.top + y0 + (y1 - y0) * i / 4));
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        Xdo("mouseup 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    };
    // The value of one of the player's properties clicked: the inspector
    // scrolled to its top, then down by the wheel to the row.
    auto clickValue = [&](const std::string& property) {
        const int row = RowOf("TKorvelMediaPlayer", property);
        ASSERT_GE(row, 0) << property;
        Xdo("mousemove " + std::to_string(geometry_.left + 60) + " " + std::to_string(geometry_.top + kFirstRow + 40));
        Xdo("click --repeat 20 --delay 20 4");
        const int notches = row / 3;
        for (int i = 0; i < notches; ++i) Xdo("click 5");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ClickAt(kValueX + 40, kFirstRow + (row - 3 * notches) * kRow + kRow / 2);
    };

    // The panel from the Standard page (the second tab, its first button),
    // the player from the package's page (the first tab's first button).
    ClickAt(115, kMenuHeight + 10);
    ClickAt(19, kMenuHeight + 38);
    ClickAt(fx + 17, fy + 17);
    ClickAt(20, kMenuHeight + 10);
    ClickAt(19, kMenuHeight + 38);
    ClickAt(fx + 17, fy + 201);
    std::string text = saveAndRead();
    ASSERT_EQ(Bounds(text, "Panel1"), (std::array<int, 4>{16, 16, 185, 41})) << text << Output() << Picture();
    ASSERT_EQ(Bounds(text, "KorvelMediaPlayer1"), (std::array<int, 4>{16, 200, 253, 30})) << text << Picture();

    // The player (selected, the last made) shows on the panel and opens the
    // clip by itself at run time: Display from the form's windowed controls
    // ((none), Form1, Panel1, ...), AutoOpen from False and True.
    clickValue("Display");
    key("Home Down Down Return");
    clickValue("AutoOpen");
    key("Home Down Return");
    clickValue("FileName");
    Xdo("type --delay 20 '" + clip + "'");
    key("Return");
    text = saveAndRead();
    EXPECT_NE(text.find("    Display = Panel1\n"), std::string::npos) << text << Picture();
    EXPECT_NE(text.find("    AutoOpen = True\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    FileName = '" + clip + "'\n"), std::string::npos) << text;

    // Each edit of the geometry: what it does, checked in the saved file,
    // then undone and redone.
    struct Step {
        const char* what;
        std::string component;
        std::function<void()> edit;
        std::array<int, 4> after;
    };
    auto bottomRight = [&](const std::array<int, 4>& b) { return std::array<int, 2>{fx + b[0] + b[2], fy + b[1] + b[3]}; };
    std::array<int, 4> panel{16, 16, 185, 41}, player{16, 200, 253, 30};
    const std::vector<Step> steps = {
        // Handles on the panel once it is clicked; the bottom-right one
        // dragged: its edges land on the grid.
        {"the panel resized by its handle", "Panel1",
         [&] {
             ClickAt(fx + 100, fy + 30);
             const auto br = bottomRight(panel);
             drag(br[0], br[1], br[0] + 56, br[1] + 80);
         },
         {16, 16, 240, 120}},
        {"the panel dragged", "Panel1", [&] { drag(fx + 100, fy + 60, fx + 124, fy + 76); }, {40, 32, 240, 120}},
        {"the panel moved to the next grid step", "Panel1", [&] { key("Right"); }, {48, 32, 240, 120}},
        {"the panel moved a pixel", "Panel1", [&] { key("ctrl+Down"); }, {48, 33, 240, 120}},
        {"the panel made a pixel wider", "Panel1", [&] { key("shift+Right"); }, {48, 33, 241, 120}},
        {"the player dragged", "KorvelMediaPlayer1",
         [&] { drag(fx + 120, fy + 215, fx + 152, fy + 223); }, {48, 208, 253, 30}},
        {"the player resized by its right handle", "KorvelMediaPlayer1",
         [&] {
             const int x = fx + player[0] + player[2], y = fy + player[1] + player[3] / 2;
             drag(x, y, x + 48, y);
         },
         // The bar takes the width of whole buttons nearest the edge's.
         {48, 208, 298, 30}},
        {"the player moved a pixel", "KorvelMediaPlayer1", [&] { key("ctrl+Left"); }, {47, 208, 298, 30}},
        {"the player moved to the next grid step", "KorvelMediaPlayer1", [&] { key("Down"); }, {47, 216, 298, 30}},
        {"the player made a pixel taller", "KorvelMediaPlayer1", [&] { key("shift+Down"); }, {47, 216, 298, 31}},
    };
    for (const Step& s : steps) {
        std::array<int, 4>& now = s.component == "Panel1" ? panel : player;
        const std::array<int, 4> before = now;
        s.edit();
        text = saveAndRead();
        ASSERT_EQ(Bounds(text, s.component), s.after) << s.what << "\n" << text << Picture();
        key("ctrl+z");
        text = saveAndRead();
        ASSERT_EQ(Bounds(text, s.component), before) << s.what << " undone\n" << text << Picture();
        key("ctrl+y");
        text = saveAndRead();
        ASSERT_EQ(Bounds(text, s.component), s.after) << s.what << " redone\n" << text << Picture();
        now = s.after;
    }
    // Saved the last time from the menu bar: File clicked, then its
    // Save item's letter.
    std::remove(form.c_str());
    ClickAt(20, kMenuHeight / 2);
    key("s");
    std::string saved;
    ASSERT_TRUE(PollFor([&] {
        saved = Slurp(form);
        return !saved.empty();
    })) << Output() << Picture();
    Stop();

    // Opened again and saved: the file the form must be, the clip's path
    // being the test's own.
    ASSERT_NO_FATAL_FAILURE(OpenForm(form));
    const std::string again = saveAndRead();
    EXPECT_EQ(again, saved);
    EXPECT_EQ(Replaced(again, clip, "$(CLIP)"), Slurp(PELLAX_DESIGNER_GOLDEN)) << again;

    // Run: the player opens the clip on its first resize (Play enabled, its
    // glyph green); Play shows the clip on the panel, red above blue.
    Xdo("key --clearmodifiers F9");
    // The clip is opened before the window shows: on a busy machine that
    // takes a while (and a search that meets a window going away while it
    // looks is tried again).
    unsigned long run = 0;
    PollFor([&] { return (run = server_->FindWindow("Form1", std::chrono::seconds(2))) != 0; },
            std::chrono::seconds(20));
    ASSERT_NE(run, 0u) << Output() << Picture() << (waitpid(pid_, nullptr, WNOHANG) == pid_ ? " (the designer ended)" : "");
    const win::RECT at = server_->Geometry(run);
    const win::RECT play{at.left + player[0], at.top + player[1], at.left + player[0] + 28, at.top + player[1] + 30};
    ASSERT_TRUE(PollFor([&] { return GreenIn(play) > 0; })) << Output();
    Xdo("mousemove " + std::to_string(play.left + 14) + " " + std::to_string(play.top + 15) + " click 1");
    const win::RECT screen{at.left + panel[0], at.top + panel[1], at.left + panel[0] + panel[2],
                           at.top + panel[1] + panel[3]};
    int red = 0, blue = 0;
    long redY = 0, blueY = 0;
    const bool shown = PollFor([&] {
        const win::Surface shot = server_->Capture(screen);
        red = blue = 0;
        redY = blueY = 0;
        for (int y = 0; y < shot.Height(); ++y)
            for (int x = 0; x < shot.Width(); ++x) {
                const win::COLORREF c = win::ColorFromPixel(shot.At(x, y));
                if (win::GetRValue(c) > 200 && win::GetGValue(c) < 60 && win::GetBValue(c) < 60) {
                    ++red;
                    redY += y;
                } else if (win::GetBValue(c) > 200 && win::GetRValue(c) < 60 && win::GetGValue(c) < 60) {
                    ++blue;
                    blueY += y;
                }
            }
        return red > 1000 && blue > 1000;
    });
    ASSERT_TRUE(shown) << red << " red, " << blue << " blue pixels on the panel\n" << Output();
    EXPECT_LT(redY / red, blueY / blue) << "red above blue";
}

// A list box's lines typed into their dialog, which the Items row of the
// inspector opens over the designer: Enter adds each line, OK sets them.
TEST_F(DesignerUi, AListBoxsLinesAreTypedIntoTheirDialog) {
    const int itemsRow = RowOf("TListBox", "Items");
    ASSERT_GE(itemsRow, 0);
    const std::string form = dir_.File("lines.txt");
    ASSERT_NO_FATAL_FAILURE(OpenForm(form, kEmptyForm));
    // The Standard page's sixth button: the list box.
    ClickAt(115, kMenuHeight + 10);
    ClickAt(4 + 5 * 32 + 15, kMenuHeight + 38);
    ClickAt(kFormX + 17, kFormY + 17);
    const int notches = itemsRow / 3;
    Xdo("mousemove " + std::to_string(geometry_.left + 60) + " " + std::to_string(geometry_.top + kFirstRow + 40));
    for (int i = 0; i < notches; ++i) Xdo("click 5");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ClickAt(kValueX + 40, kFirstRow + (itemsRow - 3 * notches) * kRow + kRow / 2);
    const unsigned long dialog = server_->FindWindow("ListBox1.Items", std::chrono::seconds(8));
    ASSERT_NE(dialog, 0u) << Output() << Picture();
    Xdo("windowactivate --sync " + std::to_string(dialog));
    Xdo("type --delay 30 first");
    Xdo("key --clearmodifiers Return");
    Xdo("type --delay 30 \"it's second\"");
    Xdo("key --clearmodifiers Return");
    const win::RECT at = server_->Geometry(dialog);
    Xdo("mousemove " + std::to_string(at.left + 208 + 44) + " " + std::to_string(at.top + 284 + 14) + " click 1");
    ASSERT_TRUE(PollFor([&] { return !server_->HasWindow("ListBox1.Items"); })) << "the dialog closes on OK";
    Xdo("windowactivate --sync " + std::to_string(window_));
    Xdo("key --clearmodifiers ctrl+s");
    std::string saved;
    ASSERT_TRUE(PollFor([&] {
        saved = Slurp(form);
        return saved.find("ListBox1") != std::string::npos;
    })) << saved << Output() << Picture();
    EXPECT_NE(saved.find("    Items.Strings = (\n      'first'\n      'it''s second')\n"), std::string::npos) << saved;
}

// A panel copied with the player on it that shows its video there, and
// pasted onto the form: the copies get new names, and the pasted player
// shows on the pasted panel, the first one keeping the first.
TEST_F(DesignerUi, APastedPanelAndPlayerReferToEachOther) {
    const std::string form = dir_.File("paste.txt");
    const std::string original =
        "object Form1: TForm1\n  Left = 0\n  Top = 0\n  Width = 400\n  Height = 300\n  Caption = 'Form1'\n"
        "  object Panel1: TPanel\n    Left = 16\n    Top = 16\n    Width = 300\n    Height = 80\n    TabOrder = 0\n"
        "    object KorvelMediaPlayer1: TKorvelMediaPlayer\n      Left = 8\n      Top = 40\n      Width = 253\n"
        "      Height = 30\n      TabOrder = 0\n      Display = Panel1\n    end\n  end\nend\n";
    ASSERT_NO_FATAL_FAILURE(OpenForm(form, original));
    const int fx = kFormX, fy = kFormY;
    ClickAt(fx + 200, fy + 30);
    Xdo("key --clearmodifiers ctrl+c");
    ClickAt(fx + 40, fy + 200);
    Xdo("key --clearmodifiers ctrl+v");
    ASSERT_NE(server_->FindWindow("*paste.txt - Designer", std::chrono::seconds(5)), 0u) << Output() << Picture();
    const std::string text = SaveAndRead(form);
    const std::size_t panel2 = text.find("  object Panel2: TPanel\n");
    ASSERT_NE(panel2, std::string::npos) << text << Picture();
    const std::size_t player2 = text.find("    object KorvelMediaPlayer2: TKorvelMediaPlayer\n", panel2);
    ASSERT_NE(player2, std::string::npos) << text;
    EXPECT_NE(text.find("      Display = Panel2\n", player2), std::string::npos) << text;
    const std::size_t player1 = text.find("object KorvelMediaPlayer1: TKorvelMediaPlayer\n");
    ASSERT_NE(player1, std::string::npos) << text;
    EXPECT_EQ(text.find("Display = Panel1\n", player1), text.find("Display = Panel1\n")) << text;
    EXPECT_LT(text.find("Display = Panel1\n", player1), panel2) << text;
}

// A form larger than the window lies in a scroll box: the wheel (Shift:
// sideways) over it scrolls it to its far corner, and a panel put there
// lands where the form was out of sight at first.
TEST_F(DesignerUi, ALargeFormScrollsToItsFarCornerAndTakesAComponentThere) {
    const std::string form = dir_.File("large.txt");
    ASSERT_NO_FATAL_FAILURE(OpenForm(
        form, "object Form1: TForm1\n  Left = 0\n  Top = 0\n  Width = 1200\n  Height = 900\n  Caption = 'Form1'\nend\n"));
    ASSERT_LT(geometry_.Width(), 1000) << "the window is smaller than the form";
    const int inX = kFormX + 100, inY = kFormY + 100;
    Xdo("mousemove " + std::to_string(geometry_.left + inX) + " " + std::to_string(geometry_.top + inY));
    Xdo("click --repeat 30 --delay 20 5");
    Xdo("keydown shift click --repeat 30 --delay 20 5 keyup shift");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The Standard page's panel, put 100 pixels in from the corner of what
    // shows of the form area (past its bars and the status line).
    ClickAt(115, kMenuHeight + 10);
    ClickAt(19, kMenuHeight + 38);
    ClickAt(geometry_.Width() - 16 - 100, geometry_.Height() - 18 - 16 - 100);
    const std::string text = SaveAndRead(form);
    const std::array<int, 4> b = Bounds(text, "Panel1");
    // What showed at first ended some 500 by 400 pixels in.
    EXPECT_GT(b[0], 900) << text << Picture();
    EXPECT_GT(b[1], 650) << text;
    EXPECT_LE(b[0], 1200) << text;
    EXPECT_LE(b[1], 900) << text;
}

// The inspector's splitter moved to the right takes the values with it,
// and its bar scrolls it to its last property, whose value is then typed.
TEST_F(DesignerUi, TheInspectorsSplitMovesAndItsBarReachesTheLastProperty) {
    const int nameRow = RowOf("TKorvelMediaPlayer", "Name");
    const int zoomRow = RowOf("TKorvelMediaPlayer", "DisplayZoom");
    ASSERT_EQ(nameRow, 0);
    ASSERT_GT(zoomRow, 20) << "DisplayZoom comes last, below what shows";
    const std::string form = dir_.File("inspect.txt");
    ASSERT_NO_FATAL_FAILURE(OpenForm(form, kEmptyForm));
    // The player, selected as it is put on the form.
    ClickAt(19, kMenuHeight + 38);
    ClickAt(kFormX + 44, kFormY + 44);
    ASSERT_NE(server_->FindWindow("*inspect.txt - Designer", std::chrono::seconds(5)), 0u) << Output();
    // The Name row's value, "KorvelMediaPlayer1", starts at the middle.
    auto darkIn = [&](int x0, int x1, int row) {
        const win::Surface shot = server_->Capture(win::RECT{geometry_.left + x0, geometry_.top + kFirstRow + row * kRow + 2,
                                                             geometry_.left + x1, geometry_.top + kFirstRow + (row + 1) * kRow - 2});
        int n = 0;
        for (int y = 0; y < shot.Height(); ++y)
            for (int x = 0; x < shot.Width(); ++x) n += win::GetRValue(win::ColorFromPixel(shot.At(x, y))) < 100;
        return n;
    };
    ASSERT_TRUE(PollFor([&] { return darkIn(kValueX + 4, kValueX + 60, nameRow) > 20; })) << Picture();
    // The splitter, at the middle, dragged 70 pixels right.
    const int split = kInspectorWidth / 2 - 4;
    Xdo("mousemove " + std::to_string(geometry_.left + split) + " " + std::to_string(geometry_.top + kFirstRow + 100) +
        " mousedown 1");
    for (int i = 1; i <= 4; ++i) {
        Xdo("mousemove " + std::to_string(geometry_.left + split + 70 * i / 4) + " " +
            std::to_string(geometry_.top + kFirstRow + 100));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    Xdo("mouseup 1");
    EXPECT_TRUE(PollFor([&] { return darkIn(kValueX + 4, kValueX + 60, nameRow) == 0; }))
        << "the value moved right" << Picture();
    EXPECT_GT(darkIn(kValueX + 72, kValueX + 110, nameRow), 20) << Picture();

    // The bar's down arrow, at the inspector's bottom right above the
    // status line, clicked until the rows end.
    const int bottom = geometry_.Height() - 18;
    Xdo("mousemove " + std::to_string(geometry_.left + kInspectorWidth - 4 - 8) + " " +
        std::to_string(geometry_.top + bottom - 8) + " click --repeat 60 --delay 30 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The last row then shows at the bottom.
    const int shown = (bottom - kFirstRow) / kRow;
    ClickAt(kValueX + 70 + 20, kFirstRow + (shown - 1) * kRow + kRow / 2);
    Xdo("type --delay 50 75");
    Xdo("key --clearmodifiers Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string text = SaveAndRead(form);
    EXPECT_NE(text.find("    DisplayZoom = 75\n"), std::string::npos) << text << Picture();
}

// A new label shows its name on the form; Tab and Shift+Tab go through
// the components: Delete then takes the one Tab came to.
TEST_F(DesignerUi, ANewLabelShowsItsNameAndTabGoesThroughTheComponents) {
    const std::string form = dir_.File("tab.txt");
    ASSERT_NO_FATAL_FAILURE(OpenForm(form, kEmptyForm));
    const int fx = kFormX, fy = kFormY;
    const win::RECT where{geometry_.left + fx + 16, geometry_.top + fy + 144, geometry_.left + fx + 90,
                          geometry_.top + fy + 164};
    auto dark = [&] {
        const win::Surface shot = server_->Capture(where);
        int n = 0;
        for (int y = 0; y < shot.Height(); ++y)
            for (int x = 0; x < shot.Width(); ++x) n += win::GetRValue(win::ColorFromPixel(shot.At(x, y))) < 80;
        return n;
    };
    const int gridOnly = dark();
    // The Standard page's label, then its panel.
    ClickAt(115, kMenuHeight + 10);
    ClickAt(4 + 32 + 15, kMenuHeight + 38);
    ClickAt(fx + 17, fy + 145);
    EXPECT_TRUE(PollFor([&] { return dark() > gridOnly + 30; })) << gridOnly << " dark pixels before" << Picture();
    ClickAt(4 + 15, kMenuHeight + 38);
    ClickAt(fx + 17, fy + 17);
    std::string text = SaveAndRead(form);
    EXPECT_NE(text.find("  object Label1: TLabel\n    Left = 16\n    Top = 144\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    Caption = 'Label1'\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    Caption = 'Panel1'\n"), std::string::npos) << text;

    // The panel is selected: Tab comes round to the label, again to the
    // panel, Shift+Tab back to the label.
    for (const char* k : {"Tab", "Tab", "shift+Tab"}) Xdo("key --clearmodifiers " + std::string(k));
    Xdo("key --clearmodifiers Delete");
    text = SaveAndRead(form);
    EXPECT_EQ(text.find("Label1"), std::string::npos) << text << Picture();
    EXPECT_NE(text.find("object Panel1: TPanel"), std::string::npos) << text;
}

// The form drawn in a frame with its caption in the title; selected, its
// corner handle dragged makes it larger on the grid, as one edit that
// Ctrl+Z undoes and Ctrl+Y redoes.
TEST_F(DesignerUi, TheFormIsResizedByItsCornerWithUndo) {
    const std::string form = dir_.File("corner.txt");
    ASSERT_NO_FATAL_FAILURE(OpenForm(form, kEmptyForm));
    // The title bar above the client area: its deep blue.
    const win::Surface title = server_->Capture(win::RECT{geometry_.left + kFormX + 100, geometry_.top + kFormY - 18,
                                                           geometry_.left + kFormX + 300, geometry_.top + kFormY - 6});
    int blue = 0;
    for (int y = 0; y < title.Height(); ++y)
        for (int x = 0; x < title.Width(); ++x) {
            const win::COLORREF c = win::ColorFromPixel(title.At(x, y));
            blue += win::GetBValue(c) > 100 && win::GetRValue(c) < 60;
        }
    EXPECT_GT(blue, 200 * 12 / 2) << Picture();

    ClickAt(kFormX + 300, kFormY + 200);
    const int x0 = kFormX + 400 + 2, y0 = kFormY + 300 + 2;
    Xdo("mousemove " + std::to_string(geometry_.left + x0) + " " + std::to_string(geometry_.top + y0) + " mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int i = 1; i <= 4; ++i) {
        Xdo("mousemove " + std::to_string(geometry_.left + x0 + 80 * i / 4) + " " +
            std::to_string(geometry_.top + y0 + 60 * i / 4));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    Xdo("mouseup 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    auto size = [&](const std::string& text) {
        const std::array<int, 4> b = Bounds(text, "Form1");
        return std::array<int, 2>{b[2], b[3]};
    };
    EXPECT_EQ(size(SaveAndRead(form)), (std::array<int, 2>{480, 360})) << Picture();
    Xdo("key --clearmodifiers ctrl+z");
    EXPECT_EQ(SaveAndRead(form), kEmptyForm);
    Xdo("key --clearmodifiers ctrl+y");
    EXPECT_EQ(size(SaveAndRead(form)), (std::array<int, 2>{480, 360}));
}

// Save As of a new form goes through the save dialog: a new name (given
// the form files' extension) is written and named in the title; a name
// that exists is asked about first, and No leaves the file alone.
TEST_F(DesignerUi, SaveAsOfANewFormTakesANewNameAndAsksBeforeReplacing) {
    ASSERT_NO_FATAL_FAILURE(Start(""));
    ASSERT_NE(Find("Form1 - Designer"), 0u) << Output();
    Xdo("windowactivate --sync " + std::to_string(window_));
    auto saveAs = [&]() -> unsigned long {
        Xdo("windowactivate --sync " + std::to_string(window_));
        Xdo("key --clearmodifiers ctrl+shift+s");
        const unsigned long dialog = server_->FindWindow("Save the form file as", std::chrono::seconds(8));
        if (dialog) Xdo("windowactivate --sync " + std::to_string(dialog));
        return dialog;
    };
    // Each box opens over the window it belongs to, whatever frame the
    // window manager puts round it.
    auto centredOver = [&](unsigned long box, unsigned long over) {
        const win::RECT b = server_->Geometry(box), o = server_->Geometry(over);
        EXPECT_NEAR((b.left + b.right) / 2, (o.left + o.right) / 2, 24);
        EXPECT_NEAR((b.top + b.bottom) / 2, (o.top + o.bottom) / 2, 24);
    };
    const unsigned long first = saveAs();
    ASSERT_NE(first, 0u) << Output() << Picture();
    centredOver(first, window_);
    // The name field has the focus: an absolute name, no extension.
    Xdo("type --delay 30 '" + dir_.File("scene") + "'");
    Xdo("key --clearmodifiers Return");
    ASSERT_NE(Find("scene.txt - Designer"), 0u) << "the title names the new file" << Output() << Picture();
    EXPECT_EQ(Slurp(dir_.File("scene.txt")), kEmptyForm);

    // A panel from the Standard page, then Save As over a file that exists.
    const std::string before = "object Other: TForm\nend\n";
    { std::ofstream(dir_.File("other.txt")) << before; }
    ClickAt(115, kMenuHeight + 10);
    ClickAt(4 + 15, kMenuHeight + 38);
    ClickAt(kFormX + 17, kFormY + 17);
    ASSERT_NE(server_->FindWindow("*scene.txt - Designer", std::chrono::seconds(5)), 0u) << Output() << Picture();
    for (const char* answer : {"n", "y"}) {
        SCOPED_TRACE(answer);
        ASSERT_NE(saveAs(), 0u) << Output() << Picture();
        // It starts in the form's folder with its name: the name replaced.
        Xdo("key --clearmodifiers ctrl+a");
        Xdo("type --delay 30 other");
        Xdo("key --clearmodifiers Return");
        const unsigned long question = server_->FindWindow("Confirm Save As", std::chrono::seconds(8));
        ASSERT_NE(question, 0u) << "the replace question" << Output() << Picture();
        centredOver(question, server_->FindWindow("Save the form file as", std::chrono::seconds(8)));
        Xdo("windowactivate --sync " + std::to_string(question));
        Xdo("key --clearmodifiers " + std::string(answer));
        ASSERT_TRUE(PollFor([&] { return !server_->HasWindow("Confirm Save As"); }));
        if (answer[0] == 'n') {
            // Still in the dialog: cancelled, nothing written.
            const unsigned long dialog = server_->FindWindow("Save the form file as", std::chrono::seconds(8));
            ASSERT_NE(dialog, 0u) << "No leaves the dialog up";
            Xdo("windowactivate --sync " + std::to_string(dialog));
            Xdo("key --clearmodifiers Escape");
            ASSERT_TRUE(PollFor([&] { return !server_->HasWindow("Save the form file as"); }));
            EXPECT_EQ(Slurp(dir_.File("other.txt")), before);
            EXPECT_TRUE(server_->HasWindow("*scene.txt - Designer"));
        }
    }
    ASSERT_NE(Find("other.txt - Designer"), 0u) << Output() << Picture();
    std::string saved;
    EXPECT_TRUE(PollFor([&] {
        saved = Slurp(dir_.File("other.txt"));
        return saved.find("object Panel1: TPanel") != std::string::npos;
    })) << saved;
    EXPECT_EQ(Slurp(dir_.File("scene.txt")), kEmptyForm) << "the first file stays as it was saved";
}

}  // namespace

namespace {

// The palette's buttons hint their classes' names: resting on one shows
// the hint under the pointer (the info colours on the screen, as wide as
// the name), moving off the palette takes it away. On the inspector a
// double click on the form's KeyPreview sets the next value and Ctrl+Z
// takes it back;
// the Anchors set opens into its members, a double click on akRight adds
// it, and the saved form says so.
TEST_F(DesignerUi, PaletteHintsAndTheInspectorsDoubleClickAndSet) {
    const std::string form = dir_.File("hints.txt");
    const std::string original =
        "object Form1: TForm1\n  Left = 0\n  Top = 0\n  Width = 400\n  Height = 300\n  Caption = 'Form1'\n"
        "  object Panel1: TPanel\n    Left = 16\n    Top = 16\n    Width = 185\n    Height = 41\n    TabOrder = 0\n"
        "  end\nend\n";
    ASSERT_NO_FATAL_FAILURE(OpenForm(form, original));

    // The hint's face, and the area under the pointer it shows in.
    const win::COLORREF info = vcl::ColorToRGB(vcl::clInfoBk);
    auto hintBox = [&](int x, int y) {
        // The bounds of the info-coloured pixels under the point.
        const win::RECT area{geometry_.left + x - 10, geometry_.top + y, geometry_.left + x + 200,
                             geometry_.top + y + 60};
        const win::Surface shot = server_->Capture(area);
        win::RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int py = 0; py < shot.Height(); ++py)
            for (int px = 0; px < shot.Width(); ++px)
                if (win::ColorFromPixel(shot.At(px, py)) == info) {
                    box.left = std::min(box.left, px);
                    box.top = std::min(box.top, py);
                    box.right = std::max(box.right, px + 1);
                    box.bottom = std::max(box.bottom, py + 1);
                }
        return box.left == INT_MAX ? win::RECT{} : box;
    };
    vcl::TBitmap measure;
    ClickAt(115, kMenuHeight + 10);  // the Standard page
    const char* names[] = {"TPanel", "TLabel", "TCheckBox"};
    const int buttons[] = {0, 1, 3};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        const int x = 4 + buttons[i] * 32 + 15, y = kMenuHeight + 38;
        // Off the palette first: no hint there.
        Xdo("mousemove " + std::to_string(geometry_.left + kFormX + 300) + " " + std::to_string(geometry_.top + kFormY + 200));
        ASSERT_TRUE(PollFor([&] { return hintBox(x, y).right == 0; })) << "a hint before the rest" << Picture();
        Xdo("mousemove " + std::to_string(geometry_.left + x) + " " + std::to_string(geometry_.top + y));
        win::RECT box{};
        ASSERT_TRUE(PollFor([&] { return (box = hintBox(x, y)).right > 0; })) << "no hint" << Picture();
        // Its face is the text's width and the margins, inside the frame.
        EXPECT_EQ(box.right - box.left, measure.Canvas().TextWidth(names[i]) + 8) << Picture();
        EXPECT_GT(box.top, 0) << "below the pointer";
    }
    // Off the palette, onto the form: gone.
    Xdo("mousemove " + std::to_string(geometry_.left + kFormX + 300) + " " + std::to_string(geometry_.top + kFormY + 200));
    const int lastX = 4 + 3 * 32 + 15;
    EXPECT_TRUE(PollFor([&] { return hintBox(lastX, kMenuHeight + 38).right == 0; })) << "the hint stayed" << Picture();

    // A row of the inspector, scrolled to its top: the rows used here
    // are all in view then.
    auto rowAt = [&](int row) {
        Xdo("mousemove " + std::to_string(geometry_.left + 60) + " " + std::to_string(geometry_.top + kFirstRow + 40));
        Xdo("click --repeat 20 --delay 20 4");
        EXPECT_LT(row, (geometry_.Height() - kFirstRow - 40) / kRow) << "out of view";
        return kFirstRow + row * kRow + kRow / 2;
    };
    auto doubleClick = [&](int x, int y) {
        Xdo("mousemove " + std::to_string(geometry_.left + x) + " " + std::to_string(geometry_.top + y) +
            " click --repeat 2 --delay 60 1");
    };
    auto savedHas = [&](const std::string& line) {
        std::string text;
        PollFor([&] {
            text = SaveAndRead(form);
            return text.find(line) != std::string::npos;
        });
        return text;
    };

    // The form's KeyPreview: False, a double click, True; Ctrl+Z, as it
    // was.
    const int keyPreview = RowOf("TForm", "KeyPreview");
    ASSERT_GE(keyPreview, 0);
    doubleClick(kValueX + 40, rowAt(keyPreview));
    std::string text = savedHas("  KeyPreview = True\n");
    EXPECT_NE(text.find("  KeyPreview = True\n"), std::string::npos) << text << Picture();
    Xdo("key --clearmodifiers ctrl+z");
    text = savedHas("    TabOrder = 0\n");
    EXPECT_EQ(text, original) << Picture();

    // The panel selected: its Anchors' "+" opens the set into akLeft,
    // akTop, akRight and akBottom; akRight (False) double-clicked becomes
    // True.
    ClickAt(kFormX + 4 + 60, kFormY + 4 + 30);
    // Anchors: its "+" opens it into akLeft, akTop, akRight and akBottom;
    // akRight (False) double-clicked becomes True.
    const int anchors = RowOf("TPanel", "Anchors");
    ASSERT_GE(anchors, 0);
    ClickAt(20, rowAt(anchors));
    doubleClick(kValueX + 40, rowAt(anchors + 3));
    text = savedHas("    Anchors = [akLeft, akTop, akRight]\n");
    EXPECT_NE(text.find("    Anchors = [akLeft, akTop, akRight]\n"), std::string::npos) << text << Picture();
    // And False again, as it was: the set is not written.
    doubleClick(kValueX + 40, rowAt(anchors + 3));
    text = savedHas("    TabOrder = 0\n  end");
    EXPECT_EQ(text.find("Anchors"), std::string::npos) << text << Picture();
}

// What lost parts of the designer's window: each of these, worked the way a
// person works them, with the repaint check after every step (a difference
// fails the test) and the grid looked for on the screen where the form is
// empty.
TEST_F(DesignerUi, TheWindowStaysWholeThroughHandlesPlacingMenusAndWindowsOverIt) {
    const std::string form = dir_.File("whole.txt");
    ASSERT_NO_FATAL_FAILURE(OpenForm(form, kEmptyForm));
    const int fx = kFormX, fy = kFormY;
    auto key = [&](const std::string& keys) {
        Xdo("key --clearmodifiers " + keys);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    };
    auto drag = [&](int x0, int y0, int x1, int y1) {
        Xdo("mousemove " + std::to_string(geometry_.left + x0) + " " + std::to_string(geometry_.top + y0) +
            " mousedown 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (int i = 1; i <= 4; ++i) {
            Xdo("mousemove " + std::to_string(geometry_.left + x0 + (x1 - x0) * i / 4) + " " +
                std::to_string(geometry_.top + y0 + (y1 - y0) * i / 4));
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        Xdo("mouseup 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    };
    // The empty part of the form, right of where the panel grows to.
    auto emptyForm = [&] {
        return win::RECT{geometry_.left + fx + 300, geometry_.top + fy + 150, geometry_.left + fx + 380,
                         geometry_.top + fy + 200};
    };
    ASSERT_TRUE(PollFor([&] { return GridDotsIn(emptyForm()) > 20; })) << Picture();

    // The Standard page, its panel, the form clicked; the panel clicked and
    // its bottom-right handle dragged.
    ClickAt(115, kMenuHeight + 10);
    ClickAt(19, kMenuHeight + 38);
    ClickAt(fx + 17, fy + 17);
    ClickAt(fx + 100, fy + 30);
    drag(fx + 16 + 185, fy + 16 + 41, fx + 16 + 185 + 56, fy + 16 + 41 + 80);
    EXPECT_TRUE(PollFor([&] { return GridDotsIn(emptyForm()) > 20; })) << "the grid after the handle" << Picture();

    // A band on the empty form, then palette buttons clicked one after
    // another and the last one placed.
    drag(fx + 300, fy + 140, fx + 370, fy + 210);
    for (int k = 1; k <= 3; ++k) ClickAt(4 + k * 32 + 15, kMenuHeight + 38);
    ClickAt(fx + 40, fy + 240);

    // The panel's Caption edited in the inspector.
    ClickAt(fx + 100, fy + 30);
    const int captionRow = RowOf("TPanel", "Caption");
    ASSERT_GE(captionRow, 0);
    Xdo("mousemove " + std::to_string(geometry_.left + 60) + " " + std::to_string(geometry_.top + kFirstRow + 40));
    Xdo("click --repeat 20 --delay 20 4");
    const int notches = captionRow / 3;
    for (int i = 0; i < notches; ++i) Xdo("click 5");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ClickAt(kValueX + 40, kFirstRow + (captionRow - 3 * notches) * kRow + kRow / 2);
    Xdo("type --delay 30 Hello");
    key("Return");

    // A menu opened from the bar and closed again.
    ClickAt(20, kMenuHeight / 2);
    key("Escape");

    // The run window, opened with F9 and closed by the window manager.
    key("F9");
    unsigned long run = 0;
    PollFor([&] { return (run = server_->FindWindow("Form1", std::chrono::seconds(2))) != 0; },
            std::chrono::seconds(20));
    ASSERT_NE(run, 0u) << Output() << Picture();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(apptest::RequestClose(server_->Display(), run));
    ASSERT_TRUE(PollFor([&] { return !server_->HasWindow("Form1"); })) << "the run window closes";
    Xdo("windowactivate --sync " + std::to_string(window_));
    EXPECT_TRUE(PollFor([&] { return GridDotsIn(emptyForm()) > 20; })) << "the grid after the run window" << Picture();

    // Maximized, a component placed; then back to its size.
    const win::RECT before = geometry_;
    ASSERT_TRUE(apptest::RequestMaximized(server_->Display(), window_, true));
    ASSERT_TRUE(PollFor([&] { return server_->Geometry(window_).Width() > before.Width(); })) << Picture();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    geometry_ = server_->Geometry(window_);
    ClickAt(115, kMenuHeight + 10);
    ClickAt(19, kMenuHeight + 38);
    ClickAt(fx + 17, fy + 300);
    ASSERT_TRUE(apptest::RequestMaximized(server_->Display(), window_, false));
    ASSERT_TRUE(PollFor([&] { return server_->Geometry(window_).Width() == before.Width(); })) << Picture();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    geometry_ = server_->Geometry(window_);

    // Minimized and restored.
    Xdo("windowminimize --sync " + std::to_string(window_));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Xdo("windowactivate --sync " + std::to_string(window_));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    geometry_ = server_->Geometry(window_);
    EXPECT_TRUE(PollFor([&] { return GridDotsIn(emptyForm()) > 20; })) << "the grid after a restore" << Picture();
    Stop();
}

}  // namespace
