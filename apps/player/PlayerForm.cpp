// The player's form class and its form file.
#include "apps/player/PlayerForm.h"

#include <span>

#include "package/Pellax.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/TypeInfo.h"
#include "platform/win/Resource.h"

void PellaxResources_player();

namespace player {

orvpellax::TKorvelMediaPlayer* TPlayerForm::Player() const {
    return dynamic_cast<orvpellax::TKorvelMediaPlayer*>(FindComponent("Player"));
}

vcl::TPanel* TPlayerForm::Screen() const { return dynamic_cast<vcl::TPanel*>(FindComponent("Screen")); }

void TPlayerForm::PlayerNotify(vcl::TObject*) {
    auto* p = Player();
    if (!p) return;
    if (Notified) Notified(p->GetNotifyValue());
    p->SetNotify(true);
}

void RegisterPlayerForm() {
    Initialize();  // the package's classes
    if (vcl::classes::Find("TPlayerForm")) return;
    vcl::RegisterClass<TPlayerForm, vcl::TForm>("TPlayerForm").Method("PlayerNotify", &TPlayerForm::PlayerNotify);
}

TPlayerForm* CreatePlayerForm() {
    PellaxResources_player();
    static const char anchor = 0;
    auto bytes = win::FindResourceData(win::ModuleFromAddress(&anchor), "PLAYERFORM", win::RT_RCDATA);
    if (bytes.empty()) throw vcl::Exception("The player's form file is missing from the program");
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    vcl::TComponent* root = vcl::ReadFormText(text);
    auto* form = dynamic_cast<TPlayerForm*>(root);
    if (!form || !form->Player() || !form->Screen()) {
        delete root;
        throw vcl::Exception("The player's form file does not describe the player's form");
    }
    return form;
}

}  // namespace player
