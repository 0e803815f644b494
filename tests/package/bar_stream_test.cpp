// The published interface of TCustomMediaPlayer in form files.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PlayerForm.h"
#include "mplayer2/Published.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/FormWriter.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypeInfo.h"

using namespace mplayer2;
using namespace vcl;

namespace {

// Writes bars out as form text, reads form text back into live components, and compares the two
// sides, ending with the published table that drives both. The fixture registers the classes
// first, then builds a named form holding one named bar, because the expected text contains the
// bar's name. The bar has the form as its owner, so TearDown deletes only the form. The width test
// builds its own forms instead.
class BarStream : public ::testing::Test {
protected:
    void SetUp() override {
        streamtest::RegisterStreamClasses();
        form = new streamtest::TPlayerForm(nullptr);
        form->SetName("F");
        bar = new TCustomMediaPlayer(form);
        bar->SetName("Bar");
        bar->SetParent(form);
    }
    void TearDown() override { delete form; }

    // The lines of the bar's object in the written form.
    std::string BarBlock() {
        const std::string text = WriteFormText(*form);
        const std::size_t begin = text.find("  object Bar: TCustomMediaPlayer\n");
        EXPECT_NE(begin, std::string::npos) << text;
        // The search stops at the first match after the object line, and a deeper "    end" line
        // would match too, so the bar must have no nested objects. The returned block leaves out
        // its own end line.
        const std::size_t end = text.find("  end\n", begin);
        return text.substr(begin, end - begin);
    }

    streamtest::TPlayerForm* form = nullptr;
    TCustomMediaPlayer* bar = nullptr;
};

TEST_F(BarStream, FreshBarWritesNoneOfItsOwnValuePropertiesButAFileName) {
    const std::string bounds =
        "  object Bar: TCustomMediaPlayer\n"
        "    Left = 0\n"
        "    Top = 0\n"
        "    Width = 240\n"
        "    Height = 30\n";
    // The whole block is compared, so one extra property line fails the test. Once set, FileName
    // comes before TabOrder, as it does in the published table.
    EXPECT_EQ(BarBlock(), bounds + "    TabOrder = 0\n");
    bar->SetFileName("clip.wav");
    EXPECT_EQ(BarBlock(), bounds + "    FileName = 'clip.wav'\n    TabOrder = 0\n");
}

TEST_F(BarStream, SetsAreWrittenAsTheirMembersInOrdinalOrderAndDeviceTypeByName) {
    bar->SetVisible(kAllButtons - TButtonSet{btPause, btRecord});
    // Given as btEject, btPlay but expected as [btPlay, btEject], which shows that the order comes
    // from the ordinals and not from the caller.
    bar->SetEnabledButtons(TButtonSet{btEject, btPlay});
    // An empty set differs from the default of all nine, so it has to appear as [] and not be left
    // out.
    bar->SetColored(TButtonSet{});
    bar->SetDeviceType(dtWaveAudio);
    const std::string block = BarBlock();
    for (const char* line : {
             "    ColoredButtons = []\n",
             "    EnabledButtons = [btPlay, btEject]\n",
             "    VisibleButtons = [btPlay, btStop, btNext, btPrev, btStep, btBack, btEject]\n",
             "    DeviceType = dtWaveAudio\n",
         })
        EXPECT_NE(block.find(line), std::string::npos) << line << "in\n" << block;
}

TEST_F(BarStream, AFormWithoutButtonSetsGivesAllNineAndSetsAreReadInsideTheUpdate) {
    TComponent* read = ReadFormText(
        "object F: TPlayerForm\n"
        "  object A: TCustomMediaPlayer\n"
        "    Width = 240\n"
        "  end\n"
        "  object B: TCustomMediaPlayer\n"
        "    Width = 240\n"
        "    VisibleButtons = [btPlay, btPause, btStop]\n"
        "    DeviceType = dtCDAudio\n"
        "    OnClick = BarClick\n"
        "  end\n"
        "end\n");
    auto* a = dynamic_cast<TCustomMediaPlayer*>(read->FindComponent("A"));
    auto* b = dynamic_cast<TCustomMediaPlayer*>(read->FindComponent("B"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetVisibleButtons(), kAllButtons);
    EXPECT_EQ(a->GetEnabledButtons(), kAllButtons);
    EXPECT_EQ(a->GetColoredButtons(), kAllButtons);
    // Inside the update the cell width came from the width read before:
    // (240 - 1) div 3 + 1 = 80; Updated then fitted the bar to 3 cells.
    EXPECT_EQ(b->GetWidth(), (80 - 1) * 3 + 1);
    EXPECT_EQ(b->GetDeviceType(), dtCDAudio);
    // OnClick is the bar's own EMPNotify, not the control's click event.
    EXPECT_TRUE(b->OnClick.Assigned());
    EXPECT_FALSE(b->vcl::TControl::OnClick.Assigned());
    // Starts true because BarClick sets it to false. Likewise lastClicked starts as btEject, so
    // finding btStop proves that the handler named in the text ran on this form.
    bool doDefault = true;
    b->OnClick(b, btStop, doDefault);
    EXPECT_EQ(static_cast<streamtest::TPlayerForm*>(read)->lastClicked, btStop);
    EXPECT_FALSE(doDefault);
    delete read;
}

// Every set of one, of three and of nine buttons.
std::vector<TButtonSet> SetsOfOneThreeAndNine() {
    std::vector<TButtonSet> sets;
    // Each of the nine low bits stands for one button, so 1 to 511 covers every non-empty set;
    // bits = 7, for example, has three bits set and is kept.
    for (unsigned bits = 1; bits < 512; ++bits) {
        const int n = __builtin_popcount(bits);
        if (n == 1 || n == 3 || n == 9) sets.push_back(TButtonSet::FromBits(static_cast<TButtonSet::Storage>(bits)));
    }
    return sets;
}

// A bar widened on a shown form keeps its width through a write and a read,
// whether VisibleButtons is stored (fewer buttons) or not (all nine): the
// read bar has it at once, and its window's first WM_SIZE keeps it.
TEST(BarWidthStream, EveryWidthAndButtonSetSurvivesAWriteAndARead) {
    streamtest::RegisterStreamClasses();
    const std::vector<TButtonSet> sets = SetsOfOneThreeAndNine();
    // Choosing 1, 3 or 9 of nine buttons gives 9, 84 and 1 sets, 94 bars on each form.
    ASSERT_EQ(sets.size(), 9u + 84u + 1u);
    for (int width = 253; width <= 300; ++width) {
        SCOPED_TRACE("width " + std::to_string(width));
        auto* form = new streamtest::TPlayerForm(nullptr);
        form->SetName("F");
        form->SetBounds(0, 0, 400, 300);
        // The form's window exists before the bars are added, so they are resized on a live
        // window. The form read back gets its window only after its first check.
        form->HandleNeeded();
        std::vector<std::pair<std::string, int>> widths;
        for (std::size_t i = 0; i < sets.size(); ++i) {
            auto* bar = new TCustomMediaPlayer(form);
            bar->SetName("Bar" + std::to_string(i));
            bar->SetParent(form);
            // The buttons are set before the width, so the width is applied to the final number of
            // cells.
            bar->SetVisible(sets[i]);
            bar->SetWidth(width);
            // Records the width the bar reports after SetWidth, not the one requested, so later
            // checks compare against what the bar settled on.
            widths.emplace_back(bar->GetName(), bar->GetWidth());
        }
        Application()->ProcessMessages();
        const std::string text = WriteFormText(*form);
        delete form;

        TComponent* read = ReadFormText(text);
        // The first pass runs before the read form is asked for a window, so it tests the reader
        // alone; the second follows window creation and message handling, where a size message
        // could change the width.
        for (const auto& [name, w] : widths)
            ASSERT_EQ(dynamic_cast<TControl*>(read->FindComponent(name))->GetWidth(), w) << name << " as read";
        dynamic_cast<TWinControl*>(read)->HandleNeeded();
        Application()->ProcessMessages();
        for (const auto& [name, w] : widths)
            ASSERT_EQ(dynamic_cast<TControl*>(read->FindComponent(name))->GetWidth(), w) << name << " shown";
        // Writing the read form again must give identical text, which also catches changes in
        // properties other than the width.
        EXPECT_EQ(WriteFormText(*read), text);
        delete read;
    }
}

TEST_F(BarStream, PublishedTableMatchesTheComponent) {
    const TClassInfo& info = classes::Get("TCustomMediaPlayer");
    std::vector<std::string> own;
    for (const TPropInfo& p : info.OwnProperties()) own.push_back(p.name);
    // The comparison depends on order as well as names, so moving an entry in the published table
    // fails here.
    EXPECT_EQ(own, (std::vector<std::string>{"ColoredButtons", "Enabled", "EnabledButtons", "VisibleButtons",
                                             "Anchors", "AutoEnable", "AutoOpen", "AutoRewind", "Constraints",
                                             "DeviceType", "FileName", "Shareable", "Visible", "ParentShowHint",
                                             "ShowHint", "PopupMenu", "TabOrder", "TabStop", "OnClick",
                                             "OnContextPopup", "OnEnter", "OnExit", "OnPostClick", "OnNotify"}));
    EXPECT_EQ(info.FindProperty("OnClick")->typeName, "EMPNotify");
    // This default is why a fresh bar's text has no TabStop line.
    EXPECT_EQ(*info.FindProperty("TabStop")->defaultValue, 1);
    EXPECT_EQ(info.FindProperty("Display"), nullptr);
    // The 24 names listed above plus 9 inherited ones; publishing another property in a base class
    // changes this total too.
    EXPECT_EQ(info.Properties().size(), 24u + 9u);
}

}  // namespace
