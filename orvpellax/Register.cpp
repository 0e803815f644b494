// The design-time registration of unit OrvPellax.
#include "orvpellax/Register.h"

#include "orvpellax/KorvelMediaPlayer.h"
#include "orvpellax/Published.h"
#include "platform/vcl/Palette.h"

namespace orvpellax {

void Register() {
    published::RegisterClasses();
    vcl::RegisterComponents<TKorvelMediaPlayer>("Tessaline");
}

}  // namespace orvpellax
