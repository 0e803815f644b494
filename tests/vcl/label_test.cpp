// TLabel: its size follows its text and font, its parent paints it (on
// its colour or transparent, placed by Alignment, engraved when
// disabled), a move repaints what it left, and form files store it.
#include <chrono>
#include <memory>
#include <thread>

#include "ControlFixture.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/FormWriter.h"
#include "platform/vcl/Label.h"
#include "platform/win/Text.h"

using namespace vcl;

namespace stdtest {
namespace {

// Puts labels on the fixture's form and checks their measured size, the pixels they leave there,
// the pointer events they get and their text in a form file. A helper makes each label with red
// text at a fixed place, and the painting tests then give the form and the label other colours, so
// that counting pixels of one colour tells background, text and parent apart. The pixel and
// pointer helpers take label coordinates, while the form's own handler reports form coordinates.
class LabelTest : public ControlFixture {
protected:
    TLabel* NewLabel(const std::string& caption) {
        auto* l = new TLabel(form);
        l->SetParent(form);
        l->SetLeft(20);
        l->SetTop(30);
        l->Font().SetHeight(20);
        l->Font().SetColor(clRed);
        l->SetCaption(caption);
        return l;
    }
};

TEST_F(LabelTest, AutoSizeFollowsCaptionAndFontKeepingTheAlignedEdge) {
    TLabel* l = NewLabel("Volume");
    // Measured with the same height and weight as the label's font, this is the size the label
    // must reach by itself.
    const win::SIZE text = win::MeasureText("Volume", win::TextFont{20, false});
    // Without a font both sides could be zero and the comparisons would pass.
    ASSERT_GT(text.cx, 0) << "the font is missing";
    EXPECT_EQ(l->GetWidth(), text.cx);
    EXPECT_EQ(l->GetHeight(), text.cy);
    l->Font().SetStyle(TFontStyles{fsBold});
    EXPECT_EQ(l->GetWidth(), win::MeasureText("Volume", win::TextFont{20, true}).cx);

    l->SetAlignment(taRightJustify);
    // With right alignment the right edge stays and Left moves. If the width shrank from 70 to 40
    // at Left 20, Left would become 50 and the edge would stay at 90.
    const int right = l->GetLeft() + l->GetWidth();
    l->SetCaption("Vol");
    EXPECT_EQ(l->GetLeft() + l->GetWidth(), right);
    EXPECT_LT(l->GetWidth(), text.cx);

    l->SetAutoSize(false);
    l->SetBounds(10, 10, 200, 40);
    l->SetCaption("A much longer caption than before");
    EXPECT_EQ(l->BoundsRect(), (TRect{10, 10, 210, 50}));
}

TEST_F(LabelTest, PaintsOnItsParentByColourAlignmentAndState) {
    form->SetColor(clTeal);
    struct Case {
        const char* what;
        bool transparent, enabled;
        TAlignment alignment;
        bool wantBackground;  // the label's yellow is there
        const char* textIn;   // the thirds that hold red text: l, m, r
        bool wantEngraved;
    };
    const Case cases[] = {
        {"left on its colour", false, true, taLeftJustify, true, "l", false},
        {"right on its colour", false, true, taRightJustify, true, "r", false},
        {"centred, transparent", true, true, taCenter, false, "m", false},
        {"disabled", false, false, taLeftJustify, true, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLabel* l = NewLabel("Wm");
        // At a fixed width of 150 the short text fits into one third, which lets alignment show as
        // the third that holds red.
        l->SetAutoSize(false);
        l->SetBounds(20, 30, 150, 30);
        l->SetColor(clYellow);
        l->SetTransparent(c.transparent);
        l->SetEnabled(c.enabled);
        l->SetAlignment(c.alignment);
        l->Invalidate();
        EXPECT_EQ(Count(l, TRect{0, 0, 150, 30}, clYellow) > 0, c.wantBackground);
        EXPECT_EQ(Count(l, TRect{0, 0, 150, 30}, clTeal) > 0, c.transparent);
        const std::string in = c.textIn;
        const std::pair<char, TRect> thirds[] = {
            {'l', TRect{0, 0, 50, 30}}, {'m', TRect{50, 0, 100, 30}}, {'r', TRect{100, 0, 150, 30}}};
        // More than 10 pixels count as text. The disabled case has an empty list of thirds, so red
        // must be missing from each of them.
        for (const auto& [name, r] : thirds)
            EXPECT_EQ(Count(l, r, clRed) > 10, in.find(name) != std::string::npos) << name;
        // The engraved text is drawn with the shadow colour instead, at the left like its
        // alignment.
        EXPECT_EQ(Count(l, TRect{0, 0, 50, 30}, clBtnShadow) > 10, c.wantEngraved);
        Snapshot(l, std::string("label_") + c.what + ".png");
        // The next label takes the same place, so this one must be gone before its pixels are
        // counted.
        delete l;
    }
}

TEST_F(LabelTest, MovingRepaintsTheAreaLeftBehind) {
    form->SetColor(clTeal);
    TLabel* l = NewLabel("Moving");
    l->SetColor(clYellow);
    ASSERT_EQ(Pixel(l, 1, 1), ColorToRGB(clYellow));
    // Noted before the move, since label coordinates move with the label; the old place is then
    // read from the window surface itself.
    const win::POINT old = OnForm(l, 1, 1);
    l->SetLeft(200);
    Pump();
    EXPECT_EQ(win::ColorFromPixel(win::GetWindowSurface(form->GetHandle())->At(old.x, old.y)), ColorToRGB(clTeal));
    EXPECT_EQ(Pixel(l, 1, 1), ColorToRGB(clYellow));
    l->Hide();
    EXPECT_EQ(Pixel(l, 1, 1), ColorToRGB(clTeal));
}

TEST_F(LabelTest, PointerOverTheLabelReachesItInItsCoordinates) {
    TLabel* l = NewLabel("Seek");
    l->SetAutoSize(false);
    l->SetBounds(50, 60, 80, 20);
    std::vector<std::string> log;
    auto where = [](const char* what, int x, int y) {
        return std::string(what) + " " + std::to_string(x) + "," + std::to_string(y);
    };
    l->OnMouseDown = TMouseEvent::FromFunction(
        [&](TObject*, TMouseButton, TShiftState, int x, int y) { log.push_back(where("down", x, y)); });
    l->OnMouseUp = TMouseEvent::FromFunction(
        [&](TObject*, TMouseButton, TShiftState, int x, int y) { log.push_back(where("up", x, y)); });
    l->OnClick = TNotifyEvent::FromFunction([&](TObject*) { log.push_back("click"); });
    form->OnMouseDown = TMouseEvent::FromFunction(
        [&](TObject*, TMouseButton, TShiftState, int x, int y) { log.push_back(where("form down", x, y)); });
    Click(l, 5, 6);
    // Held on the label, the pointer stays the label's beyond its edge.
    Press(l, 10, 10);
    Release(l, 200, 10);
    Press(l, 200, 10);  // now on the form
    Release(l, 200, 10);
    // The release at 200 is outside the width of 80, so it gives an up but no click. The next
    // press starts there and goes to the form, where 50 + 200 and 60 + 10 make 250,70.
    EXPECT_EQ(log, (std::vector<std::string>{"down 5,6", "up 5,6", "click", "down 10,10", "up 200,10",
                                             "form down 250,70"}));
    l->SetEnabled(false);
    log.clear();
    // Waits out the double click time, so the next click counts as a first press.
    std::this_thread::sleep_for(std::chrono::milliseconds(win::GetDoubleClickTime() + 10));
    Click(l, 5, 6);
    EXPECT_EQ(log, (std::vector<std::string>{"form down 55,66"})) << "a disabled label lets the form have it";
}

TEST_F(LabelTest, FormFileStoresCaptionPlacementAndFont) {
    TLabel* l = NewLabel("Position");
    l->SetName("Caption1");
    l->SetAlignment(taCenter);
    l->SetTransparent(true);
    l->Font().SetStyle(TFontStyles{fsBold});
    const std::string text = WriteFormText(*form);
    for (const char* line : {"Caption = 'Position'", "Alignment = taCenter", "Transparent = True", "Font.Height = 20",
                             "Font.Color = clRed", "Font.Style = [fsBold]"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    EXPECT_EQ(text.find("AutoSize"), std::string::npos) << "the default is left out";
    EXPECT_EQ(text.find("Font.Name"), std::string::npos) << "the default is left out";

    std::unique_ptr<TComponent> copy(ReadFormText(text));
    auto* read = dynamic_cast<TLabel*>(copy->FindComponent("Caption1"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetCaption(), "Position");
    EXPECT_EQ(read->GetAlignment(), taCenter);
    EXPECT_TRUE(read->GetTransparent());
    EXPECT_EQ(read->Font().GetHeight(), 20);
    EXPECT_TRUE(read->Font().GetStyle().Contains(fsBold));
    // AutoSize is on in both, so the copy's own measurement must agree with the original's bounds.
    EXPECT_EQ(read->BoundsRect(), l->BoundsRect());
    EXPECT_EQ(WriteFormText(*copy), text);
}

}  // namespace
}  // namespace stdtest
