// The design-time registration of unit OrvPellax.
#pragma once

namespace orvpellax {

// Puts TKorvelMediaPlayer on the palette page "Tessaline"; nothing else.
void Register();

}  // namespace orvpellax
