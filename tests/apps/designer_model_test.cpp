// The visual designer's model and surface driven as a person drives it,
// through the window system's own input on a window that no screen shows:
// palette clicks and form clicks create components with free names in the
// container under the pointer, selection by click, Shift and rubber band,
// moves and resizes by pointer and keys on the grid, deleting, and form
// files that open and save exactly as the form writer writes them.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "apps/designer/Batch.h"
#include "apps/designer/DesignClass.h"
#include "apps/designer/DesignSurface.h"
#include "apps/designer/DesignerWindow.h"
#include "apps/designer/FormDesign.h"
#include "apps/designer/Inspector.h"
#include "apps/designer/PaletteBar.h"
#include "apps/designer/Standard.h"
#include "apps/designer/StringsDialog.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Hints.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormWriter.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/MainMenu.h"
#include "platform/vcl/Package.h"
#include "platform/vcl/ScrollBox.h"
#include "platform/vcl/TypeInfo.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/RepaintCheck.h"

namespace {

using designer::TDesignerWindow;
using win::input::Button;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class PackageEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        module = vcl::LoadPackage(PELLAX_PACKAGE);
        vcl::RegisterPackage(module);
        designer::RegisterStandardPage();
    }
    // The package stays loaded to the end, as in the designer: the form
    // classes it made up hold the package's events until the process exits.
    void TearDown() override { vcl::Application()->ProcessMessages(); }
    win::HINSTANCE module{};
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new PackageEnvironment);

class Designer : public ::testing::Test {
protected:
    void SetUp() override {
        window = new TDesignerWindow(nullptr);
        window->Show();
        Pump();
    }
    void TearDown() override {
        delete window;
        Pump();
        for (win::WORD vk : {win::VK_SHIFT, win::VK_CONTROL}) win::input::KeyUp(vk);
        Pump();
    }
    // The designer's window must then look as a paint of everything from
    // scratch does.
    static void Pump() {
        vcl::Application()->ProcessMessages();
        support::ExpectWholeRepaintEverywhere("a pump");
    }
    win::HWND Top() { return window->GetHandle(); }
    designer::FormDesign& D() { return window->Design(); }

    // A point of the designed form's client area, in the window's.
    win::POINT OnForm(int x, int y) {
        win::POINT p{x, y};
        win::ClientToTop(D().Form().GetHandle(), &p);
        return p;
    }
    void Press(int x, int y, win::input::Modifiers mods = {}) {
        const win::POINT p = OnForm(x, y);
        win::input::MouseDown(Top(), Button::Left, p.x, p.y, 1, mods);
        Pump();
    }
    void MoveTo(int x, int y, win::input::Modifiers mods = {}) {
        const win::POINT p = OnForm(x, y);
        win::input::MouseMove(Top(), p.x, p.y, mods);
        Pump();
    }
    void Release(int x, int y, win::input::Modifiers mods = {}) {
        const win::POINT p = OnForm(x, y);
        win::input::MouseUp(Top(), Button::Left, p.x, p.y, mods);
        Pump();
    }
    void Click(int x, int y, win::input::Modifiers mods = {}) {
        Press(x, y, mods);
        Release(x, y, mods);
    }
    void Drag(int x0, int y0, int x1, int y1) {
        Press(x0, y0);
        MoveTo((x0 + x1) / 2, (y0 + y1) / 2);
        MoveTo(x1, y1);
        Release(x1, y1);
    }
    // Clicks the palette's button of `className` (on whichever page) and
    // then the form at (x, y).
    vcl::TComponent* Put(const std::string& className, int x, int y) {
        designer::TPaletteBar& bar = window->Palette();
        for (int page = 0; page < static_cast<int>(bar.Pages().size()); ++page) {
            ClickPalette(bar.TabRect(page));
            const auto classes = bar.Classes();
            for (int i = 0; i < static_cast<int>(classes.size()); ++i) {
                if (classes[static_cast<std::size_t>(i)] != className) continue;
                ClickPalette(bar.ButtonRect(i));
                EXPECT_EQ(bar.Chosen(), className);
                Click(x, y);
                EXPECT_EQ(bar.Chosen(), "");
                return D().Selection().at(0);
            }
        }
        ADD_FAILURE() << className << " is on no palette page";
        return nullptr;
    }
    void ClickPalette(vcl::TRect r) {
        win::POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
        win::ClientToTop(window->Palette().GetHandle(), &p);
        win::input::Click(Top(), Button::Left, p.x, p.y);
        Pump();
    }
    void Key(win::WORD vk, win::WORD modifier = 0) {
        if (modifier) win::input::KeyDown(modifier);
        win::input::KeyDown(vk);
        win::input::KeyUp(vk);
        if (modifier) win::input::KeyUp(modifier);
        Pump();
    }
    vcl::TControl* Named(const std::string& name) {
        return dynamic_cast<vcl::TControl*>(designer::FindNamed(D().Form(), name));
    }

    TDesignerWindow* window = nullptr;
    support::TempDir dir;
};

TEST_F(Designer, ThePlayersOwnFormOpensAndSavesUnchanged) {
    const std::string original = Slurp(PELLAX_PLAYER_FORM);
    ASSERT_FALSE(original.empty());
    ASSERT_TRUE(window->OpenFile(PELLAX_PLAYER_FORM)) << window->Status();
    EXPECT_EQ(D().Form().ClassName(), "TPlayerForm");
    // The made-up class has every method that the file's events name.
    std::vector<std::string> methods = designer::MethodNames(D().Form());
    std::sort(methods.begin(), methods.end());
    std::vector<std::string> named;
    std::istringstream lines(original);
    for (std::string l; std::getline(lines, l);) {
        const auto on = l.find_first_not_of(' ');
        const auto eq = l.find(" = ");
        if (on != std::string::npos && l.compare(on, 2, "On") == 0 && eq != std::string::npos) named.push_back(l.substr(eq + 3));
    }
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    EXPECT_GE(named.size(), 6u);
    EXPECT_EQ(methods, named);
    EXPECT_FALSE(D().Modified());
    EXPECT_EQ(window->GetCaption(), "PlayerForm.txt - Designer");
    const std::string copy = dir.File("PlayerForm.txt");
    ASSERT_TRUE(window->SaveAs(copy)) << window->Status();
    EXPECT_EQ(Slurp(copy), original);
}

// The window's Open refuses what is no form file at once, and its Save
// goes through no link, keeps a private file private, and says what a
// full disk had free; a failed save leaves the form modified.
TEST_F(Designer, OpenAndSaveRefuseWhatIsNoFileAndSayWhy) {
    const std::string fifo = dir.File("pipe.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(window->OpenFile(fifo));
    EXPECT_EQ(window->Status(), "Cannot open " + fifo + ": cannot open the form file " + fifo + ": it is a pipe, not a file");

    ASSERT_NE(Put("TPanel", 40, 40), nullptr);
    const std::string victim = dir.File("victim.txt"), link = dir.File("link.txt");
    std::ofstream(victim) << "precious\n";
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    EXPECT_FALSE(window->SaveAs(link));
    EXPECT_NE(window->Status().find("Cannot save " + link + ": the form file is not saved: " + link +
                                    " is not a regular file"),
              std::string::npos)
        << window->Status();
    EXPECT_EQ(Slurp(victim), "precious\n");
    EXPECT_TRUE(D().Modified());

    const std::string own = dir.File("own.txt");
    std::ofstream(own) << "old\n";
    ASSERT_EQ(::chmod(own.c_str(), 0600), 0);
    ASSERT_TRUE(window->SaveAs(own)) << window->Status();
    struct stat st {};
    ASSERT_EQ(::stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string disk = dir.File("disk");
    ASSERT_TRUE(std::filesystem::create_directory(disk));
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=4k") != 0) return;  // a mount needs root
    for (int i = 0; i < 80; ++i) ASSERT_NE(Put("TPanel", 8 + (i % 10) * 40, 80 + (i / 10) * 30), nullptr);
    const bool saved = window->SaveAs(disk + "/form.txt");
    const std::string status = window->Status();
    ::umount2(disk.c_str(), MNT_DETACH);
    EXPECT_FALSE(saved);
    EXPECT_NE(status.find("the disk is full for " + disk + "/form.txt: "), std::string::npos) << status;
    EXPECT_NE(status.find(" free, "), std::string::npos) << status;
    EXPECT_TRUE(D().Modified());
}

TEST_F(Designer, PaletteAndFormClicksCreateNamedComponentsWhereTheyLand) {
    EXPECT_EQ(window->Palette().Pages(), (std::vector<std::string>{"Tessaline", "Standard"}));
    vcl::TComponent* panel = Put("TPanel", 29, 45);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetName(), "Panel1");
    auto* p = dynamic_cast<vcl::TPanel*>(panel);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetParent(), &D().Form());
    EXPECT_EQ(p->GetLeft(), 24);  // on the grid
    EXPECT_EQ(p->GetTop(), 40);
    EXPECT_TRUE(D().Modified());
    EXPECT_EQ(window->GetCaption(), "*Form1 - Designer");

    // Inside the panel: a child of the panel, placed in its coordinates;
    // wider than the panel, it starts at the panel's left edge.
    vcl::TComponent* player = Put("TKorvelMediaPlayer", 24 + 17, 40 + 9);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetName(), "KorvelMediaPlayer1");
    EXPECT_EQ(dynamic_cast<vcl::TControl*>(player)->GetParent(), p);
    EXPECT_EQ(dynamic_cast<vcl::TControl*>(player)->GetLeft(), 0);
    EXPECT_EQ(dynamic_cast<vcl::TControl*>(player)->GetTop(), 8);
    EXPECT_TRUE(player->HasState(vcl::csDesigning));

    // A palette button dragged onto the form puts one where it lets go.
    {
        designer::TPaletteBar& bar = window->Palette();
        const auto classes = bar.Classes();
        const auto it = std::find(classes.begin(), classes.end(), "TKorvelMediaPlayer");
        ASSERT_NE(it, classes.end());
        const vcl::TRect r = bar.ButtonRect(static_cast<int>(it - classes.begin()));
        win::POINT from{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
        win::ClientToTop(bar.GetHandle(), &from);
        const win::POINT to = OnForm(200, 250);
        win::input::MouseDown(Top(), Button::Left, from.x, from.y);
        Pump();
        win::input::MouseMove(Top(), (from.x + to.x) / 2, (from.y + to.y) / 2);
        win::input::MouseMove(Top(), to.x, to.y);
        win::input::MouseUp(Top(), Button::Left, to.x, to.y);
        Pump();
        auto* dropped = Named("KorvelMediaPlayer2");
        ASSERT_NE(dropped, nullptr) << window->Status();
        // Let go 200 pixels in, the 253-pixel bar would overhang the
        // 400-pixel form: it comes in to the grid line inside.
        EXPECT_EQ(dropped->GetLeft(), 144);
        EXPECT_EQ(dropped->GetTop(), 248);
        EXPECT_EQ(bar.Chosen(), "");
        D().Select(dropped);
        Key(win::VK_DELETE);
    }

    // The next free number; a freed one is taken again.
    EXPECT_EQ(Put("TPanel", 300, 200)->GetName(), "Panel2");
    D().Select(panel);
    Key(win::VK_DELETE);
    EXPECT_EQ(designer::FindNamed(D().Form(), "Panel1"), nullptr);
    EXPECT_EQ(designer::FindNamed(D().Form(), "KorvelMediaPlayer1"), nullptr);
    EXPECT_EQ(Put("TPanel", 40, 40)->GetName(), "Panel1");

    // What Save writes is what the form writer writes, and it reads back.
    const std::string path = dir.File("made.txt");
    ASSERT_TRUE(window->SaveAs(path)) << window->Status();
    EXPECT_FALSE(D().Modified());
    EXPECT_EQ(window->GetCaption(), "made.txt - Designer");
    const std::string text = Slurp(path);
    EXPECT_EQ(text, designer::WriteFormChecked(D().Form()).text);
    EXPECT_NE(text.find("object Form1: TForm1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  object Panel2: TPanel\n    Left = 208\n    Top = 200\n"), std::string::npos) << text;
    ASSERT_TRUE(window->OpenFile(path));
    EXPECT_EQ(D().Text(), text);
}

TEST_F(Designer, SelectionByClickShiftAndRubberBandWithHandlesOnOne) {
    vcl::TComponent* a = Put("TPanel", 16, 16);
    vcl::TComponent* b = Put("TPanel", 240, 16);
    vcl::TComponent* c = Put("TPanel", 16, 160);
    EXPECT_EQ(D().Selection(), std::vector<vcl::TComponent*>{c});
    EXPECT_EQ(window->Surface().Handles().size(), 8u);

    Click(20, 20);
    EXPECT_EQ(D().Selection(), std::vector<vcl::TComponent*>{a});
    Click(250, 20, {.shift = true});
    EXPECT_EQ(D().Selection(), (std::vector<vcl::TComponent*>{a, b}));
    // Several selected: corner marks, no grab handles.
    EXPECT_EQ(window->Surface().Handles().size(), 8u);
    EXPECT_FALSE(win::IsWindow(win::HWND{}));
    Click(20, 20, {.shift = true});
    EXPECT_EQ(D().Selection(), std::vector<vcl::TComponent*>{b});

    // A band from the empty form touches a and c only.
    Drag(4, 4, 30, 200);
    EXPECT_EQ(D().Selection(), (std::vector<vcl::TComponent*>{a, c}));
    // A click on the empty form selects the form: its three handles on
    // its frame's right and bottom edges, outside the form's window.
    Click(390, 290);
    EXPECT_EQ(D().Selection(), std::vector<vcl::TComponent*>{&D().Form()});
    ASSERT_EQ(window->Surface().Handles().size(), 3u);
    for (win::HWND h : window->Surface().Handles()) EXPECT_EQ(win::GetParent(h), window->Surface().GetHandle());
}

// Ctrl+drag from a panel's empty area draws a band inside the panel: it
// selects the panel's children it touches (the panel itself when none).
TEST_F(Designer, ARubberBandInsideAPanelSelectsItsChildren) {
    auto* panel = dynamic_cast<vcl::TControl*>(Put("TPanel", 8, 8));
    ASSERT_NE(panel, nullptr);
    D().SetBounds(*panel, vcl::TRect{8, 8, 392, 200});
    auto* first = Put("TPanel", 24, 24);
    auto* second = Put("TPanel", 24, 120);
    ASSERT_EQ(dynamic_cast<vcl::TControl*>(first)->GetParent(), panel);
    ASSERT_EQ(dynamic_cast<vcl::TControl*>(second)->GetParent(), panel);
    const std::string before = D().Text();
    const win::input::Modifiers ctrl{.control = true};
    // Each band starts apart from the last, so that no press is a double
    // click.
    struct Band {
        int x0, x1, y1;
        std::vector<vcl::TComponent*> selected;
    };
    for (const Band& band :
         {Band{300, 100, 50, {first}}, Band{330, 100, 150, {first, second}}, Band{360, 350, 150, {panel}}}) {
        Press(band.x0, 40, ctrl);
        MoveTo(200, 60, ctrl);
        MoveTo(band.x1, band.y1, ctrl);
        Release(band.x1, band.y1, ctrl);
        EXPECT_EQ(D().Selection(), band.selected) << band.x0 << " to " << band.x1 << ", " << band.y1;
    }
    EXPECT_EQ(D().Text(), before);  // nothing moved
    // Without Ctrl a drag there moves the panel.
    Drag(280, 44, 312, 44);
    EXPECT_EQ(D().Selection(), std::vector<vcl::TComponent*>{panel});
    EXPECT_EQ(panel->GetLeft(), 40);
}

// A panel that shows a player holds the player's own panel, which is no
// part of the design: a click there selects the panel, a drag moves it, a
// band on it finds nothing to select.
TEST_F(Designer, APlayersDisplayPanelIsNoPartOfTheDesign) {
    auto* panel = dynamic_cast<vcl::TWinControl*>(Put("TPanel", 16, 16));
    ASSERT_NE(panel, nullptr);
    D().SetBounds(*panel, vcl::TRect{16, 16, 216, 136});
    vcl::TComponent* player = Put("TKorvelMediaPlayer", 16, 200);
    ASSERT_NE(player, nullptr);
    D().SetProperty(*player, "Display", "Panel1");
    ASSERT_EQ(panel->Controls().size(), 1u) << "the player's panel on the display";
    Click(100, 60);
    EXPECT_EQ(D().Selection(), std::vector<vcl::TComponent*>{panel});
    // Apart from the click, so that the press is no double click.
    Drag(140, 90, 164, 106);
    EXPECT_EQ(panel->BoundsRect(), (vcl::TRect{40, 32, 240, 152}));
    const win::input::Modifiers ctrl{.control = true};
    Press(60, 60, ctrl);
    MoveTo(120, 100, ctrl);
    Release(120, 100, ctrl);
    EXPECT_EQ(D().Selection(), std::vector<vcl::TComponent*>{panel});
}

TEST_F(Designer, MovesAndResizesByPointerAndKeysOnTheGrid) {
    auto* p = dynamic_cast<vcl::TControl*>(Put("TPanel", 16, 16));
    ASSERT_NE(p, nullptr);
    const int w = p->GetWidth(), h = p->GetHeight();
    // Dragged by 21, 10: lands on the grid nearest.
    Drag(20, 20, 41, 30);
    EXPECT_EQ(p->GetLeft(), 40);
    EXPECT_EQ(p->GetTop(), 24);
    // Arrows go to the next grid line; Ctrl+arrows move one pixel;
    // Shift+arrows resize.
    Key(win::VK_RIGHT, win::VK_CONTROL);
    EXPECT_EQ(p->GetLeft(), 41);
    Key(win::VK_RIGHT);
    EXPECT_EQ(p->GetLeft(), 48);
    Key(win::VK_UP);
    EXPECT_EQ(p->GetTop(), 16);
    Key(win::VK_DOWN, win::VK_SHIFT);
    Key(win::VK_LEFT, win::VK_SHIFT);
    EXPECT_EQ(p->GetWidth(), w - 1);
    EXPECT_EQ(p->GetHeight(), h + 1);

    // The bottom-right handle drags the corner to the grid.
    const auto& handles = window->Surface().Handles();
    ASSERT_EQ(handles.size(), 8u);
    win::RECT hr{};
    win::GetWindowRect(handles[4], &hr);
    const int hx = (hr.left + hr.right) / 2, hy = (hr.top + hr.bottom) / 2;
    Drag(hx, hy, hx + 30, hy + 13);
    EXPECT_EQ((p->GetLeft() + p->GetWidth()) % designer::kGrid, 0);
    EXPECT_EQ((p->GetTop() + p->GetHeight()) % designer::kGrid, 0);
    EXPECT_GT(p->GetWidth(), w + 20);
    // The top-left handle moves the corner and keeps the other one.
    const int right = p->GetLeft() + p->GetWidth(), bottom = p->GetTop() + p->GetHeight();
    win::GetWindowRect(window->Surface().Handles()[0], &hr);
    Drag((hr.left + hr.right) / 2, (hr.top + hr.bottom) / 2, 9, 9);
    EXPECT_EQ(p->GetLeft(), 8);
    EXPECT_EQ(p->GetTop(), 8);
    EXPECT_EQ(p->GetLeft() + p->GetWidth(), right);
    EXPECT_EQ(p->GetTop() + p->GetHeight(), bottom);
}

TEST_F(Designer, EventsOfAMadeUpFormClassNameItsMethods) {
    auto* p = Put("TKorvelMediaPlayer", 16, 16);
    const vcl::TClassInfo* info = vcl::classes::Of(*p);
    const vcl::TPropInfo* onClick = info->FindProperty("OnClick");
    const vcl::TPropInfo* onNotify = info->FindProperty("OnNotify");
    ASSERT_TRUE(onClick && onNotify);
    const vcl::TClassInfo& form = *vcl::classes::Of(D().Form());
    designer::AddMethod(form, "PlayerClick", *onClick);
    D().SetProperty(*p, "OnClick", "PlayerClick");
    EXPECT_NE(D().Text().find("    OnClick = PlayerClick\n"), std::string::npos) << D().Text();
    // A name of another type is refused, and so is an unknown method.
    EXPECT_THROW(designer::AddMethod(form, "PlayerClick", *onNotify), vcl::Exception);
    EXPECT_THROW(D().SetProperty(*p, "OnNotify", "Nothing"), vcl::Exception);
    // The class library's own form class takes no methods.
    EXPECT_THROW(designer::AddMethod(*vcl::classes::Find("TForm"), "X", *onClick), vcl::Exception);
}

// The inspector's rows are the registry's published properties in its
// order; each kind's editor sets the value as the form file writes it.
TEST_F(Designer, InspectorEditsEachKindAndKeepsTheOldValueWhenRefused) {
    ASSERT_EQ(Put("TTimer", 200, 200)->GetName(), "Timer1");
    auto* screen = dynamic_cast<vcl::TPanel*>(Put("TPanel", 300, 16));
    auto* player = dynamic_cast<vcl::TControl*>(Put("TKorvelMediaPlayer", 16, 16));
    ASSERT_TRUE(screen && player);
    designer::TInspector& in = window->Inspector();
    std::vector<std::string> names;
    for (const auto& r : in.Rows()) names.push_back(r.name);
    std::vector<std::string> registry;
    for (const vcl::TPropInfo* p : vcl::classes::Of(*player)->Properties())
        if (p->kind != vcl::TPropKind::Method) registry.push_back(p->name);
    EXPECT_EQ(names, registry);

    // An integer typed into the editor and Enter.
    const int zoom = in.Find("DisplayZoom");
    ASSERT_GE(zoom, 0);
    in.Edit(zoom);
    ASSERT_NE(in.Editor(), nullptr);
    in.Editor()->SetText("50");
    Key(win::VK_RETURN);
    EXPECT_EQ(in.Editor(), nullptr);
    EXPECT_EQ(in.Rows()[static_cast<std::size_t>(in.Find("DisplayZoom"))].value, "50");
    // Out of range, or no number: the error is shown, the value stays.
    for (const char* bad : {"99999999999", "abc"}) {
        EXPECT_FALSE(in.Commit(in.Find("DisplayZoom"), bad)) << bad;
        EXPECT_NE(in.Error().find("DisplayZoom"), std::string::npos) << in.Error();
        EXPECT_EQ(in.Rows()[static_cast<std::size_t>(in.Find("DisplayZoom"))].value, "50");
    }
    // A file name's "..." button chooses a file, starting from the name
    // it has; cancelled, the name stays.
    {
        std::vector<std::string> asked;
        std::string answer = "/media/clip one.avi";
        in.ChooseFile = [&](const std::string& title, const std::string& current) {
            asked.push_back(title + " from '" + current + "'");
            return answer;
        };
        EXPECT_EQ(in.BrowseButton(), nullptr);
        in.Edit(in.Find("FileName"));
        ASSERT_NE(in.BrowseButton(), nullptr);
        ASSERT_NE(in.Editor(), nullptr);
        EXPECT_LE(in.Editor()->GetLeft() + in.Editor()->GetWidth(), in.BrowseButton()->GetLeft());
        in.BrowseButton()->Click();
        Pump();
        EXPECT_EQ(in.Rows()[static_cast<std::size_t>(in.Find("FileName"))].value, "/media/clip one.avi");
        answer.clear();
        in.Edit(in.Find("FileName"));
        ASSERT_NE(in.BrowseButton(), nullptr);
        in.BrowseButton()->Click();
        Pump();
        EXPECT_EQ(in.Rows()[static_cast<std::size_t>(in.Find("FileName"))].value, "/media/clip one.avi");
        EXPECT_EQ(asked, (std::vector<std::string>{"KorvelMediaPlayer1.FileName from ''",
                                                   "KorvelMediaPlayer1.FileName from '/media/clip one.avi'"}));
        Key(win::VK_ESCAPE);
        // Other strings have no button.
        in.Edit(in.Find("Hint"));
        EXPECT_NE(in.Editor(), nullptr);
        EXPECT_EQ(in.BrowseButton(), nullptr);
        Key(win::VK_ESCAPE);
    }
    // A string is typed without quotes.
    EXPECT_TRUE(in.Commit(in.Find("FileName"), "it's.avi")) << in.Error();
    EXPECT_EQ(in.Rows()[static_cast<std::size_t>(in.Find("FileName"))].value, "it's.avi");
    // Booleans and enumerations choose from member names; references from
    // the form's components whose class fits.
    EXPECT_EQ(in.Choices(in.Find("Truncate")), (std::vector<std::string>{"False", "True"}));
    EXPECT_TRUE(in.Commit(in.Find("Truncate"), "True"));
    const auto vpos = in.Choices(in.Find("DisplayVPos"));
    ASSERT_FALSE(vpos.empty());
    EXPECT_TRUE(in.Commit(in.Find("DisplayVPos"), vpos.back()));
    const auto displays = in.Choices(in.Find("Display"));
    EXPECT_NE(std::find(displays.begin(), displays.end(), "Panel1"), displays.end());
    EXPECT_EQ(std::find(displays.begin(), displays.end(), "Timer1"), displays.end());
    EXPECT_EQ(std::find(displays.begin(), displays.end(), "KorvelMediaPlayer1"), displays.end())
        << "a player shows on another control, never on itself";
    EXPECT_TRUE(in.Commit(in.Find("Display"), "Panel1")) << in.Error();
    // A set opens into its members.
    const int buttons = in.Find("VisibleButtons");
    ASSERT_GE(buttons, 0);
    in.Toggle(buttons);
    ASSERT_GT(in.Rows().size(), static_cast<std::size_t>(buttons) + 1);
    const auto member = in.Rows()[static_cast<std::size_t>(buttons) + 1];
    EXPECT_EQ(member.member, 0);
    EXPECT_EQ(member.value, "True");
    EXPECT_TRUE(in.Commit(buttons + 1, "False")) << in.Error();
    EXPECT_EQ(in.Rows()[static_cast<std::size_t>(buttons) + 1].value, "False");

    const std::string text = D().Text();
    for (const char* line : {"    DisplayZoom = 50\n", "    FileName = 'it''s.avi'\n", "    Display = Panel1\n",
                             "    Truncate = True\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    EXPECT_NE(text.find("    VisibleButtons = ["), std::string::npos) << text;

    // Events: a handler name binds a method of that name on the form.
    in.ShowEvents(true);
    const int onClick = in.Find("OnClick");
    ASSERT_GE(onClick, 0);
    EXPECT_TRUE(in.Commit(onClick, "PlayerClick")) << in.Error();
    EXPECT_EQ(designer::MethodNames(D().Form()), std::vector<std::string>{"PlayerClick"});
    EXPECT_NE(D().Text().find("    OnClick = PlayerClick\n"), std::string::npos);
    EXPECT_FALSE(in.Commit(in.Find("OnNotify"), "PlayerClick"));
    EXPECT_NE(in.Error().find("another type"), std::string::npos) << in.Error();
}

// Resting on a palette button shows its class's name in the hint window;
// from one button to the next the hint follows at once; between the
// buttons there is none.
TEST_F(Designer, EachPaletteButtonHintsItsClassName) {
    vcl::Application()->SetHintPause(40);
    designer::TPaletteBar& bar = window->Palette();
    auto moveTo = [&](vcl::TPoint at) {
        win::POINT p{at.x, at.y};
        win::ClientToTop(bar.GetHandle(), &p);
        win::input::MouseMove(Top(), p.x, p.y);
        Pump();
    };
    auto hint = [&]() -> std::string {
        vcl::THintWindow* w = vcl::Application()->Hints().Window();
        return w && w->Active() && win::IsWindowVisible(w->GetHandle()) ? w->Text() : std::string();
    };
    auto runUntil = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    };
    ClickPalette(bar.TabRect(1));
    const auto classes = bar.Classes();
    ASSERT_GE(classes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const vcl::TRect r = bar.ButtonRect(i);
        moveTo(vcl::TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        EXPECT_TRUE(runUntil([&] { return hint() == classes[static_cast<std::size_t>(i)]; }))
            << classes[static_cast<std::size_t>(i)] << ": " << hint();
    }
    // The gap after the last button: nothing.
    const vcl::TRect last = bar.ButtonRect(static_cast<int>(classes.size()) - 1);
    moveTo(vcl::TPoint{last.Right + 20, (last.Top + last.Bottom) / 2});
    EXPECT_EQ(hint(), "");
    vcl::Application()->SetHintPause(500);
}

// A boolean, an enumeration and a set's member: a click on the value
// edits it in place (Up and Down step through the choices, Enter sets
// the one shown), a double click sets the next value as one edit that
// undoes; a set's "+" opens it into its members and its "-" closes it.
TEST_F(Designer, ADoubleClickOnAChoiceSetsTheNextValueAsOneEdit) {
    auto* panel = dynamic_cast<vcl::TControl*>(Put("TPanel", 16, 16));
    ASSERT_NE(panel, nullptr);
    designer::TInspector& in = window->Inspector();
    // The inspector's point, through real pointer messages.
    auto at = [&](int row, bool value) {
        const vcl::TRect r = in.RowRect(row);
        win::POINT p{value ? in.ValueLeft() + 20 : 6, (r.Top + r.Bottom) / 2};
        win::ClientToTop(in.GetHandle(), &p);
        return p;
    };
    auto press = [&](int row, bool value) {
        if (row >= in.TopRow() + in.VisibleRows() - 1) in.SetTopRow(row - 2);
        const win::POINT p = at(row, value);
        win::input::MouseDown(Top(), Button::Left, p.x, p.y, 1, {});
        Pump();
        win::input::MouseUp(Top(), Button::Left, p.x, p.y, {});
        Pump();
    };
    auto value = [&](const std::string& name) { return in.Rows()[static_cast<std::size_t>(in.Find(name))].value; };

    const int anchors = in.Find("Anchors");
    ASSERT_GE(anchors, 0);
    const std::size_t closed = in.Rows().size();
    press(anchors, false);
    ASSERT_EQ(in.Rows().size(), closed + 4) << "the set opens into its members";
    std::vector<std::string> members;
    for (int i = 1; i <= 4; ++i) {
        const auto& r = in.Rows()[static_cast<std::size_t>(anchors + i)];
        members.push_back(r.label.substr(r.label.find_first_not_of(' ')) + "=" + r.value);
    }
    EXPECT_EQ(members, (std::vector<std::string>{"akLeft=True", "akTop=True", "akRight=False", "akBottom=False"}));

    const struct {
        const char* what;
        int row;
        std::string line;  // in the form's text after the double click
        std::string shown;
    } cases[] = {
        {"a boolean", in.Find("ParentShowHint"), "    ParentShowHint = False\n", "False"},
        {"an enumeration", in.Find("Align"), "    Align = alTop\n", "alTop"},
        {"a set's member", anchors + 3, "    Anchors = [akLeft, akTop, akRight]\n", "True"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GE(c.row, 0);
        const std::string before = D().Text();
        const std::string old = in.Rows()[static_cast<std::size_t>(c.row)].value;
        // Two presses in the double-click time: the first opens the
        // editor, the second lands on it.
        press(c.row, true);
        ASSERT_NE(in.Editor(), nullptr);
        press(c.row, true);
        Pump();
        EXPECT_EQ(in.Editor(), nullptr) << "the value is set and the editor closed";
        EXPECT_EQ(in.Rows()[static_cast<std::size_t>(c.row)].value, c.shown);
        const std::string after = D().Text();
        EXPECT_NE(after.find(c.line), std::string::npos) << after;
        EXPECT_TRUE(D().CanUndo());
        D().Undo();
        EXPECT_EQ(D().Text(), before) << "one edit, undone whole";
        EXPECT_EQ(in.Rows()[static_cast<std::size_t>(c.row)].value, old);
        D().Redo();
        EXPECT_EQ(D().Text(), after);
        D().Undo();
    }
    // Two presses further apart than the double-click time are two clicks:
    // the editor stays, the value with it.
    win::SetDoubleClickTime(1);
    const int parentShowHint = in.Find("ParentShowHint");
    press(parentShowHint, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    press(parentShowHint, true);
    win::SetDoubleClickTime(0);
    EXPECT_NE(in.Editor(), nullptr);
    EXPECT_EQ(value("ParentShowHint"), "True");
    // Up and Down step through the choices in the editor; Enter sets the
    // one shown; the drop button is there for the list.
    EXPECT_NE(in.DropButton(), nullptr);
    Key(win::VK_DOWN);
    EXPECT_EQ(in.Editor()->GetText(), "False");
    Key(win::VK_DOWN);
    EXPECT_EQ(in.Editor()->GetText(), "True");
    Key(win::VK_UP);
    Key(win::VK_RETURN);
    EXPECT_EQ(value("ParentShowHint"), "False");
    EXPECT_NE(D().Text().find("    ParentShowHint = False\n"), std::string::npos);
    // Other rows have no drop button: a number, a reference.
    in.Edit(in.Find("Tag"));
    EXPECT_EQ(in.DropButton(), nullptr);
    Key(win::VK_ESCAPE);
    // The set closes again.
    press(in.Find("Anchors"), false);
    EXPECT_EQ(in.Rows().size(), closed);
}

// Made small, the window keeps its least size (480 x 320), where the
// inspector and the form area both have room and the form area's bars
// reach the whole form.
TEST_F(Designer, ANarrowWindowKeepsTheInspectorAndTheFormAreaInReach) {
    const struct {
        int width, height;
    } sizes[] = {{760, 520}, {520, 360}, {400, 300}, {320, 240}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        window->SetClientSize(size.width, size.height);
        Pump();
        vcl::TControl& area = window->FormArea();
        EXPECT_GE(window->Inspector().GetWidth(), 120);
        EXPECT_GE(area.GetWidth(), 120) << window->ClientWidth();
        EXPECT_LE(area.GetLeft() + area.GetWidth(), window->ClientWidth());
        EXPECT_GT(area.GetHeight(), 0);
        // The form's far corner is in reach of the bars.
        const vcl::TPoint content = window->FormArea().ContentSize();
        EXPECT_GE(content.x, D().Form().GetWidth());
        EXPECT_GE(content.y, D().Form().GetHeight());
    }
}

// Shift+Left on the bar at its smallest width says why on the status
// line; Tab there goes to the next component.
TEST_F(Designer, TheKeysSayWhyABarKeepsItsWidthAndTabSelects) {
    auto* panel = Put("TPanel", 16, 16);
    auto* player = Put("TKorvelMediaPlayer", 16, 120);
    D().SetProperty(*player, "Width", "1");
    const int least = dynamic_cast<vcl::TControl*>(player)->GetWidth();
    window->Surface().SetFocus();
    Key(win::VK_LEFT, win::VK_SHIFT);
    EXPECT_EQ(dynamic_cast<vcl::TControl*>(player)->GetWidth(), least);
    EXPECT_NE(window->Status().find("KorvelMediaPlayer1 cannot get narrower than " + std::to_string(least)),
              std::string::npos)
        << window->Status();
    Key(win::VK_TAB);
    EXPECT_EQ(D().Selection(), std::vector<vcl::TComponent*>{panel});
    Key(win::VK_TAB, win::VK_SHIFT);
    EXPECT_EQ(D().Selection(), std::vector<vcl::TComponent*>{player});
}

// Every class of the Standard page has a picture of its own on its button.
TEST_F(Designer, EveryStandardControlHasAPictureOfItsOwn) {
    designer::TPaletteBar& bar = window->Palette();
    const auto pages = bar.Pages();
    const auto standard = std::find(pages.begin(), pages.end(), "Standard");
    ASSERT_NE(standard, pages.end());
    bar.SetPage(static_cast<int>(standard - pages.begin()));
    std::vector<std::string> seen;
    for (const std::string& cls : bar.Classes()) {
        SCOPED_TRACE(cls);
        vcl::TBitmap picture;
        picture.SetSize(22, 22);
        picture.Canvas().Brush().SetColor(vcl::clBtnFace);
        picture.Canvas().FillRect(vcl::TRect{0, 0, 22, 22});
        ASSERT_TRUE(designer::DrawStandardPicture(picture.Canvas(), cls, 0, 0));
        std::string pixels;
        int drawn = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x) {
                const vcl::TColor c = picture.Canvas().GetPixel(x, y);
                drawn += c != vcl::clBtnFace;
                pixels += std::to_string(static_cast<unsigned>(c)) + ",";
            }
        EXPECT_GT(drawn, 20);
        EXPECT_EQ(std::find(seen.begin(), seen.end(), pixels), seen.end()) << "the same picture as another class";
        seen.push_back(pixels);
    }
    EXPECT_GE(seen.size(), 8u);
    EXPECT_FALSE(designer::DrawStandardPicture(window->Palette().Canvas(), "TKorvelMediaPlayer", 0, 0));
}

// Every edit undoes and redoes, a drag as one edit; Ctrl+Z and Ctrl+Y.
// A list of lines is edited in its dialog: OK sets the lines as one edit,
// written as the form file writes lists; Cancel changes nothing.
TEST_F(Designer, AListOfLinesIsEditedInItsDialog) {
    vcl::TComponent* list = Put("TListBox", 16, 16);
    ASSERT_NE(list, nullptr);
    designer::TInspector& in = window->Inspector();
    const int row = in.Find("Items");
    ASSERT_GE(row, 0);
    const std::string before = D().Text();
    std::string title;
    std::vector<std::string> given;
    bool ok = false;
    std::vector<std::string> typed{"one", "it's two"};
    in.EditLines = [&](const std::string& t, std::vector<std::string>& lines) {
        title = t;
        given = lines;
        if (ok) lines = typed;
        return ok;
    };
    in.Edit(row);
    EXPECT_EQ(title, "ListBox1.Items");
    EXPECT_TRUE(given.empty());
    EXPECT_EQ(D().Text(), before) << "cancelled";
    ok = true;
    in.Edit(row);
    const std::string after = D().Text();
    EXPECT_NE(after.find("    Items.Strings = (\n      'one'\n      'it''s two')\n"), std::string::npos) << after;
    EXPECT_EQ(in.Rows()[static_cast<std::size_t>(in.Find("Items"))].value, "(2 lines)");
    // Opened again with those lines; emptied, it writes none.
    typed.clear();
    in.Edit(in.Find("Items"));
    EXPECT_EQ(given, (std::vector<std::string>{"one", "it's two"}));
    EXPECT_EQ(D().Text(), before);
    Key('Z', win::VK_CONTROL);
    EXPECT_EQ(D().Text(), after);
    Key('Z', win::VK_CONTROL);
    EXPECT_EQ(D().Text(), before);
}

// The dialog itself, through the pointer and the keys: a click on a line
// puts it in the text, Replace and Remove work on the selected line, Enter
// in the text adds it after the selected one.
TEST_F(Designer, TheLinesDialogAddsReplacesAndRemoves) {
    designer::TStringsDialog dialog("Lines", {"a", "b"});
    dialog.Show();
    Pump();
    const win::HWND h = dialog.GetHandle();
    auto click = [&](vcl::TControl& c, int x, int y) {
        win::POINT p{x, y};
        win::ClientToTop(static_cast<vcl::TWinControl&>(c).GetHandle(), &p);
        win::input::Click(h, Button::Left, p.x, p.y);
        Pump();
    };
    auto clickLine = [&](int i) {
        const vcl::TRect r = dialog.List().ItemRect(i);
        click(dialog.List(), r.Left + 10, (r.Top + r.Bottom) / 2);
    };
    auto press = [&](vcl::TButton& b) { click(b, b.GetWidth() / 2, b.GetHeight() / 2); };
    clickLine(0);
    EXPECT_EQ(dialog.Text().GetText(), "a");
    dialog.Text().SetText("A");
    press(dialog.ReplaceButton());
    EXPECT_EQ(dialog.Lines(), (std::vector<std::string>{"A", "b"}));
    clickLine(1);
    press(dialog.RemoveButton());
    EXPECT_EQ(dialog.Lines(), (std::vector<std::string>{"A"}));
    // Removed the last: the one before it is selected, and the new line
    // goes after it.
    dialog.Text().SetText("c");
    dialog.Text().SetFocus();
    Key(win::VK_RETURN);
    EXPECT_EQ(dialog.Lines(), (std::vector<std::string>{"A", "c"}));
    EXPECT_EQ(dialog.Text().GetText(), "");
    clickLine(0);
    dialog.Text().SetText("between");
    press(dialog.AddButton());
    EXPECT_EQ(dialog.Lines(), (std::vector<std::string>{"A", "between", "c"}));
    press(dialog.OkButton());
    EXPECT_EQ(dialog.GetModalResult(), vcl::mrOk);
}

TEST_F(Designer, UndoAndRedoEveryEdit) {
    const std::string empty = D().Text();
    Put("TPanel", 16, 16);
    const std::string created = D().Text();
    Drag(20, 20, 61, 40);  // a move in several steps
    const std::string moved = D().Text();
    Key(win::VK_RIGHT, win::VK_SHIFT);
    const std::string resized = D().Text();
    D().SetProperty(*designer::FindNamed(D().Form(), "Panel1"), "Caption", "'Hello'");
    const std::string captioned = D().Text();
    Key(win::VK_DELETE);
    const std::string deleted = D().Text();
    const std::vector<std::string> history{empty, created, moved, resized, captioned, deleted};
    for (std::size_t i = 1; i < history.size(); ++i) EXPECT_NE(history[i], history[i - 1]) << i;

    for (std::size_t i = history.size() - 1; i-- > 0;) {
        Key('Z', win::VK_CONTROL);
        EXPECT_EQ(D().Text(), history[i]) << "undo to " << i;
    }
    EXPECT_FALSE(D().CanUndo());
    for (std::size_t i = 1; i < history.size(); ++i) {
        Key('Y', win::VK_CONTROL);
        EXPECT_EQ(D().Text(), history[i]) << "redo to " << i;
    }
    EXPECT_FALSE(D().CanRedo());
    // An undone state is a form like any other: editing it drops the redo.
    Key('Z', win::VK_CONTROL);
    Key('Z', win::VK_CONTROL);
    EXPECT_EQ(D().Text(), resized);
    ASSERT_NE(Named("Panel1"), nullptr);
    EXPECT_TRUE(D().IsSelected(Named("Panel1")));
    Key(win::VK_DOWN);
    EXPECT_FALSE(D().CanRedo());
}

// The form's class follows its name, as its file then says; its methods
// go along, and undo brings the old name and class back.
TEST_F(Designer, RenamingTheFormRenamesItsClass) {
    Put("TKorvelMediaPlayer", 16, 16);
    designer::TInspector& in = window->Inspector();
    in.ShowEvents(true);
    ASSERT_TRUE(in.Commit(in.Find("OnClick"), "PlayerClick")) << in.Error();
    in.ShowEvents(false);
    D().Select(&D().Form());
    EXPECT_EQ(D().Form().ClassName(), "TForm1");
    ASSERT_TRUE(in.Commit(in.Find("Name"), "SceneForm")) << in.Error();
    EXPECT_EQ(D().Form().GetName(), "SceneForm");
    EXPECT_EQ(D().Form().ClassName(), "TSceneForm");
    EXPECT_EQ(designer::MethodNames(D().Form()), std::vector<std::string>{"PlayerClick"});
    const std::string text = D().Text();
    EXPECT_EQ(text.rfind("object SceneForm: TSceneForm\n", 0), 0u) << text;
    EXPECT_NE(text.find("    OnClick = PlayerClick\n"), std::string::npos) << text;
    EXPECT_EQ(D().Selection(), std::vector<vcl::TComponent*>{&D().Form()});
    // Saved and opened again: the same text.
    const std::string path = dir.File("SceneForm.txt");
    ASSERT_TRUE(window->SaveAs(path)) << window->Status();
    ASSERT_TRUE(window->OpenFile(path)) << window->Status();
    EXPECT_EQ(D().Form().ClassName(), "TSceneForm");
    EXPECT_EQ(D().Text(), text);
    // Back to Form1: TForm1 again; undone: TSceneForm.
    D().SetProperty(D().Form(), "Name", "'Form1'");
    EXPECT_EQ(D().Form().ClassName(), "TForm1");
    Key('Z', win::VK_CONTROL);
    EXPECT_EQ(D().Form().GetName(), "SceneForm");
    EXPECT_EQ(D().Form().ClassName(), "TSceneForm");
}

// The Delete key is an undo step of its own: Ctrl+Z brings back what it
// removed, selected as it was when deleted; a click that moves nothing is
// no step for Ctrl+Z to spend.
TEST_F(Designer, TheDeleteKeyIsOneUndoStepOfTheSelectionItRemoved) {
    Put("TPanel", 16, 16);
    auto* b = Put("TPanel", 240, 16);
    Put("TPanel", 16, 160);
    const std::string three = D().Text();
    Click(20, 20);
    Click(250, 20, {.shift = true});
    Click(20, 20, {.shift = true});
    ASSERT_EQ(D().Selection(), std::vector<vcl::TComponent*>{b});
    Key(win::VK_DELETE);
    EXPECT_EQ(Named("Panel2"), nullptr);
    ASSERT_NE(Named("Panel1"), nullptr);
    const std::string deleted = D().Text();
    Key('Z', win::VK_CONTROL);
    EXPECT_EQ(D().Text(), three);
    ASSERT_NE(Named("Panel2"), nullptr);
    EXPECT_EQ(D().Selection(), std::vector<vcl::TComponent*>{Named("Panel2")});
    Key('Y', win::VK_CONTROL);
    EXPECT_EQ(D().Text(), deleted);

    // Clicks and a press let go where it went down: Ctrl+Z then undoes the
    // delete, not the clicks.
    Click(20, 20);
    Click(20, 170);
    Key('Z', win::VK_CONTROL);
    EXPECT_EQ(D().Text(), three);
}

// Run: the form as it was written, in a window of its own at run time.
TEST_F(Designer, RunOpensTheWrittenFormAtRunTime) {
    auto* screen = Put("TPanel", 200, 16);
    auto* player = Put("TKorvelMediaPlayer", 16, 16);
    D().SetProperty(*player, "Display", screen->GetName());
    Key(win::VK_F1 + 8);
    vcl::TForm* run = window->RunWindow();
    ASSERT_NE(run, nullptr) << window->Status();
    EXPECT_FALSE(run->HasState(vcl::csDesigning));
    EXPECT_TRUE(run->GetVisible());
    vcl::TComponent* runPlayer = run->FindComponent("KorvelMediaPlayer1");
    ASSERT_NE(runPlayer, nullptr);
    EXPECT_FALSE(runPlayer->HasState(vcl::csDesigning));
    EXPECT_EQ(designer::WriteFormChecked(*run).text, D().Text());
    // The designed form stays as it was.
    EXPECT_TRUE(player->HasState(vcl::csDesigning));
}

// Giving up a form with unsaved changes asks; Yes saves first.
TEST_F(Designer, ClosingWithUnsavedChangesAsks) {
    const std::string path = dir.File("form.txt");
    ASSERT_TRUE(window->SaveAs(path));
    std::vector<std::string> asked;
    vcl::TModalResult answer = vcl::mrCancel;
    window->Ask = [&](const std::string& q) {
        asked.push_back(q);
        return answer;
    };
    window->Close();  // nothing unsaved: no question
    EXPECT_TRUE(asked.empty());
    window->Show();
    Put("TPanel", 16, 16);
    window->Close();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Save the changes to Form1?");
    EXPECT_TRUE(window->GetVisible());  // cancelled
    Key('N', win::VK_CONTROL);           // a new form asks too
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_NE(Named("Panel1"), nullptr);
    answer = vcl::mrYes;
    window->Close();
    EXPECT_FALSE(window->GetVisible());
    EXPECT_NE(Slurp(path).find("object Panel1: TPanel"), std::string::npos);
}

// A file that is no package is named with the loader's error, and the
// palette stays as it was.
TEST_F(Designer, APackageThatFailsToLoadIsNamedWithItsError) {
    const std::string bogus = dir.File("libnothing.so");
    { std::ofstream(bogus) << "not a shared object"; }
    const auto pages = window->Palette().Pages();
    EXPECT_FALSE(window->InstallPackage(bogus));
    EXPECT_NE(window->Status().find("Cannot install the package " + bogus + ": "), std::string::npos)
        << window->Status();
    EXPECT_GT(window->Status().size(), std::string("Cannot install the package " + bogus + ": ").size());
    EXPECT_EQ(window->Palette().Pages(), pages);
}

// Copy and paste go through the form file's text: in the same form the
// copies get free names a grid step on; another designer takes them as
// they were.
// A paste of text that is no form says so on the status line and leaves
// the rest of the window as it was drawn: the panel, the bar, the grid.
TEST_F(Designer, AFailedPasteSaysSoAndLeavesTheWindowWhole) {
    Put("TPanel", 16, 16);
    Put("TKorvelMediaPlayer", 16, 120);
    Pump();
    win::SetClipboardText("object Broken: TNoSuchClass\n  Left = \n");
    D().Select(&D().Form());
    Key('V', win::VK_CONTROL);
    EXPECT_NE(window->Status().find("Cannot paste"), std::string::npos) << window->Status();
    EXPECT_TRUE(support::ExpectWholeRepaint(Top(), "the failed paste"));
}

TEST_F(Designer, CopyAndPasteThroughTheFormText) {
    auto* panel = Put("TPanel", 16, 16);
    auto* player = Put("TKorvelMediaPlayer", 24, 24);
    D().SetProperty(*player, "DisplayZoom", "50");
    D().Select(panel);
    const int left = dynamic_cast<vcl::TControl*>(panel)->GetLeft();
    Key('C', win::VK_CONTROL);
    const std::string copied = D().SelectionText();
    EXPECT_EQ(copied.rfind("object Panel1: TPanel\n", 0), 0u) << copied;
    EXPECT_NE(copied.find("  object KorvelMediaPlayer1: TKorvelMediaPlayer\n"), std::string::npos) << copied;
    EXPECT_NE(copied.find("    DisplayZoom = 50\n"), std::string::npos) << copied;

    D().Select(&D().Form());
    Key('V', win::VK_CONTROL);
    auto* panel2 = Named("Panel2");
    ASSERT_NE(panel2, nullptr) << window->Status();
    auto* player2 = Named("KorvelMediaPlayer2");
    ASSERT_NE(player2, nullptr);
    EXPECT_EQ(player2->GetParent(), panel2);
    EXPECT_EQ(panel2->GetLeft(), left + designer::kGrid);
    EXPECT_EQ(D().Selection(), std::vector<vcl::TComponent*>{panel2});
    EXPECT_TRUE(player2->HasState(vcl::csDesigning));
    EXPECT_NE(D().Text().find("  object Panel2: TPanel\n"), std::string::npos);
    Key('Z', win::VK_CONTROL);  // the form is read anew: earlier pointers are gone
    EXPECT_EQ(Named("Panel2"), nullptr);

    // Into another designer: as they were.
    auto* other = new TDesignerWindow(nullptr);
    other->Design().Paste(copied);
    auto* there = dynamic_cast<vcl::TControl*>(designer::FindNamed(other->Design().Form(), "Panel1"));
    ASSERT_NE(there, nullptr);
    EXPECT_EQ(there->GetLeft(), left);
    EXPECT_NE(designer::FindNamed(other->Design().Form(), "KorvelMediaPlayer1"), nullptr);
    delete other;
    Pump();

    // What is no form objects pastes nothing.
    const std::string before = D().Text();
    EXPECT_THROW(D().Paste("object X: TNoSuchThing\nend\n"), vcl::Exception);
    EXPECT_EQ(D().Text(), before);
}

// New components show their names: the Caption of each kind that has one
// is its name (a label sized to it); a rename takes a Caption that still
// was the old name along (the form's too), one edited stays; undo brings
// both back.
TEST(NewComponents, CaptionsAreTheirNamesAndFollowARename) {
    designer::FormDesign d;
    d.New();
    auto caption = [](vcl::TComponent& c) { return vcl::classes::Of(c)->FindProperty("Caption")->getString(c); };
    for (const char* cls : {"TLabel", "TPanel", "TButton", "TCheckBox"}) {
        SCOPED_TRACE(cls);
        vcl::TComponent* c = d.Create(cls, {16, 16});
        EXPECT_EQ(caption(*c), c->GetName());
        EXPECT_EQ(c->GetName(), std::string(cls).substr(1) + "1");
    }
    auto* label = dynamic_cast<vcl::TLabel*>(designer::FindNamed(d.Form(), "Label1"));
    ASSERT_NE(label, nullptr);
    vcl::TLabel probe(nullptr);
    probe.SetCaption("Label1");
    EXPECT_EQ(label->GetWidth(), probe.GetWidth());
    EXPECT_GT(label->GetWidth(), 10);

    d.SetProperty(*label, "Name", "'Title'");
    EXPECT_EQ(label->GetCaption(), "Title");
    d.Undo();
    label = dynamic_cast<vcl::TLabel*>(designer::FindNamed(d.Form(), "Label1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetCaption(), "Label1");
    vcl::TComponent* button = designer::FindNamed(d.Form(), "Button1");
    d.SetProperty(*button, "Caption", "'&Play'");
    d.SetProperty(*button, "Name", "'PlayButton'");
    EXPECT_EQ(caption(*designer::FindNamed(d.Form(), "PlayButton")), "&Play");

    d.SetProperty(d.Form(), "Name", "'MainForm'");
    EXPECT_EQ(d.Form().GetCaption(), "MainForm");
    d.SetProperty(d.Form(), "Caption", "'Player'");
    d.SetProperty(d.Form(), "Name", "'PlayerForm'");
    EXPECT_EQ(d.Form().GetCaption(), "Player");
    EXPECT_NO_THROW(d.Text());
}

// A control dropped near an edge of its container comes in to lie wholly
// inside it; one larger than the container starts at its left and top.
TEST(NewComponents, ADroppedControlLiesInsideItsContainer) {
    designer::FormDesign d;
    d.New();
    const int w = d.Form().ClientWidth(), h = d.Form().ClientHeight();
    struct Case {
        const char* cls;
        vcl::TPoint at;
    };
    for (const Case& c : {Case{"TListBox", {w - 3, h - 3}}, Case{"TListBox", {w - 60, 8}}, Case{"TPanel", {8, h - 10}},
                          Case{"TKorvelMediaPlayer", {w - 20, 100}}}) {
        SCOPED_TRACE(std::string(c.cls) + " at " + std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        auto* control = dynamic_cast<vcl::TControl*>(d.Create(c.cls, c.at));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetParent(), &d.Form());
        EXPECT_GE(control->GetLeft(), 0);
        EXPECT_GE(control->GetTop(), 0);
        EXPECT_LE(control->GetLeft() + control->GetWidth(), w);
        EXPECT_LE(control->GetTop() + control->GetHeight(), h);
        EXPECT_EQ(control->GetLeft() % designer::kGrid, 0);
        d.DeleteSelection();
    }
    // Inside a panel: within the panel's client area.
    auto* panel = dynamic_cast<vcl::TWinControl*>(d.Create("TPanel", {16, 16}));
    d.SetProperty(*panel, "Width", "300");
    d.SetProperty(*panel, "Height", "200");
    auto* list = dynamic_cast<vcl::TControl*>(d.Create("TListBox", {16 + 290, 16 + 190}));
    ASSERT_EQ(list->GetParent(), panel);
    EXPECT_LE(list->GetLeft() + list->GetWidth(), panel->ClientWidth());
    EXPECT_LE(list->GetTop() + list->GetHeight(), panel->ClientHeight());
}

// Tab selects the next component of the form, Shift+Tab the one before,
// round the ends; Shift+Left on the bar at its smallest width says why it
// kept its size, and on a panel says nothing.
TEST(NewComponents, TabGoesRoundAndAResizeThatCannotBeSaysWhy) {
    designer::FormDesign d;
    d.New();
    // The bar keeps its smallest width once its window is told its size.
    d.Form().HandleNeeded();
    vcl::TComponent* panel = d.Create("TPanel", {16, 16});
    vcl::TComponent* player = d.Create("TKorvelMediaPlayer", {16, 100});
    vcl::TComponent* label = d.Create("TLabel", {16, 200});
    d.Select(&d.Form());
    const std::vector<std::pair<bool, vcl::TComponent*>> steps = {
        {false, panel}, {false, player}, {false, label}, {false, panel}, {true, label}, {true, player}};
    for (const auto& [back, expected] : steps) {
        d.SelectNext(back);
        EXPECT_EQ(d.Selection(), std::vector<vcl::TComponent*>{expected}) << (back ? "Shift+Tab" : "Tab");
    }
    // The bar made as narrow as it goes.
    auto* bar = dynamic_cast<vcl::TControl*>(player);
    d.Select(player);
    d.SetProperty(*player, "Width", "1");
    const int width = bar->GetWidth();
    ASSERT_GT(width, 1);
    const std::string why = d.ResizeSelection(-1, 0);
    EXPECT_EQ(bar->GetWidth(), width);
    EXPECT_NE(why.find("KorvelMediaPlayer1 cannot get narrower than " + std::to_string(width) + " pixels"), std::string::npos) << why;
    d.Select(panel);
    EXPECT_EQ(d.ResizeSelection(-1, 0), "");
    EXPECT_EQ(dynamic_cast<vcl::TControl*>(panel)->GetWidth(), 184);
}

// A reference in pasted text: to an object pasted with it (whose new name
// it follows), else to the form's component of that name, else left
// empty with the name reported. Each case starts from a form with Panel1
// and a player on the form whose Display is Panel1.
TEST(PasteReferences, ResolveAmongThePastedThenOnTheForm) {
    struct Case {
        const char* what;
        std::vector<std::string> copied;  // copied from the form; else `text`
        std::string text;
        bool intoNewForm;                 // pasted into a form of its own
        std::string player;               // the pasted player's name
        std::string display;              // and the name its Display then gives
        std::vector<std::string> missing;
    };
    const std::string playerText = "object KorvelMediaPlayer7: TKorvelMediaPlayer\n  Display = ";
    const Case cases[] = {
        {"panel and player: the copy refers to the copy", {"Panel1", "KorvelMediaPlayer1"}, "", false,
         "KorvelMediaPlayer2", "Panel2", {}},
        {"the player alone: to the form's panel", {"KorvelMediaPlayer1"}, "", false, "KorvelMediaPlayer2", "Panel1", {}},
        {"both into an empty form: names kept", {"Panel1", "KorvelMediaPlayer1"}, "", true, "KorvelMediaPlayer1",
         "Panel1", {}},
        {"the player alone into an empty form: left empty", {"KorvelMediaPlayer1"}, "", true, "KorvelMediaPlayer1",
         "", {"Panel1"}},
        {"a name nobody has", {}, playerText + "Panel9\nend\n", false, "KorvelMediaPlayer7", "", {"Panel9"}},
        {"the form itself", {}, playerText + "Form1\nend\n", false, "KorvelMediaPlayer7", "Form1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        designer::FormDesign d;
        d.New();
        vcl::TComponent* panel = d.Create("TPanel", {16, 16});
        vcl::TComponent* player = d.Create("TKorvelMediaPlayer", {200, 16});
        d.SetProperty(*player, "Display", "Panel1");
        std::string text = c.text;
        if (!c.copied.empty()) {
            d.Select(designer::FindNamed(d.Form(), c.copied[0]));
            for (std::size_t i = 1; i < c.copied.size(); ++i)
                d.ToggleSelected(designer::FindNamed(d.Form(), c.copied[i]));
            text = d.SelectionText();
        }
        designer::FormDesign fresh;
        designer::FormDesign& target = c.intoNewForm ? (fresh.New(), fresh) : d;
        target.Select(&target.Form());
        const std::vector<std::string> missing = target.Paste(text);
        EXPECT_EQ(missing, c.missing);
        vcl::TComponent* pasted = designer::FindNamed(target.Form(), c.player);
        ASSERT_NE(pasted, nullptr) << target.Text();
        const vcl::TPropInfo* display = vcl::classes::Of(*pasted)->FindProperty("Display");
        ASSERT_NE(display, nullptr);
        vcl::TComponent* refers = display->getComponent(*pasted);
        EXPECT_EQ(refers ? refers->GetName() : "", c.display) << target.Text();
        if (refers) EXPECT_EQ(refers, designer::FindNamed(target.Form(), c.display));
        // The original keeps its reference; the whole form saves and reads back.
        if (!c.intoNewForm) {
            EXPECT_EQ(display->getComponent(*player), panel);
            EXPECT_NO_THROW(target.Text()) << vcl::WriteFormText(target.Form());
        }
        // Undone, the paste leaves nothing behind.
        target.Undo();
        if (c.player != "KorvelMediaPlayer1" || c.intoNewForm)
            EXPECT_EQ(designer::FindNamed(target.Form(), c.player), nullptr);
    }
}

// Components that are no controls show as icons on the form; a click on
// one selects it for the inspector.
// The menu bar's Edit items: Cut takes the selection away onto the
// clipboard as one edit and Paste brings it back; a title's click opens
// its menu. In the inspector's editor the keys that cut, copy, paste and
// delete are the editor's, not the menu's.
TEST_F(Designer, TheMenuBarCutsAndPastesAndLeavesTheEditorsKeysToIt) {
    vcl::TMainMenu& bar = window->MenuBar();
    EXPECT_EQ(bar.GetTop(), 0);
    EXPECT_EQ(window->Palette().GetTop(), bar.GetHeight()) << "the bar above the palette";
    vcl::TComponent* panel = Put("TPanel", 16, 16);
    ASSERT_NE(panel, nullptr);
    const std::string with = D().Text();
    Key('X', win::VK_CONTROL);
    EXPECT_EQ(Named("Panel1"), nullptr);
    const std::string without = D().Text();
    Key('V', win::VK_CONTROL);
    ASSERT_NE(Named("Panel1"), nullptr);
    EXPECT_EQ(D().Text(), with);
    Key('Z', win::VK_CONTROL);
    EXPECT_EQ(D().Text(), without);
    Key('Z', win::VK_CONTROL);
    EXPECT_EQ(D().Text(), with) << "the cut is one edit";

    D().Select(Named("Panel1"));
    designer::TInspector& in = window->Inspector();
    in.Edit(in.Find("Caption"));
    ASSERT_NE(in.Editor(), nullptr);
    in.Editor()->SetText("abc");
    Key(win::VK_HOME);
    Key(win::VK_DELETE);
    EXPECT_NE(Named("Panel1"), nullptr);
    ASSERT_NE(in.Editor(), nullptr);
    EXPECT_EQ(in.Editor()->GetText(), "bc");
    Key(win::VK_ESCAPE);

    // The Run title's menu under it: its one item runs the form.
    const vcl::TRect title = bar.TitleRect(3);
    win::POINT p{(title.Left + title.Right) / 2, (title.Top + title.Bottom) / 2};
    win::ClientToTop(bar.GetHandle(), &p);
    win::input::Click(Top(), Button::Left, p.x, p.y);
    Pump();
    ASSERT_EQ(bar.OpenIndex(), 3);
    Key(win::VK_DOWN);
    Key(win::VK_RETURN);
    ASSERT_NE(window->RunWindow(), nullptr) << window->Status();
    EXPECT_FALSE(window->RunWindow()->HasState(vcl::csDesigning));
}

// Alt and a letter: a title of the menu bar opens its menu, whose items
// the letter's own character does not choose; the inspector's tabs answer
// theirs.
TEST_F(Designer, AltAndALetterOpenAMenuOrAnInspectorTab) {
    vcl::TMainMenu& bar = window->MenuBar();
    window->Surface().SetFocus();
    // As a keyboard sends Alt+R: the press, its character, the release.
    win::input::KeyDown(win::VK_MENU);
    win::input::KeyDown('R');
    win::input::Char('r');
    win::input::KeyUp('R');
    win::input::KeyUp(win::VK_MENU);
    Pump();
    EXPECT_EQ(bar.OpenIndex(), 3) << "the Run menu is open";
    EXPECT_EQ(window->RunWindow(), nullptr) << "and its Run item was not chosen by the r";
    Key(win::VK_ESCAPE);
    EXPECT_EQ(bar.OpenIndex(), -1);

    designer::TInspector& in = window->Inspector();
    ASSERT_FALSE(in.EventsShown());
    Key('V', win::VK_MENU);
    EXPECT_TRUE(in.EventsShown());
    Key('P', win::VK_MENU);
    EXPECT_FALSE(in.EventsShown());
}

TEST_F(Designer, ComponentsThatAreNoControlsAreIconsToSelect) {
    auto* timer = Put("TTimer", 100, 100);
    Put("TPanel", 16, 16);
    const auto& icons = window->Surface().Icons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].second, timer);
    win::RECT r{};
    win::GetWindowRect(icons[0].first, &r);
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_EQ(D().Selection(), std::vector<vcl::TComponent*>{timer});
    EXPECT_GE(window->Inspector().Find("Interval"), 0);
}

// An icon dragged lands on the grid; its place is one edit, kept in the
// form file as the component's Left and Top, and there again when the file
// is opened. An icon never moved writes no place.
TEST_F(Designer, AnIconsPlaceIsKeptInTheFormFile) {
    auto* timer = Put("TTimer", 100, 100);
    ASSERT_NE(timer, nullptr);
    const std::string unplaced = D().Text();
    EXPECT_EQ(unplaced.find("    Left = "), std::string::npos) << unplaced;
    auto iconRect = [&] {
        win::RECT r{};
        win::GetWindowRect(window->Surface().Icons().at(0).first, &r);
        return r;
    };
    const win::RECT from = iconRect();
    const int x = (from.left + from.right) / 2, y = (from.top + from.bottom) / 2;
    // To (43, 150) from the icon's corner, which the grid makes (40, 152).
    const int dx = 43 - from.left, dy = 150 - from.top;
    Press(x, y);
    MoveTo(x + dx / 2, y + dy / 2);
    MoveTo(x + dx, y + dy);
    Release(x + dx, y + dy);
    EXPECT_EQ(iconRect().left, 40);
    EXPECT_EQ(iconRect().top, 152);
    const std::string placed = D().Text();
    EXPECT_NE(placed.find("  object Timer1: TTimer\n    Left = 40\n    Top = 152\n  end\n"), std::string::npos)
        << placed;
    Key('Z', win::VK_CONTROL);
    EXPECT_EQ(D().Text(), unplaced);
    EXPECT_EQ(iconRect().left, from.left);
    Key('Y', win::VK_CONTROL);
    EXPECT_EQ(D().Text(), placed);

    const std::string path = dir.File("icons.txt");
    ASSERT_TRUE(window->SaveAs(path)) << window->Status();
    ASSERT_TRUE(window->OpenFile(path)) << window->Status();
    EXPECT_EQ(iconRect().left, 40);
    EXPECT_EQ(iconRect().top, 152);
    EXPECT_EQ(D().Text(), placed);
}

}  // namespace
