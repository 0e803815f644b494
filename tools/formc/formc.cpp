// pellax-formc: compiles a form file into a C++ header that declares the
// form's class.
//
//   pellax-formc [--package LIB.so]... [--include HEADER]... FORM-FILE -o HEADER
//
// The form is read as the designer reads it (its class made up, with a
// method for every name its events give), with the components of the
// Pellax package and of the packages given registered. The header holds:
//   - class T<Form> : public vcl::TForm, named as the form file names it;
//   - a typed pointer member for every component, named as in the file,
//     set once the form is read;
//   - a virtual method for every event method the file names, with the
//     event's parameters: the application derives from the class and
//     overrides them. One it does not override does nothing;
//   - the form text itself, and RegisterFormClass(), the registration of
//     the class and its methods that the form reader needs (the
//     constructor calls it).
// An error (a malformed file, an unknown class, a component whose name or
// type cannot be a member) is printed with the file's name and the run
// fails with status 1, so the build stops there.
#include <cxxabi.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <typeindex>
#include <vector>

#include "apps/designer/DesignClass.h"
#include "package/Pellax.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/Exception.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Package.h"
#include "platform/vcl/TypeInfo.h"

namespace {

struct Member {
    std::string name;
    std::string type;  // qualified C++ type
};

struct EventMethod {
    std::string name;
    std::string parameters;  // the event's parameter list
    std::string event;       // Component.OnEvent, for the comment
};

std::string Demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && out ? out.get() : name;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// The spelling of standard types as a program writes them.
std::string Tidy(std::string type) {
    ReplaceAll(type, "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >", "std::string");
    ReplaceAll(type, "std::vector<std::string, std::allocator<std::string > >", "std::vector<std::string>");
    ReplaceAll(type, "std::vector<std::string, std::allocator<std::string> >", "std::vector<std::string>");
    ReplaceAll(type, "std::vector<std::string> const&", "const std::vector<std::string>&");
    ReplaceAll(type, "vcl::Set<vcl::TShiftFlag, unsigned char>", "vcl::TShiftState");
    return type;
}

// "vcl::TEvent<void (vcl::TObject*, int&)>" -> "vcl::TObject* Sender, int&".
std::string ParametersOf(std::type_index eventType) {
    const std::string e = Demangle(eventType.name());
    const std::size_t open = e.find("void (");
    const std::size_t close = e.rfind(")>");
    if (open == std::string::npos || close == std::string::npos || close < open)
        throw vcl::Exception("the event type " + e + " is not a TEvent of a function returning void");
    std::string params = Tidy(e.substr(open + 6, close - open - 6));
    // The sender gets its usual name; the rest are left for the override
    // to name.
    if (params.rfind("vcl::TObject*", 0) == 0) params.insert(13, " /*Sender*/");
    return params;
}

bool IsIdentifier(const std::string& s) {
    static const std::set<std::string> reserved = {
        "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char", "class", "const",
        "constexpr", "continue", "default", "delete", "do", "double", "else", "enum", "explicit", "export",
        "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable",
        "namespace", "new", "noexcept", "not", "nullptr", "operator", "or", "private", "protected", "public",
        "register", "return", "short", "signed", "sizeof", "static", "struct", "switch", "template", "this",
        "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void",
        "volatile", "while", "xor"};
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return !reserved.count(s);
}

// Where a class of the SDK is declared, as a consumer includes it.
std::string HeaderOf(const std::string& type) {
    static const std::map<std::string, std::string> vcl = {
        {"vcl::TForm", "pellax/vcl/Forms.h"},         {"vcl::TPanel", "pellax/vcl/ExtCtrls.h"},
        {"vcl::TButton", "pellax/vcl/Button.h"},      {"vcl::TLabel", "pellax/vcl/Label.h"},
        {"vcl::TCheckBox", "pellax/vcl/CheckBox.h"},  {"vcl::TEdit", "pellax/vcl/Edit.h"},
        {"vcl::TScrollBar", "pellax/vcl/ScrollBar.h"}, {"vcl::TTrackBar", "pellax/vcl/TrackBar.h"},
        {"vcl::TListBox", "pellax/vcl/ListBox.h"},    {"vcl::TTimer", "pellax/vcl/Timer.h"},
        {"vcl::TPopupMenu", "pellax/vcl/Menus.h"},    {"vcl::TMenuItem", "pellax/vcl/Menus.h"},
        {"vcl::TMainMenu", "pellax/vcl/MainMenu.h"},  {"vcl::TOpenDialog", "pellax/vcl/Dialogs.h"},
    };
    if (auto it = vcl.find(type); it != vcl.end()) return it->second;
    if (type.rfind("orvpellax::", 0) == 0) return "pellax/orvpellax/OrvPellax.h";
    if (type.rfind("mplayer2::", 0) == 0) return "pellax/mplayer2/MPlayer2.h";
    return "";
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw vcl::Exception("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A raw string delimiter that the text does not contain.
std::string Delimiter(const std::string& text) {
    std::string d = "PELLAXFORM";
    while (text.find(")" + d + "\"") != std::string::npos) d += "_";
    return d;
}

struct Form {
    std::string className;
    std::vector<Member> members;
    std::vector<EventMethod> methods;
    std::set<std::string> headers;
    bool usesPackage = false;
};

void CollectEvents(vcl::TComponent& component, const std::string& owner, Form& form,
                   std::map<std::string, std::type_index>& seen) {
    const vcl::TClassInfo* info = vcl::classes::Find(component.ClassName());
    if (!info) throw vcl::Exception("the class " + component.ClassName() + " is not registered");
    for (const vcl::TPropInfo* p : info->Properties()) {
        if (p->kind != vcl::TPropKind::Method || !p->getEvent) continue;
        const std::any event = p->getEvent(component);
        if (!p->eventAssigned(event)) continue;
        const std::string method = p->eventMethodName(event);
        if (method.empty()) continue;
        auto [it, added] = seen.emplace(method, p->eventType);
        if (!added) {
            if (it->second != p->eventType)
                throw vcl::Exception("the method " + method + " is named by events of different types (" + owner +
                                     "." + p->name + ")");
            continue;
        }
        form.methods.push_back({method, ParametersOf(p->eventType), owner + "." + p->name});
    }
}

Form Compile(vcl::TComponent& root) {
    Form form;
    form.className = root.ClassName();
    if (!IsIdentifier(form.className)) throw vcl::Exception("the form's class " + form.className + " is no C++ name");
    form.headers.insert("pellax/vcl/Forms.h");
    std::map<std::string, std::type_index> seen;
    CollectEvents(root, root.GetName(), form, seen);
    std::set<std::string> names;
    for (vcl::TComponent* c : root.Components()) {
        const std::string& name = c->GetName();
        if (name.empty()) continue;
        if (!IsIdentifier(name)) throw vcl::Exception("the component " + name + " cannot be a member's name");
        const std::string type = Tidy(Demangle(typeid(*c).name()));
        const std::string header = HeaderOf(type);
        if (header.empty() && type.find("::") == std::string::npos)
            throw vcl::Exception("the component " + name + " is of " + type + ", which no header declares");
        if (!header.empty()) form.headers.insert(header);
        if (type.rfind("orvpellax::", 0) == 0 || type.rfind("mplayer2::", 0) == 0) form.usesPackage = true;
        form.members.push_back({name, type});
        names.insert(name);
        CollectEvents(*c, name, form, seen);
    }
    for (const EventMethod& m : form.methods)
        if (names.count(m.name))
            throw vcl::Exception("the method " + m.name + " has the name of a component");
    return form;
}

std::string Generate(const Form& form, const std::string& text, const std::string& source,
                     const std::vector<std::string>& includes) {
    std::ostringstream h;
    const std::string& cls = form.className;
    h << "// The form class " << cls << ", made by pellax-formc from " << source << ".\n"
      << "// Edit the form file, not this: the build makes this again.\n"
      << "//\n"
      << "// Derive from " << cls << " and override its event methods; one that is\n"
      << "// not overridden does nothing. The constructor reads the form text into\n"
      << "// the new form and sets the component members.\n"
      << "#pragma once\n\n"
      << "#include <string>\n\n";
    if (form.usesPackage) h << "#include <pellax/Pellax.h>\n";
    for (const std::string& header : form.headers) h << "#include <" << header << ">\n";
    h << "#include <pellax/vcl/FormReader.h>\n#include <pellax/vcl/TypeInfo.h>\n";
    for (const std::string& include : includes) h << "#include " << include << "\n";
    h << "\nclass " << cls << " : public vcl::TForm {\npublic:\n"
      << "    explicit " << cls << "(vcl::TComponent* owner = nullptr) : vcl::TForm(owner) {\n"
      << "        RegisterFormClass();\n"
      << "        vcl::ReadFormTextInto(kFormText, *this);\n";
    for (const Member& m : form.members)
        h << "        " << m.name << " = dynamic_cast<" << m.type << "*>(FindComponent(\"" << m.name << "\"));\n";
    h << "    }\n\n"
      << "    std::string ClassName() const override { return \"" << cls << "\"; }\n\n";
    if (!form.members.empty()) {
        h << "    // The components, named as in the form file.\n";
        for (const Member& m : form.members) h << "    " << m.type << "* " << m.name << " = nullptr;\n";
        h << "\n";
    }
    if (!form.methods.empty()) {
        h << "    // The methods the form's events name.\n";
        for (const EventMethod& m : form.methods)
            h << "    virtual void " << m.name << "(" << m.parameters << ") {}  // " << m.event << "\n";
        h << "\n";
    }
    const std::string d = Delimiter(text);
    h << "    // The form file.\n"
      << "    static constexpr const char kFormText[] = R\"" << d << "(" << text << ")" << d << "\";\n\n"
      << "    // Registers the class and its methods with the class library (and the\n"
      << "    // Pellax package's classes the form uses), once.\n"
      << "    static void RegisterFormClass() {\n";
    if (form.usesPackage) h << "        pellax::InitializePackage();\n";
    h << "        if (vcl::classes::Find(std::type_index(typeid(" << cls << ")))) return;\n"
      << "        vcl::RegisterClass<" << cls << ", vcl::TForm>(\"" << cls << "\")";
    for (const EventMethod& m : form.methods) h << "\n            .Method(\"" << m.name << "\", &" << cls << "::" << m.name << ")";
    h << ";\n    }\n};\n";
    return h.str();
}

int Usage() {
    std::fprintf(stderr, "usage: pellax-formc [--package LIB.so]... [--include HEADER]... FORM-FILE -o HEADER\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string input, output;
    std::vector<std::string> packages, includes;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "-o" || a == "--package" || a == "--include") && i + 1 < argc) {
            const std::string v = argv[++i];
            if (a == "-o") output = v;
            else if (a == "--package") packages.push_back(v);
            else includes.push_back(v[0] == '<' || v[0] == '"' ? v : "\"" + v + "\"");
        } else if (a == "-h" || a == "--help") {
            Usage();
            return 0;
        } else if (!a.empty() && a[0] != '-' && input.empty()) {
            input = a;
        } else {
            return Usage();
        }
    }
    if (input.empty() || output.empty()) return Usage();

    try {
        pellax::InitializePackage();
        for (const std::string& p : packages) vcl::LoadPackage(p);
        const std::string text = ReadFile(input);
        std::unique_ptr<vcl::TComponent> root;
        try {
            root.reset(designer::ReadFormForDesign(text));
        } catch (const vcl::EReadError& e) {
            std::fprintf(stderr, "%s:%d: %s\n", input.c_str(), e.Line(), e.what());
            return 1;
        }
        const std::string header = Generate(Compile(*root), text, input, includes);
        // Written only when it changed, so that what includes it is not
        // rebuilt for nothing.
        if (std::ifstream old(output, std::ios::binary); old) {
            std::ostringstream s;
            s << old.rdbuf();
            if (s.str() == header) return 0;
        }
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        out << header;
        if (!out.flush()) {
            std::fprintf(stderr, "pellax-formc: cannot write %s\n", output.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", input.c_str(), e.what());
        return 1;
    }
    return 0;
}
