// Module resources: the registry of the resource tables that generated
// sources register, lookup by module, name and type, and bitmap loading.
#include "platform/win/Resource.h"

#include <dlfcn.h>

#include <mutex>
#include <vector>

namespace win {

namespace {

struct RegisteredTable {
    const ModuleResourceTable* owner;
    HINSTANCE module;
    const ResourceEntry* entries;
    std::size_t count;
};

struct Registry {
    std::mutex lock;
    std::vector<RegisteredTable> tables;  // in registration order; guarded by lock
};

// Built on first use: the generated tables are static objects of other
// translation units and may register before anything else here runs. Being
// constructed first, the registry is also destroyed after every table.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(const char* stored, const std::string& wanted) {
    std::size_t i = 0;
    for (; stored[i] != '\0'; ++i) {
        if (i >= wanted.size() || UpperAscii(stored[i]) != UpperAscii(wanted[i])) return false;
    }
    return i == wanted.size();
}

}  // namespace

HINSTANCE ModuleFromAddress(const void* address) {
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0) return nullptr;
    return info.dli_fbase;
}

ModuleResourceTable::ModuleResourceTable(const ResourceEntry* entries, std::size_t count)
    : module_(ModuleFromAddress(entries)), entries_(entries), count_(count) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    registry.tables.push_back(RegisteredTable{this, module_, entries_, count_});
}

ModuleResourceTable::~ModuleResourceTable() {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    std::erase_if(registry.tables, [this](const RegisteredTable& t) { return t.owner == this; });
}

std::span<const unsigned char> FindResourceData(HINSTANCE module, const std::string& name, int type) {
    if (module == nullptr) return {};
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    for (const RegisteredTable& table : registry.tables) {
        if (table.module != module) continue;
        for (std::size_t i = 0; i < table.count; ++i) {
            const ResourceEntry& e = table.entries[i];
            if (e.type == type && e.name != nullptr && SameName(e.name, name)) return {e.data, e.size};
        }
    }
    return {};
}

HBITMAP LoadBitmapA(HINSTANCE module, const char* name) {
    if (name == nullptr) return nullptr;
    const std::span<const unsigned char> data = FindResourceData(module, name, RT_BITMAP);
    if (data.empty()) return nullptr;
    return DecodeDib(data);
}

}  // namespace win
