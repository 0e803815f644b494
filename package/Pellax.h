// The package unit Pellax: the package's identity, and what a program that
// links the package calls before it streams the components.
//
// The package's entry points for the package loader (Initialize, Finalize
// and GetPackageInfoTable, with C linkage, see platform/vcl/Package.h) are
// the module's own and are not declared here: a program that has functions
// of those names keeps them, and the package keeps its own.
#pragma once

#include "platform/vcl/Package.h"

namespace pellax {

// Registers the components' published interfaces and the package's
// resources with the class library, as the loader's call of the package's
// Initialize does. Call it before the first form that names a component
// is read; a second call registers nothing twice.
void InitializePackage();

// The identity: name, description, required package, units, version.
const vcl::TPackageInfoTable* PackageInfoTable();

}  // namespace pellax
