// The owner tree, names, free notification, loading and updating.
#include "platform/vcl/Component.h"

#include <algorithm>
#include <cctype>

#include "platform/vcl/Exception.h"
#include "platform/vcl/SysUtils.h"

namespace vcl {
namespace {

// Keeps the owner tree. An owner holds its components in a list of slots, with an index by
// lower-case name and a list of listeners beside it; inserting, removing and renaming must keep
// these in step. A removal leaves a null in the slot, and Compact closes the gaps later and
// renumbers slot_. Destruction tells the watchers first, then deletes the owned components, then
// leaves the owner.
bool IsIdentifier(const std::string& s) {
    if (s.empty()) return false;
    // The cast matters: isalpha is undefined for a negative char.
    if (!(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

}  // namespace

TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    Destroying();
    // Tell everyone who watches this component, then stop watching others.
    while (!freeNotifies_.empty()) {
        TComponent* other = freeNotifies_.back();
        // Both sides of the link go before the call, and the loop reads the list afresh each time,
        // so a handler may change the list.
        freeNotifies_.pop_back();
        std::erase(other->freeNotifies_, this);
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

const std::vector<TComponent*>& TComponent::Components() const {
    // Callers get the live list without nulls. One that inserts or removes while walking it should
    // walk a copy.
    Compact();
    return components_;
}

void TComponent::Compact() const {
    if (holes_ == 0) return;
    std::size_t to = 0;
    for (TComponent* c : components_) {
        if (!c) continue;
        // Slots follow the move: in A, null, C the last goes from slot 2 to slot 1. Writing never
        // overtakes reading, so it works in place.
        c->slot_ = to;
        components_[to++] = c;
    }
    components_.resize(to);
    holes_ = 0;
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    if (name.empty()) return nullptr;
    const auto it = names_.find(LowerCase(name));
    return it == names_.end() ? nullptr : it->second;
}

void TComponent::SetName(const std::string& name) {
    if (name == name_) return;
    if (!name.empty() && !IsIdentifier(name)) throw Exception("\"" + name + "\" is not a valid component name");
    if (owner_ && !name.empty()) {
        TComponent* same = owner_->FindComponent(name);
        // Finding itself is allowed, so a name may change in case alone.
        if (same && same != this) throw Exception("A component named " + name + " already exists");
    }
    if (owner_) {
        // The old key must go first: for "ok" to "OK" both keys are the same, and erasing
        // afterwards would lose the new entry.
        if (!name_.empty()) owner_->names_.erase(LowerCase(name_));
        if (!name.empty()) owner_->names_[LowerCase(name)] = this;
    }
    name_ = name;
}

void TComponent::SetHearsSiblings(bool hears) {
    if (hears == hearsSiblings_) return;
    hearsSiblings_ = hears;
    // Without an owner only the flag is kept; InsertComponent reads it later.
    if (!owner_) return;
    if (hears) owner_->listeners_.push_back(this);
    else std::erase(owner_->listeners_, this);
}

void TComponent::InsertComponent(TComponent* c) {
    if (!c || c->owner_ == this) return;
    if (c->owner_) c->owner_->RemoveComponent(c);
    if (!c->name_.empty() && FindComponent(c->name_)) throw Exception("A component named " + c->name_ + " already exists");
    components_.push_back(c);
    c->slot_ = components_.size() - 1;
    c->owner_ = this;
    if (!c->name_.empty()) names_[LowerCase(c->name_)] = c;
    if (c->hearsSiblings_) listeners_.push_back(c);
    // What is put on a form in the designer is in design state too.
    if (HasState(csDesigning)) c->SetDesigning(true);
    // Comes last, so that whoever hears it finds the component listed, named and owned.
    Notification(c, opInsert);
}

// Takes `c` out of the name index and the listeners (not the list).
void TComponent::Forget(TComponent* c) {
    if (!c->name_.empty()) {
        const auto it = names_.find(LowerCase(c->name_));
        // The entry goes only if it is this component's own.
        if (it != names_.end() && it->second == c) names_.erase(it);
    }
    if (c->hearsSiblings_) std::erase(listeners_, c);
    c->owner_ = nullptr;
}

void TComponent::RemoveComponent(TComponent* c) {
    if (!c || c->owner_ != this) return;
    if (c->slot_ < components_.size() && components_[c->slot_] == c) {
        components_[c->slot_] = nullptr;
        ++holes_;
        // Nulls at the end are dropped at once: taking C from A, null, C leaves just A and no
        // holes.
        while (!components_.empty() && !components_.back()) {
            components_.pop_back();
            --holes_;
        }
        // Compacts only when more than half the slots are empty: of 40 slots, 20 holes stay and 21
        // are closed. This spreads the cost over many removals.
        if (holes_ > 16 && holes_ * 2 > components_.size()) Compact();
    }
    Forget(c);
    Notification(c, opRemove);
}

void TComponent::DestroyComponents() {
    // Last first; a deletion may take others of the list with it (a
    // control's children), which leave their slots empty.
    while (!components_.empty()) {
        TComponent* c = components_.back();
        components_.pop_back();
        if (!c) {
            --holes_;
            continue;
        }
        // Clears owner_, so the destructor run by the delete below does not come back to
        // RemoveComponent. The notification goes out while the component is still whole.
        Forget(c);
        Notification(c, opRemove);
        delete c;
    }
    holes_ = 0;
}

void TComponent::FreeNotification(TComponent* c) {
    if (!c || c == this) return;
    // The link is kept on both sides, once each, so whichever is deleted first tells the other.
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), c) == freeNotifies_.end()) freeNotifies_.push_back(c);
    if (std::find(c->freeNotifies_.begin(), c->freeNotifies_.end(), this) == c->freeNotifies_.end())
        c->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* c) {
    if (!c) return;
    std::erase(freeNotifies_, c);
    std::erase(c->freeNotifies_, this);
}

void TComponent::RemoveNotification(TComponent* c) { std::erase(freeNotifies_, c); }

void TComponent::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove && component) RemoveNotification(component);
    // Siblings that asked hear about each other through their owner.
    if (listeners_.empty()) return;
    // A handler may change the listeners, so the loop walks a copy and looks each one up in the
    // live list before calling it.
    const std::vector<TComponent*> listening = listeners_;
    for (TComponent* c : listening)
        if (c != component && std::find(listeners_.begin(), listeners_.end(), c) != listeners_.end())
            c->Notification(component, operation);
}

void TComponent::Loaded() { state_.Exclude(csLoading); }

void TComponent::SetLoading(bool loading) {
    if (loading) state_.Include(csLoading);
    else state_.Exclude(csLoading);
}

void TComponent::SetDesigning(bool designing, bool recursive) {
    if (designing) state_.Include(csDesigning);
    else state_.Exclude(csDesigning);
    // Reads the raw list, which may hold nulls left by removals.
    if (recursive)
        for (TComponent* c : components_)
            if (c) c->SetDesigning(designing, true);
}

void TComponent::Updating() { state_.Include(csUpdating); }

void TComponent::Updated() { state_.Exclude(csUpdating); }

// Several destructors of one object may call this; setting the flag again changes nothing.
// RemoveControl reads it to destroy a window instead of keeping it for a new parent.
void TComponent::Destroying() { state_.Include(csDestroying); }

}  // namespace vcl
