// The fixture of the programs' ui tests: the suite's own X server with a
// real window manager (openbox) on it, as a user's desktop has.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <thread>

#include "tests/present/ChildProcess.h"
#include "tests/present/XServer.h"

namespace apptest {

// Looks at `done` every 50 ms until it holds or `limit` has passed.
inline bool PollFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(8)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

class WindowManagerTest : public present::test::XServerTest {
protected:
    static void SetUpTestSuite() {
        XServerTest::SetUpTestSuite();
        if (!server_) return;
        wm_ = present::test::StartChild({"openbox", "--sm-disable"});
        if (wm_ <= 0) return;
        PollFor([] {
            return present::test::RunCommand("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") !=
                   std::string::npos;
        });
    }
    static void TearDownTestSuite() {
        present::test::EndChild(wm_);
        XServerTest::TearDownTestSuite();
    }
    void SetUp() override {
        XServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_GT(wm_, 0) << "openbox did not start";
    }

private:
    static inline pid_t wm_ = -1;
};

}  // namespace apptest
