// Module resources: every module carries a table of named resources that the
// build generates from files (see cmake/PellaxResources.cmake), and code
// looks them up by the module it lives in.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "platform/win/Types.h"

namespace win {

inline constexpr int RT_BITMAP = 2;
inline constexpr int RT_ICON = 3;
inline constexpr int RT_RCDATA = 10;
inline constexpr int RT_GROUP_ICON = 14;
inline constexpr int RT_VERSION = 16;

struct ResourceEntry {
    const char* name;  // upper-case resource name
    int type;          // RT_...
    const unsigned char* data;
    std::size_t size;
};

// The module that holds the given address (of a function or a variable).
HINSTANCE ModuleFromAddress(const void* address);

// Registers a module's table for as long as the object lives. The generated
// resource source of a module holds one of these as a static object.
class ModuleResourceTable {
public:
    ModuleResourceTable(const ResourceEntry* entries, std::size_t count);
    ~ModuleResourceTable();
    ModuleResourceTable(const ModuleResourceTable&) = delete;
    ModuleResourceTable& operator=(const ModuleResourceTable&) = delete;

    HINSTANCE Module() const { return module_; }

private:
    HINSTANCE module_;
    const ResourceEntry* entries_;
    std::size_t count_;
};

// The bytes of a resource; empty when the module has no resource of that
// name and type. Names compare without regard to case.
std::span<const unsigned char> FindResourceData(HINSTANCE module, const std::string& name, int type);

// Decodes an uncompressed device-independent bitmap as bitmap resources
// hold it (a 40-byte info header, the palette, the bits; no file header).
// 1, 4, 8 and 24 bits per pixel, bottom-up or top-down. Anything corrupt,
// truncated or unsupported gives the null handle.
HBITMAP DecodeDib(std::span<const unsigned char> data);

// Loads and decodes the RT_BITMAP resource `name` of `module`; null when
// missing or undecodable.
HBITMAP LoadBitmapA(HINSTANCE module, const char* name);

}  // namespace win
