// The open dialog driven end to end on a folder tree made for the test:
// steps run one by one from the nested loop's idle time and act through
// real input (keys, clicks, double clicks) on the dialog's controls.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/FormWriter.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/Snapshot.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"

using namespace vcl;
using win::input::Button;
namespace fs = std::filesystem;

namespace {

// Tests the open and save dialogs against real files, links and a folder without permissions, plus
// the dialog's stored properties and its filter text. Execute blocks in a nested loop, so a test
// passes Run a list of steps that the OnIdle handler calls one per idle time; a step acts on the
// controls and the step after it sees the result. The steps work through the fixture's `dialog`
// pointer: UseSaveDialog swaps it for a save dialog, and one test sets it to null when the dialog
// is deleted under its own loop. The last two tests use no fixture.
const std::string kFilm = "my film \xC3\xA9t\xC3\xA9.mp4";  // a space and letters beyond ASCII

// The owner form owns the dialog, so deleting the owner is enough to clean up, and `dialog` must
// not be used after that. Form, Control and ClickRow need the dialog's form, which is there only
// while Execute runs, so they are called from steps.
class OpenDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folders;
        // remove_all clears what an earlier process with the same id may have left.
        root = fs::temp_directory_path() / ("pellax-open-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "Music");
        fs::create_directories(root / "Films");
        fs::create_directories(root / "Locked");
        // Of the files placed in the root here, only clip.mp4 shows under the first filter:
        // readme.txt does not match, and .hidden.mp4 matches but is hidden.
        for (const fs::path& f : {root / "clip.mp4", root / "readme.txt", root / ".hidden.mp4", root / "Music" / "song.ogg",
                                  root / "Music" / "notes.txt", root / "Films" / kFilm})
            std::ofstream(f) << "x";
        fs::create_directory_symlink("Music", root / "music-link");
        fs::create_symlink("nowhere.mp4", root / "dangling.mp4");
        owner = new TForm(nullptr);
        owner->SetBounds(100, 100, 500, 400);
        owner->Show();
        dialog = new TOpenDialog(owner);
        dialog->SetInitialDir(root.string());
        dialog->SetFilter("Media files|*.mp4;*.ogg|All files|*");
        dialog->SetTitle("Choose a clip");
        Application()->OnIdle = TIdleEvent::FromFunction([this](TObject*, bool& done) { Idle(done); });
    }
    void TearDown() override {
        Application()->OnIdle = nullptr;
        delete owner;
        Application()->ProcessMessages();
        // Given back before remove_all, which cannot look into a folder without read permission
        // unless it runs as the superuser.
        fs::permissions(root / "Locked", fs::perms::owner_all);
        fs::remove_all(root);
    }

    // Runs Execute with `script`, one step per idle time of its loop. A
    // dialog still up after the last step is closed (and the test fails).
    bool Run(std::vector<std::function<void()>> script) {
        steps = std::move(script);
        next = 0;
        return dialog->Execute();
    }
    void Idle(bool& done) {
        if (!dialog) {
            // Deleted by the test: whatever form is still up is closed, so
            // that the test ends (and fails).
            for (win::HWND h : win::GetTopLevelWindows())
                if (auto* f = dynamic_cast<TForm*>(TWinControl::FromHandle(h)); f && f->GetModal()) {
                    done = false;
                    // The forms get 100 looks to go away by themselves; the failure is added once,
                    // at 100, and from then on whatever is still up is closed.
                    if (++leftUp == 100) ADD_FAILURE() << f->GetCaption() << " stays up without its dialog";
                    if (leftUp >= 100) f->Close();
                }
            return;
        }
        if (!dialog->DialogForm()) return;
        done = false;
        if (next < steps.size()) {
            // `next` moves on before the step is called. A step can bring up the question, which
            // runs a further loop, and the idle times of that loop must get the following step,
            // not the same one again.
            steps[next++]();
        } else if (next == steps.size()) {
            // Past the end by one, so the failure is added and the close is posted only once.
            ++next;
            ADD_FAILURE() << "the dialog is still up after the script";
            win::PostMessage(Form()->GetHandle(), win::WM_CLOSE);
        }
    }

    // Replaces the dialog by a save dialog with the same settings.
    TSaveDialog* UseSaveDialog() {
        auto* save = new TSaveDialog(owner);
        // Only the folder and the filter are carried over. The title is not, which is why the save
        // dialog shows its own caption in the tests. Both values are read before the old dialog is
        // deleted.
        save->SetInitialDir(dialog->GetInitialDir());
        save->SetFilter(dialog->GetFilter());
        delete dialog;
        dialog = save;
        return save;
    }
    // The modal form above the dialog (its question), or null.
    static TForm* Question() {
        // The dialog's own form is modal too, so the question is told apart by its name.
        for (win::HWND h : win::GetTopLevelWindows())
            if (auto* f = dynamic_cast<TForm*>(TWinControl::FromHandle(h)); f && f->GetModal() && f->GetName() == "MessageDlg")
                return f;
        return nullptr;
    }
    TEdit* NameEdit() { return dynamic_cast<TEdit*>(Control("FileNameEdit")); }

    TForm* Form() { return dialog->DialogForm(); }
    // Gives null for an unknown name and for a component that is not a TWinControl, such as a
    // label; labels are looked up with FindComponent directly.
    TWinControl* Control(const std::string& name) {
        return dynamic_cast<TWinControl*>(Form()->FindComponent(name));
    }
    // The list's row `index` on the dialog form: a press there (twice for
    // a double click).
    void ClickRow(int index, int clicks = 1) {
        auto* list = dynamic_cast<TListBox*>(Control("FileList"));
        const TRect r = list->ItemRect(index);
        // ItemRect is relative to the list, so the list's position is added to get the point in
        // the form. The press lands at half the row's height.
        const int x = list->GetLeft() + r.Left + 30, y = list->GetTop() + (r.Top + r.Bottom) / 2;
        for (int k = 1; k <= clicks; ++k) {
            // `k` is the click count: a double click is sent as down 1, up, down 2, up.
            win::input::MouseDown(Form()->GetHandle(), Button::Left, x, y, k);
            win::input::MouseUp(Form()->GetHandle(), Button::Left, x, y);
        }
    }
    // The text must be the row as displayed, such as "Music/" with its slash. A missing row fails
    // the test and gives the index one past the last, for example 7 when seven rows are shown.
    int RowOf(const std::string& text) {
        const auto rows = dialog->ShownRows();
        const auto it = std::find(rows.begin(), rows.end(), text);
        EXPECT_NE(it, rows.end()) << "no row " << text;
        return static_cast<int>(it - rows.begin());
    }
    static void Key(win::WORD vk) {
        win::input::KeyDown(vk);
        win::input::KeyUp(vk);
    }
    static void Type(const std::string& utf8) {
        for (std::size_t i = 0; i < utf8.size();) {
            const std::size_t n = Utf8Next(utf8, i);
            win::DWORD cp = static_cast<unsigned char>(utf8[i]);
            if (n - i > 1) {
                // The lead byte keeps its payload bits and each following byte adds six more. For
                // the bytes C3 A9, n - i is 2 and the mask is FF >> 3 = 1F, which leaves 3;
                // shifted by six that is C0, and A9 adds 29, so the character is E9 (values in
                // hexadecimal).
                cp &= 0xFF >> (n - i + 1);
                for (std::size_t k = i + 1; k < n; ++k) cp = (cp << 6) | (utf8[k] & 0x3F);
            }
            win::input::Char(cp);
            i = n;
        }
    }

    fs::path root;
    TForm* owner = nullptr;
    TOpenDialog* dialog = nullptr;
    std::vector<std::function<void()>> steps;
    std::size_t next = 0;
    int leftUp = 0;  // idle times a form stayed up after its dialog was deleted
};

TEST_F(OpenDialogTest, ListsTheFolderEntersAFolderGoesUpAndChoosesAFile) {
    const bool ok = Run({
        [&] {
            EXPECT_EQ(Form()->GetCaption(), "Choose a clip");
            EXPECT_FALSE(win::IsWindowEnabled(owner->GetHandle())) << "the window behind takes no input";
            EXPECT_EQ(dialog->ShownFolder(), root.string());
            EXPECT_EQ(dynamic_cast<TEdit*>(Control("PathEdit"))->GetText(), root.string());
            // ".." first, the folders (a link to one among them), then the
            // files of the filter; hidden files and a dangling link that
            // the filter takes are shown as such.
            EXPECT_EQ(dialog->ShownRows(), (std::vector<std::string>{"..", "Films/", "Locked/", "Music/",
                                                                     "music-link/ -> Music", "clip.mp4",
                                                                     "dangling.mp4 -> nowhere.mp4 (missing)"}));
            ClickRow(RowOf("Music/"), 2);
        },
        [&] {
            EXPECT_EQ(dialog->ShownFolder(), (root / "Music").string());
            EXPECT_EQ(dialog->ShownRows(), (std::vector<std::string>{"..", "song.ogg"}));
            Key(win::VK_BACK);  // up from the list's keyboard
        },
        [&] {
            EXPECT_EQ(dialog->ShownFolder(), root.string());
            ClickRow(RowOf("Music/"), 2);
        },
        [&] {
            ClickRow(0, 2);  // ".."
        },
        [&] {
            EXPECT_EQ(dialog->ShownFolder(), root.string());
            // A single click on a file names it; Enter in the list opens it.
            ClickRow(RowOf("clip.mp4"));
        },
        [&] {
            EXPECT_EQ(dynamic_cast<TEdit*>(Control("FileNameEdit"))->GetText(), "clip.mp4");
            auto* list = dynamic_cast<TListBox*>(Control("FileList"));
            EXPECT_TRUE(list->Focused());
            // The chosen row is lit on the dialog's surface.
            const auto surface = win::GetWindowSurface(Form()->GetHandle());
            // Sampled 10 pixels in from the right edge and 1 below the top, where the short name
            // leaves the row's background bare.
            const TRect r = list->ItemRect(RowOf("clip.mp4"));
            EXPECT_EQ(win::ColorFromPixel(surface->At(list->GetLeft() + r.Right - 10, list->GetTop() + r.Top + 1)),
                      ColorToRGB(clHighlight));
            Key(win::VK_RETURN);
        },
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(dialog->GetFileName(), (root / "clip.mp4").string());
    EXPECT_EQ(dialog->Files(), (std::vector<std::string>{(root / "clip.mp4").string()}));
    EXPECT_EQ(dialog->DialogForm(), nullptr);
    EXPECT_TRUE(win::IsWindowEnabled(owner->GetHandle()));
}

TEST_F(OpenDialogTest, TypedNamesEnterFoldersAndOpenANameWithSpacesAndAccents) {
    const bool ok = Run({
        [&] {
            EXPECT_TRUE(Control("FileNameEdit")->Focused());
            Type("Films");
            Key(win::VK_RETURN);
        },
        [&] {
            EXPECT_EQ(dialog->ShownFolder(), (root / "Films").string());
            EXPECT_EQ(dynamic_cast<TEdit*>(Control("FileNameEdit"))->GetText(), "");
            Type("nothing here.mp4");
            Key(win::VK_RETURN);
        },
        [&] {
            EXPECT_NE(dialog->ShownStatus().find("nothing here.mp4"), std::string::npos) << "a missing file says so";
            ASSERT_NE(Form(), nullptr);
            // Emptied first, so that the new name is not typed onto the refused one.
            dynamic_cast<TEdit*>(Control("FileNameEdit"))->SetText("");
            Type(kFilm);
            Key(win::VK_RETURN);
        },
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(dialog->GetFileName(), (root / "Films" / kFilm).string());
}

TEST_F(OpenDialogTest, TheFilterChoiceAndATypedPatternDecideTheFilesShown) {
    const bool ok = Run({
        [&] {
            Control("FilterList")->SetFocus();
            Key(win::VK_DOWN);  // All files
        },
        [&] {
            const auto rows = dialog->ShownRows();
            EXPECT_NE(std::find(rows.begin(), rows.end(), "readme.txt"), rows.end());
            Control("FileNameEdit")->SetFocus();
            Type("*.TXT");  // patterns ignore case
            Key(win::VK_RETURN);
        },
        [&] {
            // A typed pattern replaces the chosen filter for the files; the folders are listed all
            // the same.
            EXPECT_EQ(dialog->ShownRows(),
                      (std::vector<std::string>{"..", "Films/", "Locked/", "Music/", "music-link/ -> Music", "readme.txt"}));
            ClickRow(RowOf("music-link/ -> Music"), 2);  // a link to a folder is entered
        },
        [&] {
            // The typed pattern still holds in the folder entered: song.ogg is there too, but only
            // notes.txt shows.
            EXPECT_EQ(dialog->ShownRows(), (std::vector<std::string>{"..", "notes.txt"}));
            ClickRow(1, 2);
        },
    });
    EXPECT_TRUE(ok);
    // The path goes through the link as it was entered and is not resolved to Music.
    EXPECT_EQ(dialog->GetFileName(), (root / "music-link" / "notes.txt").string());
    // Counted from 1: "All files" is the second pair. The typed pattern leaves the index alone.
    EXPECT_EQ(dialog->GetFilterIndex(), 2);
}

TEST_F(OpenDialogTest, EscapeCancelAndClosingTheWindowCancel) {
    // A name set beforehand shows whether cancelling leaves it untouched. The same dialog object
    // is executed three times in a row.
    dialog->SetFileName("/before");
    struct Case {
        const char* how;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"Escape", [&] { Key(win::VK_ESCAPE); }},
        {"the Cancel button",
         [&] {
             TWinControl* cancel = Control("CancelButton");
             win::input::Click(Form()->GetHandle(), Button::Left, cancel->GetLeft() + 10, cancel->GetTop() + 10);
         }},
        {"closing the window", [&] { win::PostMessage(Form()->GetHandle(), win::WM_CLOSE); }},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Run({[&] { c.act(); }})) << c.how;
        EXPECT_EQ(dialog->GetFileName(), "/before") << c.how;
    }
}

TEST_F(OpenDialogTest, AFolderThatCannotBeReadSaysSoInTheList) {
    fs::permissions(root / "Locked", fs::perms::none);
    // Permissions do not stop the superuser, so in that case the test enters a folder that does
    // not exist, to get the same kind of note with another reason.
    const bool locked = geteuid() != 0;  // the superuser reads it all the same
    const bool ok = Run({
        [&] {
            if (locked) {
                ClickRow(RowOf("Locked/"), 2);
            } else {
                Control("PathEdit")->SetFocus();
                dynamic_cast<TEdit*>(Control("PathEdit"))->SetText((root / "Gone").string());
                Key(win::VK_RETURN);
            }
        },
        [&] {
            const std::string why = locked ? "Permission denied" : "No such file or directory";
            EXPECT_EQ(dialog->ShownRows(), (std::vector<std::string>{"..", "Cannot read this folder: " + why}));
            Control("FileList")->SetFocus();
            // End moves to the last row, which is the note, and Enter there must neither close the
            // dialog nor change the list.
            Key(win::VK_END);
            Key(win::VK_RETURN);  // the note is not an entry: nothing happens
        },
        [&] {
            ASSERT_NE(Form(), nullptr);
            EXPECT_EQ(dialog->ShownRows().size(), 2u);
            // Home selects "..". Locked and Gone both lie directly in the root, so going up leads
            // to the same folder in either case.
            Key(win::VK_HOME);
            Key(win::VK_RETURN);
        },
        [&] {
            EXPECT_EQ(dialog->ShownFolder(), root.string());
            Key(win::VK_ESCAPE);
        },
    });
    EXPECT_FALSE(ok);
}

TEST_F(OpenDialogTest, AFolderOfManyFilesScrollsInItsList) {
    // The numbers 100 to 159 all have three digits, so the order by name is the order by number
    // and track 159 comes last.
    for (int i = 0; i < 60; ++i) std::ofstream(root / "Music" / ("track " + std::to_string(100 + i) + ".ogg")) << "x";
    const bool ok = Run({
        [&] {
            dynamic_cast<TEdit*>(Control("FileNameEdit"))->SetText("Music");
            Key(win::VK_RETURN);
        },
        [&] {
            auto* list = dynamic_cast<TListBox*>(Control("FileList"));
            EXPECT_EQ(list->Items().Count(), 62);  // "..", song.ogg, 60 tracks
            EXPECT_NE(list->ScrollBar(), nullptr) << "the rows do not fit";
            list->SetFocus();
            Key(win::VK_END);
        },
        [&] {
            auto* list = dynamic_cast<TListBox*>(Control("FileList"));
            EXPECT_GT(list->GetTopIndex(), 0);
            EXPECT_EQ(dynamic_cast<TEdit*>(Control("FileNameEdit"))->GetText(), "track 159.ogg");
            Key(win::VK_RETURN);
        },
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(dialog->GetFileName(), (root / "Music" / "track 159.ogg").string());
}

TEST_F(OpenDialogTest, TheOpenDialogFindsANameTypedWithoutTheDefaultExtension) {
    // The first run finds no file called clip and falls back to clip.mp4. Once a plain clip
    // exists, the same typing gives that one.
    dialog->SetDefaultExt("mp4");
    EXPECT_TRUE(Run({[&] {
        Type("clip");
        Key(win::VK_RETURN);
    }}));
    EXPECT_EQ(dialog->GetFileName(), (root / "clip.mp4").string());
    // A name that exists as typed is taken as it is.
    std::ofstream(root / "clip") << "x";
    EXPECT_TRUE(Run({[&] {
        Type("clip");
        Key(win::VK_RETURN);
    }}));
    EXPECT_EQ(dialog->GetFileName(), (root / "clip").string());
}

TEST_F(OpenDialogTest, TheSaveDialogTakesNewNamesWithTheDefaultExtension) {
    ::mkfifo((root / "pipe.txt").c_str(), 0600);
    // The expected result of Run follows from `want`: a path means accepted, an empty one refused.
    // A relative name is taken from the folder shown, so "Music/new song" lands in Music, and a
    // name without an extension gets .txt. That is also how typing "pipe" reaches the named pipe
    // pipe.txt, which exists but is no regular file.
    struct Case {
        std::string typed;
        fs::path want;        // empty: refused, the dialog stays
        std::string status;  // what the refusal says
    } cases[] = {
        {"notes", root / "notes.txt", ""},
        {"notes.md", root / "notes.md", ""},
        {"Music/new song", root / "Music" / "new song.txt", ""},
        {(root / "Films" / "abs").string(), root / "Films" / "abs.txt", ""},
        {"Nowhere/x", {}, "There is no folder " + (root / "Nowhere").string()},
        {"pipe", {}, "pipe.txt is not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TSaveDialog* save = UseSaveDialog();
        save->SetDefaultExt(".txt");  // with or without its dot
        std::string caption, button;
        std::vector<std::function<void()>> script{[&] {
            caption = Form()->GetCaption();
            button = dynamic_cast<TControl*>(Control("OpenButton"))->GetCaption();
            EXPECT_TRUE(NameEdit()->Focused());
            Type(c.typed);
            Key(win::VK_RETURN);
        }};
        if (c.want.empty())
            script.push_back([&] {
                EXPECT_NE(dialog->ShownStatus().find(c.status), std::string::npos) << dialog->ShownStatus();
                Key(win::VK_ESCAPE);
            });
        EXPECT_EQ(Run(script), !c.want.empty());
        EXPECT_EQ(caption, "Save As");
        EXPECT_EQ(button, "&Save");
        if (!c.want.empty()) EXPECT_EQ(dialog->GetFileName(), c.want.string());
        EXPECT_FALSE(fs::exists(root / "notes.txt")) << "the dialog only names the file";
    }
}

TEST_F(OpenDialogTest, TheSaveDialogAsksBeforeItNamesAFileThatExists) {
    TSaveDialog* save = UseSaveDialog();
    bool ownerDisabled = false, dialogDisabled = false;
    std::string question;
    // Enter and the double click each bring up the question, so the four steps alternate between
    // dialog and question: type the name, answer N, double click the row, answer Y. N returns to
    // the dialog; Y ends Execute with true.
    const bool ok = Run({
        [&] {
            Type("clip.mp4");
            Key(win::VK_RETURN);
        },
        [&] {
            // The question, over the dialog, which waits for it; N says No.
            TForm* q = Question();
            ASSERT_NE(q, nullptr);
            EXPECT_EQ(q->GetCaption(), "Confirm Save As");
            ownerDisabled = !win::IsWindowEnabled(owner->GetHandle());
            dialogDisabled = !win::IsWindowEnabled(Form()->GetHandle());
            // Each line of the question is a label of its own, so the text is put together with a
            // line break after each.
            for (TControl* c : q->Controls())
                if (auto* l = dynamic_cast<TLabel*>(c)) question += l->GetCaption() + "\n";
            Key('N');
        },
        [&] {
            EXPECT_EQ(Question(), nullptr);
            EXPECT_TRUE(NameEdit()->Focused()) << "back to the name";
            // A double click on the file's row asks the same; Y replaces.
            ClickRow(RowOf("clip.mp4"), 2);
        },
        [&] {
            ASSERT_NE(Question(), nullptr);
            Key('Y');
        },
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(question, "clip.mp4 already exists.\nDo you want to replace it?\n");
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(dialogDisabled);
    EXPECT_EQ(save->GetFileName(), (root / "clip.mp4").string());

    // Without the prompt the name is taken at once.
    save->SetOverwritePrompt(false);
    EXPECT_TRUE(Run({[&] {
        Type("readme.txt");
        Key(win::VK_RETURN);
    }}));
    EXPECT_EQ(save->GetFileName(), (root / "readme.txt").string());
}

TEST_F(OpenDialogTest, AChangeOfFolderClearsTheNameToOpenAndKeepsTheNameToSave) {
    for (bool saving : {false, true}) {
        SCOPED_TRACE(saving ? "save" : "open");
        if (saving) UseSaveDialog();
        std::string nameAfter;
        const bool ok = Run({
            [&] { ClickRow(RowOf("clip.mp4")); },
            [&] {
                EXPECT_EQ(NameEdit()->GetText(), "clip.mp4");
                ClickRow(RowOf("Music/"), 2);
            },
            [&] {
                EXPECT_EQ(dialog->ShownFolder(), (root / "Music").string());
                nameAfter = NameEdit()->GetText();
                Key(win::VK_ESCAPE);
            },
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(nameAfter, saving ? "clip.mp4" : "");
    }
}

TEST_F(OpenDialogTest, TheNextDialogStartsInTheFolderTheLastFileWasChosenIn) {
    // The last folder is shared by the dialogs through static calls, so it is cleared here and
    // again at the end to keep tests from affecting each other.
    TOpenDialog::SetLastFolder("");
    ASSERT_TRUE(Run({[&] {
        Type("Music/song.ogg");
        Key(win::VK_RETURN);
    }}));
    // The folder of the chosen file counts, not the one shown: the dialog stayed in the root and
    // the name was typed with its folder.
    EXPECT_EQ(TOpenDialog::LastFolder(), (root / "Music").string());
    // A dialog with nothing to start from, a save dialog too.
    for (bool saving : {false, true}) {
        delete dialog;
        dialog = saving ? new TSaveDialog(owner) : new TOpenDialog(owner);
        std::string start;
        Run({[&] {
            start = dialog->ShownFolder();
            Key(win::VK_ESCAPE);
        }});
        EXPECT_EQ(start, (root / "Music").string());
    }
    TOpenDialog::SetLastFolder("");
}

TEST_F(OpenDialogTest, LabelsFitTheirTextOverTheDialogsOwner) {
    for (bool saving : {false, true}) {
        SCOPED_TRACE(saving ? "save" : "open");
        if (saving) UseSaveDialog();
        Run({[&] {
            const TRect r = Form()->BoundsRect();
            // The owner's centre is 100 + 500 / 2 = 350 and 100 + 400 / 2 = 300, with one pixel
            // allowed for odd sizes.
            EXPECT_NEAR(r.Left + r.Width() / 2.0, 100 + 250, 1) << "centred over the owner";
            EXPECT_NEAR(r.Top + r.Height() / 2.0, 100 + 200, 1);
            for (const auto& [label, field] : {std::pair{"PathLabel", "PathEdit"}, {"FileNameLabel", "FileNameEdit"},
                                               {"FilterLabel", "FilterList"}}) {
                auto* l = dynamic_cast<TLabel*>(Form()->FindComponent(label));
                ASSERT_NE(l, nullptr) << label;
                const TControl* f = Control(field);
                EXPECT_EQ(l->GetFocusControl(), f) << label;
                // The mark for the hotkey in a caption takes no room on the label, so it is
                // stripped before measuring.
                EXPECT_EQ(l->GetWidth(), win::MeasureText(StripHotkey(l->GetCaption()), 13).cx) << label;
                EXPECT_LT(l->GetLeft() + l->GetWidth(), f->GetLeft()) << label << " ends before its field";
            }
            // A picture for a person to look at.
            if (const char* dir = std::getenv("PELLAX_SNAPSHOT_DIR")) {
                Application()->ProcessMessages();
                const auto surface = win::GetWindowSurface(Form()->GetHandle());
                EXPECT_TRUE(win::SavePng(*surface, std::string(dir) + (saving ? "/save-dialog.png" : "/open-dialog.png")));
            }
            Key(win::VK_ESCAPE);
        }});
    }
}

TEST_F(OpenDialogTest, DeletingTheDialogWhileItIsUpEndsIt) {
    // The form that owns the dialog deleted from a handler of something
    // else (a posted message), at the dialog and at its question.
    constexpr win::UINT kDelete = win::WM_APP + 3;
    // The window exists only to receive kDelete. Posting to it makes the deletion happen in the
    // message loop, after the step has returned, and not inside the idle handler that is running
    // the step.
    win::CreateParams cp;
    cp.visible = false;
    cp.proc = [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
        if (m == kDelete) {
            delete owner;  // and the dialog with it
            // Both pointers are cleared at once: Idle then takes its branch for a deleted dialog,
            // and the delete in TearDown does nothing.
            owner = nullptr;
            dialog = nullptr;
        }
        return win::DefWindowProc(h, m, w, l);
    };
    const win::HWND deleter = win::CreateWindowEx(cp);
    for (bool atQuestion : {false, true}) {
        SCOPED_TRACE(atQuestion ? "at the question" : "at the dialog");
        // The first round deleted both, so the second builds a new pair. It sets no filter, which
        // does not matter here as the name is typed.
        if (!owner) {
            owner = new TForm(nullptr);
            owner->Show();
            dialog = new TOpenDialog(owner);
            dialog->SetInitialDir(root.string());
        }
        if (atQuestion) UseSaveDialog();
        std::vector<std::function<void()>> script;
        if (atQuestion)
            script.push_back([&] {
                Type("clip.mp4");
                Key(win::VK_RETURN);
            });
        script.push_back([&] {
            if (atQuestion) ASSERT_NE(Question(), nullptr);
            win::PostMessage(deleter, kDelete);
        });
        steps = std::move(script);
        next = 0;
        // Execute has to return false although its dialog was destroyed while it ran; `dialog` is
        // already null by then.
        EXPECT_FALSE(dialog->Execute());
        EXPECT_EQ(dialog, nullptr) << "deleted meanwhile";
        Application()->ProcessMessages();
        // Looks at all top-level windows, so a leftover question or owner would be noticed as
        // well. The helper window is created hidden and passes.
        for (win::HWND h : win::GetTopLevelWindows())
            EXPECT_FALSE(win::IsWindowVisible(h)) << win::GetWindowText(h) << " is still up";
    }
    // Destroyed before the test returns, because its procedure captures the fixture.
    win::DestroyWindow(deleter);
}

// Writes a form to text, reads that into a fresh form and writes it again. The single properties
// show which value was lost; comparing the two texts catches a difference elsewhere in the form.
TEST(OpenDialogStream, PublishedPropertiesRoundTrip) {
    auto* form = new TForm(nullptr);
    form->SetName("F");
    auto* d = new TOpenDialog(form);
    d->SetName("OpenMedia");
    d->SetTitle("Open media");
    d->SetFilter("Media files|*.mp4;*.mkv|All files|*");
    d->SetFilterIndex(2);
    d->SetInitialDir("/srv/media");
    const std::string text = WriteFormText(*form);
    delete form;
    auto* back = new TForm(nullptr);
    ReadFormTextInto(text, *back);
    auto* d2 = dynamic_cast<TOpenDialog*>(back->FindComponent("OpenMedia"));
    ASSERT_NE(d2, nullptr);
    EXPECT_EQ(d2->GetTitle(), "Open media");
    EXPECT_EQ(d2->GetFilter(), "Media files|*.mp4;*.mkv|All files|*");
    EXPECT_EQ(d2->GetFilterIndex(), 2);
    EXPECT_EQ(d2->GetInitialDir(), "/srv/media");
    EXPECT_EQ(WriteFormText(*back), text);
    delete back;
}

// Names and patterns alternate between bars; semicolons separate patterns, and the blank before
// "*.ogg" is dropped. A lone piece serves as both name and pattern, while a name with nothing
// after its bar gives no pair.
TEST(OpenDialogFilter, PairsOfNamesAndPatterns) {
    using P = std::vector<std::pair<std::string, std::vector<std::string>>>;
    EXPECT_EQ(TOpenDialog::ParseFilter("Media files|*.mp4;*.mkv; *.ogg|All files|*"),
              (P{{"Media files", {"*.mp4", "*.mkv", "*.ogg"}}, {"All files", {"*"}}}));
    EXPECT_EQ(TOpenDialog::ParseFilter("*.wav"), (P{{"*.wav", {"*.wav"}}}));
    EXPECT_EQ(TOpenDialog::ParseFilter(""), P{});
    EXPECT_EQ(TOpenDialog::ParseFilter("Broken|"), P{});
}

}  // namespace
