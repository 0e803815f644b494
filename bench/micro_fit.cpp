// Micro benchmark of the fitted player's layout: one OrvPOnResizeDisplay,
// the fit arithmetic and the MCI_PUT it sends, on a device that answers at
// once (a 1280 x 720 picture; it keeps the rectangle and nothing more), so
// that the figure is the component's and the service's own cost.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/mciapi/Mci.h"
#include "orvpellax/OrvPellax.h"
#include "platform/mci/Driver.h"
#include "platform/mci/Service.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

namespace {

using namespace mci;

constexpr int kPictureW = 1280, kPictureH = 720;

// A video device with nothing behind it; it counts the rectangles put.
class StillVideo : public Driver {
public:
    explicit StillVideo(std::int64_t& puts) : puts_(puts) {}
    MCIERROR Open(const OpenRequest&) override { return 0; }
    MCIERROR Command(UINT command, DWORD flags, void* params) override {
        switch (command) {
        case MCI_GETDEVCAPS: {
            auto* p = static_cast<MCI_GETDEVCAPS_PARMS*>(params);
            p->dwReturn = p->dwItem == MCI_GETDEVCAPS_DEVICE_TYPE ? MCI_DEVTYPE_DIGITAL_VIDEO
                          : p->dwItem == MCI_GETDEVCAPS_HAS_VIDEO || p->dwItem == MCI_GETDEVCAPS_CAN_PLAY ? 1
                                                                                                         : 0;
            return 0;
        }
        case MCI_STATUS:
            static_cast<MCI_STATUS_PARMS*>(params)->dwReturn = 0;
            return 0;
        case MCI_WHERE: {
            auto* p = static_cast<MCI_ANIM_RECT_PARMS*>(params);
            p->rc = (flags & MCI_ANIM_WHERE_SOURCE) ? win::RECT{0, 0, kPictureW, kPictureH} : dest_;
            return 0;
        }
        case MCI_PUT:
            dest_ = static_cast<MCI_ANIM_RECT_PARMS*>(params)->rc;
            ++puts_;
            return 0;
        default:
            return 0;
        }
    }

private:
    std::int64_t& puts_;
    win::RECT dest_{0, 0, kPictureW, kPictureH};  // the picture's own size until a put
};

void BM_FitOnResize(benchmark::State& state) {
    std::int64_t puts = 0;
    FactoryGuard guard =
        InstallDriverOverride([&puts](DeviceContext&) { return std::make_unique<StillVideo>(puts); });
    // The bar opens only a file that exists.
    const std::string file = (std::filesystem::temp_directory_path() / "pellax-bench-fit.mp4").string();
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        state.SkipWithError("cannot make the file to open");
        return;
    }
    std::fclose(f);

    auto* form = new vcl::TForm(nullptr);
    form->SetBounds(0, 0, 640, 516);
    auto* screen = new vcl::TPanel(form);
    screen->SetParent(form);
    screen->SetAlign(vcl::TAlign::alClient);
    auto* player = new orvpellax::TKorvelMediaPlayer(form);
    player->SetParent(form);
    player->SetBounds(4, 483, 253, 30);
    player->SetDisplayAlign(orvpellax::alignClient);
    player->SetDisplay(screen);
    player->SetFileName(file);
    form->Show();
    vcl::Application()->ProcessMessages();
    player->Open();
    vcl::Application()->ProcessMessages();
    if (puts == 0 || player->GetDisplayRect().Right == 0) state.SkipWithError("the player did not fit the picture");
    const std::int64_t putsBefore = puts;

    // Two panel sizes in turn, so that every call lays out a new rectangle.
    int i = 0;
    for (auto _ : state) {
        const bool done = player->OrvPOnResizeDisplay(player, 620 + (i & 1) * 8, 470);
        benchmark::DoNotOptimize(done);
        ++i;
    }
    // Every call laid the picture out and handed it to the device.
    if (puts - putsBefore != static_cast<std::int64_t>(state.iterations()))
        state.SkipWithError("a fit did not reach the device");
    delete form;
    vcl::Application()->ProcessMessages();
    std::filesystem::remove(file);
}
BENCHMARK(BM_FitOnResize);

}  // namespace
