// The owner tree, names, free notification, loading and updating.
#include "platform/vcl/Component.h"

#include <algorithm>
#include <cctype>

#include "platform/vcl/Exception.h"

namespace vcl {
namespace {

// Keeps a tree of owned components in which destroying one destroys what it owns and tells those
// linked to it. An owner's components_ list and the child's owner_ change together, and
// FreeNotification records a link at both ends, so whichever side dies first can reach the other.
// Insertions and removals go through Notification, which passes them down the owned tree. Names
// are compared without regard to case and must be unique within one owner.
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool IsIdentifier(const std::string& s) {
    if (s.empty()) return false;
    // A digit may not come first: "Item1" passes, "1Item" does not. The casts matter because the
    // character tests are undefined for negative values.
    if (!(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

}  // namespace

TComponent::TComponent(TComponent* owner) {
    // The name is still empty here, so the duplicate check cannot fail. Derived constructors have
    // not run yet, so whoever hears opInsert may note the pointer but not use it as its derived
    // type.
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    Destroying();
    // Tell everyone who watches this component, then stop watching others.
    while (!freeNotifies_.empty()) {
        TComponent* other = freeNotifies_.back();
        freeNotifies_.pop_back();
        // Both ends of the link go before the call, so the loop always shrinks and the other side
        // no longer lists this component.
        std::erase(other->freeNotifies_, this);
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    // Unnamed components never match, so an owner can hold many of them.
    if (name.empty()) return nullptr;
    for (TComponent* c : components_)
        if (SameText(c->name_, name)) return c;
    return nullptr;
}

void TComponent::SetName(const std::string& name) {
    if (name == name_) return;
    if (!name.empty() && !IsIdentifier(name)) throw Exception("\"" + name + "\" is not a valid component name");
    if (owner_ && !name.empty()) {
        TComponent* same = owner_->FindComponent(name);
        // Finding itself is allowed, so "item1" can be renamed "Item1". The name is assigned after
        // the checks, and a throw leaves the old one.
        if (same && same != this) throw Exception("A component named " + name + " already exists");
    }
    name_ = name;
}

void TComponent::InsertComponent(TComponent* c) {
    // Inserting again under the same owner does nothing, so there is no second entry or
    // notification.
    if (!c || c->owner_ == this) return;
    if (c->owner_) c->owner_->RemoveComponent(c);
    if (!c->name_.empty() && FindComponent(c->name_)) throw Exception("A component named " + c->name_ + " already exists");
    components_.push_back(c);
    c->owner_ = this;
    // What is put on a form in the designer is in design state too.
    if (HasState(csDesigning)) c->SetDesigning(true);
    Notification(c, opInsert);
}

void TComponent::RemoveComponent(TComponent* c) {
    if (!c || c->owner_ != this) return;
    auto it = std::find(components_.begin(), components_.end(), c);
    if (it != components_.end()) components_.erase(it);
    c->owner_ = nullptr;
    Notification(c, opRemove);
}

void TComponent::DestroyComponents() {
    // Each deletion takes the component off the list itself.
    while (!components_.empty()) {
        // The last inserted goes first. The list is read afresh each round, as notifications and
        // destructors may change it.
        TComponent* c = components_.back();
        components_.pop_back();
        // With no owner, the destructor of c skips RemoveComponent and does not come back to this
        // list.
        c->owner_ = nullptr;
        Notification(c, opRemove);
        delete c;
    }
}

void TComponent::FreeNotification(TComponent* c) {
    if (!c || c == this) return;
    // The search keeps one entry per pair, however often this is called.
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
    // Siblings hear about each other through their owner.
    std::vector<TComponent*> owned = components_;
    for (TComponent* c : owned)
        if (c != component && std::find(components_.begin(), components_.end(), c) != components_.end())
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
    // Reaches what is owned now; InsertComponent hands design state to later arrivals.
    if (recursive)
        for (TComponent* c : components_) c->SetDesigning(designing, true);
}

// A flag, not a count: after two calls, one Updated clears it.
void TComponent::Updating() { state_.Include(csUpdating); }

void TComponent::Updated() { state_.Exclude(csUpdating); }

void TComponent::Destroying() { state_.Include(csDestroying); }

}  // namespace vcl
