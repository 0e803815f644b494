// Feeds arbitrary text to the form reader with the package's classes
// registered: a damaged file must raise the reader's error (or another
// error of the class library) and leave no window or component behind; a
// file it accepts builds a root, which is then made into windows and
// painted as a program shows it (handles for every control, its bounds as
// the file gives them, however many or extreme), and whose deletion
// leaves nothing either.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "package/Pellax.h"
#include "platform/vcl/Exception.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypeInfo.h"
#include "platform/win/Window.h"

namespace {

// A root class for the seeds, with one method that events can name.
class TFuzzForm : public vcl::TForm {
public:
    using vcl::TForm::TForm;
    std::string ClassName() const override { return "TFuzzForm"; }
    void PlayerNotify(vcl::TObject*) {}
};

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_form: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pellax::InitializePackage();
    vcl::RegisterClass<TFuzzForm, vcl::TForm>("TFuzzForm").Method("PlayerNotify", &TFuzzForm::PlayerNotify);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t windowsBefore = win::WindowCount();
    vcl::TComponent* root = nullptr;
    try {
        root = vcl::ReadFormText(text);
    } catch (const vcl::Exception&) {
        // Refused: fine, as long as nothing of it is left.
    } catch (...) {
        Fail("the reader let an exception through that is not the class library's");
    }
    if (root) {
        // Let what the form posted while loading run, make its windows and
        // paint them, then take it down.
        vcl::Application()->ProcessMessages();
        if (auto* form = dynamic_cast<vcl::TWinControl*>(root)) {
            try {
                form->HandleNeeded();
                form->Show();
                form->Repaint();
            } catch (const vcl::Exception&) {
                // A form too large to show may be refused, and said so.
            } catch (...) {
                Fail("showing the form let an exception through that is not the class library's");
            }
        }
        vcl::Application()->ProcessMessages();
        delete root;
    }
    vcl::Application()->ProcessMessages();
    if (win::WindowCount() != windowsBefore) Fail("windows were left behind");
    return 0;
}
