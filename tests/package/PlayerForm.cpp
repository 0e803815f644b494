// Registration of the stream tests' form class.
#include "PlayerForm.h"

#include "mplayer2/Published.h"
#include "orvpellax/Published.h"
#include "platform/vcl/TypeInfo.h"

namespace streamtest {

// Registers the published interfaces, then TPlayerForm unless the class is already found, so
// repeated calls from test set-up do not register it twice. The method names are what form text
// such as OnClick = BarClick refers to.
void RegisterStreamClasses() {
    orvpellax::published::RegisterClasses();
    if (vcl::classes::Find("TPlayerForm")) return;
    vcl::RegisterClass<TPlayerForm, vcl::TForm>("TPlayerForm")
        .Method("BarClick", &TPlayerForm::BarClick)
        .Method("BarPostClick", &TPlayerForm::BarPostClick)
        .Method("BarNotify", &TPlayerForm::BarNotify)
        .Method("BarEnter", &TPlayerForm::BarEnter)
        .Method("BarExit", &TPlayerForm::BarExit)
        .Method("BarContextPopup", &TPlayerForm::BarContextPopup)
        .Method("MediaSize", &TPlayerForm::MediaSize);
}

}  // namespace streamtest
