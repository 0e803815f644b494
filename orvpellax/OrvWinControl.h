// TOrvWinControl: the window control seen from outside, with its resize
// notification open to assignment.
//
// Here every control already carries OnResize as a public event, so this
// class adds nothing. The player never casts a container to it (that would
// view an object as a class it is not); it reaches the container's OnResize
// through TWinControl, which is where the event really lives.
#pragma once

#include <string>

#include "platform/vcl/Controls.h"

namespace orvpellax {

// A window control whose OnResize can be assigned from outside.
class TOrvWinControl : public vcl::TWinControl {
public:
    using vcl::TWinControl::TWinControl;
    std::string ClassName() const override { return "TOrvWinControl"; }

    using vcl::TControl::OnResize;
};

}  // namespace orvpellax
