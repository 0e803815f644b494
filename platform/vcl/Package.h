// Packages: shared libraries of components that a program loads at run
// time (a designer, a program with plug-ins), and the list of loaded
// modules.
//
// A package exports three functions with C linkage:
//   void Initialize();                                  after loading
//   void Finalize();                                    before unloading
//   const vcl::TPackageInfoTable* GetPackageInfoTable(); its identity
// The loader keeps each loaded package in the module list with its
// resource module: a shared library beside the package named after it
// with a language suffix (libFoo.so -> libFoo.ENU), when there is one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/Exception.h"
#include "platform/win/Types.h"

namespace vcl {

// One key of the string part of a version resource.
struct TVersionString {
    const char* key;
    const char* value;
};

struct TPackageVersionInfo {
    // The fixed part: major, minor, release, build.
    std::uint16_t fileVersion[4];
    std::uint16_t productVersion[4];
    // The string part's language and code page, and its strings.
    std::uint16_t language;
    std::uint16_t codePage;
    const TVersionString* strings;
    std::uint32_t stringCount;
};

// A unit of a package and its design-time registration procedure (null
// when the unit registers nothing).
struct TPackageUnit {
    const char* name;
    void (*registerProc)();
};

inline constexpr std::uint32_t pfDesignOnly = 1;
inline constexpr std::uint32_t pfRunOnly = 2;

// What GetPackageInfoTable returns. `size` is sizeof(TPackageInfoTable)
// as the package was built, so a package of another layout is refused.
struct TPackageInfoTable {
    std::uint32_t size;
    const char* name;
    const char* description;
    std::uint32_t flags;
    const char* const* required;  // names of the packages it needs
    std::uint32_t requiredCount;
    const TPackageUnit* units;
    std::uint32_t unitCount;
    const TPackageVersionInfo* version;  // may be null
};

// The name under which the class library itself satisfies a package's
// `required` list.
inline constexpr const char* kClassLibraryPackage = "vcl";

class EPackageError : public Exception {
public:
    using Exception::Exception;
};

// A module in the list of loaded modules.
struct TLibModule {
    std::string fileName;
    win::HINSTANCE instance = nullptr;     // the package's own module
    std::string resFileName;               // empty without a resource module
    win::HINSTANCE resInstance = nullptr;  // the resource module, or null
    const TPackageInfoTable* info = nullptr;
    void* handle = nullptr;                // dlopen handles
    void* resHandle = nullptr;
};

// Loads a package, checks its entry points, identity and required
// packages, enters it in the module list and calls its Initialize.
// Raises EPackageError with the reason; nothing stays loaded then.
win::HINSTANCE LoadPackage(const std::string& fileName);
// Calls Finalize, forgets the package's classes and palette entries,
// takes it off the module list, frees its resource module and unloads it.
void UnloadPackage(win::HINSTANCE module);
// Calls the registration procedures of the package's units (what a
// designer does when it installs a package).
void RegisterPackage(win::HINSTANCE module);

// The loaded packages, in loading order.
const std::vector<TLibModule>& LibModules();
// The loaded package that holds `module`, or null.
const TLibModule* FindLibModule(win::HINSTANCE module);
// The module that holds the language resources of `module`: its resource
// module if it has one, else the module itself.
win::HINSTANCE FindResourceHInstance(win::HINSTANCE module);
// The identity of a loaded package; raises EPackageError when `module` is
// not one.
const TPackageInfoTable& GetPackageInfo(win::HINSTANCE module);
// The value of a string of the version resource, or empty.
std::string VersionString(const TPackageVersionInfo& info, const std::string& key);

// The language suffixes tried for resource modules, in order. The default
// is {"ENU"}.
void SetResourceLanguages(std::vector<std::string> languages);
const std::vector<std::string>& ResourceLanguages();

}  // namespace vcl
