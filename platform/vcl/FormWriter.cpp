// The text form writer.
#include "platform/vcl/FormWriter.h"

#include <any>
#include <cstdint>

#include "platform/vcl/Controls.h"
#include "platform/vcl/TypeInfo.h"

namespace vcl {
namespace {

// Turns a component tree into indented text in one depth-first pass. WriteObject emits a header,
// the object's own properties, then its children through recursive calls, then the closing line,
// and every line lands in one shared buffer. The root stays fixed during the walk: it decides
// which children belong, how references are spelled and which event handlers have a name. An
// exception ends the run and no partial text is returned. An instance serves one run, since Run
// moves the buffer out.
class Writer {
public:
    // Looking up the root's class here makes an unregistered root fail before any text is
    // produced.
    explicit Writer(TComponent& root) : root_(root), rootClass_(ClassOf(root)) {}

    std::string Run() {
        WriteObject(root_, 0);
        return std::move(out_);
    }

private:
    static const TClassInfo& ClassOf(TComponent& c) {
        const TClassInfo* info = classes::Of(c);
        if (!info) throw Exception("Class " + c.ClassName() + " is not registered and cannot be written");
        return *info;
    }

    void Line(int indent, const std::string& text) {
        out_.append(static_cast<std::size_t>(indent), ' ');
        out_ += text;
        out_ += '\n';
    }

    void WriteObject(TComponent& c, int indent) {
        const TClassInfo& info = ClassOf(c);
        Line(indent, "object " + (c.GetName().empty() ? info.Name() : c.GetName() + ": " + info.Name()));
        WriteProperties(c, info, "", indent + 2);
        // Where a designer put a component that has no place of its own.
        if (c.GetDesignInfo() != 0 && !info.FindProperty("Left")) {
            // The low half holds Left and the high half Top, each a signed 16-bit number.
            // 0x0014000A gives Left = 10 and Top = 20, and a low half of 0xFFF6 gives Left = -10.
            const auto packed = static_cast<std::uint32_t>(c.GetDesignInfo());
            Line(indent + 2, "Left = " + std::to_string(static_cast<std::int16_t>(packed & 0xFFFF)));
            Line(indent + 2, "Top = " + std::to_string(static_cast<std::int16_t>(packed >> 16)));
        }
        for (TComponent* child : Children(c)) WriteObject(*child, indent + 2);
        Line(indent, "end");
    }

    // What is written inside an object: for the root, the components it
    // owns that have no parent control, then its controls; for a control,
    // its own controls. Only what the root owns is written.
    std::vector<TComponent*> Children(TComponent& c) {
        std::vector<TComponent*> out;
        if (&c == &root_) {
            for (TComponent* owned : root_.Components()) {
                auto* control = dynamic_cast<TControl*>(owned);
                // A component that has a parent is skipped here because it is written inside that
                // parent; listing it here too would write it twice.
                if (control ? !control->GetParent() : !owned->GetParentComponent()) out.push_back(owned);
            }
        }
        // The owner test keeps out parts that a child component created and owns itself.
        for (TComponent* child : c.GetChildren())
            if (child->GetOwner() == &root_) out.push_back(child);
        if (auto* w = dynamic_cast<TWinControl*>(&c))
            for (TControl* child : w->Controls())
                if (child->GetOwner() == &root_) out.push_back(child);
        return out;
    }

    // Nested objects recurse with a longer prefix and the same indent, so a Height inside Font
    // becomes "Font.Height = ..." beside the outer properties.
    void WriteProperties(TObject& object, const TClassInfo& info, const std::string& prefix, int indent) {
        for (const TPropInfo* p : info.Properties()) {
            if (!p->IsStored(object)) continue;
            const std::string name = prefix + p->name;
            switch (p->kind) {
                case TPropKind::Integer:
                case TPropKind::Boolean:
                case TPropKind::Enumeration:
                case TPropKind::Set:
                    // A property without a declared default is written whatever its value; the
                    // first test also keeps the null default from being dereferenced.
                    if (p->defaultValue && p->getOrdinal(object) == *p->defaultValue) break;
                    Line(indent, name + " = " + p->ValueText(object));
                    break;
                case TPropKind::String:
                    if (p->getString(object).empty()) break;
                    Line(indent, name + " = " + p->ValueText(object));
                    break;
                case TPropKind::Component:
                    if (TComponent* target = p->getComponent(object)) Line(indent, name + " = " + ReferenceText(*target, name));
                    break;
                case TPropKind::Method:
                    if (const std::string method = RootMethodOf(*p, object); !method.empty())
                        Line(indent, name + " = " + method);
                    break;
                case TPropKind::StringList: {
                    const std::vector<std::string> items = p->getStrings(object);
                    // The closing parenthesis is attached to the last item, so an empty list has
                    // to leave before the opening one is written.
                    if (items.empty()) break;
                    Line(indent, name + " = (");
                    for (std::size_t i = 0; i < items.size(); ++i)
                        Line(indent + 2, QuoteString(items[i]) + (i + 1 == items.size() ? ")" : ""));
                    break;
                }
                case TPropKind::Persistent:
                    if (TPersistent* inner = p->getPersistent(object))
                        WriteProperties(*inner, *p->persistentClass, name + ".", indent);
                    break;
            }
        }
    }

    // The root itself, a component the root owns, or one owned by those,
    // as a dotted path.
    std::string ReferenceText(TComponent& target, const std::string& property) {
        // The path grows from the target up through its owners: Edit1 owned by Frame1, itself
        // owned by the root, starts as "Edit1" and ends as "Frame1.Edit1". The root's name is not
        // part of it.
        std::string path;
        if (&target == &root_) {
            if (!root_.GetName().empty()) return root_.GetName();
        } else {
            for (TComponent* c = &target; c; c = c->GetOwner()) {
                if (c == &root_) return path;
                // An unnamed owner on the way cannot be spelled in a path, so it ends in the same
                // exception as a chain that misses the root.
                if (c->GetName().empty()) break;
                path = path.empty() ? c->GetName() : c->GetName() + "." + path;
            }
        }
        throw Exception("Property " + property + " refers to a component that is not part of the form " +
                        root_.GetName());
    }

    // The name of the root's published method that the event is bound to;
    // empty when it is unassigned or bound to anything else.
    std::string RootMethodOf(const TPropInfo& p, TObject& object) {
        const std::any event = p.getEvent(object);
        if (!p.eventAssigned(event)) return {};
        // An event value carries no name, so each published method of the same event type is bound
        // to the root and compared with it. The first match supplies the name.
        for (const TMethodInfo* m : rootClass_.Methods()) {
            if (m->eventType != p.eventType) continue;
            if (p.sameEvent(event, m->bind(root_))) return m->name;
        }
        return {};
    }

    TComponent& root_;
    const TClassInfo& rootClass_;
    std::string out_;
};

}  // namespace

std::string WriteFormText(TComponent& root) { return Writer(root).Run(); }

}  // namespace vcl
