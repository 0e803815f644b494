// TStrings: an ordered list of strings (UTF-8), as a list box holds its
// items. OnChange runs after every change, so that the control showing
// the list keeps up; form files store the list as Name.Strings.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Object.h"

namespace vcl {

class TStrings : public TPersistent {
public:
    std::string ClassName() const override { return "TStrings"; }

    int Count() const { return static_cast<int>(items_.size()); }
    // Raise EListError-like Exception for an index out of range.
    const std::string& Get(int index) const;
    void Put(int index, const std::string& s);
    const std::string& operator[](int index) const { return Get(index); }
    int Add(const std::string& s);
    void Insert(int index, const std::string& s);
    void Delete(int index);
    void Clear();
    // The first index of `s` (exact), or -1.
    int IndexOf(const std::string& s) const;

    const std::vector<std::string>& Items() const { return items_; }
    void SetItems(std::vector<std::string> items);
    void Assign(const TPersistent& source) override;

    std::function<void()> OnChange;

private:
    void CheckIndex(int index, bool insert) const;
    void Changed() {
        if (OnChange) OnChange();
    }

    std::vector<std::string> items_;
};

}  // namespace vcl
