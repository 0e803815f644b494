// PNG pictures of surfaces, written through a FileWriter: a reader never
// sees a half-written file, a failure leaves nothing behind, and only a
// regular file is replaced.
#include "platform/win/Snapshot.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/win/FileWriter.h"

namespace win {

namespace {

// Pictures larger than this are refused when read, so that a damaged or
// hostile file cannot ask for gigabytes.
constexpr png_uint_32 kMaxPngDimension = 32768;

}  // namespace

bool SavePng(const Surface& surface, const std::string& path, FileWriteError* error) {
    return SavePng(surface, RECT{0, 0, surface.Width(), surface.Height()}, path, error);
}

bool SavePng(const Surface& surface, const RECT& area, const std::string& path, FileWriteError* error) {
    // An area reaching past the surface is trimmed, not refused: {-5,0,20,10} on a surface 10 wide
    // and 10 high becomes {0,0,10,10}. Only an area with nothing left after this fails below.
    const RECT clip{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, surface.Width()),
                    std::min(area.bottom, surface.Height())};
    if (clip.left >= clip.right || clip.top >= clip.bottom || path.empty()) return false;
    const int w = clip.Width();
    const int h = clip.Height();

    // Surfaces keep alpha opaque, so the picture is plain 8-bit RGB.
    std::vector<png_byte> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    png_byte* out = rgb.data();
    for (int y = clip.top; y < clip.bottom; ++y) {
        const Pixel* row = surface.Row(y);
        for (int x = clip.left; x < clip.right; ++x) {
            // The channels are taken out by shifts, so the byte order of the machine does not
            // matter: 0xFF112233 is stored as 11, 22, 33.
            const Pixel p = row[x];
            *out++ = static_cast<png_byte>((p >> 16) & 0xFF);
            *out++ = static_cast<png_byte>((p >> 8) & 0xFF);
            *out++ = static_cast<png_byte>(p & 0xFF);
        }
    }

    // libpng's simplified API wants the structure zeroed and its version set before any call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // The first call only works out the encoded size, the second fills a buffer of that size. The
    // row stride of 0 means tightly packed rows, as the loop above wrote them.
    bool ok = png_image_write_get_memory_size(image, size, 0, rgb.data(), 0, nullptr) != 0;
    std::vector<png_byte> encoded(ok ? size : 0);
    ok = ok && png_image_write_to_memory(&image, encoded.data(), &size, 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    if (!ok) {
        if (error) *error = FileWriteError{FileWriteError::Kind::Other, ENOMEM};
        return false;
    }
    // The picture is complete in memory before the path is touched, so an encoding failure leaves
    // an existing file as it was. The length comes from `size`, which the second call sets to the
    // bytes written.
    return WriteFileReplacing(path, std::string_view(reinterpret_cast<const char*>(encoded.data()), size), error);
}

HBITMAP LoadPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Reads the header only, so the dimensions can be checked before memory for the pixels is
    // allocated.
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return nullptr;
    if (image.width == 0 || image.height == 0 || image.width > kMaxPngDimension ||
        image.height > kMaxPngDimension) {
        // The read is still open here, and this releases it.
        png_image_free(&image);
        return nullptr;
    }
    // Must be set before PNG_IMAGE_SIZE, which derives the buffer size from it: four bytes a
    // pixel, so 100 by 50 needs 20000. libpng converts whatever the file holds to this layout.
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return nullptr;
    }
    // The limit checked above guarantees that both fit an int.
    const int w = static_cast<int>(image.width);
    const int h = static_cast<int>(image.height);
    png_image_free(&image);

    auto surface = std::make_shared<Surface>(w, h);
    const png_byte* in = rgba.data();
    for (int y = 0; y < h; ++y) {
        Pixel* row = surface->Row(y);
        for (int x = 0; x < w; ++x, in += 4) {
            // Moves alpha from last byte to top bits: 11 22 33 80 becomes 0x80112233. Alpha is
            // kept as the file has it; a file without any, as SavePng writes, comes back with
            // 0xFF.
            row[x] = (static_cast<Pixel>(in[3]) << 24) | (static_cast<Pixel>(in[0]) << 16) |
                     (static_cast<Pixel>(in[1]) << 8) | static_cast<Pixel>(in[2]);
        }
    }
    return surface;
}

}  // namespace win
