// Libraries that are not loadable packages: one without the entry points,
// one that requires a package nobody loaded.
#ifdef BROKEN_NO_ENTRY_POINTS

extern "C" int NotAPackage() { return 1; }

#else

#include "platform/vcl/Package.h"

namespace {
const char* const kRequired[] = {vcl::kClassLibraryPackage, "NoSuchPackage"};
const vcl::TPackageInfoTable kTable{sizeof(vcl::TPackageInfoTable), "Orphan", "", 0, kRequired, 2, nullptr, 0,
                                    nullptr};
}  // namespace

extern "C" {
void Initialize() {}
void Finalize() {}
const vcl::TPackageInfoTable* GetPackageInfoTable() { return &kTable; }
}

#endif
