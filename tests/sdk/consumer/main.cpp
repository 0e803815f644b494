// An application of its own: functions named as the package's entry
// points, the version macros, a form of the package's components read
// from text, and the package module loaded as a designer loads it.
#include <cstdio>
#include <cstring>
#include <string>

#include <pellax/Pellax.h>
#include <pellax/Version.h>
#include <pellax/orvpellax/OrvPellax.h>
#include <pellax/vcl/FormReader.h>
#include <pellax/vcl/Forms.h>
#include <pellax/vcl/Package.h>

static_assert(PELLAX_VERSION >= PELLAX_VERSION_CHECK(1, 1, 0));
static_assert(PELLAX_VERSION < PELLAX_VERSION_CHECK(PELLAX_VERSION_MAJOR + 1, 0, 0));
static_assert(PELLAX_VERSION_CHECK(1, 2, 0) > PELLAX_VERSION_CHECK(1, 1, 9));

namespace {
int initialized = 0;
int failures = 0;

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "consumer: %s\n", what);
        ++failures;
    }
}
}  // namespace

// The program's own functions of the names the package loader looks up.
extern "C" int Initialize(int n) { return initialized += n; }
extern "C" const char* GetPackageInfoTable() { return "the program's own"; }

int main() {
    pellax::InitializePackage();
    const vcl::TPackageInfoTable* info = pellax::PackageInfoTable();
    Check(info && std::string(info->name) == "Pellax", "the package's identity");
    Check(info && info->version->fileVersion[0] == PELLAX_VERSION_MAJOR &&
              info->version->fileVersion[1] == PELLAX_VERSION_MINOR &&
              info->version->fileVersion[2] == PELLAX_VERSION_PATCH,
          "the package's version is not the headers'");
    Check(std::to_string(PELLAX_VERSION_MAJOR) + "." + std::to_string(PELLAX_VERSION_MINOR) + "." +
                  std::to_string(PELLAX_VERSION_PATCH) == PELLAX_VERSION_STRING,
          "PELLAX_VERSION_STRING");

    Check(Initialize(2) == 2, "the program's Initialize is not its own");
    Check(std::strcmp(GetPackageInfoTable(), "the program's own") == 0, "the program's GetPackageInfoTable");

    vcl::TForm form(nullptr);
    vcl::ReadFormTextInto(
        "object Form1: TForm\n  object Player: TKorvelMediaPlayer\n    DisplayMargin = 7\n  end\nend\n", form);
    auto* player = dynamic_cast<orvpellax::TKorvelMediaPlayer*>(form.FindComponent("Player"));
    Check(player && player->GetDisplayMargin() == 7, "the form's player");

    // The loader finds the package's entry points, not the program's.
    win::HINSTANCE module = vcl::LoadPackage(PELLAX_MODULE);
    Check(std::string(vcl::GetPackageInfo(module).name) == "Pellax", "the loaded package's identity");
    Check(initialized == 2, "the loader called the program's Initialize");
    vcl::UnloadPackage(module);

    if (failures) return 1;
    std::printf("consumer: ok\n");
    return 0;
}
