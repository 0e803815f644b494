// PNG pictures of surfaces. A picture is written under a temporary name in
// the target's directory and renamed into place, so a reader never sees a
// half-written file and a failure leaves nothing behind.
#include "platform/win/Snapshot.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace win {

namespace {

// Pictures larger than this are refused when read, so that a damaged or
// hostile file cannot ask for gigabytes.
constexpr png_uint_32 kMaxPngDimension = 32768;

// Opens a fresh file next to `path`; the name is returned in `tempPath`.
// O_EXCL with mode 0666 keeps the user's umask, unlike mkstemp's 0600.
std::FILE* OpenTemporary(const std::string& path, std::string& tempPath) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            std::FILE* file = ::fdopen(fd, "wb");
            if (file == nullptr) {
                ::close(fd);
                ::unlink(tempPath.c_str());
            }
            return file;
        }
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

}  // namespace

bool SavePng(const Surface& surface, const std::string& path) {
    return SavePng(surface, RECT{0, 0, surface.Width(), surface.Height()}, path);
}

bool SavePng(const Surface& surface, const RECT& area, const std::string& path) {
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
            const Pixel p = row[x];
            *out++ = static_cast<png_byte>((p >> 16) & 0xFF);
            *out++ = static_cast<png_byte>((p >> 8) & 0xFF);
            *out++ = static_cast<png_byte>(p & 0xFF);
        }
    }

    std::string tempPath;
    std::FILE* file = OpenTemporary(path, tempPath);
    if (file == nullptr) return false;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    bool ok = png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(::fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    ok = ok && std::rename(tempPath.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tempPath.c_str());
    return ok;
}

HBITMAP LoadPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return nullptr;
    if (image.width == 0 || image.height == 0 || image.width > kMaxPngDimension ||
        image.height > kMaxPngDimension) {
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return nullptr;
    }
    const int w = static_cast<int>(image.width);
    const int h = static_cast<int>(image.height);
    png_image_free(&image);

    auto surface = std::make_shared<Surface>(w, h);
    const png_byte* in = rgba.data();
    for (int y = 0; y < h; ++y) {
        Pixel* row = surface->Row(y);
        for (int x = 0; x < w; ++x, in += 4) {
            row[x] = (static_cast<Pixel>(in[3]) << 24) | (static_cast<Pixel>(in[0]) << 16) |
                     (static_cast<Pixel>(in[1]) << 8) | static_cast<Pixel>(in[2]);
        }
    }
    return surface;
}

}  // namespace win
