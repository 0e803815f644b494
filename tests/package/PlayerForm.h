// A form class for the stream tests of the components: published methods
// of every event type the two components publish.
#pragma once

#include <string>

#include "mplayer2/MPlayer2.h"
#include "platform/vcl/Forms.h"

namespace streamtest {

class TPlayerForm : public vcl::TForm {
public:
    using vcl::TForm::TForm;
    std::string ClassName() const override { return "TPlayerForm"; }

    void BarClick(vcl::TObject*, mplayer2::TMPBtnType button, bool& doDefault) {
        lastClicked = button;
        doDefault = false;
    }
    void BarPostClick(vcl::TObject*, mplayer2::TMPBtnType) {}
    void BarNotify(vcl::TObject*) {}
    void BarEnter(vcl::TObject*) {}
    void BarExit(vcl::TObject*) {}
    void BarContextPopup(vcl::TObject*, vcl::TPoint, bool&) {}
    void MediaSize(vcl::TObject*, std::int32_t, std::int32_t, std::int32_t, bool&) {}

    mplayer2::TMPBtnType lastClicked = mplayer2::btEject;
};

// Registers the components' published interfaces and TPlayerForm.
void RegisterStreamClasses();

}  // namespace streamtest
