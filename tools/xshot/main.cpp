// Writes a PNG of an X display's root window, or of a rectangle of it:
//   xshot OUT.png [x y width height]
// The ui tests use it to look at what a real window shows.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/win/Snapshot.h"

// Grabs the root window's pixels into an XImage, copies them one at a time into a win::Surface and
// passes that to win::SavePng; the exit status is 2 for a wrong argument count, 1 for a failed
// step and 0 on success.
int main(int argc, char** argv) {
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: xshot OUT.png [x y width height]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xshot: cannot open display\n");
        return 1;
    }
    Window root = DefaultRootWindow(display);
    XWindowAttributes attrs;
    XGetWindowAttributes(display, root, &attrs);
    // Without a rectangle on the command line, these defaults cover the whole root window.
    int x = 0, y = 0, w = attrs.width, h = attrs.height;
    if (argc == 6) {
        x = std::atoi(argv[2]);
        y = std::atoi(argv[3]);
        w = std::atoi(argv[4]);
        h = std::atoi(argv[5]);
    }
    // The offset is applied here, so the loops below index the image from 0,0 whatever x and y
    // are.
    XImage* image = XGetImage(display, root, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "xshot: cannot read the screen\n");
        XCloseDisplay(display);
        return 1;
    }
    win::Surface surface(w, h);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const unsigned long p = XGetPixel(image, col, row);
            // The mask's trailing zero count is the channel's shift: with red_mask 0xff0000 it is
            // 16, so pixel 0x336699 gives r = 0x33.
            const auto r = static_cast<win::BYTE>((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
            const auto g = static_cast<win::BYTE>((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
            const auto b = static_cast<win::BYTE>((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
            surface.Set(col, row, win::PixelFromColor(win::RGB(r, g, b)));
        }
    // The surface holds the pixels by now, so a failed save has no X resources left to release.
    XDestroyImage(image);
    XCloseDisplay(display);
    if (!win::SavePng(surface, argv[1])) {
        std::fprintf(stderr, "xshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
