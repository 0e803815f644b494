// The published interface of TKorvelMediaPlayer in form files, and a form
// that sets every published property of both components.
#include <gtest/gtest.h>

#include <string>

#include "PlayerForm.h"
#include "orvpellax/OrvPellax.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/FormWriter.h"
#include "platform/vcl/TypeInfo.h"

using namespace mplayer2;
using namespace orvpellax;
using namespace vcl;

namespace {

// Records where the player's panel was when the player's Loaded ran.
class TLoadProbePlayer : public TKorvelMediaPlayer {
public:
    using TKorvelMediaPlayer::TKorvelMediaPlayer;
    // The same name appears in the registration in SetUp and on the object line of the form text
    // that reads a probe; the three must stay equal.
    std::string ClassName() const override { return "TLoadProbePlayer"; }
    void Loaded() override {
        // Taken before the inherited Loaded runs, so the value shows what the reading itself had
        // done. Taken after that call, it could not be told from a parent that Loaded sets.
        panelParentAtLoaded = DisplayPanel ? DisplayPanel->GetParent() : nullptr;
        TKorvelMediaPlayer::Loaded();
    }
    // Stays null if Loaded has not run, or if the panel was missing or had no parent at that
    // moment.
    TWinControl* panelParentAtLoaded = nullptr;
    TPanel* Panel() const { return DisplayPanel; }
};

// Reading a form looks classes up by name, so registration has to come before a test calls
// ReadFormText. Messages shown during a test are collected here.
class KorvelStream : public ::testing::Test {
protected:
    void SetUp() override {
        streamtest::RegisterStreamClasses();
        // SetUp runs before each test while the registry outlives the fixture, so the second test
        // finds the class already there and skips the registration.
        if (!classes::Find("TLoadProbePlayer")) RegisterClass<TLoadProbePlayer, TKorvelMediaPlayer>("TLoadProbePlayer");
        previous = SetShowMessageHandler([this](const std::string& t) { messages.push_back(t); });
    }
    // The handler set in SetUp captures this fixture, and each test gets a fixture of its own.
    // Putting the previous handler back keeps a later message from reaching a destroyed object.
    void TearDown() override { SetShowMessageHandler(previous); }
    ShowMessageHandler previous;
    std::vector<std::string> messages;
};

// The test sets only names and a parent, so the values in the text are the constructor's. The six
// lines from Truncate to DisplayZoom appear although they were not changed, while the assigned
// OnNotify does not.
TEST_F(KorvelStream, FreshPlayerWritesAllSixOfItsValuePropertiesAndNotItsOwnHandlers) {
    auto* form = new streamtest::TPlayerForm(nullptr);
    form->SetName("F");
    auto* player = new TKorvelMediaPlayer(form);
    player->SetName("Player");
    player->SetParent(form);
    // Without this check the missing OnNotify line below would prove nothing: a player with no
    // handler would write the same text.
    EXPECT_TRUE(player->OnNotify.Assigned());  // its own MPNotify
    // The whole text is compared, so an added property, a changed default or a different order
    // fails here.
    EXPECT_EQ(WriteFormText(*form),
              "object F: TPlayerForm\n"
              "  Left = 0\n"
              "  Top = 0\n"
              "  Width = 320\n"
              "  Height = 240\n"
              "  object Player: TKorvelMediaPlayer\n"
              "    Left = 0\n"
              "    Top = 0\n"
              "    Width = 240\n"
              "    Height = 30\n"
              "    TabOrder = 0\n"
              "    Truncate = True\n"
              "    DisplayMargin = 10\n"
              "    DisplayVPos = vaCenter\n"
              "    DisplayHPos = haCenter\n"
              "    DisplayAlign = alignNone\n"
              "    DisplayZoom = 100\n"
              "  end\n"
              "end\n");
    // The player was constructed with the form as its owner and goes with it.
    delete form;
}

TEST_F(KorvelStream, ReadingSetsDisplayThroughWDisplayDuringTheLoad) {
    // The container comes after the player: the reference is resolved once
    // both exist, before the player's Loaded.
    TComponent* form = ReadFormText(
        "object F: TPlayerForm\n"
        "  object Player: TLoadProbePlayer\n"
        "    Display = Screen1\n"
        "  end\n"
        "  object Screen1: TPanel\n"
        "    Color = clBlack\n"
        "  end\n"
        "end\n");
    // A missing component and one of another class both give null here, and the assertion below
    // stops the test before either pointer is used.
    auto* player = dynamic_cast<TLoadProbePlayer*>(form->FindComponent("Player"));
    auto* screen = dynamic_cast<TPanel*>(form->FindComponent("Screen1"));
    ASSERT_TRUE(player && screen);
    EXPECT_EQ(player->GetDisplay(), screen);
    // Equality here means that the panel had moved into the container before the inherited Loaded
    // began; the next check shows that it is still there afterwards.
    EXPECT_EQ(player->panelParentAtLoaded, screen);
    EXPECT_EQ(player->Panel()->GetParent(), screen);
    EXPECT_EQ(player->Panel()->GetColor(), clBlack);  // the container's colour when it was wired
    // The container now carries the player's handlers; they stay out of
    // the file, which reads back to the same text.
    EXPECT_TRUE(screen->OnResize.Assigned());
    EXPECT_TRUE(screen->OnCanResize.Assigned());
    // The form is written while the container still holds both handlers, so the searches below
    // show that the writer leaves them out rather than that they were never set.
    const std::string text = WriteFormText(*form);
    EXPECT_EQ(text.find("OnResize"), std::string::npos) << text;
    EXPECT_EQ(text.find("OnCanResize"), std::string::npos) << text;
    // The player's own panel inside the container is the player's, not the form's.
    EXPECT_EQ(text.find("object TPanel"), std::string::npos) << text;
    // A second form is built from the written text alone. Writing it must give the same text,
    // which fails if the first writing lost or added anything that the reader acts on.
    TComponent* again = ReadFormText(text);
    EXPECT_EQ(WriteFormText(*again), text);
    delete again;
    delete form;
}

// Each case puts one bad line into an otherwise valid player. The last case names the player's own
// handler: method names are looked up in the form's class, so MPNotify is unknown there.
TEST_F(KorvelStream, BadValuesOfThePlayersPropertiesAreErrorsWithTheirNames) {
    // The numbers lie just outside their types: 65536 is one above 65535, -1 is one below 0, and
    // 2147483648 is one above the largest 32-bit signed integer, 2147483647.
    struct Case {
        // Goes into the form text as it stands and must start with the property name followed by a
        // space, since the expected name is cut from it.
        const char* line;
        // Only a part of the expected detail, so a case may leave out the value or the range, as
        // the one for -1 does.
        const char* detail;
    } cases[] = {
        {"DisplayMargin = 65536", "value 65536 is out of range for Word (0..65535)"},
        {"DisplayMargin = -1", "out of range for Word"},
        {"DisplayZoom = 2147483648", "out of range for Integer"},
        {"DisplayVPos = vaMiddle", "unknown member 'vaMiddle' of TAdvMpVPos"},
        {"DisplayAlign = alClient", "unknown member 'alClient' of TAdvMpAlign"},
        {"VisibleButtons = [btPlay, btRewind]", "unknown set member 'btRewind' of TMPBtnType"},
        {"DeviceType = 'dtWaveAudio'", "expected a member of TMPDeviceTypes"},
        {"Display = Menu1", "expected a component of type TWinControl, found 'Menu1' of class TPopupMenu"},
        {"Display = Nowhere", "unknown component 'Nowhere'"},
        {"OnNewMediaSize = BarNotify", "expected a method of type TOnNewMediaSize"},
        {"OnNotify = MPNotify", "unknown method 'MPNotify' of TPlayerForm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Menu1 is there so that the case naming it finds a component that exists but has the
        // wrong type, which gives a different error from Nowhere.
        const std::string text = std::string("object F: TPlayerForm\n  object Menu1: TPopupMenu\n  end\n"
                                             "  object Player: TKorvelMediaPlayer\n    ") +
                                 c.line + "\n  end\nend\n";
        try {
            // A form that is read despite the bad line is deleted before the failure is recorded,
            // and the loop goes on with the next case.
            delete ReadFormText(text);
            ADD_FAILURE() << "read without error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Line(), 5);
            // The name is the part before the first space: in "DisplayMargin = 65536" the space is
            // at index 13, which leaves the 13 characters of DisplayMargin.
            EXPECT_EQ(e.Property(), std::string(c.line).substr(0, std::string(c.line).find(' ')));
            EXPECT_NE(e.Detail().find(c.detail), std::string::npos) << e.Message();
        }
    }
}

// Every published property of both components away from its default.
const char* const kEverything =
    "object F: TPlayerForm\n"
    "  Left = 0\n"
    "  Top = 0\n"
    "  Width = 640\n"
    "  Height = 480\n"
    "  object Menu1: TPopupMenu\n"
    "  end\n"
    "  object Screen1: TPanel\n"
    "    Left = 0\n"
    "    Top = 100\n"
    "    Width = 400\n"
    "    Height = 300\n"
    "    TabOrder = 0\n"
    "  end\n"
    "  object Bar: TCustomMediaPlayer\n"
    "    Tag = 11\n"
    "    Left = 4\n"
    "    Top = 5\n"
    "    Width = 85\n"
    "    Height = 31\n"
    "    Cursor = crHandPoint\n"
    "    Hint = 'the bar'\n"
    "    HelpContext = 12\n"
    "    ColoredButtons = [btPlay, btStop]\n"
    "    Enabled = False\n"
    "    EnabledButtons = [btPause, btEject]\n"
    "    VisibleButtons = [btPlay, btPause, btEject]\n"
    "    Anchors = [akLeft, akBottom]\n"
    "    AutoEnable = False\n"
    "    AutoOpen = True\n"
    "    AutoRewind = False\n"
    "    Constraints.MaxHeight = 90\n"
    "    Constraints.MaxWidth = 900\n"
    "    Constraints.MinHeight = 20\n"
    "    Constraints.MinWidth = 30\n"
    "    DeviceType = dtWaveAudio\n"
    "    FileName = 'sound.wav'\n"
    "    Shareable = True\n"
    "    Visible = False\n"
    "    ParentShowHint = False\n"
    "    ShowHint = True\n"
    "    PopupMenu = Menu1\n"
    "    TabOrder = 1\n"
    "    TabStop = False\n"
    "    OnClick = BarClick\n"
    "    OnContextPopup = BarContextPopup\n"
    "    OnEnter = BarEnter\n"
    "    OnExit = BarExit\n"
    "    OnPostClick = BarPostClick\n"
    "    OnNotify = BarNotify\n"
    "  end\n"
    "  object Player: TKorvelMediaPlayer\n"
    "    Tag = 21\n"
    "    Left = 6\n"
    "    Top = 40\n"
    "    Width = 253\n"
    "    Height = 32\n"
    "    Cursor = crCross\n"
    "    Hint = 'the player'\n"
    "    HelpContext = 22\n"
    "    ColoredButtons = [btNext, btPrev, btStep, btBack, btRecord]\n"
    "    Enabled = False\n"
    "    EnabledButtons = []\n"
    "    Anchors = [akTop, akRight]\n"
    "    AutoEnable = False\n"
    "    AutoOpen = True\n"
    "    AutoRewind = False\n"
    "    Constraints.MinWidth = 100\n"
    "    DeviceType = dtDigitalVideo\n"
    "    FileName = 'missing video.mp4'\n"
    "    Shareable = True\n"
    "    Visible = False\n"
    "    ParentShowHint = False\n"
    "    ShowHint = True\n"
    "    PopupMenu = Menu1\n"
    "    TabOrder = 2\n"
    "    TabStop = False\n"
    "    OnClick = BarClick\n"
    "    OnContextPopup = BarContextPopup\n"
    "    OnEnter = BarEnter\n"
    "    OnExit = BarExit\n"
    "    OnPostClick = BarPostClick\n"
    "    OnNotify = BarNotify\n"
    "    Truncate = False\n"
    "    OnNewMediaSize = MediaSize\n"
    "    DisplayMargin = 4\n"
    "    Display = Screen1\n"
    "    DisplayVPos = vaBottom\n"
    "    DisplayHPos = haRight\n"
    "    DisplayAlign = alignClient\n"
    "    DisplayZoom = 150\n"
    "  end\n"
    "end\n";

// The access class is never created: a form file that names it is refused
// as one naming an unknown class, while a control of it keeps the OnResize
// the player reaches.
TEST_F(KorvelStream, TheAccessClassIsRefusedLikeAnUnknownClass) {
    // The made-up name serves as the reference: both names must give the same line and the same
    // wording, so the error does not reveal that one of the classes exists.
    for (const char* name : {"TOrvWinControl", "TNoSuchControl"}) {
        SCOPED_TRACE(name);
        const std::string text = std::string("object F: TPlayerForm\n  object W: ") + name + "\n  end\nend\n";
        try {
            delete ReadFormText(text);
            ADD_FAILURE() << "read without error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Line(), 2);
            // Compared in full, unlike the details of the bad property values, because any extra
            // word would tell the two names apart.
            EXPECT_EQ(e.Detail(), std::string("unknown class ") + name);
        }
    }
    EXPECT_EQ(classes::Find("TOrvWinControl"), nullptr);
    orvpellax::TOrvWinControl control(nullptr);
    // Lookup by name fails for this class, but lookup by instance must still work. That is how its
    // published OnResize can be found without the class being open to form files.
    const TClassInfo* info = classes::Of(control);
    ASSERT_NE(info, nullptr);
    const TPropInfo* onResize = info->FindProperty("OnResize");
    ASSERT_NE(onResize, nullptr);
    EXPECT_EQ(onResize->kind, TPropKind::Method);
}

// The form is built in code and compared with kEverything, then read back from its text and
// written again. A fault in the writer shows in the first comparison, one in the reader in the
// second.
TEST_F(KorvelStream, EveryPropertySetReadsAndWritesBackIdentically) {
    auto* form = new streamtest::TPlayerForm(nullptr);
    form->SetName("F");
    form->SetBounds(0, 0, 640, 480);
    auto* menu = new TPopupMenu(form);
    menu->SetName("Menu1");
    auto* screen = new TPanel(form);
    screen->SetName("Screen1");
    screen->SetParent(form);
    screen->SetBounds(0, 100, 400, 300);

    // Sets what both components share, with values that differ from the defaults. Tag, cursor and
    // hint are parameters so that the two blocks of text differ.
    auto setCommon = [&](TCustomMediaPlayer* p, int tag, TCursor cursor, const char* hint) {
        p->SetTag(tag);
        p->SetCursor(cursor);
        p->SetHint(hint);
        // Derived from the tag: 11 gives the bar's 12 and 21 gives the player's 22 in kEverything.
        p->SetHelpContext(tag + 1);
        p->SetEnabled(false);
        p->SetAutoEnable(false);
        p->SetAutoOpen(true);
        p->SetAutoRewind(false);
        p->SetShareable(true);
        p->SetParentShowHint(false);
        p->SetShowHint(true);
        p->SetPopupMenu(menu);
        p->SetTabStop(false);
        p->OnClick = EMPNotify(form, &streamtest::TPlayerForm::BarClick);
        p->OnContextPopup = TContextPopupEvent(form, &streamtest::TPlayerForm::BarContextPopup);
        p->OnEnter = TNotifyEvent(form, &streamtest::TPlayerForm::BarEnter);
        p->OnExit = TNotifyEvent(form, &streamtest::TPlayerForm::BarExit);
        p->OnPostClick = EMPPostNotify(form, &streamtest::TPlayerForm::BarPostClick);
        // For the player this replaces the handler that its constructor assigned, which is why
        // OnNotify is written here but not for a fresh player.
        p->OnNotify = TNotifyEvent(form, &streamtest::TPlayerForm::BarNotify);
    };

    // Screen1, Bar and Player get their parent in this order, which matches TabOrder 0, 1 and 2 in
    // the expected text. Moving a SetParent call would change those numbers.
    auto* bar = new TCustomMediaPlayer(form);
    bar->SetName("Bar");
    bar->SetParent(form);
    auto* player = new TKorvelMediaPlayer(form);
    player->SetName("Player");
    player->SetParent(form);

    setCommon(bar, 11, crHandPoint, "the bar");
    bar->SetColored(TButtonSet{btPlay, btStop});
    bar->SetEnabledButtons(TButtonSet{btPause, btEject});
    // SetVisible is overloaded: a button set goes to VisibleButtons, while the bool passed further
    // down goes to Visible.
    bar->SetVisible(TButtonSet{btPlay, btPause, btEject});
    bar->SetAnchors({akLeft, akBottom});
    bar->Constraints().MaxHeight = 90;
    bar->Constraints().MaxWidth = 900;
    bar->Constraints().MinHeight = 20;
    bar->Constraints().MinWidth = 30;
    bar->SetDeviceType(dtWaveAudio);
    bar->SetFileName("sound.wav");
    // Set after the buttons and the constraints, so these bounds have the last word. They lie
    // within the limits above: 85 between 30 and 900, 31 between 20 and 90.
    bar->SetBounds(4, 5, 85, 31);
    bar->SetVisible(false);

    setCommon(player, 21, crCross, "the player");
    player->SetColored(TButtonSet{btNext, btPrev, btStep, btBack, btRecord});
    // An empty set is still written, as [], because it differs from the default.
    player->SetEnabledButtons(TButtonSet{});
    player->SetAnchors({akTop, akRight});
    // Only one of the four limits is set, and the expected text has a line for that one alone.
    player->Constraints().MinWidth = 100;
    player->SetDeviceType(dtDigitalVideo);
    player->SetFileName("missing video.mp4");
    player->WTruncate(false);
    player->OnNewMediaSize = TOnNewMediaSize(form, &streamtest::TPlayerForm::MediaSize);
    player->SetDisplayMargin(4);
    player->WDisplay(screen);
    player->WDisplayVPos(vaBottom);
    player->WDisplayHPos(haRight);
    player->WDisplayAlign(alignClient);
    player->WZoom(150);
    // This width and the bar's come to the same step per visible button: (253 - 1) / 9 = 28 and
    // (85 - 1) / 3 = 28.
    player->SetBounds(6, 40, 253, 32);
    player->SetVisible(false);

    const std::string text = WriteFormText(*form);
    EXPECT_EQ(text, kEverything);
    // The built form is gone before the text is read, so nothing in the second half can come from
    // its components.
    delete form;

    TComponent* read = ReadFormText(text);
    // A bar that read no VisibleButtons takes its cells from the width it
    // read, before its window exists.
    EXPECT_EQ(dynamic_cast<TControl*>(read->FindComponent("Player"))->GetWidth(), 253);
    // Creates the window, and the next line handles the messages that follow. Neither step may
    // change a published value, such as the width, before the form is written again.
    dynamic_cast<TForm*>(read)->HandleNeeded();
    Application()->ProcessMessages();
    EXPECT_EQ(WriteFormText(*read), text);
    auto* p = dynamic_cast<TKorvelMediaPlayer*>(read->FindComponent("Player"));
    ASSERT_NE(p, nullptr);
    // The reference must lead to the Screen1 of the form that was read, found by name within it.
    EXPECT_EQ(p->GetDisplay(), read->FindComponent("Screen1"));
    EXPECT_EQ(p->GetDisplayZoom(), 150);
    // The user's OnNotify took the place of the player's own handler.
    EXPECT_EQ(p->OnNotify.MethodName(), "BarNotify");
    delete read;
}

}  // namespace
