// The form reader: builds a form and its components from a text form file
// (the format of FormWriter.h).
//
// Every component is created through the class registry, gets csLoading
// at once, and has its properties read between Updating and Updated.
// References to other components are resolved once every object exists;
// then each component's Loaded runs, in the order they were read, the
// root first. A malformed file or a bad value raises EReadError and
// leaves nothing of what the reader built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/vcl/Exception.h"
#include "platform/vcl/Forward.h"

namespace vcl {

class EReadError : public Exception {
public:
    // `property` may be empty (a fault of the object structure itself);
    // `detail` says what was expected and what was found. A `line` of 0
    // is a value that comes from no file (SetPropertyText): the message
    // names the property alone, "property Name: detail".
    EReadError(int line, std::string property, std::string detail);
    int Line() const { return line_; }
    const std::string& Property() const { return property_; }
    const std::string& Detail() const { return detail_; }

private:
    int line_;
    std::string property_;
    std::string detail_;
};

// The deepest nesting of objects a form file may have, the root counting
// as 1: far beyond any real form. A deeper file is refused with the line
// of the first object too deep, and nothing is built.
inline constexpr int kMaxFormDepth = 256;

// The largest form file ReadFormFile takes (64 MiB: a form of a hundred
// thousand components is a few megabytes), and the longest string value
// a form file may hold (1 MiB), and the most strings in one list.
inline constexpr std::uint64_t kMaxFormFileBytes = 64ull << 20;
inline constexpr std::size_t kMaxFormStringBytes = 1u << 20;
inline constexpr std::size_t kMaxFormListStrings = 1000000;

// The text of the form file `path`. Only a regular file is read (checked
// on the open descriptor, which is opened without waiting, so that a FIFO
// cannot block), and at most kMaxFormFileBytes of it; what is refused
// raises Exception with a text that says why.
std::string ReadFormFile(const std::string& path);

struct TReadOptions {
    // The form is read for a designer: every component is in design
    // state before its properties are set.
    bool designing = false;
    // Handed each reference to a component the file does not hold, once
    // every object exists (a designer pasting objects sets it later to a
    // component of its own form): the property stays as it is. Without
    // this such a file is refused.
    std::function<void(TObject& object, const TPropInfo& prop, const std::string& name)> unknownComponent;
};

// Builds a new root of the class the file names, owned by `owner`.
TComponent* ReadFormText(const std::string& text, TComponent* owner = nullptr, TReadOptions options = {});

// Reads the file into an existing root of the class the file names (a
// form that loads its own file). On failure the components created so far
// are deleted; the root's own properties may have been set.
void ReadFormTextInto(const std::string& text, TComponent& root, TReadOptions options = {});

// Sets one published property of `object` (the root, a component of it,
// or an owned persistent of either) from its form-file text, as a
// designer's property inspector does: "Prop = value" with `property` a
// name like Constraints.MinWidth. References resolve at once among the
// root's components; events name the root's methods. Raises EReadError
// with line 0 and the property's name: the value has no line of a file.
void SetPropertyText(TComponent& root, TObject& object, const std::string& property, const std::string& value);

}  // namespace vcl
