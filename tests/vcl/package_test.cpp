// The package loader, the module list with resource modules, and the
// palette, on small test packages that this program does not link.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/vcl/Controls.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/FormWriter.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Package.h"
#include "platform/vcl/Palette.h"
#include "platform/win/Resource.h"

using namespace vcl;

namespace {

// Copies the raw bytes, so a trailing newline stays in the text. An empty range gives an empty
// string, which is how the test below sees that a module has no such resource.
std::string ResourceText(win::HINSTANCE module, const char* name) {
    auto data = win::FindResourceData(module, name, win::RT_RCDATA);
    return std::string(data.begin(), data.end());
}

// The module list and the palette outlive a single test, and the other tests in this file also
// expect them to be empty, so this one has to end with everything unloaded.
TEST(Package, LoadRegisterUseAndUnload) {
    ASSERT_TRUE(LibModules().empty());
    const win::HINSTANCE pkg = LoadPackage(VCL_TEST_PACKAGE);
    ASSERT_NE(pkg, nullptr);
    // Loading again gives the same module and no second entry.
    EXPECT_EQ(LoadPackage(VCL_TEST_PACKAGE), pkg);
    // Fatal on failure, because front() below needs an entry.
    ASSERT_EQ(LibModules().size(), 1u);

    // Identity.
    const TPackageInfoTable& info = GetPackageInfo(pkg);
    EXPECT_STREQ(info.name, "TestPackage");
    EXPECT_STREQ(info.description, "Loader test package");
    ASSERT_NE(info.version, nullptr);
    EXPECT_EQ(info.version->fileVersion[3], 7);
    EXPECT_EQ(info.version->language, 0x0409);
    EXPECT_EQ(VersionString(*info.version, "ProductVersion"), "0.9");
    EXPECT_EQ(VersionString(*info.version, "FileDescription"), "");

    // The language resource module beside it.
    const TLibModule& m = LibModules().front();
    EXPECT_EQ(m.instance, pkg);
    EXPECT_NE(m.resFileName.find("libvcl_test_package.ENU"), std::string::npos) << m.resFileName;
    const win::HINSTANCE res = FindResourceHInstance(pkg);
    // The same name is looked up in both modules: only the one found here has the text, so it
    // cannot have come from the package itself.
    EXPECT_NE(res, pkg);
    EXPECT_EQ(ResourceText(res, "GREETING"), "Hello from the resource module\n");
    EXPECT_EQ(ResourceText(pkg, "GREETING"), "");

    // Its classes stream while it is loaded; the palette fills on Register.
    EXPECT_TRUE(palette::Entries("Testing").empty());
    RegisterPackage(pkg);
    ASSERT_EQ(palette::Pages(), std::vector<std::string>{"Testing"});
    const TPaletteEntry* entry = palette::Find("TTestWidget");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->componentClass->Module(), pkg);
    win::HBITMAP bitmap = palette::Bitmap(*entry);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Width(), 24);
    EXPECT_EQ(bitmap->Height(), 24);

    auto* form = new TForm(nullptr);
    form->SetName("F");
    // The form is the widget's owner, so deleting the form frees the widget too. The parent is set
    // separately and is what makes the widget a control on the form.
    TComponent* widget = palette::Create(*entry, form);
    widget->SetName("W");
    static_cast<TControl*>(widget)->SetParent(form);
    EXPECT_EQ(widget->ClassName(), "TTestWidget");
    const std::string text = WriteFormText(*form);
    EXPECT_NE(text.find("object W: TTestWidget"), std::string::npos) << text;
    // The widget's class comes from the package, so its instances must be gone before the package
    // is unloaded. The same holds for the form read back below.
    delete form;
    TComponent* read = ReadFormText(
        "object F: TForm\n  object W: TTestWidget\n    Level = 9\n  end\nend\n");
    // The widget's class is not linked here, so Level is read by name through the class's property
    // table rather than by a getter.
    EXPECT_EQ(classes::Of(*read->FindComponent("W"))->FindProperty("Level")->getOrdinal(*read->FindComponent("W")), 9);
    delete read;

    // From here on pkg is only a stale value, used once more to see it refused.
    UnloadPackage(pkg);
    EXPECT_TRUE(LibModules().empty());
    EXPECT_TRUE(palette::Pages().empty());
    EXPECT_EQ(classes::Find("TTestWidget"), nullptr);
    // The read throws before delete runs; the delete only frees the form should the read succeed
    // after all.
    EXPECT_THROW(delete ReadFormText("object F: TForm\n  object W: TTestWidget\n  end\nend\n"), EReadError);
    EXPECT_THROW(GetPackageInfo(pkg), EPackageError);
}

// The first `keep` bytes of `from`, written to a new file in `dir`.
std::string CutCopy(const std::filesystem::path& dir, const std::string& from, std::size_t keep, const char* name) {
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Without the minimum, a keep beyond the end would pad the copy with zero bytes. A keep of 0
    // gives an empty file.
    bytes.resize(std::min(keep, bytes.size()));
    const std::filesystem::path to = dir / name;
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the path is handed to the loader.
    std::ofstream(to, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return to.string();
}

TEST(Package, LoadFailuresSayWhy) {
    // The process id keeps test runs at the same time out of each other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pellax-package-test-" + std::to_string(getpid()));
    // Must come before the table of cases, whose initializers already write their copies here.
    std::filesystem::create_directories(dir);
    // The cuts are taken from the real size: for 16000 bytes they would keep 4000, 8000 and 15999.
    // The 40-byte copy is shorter than even the 52-byte header of a 32-bit ELF file.
    const std::size_t size = std::filesystem::file_size(VCL_TEST_PACKAGE);
    struct Case {
        std::string file;
        const char* says;
    } cases[] = {
        {"/nonexistent/libnothing.so", "does not exist"},
        {VCL_NOT_A_PACKAGE, "lacks the entry point(s) Initialize Finalize GetPackageInfoTable"},
        {VCL_ORPHAN_PACKAGE, "requires the package NoSuchPackage"},
        // Truncated copies of a good package: the loader would map their
        // segments past the end of the file and die of SIGBUS.
        {CutCopy(dir, VCL_TEST_PACKAGE, 0, "libempty.so"), "too few for an ELF header"},
        {CutCopy(dir, VCL_TEST_PACKAGE, 40, "libheader.so"), "too few for an ELF header"},
        {CutCopy(dir, VCL_TEST_PACKAGE, size / 4, "libquarter.so"), "truncated"},
        {CutCopy(dir, VCL_TEST_PACKAGE, size / 2, "libhalf.so"), "truncated"},
        {CutCopy(dir, VCL_TEST_PACKAGE, size - 1, "liblastbyte.so"), "truncated"},
        {CutCopy(dir, __FILE__, 200, "libtext.so"), "no ELF header"},
        {dir.string(), "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            LoadPackage(c.file);
            // Not fatal, so the remaining cases still run and the directory is still removed.
            ADD_FAILURE() << "loaded";
        } catch (const EPackageError& e) {
            EXPECT_NE(e.Message().find(c.says), std::string::npos) << e.Message();
        }
        // Checked after each case, so an entry left by a failed load is reported under the file
        // that caused it.
        EXPECT_TRUE(LibModules().empty());
    }
    std::filesystem::remove_all(dir);
}

TEST(Palette, RefusesWhatCannotBeCreated) {
    EXPECT_THROW(RegisterComponents("Standard", {nullptr}), EClassNotFound);
    EXPECT_THROW(RegisterComponents("Standard", {&classes::Get("TSizeConstraints")}), Exception);
    // A refused registration must not leave an empty Standard page behind either.
    EXPECT_TRUE(palette::Pages().empty());
}

}  // namespace
