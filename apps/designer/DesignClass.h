// The classes of the forms being designed. A form file names its own form
// class (TPlayerForm) and the methods of it that events are bound to; the
// designer has no code of that class, so it makes the class up: a TForm
// under that name whose published methods are the names the form's
// events use, each bound to an event that calls nothing. The form file
// reads and writes as it would with the real class.
#pragma once

#include <functional>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Forms.h"

namespace vcl {
class TClassInfo;
class TObject;
struct TPropInfo;
}  // namespace vcl

namespace designer {

// A form of a class the designer made up.
class TDesignForm : public vcl::TForm {
public:
    TDesignForm(vcl::TComponent* owner, int slot);
    std::string ClassName() const override;

private:
    int slot_;
};

// The registered class `name`: an existing one, or a design class made
// now (a descendant of TForm). Raises when the designer has made too many.
const vcl::TClassInfo& FormClass(const std::string& name);
// Whether `info` is a class the designer made up.
bool IsDesignClass(const vcl::TClassInfo& info);

// Gives the design class `info` a method called `method` for events of
// the type of `event` (nothing when it has one of that type). Raises for
// a class the designer did not make, a name that is not an identifier,
// or a method of that name of another type.
void AddMethod(const vcl::TClassInfo& info, const std::string& method, const vcl::TPropInfo& event);

// The published method names of the form's class, in the order they came.
std::vector<std::string> MethodNames(const vcl::TComponent& form);

// The form file of `form` with the class its name gives it (Form1:
// TForm1, SceneForm: TSceneForm), the new class given every method of the
// old one; empty when the form keeps its class: it is not of a class the
// designer made up, has that class already, or its name is that of a
// library class.
std::string TextFollowingName(vcl::TForm& form);

// Reads a form file for designing: its root class is made up when nobody
// registered it, and gets every method the file's events name. `unknown`,
// when given, is asked for a referenced component the text does not hold
// (vcl::TReadOptions::unknownComponent).
vcl::TComponent* ReadFormForDesign(const std::string& text,
                                   std::function<void(vcl::TObject&, const vcl::TPropInfo&, const std::string&)> unknown = {});

}  // namespace designer
