// The form writer: a root component (a form) and the components it owns,
// as a text form file:
//
//   object Form1: TMainForm
//     Left = 10
//     Caption = 'Player'
//     object Panel1: TPanel
//       Align = alClient
//       OnClick = PanelClick
//     end
//   end
//
// A property is written when its stored test allows and its value is not
// its default (strings when not empty, references when assigned). An
// event is written only when it is bound to a published method of the
// root; handlers that components install on themselves or on each other
// stay out of the file.
#pragma once

#include <string>

#include "platform/vcl/Forward.h"

namespace vcl {

// Raises vcl::Exception for a class that is not registered or a reference
// to a component outside the form.
std::string WriteFormText(TComponent& root);

}  // namespace vcl
