// Published properties and the class registry.
//
// Every class that form files store is registered once with its published
// properties (name, type, reader, writer, default, stored test) and, for a
// root form, its published methods, which events name in a form file. The
// registry creates components by class name and tells the class of an
// object. Registration is code (TClassBuilder below); the class library's
// own classes register themselves on the registry's first use.
#pragma once

#include <any>
#include <climits>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/vcl/Event.h"
#include "platform/vcl/Exception.h"
#include "platform/vcl/Forward.h"
#include "platform/vcl/Object.h"
#include "platform/win/Types.h"

namespace vcl {

// The member names of an enumeration, by ordinal from 0. Also the element
// type of a set.
struct TEnumInfo {
    std::string typeName;
    std::vector<std::string> names;
    // The ordinal of a member name (compared without regard to case), or
    // -1 when there is none.
    int Ordinal(const std::string& name) const;
};

// Integer values that have names in form files (colours, cursors).
struct TIdentMap {
    std::vector<std::pair<long long, std::string>> entries;
    const std::string* NameOf(long long value) const;
    std::optional<long long> ValueOf(const std::string& name) const;
};

enum class TPropKind : std::uint8_t {
    Integer,      // a ranged integer, optionally with named values
    Boolean,      // False / True
    Enumeration,  // a member name
    Set,          // [member, member]
    String,       // quoted text
    Component,    // the name of another component of the form
    Method,       // the name of a published method of the root form
    Persistent,   // an owned object whose own properties are stored as Name.Sub
    StringList,   // a list of quoted strings in parentheses, one a line
};

class TClassInfo;

struct TPropInfo {
    std::string name;
    TPropKind kind = TPropKind::Integer;
    std::string typeName;  // as a designer shows it: "Integer", "TButtonSet"

    // Integer range; an enumeration or set names its members here.
    long long minValue = INT_MIN, maxValue = INT_MAX;
    const TIdentMap* idents = nullptr;
    const TEnumInfo* enumInfo = nullptr;

    // The value for which the writer leaves the property out (ordinal
    // kinds); none means it is written whatever its value. Strings are left
    // out when empty, references and events when unassigned.
    std::optional<long long> defaultValue;
    // Stored test: the property is written only when this answers true.
    // Empty: always stored.
    std::function<bool(TObject&)> stored;

    // Ordinal kinds (Integer, Boolean, Enumeration, Set as its bits).
    std::function<long long(TObject&)> getOrdinal;
    std::function<void(TObject&, long long)> setOrdinal;
    // String.
    std::function<std::string(TObject&)> getString;
    std::function<void(TObject&, const std::string&)> setString;
    // Component: the reference and whether a component fits its type.
    std::function<TComponent*(TObject&)> getComponent;
    std::function<void(TObject&, TComponent*)> setComponent;
    std::function<bool(TComponent&)> accepts;
    // Method: the event as a type-erased copy of its TEvent.
    std::type_index eventType = typeid(void);
    std::function<std::any(TObject&)> getEvent;
    std::function<void(TObject&, const std::any&)> setEvent;
    std::function<bool(const std::any&)> eventAssigned;
    std::function<bool(const std::any&, const std::any&)> sameEvent;
    std::function<std::string(const std::any&)> eventMethodName;
    // An assigned event of this property's type that calls nothing, named
    // `method`: what a designer binds while the form's code does not exist.
    // It equals only its own copies.
    std::function<std::any(const std::string& method)> namedEvent;
    // StringList.
    std::function<std::vector<std::string>(TObject&)> getStrings;
    std::function<void(TObject&, const std::vector<std::string>&)> setStrings;
    // Persistent: the owned object and its class.
    const TClassInfo* persistentClass = nullptr;
    std::function<TPersistent*(TObject&)> getPersistent;

    bool IsStored(TObject& object) const { return !stored || stored(object); }
    bool IsOrdinal() const {
        return kind == TPropKind::Integer || kind == TPropKind::Boolean || kind == TPropKind::Enumeration ||
               kind == TPropKind::Set;
    }
    // The text form of the current value, as the form writer puts it
    // after "Name = " (not for Persistent). References are given by name;
    // a string list is written on one line: ('one' 'two').
    std::string ValueText(TObject& object) const;
};

// A published method of a root class: events of the form's components
// name it in a form file.
struct TMethodInfo {
    std::string name;
    std::type_index eventType = typeid(void);
    // The event bound to this method of `root`, as a TEvent in an any.
    std::function<std::any(TObject& root)> bind;
};

using TComponentFactory = TComponent* (*)(TComponent* owner);

class TClassInfo {
public:
    TClassInfo(std::string name, std::type_index type, const TClassInfo* parent, TComponentFactory factory,
               win::HINSTANCE module, bool named = true)
        : name_(std::move(name)), type_(type), parent_(parent), factory_(factory), module_(module), named_(named) {}

    const std::string& Name() const { return name_; }
    std::type_index Type() const { return type_; }
    const TClassInfo* Parent() const { return parent_; }
    // The module (shared object) whose code registered the class.
    win::HINSTANCE Module() const { return module_; }
    bool InheritsFrom(const TClassInfo& other) const;

    bool CanCreate() const { return factory_ != nullptr; }
    // False for a class known by its type alone (RegisterHiddenClass):
    // lookups by name do not find it.
    bool Named() const { return named_; }
    // A new component of this class; raises for a class that cannot be
    // created (an abstract base, a persistent that is not a component).
    TComponent* Create(TComponent* owner) const;

    // The property of that name, looked up in this class first and then in
    // its ancestors, so a redeclared property is the most derived one.
    const TPropInfo* FindProperty(const std::string& name) const;
    // All published properties in the order the form writer stores them:
    // ancestors' first; a redeclared property takes its latest place.
    std::vector<const TPropInfo*> Properties() const;
    const TMethodInfo* FindMethod(const std::string& name) const;
    std::vector<const TMethodInfo*> Methods() const;

    // Filled by TClassBuilder only.
    std::deque<TPropInfo>& OwnProperties() { return props_; }
    std::deque<TMethodInfo>& OwnMethods() { return methods_; }
    const std::deque<TPropInfo>& OwnProperties() const { return props_; }

private:
    std::string name_;
    std::type_index type_;
    const TClassInfo* parent_;
    TComponentFactory factory_;
    win::HINSTANCE module_;
    bool named_;
    std::deque<TPropInfo> props_;
    std::deque<TMethodInfo> methods_;
};

// Raised for a class name that nobody registered.
class EClassNotFound : public Exception {
public:
    using Exception::Exception;
};

namespace classes {

// Adds a class; `anchor` is an address in the code of the module that
// registers it. A name that is already registered raises. A class that is
// not `named` is left out of the lookups by name.
TClassInfo& Add(const std::string& name, std::type_index type, std::optional<std::type_index> parent,
                TComponentFactory factory, const void* anchor, bool named = true);
// A class by name; never one registered hidden.
const TClassInfo* Find(const std::string& name);
// Raises EClassNotFound.
const TClassInfo& Get(const std::string& name);
const TClassInfo* Find(std::type_index type);
// The registered class of an object: its dynamic type, or else its
// ClassName.
const TClassInfo* Of(const TObject& object);
std::vector<const TClassInfo*> All();
// Forgets every class whose code lives in `module` (before it is
// unloaded), descendants included.
void RemoveModule(win::HINSTANCE module);

}  // namespace classes

namespace detail {

template <typename C>
C& Self(TObject& object) {
    C* c = dynamic_cast<C*>(&object);
    if (!c) throw Exception("Object of class " + object.ClassName() + " has no such published property");
    return *c;
}

template <typename C, typename Setter, typename V>
void Store(Setter set, C& c, V&& value) {
    if constexpr (std::is_member_object_pointer_v<Setter>) {
        c.*set = std::forward<V>(value);
    } else {
        std::invoke(set, c, std::forward<V>(value));
    }
}

template <typename C>
TComponent* Make(TComponent* owner) {
    return new C(owner);
}

template <typename E>
struct EventTraits;
template <typename... Args>
struct EventTraits<TEvent<void(Args...)>> {
    using Event = TEvent<void(Args...)>;
};

}  // namespace detail

// Registration of one class's published interface. Readers are member
// functions, fields or callables taking C&; writers likewise (a callable
// takes C& and the value).
template <typename C>
class TClassBuilder {
public:
    explicit TClassBuilder(TClassInfo& info) : info_(info) {}
    TClassInfo& Info() { return info_; }

    template <typename G, typename S>
    TClassBuilder& Integer(const std::string& name, G get, S set, std::optional<long long> def = std::nullopt,
                           const std::string& typeName = "Integer", long long min = INT_MIN, long long max = INT_MAX,
                           const TIdentMap* idents = nullptr) {
        TPropInfo& p = Add(name, TPropKind::Integer, typeName);
        p.minValue = min;
        p.maxValue = max;
        p.idents = idents;
        p.defaultValue = def;
        p.getOrdinal = [get](TObject& o) { return static_cast<long long>(std::invoke(get, detail::Self<C>(o))); };
        p.setOrdinal = [set](TObject& o, long long v) {
            using V = std::decay_t<decltype(std::invoke(std::declval<G>(), std::declval<C&>()))>;
            detail::Store(set, detail::Self<C>(o), static_cast<V>(v));
        };
        return *this;
    }

    template <typename G, typename S>
    TClassBuilder& Boolean(const std::string& name, G get, S set, std::optional<bool> def = std::nullopt) {
        TPropInfo& p = Add(name, TPropKind::Boolean, "Boolean");
        p.minValue = 0;
        p.maxValue = 1;
        if (def) p.defaultValue = *def ? 1 : 0;
        p.getOrdinal = [get](TObject& o) -> long long { return std::invoke(get, detail::Self<C>(o)) ? 1 : 0; };
        p.setOrdinal = [set](TObject& o, long long v) { detail::Store(set, detail::Self<C>(o), v != 0); };
        return *this;
    }

    template <typename E, typename G, typename S>
    TClassBuilder& Enum(const std::string& name, const TEnumInfo& info, G get, S set,
                        std::optional<E> def = std::nullopt) {
        static_assert(std::is_enum_v<E>);
        TPropInfo& p = Add(name, TPropKind::Enumeration, info.typeName);
        p.enumInfo = &info;
        p.minValue = 0;
        p.maxValue = static_cast<long long>(info.names.size()) - 1;
        if (def) p.defaultValue = static_cast<long long>(*def);
        p.getOrdinal = [get](TObject& o) { return static_cast<long long>(std::invoke(get, detail::Self<C>(o))); };
        p.setOrdinal = [set](TObject& o, long long v) { detail::Store(set, detail::Self<C>(o), static_cast<E>(v)); };
        return *this;
    }

    // SetT is a vcl::Set<E, Word>.
    template <typename SetT, typename G, typename S>
    TClassBuilder& SetOf(const std::string& name, const std::string& typeName, const TEnumInfo& element, G get,
                         S set, std::optional<SetT> def = std::nullopt) {
        TPropInfo& p = Add(name, TPropKind::Set, typeName);
        p.enumInfo = &element;
        if (def) p.defaultValue = static_cast<long long>(def->Bits());
        p.getOrdinal = [get](TObject& o) {
            return static_cast<long long>(SetT(std::invoke(get, detail::Self<C>(o))).Bits());
        };
        p.setOrdinal = [set](TObject& o, long long v) {
            detail::Store(set, detail::Self<C>(o), SetT::FromBits(static_cast<typename SetT::Storage>(v)));
        };
        return *this;
    }

    template <typename G, typename S>
    TClassBuilder& String(const std::string& name, G get, S set) {
        TPropInfo& p = Add(name, TPropKind::String, "string");
        p.getString = [get](TObject& o) { return std::string(std::invoke(get, detail::Self<C>(o))); };
        p.setString = [set](TObject& o, const std::string& v) { detail::Store(set, detail::Self<C>(o), v); };
        return *this;
    }

    // A list of strings; left out of a form file when empty.
    template <typename G, typename S>
    TClassBuilder& StringList(const std::string& name, G get, S set) {
        TPropInfo& p = Add(name, TPropKind::StringList, "TStrings");
        p.getStrings = [get](TObject& o) { return std::vector<std::string>(std::invoke(get, detail::Self<C>(o))); };
        p.setStrings = [set](TObject& o, const std::vector<std::string>& v) {
            detail::Store(set, detail::Self<C>(o), v);
        };
        return *this;
    }

    // A reference to a component of class T (or a descendant).
    template <typename T, typename G, typename S>
    TClassBuilder& Reference(const std::string& name, const std::string& typeName, G get, S set) {
        TPropInfo& p = Add(name, TPropKind::Component, typeName);
        p.getComponent = [get](TObject& o) -> TComponent* {
            return static_cast<T*>(std::invoke(get, detail::Self<C>(o)));
        };
        p.setComponent = [set](TObject& o, TComponent* v) {
            detail::Store(set, detail::Self<C>(o), dynamic_cast<T*>(v));
        };
        p.accepts = [](TComponent& c) { return dynamic_cast<T*>(&c) != nullptr; };
        return *this;
    }

    // An event: a public TEvent field of the class.
    template <typename E, typename Owner>
    TClassBuilder& Event(const std::string& name, const std::string& typeName, E Owner::*field) {
        static_assert(std::is_base_of_v<Owner, C>);
        TPropInfo& p = Add(name, TPropKind::Method, typeName);
        p.eventType = typeid(typename detail::EventTraits<E>::Event);
        p.getEvent = [field](TObject& o) -> std::any { return std::any(detail::Self<C>(o).*field); };
        p.setEvent = [field](TObject& o, const std::any& v) { detail::Self<C>(o).*field = std::any_cast<E>(v); };
        p.eventAssigned = [](const std::any& v) { return std::any_cast<const E&>(v).Assigned(); };
        p.sameEvent = [](const std::any& a, const std::any& b) {
            return std::any_cast<const E&>(a) == std::any_cast<const E&>(b);
        };
        p.eventMethodName = [](const std::any& v) { return std::any_cast<const E&>(v).MethodName(); };
        p.namedEvent = [](const std::string& method) -> std::any {
            E e = E::FromFunction([](auto&&...) {});
            e.SetMethodName(method);
            return std::any(e);
        };
        return *this;
    }

    // An owned persistent object, stored through its own published
    // properties (registered under `typeName`).
    template <typename P, typename G>
    TClassBuilder& Persistent(const std::string& name, const std::string& typeName, G get) {
        TPropInfo& p = Add(name, TPropKind::Persistent, typeName);
        p.persistentClass = &classes::Get(typeName);
        p.getPersistent = [get](TObject& o) -> TPersistent* {
            P& value = std::invoke(get, detail::Self<C>(o));
            return &value;
        };
        return *this;
    }

    // The stored test of the property added last.
    template <typename F>
    TClassBuilder& Stored(F test) {
        Last().stored = [test](TObject& o) { return static_cast<bool>(std::invoke(test, detail::Self<C>(o))); };
        return *this;
    }

    // A published method of a root class, which events of the same
    // signature can name.
    template <typename R, typename... Args>
    TClassBuilder& Method(const std::string& name, void (R::*method)(Args...)) {
        static_assert(std::is_base_of_v<R, C>);
        TMethodInfo m;
        m.name = name;
        m.eventType = typeid(TEvent<void(Args...)>);
        m.bind = [method, name](TObject& root) -> std::any {
            TEvent<void(Args...)> e(static_cast<R*>(&detail::Self<C>(root)), method);
            e.SetMethodName(name);
            return std::any(e);
        };
        info_.OwnMethods().push_back(std::move(m));
        return *this;
    }

private:
    TPropInfo& Add(const std::string& name, TPropKind kind, const std::string& typeName) {
        for (const TPropInfo& p : info_.OwnProperties())
            if (p.name == name) throw Exception("Property " + name + " is published twice by " + info_.Name());
        TPropInfo& p = info_.OwnProperties().emplace_back();
        p.name = name;
        p.kind = kind;
        p.typeName = typeName;
        return p;
    }
    TPropInfo& Last() {
        if (info_.OwnProperties().empty()) throw Exception("Stored test before any property of " + info_.Name());
        return info_.OwnProperties().back();
    }

    TClassInfo& info_;
};

// Registers class C, a descendant of the registered class Base, under
// `name`. Components that take an owner can then be created by name.
template <typename C, typename Base>
TClassBuilder<C> RegisterClass(const std::string& name) {
    static_assert(std::is_base_of_v<Base, C>);
    TComponentFactory factory = nullptr;
    if constexpr (std::is_base_of_v<TComponent, C> && std::is_constructible_v<C, TComponent*> &&
                  !std::is_abstract_v<C>)
        factory = &detail::Make<C>;
    // The address of a function instantiated in the caller's module tells
    // which shared object the class's code lives in.
    const void* module = reinterpret_cast<const void*>(&detail::Self<C>);
    return TClassBuilder<C>(classes::Add(name, typeid(C), std::type_index(typeid(Base)), factory, module));
}

// Registers class C for its type information alone: its published
// properties are there for objects of it, but it has no name that a form
// file or a designer could use, so it is never created by name.
template <typename C, typename Base>
TClassBuilder<C> RegisterHiddenClass(const std::string& name) {
    static_assert(std::is_base_of_v<Base, C>);
    const void* module = reinterpret_cast<const void*>(&detail::Self<C>);
    return TClassBuilder<C>(classes::Add(name, typeid(C), std::type_index(typeid(Base)), nullptr, module, false));
}

// Registers a root of the hierarchy (no registered base).
template <typename C>
TClassBuilder<C> RegisterRootClass(const std::string& name) {
    const void* module = reinterpret_cast<const void*>(&detail::Self<C>);
    return TClassBuilder<C>(classes::Add(name, typeid(C), std::nullopt, nullptr, module));
}

// The text of an enumeration member or a set, as form files store them.
std::string EnumText(const TEnumInfo& info, long long ordinal);
std::string SetText(const TEnumInfo& element, unsigned long long bits);
// A string as form files quote it: 'it''s', a control character by its code (#9 for a tab).
std::string QuoteString(const std::string& s);

}  // namespace vcl
