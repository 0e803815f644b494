/*
 * Runs a form modally by pumping messages until the form has a modal result, with the other
 * windows disabled meanwhile. The question builds its form on the stack and hands it to that same
 * loop, so the form and its controls live only until the answer is returned.
 */
#include "apps/designer/Question.h"

#include <vector>

#include "platform/vcl/Button.h"
#include "platform/vcl/Label.h"
#include "platform/win/Window.h"

namespace designer {

vcl::TModalResult AskYesNoCancel(const std::string& title, const std::string& question) {
    vcl::TForm form(nullptr);
    form.SetCaption(title);
    form.SetBounds(0, 0, 360, 120);
    auto* text = new vcl::TLabel(&form);
    text->SetParent(&form);
    text->SetBounds(16, 16, 328, 40);
    text->SetCaption(question);
    const struct {
        const char* caption;
        vcl::TModalResult result;
    } buttons[] = {{"&Yes", vcl::mrYes}, {"&No", vcl::mrNo}, {"Cancel", vcl::mrCancel}};
    // Three steps of 96 back from the right edge: the buttons start at 72, 168 and 264.
    int x = 360 - 3 * 96;
    for (const auto& b : buttons) {
        auto* button = new vcl::TButton(&form);
        button->SetParent(&form);
        button->SetBounds(x, 76, 88, 28);
        button->SetCaption(b.caption);
        button->SetModalResult(b.result);
        button->SetDefault(b.result == vcl::mrYes);
        button->SetCancel(b.result == vcl::mrCancel);
        x += 96;
    }
    return ShowModal(form);
}

vcl::TModalResult ShowModal(vcl::TForm& form) {
    form.SetModalResult(vcl::mrNone);
    // Closing only records a result, which ends the loop; caNone leaves the form itself to its
    // caller.
    form.OnClose = vcl::TCloseEvent::FromFunction([&form](vcl::TObject*, vcl::TCloseAction& action) {
        if (form.GetModalResult() == vcl::mrNone) form.SetModalResult(vcl::mrCancel);
        action = vcl::caNone;
    });
    std::vector<win::HWND> disabled;
    for (win::HWND h : win::GetTopLevelWindows()) {
        // Windows already disabled are not listed, so a nested dialog doesn't enable what an outer
        // one disabled.
        if (h == form.GetHandle() || !win::IsWindowVisible(h) || !win::IsWindowEnabled(h)) continue;
        win::EnableWindow(h, 0);
        disabled.push_back(h);
    }
    form.Show();
    while (form.GetModalResult() == vcl::mrNone && !vcl::Application()->GetTerminated())
        vcl::Application()->HandleMessage();
    form.Hide();
    for (win::HWND h : disabled)
        if (win::IsWindow(h)) win::EnableWindow(h, 1);
    const vcl::TModalResult r = form.GetModalResult();
    // The loop also ends when the application terminates; with no result set, that counts as
    // Cancel.
    return r == vcl::mrNone ? vcl::mrCancel : r;
}

}  // namespace designer
