// The fixture of the ui tests: one Xvfb per test program, a presenter per
// test, and a bounded pump that runs the message loop (sleeping in SDL)
// until a condition holds. The presenter runs the repaint check whenever
// the loop goes idle; each pump and the end of the test read its log, and
// any window that differs from a paint of it whole fails the test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/Loop.h"
#include "platform/present/Presenter.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Window.h"
#include "tests/present/XServer.h"
#include "tests/support/RepaintLog.h"

namespace present::test {

class UiTest : public XServerTest {
protected:
    void SetUp() override {
        XServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(Presenter::Available());
        repaint_ = std::make_unique<support::RepaintLog>();
        repaint_->Export();
        presenter_ = std::make_unique<Presenter>();
        support::RepaintLog::Unexport();
        ASSERT_TRUE(presenter_->Active());
    }
    void TearDown() override {
        if (repaint_) {
            vcl::Application()->ProcessMessages();
            repaint_->Read("the last step");
        }
        for (vcl::TForm* f : forms_) delete f;
        forms_.clear();
        vcl::Application()->ProcessMessages();
        presenter_.reset();
    }

    // A form that the fixture deletes.
    vcl::TForm* NewForm(const std::string& title, int left, int top, int width, int height) {
        auto* f = new vcl::TForm(nullptr);
        f->SetCaption(title);
        f->SetBounds(left, top, width, height);
        forms_.push_back(f);
        return f;
    }

    // Runs the message loop until `done` holds or `limit` passes, then
    // reads the repaint checks of what it painted.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        const bool held = support::LoopUntil(done, limit, [] { vcl::Application()->ProcessMessages(); });
        vcl::Application()->ProcessMessages();
        if (repaint_) repaint_->Read("pump " + std::to_string(++pumps_));
        return held;
    }

    XServer& X() { return *server_; }
    Presenter& P() { return *presenter_; }

    std::unique_ptr<Presenter> presenter_;
    std::unique_ptr<support::RepaintLog> repaint_;
    int pumps_ = 0;
    std::vector<vcl::TForm*> forms_;
};

}  // namespace present::test
