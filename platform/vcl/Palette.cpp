// The component palette registry.
#include "platform/vcl/Palette.h"

#include <algorithm>
#include <cctype>

#include "platform/vcl/Component.h"
#include "platform/win/Resource.h"

namespace vcl {
namespace {

// `pages` only grows and fixes the page order; `entries` holds at most one entry per class, in
// registration order.
struct PaletteState {
    std::vector<std::string> pages;
    std::vector<TPaletteEntry> entries;
};

PaletteState& State() {
    static PaletteState state;
    return state;
}

}  // namespace

// All or nothing with respect to the class checks: one unsuitable class in the list raises before
// the palette is touched.
void RegisterComponents(const std::string& page, std::initializer_list<const TClassInfo*> componentClasses) {
    if (page.empty()) throw Exception("RegisterComponents needs a page name");
    const TClassInfo* component = classes::Find(std::type_index(typeid(TComponent)));
    // Check them all before changing anything.
    for (const TClassInfo* c : componentClasses) {
        if (!c) throw EClassNotFound("RegisterComponents: a class for page " + page + " is not registered");
        if (!c->InheritsFrom(*component) || !c->CanCreate())
            throw Exception("RegisterComponents: " + c->Name() + " is not a component class that can be created");
    }
    PaletteState& s = State();
    for (const TClassInfo* c : componentClasses) {
        // Removing the old entry first keeps a class on one page only. It also moves the class to
        // the end: with X and Y on a page, registering X there again gives Y, X.
        std::erase_if(s.entries, [&](const TPaletteEntry& e) { return e.componentClass == c; });
        s.entries.push_back(TPaletteEntry{page, c});
        // A page name is added once and keeps its place, even if its classes go away and others
        // come later.
        if (std::find(s.pages.begin(), s.pages.end(), page) == s.pages.end()) s.pages.push_back(page);
    }
}

namespace palette {

// Page names are never empty, as RegisterComponents refuses that, so Entries(p) cannot fall into
// its meaning of all pages.
std::vector<std::string> Pages() {
    // A page whose classes have all gone is no longer shown.
    std::vector<std::string> out;
    for (const std::string& p : State().pages)
        if (!Entries(p).empty()) out.push_back(p);
    return out;
}

std::vector<TPaletteEntry> Entries(const std::string& page) {
    std::vector<TPaletteEntry> out;
    for (const TPaletteEntry& e : State().entries)
        if (page.empty() || e.page == page) out.push_back(e);
    return out;
}

// The name is resolved by the class registry and the results are compared by address. The returned
// pointer leads into the entry vector, so it holds only until the next registration or removal.
const TPaletteEntry* Find(const std::string& className) {
    for (const TPaletteEntry& e : State().entries)
        if (classes::Find(className) == e.componentClass) return &e;
    return nullptr;
}

win::HBITMAP Bitmap(const TPaletteEntry& entry) {
    std::string name = entry.componentClass->Name();
    // TButton becomes TBUTTON, the form of the resource name. The cast to unsigned char is needed
    // because toupper is undefined for negative char values.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return win::LoadBitmapA(entry.componentClass->Module(), name.c_str());
}

TComponent* Create(const TPaletteEntry& entry, TComponent* owner) { return entry.componentClass->Create(owner); }

// Only entries are removed. The page name stays in the list, and Pages leaves it out while it has
// no entries.
void RemoveModule(win::HINSTANCE module) {
    // A class goes with the module of any of its ancestors, as the class
    // registry drops it too.
    std::erase_if(State().entries, [&](const TPaletteEntry& e) {
        // Starts at the class itself and climbs to the root, so a class of one package derived
        // from a class of another goes when either is removed.
        for (const TClassInfo* c = e.componentClass; c; c = c->Parent())
            if (c->Module() == module) return true;
        return false;
    });
}

}  // namespace palette
}  // namespace vcl
