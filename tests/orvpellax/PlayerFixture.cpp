// The fitted player's fixture.
#include "PlayerFixture.h"

#include <fstream>
#include <sstream>

namespace orvtest {

using namespace mci;

// Builds a live form with a container panel and a player on it, and tears both down after the
// test. The form owns the two controls, so deleting it frees what the test has not deleted itself.
// OpenVideo scripts the device's answers first, then names the file and wires the container, since
// Open refuses without them. ResizeContainer pumps the message queue so that the effects have
// arrived before Puts is read.
void PlayerTest::SetUp() {
    clip = dir.File("clip.avi");
    std::ofstream(clip) << "scripted";
    previousHandler_ = vcl::SetShowMessageHandler([this](const std::string& text) { messages.push_back(text); });

    form = new vcl::TForm(nullptr);
    form->SetBounds(0, 0, 720, 560);
    form->Show();
    container = NewContainer(8, 48, 304, 244, vcl::clNavy);
    player = new ProbePlayer(form);
    player->SetBounds(8, 8, 253, 30);
    player->SetParent(form);
    Pump();
}

void PlayerTest::TearDown() {
    delete form;
    Pump();
    // Restored after the form is gone, so that a message box raised during destruction is still
    // collected; the installed lambda refers to this fixture and must not outlive it.
    vcl::SetShowMessageHandler(previousHandler_);
    vcl::Screen()->SetCursor(vcl::crDefault);
}

vcl::TPanel* PlayerTest::NewContainer(int left, int top, int width, int height, vcl::TColor color) {
    auto* panel = new vcl::TPanel(form);
    panel->SetBevelOuter(vcl::bvRaised);
    panel->SetBevelInner(vcl::bvLowered);
    panel->SetBevelWidth(1);
    panel->SetColor(color);
    panel->SetBounds(left, top, width, height);
    panel->SetParent(form);
    return panel;
}

void PlayerTest::ScriptVideo(int width, int height) {
    dev.SetItem(MCI_GETDEVCAPS, MCI_GETDEVCAPS_CAN_PLAY, 1);
    dev.SetItem(MCI_GETDEVCAPS, MCI_GETDEVCAPS_HAS_VIDEO, 1);
    dev.SetItem(MCI_GETDEVCAPS, MCI_GETDEVCAPS_DEVICE_TYPE, MCI_DEVTYPE_DIGITAL_VIDEO);
    dev.SetItem(MCI_STATUS, MCI_STATUS_MODE, MCI_MODE_STOP);
    dev.SetRect(MCI_ANIM_WHERE_SOURCE, win::RECT{0, 0, width, height});
    dev.SetRect(MCI_ANIM_WHERE_DESTINATION, win::RECT{0, 0, width, height});
}

void PlayerTest::OpenVideo(int width, int height) {
    ScriptVideo(width, height);
    player->SetFileName(clip);
    player->SetDisplay(container);
    player->Open();
}

void PlayerTest::ResizeContainer(int width, int height) {
    container->SetBounds(container->GetLeft(), container->GetTop(), width, height);
    Pump();
}

std::vector<win::RECT> PlayerTest::Puts() const {
    std::vector<win::RECT> rects;
    // Sending order is kept, which lets a test tell a nested fit from the outer one.
    for (const support::RecordedCall& c : dev.CallsOf(MCI_PUT)) rects.push_back(c.rc);
    return rects;
}

std::string Show(const win::RECT& r) {
    std::ostringstream out;
    out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
    return out.str();
}

}  // namespace orvtest
