// The package Pellax as a program that does not link it sees it: loaded
// by the package loader, its identity, resources and palette read from
// its module, a player made through the palette, and the design-time host.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/vcl/Controls.h"
#include "platform/vcl/FormWriter.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Package.h"
#include "platform/vcl/Palette.h"
#include "platform/win/Resource.h"
#include "platform/win/Snapshot.h"
#include "platform/win/Window.h"

using namespace vcl;

namespace {

// The part of the bitmap names after the underscore. With the prefixes EN2, DI2 and CL2 the nine
// names make 27 bitmaps.
const char* const kButtons[] = {"MPPLAY", "MPPAUSE", "MPSTOP",   "MPNEXT", "MPPREV",
                                "MPSTEP", "MPBACK",  "MPRECORD", "MPEJECT"};

// Puts the bytes together lowest first, whatever the alignment of p: 40, 0, 0, 0 gives 40. The top
// byte is made unsigned before the shift, since from 128 upwards it would reach the sign bit of an
// int.
std::uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Whether `glyph` appears in `picture` at some place: every pixel that is
// not the glyph's transparent background (its corner) equal.
bool Contains(const win::Surface& picture, const win::Surface& glyph) {
    const win::Pixel transparent = glyph.At(0, 0);
    // The bounds include the last place where the glyph still fits, so a glyph of the picture's
    // size is tried once. A larger one is not tried and gives false.
    for (int y0 = 0; y0 + glyph.Height() <= picture.Height(); ++y0)
        for (int x0 = 0; x0 + glyph.Width() <= picture.Width(); ++x0) {
            // The first differing pixel clears this and ends both inner loops, so most places cost
            // only a few comparisons.
            bool match = true;
            for (int y = 0; y < glyph.Height() && match; ++y)
                for (int x = 0; x < glyph.Width() && match; ++x)
                    if (glyph.At(x, y) != transparent && glyph.At(x, y) != picture.At(x0 + x, y0 + y)) match = false;
            if (match) return true;
        }
    return false;
}

// The package is loaded and unloaded around each test, so whatever a test creates from it has to
// be gone before TearDown.
class PackageLoad : public ::testing::Test {
protected:
    void SetUp() override { pkg = LoadPackage(PELLAX_PACKAGE); }
    void TearDown() override { UnloadPackage(pkg); }
    win::HINSTANCE pkg = nullptr;
};

TEST_F(PackageLoad, Identity) {
    const TPackageInfoTable& info = GetPackageInfo(pkg);
    EXPECT_STREQ(info.name, "Pellax");
    EXPECT_STREQ(info.description, "Tessaline components");
    EXPECT_EQ(info.flags & (pfDesignOnly | pfRunOnly), 0u);
    // The counts are asserted before the arrays are indexed, so a shorter table ends the test
    // instead of being read past its end.
    ASSERT_EQ(info.requiredCount, 1u);
    EXPECT_STREQ(info.required[0], kClassLibraryPackage);
    ASSERT_EQ(info.unitCount, 3u);
    EXPECT_STREQ(info.units[0].name, "Pellax");
    EXPECT_STREQ(info.units[1].name, "OrvPellax");
    EXPECT_STREQ(info.units[2].name, "MPlayer2");

    ASSERT_NE(info.version, nullptr);
    const TPackageVersionInfo& v = *info.version;
    // The four numbers of 1.1.2.0. Comparing sizeof v1120 bytes covers all four, eight bytes in
    // total.
    const std::uint16_t v1120[4] = {1, 1, 2, 0};
    EXPECT_EQ(std::memcmp(v.fileVersion, v1120, sizeof v1120), 0);
    EXPECT_EQ(std::memcmp(v.productVersion, v1120, sizeof v1120), 0);
    EXPECT_EQ(v.language, 0x0409);
    EXPECT_EQ(v.codePage, 1252);
    for (std::uint32_t i = 0; i < v.stringCount; ++i) {
        const std::string key = v.strings[i].key;
        EXPECT_EQ(v.strings[i].value, std::string(key == "ProductVersion" ? "1.0.0.0" : "")) << key;
    }
    EXPECT_EQ(VersionString(v, "ProductVersion"), "1.0.0.0");
    // No language resource module lies beside the package.
    EXPECT_EQ(FindResourceHInstance(pkg), pkg);
}

TEST_F(PackageLoad, ResourcesAreInThePackagesModule) {
    // The address of a function in this test identifies the test program's own module. Each bitmap
    // must be missing there, which shows that the package supplies it.
    const win::HINSTANCE self = win::ModuleFromAddress(reinterpret_cast<const void*>(&Contains));
    for (const char* prefix : {"EN2", "DI2", "CL2"})
        for (const char* button : kButtons) {
            const std::string name = std::string(prefix) + "_" + button;
            EXPECT_TRUE(win::LoadBitmapA(pkg, name.c_str())) << name;
            EXPECT_FALSE(win::LoadBitmapA(self, name.c_str())) << name;
        }

    // The palette bitmap: 24 x 24, 4 bits, uncompressed, the standard 16
    // colours.
    auto dib = win::FindResourceData(pkg, "TKORVELMEDIAPLAYER", win::RT_BITMAP);
    // A 40-byte header and 16 colours of 4 bytes each. The offsets read below all lie within these
    // 104 bytes.
    ASSERT_GE(dib.size(), 40u + 64u);
    EXPECT_EQ(Le32(&dib[0]), 40u);
    EXPECT_EQ(Le32(&dib[4]), 24u);
    EXPECT_EQ(Le32(&dib[8]), 24u);
    EXPECT_EQ(Le16(&dib[12]), 1);
    EXPECT_EQ(Le16(&dib[14]), 4);
    EXPECT_EQ(Le32(&dib[16]), 0u);  // uncompressed
    const unsigned char standard[16][3] = {
        {0, 0, 0},       {128, 0, 0},   {0, 128, 0},     {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
        {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
        {0, 0, 255},     {255, 0, 255}, {0, 255, 255},   {255, 255, 255},
    };
    for (int i = 0; i < 16; ++i) {
        // Entry 9, for example, starts at 40 + 36 = 76 and holds 0, 0, 255, 0, which is red. The
        // table above is in red, green, blue order, hence the crossed indices.
        const unsigned char* q = &dib[40 + 4 * i];  // blue, green, red, 0
        EXPECT_EQ(q[2], standard[i][0]) << i;
        EXPECT_EQ(q[1], standard[i][1]) << i;
        EXPECT_EQ(q[0], standard[i][2]) << i;
    }

    // The icon: 32 x 32, 16 colours.
    auto ico = win::FindResourceData(pkg, "MAINICON", win::RT_ICON);
    // The 6-byte icon directory and its first 16-byte entry. Bytes 0 to 5 hold a reserved zero,
    // the type 1 for icons and the number of images; the entry starts at byte 6 with width, height
    // and colour count.
    ASSERT_GE(ico.size(), 6u + 16u);
    EXPECT_EQ(Le16(&ico[0]), 0);
    EXPECT_EQ(Le16(&ico[2]), 1);
    EXPECT_GE(Le16(&ico[4]), 1);
    EXPECT_EQ(ico[6], 32);
    EXPECT_EQ(ico[7], 32);
    EXPECT_EQ(ico[8], 16);
}

TEST_F(PackageLoad, PaletteGivesAPlayerWhoseGlyphsComeFromThePackage) {
    // Loading alone is not enough here: this call comes before the palette is asked for its pages
    // and entries.
    RegisterPackage(pkg);
    ASSERT_EQ(palette::Pages(), std::vector<std::string>{"Tessaline"});
    const std::vector<TPaletteEntry> entries = palette::Entries("Tessaline");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].componentClass->Name(), "TKorvelMediaPlayer");
    EXPECT_EQ(palette::Find("TCustomMediaPlayer"), nullptr);
    win::HBITMAP bitmap = palette::Bitmap(entries[0]);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Width(), 24);
    EXPECT_EQ(bitmap->Height(), 24);

    // On a form in design state the bar draws every button with its
    // coloured glyph.
    auto* form = new TForm(nullptr);
    // The form is put in design state before the player is created on it and before anything is
    // drawn.
    form->SetDesigning(true);
    form->SetName("Form1");
    form->SetBounds(0, 0, 300, 60);
    TComponent* player = palette::Create(entries[0], form);
    player->SetName("KorvelMediaPlayer1");
    auto* control = dynamic_cast<TControl*>(player);
    ASSERT_NE(control, nullptr);
    control->SetParent(form);
    form->Show();
    // Painting is driven by messages, so they have to be handled before the window's surface is
    // read.
    Application()->ProcessMessages();
    // The test does not set a width; this is the one the player takes with all nine buttons
    // visible.
    EXPECT_EQ(control->GetWidth(), 253);
    const auto picture = win::GetWindowSurface(form->GetHandle());
    ASSERT_TRUE(picture);
    for (const char* button : kButtons) {
        const std::string name = std::string("CL2_") + button;
        win::HBITMAP glyph = win::LoadBitmapA(pkg, name.c_str());
        ASSERT_TRUE(glyph) << name;
        // The glyph is searched for in the whole form, so the check does not depend on where a
        // button lies.
        EXPECT_TRUE(Contains(*picture, *glyph)) << name << " is not drawn";
    }
    const std::string text = WriteFormText(*form);
    EXPECT_NE(text.find("object KorvelMediaPlayer1: TKorvelMediaPlayer\n"), std::string::npos) << text;
    EXPECT_NE(text.find("DisplayZoom = 100\n"), std::string::npos) << text;
    // The player's code lives in the package, so the form has to go before TearDown unloads it.
    delete form;
}

TEST(Designer, ShowsThePackageItsPaletteAndWritesItsPictures) {
    namespace fs = std::filesystem;
    // The process id keeps test programs running at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("designer_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string picture = (dir / "design.png").string(), bitmap = (dir / "palette.png").string();
    // Screen1 is added before the player whose Display names it. Error output joins the normal
    // output, so a failing run shows its reason in the message.
    const std::string command = std::string(PELLAX_DESIGNER) + " " + PELLAX_PACKAGE +
                                " --add TPanel:Screen1 --set Align=alBottom --add TKorvelMediaPlayer"
                                " --set Display=Screen1 --set \"VisibleButtons=[btPlay, btStop]\" --png " +
                                picture + " --bitmap-png " + bitmap + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    // The output is read to its end before this call, which waits for the program. The result is 0
    // only if it exited normally with code 0.
    EXPECT_EQ(pclose(pipe), 0) << out;
    for (const char* line : {"Package Pellax: \"Tessaline components\"\n", "Palette page \"Tessaline\":\n",
                             "  TKorvelMediaPlayer (bitmap 24 x 24)\n", "    VisibleButtons = [btPlay, btStop]\n",
                             "    Display = Screen1\n", "Read back: the same form\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "in\n" << out;
    win::HBITMAP shot = win::LoadPng(picture), icon = win::LoadPng(bitmap);
    ASSERT_TRUE(shot && icon);
    EXPECT_EQ(shot->Width(), 400);
    EXPECT_EQ(icon->Width(), 24);
    EXPECT_EQ(icon->Height(), 24);
    // The pictures are already loaded, so their files can go.
    fs::remove_all(dir);
}

}  // namespace
