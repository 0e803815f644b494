// Completion notices: each notifying command gets exactly one, of the right
// kind, at its callback window, with the device id in lParam.
#include <gtest/gtest.h>

#include <vector>

#include "platform/mciapi/Mci.h"
#include "platform/mci/Notifier.h"
#include "platform/win/Window.h"

using namespace mci;

namespace {

struct Notice {
    win::HWND hwnd;
    win::WPARAM code;
    win::LPARAM device;
    friend bool operator==(const Notice&, const Notice&) = default;
};

class NotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (win::HWND* h : {&a_, &b_}) {
            win::CreateParams cp;
            cp.width = 10;
            cp.height = 10;
            cp.visible = false;
            cp.proc = [this](win::HWND hwnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp) -> win::LRESULT {
                if (msg == MM_MCINOTIFY) notices_.push_back({hwnd, wp, lp});
                return win::DefWindowProc(hwnd, msg, wp, lp);
            };
            *h = win::CreateWindowEx(cp);
            ASSERT_TRUE(*h);
        }
    }
    void TearDown() override {
        win::DestroyWindow(a_);
        win::DestroyWindow(b_);
        Drain();
    }
    std::vector<Notice> Drain() {
        win::MSG msg;
        while (win::PeekMessage(&msg)) win::DispatchMessage(msg);
        std::vector<Notice> out;
        out.swap(notices_);
        return out;
    }
    win::HWND a_, b_;
    std::vector<Notice> notices_;
};

TEST_F(NotifierTest, EachNotifyingCommandEndsExactlyOnce) {
    Notifier n(7);
    n.Begin(MCI_NOTIFY, a_.ToWord());  // a notifying play
    n.Begin(MCI_NOTIFY, b_.ToWord());  // a second one replaces it
    EXPECT_EQ(Drain(), (std::vector<Notice>{{a_, MCI_NOTIFY_SUPERSEDED, 7}}));
    n.Abort();                         // a stop interrupts it
    n.Abort();                         // nothing left to end
    n.Complete();
    EXPECT_EQ(Drain(), (std::vector<Notice>{{b_, MCI_NOTIFY_ABORTED, 7}}));
    EXPECT_FALSE(n.HasPending());

    n.Begin(MCI_NOTIFY, a_.ToWord());
    n.Immediate(MCI_NOTIFY | MCI_WAIT, b_.ToWord());  // a status query in between
    n.Immediate(MCI_WAIT, b_.ToWord());               // without notify: nothing
    n.Complete();
    EXPECT_EQ(Drain(), (std::vector<Notice>{{b_, MCI_NOTIFY_SUCCESSFUL, 7}, {a_, MCI_NOTIFY_SUCCESSFUL, 7}}));

    n.Begin(MCI_NOTIFY, a_.ToWord());
    n.Begin(MCI_WAIT, a_.ToWord());  // a later play without notify still replaces it
    n.Complete();
    EXPECT_EQ(Drain(), (std::vector<Notice>{{a_, MCI_NOTIFY_SUPERSEDED, 7}}));

    n.Begin(MCI_NOTIFY, b_.ToWord());
    n.Fail();
    EXPECT_EQ(Drain(), (std::vector<Notice>{{b_, MCI_NOTIFY_FAILURE, 7}}));
}

TEST_F(NotifierTest, AGoneDeviceAbortsItsPendingCommand) {
    {
        Notifier n(3);
        n.Begin(MCI_NOTIFY, a_.ToWord());
    }
    EXPECT_EQ(Drain(), (std::vector<Notice>{{a_, MCI_NOTIFY_ABORTED, 3}}));
    // A destroyed callback window just gets nothing.
    Notifier n(4);
    n.Begin(MCI_NOTIFY, b_.ToWord());
    win::DestroyWindow(b_);
    EXPECT_FALSE(Notifier::Post(b_.ToWord(), MCI_NOTIFY_SUCCESSFUL, 4));
    n.Complete();
    EXPECT_TRUE(Drain().empty());
}

}  // namespace
