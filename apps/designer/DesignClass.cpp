// Design classes: a fixed pool of slots, each with a type of its own (the
// registry keeps one class per type) and a factory that knows its slot.
#include "apps/designer/DesignClass.h"

#include <array>
#include <cctype>
#include <typeindex>
#include <utility>

#include "platform/vcl/FormReader.h"
#include "platform/vcl/FormWriter.h"
#include "platform/vcl/TypeInfo.h"

namespace designer {
namespace {

// Nothing here gives a slot back, so this bounds the distinct class names made up in one process:
// the 65th raises in FormClass.
constexpr std::size_t kSlots = 64;

// Carries no data. Each N yields a different typeid, which the single C++ type TDesignForm could
// not supply for 64 classes.
template <std::size_t N>
struct SlotTag {};

// A slot is free while info is null. Once taken, its name is what TDesignForm::ClassName reports.
struct Slot {
    std::string name;
    vcl::TClassInfo* info = nullptr;
    // One event per method: binding hands out copies, which compare equal.
    std::vector<std::any> events;
};

// The array is never resized, so a Slot's address stays good until exit; the bind lambdas in
// AddMethod hold such pointers.
std::array<Slot, kSlots>& Slots() {
    static std::array<Slot, kSlots> slots;
    return slots;
}

// The slot number is fixed at compile time, so the factory needs no argument but the owner.
template <std::size_t N>
vcl::TComponent* MakeForm(vcl::TComponent* owner) {
    return new TDesignForm(owner, static_cast<int>(N));
}

// std::type_index has no default constructor, so the array has to be filled whole by expanding the
// pack.
template <std::size_t... I>
std::array<std::type_index, kSlots> Tags(std::index_sequence<I...>) {
    return {std::type_index(typeid(SlotTag<I>))...};
}
template <std::size_t... I>
std::array<vcl::TComponentFactory, kSlots> Factories(std::index_sequence<I...>) {
    return {&MakeForm<I>...};
}

// Compares addresses, not names. A free slot holds null and so cannot match.
Slot* SlotOf(const vcl::TClassInfo& info) {
    for (Slot& s : Slots())
        if (s.info == &info) return &s;
    return nullptr;
}

// Accepts "_Form2", refuses "" and "2Form". The casts matter because the ctype functions are
// undefined for negative char values.
bool IsIdent(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// Strips \r as well, since getline leaves it at the end of a line from a file with CRLF endings.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

}  // namespace

TDesignForm::TDesignForm(vcl::TComponent* owner, int slot) : vcl::TForm(owner), slot_(slot) {}

std::string TDesignForm::ClassName() const { return Slots()[static_cast<std::size_t>(slot_)].name; }

const vcl::TClassInfo& FormClass(const std::string& name) {
    // Looking up first makes repeated calls return the same class, and a name registered elsewhere
    // uses no slot.
    if (const vcl::TClassInfo* known = vcl::classes::Find(name)) return *known;
    if (!IsIdent(name)) throw vcl::Exception("'" + name + "' is not a class name");
    static const auto tags = Tags(std::make_index_sequence<kSlots>());
    static const auto factories = Factories(std::make_index_sequence<kSlots>());
    auto& slots = Slots();
    for (std::size_t i = 0; i < kSlots; ++i) {
        Slot& s = slots[i];
        if (s.info) continue;
        // The slot counts as taken only once Add has returned; if Add raises, info is still null
        // and a later call can reuse the slot.
        s.name = name;
        s.info = &vcl::classes::Add(name, tags[i], std::type_index(typeid(vcl::TForm)), factories[i],
                                    reinterpret_cast<const void*>(&FormClass));
        return *s.info;
    }
    throw vcl::Exception("too many form classes in one session of the designer");
}

bool IsDesignClass(const vcl::TClassInfo& info) { return SlotOf(info) != nullptr; }

void AddMethod(const vcl::TClassInfo& info, const std::string& method, const vcl::TPropInfo& event) {
    Slot* slot = SlotOf(info);
    if (!slot) throw vcl::Exception("the form class " + info.Name() + " takes no new methods");
    if (!IsIdent(method)) throw vcl::Exception("'" + method + "' is not a method name");
    if (event.kind != vcl::TPropKind::Method || !event.namedEvent)
        throw vcl::Exception(event.name + " is not an event");
    // Asking again for the same name and type changes nothing, so several events in a form file
    // can share one method.
    if (const vcl::TMethodInfo* m = info.FindMethod(method)) {
        if (m->eventType == event.eventType) return;
        throw vcl::Exception("the method " + method + " is of another type than " + event.typeName);
    }
    // The lambda keeps the index, not a reference to the element, because a later push_back may
    // move the vector's storage. The third method added gets index 2, for good.
    const std::size_t index = slot->events.size();
    slot->events.push_back(event.namedEvent(method));
    vcl::TMethodInfo m;
    m.name = method;
    m.eventType = event.eventType;
    m.bind = [slot, index](vcl::TObject&) { return slot->events[index]; };
    slot->info->OwnMethods().push_back(std::move(m));
}

std::vector<std::string> MethodNames(const vcl::TComponent& form) {
    std::vector<std::string> out;
    if (const vcl::TClassInfo* info = vcl::classes::Of(form))
        for (const vcl::TMethodInfo* m : info->Methods()) out.push_back(m->name);
    return out;
}

vcl::TComponent* ReadFormForDesign(const std::string& text,
                                   std::function<void(vcl::TObject&, const vcl::TPropInfo&, const std::string&)> unknown) {
    // A light pass over the lines: the class of each open object, and the
    // events with the methods they name. The reader itself checks the rest.
    // Lines are looked at in place: the lines that matter here are short,
    // and a long one (a string value) costs no copies.
    constexpr std::size_t kLongestLine = 4096;
    std::vector<const vcl::TClassInfo*> open;
    const vcl::TClassInfo* root = nullptr;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::size_t length = end - at;
        const std::size_t start = at;
        at = end + 1;
        if (length > kLongestLine) continue;
        const std::string t = Trim(text.substr(start, length));
        if (t.rfind("object ", 0) == 0 || t.rfind("inherited ", 0) == 0 || t.rfind("inline ", 0) == 0) {
            const auto colon = t.find(':');
            const std::string cls = colon == std::string::npos ? std::string() : Trim(t.substr(colon + 1));
            const vcl::TClassInfo* info = nullptr;
            if (!root) {
                if (!cls.empty() && IsIdent(cls)) root = info = &FormClass(cls);
            } else {
                info = vcl::classes::Find(cls);
            }
            open.push_back(info);
        } else if (t == "end") {
            if (!open.empty()) open.pop_back();
        } else if (!open.empty() && open.back() && root && IsDesignClass(*root)) {
            const auto eq = t.find(" = ");
            if (eq == std::string::npos) continue;
            const std::string prop = t.substr(0, eq), value = Trim(t.substr(eq + 3));
            const vcl::TPropInfo* p = open.back()->FindProperty(prop);
            if (p && p->kind == vcl::TPropKind::Method && IsIdent(value)) {
                // A name of another type is the reader's to report.
                const vcl::TMethodInfo* m = root->FindMethod(value);
                if (!m || m->eventType == p->eventType) AddMethod(*root, value, *p);
            }
        }
    }
    vcl::TReadOptions options;
    options.designing = true;
    options.unknownComponent = std::move(unknown);
    return vcl::ReadFormText(text, nullptr, options);
}

std::string TextFollowingName(vcl::TForm& form) {
    const vcl::TClassInfo* info = vcl::classes::Of(form);
    const std::string wanted = "T" + form.GetName();
    if (!info || !IsDesignClass(*info) || form.ClassName() == wanted) return {};
    const vcl::TClassInfo* known = vcl::classes::Find(wanted);
    // A class of the library's own (a form called Form is a TForm) has
    // none of the form's methods: the form keeps its class then.
    if (known && !IsDesignClass(*known)) return {};
    // The old class keeps its slot. Renaming Form1 to Main and back uses two slots in all, because
    // TForm1 is found again.
    const vcl::TClassInfo& next = FormClass(wanted);
    // The new class gets every method of the old one, each for the events
    // of its type (found on a published event of the form or a component).
    for (const vcl::TMethodInfo* m : info->Methods()) {
        const vcl::TPropInfo* event = nullptr;
        auto look = [&](const vcl::TComponent& owner) {
            if (const vcl::TClassInfo* ci = vcl::classes::Of(owner))
                for (const vcl::TPropInfo* p : ci->Properties())
                    if (!event && p->kind == vcl::TPropKind::Method && p->eventType == m->eventType && p->namedEvent)
                        event = p;
        };
        look(form);
        for (vcl::TComponent* c : form.Components()) look(*c);
        if (event) AddMethod(next, m->name, *event);
    }
    // The text still names the old class, and only its first line is replaced: "object Main:
    // TForm1" becomes "object Main: TMain", with everything from the line break on kept as
    // written.
    const std::string text = vcl::WriteFormText(form);
    const std::string head = "object " + form.GetName() + ": ";
    if (text.rfind(head, 0) != 0) return {};
    return head + wanted + text.substr(text.find('\n'));
}

}  // namespace designer
