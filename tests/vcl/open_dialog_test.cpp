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
#include "platform/vcl/FormReader.h"
#include "platform/vcl/FormWriter.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"

using namespace vcl;
using win::input::Button;
namespace fs = std::filesystem;

namespace {

const std::string kFilm = "my film \xC3\xA9t\xC3\xA9.mp4";  // a space and letters beyond ASCII

// Execute does not return until the dialog closes, so a test cannot act on it in a straight line.
// It hands over a script instead: the dialog's loop handles the messages it has, goes idle, and
// Idle then runs one step. What a step sends is handled before the next step starts, which is why
// a step acts at its end and the next one checks the outcome.
class OpenDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's
        // folders; a leftover with the same id is cleared first.
        root = fs::temp_directory_path() / ("pellax-open-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "Music");
        fs::create_directories(root / "Films");
        fs::create_directories(root / "Locked");
        for (const fs::path& f : {root / "clip.mp4", root / "readme.txt", root / ".hidden.mp4", root / "Music" / "song.ogg",
                                  root / "Music" / "notes.txt", root / "Films" / kFilm})
            std::ofstream(f) << "x";
        // The target is relative, and the dialog shows it as it is stored: "music-link/ -> Music".
        fs::create_directory_symlink("Music", root / "music-link");
        fs::create_symlink("nowhere.mp4", root / "dangling.mp4");
        owner = new TForm(nullptr);
        owner->SetBounds(100, 100, 500, 400);
        owner->Show();
        dialog = new TOpenDialog(owner);
        dialog->SetInitialDir(root.string());
        dialog->SetFilter("Media files|*.mp4;*.ogg|All files|*");
        dialog->SetTitle("Choose a clip");
        // The handler is set on the application, not on the dialog, and captures this fixture, so
        // it has to be taken off again before the fixture dies.
        Application()->OnIdle = TIdleEvent::FromFunction([this](TObject*, bool& done) { Idle(done); });
    }
    void TearDown() override {
        // Comes first, because Idle reads `dialog`, which goes with its owner on the next line,
        // and ProcessMessages may go idle.
        Application()->OnIdle = nullptr;
        delete owner;
        Application()->ProcessMessages();
        // A test may have taken away all rights to this folder, and remove_all has to be able to
        // look into it.
        fs::permissions(root / "Locked", fs::perms::owner_all);
        fs::remove_all(root);
    }

    // Runs Execute with `script`, one step per idle time of its loop. A
    // dialog still up after the last step is closed (and the test fails).
    bool Run(std::vector<std::function<void()>> script) {
        // Steps and position both start afresh, so one test can call Run several times on the same
        // dialog.
        steps = std::move(script);
        next = 0;
        return dialog->Execute();
    }
    void Idle(bool& done) {
        // The application can be idle with no dialog up, before it opens or after it closes; no
        // step may run then.
        if (!dialog->DialogForm()) return;
        // Asks for another idle call even if no message arrives; otherwise a step that sends no
        // input would leave the loop waiting for good.
        done = false;
        if (next < steps.size()) {
            // The position moves on before the step is called, so a step cannot be run twice.
            steps[next++]();
        } else if (next == steps.size()) {
            // Steps past the size, so the failure is reported and the close posted once. With
            // three steps, `next` runs them at 0, 1 and 2, fails at 3, and at 4 does nothing more
            // while the dialog closes.
            ++next;
            ADD_FAILURE() << "the dialog is still up after the script";
            win::PostMessage(Form()->GetHandle(), win::WM_CLOSE);
        }
    }

    TForm* Form() { return dialog->DialogForm(); }
    TWinControl* Control(const std::string& name) {
        // Null when no component has the name or it is not a windowed control; the steps use the
        // result without a check.
        return dynamic_cast<TWinControl*>(Form()->FindComponent(name));
    }
    // The list's row `index` on the dialog form: a press there (twice for
    // a double click).
    void ClickRow(int index, int clicks = 1) {
        auto* list = dynamic_cast<TListBox*>(Control("FileList"));
        const TRect r = list->ItemRect(index);
        // The row's rectangle is in the list's coordinates; the list's own position is added
        // because the input goes to the form's window.
        const int x = list->GetLeft() + r.Left + 30, y = list->GetTop() + (r.Top + r.Bottom) / 2;
        for (int k = 1; k <= clicks; ++k) {
            // The click count goes along with each press, so a double click is a press marked 1
            // and then one marked 2, with no need for timing.
            win::input::MouseDown(Form()->GetHandle(), Button::Left, x, y, k);
            win::input::MouseUp(Form()->GetHandle(), Button::Left, x, y);
        }
    }
    // The text must be the whole row as shown, such as "Music/" with its slash. A missing row is
    // reported as a failure and gives the index just past the last one.
    int RowOf(const std::string& text) {
        const auto rows = dialog->ShownRows();
        const auto it = std::find(rows.begin(), rows.end(), text);
        EXPECT_NE(it, rows.end()) << "no row " << text;
        return static_cast<int>(it - rows.begin());
    }
    // Does not run the messages itself: the dialog's own loop does that once the step has
    // returned.
    static void Key(win::WORD vk) {
        win::input::KeyDown(vk);
        win::input::KeyUp(vk);
    }
    static void Type(const std::string& utf8) {
        for (std::size_t i = 0; i < utf8.size();) {
            const std::size_t n = Utf8Next(utf8, i);
            win::DWORD cp = static_cast<unsigned char>(utf8[i]);
            if (n - i > 1) {
                // Keeps the payload bits of the lead byte, then adds six bits from each byte after
                // it. For é, the bytes C3 A9: n - i is 2, the mask is 0xFF >> 3 = 0x1F, C3 leaves
                // 3, and (3 << 6) | 0x29 gives 0xE9. The text has to be valid UTF-8.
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
    // Index of the step to run next; one more than the number of steps once an overdue dialog has
    // been told to close.
    std::size_t next = 0;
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
            // Entering the folder happens after this step has returned, so the new rows are
            // checked in the next one.
            ClickRow(RowOf("Music/"), 2);
        },
        [&] {
            EXPECT_EQ(dialog->ShownFolder(), (root / "Music").string());
            EXPECT_EQ(dialog->ShownRows(), (std::vector<std::string>{"..", "song.ogg"}));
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
            const TRect r = list->ItemRect(RowOf("clip.mp4"));
            // Near the row's right end and just under its top edge, where the short name does not
            // reach, so the pixel is the row's background.
            EXPECT_EQ(win::ColorFromPixel(surface->At(list->GetLeft() + r.Right - 10, list->GetTop() + r.Top + 1)),
                      ColorToRGB(clHighlight));
            Key(win::VK_RETURN);
        },
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(dialog->GetFileName(), (root / "clip.mp4").string());
    EXPECT_EQ(dialog->Files(), (std::vector<std::string>{(root / "clip.mp4").string()}));
    // The form exists only while Execute runs, and Idle relies on this to know when to stop.
    EXPECT_EQ(dialog->DialogForm(), nullptr);
    EXPECT_TRUE(win::IsWindowEnabled(owner->GetHandle()));
}

TEST_F(OpenDialogTest, TypedNamesEnterFoldersAndOpenANameWithSpacesAndAccents) {
    const bool ok = Run({
        [&] {
            EXPECT_TRUE(Control("FileNameEdit")->Focused());
            Type("Films");
            // A typed name that is a folder is entered and the dialog stays up; the same key on a
            // file's name closes it with that file.
            Key(win::VK_RETURN);
        },
        [&] {
            EXPECT_EQ(dialog->ShownFolder(), (root / "Films").string());
            EXPECT_EQ(dynamic_cast<TEdit*>(Control("FileNameEdit"))->GetText(), "");
            Type("nothing here.mp4");
            Key(win::VK_RETURN);
        },
        [&] {
            // A name that does not exist must not end the dialog: the steps that follow need it
            // still open.
            EXPECT_NE(dialog->ShownStatus().find("nothing here.mp4"), std::string::npos) << "a missing file says so";
            ASSERT_NE(Form(), nullptr);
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
            // A name with wildcards is taken as a pattern in place of the chosen filter. It sorts
            // out files only: the folders and the link to a folder stay in the list.
            Type("*.TXT");  // patterns ignore case
            Key(win::VK_RETURN);
        },
        [&] {
            EXPECT_EQ(dialog->ShownRows(),
                      (std::vector<std::string>{"..", "Films/", "Locked/", "Music/", "music-link/ -> Music", "readme.txt"}));
            ClickRow(RowOf("music-link/ -> Music"), 2);  // a link to a folder is entered
        },
        [&] {
            // The typed pattern still holds in the folder just entered: notes.txt is shown and
            // song.ogg is not.
            EXPECT_EQ(dialog->ShownRows(), (std::vector<std::string>{"..", "notes.txt"}));
            ClickRow(1, 2);
        },
    });
    EXPECT_TRUE(ok);
    // The path keeps the link's name as the user went through it, and is not resolved to Music.
    EXPECT_EQ(dialog->GetFileName(), (root / "music-link" / "notes.txt").string());
    // Counted from 1, so 2 is "All files"; typing a pattern has not changed it.
    EXPECT_EQ(dialog->GetFilterIndex(), 2);
}

TEST_F(OpenDialogTest, EscapeCancelAndClosingTheWindowCancel) {
    // A value from before, to show that cancelling leaves the file name as it was.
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
        // Each way out gets its own Execute on the same dialog, which also shows that it can be
        // opened again after a cancel.
        EXPECT_FALSE(Run({[&] { c.act(); }})) << c.how;
        EXPECT_EQ(dialog->GetFileName(), "/before") << c.how;
    }
}

TEST_F(OpenDialogTest, AFolderThatCannotBeReadSaysSoInTheList) {
    fs::permissions(root / "Locked", fs::perms::none);
    // With all rights taken away, the folder still opens for the superuser, so that case goes to a
    // folder that does not exist instead. The rows then differ just in the reason given.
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
            // The ".." row stays even when nothing can be read, so there is a way back out.
            EXPECT_EQ(dialog->ShownRows(), (std::vector<std::string>{"..", "Cannot read this folder: " + why}));
            Control("FileList")->SetFocus();
            Key(win::VK_END);
            Key(win::VK_RETURN);  // the note is not an entry: nothing happens
        },
        [&] {
            ASSERT_NE(Form(), nullptr);
            EXPECT_EQ(dialog->ShownRows().size(), 2u);
            // Row 0 is "..". Both Locked and the missing Gone lie directly in the root folder, so
            // going up ends there in either case.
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
    // Numbers from 100 to 159 all have three digits, so order by name is order by number and
    // "track 159.ogg" comes last, after "song.ogg".
    for (int i = 0; i < 60; ++i) std::ofstream(root / "Music" / ("track " + std::to_string(100 + i) + ".ogg")) << "x";
    const bool ok = Run({
        [&] {
            dynamic_cast<TEdit*>(Control("FileNameEdit"))->SetText("Music");
            Key(win::VK_RETURN);
        },
        [&] {
            auto* list = dynamic_cast<TListBox*>(Control("FileList"));
            // notes.txt is in the folder too, but the media filter leaves it out.
            EXPECT_EQ(list->Items().Count(), 62);  // "..", song.ogg, 60 tracks
            EXPECT_NE(list->ScrollBar(), nullptr) << "the rows do not fit";
            list->SetFocus();
            Key(win::VK_END);
        },
        [&] {
            auto* list = dynamic_cast<TListBox*>(Control("FileList"));
            EXPECT_GT(list->GetTopIndex(), 0);
            // Moving the selection by key fills in the name just as a click does, and the list has
            // scrolled to keep the last row in view.
            EXPECT_EQ(dynamic_cast<TEdit*>(Control("FileNameEdit"))->GetText(), "track 159.ogg");
            Key(win::VK_RETURN);
        },
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(dialog->GetFileName(), (root / "Music" / "track 159.ogg").string());
}

TEST(OpenDialogStream, PublishedPropertiesRoundTrip) {
    auto* form = new TForm(nullptr);
    form->SetName("F");
    auto* d = new TOpenDialog(form);
    d->SetName("OpenMedia");
    d->SetTitle("Open media");
    d->SetFilter("Media files|*.mp4;*.mkv|All files|*");
    d->SetFilterIndex(2);
    d->SetInitialDir("/srv/media");
    // The first form is deleted once written, so the second can get its values from this text
    // alone.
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

TEST(OpenDialogFilter, PairsOfNamesAndPatterns) {
    using P = std::vector<std::pair<std::string, std::vector<std::string>>>;
    // Names and patterns alternate between bars, and semicolons part the patterns of one name. The
    // blank before "*.ogg" is dropped; kept, it would be part of the pattern.
    EXPECT_EQ(TOpenDialog::ParseFilter("Media files|*.mp4;*.mkv; *.ogg|All files|*"),
              (P{{"Media files", {"*.mp4", "*.mkv", "*.ogg"}}, {"All files", {"*"}}}));
    // Without a bar the text serves as both the name and the pattern.
    EXPECT_EQ(TOpenDialog::ParseFilter("*.wav"), (P{{"*.wav", {"*.wav"}}}));
    EXPECT_EQ(TOpenDialog::ParseFilter(""), P{});
    // A name with no pattern after its bar gives no entry, so the filter list does not offer a
    // choice that could match nothing.
    EXPECT_EQ(TOpenDialog::ParseFilter("Broken|"), P{});
}

}  // namespace
