// The package Pellax: units Pellax, OrvPellax and MPlayer2, requiring the
// class library, for design time and run time alike.
#include "package/Pellax.h"

#include "package/Version.h"

#include "orvpellax/Published.h"
#include "orvpellax/Register.h"

// The anchor of the package's resource table (generated at build time):
// the palette bitmap and the icon. The glyphs come with unit MPlayer2.
void PellaxResources_package();

namespace {

const vcl::TVersionString kVersionStrings[] = {
    {"CompanyName", ""},      {"FileDescription", ""}, {"FileVersion", ""},      {"InternalName", ""},
    {"LegalCopyright", ""},   {"LegalTrademarks", ""}, {"OriginalFilename", ""}, {"ProductName", ""},
    {"ProductVersion", "1.0.0.0"}, {"Comments", ""},
};

const vcl::TPackageVersionInfo kVersion{
    {PELLAX_VERSION_MAJOR, PELLAX_VERSION_MINOR, PELLAX_VERSION_PATCH, 0},
    {PELLAX_VERSION_MAJOR, PELLAX_VERSION_MINOR, PELLAX_VERSION_PATCH, 0},
    0x0409,  // US English
    1252,
    kVersionStrings,
    sizeof(kVersionStrings) / sizeof(kVersionStrings[0]),
};

const vcl::TPackageUnit kUnits[] = {
    {"Pellax", nullptr},
    {"OrvPellax", &orvpellax::Register},
    {"MPlayer2", nullptr},
};

const char* const kRequired[] = {vcl::kClassLibraryPackage};

const vcl::TPackageInfoTable kInfo{
    sizeof(vcl::TPackageInfoTable),
    "Pellax",
    "Tessaline components",
    0,  // neither design-only nor run-only
    kRequired,
    1,
    kUnits,
    sizeof(kUnits) / sizeof(kUnits[0]),
    &kVersion,
};

}  // namespace

namespace pellax {

void InitializePackage() {
    PellaxResources_package();
    orvpellax::published::RegisterClasses();
}

const vcl::TPackageInfoTable* PackageInfoTable() { return &kInfo; }

}  // namespace pellax

// The entry points the package loader looks up by name. They are declared
// here only: the module exports them, the package's headers do not offer
// them to programs. The package is linked with -Bsymbolic-functions, so
// these bind to the package's own code whatever a program defines.
extern "C" {
__attribute__((visibility("default"))) void Initialize();
__attribute__((visibility("default"))) void Finalize();
__attribute__((visibility("default"))) const vcl::TPackageInfoTable* GetPackageInfoTable();

void Initialize() { pellax::InitializePackage(); }

// Nothing of its own to undo: the loader forgets the package's classes.
void Finalize() {}

const vcl::TPackageInfoTable* GetPackageInfoTable() { return pellax::PackageInfoTable(); }
}
