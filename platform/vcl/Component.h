// TComponent: the owner tree, names, component state, free notification,
// loading and updating.
//
// An owner deletes what it owns when it is deleted. A component deleted by
// anyone else (its owner, its parent control, the application) first
// leaves its owner's list, so nothing is ever deleted twice.
#pragma once

#include <cstdint>
#include <string>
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
    const std::vector<TComponent*>& Components() const { return components_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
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
    // to every owned component.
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

private:
    void RemoveNotification(TComponent* c);

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    std::string name_;
    int tag_ = 0;
    std::int32_t designInfo_ = 0;
    TComponentState state_;
};

}  // namespace vcl
