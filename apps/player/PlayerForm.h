// The player's form: a container panel for the video with the fitted
// player's bar below it, laid out by the form file shipped with the app.
#pragma once

#include <functional>
#include <string>

#include "orvpellax/OrvPellax.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

namespace player {

class TPlayerForm : public vcl::TForm {
public:
    using vcl::TForm::TForm;
    std::string ClassName() const override { return "TPlayerForm"; }

    orvpellax::TKorvelMediaPlayer* Player() const;
    vcl::TPanel* Screen() const;

    // Bound to the player's OnNotify by the form file. It reports the
    // notice and then re-arms the one-shot notify option, as the player's
    // own handler would have done.
    void PlayerNotify(vcl::TObject* sender);

    std::function<void(mplayer2::TMPNotifyValues)> Notified;
};

// Registers the form class with the class registry (once).
void RegisterPlayerForm();

// Builds the form from the form file embedded in the program.
TPlayerForm* CreatePlayerForm();

}  // namespace player
