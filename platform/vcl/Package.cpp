// The package loader and the list of loaded modules.
#include "platform/vcl/Package.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/vcl/Palette.h"
#include "platform/vcl/TypeInfo.h"
#include "platform/win/Resource.h"

namespace vcl {
namespace {

using InitProc = void (*)();
using InfoProc = const TPackageInfoTable* (*)();

// Shared by every function here: `modules` holds the loaded packages in loading order, and
// `languages` the suffixes tried for resource modules. LoadPackage is the one place that adds a
// module, after checking its table and name, so each entry has a non-null `info`.
struct LoaderState {
    std::vector<TLibModule> modules;
    std::vector<std::string> languages{"ENU"};
};

// Built on the first call, so the state is ready even when code running during static
// initialization asks for it.
LoaderState& State() {
    static LoaderState state;
    return state;
}

// dlerror returns null when no error is pending, and reading it clears it, so call this once,
// directly after the failure.
std::string DlError() {
    const char* e = dlerror();
    return e ? e : "unknown reason";
}

void* Symbol(void* handle, const char* name) {
    dlerror();
    return dlsym(handle, name);
}

#if defined(__x86_64__)
constexpr unsigned kOwnMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kOwnMachine = EM_AARCH64;
#else
#error "the machine of this system's shared libraries is not known here"
#endif

// Reads exactly `size` bytes at `offset`, or says why not.
bool ReadAt(int fd, void* out, std::size_t size, off_t offset) {
    auto* p = static_cast<char*>(out);
    while (size > 0) {
        const ssize_t n = pread(fd, p, size, offset);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

// The loader maps a shared library's segments straight from the file: a
// segment that reaches past the end of a truncated file is a SIGBUS at the
// first touch, inside dlopen itself. So the file's ELF header, program
// headers and section header table are checked against its real size
// first. Returns the reason a file cannot be loaded, or nothing.
std::optional<std::string> CheckSharedObject(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return "cannot be opened: " + std::string(std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::string("is not a regular file");
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    Elf64_Ehdr eh{};
    if (fileSize < sizeof eh || !ReadAt(fd, &eh, sizeof eh, 0))
        return "is not a shared library: " + std::to_string(fileSize) + " bytes are too few for an ELF header";
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0) return std::string("is not a shared library (no ELF header)");
    if (eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_machine != kOwnMachine ||
        eh.e_ident[EI_VERSION] != EV_CURRENT)
        return std::string("is a shared library for another machine");
    if (eh.e_type != ET_DYN) return std::string("is an ELF file but no shared library");
    if (eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum == 0 || eh.e_phnum == PN_XNUM)
        return std::string("is damaged: its program headers are malformed");
    const std::string truncated = "is damaged or truncated: its " + std::to_string(fileSize) + " bytes end before ";
    auto within = [&](std::uint64_t offset, std::uint64_t length) {
        return offset <= fileSize && length <= fileSize - offset;
    };
    const std::uint64_t phBytes = std::uint64_t{eh.e_phnum} * sizeof(Elf64_Phdr);
    if (!within(eh.e_phoff, phBytes)) return truncated + "its program headers";
    if (eh.e_shnum != 0 && (eh.e_shentsize != sizeof(Elf64_Shdr) ||
                            !within(eh.e_shoff, std::uint64_t{eh.e_shnum} * sizeof(Elf64_Shdr))))
        return truncated + "its section headers";
    std::vector<Elf64_Phdr> ph(eh.e_phnum);
    if (!ReadAt(fd, ph.data(), phBytes, static_cast<off_t>(eh.e_phoff))) return truncated + "its program headers";
    bool loadable = false;
    for (const Elf64_Phdr& h : ph) {
        if (h.p_type != PT_LOAD && h.p_type != PT_DYNAMIC) continue;
        if (!within(h.p_offset, h.p_filesz)) return truncated + "the end of a segment";
        if (h.p_type == PT_LOAD) {
            loadable = true;
            if (h.p_filesz > h.p_memsz) return std::string("is damaged: a segment is larger in the file than in memory");
        }
    }
    if (!loadable) return std::string("is damaged: it has no loadable segment");
    return std::nullopt;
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
        if (!fs::is_regular_file(candidate, ec) || CheckSharedObject(candidate.string())) continue;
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

// The class library counts as loaded although it has no entry in the module list.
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
    if (auto why = CheckSharedObject(path.string())) throw EPackageError("Package " + fileName + " " + *why);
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

// LoadPackage does not call this; whoever installs the package does so afterwards. Units run in
// table order, and those with a null procedure are skipped.
void RegisterPackage(win::HINSTANCE module) {
    const TPackageInfoTable& info = GetPackageInfo(module);
    for (std::uint32_t i = 0; i < info.unitCount; ++i)
        if (info.units[i].registerProc) info.units[i].registerProc();
}

const std::vector<TLibModule>& LibModules() { return State().modules; }

// The pointer leads into the module vector, so it holds only until the next package is loaded or
// unloaded.
const TLibModule* FindLibModule(win::HINSTANCE module) {
    for (const TLibModule& m : State().modules)
        if (m.instance == module) return &m;
    return nullptr;
}

// Falls back to `module` itself, also when it is not a loaded package, so the result can be used
// for a resource lookup either way.
win::HINSTANCE FindResourceHInstance(win::HINSTANCE module) {
    const TLibModule* m = FindLibModule(module);
    return m && m->resInstance ? m->resInstance : module;
}

const TPackageInfoTable& GetPackageInfo(win::HINSTANCE module) {
    const TLibModule* m = FindLibModule(module);
    if (!m) throw EPackageError("The module is not a loaded package");
    return *m->info;
}

// The key must match exactly, case included, and the first match wins. A null value and an absent
// key both give an empty string.
std::string VersionString(const TPackageVersionInfo& info, const std::string& key) {
    for (std::uint32_t i = 0; i < info.stringCount; ++i)
        if (info.strings[i].key && key == info.strings[i].key) return info.strings[i].value ? info.strings[i].value : "";
    return {};
}

// Affects only packages loaded afterwards; those already listed keep the resource module they
// have. With an empty list none is looked for.
void SetResourceLanguages(std::vector<std::string> languages) { State().languages = std::move(languages); }

const std::vector<std::string>& ResourceLanguages() { return State().languages; }

}  // namespace vcl
