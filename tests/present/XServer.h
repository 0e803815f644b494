// A private X display for the ui tests: starts Xvfb on a free display
// number, points DISPLAY at it, and offers what the tests look at from the
// X side (windows by title, geometry, pixels on the screen, the cursor
// image) and a way to run the X tools (xdotool) with a time limit.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/win/Types.h"

namespace present::test {

class XServer {
public:
    // Whether an Xvfb executable is on PATH.
    static bool Installed();
    // Starts Xvfb and sets DISPLAY; null (with `error` set) on failure.
    static std::unique_ptr<XServer> Start(std::string* error);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& Display() const { return display_; }

    // The id of the visible window whose title is exactly `title`, waiting
    // for it up to `limit`; 0 when there is none.
    unsigned long FindWindow(const std::string& title, std::chrono::milliseconds limit) const;
    // Whether a visible window has that title now.
    bool HasWindow(const std::string& title) const;
    // Position on the screen and size; empty when the window is gone.
    win::RECT Geometry(unsigned long window) const;
    // What the screen shows in `area` (screen coordinates).
    win::Surface Capture(const win::RECT& area) const;
    win::COLORREF PixelAt(int x, int y) const;
    // Describes the cursor image shown now (size, hot spot, pixels).
    std::string CursorSignature() const;

private:
    XServer() = default;
    int pid_ = -1;
    std::string display_;
};

// Runs a shell command, killed after `limit`; its standard output. `status`
// gets the exit status (124 after the limit).
std::string RunCommand(const std::string& command, int* status = nullptr,
                std::chrono::seconds limit = std::chrono::seconds(10));

// The base of a suite whose tests share one X server, started for the
// suite; its tests skip where Xvfb is not installed.
class XServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!XServer::Installed()) return;
        server_ = XServer::Start(&startError_).release();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!XServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_NE(server_, nullptr) << startError_;
    }

    static inline XServer* server_ = nullptr;
    static inline std::string startError_;
};

}  // namespace present::test
