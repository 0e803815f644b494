/*
 * Looks up a fixed list of class names and puts each one that is found and can be created on one
 * palette page, in list order.
 */
#include "apps/designer/Standard.h"

#include "platform/vcl/Palette.h"
#include "platform/vcl/TypeInfo.h"

namespace designer {

void RegisterStandardPage() {
    static bool done = false;
    if (done) return;
    // Set before the loop, so a name not found on this call isn't tried again.
    done = true;
    for (const char* name : {"TPanel", "TLabel", "TButton", "TCheckBox", "TEdit", "TListBox", "TTrackBar",
                             "TScrollBar", "TTimer", "TPopupMenu"})
        if (const vcl::TClassInfo* c = vcl::classes::Find(name); c && c->CanCreate())
            vcl::RegisterComponents("Standard", {c});
}

}  // namespace designer
