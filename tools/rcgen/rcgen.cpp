// rcgen: the resource compiler of the build. It reads resource files and
// writes one C++ source that holds their bytes and registers them as the
// resource table of whichever module the source is linked into.
//
//   rcgen --module <ident> --output <file.cpp> NAME=TYPE:path ...
//
// TYPE is BITMAP, ICON or RCDATA. Bitmap resources hold a DIB without its
// file header, so the 14-byte header of a .bmp file is checked and dropped.
// The source also defines `void PellaxResources_<ident>()`, an empty
// function that the owning library calls once: the reference keeps the
// object (and with it the static table) when the library is linked statically.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Resource {
    std::string name;  // upper case
    std::string typeConstant;
    std::string path;
    std::vector<unsigned char> bytes;
};

[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

bool IsIdentifier(const std::string& s, bool allowLeadingDigit) {
    if (s.empty()) return false;
    if (!allowLeadingDigit && std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool EndsWithBmp(const std::string& path) {
    return path.size() >= 4 && Upper(path.substr(path.size() - 4)) == ".BMP";
}

std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot open " + path);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) Fail("cannot read " + path);
    return bytes;
}

std::uint32_t U32(const std::vector<unsigned char>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// The DIB inside a .bmp file. Dropping the file header is only right when
// the bits follow the palette directly, so a gap is refused rather than
// producing a resource whose bits are misplaced.
std::vector<unsigned char> StripBmpFileHeader(const std::vector<unsigned char>& file, const std::string& path) {
    constexpr std::size_t kFileHeader = 14;
    if (file.size() < kFileHeader + 4 || file[0] != 'B' || file[1] != 'M') Fail(path + ": not a BMP file");
    const std::uint32_t bitsOffset = U32(file, 10);
    const std::uint32_t infoSize = U32(file, kFileHeader);
    if (infoSize == 40) {
        if (file.size() < kFileHeader + 40) Fail(path + ": truncated info header");
        const unsigned bitCount = static_cast<unsigned>(file[kFileHeader + 14]) | (file[kFileHeader + 15] << 8);
        std::uint64_t colours = U32(file, kFileHeader + 32);
        if (colours == 0 && bitCount <= 8) colours = 1ull << bitCount;
        const std::uint64_t expected = kFileHeader + 40 + colours * 4;
        if (bitsOffset != expected) Fail(path + ": the bits do not follow the palette");
    }
    if (bitsOffset > file.size()) Fail(path + ": bits offset beyond the end of the file");
    return std::vector<unsigned char>(file.begin() + kFileHeader, file.end());
}

Resource ParseResource(const std::string& arg) {
    const std::size_t eq = arg.find('=');
    const std::size_t colon = eq == std::string::npos ? std::string::npos : arg.find(':', eq + 1);
    if (eq == std::string::npos || colon == std::string::npos) Fail("expected NAME=TYPE:path, got " + arg);
    Resource r;
    r.name = Upper(arg.substr(0, eq));
    const std::string type = Upper(arg.substr(eq + 1, colon - eq - 1));
    r.path = arg.substr(colon + 1);
    if (!IsIdentifier(r.name, true)) Fail("bad resource name in " + arg);
    if (r.path.empty()) Fail("no file in " + arg);
    if (type == "BITMAP") {
        r.typeConstant = "win::RT_BITMAP";
    } else if (type == "ICON") {
        r.typeConstant = "win::RT_ICON";
    } else if (type == "RCDATA") {
        r.typeConstant = "win::RT_RCDATA";
    } else {
        Fail("unknown resource type " + type + " (BITMAP, ICON or RCDATA)");
    }
    const std::vector<unsigned char> file = ReadFile(r.path);
    r.bytes = (type == "BITMAP" && EndsWithBmp(r.path)) ? StripBmpFileHeader(file, r.path) : file;
    return r;
}

std::string Generate(const std::string& module, const std::vector<Resource>& resources) {
    std::ostringstream out;
    out << "// Resource table of module " << module << ", written by rcgen. Do not edit.\n"
        << "#include \"platform/win/Resource.h\"\n\n"
        << "namespace {\n\n";
    char hex[8];
    for (std::size_t i = 0; i < resources.size(); ++i) {
        const Resource& r = resources[i];
        out << "// " << r.name << " from " << r.path << "\n";
        // A zero-length array is not C++; an empty resource keeps one unused byte.
        out << "alignas(4) const unsigned char kData" << i << "[] = {";
        if (r.bytes.empty()) out << "0";
        for (std::size_t j = 0; j < r.bytes.size(); ++j) {
            if (j % 16 == 0) out << "\n    ";
            std::snprintf(hex, sizeof hex, "0x%02x,", r.bytes[j]);
            out << hex;
        }
        out << "\n};\n\n";
    }
    out << "const win::ResourceEntry kEntries[] = {\n";
    for (std::size_t i = 0; i < resources.size(); ++i) {
        const Resource& r = resources[i];
        out << "    {\"" << r.name << "\", " << r.typeConstant << ", kData" << i << ", " << r.bytes.size() << "},\n";
    }
    out << "};\n\n"
        << "const win::ModuleResourceTable kTable(kEntries, sizeof kEntries / sizeof kEntries[0]);\n\n"
        << "}  // namespace\n\n"
        << "void PellaxResources_" << module << "();\n"
        << "void PellaxResources_" << module << "() {}\n";
    return out.str();
}

void WriteAtomically(const std::string& path, const std::string& text) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) Fail("cannot create " + temp);
        out << text;
        out.close();
        if (!out) {
            std::remove(temp.c_str());
            Fail("cannot write " + temp);
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        Fail("cannot rename " + temp + " to " + path);
    }
}

int Run(int argc, char** argv) {
    std::string module;
    std::string output;
    std::vector<Resource> resources;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--module" && i + 1 < argc) {
            module = argv[++i];
        } else if (arg == "--output" && i + 1 < argc) {
            output = argv[++i];
        } else {
            resources.push_back(ParseResource(arg));
        }
    }
    if (!IsIdentifier(module, false)) Fail("--module needs a C++ identifier");
    if (output.empty()) Fail("--output is missing");
    if (resources.empty()) Fail("no resources given");
    for (std::size_t i = 0; i < resources.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (resources[i].name == resources[j].name && resources[i].typeConstant == resources[j].typeConstant)
                Fail("resource " + resources[i].name + " given twice");
        }
    }
    WriteAtomically(output, Generate(module, resources));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rcgen: %s\n", e.what());
        return 1;
    }
}
