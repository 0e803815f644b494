// Form files: the writer's text, round trips, loading order, references,
// events by method name, and the reader's errors.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/FormWriter.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/TypeInfo.h"

using namespace vcl;

namespace {

// Probes alive now. A failed read must bring it back to 0, which is how these tests see that
// nothing half-built is left.
int g_liveProbes = 0;
// SetValue throws on these two instead of storing them, so a form file can set off an allocation
// failure just by naming a value.
constexpr int kValueOutOfMemory = -1001, kValueTooLarge = -1002;

// A panel that records what state it was in when its properties were
// set, and when its Loaded ran.
class TProbe : public TPanel {
public:
    explicit TProbe(TComponent* owner) : TPanel(owner) { ++g_liveProbes; }
    ~TProbe() override { --g_liveProbes; }
    std::string ClassName() const override { return "TProbe"; }

    int GetValue() const { return value_; }
    void SetValue(int v) {
        // Values that make the setter fail as an allocation does.
        if (v == kValueOutOfMemory) throw std::bad_alloc();
        // reserve past max_size() throws std::length_error, so the store below is not reached and
        // value_ keeps what it had.
        if (v == kValueTooLarge) std::vector<int>().reserve(std::vector<int>().max_size() + 1);
        value_ = v;
        setWhileLoading = HasState(csLoading);
        setWhileUpdating = HasState(csUpdating);
    }
    TProbe* GetBuddy() const { return buddy_; }
    // Recorded apart from the flags in SetValue because references are set in a later step than
    // plain values, once the components they name exist.
    void SetBuddy(TProbe* b) {
        buddy_ = b;
        buddySetWhileLoading = HasState(csLoading);
    }
    // The inherited call comes first. The name goes into a list shared by the whole form, and
    // buddyAtLoaded freezes the reference as it stands now, so a test can tell whether it was
    // resolved before this call.
    void Loaded() override {
        TPanel::Loaded();
        loadOrder.push_back(GetName());
        buddyAtLoaded = buddy_;
    }
    // Belongs to the probe and is not registered, so there is no method name of the form's to
    // store for it.
    void OwnHandler(TObject*) {}

    bool setWhileLoading = false, setWhileUpdating = false, buddySetWhileLoading = false;
    TProbe* buddyAtLoaded = nullptr;
    // Static, so probes and the form add to one list and the order among them shows. SetUp empties
    // it for each test.
    static std::vector<std::string> loadOrder;

private:
    int value_ = 0;
    TProbe* buddy_ = nullptr;
};
std::vector<std::string> TProbe::loadOrder;

class TTestForm : public TForm {
public:
    using TForm::TForm;
    std::string ClassName() const override { return "TTestForm"; }
    void Loaded() override {
        TForm::Loaded();
        TProbe::loadOrder.push_back(GetName());
    }
    void PanelClick(TObject* sender) { clicked = sender; }
    // Does nothing; its signature is what counts. It fits a mouse event but not a TNotifyEvent,
    // and one of the bad inputs assigns it to OnClick for that reason.
    void PanelMouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
    TObject* clicked = nullptr;
};

// A class known by its type alone: objects of it have published
// properties, but no form file can name it.
class THiddenPanel : public TPanel {
public:
    using TPanel::TPanel;
    std::string ClassName() const override { return "THiddenPanel"; }
    int GetDepth() const { return depth_; }
    void SetDepth(int d) { depth_ = d; }

private:
    int depth_ = 0;
};

// The registry lasts for the whole program and refuses a type or name it already has, so only the
// first test registers. Finding TTestForm stands for all three, which are registered together.
void RegisterTestClasses() {
    if (classes::Find("TTestForm")) return;
    RegisterClass<TTestForm, TForm>("TTestForm")
        .Method("PanelClick", &TTestForm::PanelClick)
        .Method("PanelMouseDown", &TTestForm::PanelMouseDown);
    // The final 0 is the default the writer compares with: a probe whose Value is 0 gets no Value
    // line.
    RegisterClass<TProbe, TPanel>("TProbe")
        .Integer("Value", &TProbe::GetValue, &TProbe::SetValue, 0)
        .Reference<TProbe>("Buddy", "TProbe", &TProbe::GetBuddy, &TProbe::SetBuddy);
    RegisterHiddenClass<THiddenPanel, TPanel>("THiddenPanel")
        .Integer("Depth", &THiddenPanel::GetDepth, &THiddenPanel::SetDepth, 0);
}

class FormStream : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestClasses();
        TProbe::loadOrder.clear();
    }
};

// A form with one of everything the writer stores.
TTestForm* BuildForm() {
    // The caller owns the result. The components are all owned by the form, even the probe that
    // sits in Outer, so one delete frees them.
    auto* form = new TTestForm(nullptr);
    form->SetName("MainForm");
    // An apostrophe, double quotes and a line feed: the first is doubled in the file, the second
    // stand as they are, and the third becomes #10 between two quoted pieces.
    form->SetCaption("It's a \"form\"\nsecond line");
    form->SetBounds(10, 20, 300, 200);
    auto* menu = new TPopupMenu(form);
    menu->SetName("Menu1");
    auto* outer = new TPanel(form);
    outer->SetName("Outer");
    outer->SetParent(form);
    outer->SetBounds(5, 6, 200, 100);
    outer->SetBevelOuter(bvLowered);
    outer->SetColor(clRed);
    outer->SetCursor(crHandPoint);
    outer->SetAnchors({akLeft, akRight});
    outer->SetPopupMenu(menu);
    outer->Constraints().MinWidth = 50;
    outer->SetTag(-7);
    outer->OnClick = TNotifyEvent(form, &TTestForm::PanelClick);
    auto* inner = new TProbe(form);
    inner->SetName("Inner");
    inner->SetParent(outer);
    // Outer is 200 by 100 with a single one-pixel bevel, so the fitted probe ends up at 1,1 with
    // 198 by 98, the bounds the file records.
    inner->SetAlign(alClient);
    inner->SetValue(42);
    inner->SetBuddy(inner);
    // A colour with no name of its own is written as a decimal number: 0x123456 is 1193046.
    inner->SetColor(0x123456);
    inner->OnMouseDown = TMouseEvent(form, &TTestForm::PanelMouseDown);
    // Handlers that are not methods of the form are not part of its file.
    inner->OnResize = TNotifyEvent(inner, &TProbe::OwnHandler);
    inner->OnDblClick = TNotifyEvent::FromFunction([](TObject*) {});
    form->SetActiveControl(inner);
    return form;
}

// The exact text expected, so the order of properties matters as well as their values. Properties
// come before nested objects, nesting follows the parent and not the owner, and references and
// events appear as plain names. Inner's OnResize and OnDblClick have no line.
const char* const kGolden =
    "object MainForm: TTestForm\n"
    "  Left = 10\n"
    "  Top = 20\n"
    "  Width = 300\n"
    "  Height = 200\n"
    "  ActiveControl = Inner\n"
    "  Caption = 'It''s a \"form\"'#10'second line'\n"
    "  object Menu1: TPopupMenu\n"
    "  end\n"
    "  object Outer: TPanel\n"
    "    Tag = -7\n"
    "    Left = 5\n"
    "    Top = 6\n"
    "    Width = 200\n"
    "    Height = 100\n"
    "    Cursor = crHandPoint\n"
    "    Anchors = [akLeft, akRight]\n"
    "    BevelOuter = bvLowered\n"
    "    Color = clRed\n"
    "    Constraints.MinWidth = 50\n"
    "    PopupMenu = Menu1\n"
    "    TabOrder = 0\n"
    "    OnClick = PanelClick\n"
    "    object Inner: TProbe\n"
    "      Left = 1\n"
    "      Top = 1\n"
    "      Width = 198\n"
    "      Height = 98\n"
    "      Align = alClient\n"
    "      Color = 1193046\n"
    "      TabOrder = 0\n"
    "      OnMouseDown = PanelMouseDown\n"
    "      Value = 42\n"
    "      Buddy = Inner\n"
    "    end\n"
    "  end\n"
    "end\n";

TEST_F(FormStream, WritesOnlyWhatDiffersFromDefaultsAndRoundTrips) {
    TTestForm* form = BuildForm();
    const std::string text = WriteFormText(*form);
    EXPECT_EQ(text, kGolden);
    // Gone before the text is read, so the copy cannot lean on anything of the first form.
    delete form;

    TComponent* read = ReadFormText(text);
    auto* copy = dynamic_cast<TTestForm*>(read);
    ASSERT_NE(copy, nullptr);
    // Writing the copy must give the same text, which catches a property that is lost or altered
    // in reading without naming each one.
    EXPECT_EQ(WriteFormText(*copy), text);

    auto* outer = dynamic_cast<TPanel*>(copy->FindComponent("Outer"));
    auto* inner = dynamic_cast<TProbe*>(copy->FindComponent("Inner"));
    ASSERT_TRUE(outer && inner);
    EXPECT_EQ(copy->GetCaption(), "It's a \"form\"\nsecond line");
    EXPECT_EQ(inner->GetParent(), outer);
    EXPECT_EQ(outer->GetParent(), copy);
    EXPECT_EQ(outer->GetPopupMenu(), copy->FindComponent("Menu1"));
    EXPECT_EQ(copy->GetActiveControl(), inner);
    EXPECT_EQ(inner->GetBuddy(), inner);
    EXPECT_EQ(outer->Constraints().MinWidth, 50);
    // The event is bound to the new form's method and fires it.
    ASSERT_TRUE(outer->OnClick.Assigned());
    EXPECT_EQ(outer->OnClick.MethodName(), "PanelClick");
    outer->OnClick(outer);
    EXPECT_EQ(copy->clicked, outer);
    delete copy;
}

TEST_F(FormStream, LoadingOrderAndForwardReferences) {
    // First refers to Second before Second exists.
    const std::string text =
        "object F: TTestForm\n"
        "  object First: TProbe\n"
        "    Value = 1\n"
        "    Buddy = Second\n"
        "  end\n"
        "  object Second: TProbe\n"
        "    Value = 2\n"
        "    Buddy = F.First\n"
        "  end\n"
        "end\n";
    TComponent* form = ReadFormText(text);
    auto* first = dynamic_cast<TProbe*>(form->FindComponent("First"));
    auto* second = dynamic_cast<TProbe*>(form->FindComponent("Second"));
    ASSERT_TRUE(first && second);
    // The flags were recorded inside the setters, so true here means loading and updating were on
    // at that moment; the two HasState checks show that both are off once the read returns.
    for (TProbe* p : {first, second}) {
        EXPECT_TRUE(p->setWhileLoading);
        EXPECT_TRUE(p->setWhileUpdating);
        EXPECT_TRUE(p->buddySetWhileLoading);
        EXPECT_FALSE(p->HasState(csLoading));
        EXPECT_FALSE(p->HasState(csUpdating));
    }
    // References were resolved before any Loaded ran.
    EXPECT_EQ(first->buddyAtLoaded, second);
    // First's Loaded runs before Second's, yet both already see their buddy. The line Buddy =
    // F.First also shows that a name may be qualified by the form's.
    EXPECT_EQ(second->buddyAtLoaded, first);
    EXPECT_EQ(TProbe::loadOrder, (std::vector<std::string>{"F", "First", "Second"}));
    delete form;
}

TEST_F(FormStream, DesigningStateForADesigner) {
    const std::string text = "object F: TTestForm\n  object P: TProbe\n  end\nend\n";
    // The true in the options turns design state on for the root and for what is read into it.
    TComponent* form = ReadFormText(text, nullptr, TReadOptions{true});
    EXPECT_TRUE(form->HasState(csDesigning));
    EXPECT_TRUE(form->FindComponent("P")->HasState(csDesigning));
    // What a designer adds later is in design state too.
    auto* added = new TPanel(form);
    EXPECT_TRUE(added->HasState(csDesigning));
    delete form;
}

TEST_F(FormStream, ReadsIntoAnExistingRoot) {
    auto* form = new TTestForm(nullptr);
    // The root is the caller's: it takes its name and properties from the text and receives the
    // components, but is not created.
    ReadFormTextInto("object F: TTestForm\n  Caption = 'x'\n  object P: TProbe\n  end\nend\n", *form);
    EXPECT_EQ(form->GetName(), "F");
    EXPECT_EQ(form->GetCaption(), "x");
    EXPECT_NE(form->FindComponent("P"), nullptr);
    EXPECT_THROW(ReadFormTextInto("object G: TForm\nend\n", *form), EReadError);
    delete form;
}

struct BadForm {
    const char* text;
    int line;
    // Empty when the fault lies in the structure or in an object line; otherwise the full path as
    // written, such as Constraints.MinSize.
    const char* property;
    const char* detail;  // a part of what the message says
};

TEST_F(FormStream, BadInputNamesLinePropertyAndExpectation) {
    // The cases run from syntax to names to values. A few turn on limits: a Tag of 3000000000 is
    // above 2147483647, and a menu's Top of 40000 is above 32767, the most a signed 16-bit half
    // holds. An unknown component is reported at the line that names it, though references are
    // resolved only later.
    const BadForm cases[] = {
        {"object F: TTestForm\n  Caption = 'x'\n", 3, "", "expected 'end'"},
        {"object F: TTestForm\n  Left 5\nend\n", 2, "Left", "expected '='"},
        {"object F: TTestForm\n  Caption = 'open\nend\n", 2, "Caption", "closing quote"},
        {"thing F: TTestForm\nend\n", 1, "", "expected 'object'"},
        {"object F: TTestForm\nend\nobject G: TForm\nend\n", 3, "", "end of the file"},
        {"object F: TNoSuchForm\nend\n", 1, "", "unknown class TNoSuchForm"},
        {"object F: TTestForm\n  object P: TNoSuchPanel\n  end\nend\n", 2, "", "unknown class TNoSuchPanel"},
        {"object F: TTestForm\n  Colour = clRed\nend\n", 2, "Colour", "unknown property Colour"},
        {"object F: TTestForm\n  Constraints.MinSize = 1\nend\n", 2, "Constraints.MinSize", "unknown property MinSize"},
        {"object F: TTestForm\n  object P: TPanel\n    Align = alMiddle\n  end\nend\n", 3, "Align",
         "unknown member 'alMiddle' of TAlign"},
        {"object F: TTestForm\n  object P: TPanel\n    Anchors = [akLeft, akUp]\n  end\nend\n", 3, "Anchors",
         "unknown set member 'akUp' of TAnchorKind"},
        {"object F: TTestForm\n  object P: TPanel\n    Anchors = akLeft\n  end\nend\n", 3, "Anchors",
         "expected a set of TAnchorKind"},
        {"object F: TTestForm\n  object P: TProbe\n    Buddy = Nobody\n  end\nend\n", 3, "Buddy",
         "unknown component 'Nobody'"},
        {"object F: TTestForm\n  object M: TPopupMenu\n  end\n  object P: TProbe\n    Buddy = M\n  end\nend\n", 5,
         "Buddy", "expected a component of type TProbe"},
        {"object F: TTestForm\n  OnClick = NoSuchMethod\nend\n", 2, "OnClick", "unknown method 'NoSuchMethod'"},
        {"object F: TTestForm\n  OnClick = PanelMouseDown\nend\n", 2, "OnClick", "expected a method of type TNotifyEvent"},
        {"object F: TTestForm\n  object P: TPanel\n    BevelWidth = 0\n  end\nend\n", 3, "BevelWidth",
         "out of range for TBevelWidth"},
        {"object F: TTestForm\n  Tag = 3000000000\nend\n", 2, "Tag", "out of range for Longint"},
        {"object F: TTestForm\n  Left = 99999999999999999999999\nend\n", 2, "Left", "too large"},
        {"object F: TTestForm\n  Left = 'ten'\nend\n", 2, "Left", "expected an integer"},
        {"object F: TTestForm\n  Enabled = Yes\nend\n", 2, "Enabled", "expected True or False"},
        {"object F: TTestForm\n  Cursor = crNoSuch\nend\n", 2, "Cursor", "unknown TCursor name 'crNoSuch'"},
        {"object F: TTestForm\n  object M: TPopupMenu\n    object P: TPanel\n    end\n  end\nend\n", 3, "",
         "expected a windowed control to hold TPanel"},
        {"object F: TTestForm\n  object P: TProbe\n  end\n  object P: TProbe\n  end\nend\n", 4, "",
         "already exists"},
        // A menu's place on a designer's form: 16 bits each way.
        {"object F: TTestForm\n  object M: TPopupMenu\n    Left = 'x'\n  end\nend\n", 3, "Left",
         "expected an integer"},
        {"object F: TTestForm\n  object M: TPopupMenu\n    Top = 40000\n  end\nend\n", 3, "Top",
         "out of range"},
        {"object F: TTestForm\n  object M: TPopupMenu\n    Width = 4\n  end\nend\n", 3, "Width",
         "unknown property Width"},
    };
    for (const BadForm& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            delete ReadFormText(c.text);
            ADD_FAILURE() << "read without error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Line(), c.line);
            EXPECT_EQ(e.Property(), c.property);
            EXPECT_NE(e.Detail().find(c.detail), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find("line " + std::to_string(c.line)), std::string::npos) << e.Message();
        }
        // Nothing of the half-built form is left.
        EXPECT_EQ(g_liveProbes, 0);
    }
}

// A component that is no control keeps where a designer showed it as Left
// and Top after its properties; one never placed writes neither, and a
// control's Left is its own.
TEST_F(FormStream, ADesignersPlaceOfAComponentThatIsNoControlRoundTrips) {
    const std::string text =
        "object F: TTestForm\n"
        "  Left = 0\n"
        "  Top = 0\n"
        "  Width = 320\n"
        "  Height = 240\n"
        "  object M: TPopupMenu\n"
        "    Left = 24\n"
        "    Top = 312\n"
        "    object I: TMenuItem\n"
        "      Caption = 'x'\n"
        "    end\n"
        "  end\n"
        "  object N: TPopupMenu\n"
        "  end\n"
        "  object P: TPanel\n"
        "    Left = 5\n"
        "    Top = 6\n"
        "    Width = 20\n"
        "    Height = 10\n"
        "    TabOrder = 0\n"
        "  end\n"
        "end\n";
    std::unique_ptr<TComponent> form(ReadFormText(text));
    TComponent* m = form->FindComponent("M");
    ASSERT_NE(m, nullptr);
    // One integer holds both places: Left in the low 16 bits and Top in the high 16, here 24 + 312
    // * 65536 = 20447256.
    EXPECT_EQ(m->GetDesignInfo(), 24 | 312 << 16);
    // Zero stands for a component not placed, so N gets no Left or Top line. P is a control, whose
    // Left and Top are real properties and leave this integer at 0.
    EXPECT_EQ(form->FindComponent("N")->GetDesignInfo(), 0);
    EXPECT_EQ(form->FindComponent("P")->GetDesignInfo(), 0);
    EXPECT_EQ(WriteFormText(*form), text);
    // The halves are signed: 0x0007 is a Left of 7 and 0xFFFF a Top of -1. The literal is unsigned
    // to spell the bit pattern, which is a negative number once it is an int32.
    form->FindComponent("N")->SetDesignInfo(static_cast<std::int32_t>(0xFFFF0007u));  // above and right of the origin
    const std::string moved = WriteFormText(*form);
    EXPECT_NE(moved.find("  object N: TPopupMenu\n    Left = 7\n    Top = -1\n  end\n"), std::string::npos) << moved;
    std::unique_ptr<TComponent> again(ReadFormText(moved));
    EXPECT_EQ(again->FindComponent("N")->GetDesignInfo(), static_cast<std::int32_t>(0xFFFF0007u));
}

TEST_F(FormStream, DamagedFilesFailCleanly) {
    // Bytes of a good file changed, dropped or repeated: each either reads
    // or fails with EReadError, and a failure leaves no component behind.
    TTestForm* form = BuildForm();
    const std::string good = WriteFormText(*form);
    delete form;
    // Mostly characters with a meaning in the form syntax, so that a replaced byte tends to upset
    // the grammar instead of just changing a name.
    const std::string alphabet = "=[]:,.'#$+-0123456789aeTx \n";
    // A fixed start makes the same 3000 texts on each run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    int failures = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string text = good;
        // One to three edits. Even three erasures take at most 24 bytes, so the text does not run
        // empty and the modulo by its size stays defined.
        for (int edits = 1 + static_cast<int>(next() % 3); edits > 0; --edits) {
            const std::size_t at = next() % text.size();
            switch (next() % 3) {
                case 0: text[at] = alphabet[next() % alphabet.size()]; break;
                case 1: text.erase(at, 1 + next() % 8); break;
                default: text.insert(at, text.substr(at, 1 + next() % 12)); break;
            }
        }
        // Only EReadError is expected: an exception of another kind leaves the loop and fails the
        // test.
        try {
            delete ReadFormText(text);
        } catch (const EReadError& e) {
            ++failures;
            EXPECT_GE(e.Line(), 1) << text;
        }
        // ASSERT, because the counter is global: one leaked probe would make each later pass fail
        // too.
        ASSERT_EQ(g_liveProbes, 0) << text;
    }
    // Without this the loop would also pass if the reader accepted everything.
    EXPECT_GT(failures, 0);
}

// A form whose objects are nested `depth` deep, the root counting as 1;
// the object at depth n starts on line n.
std::string NestedForm(int depth) {
    std::string text = "object F: TTestForm\n";
    for (int i = 2; i <= depth; ++i) text += "object P" + std::to_string(i) + ": TProbe\n";
    for (int i = 1; i <= depth; ++i) text += "end\n";
    return text;
}

TEST_F(FormStream, NestingIsBoundedAndADeeperFileBuildsNothing) {
    // The deepest nesting allowed reads completely.
    TComponent* deepest = ReadFormText(NestedForm(kMaxFormDepth));
    // One less than the depth, because the root is a TTestForm and not a probe.
    EXPECT_EQ(g_liveProbes, kMaxFormDepth - 1);
    auto* last = dynamic_cast<TControl*>(deepest->FindComponent("P" + std::to_string(kMaxFormDepth)));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetParent(), deepest->FindComponent("P" + std::to_string(kMaxFormDepth - 1)));
    delete deepest;

    // One level more, and far more (a file that would exhaust the stack),
    // are refused at the first object too deep, in a new root and in an
    // existing one.
    for (int depth : {kMaxFormDepth + 1, 20000}) {
        SCOPED_TRACE(depth);
        const std::string text = NestedForm(depth);
        try {
            delete ReadFormText(text);
            ADD_FAILURE() << "read without error";
        } catch (const EReadError& e) {
            // Object n stands on line n, so both depths stop at the same line: the reader refuses
            // the first object past the limit, however many more follow.
            EXPECT_EQ(e.Line(), kMaxFormDepth + 1);
            EXPECT_EQ(e.Property(), "");
            EXPECT_NE(e.Detail().find("nested at most " + std::to_string(kMaxFormDepth) + " deep"), std::string::npos)
                << e.Message();
        }
        EXPECT_EQ(g_liveProbes, 0);
        auto* form = new TTestForm(nullptr);
        EXPECT_THROW(ReadFormTextInto(text, *form), EReadError);
        // The caller's form survives the failure, with no components left in it and out of the
        // loading state, so it can still be used or deleted.
        EXPECT_EQ(form->ComponentCount(), 0);
        EXPECT_FALSE(form->HasState(csLoading));
        delete form;
    }
}

// A setter whose allocation fails is reported at its line and property,
// in words: the standard library's names for the failure never show.
TEST_F(FormStream, AFailedAllocationInASetterIsReportedInWords) {
    const struct {
        int value;
        const char* says;
    } cases[] = {{kValueOutOfMemory, "There is not enough memory for this."},
                 {kValueTooLarge, "This is larger than the program can hold in memory."}};
    for (const auto& c : cases) {
        const std::string text =
            "object F: TTestForm\n  object P: TProbe\n    Value = " + std::to_string(c.value) + "\n  end\nend\n";
        try {
            delete ReadFormText(text);
            ADD_FAILURE() << "read without error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Line(), 3);
            EXPECT_EQ(e.Property(), "Value");
            EXPECT_NE(e.Message().find(c.says), std::string::npos) << e.Message();
            EXPECT_EQ(e.Message().find("std::"), std::string::npos) << e.Message();
            EXPECT_EQ(e.Message().find("max_size"), std::string::npos) << e.Message();
        }
        EXPECT_EQ(g_liveProbes, 0);
    }
}

// Strings and lists far beyond any form's are refused at their line, and
// nothing is built: a file cannot make the reader hold gigabytes.
TEST_F(FormStream, StringsAndListsAreBounded) {
    const std::string longest(kMaxFormStringBytes, 'x');
    struct Case {
        const char* what;
        std::string caption;  // the value as the file spells it
        bool reads;
        int line;  // where the string grew too long
    } cases[] = {
        {"the longest string", "'" + longest + "'", true, 0},
        {"a byte more", "'" + longest + "x'", false, 2},
        {"a byte more as a code", "'" + longest + "'#65", false, 2},
        {"a byte more joined with +", "'" + longest.substr(1) + "' +\n    'xy'", false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = "object F: TTestForm\n  Caption = " + c.caption + "\nend\n";
        if (c.reads) {
            std::unique_ptr<TComponent> form(ReadFormText(text));
            EXPECT_EQ(dynamic_cast<TForm&>(*form).GetCaption().size(), kMaxFormStringBytes);
            continue;
        }
        try {
            delete ReadFormText(text);
            ADD_FAILURE() << "read without error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Line(), c.line);
            EXPECT_EQ(e.Property(), "Caption");
            EXPECT_NE(e.Detail().find("at most 1.0 MiB"), std::string::npos) << e.Detail();
        }
    }
    std::string list = "object F: TTestForm\n  object L: TListBox\n    Items.Strings = (";
    // Up to and including the limit, so the list has one string too many.
    for (std::size_t i = 0; i <= kMaxFormListStrings; ++i) list += "'a'\n";
    list += ")\n  end\nend\n";
    try {
        delete ReadFormText(list);
        ADD_FAILURE() << "read without error";
    } catch (const EReadError& e) {
        EXPECT_NE(e.Detail().find("at most 1000000 strings"), std::string::npos) << e.Detail();
    }
}

// A form file is read only when it is a regular file and no larger than
// the cap, checked on what was opened; anything else is refused at once
// with what it is.
TEST_F(FormStream, AFormFileMustBeARegularFileOfASensibleSize) {
    // mkdtemp writes the name it picks over the six X's, so the pattern has to be an array that
    // can be changed.
    char pattern[] = "/tmp/pellax-formfile-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string good = dir + "/form.txt", fifo = dir + "/pipe.txt", big = dir + "/big.txt",
                      folder = dir + "/folder.txt", link = dir + "/link.txt";
    { std::ofstream(good) << "object F: TTestForm\nend\n"; }
    // Opening a pipe for reading normally waits until somebody opens it for writing, and here
    // nobody does; a reader that opened it plainly would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    { std::ofstream(big) << ""; }
    // Stretches the empty file to one byte past the cap without writing the data. Rounded to one
    // decimal both sizes read 64.0 MiB, which is why the message expected below gives the same
    // figure twice.
    ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(kMaxFormFileBytes) + 1), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(good.c_str(), link.c_str()), 0);

    EXPECT_EQ(ReadFormFile(good), "object F: TTestForm\nend\n");
    EXPECT_EQ(ReadFormFile(link), "object F: TTestForm\nend\n") << "a link to a form file is that file";
    const struct {
        std::string path, says;
    } refused[] = {
        {"/dev/zero", "it is a device, not a file"},
        {fifo, "it is a pipe, not a file"},
        {folder, "it is a folder, not a file"},
        {big, "it is 64.0 MiB, and a form file may be at most 64.0 MiB"},
        {dir + "/missing.txt", "No such file or directory"},
    };
    for (const auto& r : refused) {
        const auto start = std::chrono::steady_clock::now();
        try {
            ReadFormFile(r.path);
            ADD_FAILURE() << r.path << " was read";
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find("cannot open the form file " + r.path + ": " + r.says), std::string::npos)
                << e.Message();
        }
        // /dev/zero has no end and the pipe has no writer, so a refusal that takes long means the
        // reader tried to read first.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << r.path;
    }
    std::filesystem::remove_all(dir);
}

// A hidden class is refused by name exactly as an unknown one is, and its
// name stays taken; an object of it still has its published properties.
TEST_F(FormStream, AHiddenClassHasPropertiesButNoNameToCreateItBy) {
    EXPECT_EQ(classes::Find("THiddenPanel"), nullptr);
    EXPECT_EQ(classes::Find("thiddenpanel"), nullptr);
    EXPECT_THROW(classes::Get("THiddenPanel"), EClassNotFound);
    for (const char* name : {"THiddenPanel", "TNoSuchPanel"}) {
        SCOPED_TRACE(name);
        const std::string text = std::string("object F: TTestForm\n  object H: ") + name + "\n  end\nend\n";
        try {
            delete ReadFormText(text);
            ADD_FAILURE() << "read without error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Line(), 2);
            // Compared whole: nothing in the message may tell a hidden class from one that does
            // not exist.
            EXPECT_EQ(e.Detail(), std::string("unknown class ") + name);
        }
    }
    EXPECT_THROW((RegisterClass<TProbe, TPanel>("thiddenpanel")), Exception);

    THiddenPanel panel(nullptr);
    // The way from an object to its class information goes by type and still works for a hidden
    // class, where the way by name does not.
    const TClassInfo* info = classes::Of(panel);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Name(), "THiddenPanel");
    EXPECT_FALSE(info->CanCreate());
    const TPropInfo* depth = info->FindProperty("Depth");
    ASSERT_NE(depth, nullptr);
    depth->setOrdinal(panel, 7);
    EXPECT_EQ(panel.GetDepth(), 7);
    // Align is not registered with this class itself; FindProperty also searches the ancestors.
    EXPECT_NE(info->FindProperty("Align"), nullptr);
}

TEST_F(FormStream, FailedReadIntoARootDeletesWhatItCreated) {
    auto* form = new TTestForm(nullptr);
    // Z can only be known to be missing after the last object is read, since a reference may point
    // forward. By then A, B and C all exist, with B inside A, so the cleanup has to free a nested
    // pair without deleting B twice.
    const char* text =
        "object F: TTestForm\n"
        "  object A: TProbe\n"
        "    object B: TProbe\n"
        "    end\n"
        "  end\n"
        "  object C: TProbe\n"
        "    Buddy = Z\n"
        "  end\n"
        "end\n";
    EXPECT_THROW(ReadFormTextInto(text, *form), EReadError);
    EXPECT_EQ(g_liveProbes, 0);
    EXPECT_EQ(form->ComponentCount(), 0);
    EXPECT_FALSE(form->HasState(csLoading));
    EXPECT_FALSE(form->HasState(csUpdating));
    delete form;
}

TEST_F(FormStream, SetsOnePropertyFromItsText) {
    auto* form = new TTestForm(nullptr);
    auto* a = new TProbe(form);
    a->SetName("A");
    auto* b = new TProbe(form);
    b->SetName("B");
    // The first argument is the root in which names are looked up: B as a component and PanelClick
    // as a method come from the form, though the property belongs to `a`.
    SetPropertyText(*form, *a, "Align", "alClient");
    SetPropertyText(*form, *a, "Buddy", "B");
    // A dollar sign starts a hexadecimal number, so $40 is 64.
    SetPropertyText(*form, *a, "Constraints.MaxHeight", "$40");
    SetPropertyText(*form, *a, "OnClick", "PanelClick");
    SetPropertyText(*form, *form, "Caption", "'x'#9'y'");
    EXPECT_EQ(a->GetAlign(), alClient);
    EXPECT_EQ(a->GetBuddy(), b);
    EXPECT_EQ(a->Constraints().MaxHeight, 64);
    EXPECT_EQ(a->OnClick, TNotifyEvent(form, &TTestForm::PanelClick));
    EXPECT_EQ(form->GetCaption(), "x\ty");
    // A value's faults, of its text or of what it names, belong to no line
    // of a file: the message names the property alone.
    const struct {
        const char* property;
        const char* value;
        const char* detail;
    } bad[] = {
        {"Buddy", "Nobody", "unknown component 'Nobody'"},
        {"Align", "alClient extra", "expected the end of the line"},
        {"Caption", "'open", "closing quote"},
        {"Left", "", "expected a value"},
        {"Constraints.MinSize", "1", "unknown property MinSize"},
        {"Left", "1\n2", "on one line"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(std::string(c.property) + " = " + c.value);
        try {
            SetPropertyText(*form, *a, c.property, c.value);
            ADD_FAILURE() << "set without error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Line(), 0);
            EXPECT_EQ(e.Property(), c.property);
            EXPECT_NE(e.Detail().find(c.detail), std::string::npos) << e.Message();
            EXPECT_EQ(e.Message(), "property " + std::string(c.property) + ": " + e.Detail());
        }
    }
    delete form;
}

TEST_F(FormStream, RegistryResolvesTheMostDerivedPropertyFirst) {
    const TClassInfo& probe = classes::Get("TProbe");
    EXPECT_EQ(probe.FindProperty("Value")->typeName, "Integer");
    // Found without regard to case, but reported in the spelling it was registered with.
    EXPECT_EQ(probe.FindProperty("left")->name, "Left");
    EXPECT_EQ(probe.FindProperty("NoSuch"), nullptr);
    EXPECT_TRUE(probe.InheritsFrom(classes::Get("TWinControl")));
    // The nine that every windowed control publishes.
    std::vector<std::string> names;
    for (const TPropInfo* p : classes::Get("TWinControl").Properties()) names.push_back(p->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint",
                                               "HelpContext"}));
    EXPECT_THROW(classes::Get("TNothing"), EClassNotFound);
    EXPECT_THROW((RegisterClass<TProbe, TPanel>("TProbe2")), Exception);  // the type is taken
}

}  // namespace
