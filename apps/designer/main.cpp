// The design-time host: loads a component package, shows its identity and
// palette, puts a component on a form in design state, sets properties
// from the command line, writes the form file, reads it back, and writes
// pictures of the form and of the palette bitmap.
//
//   designer PACKAGE [--add CLASS[:NAME]]... [--set [NAME:]PROP=VALUE]...
//            [--form FILE] [--png FILE] [--bitmap-png FILE]
//
// --add puts a component of a registered class on the form (the first
// becomes the current one); --set sets a property of the current (or the
// named) component, the value written as in a form file.
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/FormWriter.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Package.h"
#include "platform/vcl/Palette.h"
#include "platform/vcl/TypeInfo.h"
#include "platform/win/Snapshot.h"
#include "platform/win/Window.h"

namespace {

struct Options {
    std::string package;
    std::vector<std::pair<std::string, std::string>> steps;  // ("add" | "set", argument)
    std::string formFile, png, bitmapPng;
};

int Usage(const char* why) {
    std::fprintf(stderr,
                 "designer: %s\n"
                 "usage: designer PACKAGE [--add CLASS[:NAME]]... [--set [NAME:]PROP=VALUE]...\n"
                 "                [--form FILE] [--png FILE] [--bitmap-png FILE]\n",
                 why);
    return 2;
}

std::string Version(const std::uint16_t v[4]) {
    return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);
}

void PrintIdentity(win::HINSTANCE pkg) {
    const vcl::TPackageInfoTable& info = vcl::GetPackageInfo(pkg);
    std::printf("Package %s: \"%s\"\n", info.name, info.description ? info.description : "");
    if (const vcl::TPackageVersionInfo* v = info.version) {
        std::printf("  file version %s, product version %s (string \"%s\")\n", Version(v->fileVersion).c_str(),
                    Version(v->productVersion).c_str(), vcl::VersionString(*v, "ProductVersion").c_str());
        std::printf("  language %04X, code page %u\n", v->language, v->codePage);
    }
    const vcl::TLibModule* m = vcl::FindLibModule(pkg);
    if (m && !m->resFileName.empty()) std::printf("  resource module %s\n", m->resFileName.c_str());
}

void PrintPalette() {
    for (const std::string& page : vcl::palette::Pages()) {
        std::printf("Palette page \"%s\":\n", page.c_str());
        for (const vcl::TPaletteEntry& e : vcl::palette::Entries(page)) {
            win::HBITMAP b = vcl::palette::Bitmap(e);
            if (b)
                std::printf("  %s (bitmap %d x %d)\n", e.componentClass->Name().c_str(), b->Width(), b->Height());
            else
                std::printf("  %s (no bitmap)\n", e.componentClass->Name().c_str());
        }
    }
}

// A name for a new component: the class name without its T and a number.
std::string NewName(vcl::TComponent& form, const std::string& className) {
    const std::string stem = className.size() > 1 && className[0] == 'T' ? className.substr(1) : className;
    for (int i = 1;; ++i) {
        const std::string name = stem + std::to_string(i);
        if (!form.FindComponent(name)) return name;
    }
}

int Run(const Options& o) {
    const win::HINSTANCE pkg = vcl::LoadPackage(o.package);
    vcl::RegisterPackage(pkg);
    PrintIdentity(pkg);
    PrintPalette();

    auto* form = new vcl::TForm(nullptr);
    form->SetDesigning(true);
    form->SetName("Form1");
    form->SetCaption("Form1");
    form->SetBounds(0, 0, 400, 300);
    vcl::TComponent* current = nullptr;
    const vcl::TPaletteEntry* firstOnPalette = nullptr;
    int status = 0;
    try {
        for (const auto& [kind, arg] : o.steps) {
            if (kind == "add") {
                const std::size_t colon = arg.find(':');
                const std::string cls = arg.substr(0, colon);
                const vcl::TClassInfo& info = vcl::classes::Get(cls);
                vcl::TComponent* c = info.Create(form);
                c->SetName(colon == std::string::npos ? NewName(*form, info.Name()) : arg.substr(colon + 1));
                if (auto* control = dynamic_cast<vcl::TControl*>(c)) {
                    control->SetParent(form);
                    control->SetLeft(8);
                    control->SetTop(8);
                }
                current = c;
                if (!firstOnPalette) firstOnPalette = vcl::palette::Find(info.Name());
                std::printf("Added %s: %s\n", c->GetName().c_str(), info.Name().c_str());
            } else {
                const std::size_t eq = arg.find('=');
                if (eq == std::string::npos) throw vcl::Exception("--set " + arg + ": expected PROP=VALUE");
                std::string target = arg.substr(0, eq);
                vcl::TComponent* c = current;
                if (const std::size_t colon = target.find(':'); colon != std::string::npos) {
                    c = form->FindComponent(target.substr(0, colon));
                    if (!c) throw vcl::Exception("--set " + arg + ": no component " + target.substr(0, colon));
                    target = target.substr(colon + 1);
                }
                if (!c) throw vcl::Exception("--set " + arg + ": add a component first");
                vcl::SetPropertyText(*form, *c, target, arg.substr(eq + 1));
            }
        }

        // The design surface exists before anything is written, as in a
        // designer: controls take the sizes their windows give them.
        form->HandleNeeded();
        vcl::Application()->ProcessMessages();
        const std::string text = vcl::WriteFormText(*form);
        if (o.formFile.empty()) {
            std::fputs(text.c_str(), stdout);
        } else {
            std::ofstream(o.formFile) << text;
            std::printf("Wrote the form file %s\n", o.formFile.c_str());
        }
        // The file must give the same form back.
        vcl::TComponent* again = vcl::ReadFormText(text, nullptr, vcl::TReadOptions{true});
        if (auto* f = dynamic_cast<vcl::TWinControl*>(again)) f->HandleNeeded();
        vcl::Application()->ProcessMessages();
        const bool same = vcl::WriteFormText(*again) == text;
        delete again;
        std::printf("Read back: %s\n", same ? "the same form" : "A DIFFERENT FORM");
        if (!same) status = 1;

        if (!o.bitmapPng.empty()) {
            win::HBITMAP b = firstOnPalette ? vcl::palette::Bitmap(*firstOnPalette) : nullptr;
            if (!b || !win::SavePng(*b, o.bitmapPng))
                throw vcl::Exception("no palette bitmap to write: add a component of a palette class");
            std::printf("Wrote the palette bitmap %s\n", o.bitmapPng.c_str());
        }
        if (!o.png.empty()) {
            form->Show();
            vcl::Application()->ProcessMessages();
            if (!win::SavePng(*win::GetWindowSurface(form->GetHandle()), o.png))
                throw vcl::Exception("cannot write " + o.png);
            std::printf("Wrote the picture %s\n", o.png.c_str());
        }
    } catch (...) {
        delete form;
        vcl::UnloadPackage(pkg);
        throw;
    }
    delete form;
    vcl::UnloadPackage(pkg);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) return {};
            return argv[++i];
        };
        if (a == "--add" || a == "--set") {
            std::string v = value();
            if (v.empty()) return Usage(("missing the argument of " + a).c_str());
            o.steps.emplace_back(a.substr(2), v);
        } else if (a == "--form") {
            o.formFile = value();
        } else if (a == "--png") {
            o.png = value();
        } else if (a == "--bitmap-png") {
            o.bitmapPng = value();
        } else if (!a.empty() && a[0] == '-') {
            return Usage(("unknown option " + a).c_str());
        } else if (o.package.empty()) {
            o.package = a;
        } else {
            return Usage("more than one package");
        }
    }
    if (o.package.empty()) return Usage("no package given");
    try {
        return Run(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "designer: %s\n", e.what());
        return 1;
    }
}
