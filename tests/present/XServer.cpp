// The private X display of the ui tests.
#include "tests/present/XServer.h"

#include "tests/present/ChildProcess.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <sstream>
#include <string_view>

// Runs one Xvfb process and answers questions about its screen by two routes. Geometry, pixel and
// cursor queries open their own Xlib connection to the stored display name, while searches by
// title run xdotool through a shell and read its output. Start puts the display name into the
// process environment, which is how xdotool finds the same server. Most failed queries come back
// as an empty value or zero, so callers test the result.
extern char** environ;

namespace present::test {
namespace {

// An X connection for one query; every call opens its own so that helper
// threads of a test can ask too.
// A window asked about may be gone by the time the server answers (the
// program under test ended, or replaced it): the query fails and says so,
// where Xlib's default handler would end the test program.
int IgnoreError(::Display*, XErrorEvent*) { return 0; }

// `d` is null when the display cannot be opened, so users test it before any Xlib call. The error
// handler belongs to the whole process and stays installed after the connection closes.
struct Connection {
    ::Display* d;
    explicit Connection(const std::string& name) : d(XOpenDisplay(name.c_str())) { XSetErrorHandler(&IgnoreError); }
    ~Connection() {
        if (d) XCloseDisplay(d);
    }
};

// Makes one shell word of `s`. Nothing is special inside single quotes except the quote itself,
// which closes the word, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

// Title as a search pattern that matches only itself.
std::string ExactPattern(const std::string& title) {
    // The anchors rule out longer titles, and the backslashes make pattern characters literal:
    // "Form1 (2)" becomes "^Form1 \(2\)$".
    std::string out = "^";
    for (char c : title) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out + "$";
}

}  // namespace

bool XServer::Installed() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((dir + "/Xvfb").c_str(), X_OK) == 0) return true;
    return false;
}

std::unique_ptr<XServer> XServer::Start(std::string* error) {
    int fds[2];
    // Close-on-exec keeps both original ends out of the started program; StartChild gives it
    // descriptor 3 without that flag.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = "pipe failed";
        return nullptr;
    }
    // Xvfb writes the display number it chose to fd 3.
    // -noreset: the server would otherwise reset whenever its last client
    // leaves (between tests) and refuse connections meanwhile.
    const pid_t pid = StartChild({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                                  "-noreset"},
                                 ChildOptions{fds[1], true});
    // With the parent's write end closed, a server that exits early ends the read at once instead
    // of using up the deadline.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        *error = "cannot start Xvfb";
        return nullptr;
    }
    std::unique_ptr<XServer> server(new XServer);
    // Set before the wait, so that each early return below also ends the process through the
    // destructor.
    server->pid_ = pid;
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The number may arrive in pieces, so only the newline shows that it is whole: "1" followed by
    // "2\n" is display 12. Each poll gets just the time left until the common deadline.
    while (number.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buf[32];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        *error = "Xvfb did not report a display";
        return nullptr;  // the destructor stops the process
    }
    number.erase(number.find('\n'));
    server->display_ = ":" + number;
    // Programs started later inherit this, and without WAYLAND_DISPLAY a toolkit cannot pick a
    // Wayland session over the private server.
    setenv("DISPLAY", server->display_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    return server;
}

XServer::~XServer() { EndChild(pid_); }

unsigned long XServer::FindWindow(const std::string& title, std::chrono::milliseconds limit) const {
    // The cast drops fractions, so a second is added: 5500 ms gives 6 s and 300 ms gives 1 s.
    // Without it a short limit would become 0, which turns `timeout` off, and --sync waits until a
    // match appears.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit) + std::chrono::seconds(1);
    const std::string out =
        RunCommand("xdotool search --sync --onlyvisible --name " + Quote(ExactPattern(title)), nullptr, seconds);
    // Takes the first id when several lines are printed, and gives 0 for empty output.
    return std::strtoul(out.c_str(), nullptr, 10);
}

bool XServer::HasWindow(const std::string& title) const {
    int status = 0;
    const std::string out = RunCommand("xdotool search --onlyvisible --name " + Quote(ExactPattern(title)), &status);
    return status == 0 && std::strtoul(out.c_str(), nullptr, 10) != 0;
}

win::RECT XServer::Geometry(unsigned long window) const {
    Connection c(display_);
    if (!c.d) return win::RECT{};
    XWindowAttributes a;
    if (!XGetWindowAttributes(c.d, window, &a)) return win::RECT{};
    int x = 0, y = 0;
    ::Window child;
    // Under a window manager the window's own x and y may be relative to a frame, so its corner is
    // translated to the root window instead.
    if (!XTranslateCoordinates(c.d, window, DefaultRootWindow(c.d), 0, 0, &x, &y, &child)) return win::RECT{};
    return win::RECT{x, y, x + a.width, y + a.height};
}

win::Surface XServer::Capture(const win::RECT& area) const {
    win::Surface out(area.Width(), area.Height());
    Connection c(display_);
    if (!c.d || out.Empty()) return out;
    XImage* image = XGetImage(c.d, DefaultRootWindow(c.d), area.left, area.top, static_cast<unsigned>(area.Width()),
                              static_cast<unsigned>(area.Height()), AllPlanes, ZPixmap);
    // An area reaching beyond the screen makes XGetImage fail; the surface then goes back with its
    // size but no captured pixels.
    if (!image) return out;
    for (int y = 0; y < area.Height(); ++y)
        for (int x = 0; x < area.Width(); ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // Shifting by the mask's trailing zeros brings a channel down to 0..255: with red mask
            // 0xFF0000, pixel 0x123456 gives 0x12.
            const auto r = static_cast<win::BYTE>((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
            const auto g = static_cast<win::BYTE>((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
            const auto b = static_cast<win::BYTE>((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
            out.Set(x, y, win::PixelFromColor(win::RGB(r, g, b)));
        }
    XDestroyImage(image);
    return out;
}

win::COLORREF XServer::PixelAt(int x, int y) const {
    return win::ColorFromPixel(Capture(win::RECT{x, y, x + 1, y + 1}).At(0, 0));
}

std::string XServer::CursorSignature() const {
    Connection c(display_);
    if (!c.d) return {};
    XFixesCursorImage* image = XFixesGetCursorImage(c.d);
    if (!image) return {};
    std::uint64_t hash = 1469598103934665603ull;
    for (int i = 0; i < image->width * image->height; ++i) {
        // Xor followed by multiplication makes the result depend on the order of the pixels as
        // well as their values.
        hash ^= static_cast<std::uint64_t>(image->pixels[i]);
        hash *= 1099511628211ull;
    }
    std::ostringstream s;
    s << image->width << "x" << image->height << "@" << image->xhot << "," << image->yhot << "#" << hash;
    XFree(image);
    return s.str();
}

std::string RunCommand(const std::string& command, int* status, std::chrono::seconds limit) {
    // The prefix limits a single simple command; in a pipeline it would cover just the first part.
    const std::string full = "timeout " + std::to_string(limit.count()) + " " + command + " 2>/dev/null";
    FILE* pipe = popen(full.c_str(), "r");
    if (!pipe) {
        if (status) *status = -1;
        return {};
    }
    std::string out;
    char buf[256];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    const int rc = pclose(pipe);
    // A shell ended by a signal has no exit status and is reported as -1, like a failed popen.
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

}  // namespace present::test
