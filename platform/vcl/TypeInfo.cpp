// The class registry, property lookup along the class chain, and the text
// of published values.
#include "platform/vcl/TypeInfo.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

#include "platform/vcl/Component.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Resource.h"

namespace vcl {

// Keeps the table of registered classes and answers questions about their published properties and
// methods. classes::Add links a class to a base registered before it, and lookups then follow the
// parent pointers from the most derived class to the root. The functions that use the table reach
// it through TheRegistry, which adds the library's own classes on first access. The registry owns
// the class records, so pointers handed out hold until RemoveModule drops the class. ValueText
// turns a property's current value into form-file text with the help of EnumText, SetText and
// QuoteString.
void RegisterStandardClasses();  // StdClasses.cpp

namespace {

struct Registry {
    // Owned here; a class's parent always outlives it (removal takes
    // descendants with it).
    std::vector<std::unique_ptr<TClassInfo>> classes;
    // Holds named classes only; a hidden class is found through byType or the list.
    std::map<std::string, TClassInfo*> byName;  // lower-case name
    std::map<std::type_index, TClassInfo*> byType;
    bool standardRegistered = false;
};

// The class library's own classes are registered on first use, so that no
// static initialisation order matters.
Registry& TheRegistry() {
    static Registry registry;
    if (!registry.standardRegistered) {
        // Set before the call, because registering a class comes back here through classes::Add
        // and would otherwise start the registration again without end.
        registry.standardRegistered = true;
        RegisterStandardClasses();
    }
    return registry;
}

}  // namespace

int TEnumInfo::Ordinal(const std::string& name) const {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (SameText(names[i], name)) return static_cast<int>(i);
    return -1;
}

// When several names share a value, the first entry wins. The pointer refers into the map's own
// entries.
const std::string* TIdentMap::NameOf(long long value) const {
    for (const auto& [v, n] : entries)
        if (v == value) return &n;
    return nullptr;
}

std::optional<long long> TIdentMap::ValueOf(const std::string& name) const {
    for (const auto& [v, n] : entries)
        if (SameText(n, name)) return v;
    return std::nullopt;
}

std::string EnumText(const TEnumInfo& info, long long ordinal) {
    // The ordinal is checked while still signed, so a negative value raises instead of turning
    // into a huge index.
    if (ordinal < 0 || ordinal >= static_cast<long long>(info.names.size()))
        throw Exception("Value " + std::to_string(ordinal) + " is not a member of " + info.typeName);
    return info.names[static_cast<std::size_t>(ordinal)];
}

// Each bit that has a name is written and cleared, so whatever is left at the end names nothing
// and raises. With three names A, B and C, bits 5 give [A, C], while bits 8 raise.
std::string SetText(const TEnumInfo& element, unsigned long long bits) {
    std::string out = "[";
    bool first = true;
    // The limit of 64 keeps the shift within the width of the bit mask.
    for (std::size_t i = 0; i < element.names.size() && i < 64; ++i) {
        if (!(bits & (1ull << i))) continue;
        if (!first) out += ", ";
        out += element.names[i];
        first = false;
        bits &= ~(1ull << i);
    }
    if (bits != 0) throw Exception("Set of " + element.typeName + " holds bits that name no member");
    return out + "]";
}

std::string QuoteString(const std::string& s) {
    // Printable runs go in quotes with '' for a quote; control characters
    // are written as #n between them.
    if (s.empty()) return "''";
    std::string out;
    bool quoted = false;
    // Read as unsigned so that bytes from 128 up do not compare as negative and pass for control
    // characters; they are copied inside the quotes unchanged. A tab between a and b gives
    // 'a'#9'b'.
    for (unsigned char c : s) {
        if (c < 32 || c == 127) {
            if (quoted) out += '\'';
            quoted = false;
            out += '#' + std::to_string(c);
        } else {
            if (!quoted) out += '\'';
            quoted = true;
            if (c == '\'') out += '\'';
            out += static_cast<char>(c);
        }
    }
    if (quoted) out += '\'';
    return out;
}

// Picks the reader that belongs to the property's kind; the others may be empty functions, so the
// kind must match what the builder filled in. An unassigned reference or event gives empty text,
// and so does a Persistent property.
std::string TPropInfo::ValueText(TObject& object) const {
    switch (kind) {
        case TPropKind::Integer: {
            const long long v = getOrdinal(object);
            // A value without a name in the map falls through to plain digits.
            if (idents)
                if (const std::string* n = idents->NameOf(v)) return *n;
            return std::to_string(v);
        }
        case TPropKind::Boolean: return getOrdinal(object) ? "True" : "False";
        case TPropKind::Enumeration: return EnumText(*enumInfo, getOrdinal(object));
        case TPropKind::Set: return SetText(*enumInfo, static_cast<unsigned long long>(getOrdinal(object)));
        case TPropKind::String: return QuoteString(getString(object));
        case TPropKind::Component: {
            TComponent* c = getComponent(object);
            return c ? c->GetName() : std::string();
        }
        case TPropKind::Method: {
            const std::any e = getEvent(object);
            return eventAssigned(e) ? eventMethodName(e) : std::string();
        }
        case TPropKind::StringList: {
            std::string out = "(";
            for (const std::string& item : getStrings(object)) {
                // More than the opening parenthesis means an item is already there, so a separator
                // is due. An empty list gives ().
                if (out.size() > 1) out += ' ';
                out += QuoteString(item);
            }
            return out + ")";
        }
        case TPropKind::Persistent: break;
    }
    return {};
}

// A class counts as inheriting from itself. Records are compared by address, which works because a
// registered type has just one.
bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (c == &other) return true;
    return false;
}

TComponent* TClassInfo::Create(TComponent* owner) const {
    if (!factory_) throw EClassNotFound("Class " + name_ + " cannot be created");
    return factory_(owner);
}

const TPropInfo* TClassInfo::FindProperty(const std::string& name) const {
    for (const TClassInfo* c = this; c; c = c->parent_)
        for (const TPropInfo& p : c->props_)
            if (SameText(p.name, name)) return &p;
    return nullptr;
}

// Walks the chain from the root down and drops an earlier entry when a later class publishes the
// same name. If a base has A and B and its descendant publishes A again, the result is B, then the
// descendant's A, the same A that FindProperty returns.
std::vector<const TPropInfo*> TClassInfo::Properties() const {
    std::vector<const TClassInfo*> chain;
    for (const TClassInfo* c = this; c; c = c->parent_) chain.push_back(c);
    std::vector<const TPropInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const TPropInfo& p : (*it)->props_) {
            std::erase_if(out, [&](const TPropInfo* q) { return SameText(q->name, p.name); });
            out.push_back(&p);
        }
    }
    return out;
}

const TMethodInfo* TClassInfo::FindMethod(const std::string& name) const {
    for (const TClassInfo* c = this; c; c = c->parent_)
        for (const TMethodInfo& m : c->methods_)
            if (SameText(m.name, name)) return &m;
    return nullptr;
}

// Goes from the most derived class upward, so the first method of a name is kept and an ancestor's
// is skipped. The order is therefore the reverse of Properties: descendants' methods come first.
std::vector<const TMethodInfo*> TClassInfo::Methods() const {
    std::vector<const TMethodInfo*> out;
    for (const TClassInfo* c = this; c; c = c->parent_)
        for (const TMethodInfo& m : c->methods_)
            if (std::none_of(out.begin(), out.end(), [&](const TMethodInfo* o) { return SameText(o->name, m.name); }))
                out.push_back(&m);
    return out;
}

namespace classes {

// The checks on name, type and base come before the first change, so a refused class leaves no
// trace in the table. Requiring the base to be registered first also gives the list its order,
// bases before descendants, on which RemoveModule relies.
TClassInfo& Add(const std::string& name, std::type_index type, std::optional<std::type_index> parent,
                TComponentFactory factory, const void* anchor, bool named) {
    Registry& r = TheRegistry();
    if (name.empty()) throw Exception("A registered class needs a name");
    // Hidden classes too keep their names apart from every other class's.
    if (std::any_of(r.classes.begin(), r.classes.end(), [&](const auto& c) { return LowerCase(c->Name()) == LowerCase(name); }))
        throw Exception("Class " + name + " is already registered");
    if (r.byType.count(type)) throw Exception("The type of class " + name + " is already registered");
    const TClassInfo* parentInfo = nullptr;
    if (parent) {
        auto it = r.byType.find(*parent);
        if (it == r.byType.end()) throw EClassNotFound("The base class of " + name + " is not registered");
        parentInfo = it->second;
    }
    // The anchor's address tells which module the class belongs to, and RemoveModule later
    // compares against that handle.
    auto info = std::make_unique<TClassInfo>(name, type, parentInfo, factory, win::ModuleFromAddress(anchor), named);
    TClassInfo& ref = *info;
    r.classes.push_back(std::move(info));
    if (named) r.byName[LowerCase(name)] = &ref;
    r.byType[type] = &ref;
    return ref;
}

const TClassInfo* Find(const std::string& name) {
    Registry& r = TheRegistry();
    auto it = r.byName.find(LowerCase(name));
    return it == r.byName.end() ? nullptr : it->second;
}

const TClassInfo& Get(const std::string& name) {
    if (const TClassInfo* c = Find(name)) return *c;
    throw EClassNotFound("Class " + name + " not found");
}

const TClassInfo* Find(std::type_index type) {
    Registry& r = TheRegistry();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

// The fallback by name serves an object whose exact C++ type is not registered but whose ClassName
// is. The result is null when neither is known.
const TClassInfo* Of(const TObject& object) {
    if (const TClassInfo* c = Find(std::type_index(typeid(object)))) return c;
    return Find(object.ClassName());
}

// Lists classes in order of registration, hidden ones included. The vector is a copy, but its
// pointers refer to the registry's records.
std::vector<const TClassInfo*> All() {
    Registry& r = TheRegistry();
    std::vector<const TClassInfo*> out;
    for (const auto& c : r.classes) out.push_back(c.get());
    return out;
}

void RemoveModule(win::HINSTANCE module) {
    Registry& r = TheRegistry();
    // Looks at the whole chain, so a class from another module goes too when one of its bases
    // lives in the module being removed.
    auto doomed = [&](const TClassInfo& c) {
        for (const TClassInfo* p = &c; p; p = p->Parent())
            if (p->Module() == module) return true;
        return false;
    };
    // Descendants come after their bases, so removing from the back never
    // leaves a class with a freed parent.
    for (std::size_t i = r.classes.size(); i-- > 0;) {
        TClassInfo& c = *r.classes[i];
        if (!doomed(c)) continue;
        // The index entries go first, because c refers to the record that the erase from the list
        // frees. A hidden class was never put in byName, so there is nothing to erase there.
        if (c.Named()) r.byName.erase(LowerCase(c.Name()));
        r.byType.erase(c.Type());
        r.classes.erase(r.classes.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace classes
}  // namespace vcl
