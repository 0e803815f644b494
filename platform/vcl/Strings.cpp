// TStrings.
#include "platform/vcl/Strings.h"

#include <algorithm>

#include "platform/vcl/Exception.h"

namespace vcl {

// Keeps a list of strings in a vector and calls Changed after each modification, once the new
// content is in place. Methods that take an index pass it through CheckIndex first, so a bad one
// throws before the list is touched; an insertion may also use Count(), which appends.
void TStrings::CheckIndex(int index, bool insert) const {
    const int limit = insert ? Count() : Count() - 1;
    if (index < 0 || index > limit)
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

// The reference points into the vector, so it must not be kept across a change of the list.
const std::string& TStrings::Get(int index) const {
    CheckIndex(index, false);
    return items_[static_cast<std::size_t>(index)];
}

void TStrings::Put(int index, const std::string& s) {
    CheckIndex(index, false);
    items_[static_cast<std::size_t>(index)] = s;
    Changed();
}

int TStrings::Add(const std::string& s) {
    items_.push_back(s);
    Changed();
    return Count() - 1;
}

void TStrings::Insert(int index, const std::string& s) {
    CheckIndex(index, true);
    items_.insert(items_.begin() + index, s);
    Changed();
}

void TStrings::Delete(int index) {
    CheckIndex(index, false);
    items_.erase(items_.begin() + index);
    Changed();
}

// Clearing an empty list reports no change, whereas Put reports one even for an equal string.
void TStrings::Clear() {
    if (items_.empty()) return;
    items_.clear();
    Changed();
}

// Finds the first exact match, case included, or gives -1.
int TStrings::IndexOf(const std::string& s) const {
    auto it = std::find(items_.begin(), items_.end(), s);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TStrings::SetItems(std::vector<std::string> items) {
    items_ = std::move(items);
    Changed();
}

// SetItems takes its vector by value, so assigning a list to itself works on a copy. Any other
// kind of source is left to the base class.
void TStrings::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TStrings*>(&source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    SetItems(other->items_);
}

}  // namespace vcl
