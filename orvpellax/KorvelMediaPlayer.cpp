// TKorvelMediaPlayer: construction and destruction with DisplayPanel, the
// wiring of the container, the open and close overrides, the automatic
// open, the notify re-arming, the cursor feedback and the setters that fit
// again.
#include "orvpellax/KorvelMediaPlayer.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"

namespace orvpellax {

namespace {

const char* const kNotAvailable = " is not available.";
const char* const kNoDisplay = "Error: the KorvelMediaPlayer.Display property has not been set.";

}  // namespace

TKorvelMediaPlayer::TKorvelMediaPlayer(vcl::TComponent* AOwner) : mplayer2::TCustomMediaPlayer(AOwner) {
    // The fields start at their initial values through their initialisers.
    OnResize = vcl::TNotifyEvent(this, &TKorvelMediaPlayer::KorvelOnresize);
    OnNotify = vcl::TNotifyEvent(this, &TKorvelMediaPlayer::MPNotify);
    OnMouseDown = vcl::TMouseEvent(this, &TKorvelMediaPlayer::AdvMouseDown);
    OnMouseUp = vcl::TMouseEvent(this, &TKorvelMediaPlayer::AdvMouseUp);
    CreateDisplayPanel();
}

TKorvelMediaPlayer::~TKorvelMediaPlayer() {
    Destroying();
    // A container that outlives the player must not call back into it.
    DetachContainer();
    if (vcl::TPanel* panel = DisplayPanel) {
        DisplayPanel = nullptr;
        delete panel;  // leaves the container's controls and the player's components
    }
}

void TKorvelMediaPlayer::CreateDisplayPanel() {
    DisplayPanel = new vcl::TPanel(this);
    DisplayPanel->SetCaption("");
    DisplayPanel->SetAlign(vcl::alClient);
    DisplayPanel->SetBevelInner(vcl::bvNone);
    DisplayPanel->SetBevelOuter(vcl::bvNone);
}

void TKorvelMediaPlayer::DetachContainer() {
    if (!Display) return;
    if (Display->OnCanResize == vcl::TCanResizeEvent(this, &TKorvelMediaPlayer::ParentPanelCanResize))
        Display->OnCanResize = nullptr;
    if (DisplayHost && DisplayHost->OnResize == vcl::TNotifyEvent(this, &TKorvelMediaPlayer::OnresizeWindows))
        DisplayHost->OnResize = nullptr;
    // The bar watches its own display window; keep that link if it is this
    // control.
    if (mplayer2::TCustomMediaPlayer::GetDisplay() != Display) RemoveFreeNotification(Display);
}

void TKorvelMediaPlayer::WDisplay(vcl::TWinControl* Value) {
    // The panel cannot live inside itself.
    for (vcl::TControl* c = Value; c && DisplayPanel; c = c->GetParent())
        if (c == DisplayPanel) throw vcl::EInvalidOperation("The display panel cannot be its own container");

    // A container that is let go no longer steers the picture.
    if (Value != Display) DetachContainer();
    Display = Value;
    DisplayHost = Value;
    if (!Value) {
        // Unwired: the panel leaves its container and the bar has no display
        // window, so Open refuses until a container is assigned again.
        if (DisplayPanel) DisplayPanel->SetParent(nullptr);
        mplayer2::TCustomMediaPlayer::SetDisplay(nullptr);
        return;
    }
    FreeNotification(Value);
    // The panel went down with an earlier container: make a new one.
    if (!DisplayPanel) CreateDisplayPanel();

    Value->OnCanResize = vcl::TCanResizeEvent(this, &TKorvelMediaPlayer::ParentPanelCanResize);
    DisplayPanel->SetColor(Value->Brush().GetColor());
    DisplayPanel->SetParent(Value);
    DisplayHost->OnResize = vcl::TNotifyEvent(this, &TKorvelMediaPlayer::OnresizeWindows);
    mplayer2::TCustomMediaPlayer::SetDisplay(DisplayPanel);
}

namespace {

// A location on a media server, which the device opens as it is: only a
// name on this machine can be checked for being there.
bool IsStreamLocation(const std::string& name) {
    for (const char* scheme : {"http://", "https://", "rtsp://", "rtsps://"}) {
        const std::size_t n = std::char_traits<char>::length(scheme);
        if (name.size() > n && vcl::SameText(name.substr(0, n), scheme)) return true;
    }
    return false;
}

}  // namespace

void TKorvelMediaPlayer::Open() {
    NaturalWidth = -1;
    if (FileName.empty()) return;
    if (!IsStreamLocation(FileName) && !vcl::FileExists(FileName)) {
        vcl::ShowMessage(FileName + kNotAvailable);
        return;
    }
    if (!mplayer2::TCustomMediaPlayer::GetDisplay()) {
        vcl::ShowMessage(kNoDisplay);
        return;
    }
    if (DisplayPanel) DisplayPanel->Hide();
    mplayer2::TCustomMediaPlayer::Open();
    MediaReady = true;
    ReFit();
    if (DisplayPanel) DisplayPanel->Show();
}

void TKorvelMediaPlayer::Close() {
    // The capture is armed again whatever the device answers.
    struct Rearm {
        TKorvelMediaPlayer& p;
        ~Rearm() {
            p.MediaReady = false;
            p.NaturalWidth = -1;
        }
    } rearm{*this};
    mplayer2::TCustomMediaPlayer::Close();
}

void TKorvelMediaPlayer::Play() { mplayer2::TCustomMediaPlayer::Play(); }

void TKorvelMediaPlayer::ReFit() {
    if (!DisplayPanel) return;
    OrvPOnResizeDisplay(this, DisplayPanel->ClientWidth(), DisplayPanel->ClientHeight());
}

void TKorvelMediaPlayer::OnresizeWindows(vcl::TObject* Sender) {
    (void)Sender;
    ReFit();  // the fit itself ignores a player that is not ready
}

void TKorvelMediaPlayer::KorvelOnresize(vcl::TObject* Sender) {
    (void)Sender;
    if (!AutoOpened && AutoOpen) {
        // Set first: an open that fails or is refused is not tried again.
        AutoOpened = true;
        Open();
    }
}

void TKorvelMediaPlayer::MPNotify(vcl::TObject* Sender) {
    (void)Sender;
    SetNotify(true);
}

void TKorvelMediaPlayer::AdvMouseDown(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
    vcl::Screen()->SetCursor(vcl::crHandPoint);
}

void TKorvelMediaPlayer::AdvMouseUp(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
    vcl::Screen()->SetCursor(vcl::crDefault);
}

void TKorvelMediaPlayer::WTruncate(bool Value) {
    Truncate = Value;
    if (MediaReady) ReFit();
}

void TKorvelMediaPlayer::WDisplayAlign(TAdvMpAlign Value) {
    DisplayAlign = Value;
    if (MediaReady) ReFit();
}

void TKorvelMediaPlayer::WDisplayHPos(TAdvMpHPos Value) {
    DisplayHPos = Value;
    if (MediaReady) ReFit();
}

void TKorvelMediaPlayer::WDisplayVPos(TAdvMpVPos Value) {
    DisplayVPos = Value;
    if (MediaReady) ReFit();
}

void TKorvelMediaPlayer::WZoom(std::int32_t Value) {
    if (Value <= 1) return;
    DisplayZoom = Value;
    if (MediaReady) ReFit();
}

void TKorvelMediaPlayer::Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) {
    mplayer2::TCustomMediaPlayer::Notification(AComponent, Operation);
    if (Operation != vcl::opRemove) return;
    if (AComponent == DisplayPanel) DisplayPanel = nullptr;
    if (AComponent == Display) {
        Display = nullptr;
        DisplayHost = nullptr;
    }
}

}  // namespace orvpellax
