// TComponent: the owner tree, names, component state, free notification,
// loading and updating.
//
// An owner deletes what it owns when it is deleted. A component deleted by
// anyone else (its owner, its parent control, the application) first
// leaves its owner's list, so nothing is ever deleted twice.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/vcl/Object.h"
#include "platform/vcl/Types.h"

namespace vcl {

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    std::string ClassName() const override { return "TComponent"; }

    TComponent* GetOwner() const { return owner_; }
    // The owned components in the order they were inserted.
    const std::vector<TComponent*>& Components() const;
    int ComponentCount() const { return static_cast<int>(components_.size() - holes_); }
    // By name, without regard to case: a look-up in an index, not a search.
    TComponent* FindComponent(const std::string& name) const;

    const std::string& GetName() const { return name_; }
    // Names are unique among the components of one owner (compared without
    // regard to case) and are identifiers; a bad name raises.
    virtual void SetName(const std::string& name);

    // A number for the application's own use; stored with the form.
    int GetTag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    // Where a designer shows a component that is no control (an icon on
    // the form): its left in the low 16 bits, its top in the high 16; 0
    // when no designer placed it. A component whose class has no Left
    // property of its own has it written in its form file as Left and Top
    // after its published properties, and read back from there.
    std::int32_t GetDesignInfo() const { return designInfo_; }
    void SetDesignInfo(std::int32_t info) { designInfo_ = info; }

    TComponentState ComponentState() const { return state_; }
    bool HasState(TComponentStateFlag f) const { return state_.Contains(f); }

    // Adds or removes `c` from this component's list (and sets c's owner).
    // Both take constant time (amortized), whatever the number of
    // components: a form of a hundred thousand reads as fast as its text.
    void InsertComponent(TComponent* c);
    void RemoveComponent(TComponent* c);
    // Deletes every owned component, last first.
    void DestroyComponents();

    // Asks `c` to tell this component, through Notification(c, opRemove),
    // when it is deleted; and the other way round.
    void FreeNotification(TComponent* c);
    void RemoveFreeNotification(TComponent* c);

    // Told when a component that this one watches (owned, or registered by
    // FreeNotification) is inserted or removed. The base passes the news on
    // to the owned components that hear their siblings (SetHearsSiblings);
    // the others learn of a removal of what they refer to through
    // FreeNotification alone, so that an insertion or removal costs the same
    // on a form of ten components as on one of a hundred thousand.
    virtual void Notification(TComponent* component, TOperation operation);

    // Components that sit inside another component in a form file without
    // being its controls (menu items in their menu). The form writer writes
    // GetChildren inside the component and leaves out of the root those
    // that have a parent component; the form reader hands a nested
    // non-control to SetParentComponent, which raises when it does not fit.
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent* parent) { (void)parent; }
    virtual std::vector<TComponent*> GetChildren() const { return {}; }

    // Loading: the form reader sets csLoading, reads the properties, and
    // then calls Loaded, which clears it.
    virtual void Loaded();
    void SetLoading(bool loading);
    void SetDesigning(bool designing, bool recursive = true);

    // Updating: Updating sets csUpdating, Updated clears it.
    virtual void Updating();
    virtual void Updated();

    // Marks destruction as under way (called by the destructors of derived
    // classes first, so that what they do knows it).
    void Destroying();

protected:
    // Asks this component's owner to pass on the news of every insertion
    // and removal among this component's siblings.
    void SetHearsSiblings(bool hears);

private:
    void RemoveNotification(TComponent* c);
    void Forget(TComponent* c);
    void Compact() const;

    TComponent* owner_ = nullptr;
    // Removed components leave a null until the next read of Components()
    // (or until they are as many as the rest): removal marks one slot.
    mutable std::vector<TComponent*> components_;
    mutable std::size_t holes_ = 0;
    std::size_t slot_ = 0;  // this component's place in its owner's list
    std::unordered_map<std::string, TComponent*> names_;  // by lower-case name
    std::vector<TComponent*> listeners_;                  // owned, hearing their siblings
    bool hearsSiblings_ = false;
    std::vector<TComponent*> freeNotifies_;
    std::string name_;
    int tag_ = 0;
    std::int32_t designInfo_ = 0;
    TComponentState state_;
};

}  // namespace vcl
