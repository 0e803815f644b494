// The package loader and the list of loaded modules.
#include "platform/vcl/Package.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/vcl/Palette.h"
#include "platform/vcl/TypeInfo.h"
#include "platform/win/Resource.h"

namespace vcl {
namespace {

using InitProc = void (*)();
using InfoProc = const TPackageInfoTable* (*)();

struct LoaderState {
    std::vector<TLibModule> modules;
    std::vector<std::string> languages{"ENU"};
};

LoaderState& State() {
    static LoaderState state;
    return state;
}

std::string DlError() {
    const char* e = dlerror();
    return e ? e : "unknown reason";
}

void* Symbol(void* handle, const char* name) {
    dlerror();
    return dlsym(handle, name);
}

// libFoo.so -> libFoo.<LANG> beside it, the first that exists and loads.
void FindResourceModule(TLibModule& m) {
    namespace fs = std::filesystem;
    fs::path base(m.fileName);
    if (base.extension() == ".so") base.replace_extension();
    for (const std::string& lang : State().languages) {
        fs::path candidate = base;
        candidate += "." + lang;
        std::error_code ec;
        if (!fs::is_regular_file(candidate, ec)) continue;
        void* h = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) continue;
        // The resource module's table registers itself when it loads, under
        // the module that holds it; any address inside the library (its
        // dynamic section) names that module.
        struct link_map* map = nullptr;
        if (dlinfo(h, RTLD_DI_LINKMAP, &map) != 0 || !map) {
            dlclose(h);
            continue;
        }
        m.resFileName = candidate.string();
        m.resHandle = h;
        m.resInstance = win::ModuleFromAddress(map->l_ld);
        return;
    }
}

bool IsLoadedPackageName(const std::string& name) {
    if (name == kClassLibraryPackage) return true;
    return std::any_of(State().modules.begin(), State().modules.end(),
                       [&](const TLibModule& m) { return m.info && m.info->name && name == m.info->name; });
}

}  // namespace

win::HINSTANCE LoadPackage(const std::string& fileName) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path = fs::absolute(fileName, ec);
    if (ec || !fs::is_regular_file(path, ec)) throw EPackageError("Package " + fileName + " does not exist");
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw EPackageError("Package " + fileName + " cannot be loaded: " + DlError());
    auto fail = [&](const std::string& why) {
        dlclose(handle);
        throw EPackageError("Package " + fileName + " " + why);
    };
    auto init = reinterpret_cast<InitProc>(Symbol(handle, "Initialize"));
    auto fini = reinterpret_cast<InitProc>(Symbol(handle, "Finalize"));
    auto info = reinterpret_cast<InfoProc>(Symbol(handle, "GetPackageInfoTable"));
    std::string missing;
    if (!init) missing += " Initialize";
    if (!fini) missing += " Finalize";
    if (!info) missing += " GetPackageInfoTable";
    if (!missing.empty()) fail("is not a package: it lacks the entry point(s)" + missing);

    const win::HINSTANCE instance = win::ModuleFromAddress(reinterpret_cast<void*>(info));
    if (FindLibModule(instance)) {
        // Loaded before: dlopen counted one more reference; give it back.
        dlclose(handle);
        return instance;
    }
    const TPackageInfoTable* table = info();
    if (!table || table->size != sizeof(TPackageInfoTable))
        fail("has a package information table of another layout");
    if (!table->name || !*table->name) fail("has no name in its package information table");
    for (std::uint32_t i = 0; i < table->requiredCount; ++i) {
        const char* req = table->required[i];
        if (req && !IsLoadedPackageName(req)) fail(std::string("requires the package ") + req + ", which is not loaded");
    }
    for (const TLibModule& m : State().modules)
        if (m.info && std::strcmp(m.info->name, table->name) == 0)
            fail(std::string("holds the package ") + table->name + ", which " + m.fileName + " has loaded already");

    TLibModule m;
    m.fileName = path.string();
    m.instance = instance;
    m.info = table;
    m.handle = handle;
    FindResourceModule(m);
    State().modules.push_back(m);
    try {
        init();
    } catch (const std::exception& e) {
        // Take back what Initialize may have registered.
        palette::RemoveModule(instance);
        classes::RemoveModule(instance);
        std::erase_if(State().modules, [&](const TLibModule& x) { return x.instance == instance; });
        if (m.resHandle) dlclose(m.resHandle);
        fail("failed to initialize: " + ExceptionText(e));
    }
    return instance;
}

void UnloadPackage(win::HINSTANCE module) {
    const TLibModule* found = FindLibModule(module);
    if (!found) throw EPackageError("UnloadPackage: the module is not a loaded package");
    const TLibModule m = *found;
    auto fini = reinterpret_cast<InitProc>(Symbol(m.handle, "Finalize"));
    std::string failure;
    try {
        if (fini) fini();
    } catch (const std::exception& e) {
        failure = ExceptionText(e);
    }
    // Nothing may keep code of the package once it is gone.
    palette::RemoveModule(module);
    classes::RemoveModule(module);
    std::erase_if(State().modules, [&](const TLibModule& x) { return x.instance == module; });
    if (m.resHandle) dlclose(m.resHandle);
    dlclose(m.handle);
    if (!failure.empty()) throw EPackageError("Package " + m.fileName + " failed to finalize: " + failure);
}

void RegisterPackage(win::HINSTANCE module) {
    const TPackageInfoTable& info = GetPackageInfo(module);
    for (std::uint32_t i = 0; i < info.unitCount; ++i)
        if (info.units[i].registerProc) info.units[i].registerProc();
}

const std::vector<TLibModule>& LibModules() { return State().modules; }

const TLibModule* FindLibModule(win::HINSTANCE module) {
    for (const TLibModule& m : State().modules)
        if (m.instance == module) return &m;
    return nullptr;
}

win::HINSTANCE FindResourceHInstance(win::HINSTANCE module) {
    const TLibModule* m = FindLibModule(module);
    return m && m->resInstance ? m->resInstance : module;
}

const TPackageInfoTable& GetPackageInfo(win::HINSTANCE module) {
    const TLibModule* m = FindLibModule(module);
    if (!m) throw EPackageError("The module is not a loaded package");
    return *m->info;
}

std::string VersionString(const TPackageVersionInfo& info, const std::string& key) {
    for (std::uint32_t i = 0; i < info.stringCount; ++i)
        if (info.strings[i].key && key == info.strings[i].key) return info.strings[i].value ? info.strings[i].value : "";
    return {};
}

void SetResourceLanguages(std::vector<std::string> languages) { State().languages = std::move(languages); }

const std::vector<std::string>& ResourceLanguages() { return State().languages; }

}  // namespace vcl
