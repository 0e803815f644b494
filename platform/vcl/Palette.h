// The component palette: the classes that packages register for a
// designer, by page, with the palette bitmap each class's module holds
// (an RT_BITMAP resource named after the class in capitals).
#pragma once

#include <initializer_list>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/vcl/TypeInfo.h"
#include "platform/win/Types.h"

namespace vcl {

struct TPaletteEntry {
    std::string page;
    const TClassInfo* componentClass = nullptr;
};

// Puts registered, creatable component classes on a palette page (a class
// already on the palette moves). Raises for anything else.
void RegisterComponents(const std::string& page, std::initializer_list<const TClassInfo*> componentClasses);
template <typename... C>
void RegisterComponents(const std::string& page) {
    RegisterComponents(page, {classes::Find(std::type_index(typeid(C)))...});
}

namespace palette {

// Page names in the order they first got a class.
std::vector<std::string> Pages();
// The entries of one page (all pages when `page` is empty), in
// registration order.
std::vector<TPaletteEntry> Entries(const std::string& page = {});
const TPaletteEntry* Find(const std::string& className);
// The palette bitmap of a class from its module; null when it has none.
win::HBITMAP Bitmap(const TPaletteEntry& entry);
// Creates a component of the entry's class.
TComponent* Create(const TPaletteEntry& entry, TComponent* owner);
// Takes the classes of a module off the palette (when it is unloaded).
void RemoveModule(win::HINSTANCE module);

}  // namespace palette
}  // namespace vcl
