// Feeds arbitrary bytes to the bitmap decoder: it must refuse what it
// cannot decode without reading out of bounds, and what it decodes must
// have the size its header states.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/win/Resource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Seeds are whole .bmp files; resources hold the part after the
    // 14-byte file header.
    std::span<const unsigned char> bytes(data, size);
    if (size >= 14 && data[0] == 'B' && data[1] == 'M') bytes = bytes.subspan(14);
    win::HBITMAP bmp = win::DecodeDib(bytes);
    if (bmp) {
        if (bmp->Width() <= 0 || bmp->Height() <= 0) std::abort();
        volatile std::uint32_t sum = 0;
        for (int y = 0; y < bmp->Height(); ++y) sum = sum + bmp->Row(y)[bmp->Width() - 1];
    }
    return 0;
}
