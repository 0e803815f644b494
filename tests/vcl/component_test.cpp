// Ownership, free notification and the overflow helpers.
#include <gtest/gtest.h>

#include <limits>

#include "platform/vcl/Component.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Exception.h"
#include "platform/vcl/Forms.h"

using namespace vcl;

namespace {

// Counts its own deletion and the notifications it gets, its siblings'
// among them.
class Probe : public TComponent {
public:
    // The sibling switch is on for each probe, so a probe also hears of components that leave the
    // same owner without asking for them through FreeNotification.
    Probe(TComponent* owner, int* deleted) : TComponent(owner), deleted_(deleted) { SetHearsSiblings(true); }
    ~Probe() override { ++*deleted_; }
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        if (op == opRemove) removed.push_back(c);
    }
    // Pointers to components already on their way out: compare them, but do not dereference them.
    std::vector<TComponent*> removed;

private:
    // Points at the test's counter, which must outlive the probe because the destructor writes
    // through it.
    int* deleted_;
};

TEST(Component, OwnerDeletesWhatItOwnsOnce) {
    int deleted = 0;
    auto* owner = new TComponent(nullptr);
    auto* a = new Probe(owner, &deleted);
    new Probe(owner, &deleted);
    EXPECT_EQ(owner->ComponentCount(), 2);
    delete a;  // deleted by someone else first: it leaves the list
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(owner->ComponentCount(), 1);
    delete owner;
    EXPECT_EQ(deleted, 2);
}

TEST(Component, ControlDeletedByItsParentLeavesItsOwner) {
    auto* form = new TForm(nullptr);
    auto* panel = new TWinControl(form);
    panel->SetParent(form);
    auto* inner = new TWinControl(form);  // owned by the form, parented by the panel
    inner->SetParent(panel);
    EXPECT_EQ(form->ComponentCount(), 2);
    delete panel;  // takes `inner` with it
    // Both are gone from the form's list, 2 to 0, although it was the panel and not the form that
    // deleted `inner`.
    EXPECT_EQ(form->ComponentCount(), 0);
    delete form;   // nothing is deleted twice (the sanitizer build would say)
}

TEST(Component, FreeNotificationTellsTheWatcher) {
    int deleted = 0;
    auto* watcher = new Probe(nullptr, &deleted);
    auto* watched = new TComponent(nullptr);
    watcher->FreeNotification(watched);
    delete watched;
    ASSERT_EQ(watcher->removed.size(), 1u);
    EXPECT_EQ(watcher->removed[0], watched);
    delete watcher;
}

TEST(Component, SiblingsHearOfEachOthersRemoval) {
    int deleted = 0;
    // Declared after `deleted`, so it is destroyed first and the probe it still owns can bump a
    // live counter.
    TComponent owner(nullptr);
    auto* a = new Probe(&owner, &deleted);
    auto* b = new TComponent(&owner);
    delete b;
    ASSERT_FALSE(a->removed.empty());
    EXPECT_EQ(a->removed.back(), b);
}

TEST(Component, NamesAreUniqueIdentifiersPerOwner) {
    TComponent owner(nullptr);
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    a->SetName("Player1");
    // Names clash without regard to case, and one may not begin with a digit.
    EXPECT_THROW(b->SetName("player1"), Exception);
    EXPECT_THROW(b->SetName("1abc"), Exception);
    b->SetName("Player2");
    EXPECT_EQ(owner.FindComponent("PLAYER2"), b);
}

TEST(Overflow, CheckedArithmeticRaisesOnlyWhenTheResultDoesNotFit) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    EXPECT_EQ(CheckedAdd(kMax - 1, 1), kMax);
    EXPECT_THROW(CheckedAdd(kMax, 1), EIntOverflow);
    EXPECT_EQ(CheckedSub(kMin + 1, 1), kMin);
    EXPECT_THROW(CheckedSub(kMin, 1), EIntOverflow);
    // 46340 squared is 88047 short of the largest int32, 2147483647; the next side up, 46341,
    // would not fit.
    EXPECT_EQ(CheckedMul(46340, 46340), 2147395600);
    EXPECT_THROW(CheckedMul(320, 10000000), EIntOverflow);
    // Negating -2147483648 gives 2147483648, one more than an int32 holds.
    EXPECT_THROW(CheckedMul(kMin, -1), EIntOverflow);
    EXPECT_EQ(CheckedMul(-5, 133), -665);
}

}  // namespace
