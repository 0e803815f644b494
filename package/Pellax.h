// The package unit Pellax: the package's identity and its entry points.
// A program that loads the package finds these through the package
// loader; a program that links the package calls Initialize itself before
// it streams the components.
#pragma once

#include "platform/vcl/Package.h"

extern "C" {
// Registers the components' published interfaces.
void Initialize();
// Nothing of its own to undo: the loader forgets the package's classes.
void Finalize();
// The identity: name, description, required package, units, version.
const vcl::TPackageInfoTable* GetPackageInfoTable();
}
