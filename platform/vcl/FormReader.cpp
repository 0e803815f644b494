// The text form reader: the file is parsed completely first, so a syntax
// fault builds nothing; then the objects are built from the parsed tree.
#include "platform/vcl/FormReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/TypeInfo.h"
#include "platform/win/FileWriter.h"

namespace vcl {

namespace {

std::string ReadErrorText(int line, const std::string& property, const std::string& detail) {
    // A value given outside a file (a designer's property inspector, a
    // command line) has no line to point at: only the property is named.
    if (line <= 0) return (property.empty() ? "" : "property " + property + ": ") + detail;
    return "Form file line " + std::to_string(line) + (property.empty() ? "" : ", property " + property) + ": " + detail;
}

}  // namespace

// The base is initialised before the members, so the message is composed while property and detail
// still hold their text; only then are they moved. The parts are kept beside the message so that
// SetPropertyText can compose it again without a line.
EReadError::EReadError(int line, std::string property, std::string detail)
    : Exception(ReadErrorText(line, property, detail)),
      line_(line),
      property_(std::move(property)),
      detail_(std::move(detail)) {}

namespace {

// ---- Parsed form ---------------------------------------------------------

struct Value {
    // The kind says which of the fields below counts: integer for Integer, text for Ident and
    // String, members for Set and List. The others keep their defaults.
    enum class Kind { Integer, Ident, String, Set, List } kind = Kind::Integer;
    long long integer = 0;
    std::string text;                  // identifier or string
    std::vector<std::string> members;  // set members, or the strings of a list
    // The "found ..." half of the messages that Expected raises. Strings, sets and lists are named
    // by kind only, so that long contents stay out of a message.
    std::string Describe() const {
        switch (kind) {
            case Kind::Integer: return "the integer " + std::to_string(integer);
            case Kind::Ident: return "'" + text + "'";
            case Kind::String: return "a string";
            case Kind::Set: return "a set";
            case Kind::List: return "a list of strings";
        }
        return {};
    }
};

// One "Name = value" line. The name may be dotted (Font.Size), and line is where the name stands,
// even when the value runs on over further lines.
struct PropLine {
    std::string name;
    Value value;
    int line = 0;
};

// One object of the file. Properties and children are kept apart, so their order relative to each
// other in the file is lost: the builder sets all the properties of an object before it creates
// its children. The name is empty when the header gives only a class.
struct Node {
    std::string name;
    std::string className;
    int line = 0;
    std::vector<PropLine> props;
    std::vector<Node> children;
};

std::string LongStringText() {
    return "expected a string of at most " + win::FormatBytes(kMaxFormStringBytes) + ", found a longer one";
}

std::string DepthText() {
    return "expected objects nested at most " + std::to_string(kMaxFormDepth) + " deep, found one nested deeper";
}

// ---- Lexer and parser ----------------------------------------------------

class Parser {
public:
    // Keeps a reference to the text, not a copy, so the text must outlive the parser. A temporary
    // string will do only when the parse happens within the same expression, as in
    // SetPropertyText.
    explicit Parser(const std::string& text) : s_(text) {}

    // Takes exactly one root object with nothing but white space around it. An empty text fails in
    // ParseObject, which finds the end of the file in place of 'object'.
    Node ParseFile() {
        SkipSpace();
        Node root = ParseObject(1);
        SkipSpace();
        if (pos_ < s_.size()) Fail("", "expected the end of the file after the root object's 'end'");
        return root;
    }

private:
    // Reports the line the parser stands on now, so a fault has to be raised before the parser
    // moves on to a later line.
    [[noreturn]] void Fail(const std::string& property, const std::string& detail) {
        throw EReadError(line_, property, detail);
    }

    // The one place that steps over a newline and counts it. Any other code that moved past a '\n'
    // would put the line numbers of all later messages out of step.
    void SkipSpace() {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else {
                break;
            }
        }
    }

    // The cast matters: a byte of a UTF-8 character can be negative as a plain char, and
    // std::isalpha is undefined for such values.
    bool AtIdentStart() const {
        return pos_ < s_.size() && (std::isalpha(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_');
    }

    // An identifier, with dots between parts when `dotted`.
    std::string Ident(bool dotted) {
        // Returns an empty string, with nothing consumed, when no identifier starts here; callers
        // turn that into their own message.
        std::string out;
        for (;;) {
            if (!AtIdentStart()) return out;
            while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_'))
                out += s_[pos_++];
            // A dot is taken only when another part follows it. "Font.Size" is read whole, while
            // "Font." gives "Font" and leaves the dot for the caller to refuse.
            if (!dotted || pos_ + 1 >= s_.size() || s_[pos_] != '.' ||
                !(std::isalpha(static_cast<unsigned char>(s_[pos_ + 1])) || s_[pos_ + 1] == '_'))
                return out;
            out += s_[pos_++];
        }
    }

    // The rest of the current line, for messages.
    std::string Found() const {
        if (pos_ >= s_.size()) return "the end of the file";
        const std::size_t end = s_.find('\n', pos_);
        // The last line may have no newline and then runs to the end of the text. The trimming
        // that follows keeps the '\r' of a CRLF file out of the message.
        std::string rest = s_.substr(pos_, end == std::string::npos ? std::string::npos : end - pos_);
        while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ')) rest.pop_back();
        return "'" + rest + "'";
    }

    // `depth` counts the root as 1. A file nested deeper than any form is
    // refused here, before its recursion could exhaust the stack; the tree
    // it gives, and so the build that recurses along it, is bounded too.
    Node ParseObject(int depth) {
        Node node;
        // Taken before the header is read, so faults found later while building the object, such
        // as an unknown class or a refused name, point at its 'object' line.
        node.line = line_;
        if (depth > kMaxFormDepth) Fail("", DepthText());
        const std::string keyword = Ident(false);
        if (!SameText(keyword, "object"))
            Fail("", "expected 'object', found " + (keyword.empty() ? Found() : "'" + keyword + "'"));
        SkipInline();
        // What this word is depends on what follows it: "object Button1: TButton" gives the name
        // Button1 and the class TButton, "object TButton" gives the class TButton and no name.
        const std::string first = Ident(false);
        if (first.empty()) Fail("", "expected a component name or class name after 'object', found " + Found());
        SkipInline();
        if (pos_ < s_.size() && s_[pos_] == ':') {
            ++pos_;
            SkipInline();
            node.name = first;
            node.className = Ident(false);
            if (node.className.empty()) Fail("", "expected a class name after '" + first + ":', found " + Found());
        } else {
            node.className = first;
        }
        EndOfLine("", "after the object header");
        for (;;) {
            SkipSpace();
            if (pos_ >= s_.size()) Fail("", "expected 'end' of object " + Label(node) + ", found the end of the file");
            // Remembered so that the word can be unread: a nested ParseObject expects to read the
            // keyword 'object' itself.
            const std::size_t mark = pos_;
            const int markLine = line_;
            const std::string word = Ident(true);
            if (word.empty()) Fail("", "expected a property, 'object' or 'end', found " + Found());
            // The whole dotted word is compared, so a property such as End.Size is not taken for
            // the end of the object.
            if (SameText(word, "end")) {
                EndOfLine("", "after 'end'");
                return node;
            }
            if (SameText(word, "object")) {
                pos_ = mark;
                line_ = markLine;
                node.children.push_back(ParseObject(depth + 1));
                continue;
            }
            PropLine prop;
            prop.name = word;
            // Set before the value is parsed, because a list or a string continued with '+' can
            // leave line_ several lines further down.
            prop.line = line_;
            SkipInline();
            if (pos_ >= s_.size() || s_[pos_] != '=') Fail(word, "expected '=' after the property name, found " + Found());
            ++pos_;
            SkipInline();
            prop.value = ParseValue(word);
            // For a value of several lines this checks the line it ended on. Two properties on one
            // line are refused here.
            EndOfLine(word, "after the value");
            node.props.push_back(std::move(prop));
        }
    }

    static std::string Label(const Node& n) { return n.name.empty() ? n.className : n.name; }

    // Stops at a newline, unlike SkipSpace. That is what keeps a header, a set, or a property name
    // with its '=' and the start of its value on one line.
    void SkipInline() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r')) ++pos_;
    }

    // Only checks: the newline stays unread for SkipSpace to count. The end of the text passes as
    // the end of a line, so the last 'end' needs no newline after it.
    void EndOfLine(const std::string& property, const std::string& where) {
        SkipInline();
        if (pos_ < s_.size() && s_[pos_] != '\n') Fail(property, "expected the end of the line " + where + ", found " + Found());
    }

    // The first character alone decides the kind of value, so the caller must have skipped the
    // blanks before it. The property name serves only the messages; whether the kind suits the
    // property is checked later, in Apply.
    Value ParseValue(const std::string& property) {
        Value v;
        if (pos_ >= s_.size() || s_[pos_] == '\n') Fail(property, "expected a value, found the end of the line");
        const char c = s_[pos_];
        if (c == '[') {
            v.kind = Value::Kind::Set;
            ++pos_;
            SkipInline();
            // The empty set has to be caught before the loop, which demands a name after '[' and
            // after every comma; for the same reason "[a,]" is refused.
            if (pos_ < s_.size() && s_[pos_] == ']') {
                ++pos_;
                return v;
            }
            for (;;) {
                SkipInline();
                std::string member = Ident(false);
                if (member.empty()) Fail(property, "expected a set member name, found " + Found());
                v.members.push_back(std::move(member));
                SkipInline();
                if (pos_ < s_.size() && s_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                if (pos_ < s_.size() && s_[pos_] == ']') {
                    ++pos_;
                    return v;
                }
                Fail(property, "expected ',' or ']' in the set, found " + Found());
            }
        }
        if (c == '(') {
            // Strings up to ')', on as many lines as they take.
            v.kind = Value::Kind::List;
            ++pos_;
            for (;;) {
                // Crosses lines, so the strings of a list may stand on one line or many. They are
                // separated by white space alone, without commas.
                SkipSpace();
                if (pos_ < s_.size() && s_[pos_] == ')') {
                    ++pos_;
                    return v;
                }
                if (pos_ >= s_.size() || (s_[pos_] != '\'' && s_[pos_] != '#'))
                    Fail(property, "expected a string or ')' in the list, found " + Found());
                // Checked before the next string is read, so a list of exactly the limit passes
                // and the first string beyond it is refused.
                if (v.members.size() >= kMaxFormListStrings)
                    Fail(property, "expected at most " + std::to_string(kMaxFormListStrings) +
                                       " strings in a list, found more");
                v.members.push_back(ParseString(property));
            }
        }
        if (c == '\'' || c == '#') {
            v.kind = Value::Kind::String;
            v.text = ParseString(property);
            return v;
        }
        if (c == '-' || c == '$' || std::isdigit(static_cast<unsigned char>(c))) {
            v.kind = Value::Kind::Integer;
            v.integer = ParseInteger(property);
            return v;
        }
        if (AtIdentStart()) {
            v.kind = Value::Kind::Ident;
            // True, an enumeration member, a named constant, a method and a component all look
            // alike here. Only Apply, which knows the kind of the property, tells them apart. Dots
            // are let through for references such as Form1.Button1.
            v.text = Ident(true);
            return v;
        }
        Fail(property, "expected a value (a number, a name, a string, a set or a list), found " + Found());
    }

    // Reads an optional '-', an optional '$' for hexadecimal, then digits: "-$10" gives -16. The
    // caller has seen that a character is there to read.
    long long ParseInteger(const std::string& property) {
        bool negative = false;
        if (s_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        const bool hex = pos_ < s_.size() && s_[pos_] == '$';
        if (hex) ++pos_;
        const int base = hex ? 16 : 10;
        unsigned long long value = 0;
        int digits = 0;
        while (pos_ < s_.size()) {
            const char d = s_[pos_];
            int digit;
            if (std::isdigit(static_cast<unsigned char>(d))) digit = d - '0';
            else if (hex && std::isxdigit(static_cast<unsigned char>(d))) digit = std::tolower(d) - 'a' + 10;
            else break;
            // Tests before multiplying, since unsigned arithmetic would wrap silently. The largest
            // value is 18446744073709551615: after 1844674407370955161 a digit 5 still fits,
            // because (max - 5) / 10 equals that number, while a digit 6 makes the quotient one
            // less and is refused.
            if (value > (~0ull - static_cast<unsigned>(digit)) / static_cast<unsigned>(base))
                Fail(property, "expected an integer, found a number too large for any integer property");
            value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
            ++digits;
            ++pos_;
        }
        if (digits == 0) Fail(property, "expected digits of an integer, found " + Found());
        // Catches "12.5" and "12px" as bad integers; otherwise they would be reported as stray
        // text after a complete value.
        if (pos_ < s_.size() && (s_[pos_] == '.' || std::isalpha(static_cast<unsigned char>(s_[pos_]))))
            Fail(property, "expected an integer, found " + Found());
        // A hexadecimal literal stands for its bits, as colours are written.
        if (hex && !negative && value <= 0xFFFFFFFFull) return static_cast<long long>(value);
        // Bounding the magnitude by LLONG_MAX means that the negation below cannot overflow. It
        // also leaves out the lowest long long, whose magnitude is one more.
        if (value > static_cast<unsigned long long>(LLONG_MAX))
            Fail(property, "expected an integer, found a number too large for any integer property");
        return negative ? -static_cast<long long>(value) : static_cast<long long>(value);
    }

    // Quoted runs and #n characters, joined; '+' at the end of a line
    // continues the string on the next.
    std::string ParseString(const std::string& property) {
        // Collects the decoded bytes of all the parts: 'It''s' gives It's, and 'a'#13#10'b' gives
        // four bytes, an a, a carriage return, a line feed and a b.
        std::string out;
        for (;;) {
            if (pos_ < s_.size() && s_[pos_] == '\'') {
                ++pos_;
                for (;;) {
                    // A quoted run must close on its own line; a longer string is continued with
                    // '+'. So a missing quote is reported on its own line and does not swallow the
                    // lines below.
                    if (pos_ >= s_.size() || s_[pos_] == '\n') Fail(property, "expected the closing quote of the string");
                    if (s_[pos_] == '\'') {
                        if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
                            out += '\'';
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    out += s_[pos_++];
                    if (out.size() > kMaxFormStringBytes) Fail(property, LongStringText());
                }
            } else if (pos_ < s_.size() && s_[pos_] == '#') {
                ++pos_;
                unsigned code = 0;
                int digits = 0;
                // At most four digits are taken, which keeps the code at 9999 or less, so it
                // cannot overflow before the range check. #65 gives 'A' and #300 is refused.
                while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])) && digits < 4) {
                    code = code * 10 + static_cast<unsigned>(s_[pos_++] - '0');
                    ++digits;
                }
                if (digits == 0 || code > 255) Fail(property, "expected a character code from #0 to #255");
                // Adds one raw byte, not a character: what UTF-8 encodes in two bytes takes two
                // codes, as #195#169 for é.
                out += static_cast<char>(code);
                if (out.size() > kMaxFormStringBytes) Fail(property, LongStringText());
            } else {
                break;
            }
            // A '+' joins the next part, on this line or the next.
            const std::size_t save = pos_;
            const int saveLine = line_;
            SkipInline();
            if (pos_ < s_.size() && s_[pos_] == '+') {
                ++pos_;
                // Here the string may cross to the next line, blank lines included, and the
                // newlines are counted on the way.
                SkipSpace();
                if (pos_ >= s_.size() || (s_[pos_] != '\'' && s_[pos_] != '#'))
                    Fail(property, "expected a string after '+', found " + Found());
                continue;
            }
            // Back to just after the last part, because only parts that touch are joined without a
            // '+'. In the list ('a' 'b') the blank between the two must still be seen here, or
            // they would merge into one string.
            pos_ = save;
            line_ = saveLine;
            if (pos_ < s_.size() && (s_[pos_] == '\'' || s_[pos_] == '#')) continue;
            return out;
        }
        return out;
    }

    const std::string& s_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// ---- Building ------------------------------------------------------------

struct Fixup {
    // The object that holds the property itself: for a dotted line this is the persistent the walk
    // in ReadProperty ended at, not the component. It must still exist when the references are
    // resolved.
    TObject* object;
    const TPropInfo* prop;
    std::string path;
    std::string propertyName;
    int line;
};

// Builds components from a parsed tree and keeps the lists that need the whole tree: components to
// tell that they are loaded, references to resolve, components to delete after a failure. It
// deletes nothing on its own when a read throws; its caller cleans up, either by deleting the root
// or through DeleteCreated.
class Builder {
public:
    Builder(TComponent& root, const TClassInfo& rootClass, bool designing,
            std::function<void(TObject&, const TPropInfo&, const std::string&)> unknown = {})
        : root_(root), rootClass_(rootClass), designing_(designing), unknown_(std::move(unknown)) {}

    // Reads the root node into the root and everything below it.
    void Run(const Node& rootNode) {
        // The order is fixed: first every object is built, then references are resolved, since
        // they may name objects further down the file, and only then is Loaded called, so that it
        // finds the references set. Loaded runs on a container before the components inside it.
        ReadComponent(rootNode, root_, nullptr);
        ResolveFixups();
        for (auto& [component, line] : loaded_) {
            try {
                component->Loaded();
            } catch (const EReadError&) {
                // Such an error already has its own line. As it is a std::exception too, the
                // handler below would otherwise wrap it a second time.
                throw;
            } catch (const std::exception& e) {
                throw EReadError(line, "", "loading failed: " + ExceptionText(e));
            }
        }
    }

    // One property line set on an object of the form, with references
    // resolved at once.
    void SetOne(TObject& object, const PropLine& line) {
        const TClassInfo* info = classes::Of(object);
        if (!info) throw EReadError(line.line, line.name, "the object's class " + object.ClassName() + " is not registered");
        ReadProperty(object, *info, line);
        ResolveFixups();
        // ResolveFixups leaves the list as it is; without this a second SetOne would apply the
        // earlier references again.
        fixups_.clear();
    }

    // Deletes the components created below the root, last first.
    void DeleteCreated() {
        // A component is created after the container it stands in, so going backwards deletes the
        // contents before the container. The other lists still point at the deleted components, so
        // the builder must not be used to build again afterwards.
        for (std::size_t i = created_.size(); i-- > 0;) delete created_[i];
        created_.clear();
    }

private:
    // Sets up one component, then its children by recursion, whose depth the parser has bounded.
    // The parent is null for the root and for whatever is not a control with a windowed parent.
    void ReadComponent(const Node& node, TComponent& c, TWinControl* parent) {
        // Comes first, so that the setters called for the name, the parent and the properties
        // already see a component that is loading.
        c.SetLoading(true);
        if (designing_) c.SetDesigning(true, false);
        loaded_.emplace_back(&c, node.line);
        if (!node.name.empty()) Guard(node.line, "", [&] { c.SetName(node.name); });
        // The cast holds because ReadChild gives a parent only to classes that inherit from
        // TControl.
        if (parent) Guard(node.line, "", [&] { static_cast<TControl&>(c).SetParent(parent); });
        // Used without a null check: the class was looked up in the registry before the build
        // reached this component, by ReadChild or by RootClass.
        const TClassInfo& info = *classes::Of(c);
        c.Updating();
        // A property that throws skips the Updated call below; for a root that survives the
        // failure, Settle makes up for it.
        for (const PropLine& p : node.props) ReadProperty(c, info, p);
        c.Updated();
        for (const Node& child : node.children) ReadChild(child, c);
    }

    void ReadChild(const Node& node, TComponent& container) {
        const TClassInfo* info = classes::Find(node.className);
        if (!info) throw EReadError(node.line, "", "unknown class " + node.className);
        // Both conditions are checked before Create, so a class that is not a component, or one
        // that cannot be created, is refused by name with the line of its header.
        const TClassInfo* component = classes::Find(std::type_index(typeid(TComponent)));
        if (!info->InheritsFrom(*component) || !info->CanCreate())
            throw EReadError(node.line, "", "class " + node.className + " cannot be created in a form");
        TWinControl* parent = nullptr;
        const TClassInfo* control = classes::Find(std::type_index(typeid(TControl)));
        // A control inside another object needs a windowed container and fails without one. A
        // control directly under the root takes the root as its parent if the root is windowed,
        // and has no parent otherwise, so the root may be a component that shows nothing.
        if (info->InheritsFrom(*control) && &container != &root_) {
            parent = dynamic_cast<TWinControl*>(&container);
            if (!parent)
                throw EReadError(node.line, "", "expected a windowed control to hold " + node.className + ", found " +
                                                    container.ClassName());
        } else if (info->InheritsFrom(*control)) {
            parent = dynamic_cast<TWinControl*>(&root_);
        }
        // The owner is the root at any depth, while the parent follows the nesting. A button in a
        // panel is thus owned by the form, which lets Lookup find it by its bare name.
        TComponent* child = info->Create(&root_);
        // Recorded before its name and properties are read, so that DeleteCreated also finds a
        // component whose reading failed halfway.
        created_.push_back(child);
        // Reached only by components that are not controls and stand inside something other than
        // the root: they are attached to their container in its own way, before they get a name or
        // properties.
        if (!parent && &container != &root_)
            Guard(node.line, "", [&] { child->SetParentComponent(&container); });
        ReadComponent(node, *child, parent);
    }

    template <typename F>
    void Guard(int line, const std::string& property, F&& f) {
        try {
            f();
        } catch (const EReadError&) {
            throw;
        } catch (const std::exception& e) {
            throw EReadError(line, property, ExceptionText(e));
        }
    }

    // For "Font.Size = 8" the walk finds Font, which must be a Persistent property, moves on to
    // the object and class behind it, finds Size there and applies 8 to that object. Messages keep
    // the full dotted name.
    void ReadProperty(TObject& object, const TClassInfo& info, const PropLine& line) {
        // Walk Name.Sub.Sub through owned persistents.
        TObject* target = &object;
        const TClassInfo* cls = &info;
        std::size_t start = 0;
        const TPropInfo* prop = nullptr;
        for (;;) {
            const std::size_t dot = line.name.find('.', start);
            const std::string part = line.name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            prop = cls->FindProperty(part);
            // Tried only after the class turned out to have no such property, so a real Left or
            // Top of a control always goes to the control.
            if (!prop && start == 0 && dot == std::string::npos && ReadDesignPlace(object, line)) return;
            if (!prop)
                throw EReadError(line.line, line.name, "unknown property " + part + " of class " + cls->Name());
            if (dot == std::string::npos) break;
            if (prop->kind != TPropKind::Persistent)
                throw EReadError(line.line, line.name, part + " has no properties of its own");
            target = prop->getPersistent(*target);
            cls = prop->persistentClass;
            start = dot + 1;
        }
        Guard(line.line, line.name, [&] { Apply(*target, *prop, line); });
    }

    // Left and Top of a component that has no such properties: where a
    // designer showed it, kept in its DesignInfo. False for any other line.
    static bool ReadDesignPlace(TObject& object, const PropLine& line) {
        auto* c = dynamic_cast<TComponent*>(&object);
        const bool left = line.name == "Left";
        if (!c || (!left && line.name != "Top")) return false;
        if (line.value.kind != Value::Kind::Integer) Expected(line, "an integer");
        if (line.value.integer < INT16_MIN || line.value.integer > INT16_MAX)
            throw EReadError(line.line, line.name,
                             "value " + std::to_string(line.value.integer) + " is out of range for a designer's place (" +
                                 std::to_string(INT16_MIN) + ".." + std::to_string(INT16_MAX) + ")");
        // Left sits in the low 16 bits and Top in the high 16, and each line replaces only its own
        // half: Left = -8 and Top = 40 give 0x0028FFF8.
        const auto packed = static_cast<std::uint32_t>(c->GetDesignInfo());
        // Passing through 16 unsigned bits drops the sign extension; a negative Left would
        // otherwise set all the bits of Top.
        const auto v = static_cast<std::uint32_t>(static_cast<std::uint16_t>(line.value.integer));
        c->SetDesignInfo(static_cast<std::int32_t>(left ? (packed & 0xFFFF0000u) | v : (packed & 0xFFFFu) | (v << 16)));
        return true;
    }

    // Never returns, and the switch in Apply relies on that: its Boolean case ends with this call
    // and would otherwise run on into the next case.
    [[noreturn]] static void Expected(const PropLine& line, const std::string& what) {
        throw EReadError(line.line, line.name, "expected " + what + ", found " + line.value.Describe());
    }

    // Checks that the value suits the kind of the property, turns it into what the setter takes
    // and calls the setter. What a setter throws gets its line and property from the Guard in
    // ReadProperty.
    void Apply(TObject& object, const TPropInfo& p, const PropLine& line) {
        const Value& v = line.value;
        switch (p.kind) {
            case TPropKind::Integer: {
                long long n = 0;
                if (v.kind == Value::Kind::Integer) {
                    n = v.integer;
                } else if (v.kind == Value::Kind::Ident && p.idents && p.idents->ValueOf(v.text)) {
                    n = *p.idents->ValueOf(v.text);
                } else if (v.kind == Value::Kind::Ident && p.idents) {
                    // The type has named constants but not this one, so the message names the
                    // unknown word instead of asking for an integer.
                    throw EReadError(line.line, line.name, "unknown " + p.typeName + " name '" + v.text + "'");
                } else {
                    Expected(line, "an integer of type " + p.typeName);
                }
                // A colour may be given as its 32 bits ($80000005).
                if (p.typeName == "TColor" && n > INT_MAX && n <= 0xFFFFFFFFll)
                    n = static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
                // Comes after the colour conversion: $80000005 is parsed as 2147483653 and tested
                // here as -2147483643.
                if (n < p.minValue || n > p.maxValue)
                    throw EReadError(line.line, line.name,
                                     "value " + std::to_string(n) + " is out of range for " + p.typeName + " (" +
                                         std::to_string(p.minValue) + ".." + std::to_string(p.maxValue) + ")");
                p.setOrdinal(object, n);
                return;
            }
            case TPropKind::Boolean:
                if (v.kind == Value::Kind::Ident && SameText(v.text, "True")) return p.setOrdinal(object, 1);
                if (v.kind == Value::Kind::Ident && SameText(v.text, "False")) return p.setOrdinal(object, 0);
                Expected(line, "True or False");
            case TPropKind::Enumeration: {
                if (v.kind != Value::Kind::Ident) Expected(line, "a member of " + p.typeName);
                const int ordinal = p.enumInfo->Ordinal(v.text);
                if (ordinal < 0)
                    throw EReadError(line.line, line.name, "unknown member '" + v.text + "' of " + p.typeName);
                p.setOrdinal(object, ordinal);
                return;
            }
            case TPropKind::Set: {
                if (v.kind != Value::Kind::Set) Expected(line, "a set of " + p.enumInfo->typeName + " in brackets");
                long long bits = 0;
                for (const std::string& m : v.members) {
                    const int ordinal = p.enumInfo->Ordinal(m);
                    if (ordinal < 0)
                        throw EReadError(line.line, line.name,
                                         "unknown set member '" + m + "' of " + p.enumInfo->typeName);
                    // Each member sets the bit of its ordinal: ordinals 0 and 2 give 5, a repeated
                    // member changes nothing and [] gives 0. The long long constant allows
                    // ordinals beyond 31.
                    bits |= 1ll << ordinal;
                }
                p.setOrdinal(object, bits);
                return;
            }
            case TPropKind::String:
                if (v.kind != Value::Kind::String) Expected(line, "a quoted string");
                p.setString(object, v.text);
                return;
            case TPropKind::Component:
                if (v.kind != Value::Kind::Ident) Expected(line, "the name of a component");
                // Resolved when every object exists.
                fixups_.push_back(Fixup{&object, &p, v.text, line.name, line.line});
                return;
            case TPropKind::Method: {
                if (v.kind != Value::Kind::Ident || v.text.find('.') != std::string::npos)
                    Expected(line, "the name of a method of " + rootClass_.Name());
                // Looked up in the class of the root, not of the object that has the event, and
                // bound to the root below: a button's click runs a method of its form.
                const TMethodInfo* m = rootClass_.FindMethod(v.text);
                if (!m)
                    throw EReadError(line.line, line.name,
                                     "unknown method '" + v.text + "' of " + rootClass_.Name());
                // A matching name is not enough: the method must also have the type of the event,
                // or it is refused before anything is bound.
                if (m->eventType != p.eventType)
                    throw EReadError(line.line, line.name,
                                     "expected a method of type " + p.typeName + ", found method '" + v.text +
                                         "' of another type");
                p.setEvent(object, m->bind(root_));
                return;
            }
            case TPropKind::StringList:
                if (v.kind != Value::Kind::List) Expected(line, "a list of strings in parentheses");
                p.setStrings(object, v.members);
                return;
            case TPropKind::Persistent: Expected(line, "one of its properties, as " + line.name + ".Name = value");
        }
    }

    // The first part of the path is searched among the components the root owns and then compared
    // with the root's own name; each later part is searched in the component found so far. So
    // Button1 and Form1.Button1 lead to the same button. Null as soon as one part is not found.
    TComponent* Lookup(const std::string& path) const {
        TComponent* current = nullptr;
        std::size_t start = 0;
        bool first = true;
        for (;;) {
            const std::size_t dot = path.find('.', start);
            const std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            if (first) {
                current = root_.FindComponent(part);
                if (!current && !root_.GetName().empty() && SameText(part, root_.GetName())) current = &root_;
                first = false;
            } else {
                current = current->FindComponent(part);
            }
            if (!current) return nullptr;
            if (dot == std::string::npos) return current;
            start = dot + 1;
        }
    }

    // With an unknown-component handler, a path that leads nowhere is handed over and the loop
    // goes on, leaving the property to the handler; without one it is an error. A component that
    // is found but has the wrong type is an error in both cases.
    void ResolveFixups() {
        for (const Fixup& f : fixups_) {
            TComponent* target = Lookup(f.path);
            if (!target && unknown_) {
                unknown_(*f.object, *f.prop, f.path);
                continue;
            }
            if (!target) throw EReadError(f.line, f.propertyName, "unknown component '" + f.path + "'");
            if (!f.prop->accepts(*target))
                throw EReadError(f.line, f.propertyName,
                                 "expected a component of type " + f.prop->typeName + ", found '" + f.path +
                                     "' of class " + target->ClassName());
            Guard(f.line, f.propertyName, [&] { f.prop->setComponent(*f.object, target); });
        }
    }

    TComponent& root_;
    const TClassInfo& rootClass_;
    bool designing_;
    std::function<void(TObject&, const TPropInfo&, const std::string&)> unknown_;
    // Not owning: the components belong to the root, and the list serves only DeleteCreated, for a
    // root that outlives a failed read.
    std::vector<TComponent*> created_;
    std::vector<std::pair<TComponent*, int>> loaded_;
    std::vector<Fixup> fixups_;
};

// Requires a registered component class but not one that can be created: ReadFormTextInto fills a
// root that exists already, and ReadFormText makes the further check itself.
const TClassInfo& RootClass(const Node& node) {
    const TClassInfo* info = classes::Find(node.className);
    if (!info) throw EReadError(node.line, "", "unknown class " + node.className);
    const TClassInfo* component = classes::Find(std::type_index(typeid(TComponent)));
    if (!info->InheritsFrom(*component)) throw EReadError(node.line, "", "class " + node.className + " is not a component");
    return *info;
}

// Leaves the root out of loading and updating after a failure, so a root
// that survives is usable.
void Settle(TComponent& root) {
    // The failure may have come before Updating or after Updated, so the state is asked first to
    // keep the two calls paired.
    if (root.HasState(csUpdating)) root.Updated();
    root.SetLoading(false);
}

}  // namespace

void SetPropertyText(TComponent& root, TObject& object, const std::string& property, const std::string& value) {
    // The name is pasted into a text to be parsed, so a blank, a newline or '=' in it would change
    // the shape of that text. A newline in the value, refused next, could add a second property or
    // an early 'end'.
    if (property.empty() || property.find_first_of(" \t\n=") != std::string::npos)
        throw EReadError(0, property, "expected a property name");
    if (value.find('\n') != std::string::npos) throw EReadError(0, property, "expected a value on one line");
    // The value is parsed as the one property line of an object; a fault
    // is the value's, reported without the line of that made-up object.
    try {
        const Node node = Parser("object X\n" + property + " = " + value + "\nend\n").ParseFile();
        if (node.props.empty()) throw EReadError(0, property, "expected a property name");
        const TClassInfo* rootClass = classes::Of(root);
        if (!rootClass) throw EReadError(0, property, "the root's class " + root.ClassName() + " is not registered");
        // Without a handler for unknown components, a reference to a name the root cannot find is
        // an error here. Names are looked up from the root, while the property is set on the given
        // object.
        Builder(root, *rootClass, false).SetOne(object, node.props.at(0));
    } catch (const EReadError& e) {
        throw EReadError(0, e.Property().empty() ? property : e.Property(), e.Detail());
    }
}

TComponent* ReadFormText(const std::string& text, TComponent* owner, TReadOptions options) {
    const Node node = Parser(text).ParseFile();
    const TClassInfo& info = RootClass(node);
    if (!info.CanCreate()) throw EReadError(node.line, "", "class " + node.className + " cannot be created");
    // Nothing is created until the text has parsed and its root class is known to be creatable, so
    // faults up to here leave nothing to clean up.
    TComponent* root = info.Create(owner);
    try {
        Builder(*root, info, options.designing, options.unknownComponent).Run(node);
    } catch (...) {
        // Everything the reader built belongs to the root.
        delete root;
        throw;
    }
    return root;
}

void ReadFormTextInto(const std::string& text, TComponent& root, TReadOptions options) {
    const Node node = Parser(text).ParseFile();
    const TClassInfo& info = RootClass(node);
    const TClassInfo* actual = classes::Of(root);
    // The very same class is required: a root of a derived class is refused even though it has all
    // the properties of its base.
    if (actual != &info)
        throw EReadError(node.line, "",
                         "expected the class of the root, " + (actual ? actual->Name() : root.ClassName()) +
                             ", found " + node.className);
    // A root that is being designed already makes the components read into it designed as well,
    // whatever the options say.
    Builder builder(root, info, options.designing || root.HasState(csDesigning), options.unknownComponent);
    try {
        builder.Run(node);
    } catch (...) {
        // The caller keeps the root, so only what was created below it is deleted. Properties
        // already set on the root keep their new values.
        builder.DeleteCreated();
        Settle(root);
        throw;
    }
}

std::string ReadFormFile(const std::string& path) {
    // Opened without waiting: a FIFO opens at once and is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw Exception("cannot open the form file " + path + ": " + std::strerror(errno));
    struct Closer {
        int fd;
        // Closes the descriptor on every way out, including the exceptions thrown below.
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks the open descriptor, not the path, so the checks below apply to the very file that is
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) throw Exception("cannot read the form file " + path + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) {
        const char* what = S_ISDIR(st.st_mode)    ? "a folder"
                           : S_ISFIFO(st.st_mode) ? "a pipe"
                           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                           : S_ISSOCK(st.st_mode) ? "a socket"
                                                  : "not a regular file";
        throw Exception("cannot open the form file " + path + ": it is " + what + ", not a file");
    }
    const auto tooLarge = [&](const std::string& size) {
        return Exception("cannot open the form file " + path + ": it is " + size + ", and a form file may be at most " +
                         win::FormatBytes(kMaxFormFileBytes));
    };
    // Checked before the buffer is allocated, so a huge file costs no memory.
    if (static_cast<std::uint64_t>(st.st_size) > kMaxFormFileBytes)
        throw tooLarge(win::FormatBytes(static_cast<std::uint64_t>(st.st_size)));
    // A byte more than the size, so that the end is found without a copy.
    std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
    // Bytes read so far. For a file of 100 bytes the buffer has 101: one read usually brings 100,
    // the next asks for the one byte left, gets 0 and ends the loop without the buffer growing.
    std::size_t have = 0;
    for (;;) {
        // A file that grew since its size was read is read on, up to the cap.
        if (have == text.size()) {
            // The buffer grows to at most one byte beyond the cap, so a full buffer of that size
            // proves that the file is too large.
            if (text.size() > kMaxFormFileBytes) throw tooLarge("more than " + win::FormatBytes(kMaxFormFileBytes));
            text.resize(std::min<std::size_t>(text.size() + 65536, kMaxFormFileBytes + 1));
        }
        const ssize_t n = ::read(fd, text.data() + have, text.size() - have);
        // A signal that interrupts the read before any byte arrived is no failure; the same read
        // is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Exception("cannot read the form file " + path + ": " + std::strerror(errno));
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    // Drops the spare byte, and the unused rest when the file shrank after its size was taken.
    text.resize(have);
    return text;
}

}  // namespace vcl
