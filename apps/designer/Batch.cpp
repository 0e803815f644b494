// The design host's batch mode: opens a form file or starts a new form,
// puts components of a loaded package on it in design state, sets their
// properties, writes the form file, checks that it reads back the same,
// and writes pictures of the form and of the palette bitmap. Everything it
// does is given on the command line (see kUsage).
#include "apps/designer/Batch.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "apps/designer/DesignClass.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/FormWriter.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Package.h"
#include "platform/vcl/Palette.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/TypeInfo.h"
#include "platform/win/FileWriter.h"
#include "platform/win/Snapshot.h"
#include "platform/win/Window.h"

namespace designer {
namespace {

namespace fs = std::filesystem;

const char* const kUsage =
    "usage: designer PACKAGE [--form FILE] [--add CLASS[:NAME]]... [--set [NAME:]PROP=VALUE]...\n"
    "                [--out FILE [--force]] [--png FILE] [--bitmap-png FILE]\n"
    "Loads the component package PACKAGE and edits a form in design state.\n"
    "  --form FILE        open the existing form file FILE to edit; without it the form is a new,\n"
    "                     empty one. FILE itself is written only when --out names it.\n"
    "  --add CLASS[:NAME] put a component of a registered class on the form; it becomes the\n"
    "                     current component\n"
    "  --set [NAME:]PROP=VALUE\n"
    "                     set a property of the current component, or of the component (or the\n"
    "                     form) called NAME; VALUE is written as in a form file\n"
    "  --out FILE         write the form file to FILE; without it the form goes to standard\n"
    "                     output. An existing FILE is overwritten only when it is the file\n"
    "                     opened with --form, or with --force.\n"
    "  --force            let --out overwrite an existing file that was not opened with --form\n"
    "  --png FILE         write a picture of the form\n"
    "  --bitmap-png FILE  write the palette bitmap of the first component added whose class is\n"
    "                     on the palette\n"
    "  --help             show this text\n"
    "The form file is written only if it reads back as the same form.\n";

struct Options {
    std::string package;
    std::vector<std::pair<std::string, std::string>> steps;  // ("add" | "set", argument)
    std::string formFile, outFile, png, bitmapPng;
    bool force = false;
};

int Usage(const std::string& why) {
    std::fprintf(stderr, "designer: %s\n%s", why.c_str(), kUsage);
    return 2;
}

std::string ReadFile(const std::string& path) { return vcl::ReadFormFile(path); }

// Whether `out` may be written: a file that does not exist yet, the form
// file that was opened, or anything with --force.
void CheckOutput(const Options& o) {
    std::error_code ec;
    if (o.outFile.empty() || o.force || !fs::exists(o.outFile, ec)) return;
    if (!o.formFile.empty() && fs::equivalent(o.formFile, o.outFile, ec)) return;
    throw vcl::Exception(o.outFile + " exists and is not the form file opened with --form; give --force to " +
                         "overwrite it");
}

// Writes through a file beside the target that then replaces it (see
// win::FileWriter), so that a failed write leaves the old file as it was.
void WriteFile(const std::string& path, const std::string& text) {
    // What could not be opened again is not written.
    if (text.size() > vcl::kMaxFormFileBytes)
        throw vcl::Exception("the form file is not saved: it would be " + win::FormatBytes(text.size()) +
                             ", and a form file may be at most " + win::FormatBytes(vcl::kMaxFormFileBytes));
    win::FileWriteError error;
    if (!win::WriteFileReplacing(path, text, &error))
        throw vcl::Exception("the form file is not saved: " + error.Text(path));
}

void WritePicture(const win::Surface& surface, const std::string& path, const std::string& what) {
    win::FileWriteError error;
    if (!win::SavePng(surface, path, &error))
        throw vcl::Exception("cannot write " + what + " " + path + (error ? ": " + error.Text(path) : std::string()));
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

// What the steps of the command line leave behind: the component the next
// --set goes to, and the palette entry --bitmap-png writes.
struct EditState {
    vcl::TComponent* current = nullptr;
    const vcl::TPaletteEntry* firstOnPalette = nullptr;
};

// --add CLASS[:NAME]
void AddStep(vcl::TComponent& form, const std::string& arg, EditState& state) {
    const std::size_t colon = arg.find(':');
    const std::string name = colon == std::string::npos ? std::string() : arg.substr(colon + 1);
    vcl::TComponent* c = AddComponent(form, arg.substr(0, colon), name);
    state.current = c;
    const vcl::TClassInfo* info = vcl::classes::Of(*c);
    if (!state.firstOnPalette) state.firstOnPalette = vcl::palette::Find(info->Name());
    std::printf("Added %s: %s\n", c->GetName().c_str(), info->Name().c_str());
}

// --set [NAME:]PROP=VALUE
void SetStep(vcl::TComponent& form, const std::string& arg, const EditState& state) {
    const std::size_t eq = arg.find('=');
    if (eq == std::string::npos) throw vcl::Exception("--set " + arg + ": expected PROP=VALUE");
    std::string target = arg.substr(0, eq);
    vcl::TComponent* c = state.current;
    if (const std::size_t colon = target.find(':'); colon != std::string::npos) {
        c = FindNamed(form, target.substr(0, colon));
        if (!c) throw vcl::Exception("--set " + arg + ": no component " + target.substr(0, colon));
        target = target.substr(colon + 1);
    }
    if (!c) throw vcl::Exception("--set " + arg + ": add a component first, or name one");
    vcl::SetPropertyText(form, *c, target, arg.substr(eq + 1));
}

// An opened form file. A root of the class its name gives it (Form1:
// TForm1) is of the form's own class, which is made up as the designer's
// window makes it up when nothing registered it; any other class must be
// known.
vcl::TComponent* ReadOpened(const std::string& text) {
    std::istringstream in(text.substr(0, 4096));  // the first line is all it looks at
    std::string word, name, cls;
    in >> word >> name >> cls;
    if (word == "object" && name.size() > 1 && name.back() == ':' && cls == "T" + name.substr(0, name.size() - 1) &&
        !vcl::classes::Find(cls))
        return ReadFormForDesign(text);
    return vcl::ReadFormText(text, nullptr, vcl::TReadOptions{true});
}

// A renamed form takes the class its name gives it, as in the designer's
// window: the form is read again as one of that class, and the component
// the next --set goes to is found again by its name.
void FollowName(vcl::TComponent*& form, EditState& state) {
    auto* f = dynamic_cast<vcl::TForm*>(form);
    if (!f) return;
    const std::string text = TextFollowingName(*f);
    if (text.empty()) return;
    const std::string current = state.current ? state.current->GetName() : std::string();
    const bool wasForm = state.current == form;
    vcl::TComponent* again = ReadFormForDesign(text);
    delete form;
    form = again;
    state.current = wasForm ? form : current.empty() ? nullptr : FindNamed(*form, current);
    std::printf("Renamed the form's class: %s\n", form->ClassName().c_str());
}

// The form file goes to --out (only when it reads back the same) or to
// standard output. True when it reads back the same.
bool WriteStep(const Options& o, vcl::TComponent& form) {
    const FormText written = WriteFormChecked(form);
    if (o.outFile.empty()) {
        std::fputs(written.text.c_str(), stdout);
    } else if (written.readsBack) {
        WriteFile(o.outFile, written.text);
        std::printf("Wrote the form file %s\n", o.outFile.c_str());
    }
    std::printf("Read back: %s\n", written.readsBack ? "the same form" : "A DIFFERENT FORM");
    if (!written.readsBack && !o.outFile.empty()) std::printf("The form file %s is not written\n", o.outFile.c_str());
    return written.readsBack;
}

void PictureSteps(const Options& o, vcl::TComponent& form, const EditState& state) {
    if (!o.bitmapPng.empty()) {
        win::HBITMAP b = state.firstOnPalette ? vcl::palette::Bitmap(*state.firstOnPalette) : nullptr;
        if (!b) throw vcl::Exception("no palette bitmap to write: add a component of a palette class");
        WritePicture(*b, o.bitmapPng, "the palette bitmap");
        std::printf("Wrote the palette bitmap %s\n", o.bitmapPng.c_str());
    }
    if (!o.png.empty()) {
        auto* window = dynamic_cast<vcl::TWinControl*>(&form);
        if (!window) throw vcl::Exception("no picture of the form to write: the form is not a windowed control");
        window->Show();
        vcl::Application()->ProcessMessages();
        WritePicture(*win::GetWindowSurface(window->GetHandle()), o.png, "the picture");
        std::printf("Wrote the picture %s\n", o.png.c_str());
    }
}

int Edit(const Options& o, vcl::TComponent*& form) {
    EditState state;
    for (const auto& [kind, arg] : o.steps) {
        if (kind == "add") {
            AddStep(*form, arg, state);
            continue;
        }
        const std::string before = form->GetName();
        SetStep(*form, arg, state);
        if (form->GetName() != before) FollowName(form, state);
    }
    const bool same = WriteStep(o, *form);
    PictureSteps(o, *form, state);
    return same ? 0 : 1;
}

int Run(const Options& o) {
    // Refused before anything is loaded or written.
    const std::string opened = o.formFile.empty() ? std::string() : ReadFile(o.formFile);
    CheckOutput(o);

    // The package stays loaded until the process ends, as in the window
    // mode: the form classes made up for a file keep the events bound in
    // it, values the package's code made, until the static pool of those
    // classes goes at exit.
    const win::HINSTANCE pkg = vcl::LoadPackage(o.package);
    vcl::RegisterPackage(pkg);
    PrintIdentity(pkg);
    PrintPalette();
    vcl::TComponent* form = o.formFile.empty() ? NewForm() : ReadOpened(opened);
    if (!o.formFile.empty())
        std::printf("Opened the form file %s: %s: %s\n", o.formFile.c_str(), form->GetName().c_str(),
                    form->ClassName().c_str());
    int status = 0;
    try {
        status = Edit(o, form);  // may replace the form
    } catch (...) {
        delete form;
        throw;
    }
    delete form;
    return status;
}

}  // namespace

vcl::TForm* NewForm() {
    auto* form = dynamic_cast<vcl::TForm*>(FormClass("TForm1").Create(nullptr));
    form->SetDesigning(true);
    form->SetName("Form1");
    form->SetCaption("Form1");
    form->SetBounds(0, 0, 400, 300);
    return form;
}

vcl::TComponent* AddComponent(vcl::TComponent& form, const std::string& className, const std::string& name) {
    const vcl::TClassInfo& info = vcl::classes::Get(className);
    vcl::TComponent* c = info.Create(&form);
    try {
        c->SetName(name.empty() ? NewName(form, info.Name()) : name);
        if (auto* control = dynamic_cast<vcl::TControl*>(c)) {
            auto* window = dynamic_cast<vcl::TWinControl*>(&form);
            if (!window)
                throw vcl::Exception("cannot put " + c->GetName() + " on " + form.GetName() +
                                     ": the form is not a windowed control");
            control->SetParent(window);
            control->SetLeft(8);
            control->SetTop(8);
        }
    } catch (...) {
        delete c;
        throw;
    }
    return c;
}

vcl::TComponent* FindNamed(vcl::TComponent& form, const std::string& name) {
    if (!form.GetName().empty() && vcl::SameText(name, form.GetName())) return &form;
    return form.FindComponent(name);
}

FormText WriteFormChecked(vcl::TComponent& form) {
    // The design surface exists before anything is written, as in a
    // designer: controls take the sizes their windows give them.
    if (auto* window = dynamic_cast<vcl::TWinControl*>(&form)) window->HandleNeeded();
    vcl::Application()->ProcessMessages();
    FormText out;
    out.text = vcl::WriteFormText(form);
    const std::unique_ptr<vcl::TComponent> again(vcl::ReadFormText(out.text, nullptr, vcl::TReadOptions{true}));
    if (auto* window = dynamic_cast<vcl::TWinControl*>(again.get())) window->HandleNeeded();
    vcl::Application()->ProcessMessages();
    out.readsBack = vcl::WriteFormText(*again) == out.text;
    return out;
}

std::string ReadFormFile(const std::string& path) { return ReadFile(path); }

void WriteFormFile(const std::string& path, const std::string& text) { WriteFile(path, text); }

int RunBatch(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--force") {
            o.force = true;
            continue;
        }
        if (a == "--add" || a == "--set" || a == "--form" || a == "--out" || a == "--png" || a == "--bitmap-png") {
            if (i + 1 >= argc || std::string(argv[i + 1]).empty()) return Usage("missing the argument of " + a);
            const std::string v = argv[++i];
            if (a == "--add" || a == "--set") {
                o.steps.emplace_back(a.substr(2), v);
            } else {
                std::string& slot = a == "--form" ? o.formFile : a == "--out" ? o.outFile : a == "--png" ? o.png : o.bitmapPng;
                if (!slot.empty()) return Usage(a + " given twice");
                slot = v;
            }
        } else if (!a.empty() && a[0] == '-') {
            return Usage("unknown option " + a);
        } else if (o.package.empty()) {
            o.package = a;
        } else {
            return Usage("more than one package");
        }
    }
    if (o.package.empty()) return Usage("no package given");
    if (o.force && o.outFile.empty()) return Usage("--force without --out");
    try {
        return Run(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "designer: %s\n", vcl::ExceptionText(e).c_str());
        return 1;
    }
}

}  // namespace designer
