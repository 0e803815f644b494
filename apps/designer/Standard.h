// The class library's own controls on the palette page "Standard".
#pragma once

namespace designer {

// Puts the class library's standard components on the page "Standard"
// (those of them that are registered); once.
void RegisterStandardPage();

}  // namespace designer
