// A shown form for the tests of the standard controls: pixels of a
// control as the form's surface holds them, messages pumped through the
// application (each pump ends with the repaint check: the form as painted
// must equal the form painted whole), and, with PELLAX_SNAPSHOT_DIR set,
// pictures of a control for a person to look at.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/Snapshot.h"
#include "platform/win/Window.h"
#include "tests/support/RepaintCheck.h"

namespace stdtest {

class ControlFixture : public ::testing::Test {
protected:
    void SetUp() override {
        form = new vcl::TForm(nullptr);
        form->SetName("Host");
        form->SetBounds(0, 0, 400, 300);
        form->Show();
    }
    void TearDown() override {
        Pump();
        delete form;
        form = nullptr;
        vcl::Application()->ProcessMessages();
        for (win::WORD vk : {win::VK_SHIFT, win::VK_CONTROL}) win::input::KeyUp(vk);
        vcl::Application()->ProcessMessages();
    }
    void Pump() {
        vcl::Application()->ProcessMessages();
        if (form && form->HandleAllocated()) support::ExpectWholeRepaint(form->GetHandle(), "pump " + std::to_string(++pumps_));
    }

    // (x, y) of the control in the form's window.
    win::POINT OnForm(vcl::TControl* c, int x, int y) {
        win::POINT p{x + c->GetLeft(), y + c->GetTop()};
        win::ClientToTop(c->GetParent()->GetHandle(), &p);
        return p;
    }
    // The colour at (x, y) of the control, after painting what is due.
    win::COLORREF Pixel(vcl::TControl* c, int x, int y) {
        Pump();
        const win::POINT p = OnForm(c, x, y);
        return win::ColorFromPixel(win::GetWindowSurface(form->GetHandle())->At(p.x, p.y));
    }
    // How many pixels of the control's rectangle `r` pass `test`.
    int CountWhere(vcl::TControl* c, const vcl::TRect& r, const std::function<bool(win::COLORREF)>& test) {
        Pump();
        const auto surface = win::GetWindowSurface(form->GetHandle());
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) {
                const win::POINT p = OnForm(c, x, y);
                if (test(win::ColorFromPixel(surface->At(p.x, p.y)))) ++n;
            }
        return n;
    }
    // How many have colour `color`.
    int Count(vcl::TControl* c, const vcl::TRect& r, vcl::TColor color) {
        const win::COLORREF want = vcl::ColorToRGB(color);
        return CountWhere(c, r, [want](win::COLORREF got) { return got == want; });
    }
    // How many are lighter than `color` in every channel.
    int CountLighter(vcl::TControl* c, const vcl::TRect& r, vcl::TColor color) {
        const win::COLORREF than = vcl::ColorToRGB(color);
        return CountWhere(c, r, [than](win::COLORREF got) {
            for (int shift : {0, 8, 16})
                if (((got >> shift) & 0xFF) <= ((than >> shift) & 0xFF)) return false;
            return true;
        });
    }
    void Snapshot(vcl::TControl* c, const std::string& name) {
        const char* dir = std::getenv("PELLAX_SNAPSHOT_DIR");
        if (!dir) return;
        Pump();
        const win::POINT p = OnForm(c, 0, 0);
        const win::RECT area{p.x, p.y, p.x + c->GetWidth(), p.y + c->GetHeight()};
        EXPECT_TRUE(win::SavePng(*win::GetWindowSurface(form->GetHandle()), area, std::string(dir) + "/" + name));
    }
    // Pointer input in the control's coordinates.
    void Press(vcl::TControl* c, int x, int y, win::input::Modifiers mods = {}) {
        const win::POINT p = OnForm(c, x, y);
        win::input::MouseDown(form->GetHandle(), win::input::Button::Left, p.x, p.y, 1, mods);
        Pump();
    }
    void Move(vcl::TControl* c, int x, int y) {
        const win::POINT p = OnForm(c, x, y);
        win::input::MouseMove(form->GetHandle(), p.x, p.y);
        Pump();
    }
    void Release(vcl::TControl* c, int x, int y) {
        const win::POINT p = OnForm(c, x, y);
        win::input::MouseUp(form->GetHandle(), win::input::Button::Left, p.x, p.y);
        Pump();
    }
    void Click(vcl::TControl* c, int x, int y) {
        Press(c, x, y);
        Release(c, x, y);
    }
    void Wheel(vcl::TControl* c, int x, int y, int notches) {
        const win::POINT p = OnForm(c, x, y);
        win::input::MouseWheel(form->GetHandle(), p.x, p.y, notches * win::WHEEL_DELTA);
        Pump();
    }
    void Key(win::WORD vk) {
        win::input::KeyDown(vk);
        win::input::KeyUp(vk);
        Pump();
    }

    vcl::TForm* form = nullptr;
    int pumps_ = 0;
};

}  // namespace stdtest
