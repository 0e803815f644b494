// TTimer: OnTimer from the message loop while enabled, the interval and
// enabled state as switches, no running while loading or designing, and
// its published properties in a form file.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/vcl/FormReader.h"
#include "platform/vcl/FormWriter.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/TypeInfo.h"
#include "tests/support/Loop.h"

using namespace vcl;
using namespace std::chrono_literals;

namespace {

// Judges timers by the ticks they deliver to a form's handler while the message loop is pumped in
// real time. Tick counts, remembers the sender and can switch off the timer that called it. Checks
// that something fires poll for up to two seconds, so a slow machine does not fail them; checks
// that nothing fires wait for several intervals. The form class is registered with Tick under its
// name, because form files store a handler by name.
class TTimerForm : public TForm {
public:
    using TForm::TForm;
    std::string ClassName() const override { return "TTimerForm"; }
    void Tick(TObject* sender) {
        ++ticks;
        last = sender;
        if (oneShot) static_cast<TTimer*>(sender)->SetEnabled(false);
    }
    int ticks = 0;
    bool oneShot = false;
    TObject* last = nullptr;
};

void RegisterTimerForm() {
    // SetUp calls this for every test, while the class registry lasts for the whole process, so
    // only the first call registers.
    if (classes::Find("TTimerForm")) return;
    RegisterClass<TTimerForm, TForm>("TTimerForm").Method("Tick", &TTimerForm::Tick);
}

class TTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTimerForm();
        form = new TTimerForm(nullptr);
    }
    void TearDown() override {
        // The form owns the timers made by the tests, so deleting it ends them too.
        delete form;
        Application()->ProcessMessages();
    }
    TTimer* NewTimer(unsigned interval) {
        auto* t = new TTimer(form);
        t->SetInterval(interval);
        // The timer may already be running by now, but no tick is lost, since none is delivered
        // until messages are processed.
        t->OnTimer = TNotifyEvent(form, &TTimerForm::Tick);
        return t;
    }
    void Pump(std::chrono::milliseconds span) {
        support::PumpFor(span, [] { Application()->ProcessMessages(); });
    }
    TTimerForm* form = nullptr;
};

TEST_F(TTimerTest, FiresFromTheLoopWhileEnabledWithAnInterval) {
    TTimer* t = NewTimer(20);
    EXPECT_TRUE(t->Running());
    EXPECT_EQ(form->ticks, 0) << "nothing fires outside the message loop";
    ASSERT_TRUE(support::LoopUntil([&] { return form->ticks >= 2; }, 2s, [] { Application()->ProcessMessages(); }));
    EXPECT_EQ(form->last, t);

    t->SetEnabled(false);
    EXPECT_FALSE(t->Running());
    const int before = form->ticks;
    // Four intervals of 20 ms, enough for a timer that was still running to show itself.
    Pump(80ms);
    EXPECT_EQ(form->ticks, before);

    t->SetEnabled(true);
    // Being enabled is not enough: an interval of 0 keeps the timer stopped. Setting a positive
    // interval below starts it again with no further call to SetEnabled.
    t->SetInterval(0);
    EXPECT_FALSE(t->Running());
    Pump(80ms);
    EXPECT_EQ(form->ticks, before);

    t->SetInterval(15);
    EXPECT_TRUE(t->Running());
    EXPECT_TRUE(support::LoopUntil([&] { return form->ticks > before; }, 2s, [] { Application()->ProcessMessages(); }));
}

TEST_F(TTimerTest, AHandlerThatDisablesItsTimerRunsOnce) {
    form->oneShot = true;
    NewTimer(10);
    // Leaves room for about ten ticks, so a count of exactly one shows that disabling from inside
    // the handler takes effect at once.
    Pump(100ms);
    EXPECT_EQ(form->ticks, 1);
}

TEST_F(TTimerTest, DeletedTimerNeverFiresAgain) {
    TTimer* t = NewTimer(10);
    // Deleted before any message is processed. The form must also forget the timer, or TearDown
    // would delete it a second time.
    delete t;
    Pump(60ms);
    EXPECT_EQ(form->ticks, 0);
}

TEST_F(TTimerTest, WaitsWhileLoadingAndNeverRunsInADesigner) {
    auto* t = new TTimer(form);
    // Has to come before the interval, which would otherwise start the timer. Loaded then starts
    // it with the interval set meanwhile.
    t->SetLoading(true);
    t->SetInterval(10);
    EXPECT_FALSE(t->Running());
    t->Loaded();
    EXPECT_TRUE(t->Running());

    auto* designed = new TTimer(form);
    // Same order as above: the designing state must be in place before the interval is set.
    designed->SetDesigning(true);
    designed->SetInterval(10);
    EXPECT_FALSE(designed->Running());
}

TEST_F(TTimerTest, FormFileStoresIntervalEnabledAndHandler) {
    TTimer* t = NewTimer(250);
    t->SetName("Clock");
    // Enabled is written only when it differs from its default, so the timer is switched off to
    // get the line into the file.
    t->SetEnabled(false);
    form->SetName("TimerForm");
    const std::string text = WriteFormText(*form);
    EXPECT_NE(text.find("Interval = 250"), std::string::npos) << text;
    EXPECT_NE(text.find("Enabled = False"), std::string::npos) << text;
    EXPECT_NE(text.find("OnTimer = Tick"), std::string::npos) << text;

    std::unique_ptr<TComponent> copy(ReadFormText(text));
    auto* read = dynamic_cast<TTimer*>(copy->FindComponent("Clock"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetInterval(), 250u);
    EXPECT_FALSE(read->GetEnabled());
    EXPECT_FALSE(read->Running());
    EXPECT_EQ(WriteFormText(*copy), text);
    // The interval came back from the file, so enabling the copy's timer is all it takes to run
    // it.
    read->SetEnabled(true);
    EXPECT_TRUE(read->Running());
    // The defaults are left out.
    auto* plain = new TTimer(form);
    plain->SetName("Plain");
    const std::string again = WriteFormText(*form);
    // Cuts the text at the new timer, which is written after Clock, so that Clock's own Interval
    // line cannot match.
    const std::string plainPart = again.substr(again.find("object Plain"));
    EXPECT_EQ(plainPart.find("Interval"), std::string::npos) << again;
}

}  // namespace
