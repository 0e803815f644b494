// A package for the loader tests: one component class with a palette
// page and bitmap, and a version resource.
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Package.h"
#include "platform/vcl/Palette.h"
#include "platform/vcl/TypeInfo.h"

// Supplies what the loader asks of a package: Initialize brings in the resources and registers the
// widget class, and a static table describes the package and names the procedure that fills the
// palette. Streaming needs only the first step; the palette page waits for the second.
void PellaxResources_vcl_test_package();

namespace {

class TTestWidget : public vcl::TPanel {
public:
    using vcl::TPanel::TPanel;
    std::string ClassName() const override { return "TTestWidget"; }
    int GetLevel() const { return level_; }
    void SetLevel(int v) { level_ = v; }

private:
    // Must equal the default given when Level is registered, because the writer leaves default
    // values out of the file.
    int level_ = 3;
};

void RegisterWidgets() { vcl::RegisterComponents<TTestWidget>("Testing"); }

const vcl::TVersionString kStrings[] = {{"ProductVersion", "0.9"}, {"CompanyName", ""}};
// The counts here and in the tables below are written by hand and must follow the arrays they
// describe.
const vcl::TPackageVersionInfo kVersion{{2, 0, 1, 7}, {2, 0, 0, 0}, 0x0409, 1252, kStrings, 2};
const vcl::TPackageUnit kUnits[] = {{"TestWidgets", &RegisterWidgets}, {"TestPackage", nullptr}};
const char* const kRequired[] = {vcl::kClassLibraryPackage};
const vcl::TPackageInfoTable kTable{sizeof(vcl::TPackageInfoTable), "TestPackage", "Loader test package", 0,
                                    kRequired, 1, kUnits, 2, &kVersion};

}  // namespace

extern "C" {

void Initialize() {
    PellaxResources_vcl_test_package();
    vcl::RegisterClass<TTestWidget, vcl::TPanel>("TTestWidget").Integer("Level", &TTestWidget::GetLevel,
                                                                      &TTestWidget::SetLevel, 3);
}

void Finalize() {}

const vcl::TPackageInfoTable* GetPackageInfoTable() { return &kTable; }
}
