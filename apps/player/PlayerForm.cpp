// The player's form class: the playlist, the actions behind its keys and
// menu, the position, time and volume controls, and the form file.
#include "apps/player/PlayerForm.h"

#include <algorithm>
#include <filesystem>

#include "apps/player/CommandLine.h"
#include "mplayer2/mci/Mci.h"
#include "package/Pellax.h"
#include "platform/mci/Service.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/TypeInfo.h"
#include "platform/win/Input.h"
#include "platform/win/Resource.h"
#include "platform/win/Window.h"

void PellaxResources_player();

namespace player {

using namespace mplayer2;
using namespace mci;

std::string WindowTitle(const std::string& file) {
    if (file.empty()) return "Pellax player";
    return std::filesystem::path(file).filename().string() + " - Pellax player";
}

orvpellax::TKorvelMediaPlayer* TPlayerForm::Player() const {
    return dynamic_cast<orvpellax::TKorvelMediaPlayer*>(FindComponent("Player"));
}

vcl::TPanel* TPlayerForm::Screen() const { return dynamic_cast<vcl::TPanel*>(FindComponent("Screen")); }

vcl::TPanel* TPlayerForm::ControlsPanel() const { return dynamic_cast<vcl::TPanel*>(FindComponent("Controls")); }

vcl::TTrackBar* TPlayerForm::PositionBar() const { return dynamic_cast<vcl::TTrackBar*>(FindComponent("Position")); }

vcl::TTrackBar* TPlayerForm::VolumeBar() const { return dynamic_cast<vcl::TTrackBar*>(FindComponent("Volume")); }

vcl::TCheckBox* TPlayerForm::MuteBox() const { return dynamic_cast<vcl::TCheckBox*>(FindComponent("Mute")); }

vcl::TOpenDialog* TPlayerForm::OpenDialog() const {
    return dynamic_cast<vcl::TOpenDialog*>(FindComponent("OpenDialog"));
}

vcl::TLabel* TPlayerForm::TimeLabel() const { return dynamic_cast<vcl::TLabel*>(FindComponent("Time")); }

// ---- position and time -------------------------------------------------

void TPlayerForm::ShowPosition() {
    auto* bar = PositionBar();
    auto* label = TimeLabel();
    if (!bar || !label) return;
    int position = 0, length = 0;
    if (!openFailed_ && !playlist_.empty()) {
        length = std::max(0, Player()->GetLength());
        position = std::clamp(Player()->GetPosition(), 0, length);
    }
    // While the user drags, the bar and the time show where the drag is.
    if (bar->GetMouseCapture()) {
        position = bar->GetPosition();
    } else {
        updating_ = true;
        bar->SetMax(length);
        bar->SetPageSize(std::max(1, length / 10));
        bar->SetLineSize(5000);
        bar->SetPosition(position);
        updating_ = false;
    }
    label->SetCaption(FormatTime(position, length) + " / " + FormatTime(length, length));
}

void TPlayerForm::TickerTimer(vcl::TObject*) {
    if (!pendingMessage_.empty()) {
        const std::string text = std::move(pendingMessage_);
        pendingMessage_.clear();
        vcl::ShowMessage(text);
    }
    auto* bar = PositionBar();
    if (resumeAfterDrag_ && bar && !bar->GetMouseCapture()) {
        resumeAfterDrag_ = false;
        if (!openFailed_ && !playlist_.empty()) StartPlay();
    }
    ShowPosition();
}

void TPlayerForm::PositionChange(vcl::TObject*) {
    auto* bar = PositionBar();
    if (updating_ || !bar || openFailed_ || playlist_.empty()) return;
    auto* p = Player();
    if (bar->GetMouseCapture()) {
        if (p->GetMode() == mpPlaying) {
            p->PauseOnly();
            playing_ = false;
            resumeAfterDrag_ = true;
        }
        p->SetPosition(bar->GetPosition());
    } else {
        SeekTo(bar->GetPosition());
    }
    ShowPosition();
}

void TPlayerForm::MuteClick(vcl::TObject*) {
    if (updating_) return;
    if (auto* box = MuteBox()) SetMuted(box->GetChecked());
}

void TPlayerForm::ScreenDblClick(vcl::TObject*) { ToggleFullScreen(); }

void TPlayerForm::OpenWithDialog() {
    auto* dialog = OpenDialog();
    if (!dialog) return;
    if (dialog->GetFilter().empty()) {
        // The media filter comes from the service's own extension table.
        std::string patterns;
        for (const mci::MediaExtension& e : mci::MediaExtensions()) {
            if (!patterns.empty()) patterns += ';';
            patterns += std::string("*") + e.extension;
        }
        dialog->SetFilter("Media files|" + patterns + "|All files|*");
    }
    if (!playlist_.empty()) dialog->SetFileName(playlist_[current_]);
    if (dialog->Execute() && !dialog->Files().empty()) OpenList(dialog->Files(), true);
}

void TPlayerForm::VolumeChange(vcl::TObject*) {
    if (updating_) return;
    if (auto* bar = VolumeBar()) SetVolume(bar->GetPosition());
}

// ---- playlist ----------------------------------------------------------

bool TPlayerForm::OpenList(const std::vector<std::string>& files, bool play) {
    if (files.empty()) return false;
    playlist_ = files;
    return OpenEntry(0, play);
}

bool TPlayerForm::OpenEntry(std::size_t index, bool play) {
    if (index >= playlist_.size()) return false;
    auto* p = Player();
    current_ = index;
    playing_ = false;
    const std::string& file = playlist_[index];
    p->Close();
    p->SetFileName(file);
    UpdateTitle();
    openFailed_ = true;
    if (infoView_) infoView_->Hide();
    if (!vcl::FileExists(file)) {
        ReportOpenFailure(file, "The file does not exist or cannot be read.");
        return false;
    }
    try {
        p->Open();
        p->SetTimeFormat(tfMilliseconds);
    } catch (const vcl::Exception& e) {
        ReportOpenFailure(file, vcl::ExceptionText(e));
        return false;
    }
    openFailed_ = false;
    // The picture lies in a panel of the player's inside the container: a
    // double click on it works as one on the container.
    for (vcl::TControl* c : Screen()->Controls()) c->OnDblClick = vcl::TNotifyEvent(this, &TPlayerForm::ScreenDblClick);
    ShowInfo(file, !p->GetCapabilities().Contains(mpUsesWindow));
    ApplyAudio();
    p->SetNotify(true);
    ShowPosition();
    if (EntryOpened) EntryOpened(file);
    if (play) {
        StartPlay();
    }
    return true;
}

void TPlayerForm::ShowInfo(const std::string& file, bool audioOnly) {
    if (!audioOnly) {
        if (infoView_) infoView_->Hide();
        return;
    }
    if (!infoView_) {
        infoView_ = new TMediaInfoView(this);
        infoView_->SetAlign(vcl::alClient);
        infoView_->SetParent(Screen());
    }
    infoView_->ShowFile(file);
    infoView_->Show();
}

void TPlayerForm::ReportOpenFailure(const std::string& file, const std::string& why) {
    vcl::ShowMessage("Cannot play " + file + ":\n" + why +
                     "\nCheck that the file is a complete audio or video file, or open another one.");
}

void TPlayerForm::UpdateTitle() {
    const std::string title = WindowTitle(playlist_.empty() ? std::string{} : playlist_[current_]);
    SetCaption(title);
}

// ---- actions -----------------------------------------------------------

const std::vector<Action>& TPlayerForm::Actions() {
    static const std::vector<Action> actions = {
        {"Open...", true, {{'O', false}, {'O', true}}, &TPlayerForm::OpenWithDialog},
        {"Full screen", true, {{'F', false}}, &TPlayerForm::ToggleFullScreen},
        {"Mute", true, {{'M', false}}, &TPlayerForm::ToggleMute},
        {"Quit", true, {{'Q', false}, {'W', true}}, &TPlayerForm::Quit},
        {"Play or pause", false, {{win::VK_SPACE, false}}, &TPlayerForm::PlayPause},
        {"Forward 5 s", false, {{win::VK_RIGHT, false}}, &TPlayerForm::SeekForward},
        {"Back 5 s", false, {{win::VK_LEFT, false}}, &TPlayerForm::SeekBack},
        {"Louder", false, {{win::VK_UP, false}}, &TPlayerForm::VolumeUp},
        {"Softer", false, {{win::VK_DOWN, false}}, &TPlayerForm::VolumeDown},
        {"To the start", false, {{win::VK_HOME, false}}, &TPlayerForm::SeekHome},
        {"To the end", false, {{win::VK_END, false}}, &TPlayerForm::SeekEnd},
        {"Next frame", false, {{win::VK_OEM_PERIOD, false}}, &TPlayerForm::FrameForward},
        {"Previous frame", false, {{win::VK_OEM_COMMA, false}}, &TPlayerForm::FrameBack},
        {"Leave full screen", false, {{win::VK_ESCAPE, false}}, &TPlayerForm::LeaveFullScreen},
    };
    return actions;
}

void TPlayerForm::FormKeyDown(vcl::TObject*, win::WORD& key, vcl::TShiftState shift) {
    const bool control = shift.Contains(vcl::ssCtrl);
    // The bar moves between its buttons and presses them with its own keys
    // while it has the focus.
    auto* p = Player();
    const bool barKey = key == win::VK_LEFT || key == win::VK_RIGHT || key == win::VK_UP || key == win::VK_DOWN ||
                        key == win::VK_SPACE || key == win::VK_RETURN;
    if (p && p->Focused() && barKey && !control) return;
    for (const Action& a : Actions()) {
        for (const Shortcut& s : a.keys) {
            if (s.key != key || s.control != control) continue;
            key = 0;
            (this->*a.run)();
            return;
        }
    }
}

bool TPlayerForm::PressBarButton(TMPBtnType button) {
    // A press and release over the button's cell: the bar's own click path,
    // so that its buttons follow as for a user's click.
    auto* bar = Player();
    if (!bar->HandleAllocated() || !bar->GetVisible()) return false;
    const TButtonSet enabled = bar->GetAutoEnable() ? bar->GetAutoEnabledButtons() : bar->GetEnabledButtons();
    if (!enabled.Contains(button) || !bar->GetVisibleButtons().Contains(button)) return false;
    int cell = 0;
    for (TMPBtnType b : kButtons) {
        if (b == button) break;
        if (bar->GetVisibleButtons().Contains(b)) ++cell;
    }
    int visible = 0;
    for (TMPBtnType b : kButtons) visible += bar->GetVisibleButtons().Contains(b) ? 1 : 0;
    const int cellWidth = (bar->GetWidth() - 1) / std::max(1, visible);
    win::POINT pt{cell * cellWidth + cellWidth / 2, bar->GetHeight() / 2};
    win::ClientToTop(bar->GetHandle(), &pt);
    const win::HWND top = GetHandle();
    win::input::MouseDown(top, win::input::Button::Left, pt.x, pt.y);
    win::input::MouseUp(top, win::input::Button::Left, pt.x, pt.y);
    return true;
}

void TPlayerForm::StartPlay() {
    // The end of the play is the notice the playlist moves on at: the play
    // asks for one whatever the notices of earlier commands have left.
    auto* p = Player();
    p->SetNotify(true);
    if (!PressBarButton(btPlay)) p->Play();
    playing_ = true;
}

void TPlayerForm::PlayPause() {
    auto* p = Player();
    if (openFailed_ || playlist_.empty()) return;
    if (p->GetMode() == mpPlaying) {
        if (!PressBarButton(btPause)) p->PauseOnly();
        playing_ = false;
    } else {
        StartPlay();
    }
}

void TPlayerForm::SeekTo(int ms) {
    auto* p = Player();
    if (openFailed_ || playlist_.empty()) return;
    const bool wasPlaying = p->GetMode() == mpPlaying;
    playing_ = false;
    p->SetPosition(std::clamp(ms, 0, std::max(0, p->GetLength())));
    if (wasPlaying) StartPlay();
    ShowPosition();
}

void TPlayerForm::SeekBy(int ms) {
    if (openFailed_ || playlist_.empty()) return;
    SeekTo(Player()->GetPosition() + ms);
}

void TPlayerForm::SeekHome() { SeekTo(0); }

void TPlayerForm::SeekEnd() {
    if (openFailed_ || playlist_.empty()) return;
    SeekTo(Player()->GetLength());
}

void TPlayerForm::FrameForward() { StepFrame(false); }

void TPlayerForm::FrameBack() { StepFrame(true); }

namespace {

// The device the bar has open: the player opens one at a time.
MCIDEVICEID OpenDevice() {
    const std::vector<MCIDEVICEID> ids = mci::OpenDevices();
    return ids.size() == 1 ? ids.front() : 0;
}

}  // namespace

void TPlayerForm::StepFrame(bool back) {
    // One frame, where the bar's own Step and Back move by its step size.
    auto* p = Player();
    if (openFailed_ || playlist_.empty() || p->GetMode() == mpPlaying) return;
    const MCIDEVICEID id = OpenDevice();
    if (!id) return;
    MCI_ANIM_STEP_PARMS step;
    step.dwFrames = 1;
    mciSendCommandA(id, MCI_STEP, MCI_ANIM_STEP_FRAMES | (back ? MCI_ANIM_STEP_REVERSE : 0) | MCI_WAIT, &step);
    ShowPosition();
}

void TPlayerForm::ApplyAudio() {
    const MCIDEVICEID id = OpenDevice();
    if (!id) return;
    // Devices without sound refuse both; that is no error for the player.
    MCI_DGV_SETAUDIO_PARMS volume;
    volume.dwItem = MCI_DGV_SETAUDIO_VOLUME;
    volume.dwValue = static_cast<DWORD>(volume_);
    mciSendCommandA(id, MCI_SETAUDIO, MCI_DGV_SETAUDIO_ITEM | MCI_DGV_SETAUDIO_VALUE | MCI_WAIT, &volume);
    MCI_SET_PARMS audio;
    audio.dwAudio = MCI_SET_AUDIO_ALL;
    mciSendCommandA(id, MCI_SET, MCI_SET_AUDIO | (muted_ ? MCI_SET_OFF : MCI_SET_ON) | MCI_WAIT, &audio);
}

void TPlayerForm::SetVolume(int volume) {
    volume_ = std::clamp(volume, 0, 1000);
    if (auto* bar = VolumeBar(); bar && bar->GetPosition() != volume_) {
        updating_ = true;
        bar->SetPosition(volume_);
        updating_ = false;
    }
    ApplyAudio();
    if (AudioChanged) AudioChanged();
}

void TPlayerForm::SetMuted(bool muted) {
    muted_ = muted;
    if (auto* box = MuteBox(); box && box->GetChecked() != muted) {
        updating_ = true;
        box->SetChecked(muted);
        updating_ = false;
    }
    ApplyAudio();
    if (AudioChanged) AudioChanged();
}

int TPlayerForm::DeviceVolume() const {
    const MCIDEVICEID id = OpenDevice();
    MCI_STATUS_PARMS status;
    status.dwItem = MCI_DGV_STATUS_VOLUME;
    if (!id || mciSendCommandA(id, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, &status) != 0) return -1;
    return static_cast<int>(status.dwReturn);
}

int TPlayerForm::DeviceAudioOn() const {
    const MCIDEVICEID id = OpenDevice();
    MCI_STATUS_PARMS status;
    status.dwItem = MCI_DGV_STATUS_AUDIO;
    if (!id || mciSendCommandA(id, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, &status) != 0) return -1;
    return status.dwReturn == MCI_ON ? 1 : 0;
}

void TPlayerForm::ToggleFullScreen() {
    const bool full = GetWindowState() != vcl::wsFullScreen;
    // Full screen shows the picture alone.
    if (auto* c = ControlsPanel()) c->SetVisible(!full);
    SetWindowState(full ? vcl::wsFullScreen : vcl::wsNormal);
}

void TPlayerForm::LeaveFullScreen() {
    if (GetWindowState() == vcl::wsFullScreen) ToggleFullScreen();
}

void TPlayerForm::Quit() { Close(); }

// ---- the bar's events --------------------------------------------------

void TPlayerForm::PlayerNotify(vcl::TObject*) {
    auto* p = Player();
    if (!p) return;
    const TMPNotifyValues value = p->GetNotifyValue();
    p->SetNotify(true);
    // A play ends at the end of the medium; other commands' notices (a
    // seek, the open's own) can arrive stopped too.
    const bool ended = value == nvSuccessful && playing_ && p->GetMode() == mpStopped &&
                       p->GetPosition() >= p->GetLength() - 40;
    if (ended) playing_ = false;
    if (Notified) Notified(value);
    if (!ended) return;
    if (current_ + 1 < playlist_.size()) {
        OpenEntry(current_ + 1, true);
    } else if (PlaylistEnded) {
        PlaylistEnded();
    }
}

void TPlayerForm::PlayerClick(vcl::TObject*, TMPBtnType button, bool& doDefault) {
    if (button != btNext && button != btPrev) return;
    if (playlist_.size() < 2 || Player()->GetTracks() > 1) return;
    doDefault = false;
    const bool wasPlaying = Player()->GetMode() == mpPlaying;
    const std::size_t n = playlist_.size();
    OpenEntry(button == btNext ? (current_ + 1) % n : (current_ + n - 1) % n, wasPlaying);
}

void TPlayerForm::PlayerPostClick(vcl::TObject*, TMPBtnType button) {
    auto* p = Player();
    if (p->GetError() != 0) {
        // The bar keeps its buttons by the command's result after this
        // handler: a status query here would replace the result.
        if (button == btRecord) {
            const std::string file = playlist_.empty() ? std::string("a new recording") : playlist_[current_];
            pendingMessage_ = "Cannot record into " + file + ":\n" + p->GetErrorMessage() +
                              "\nConnect a microphone or another sound input, or choose one in the system's sound "
                              "settings.";
        }
        return;
    }
    // Pause on the bar also resumes.
    playing_ = button == btPlay || p->GetMode() == mpPlaying;
}

void TPlayerForm::FormDropFiles(vcl::TObject*, const std::vector<std::string>& files) {
    if (!files.empty()) OpenList(files, true);
}

void TPlayerForm::MenuClick(vcl::TObject* sender) {
    auto* item = dynamic_cast<vcl::TMenuItem*>(sender);
    if (!item) return;
    const std::string caption = vcl::StripHotkey(item->GetCaption());
    for (const Action& a : Actions()) {
        if (a.caption != caption) continue;
        (this->*a.run)();
        return;
    }
}

void RegisterPlayerForm() {
    pellax::InitializePackage();  // the package's classes
    if (vcl::classes::Find("TPlayerForm")) return;
    vcl::RegisterClass<TPlayerForm, vcl::TForm>("TPlayerForm")
        .Method("PlayerNotify", &TPlayerForm::PlayerNotify)
        .Method("PlayerClick", &TPlayerForm::PlayerClick)
        .Method("PlayerPostClick", &TPlayerForm::PlayerPostClick)
        .Method("FormKeyDown", &TPlayerForm::FormKeyDown)
        .Method("FormDropFiles", &TPlayerForm::FormDropFiles)
        .Method("MenuClick", &TPlayerForm::MenuClick)
        .Method("PositionChange", &TPlayerForm::PositionChange)
        .Method("VolumeChange", &TPlayerForm::VolumeChange)
        .Method("TickerTimer", &TPlayerForm::TickerTimer)
        .Method("MuteClick", &TPlayerForm::MuteClick)
        .Method("ScreenDblClick", &TPlayerForm::ScreenDblClick);
}

TPlayerForm* CreatePlayerForm() {
    PellaxResources_player();
    static const char anchor = 0;
    auto bytes = win::FindResourceData(win::ModuleFromAddress(&anchor), "PLAYERFORM", win::RT_RCDATA);
    if (bytes.empty()) throw vcl::Exception("The player's form file is missing from the program");
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    vcl::TComponent* root = vcl::ReadFormText(text);
    auto* form = dynamic_cast<TPlayerForm*>(root);
    if (!form || !form->Player() || !form->Screen() || !form->ControlsPanel() || !form->PositionBar() ||
        !form->VolumeBar() || !form->TimeLabel() || !form->MuteBox() || !form->OpenDialog()) {
        delete root;
        throw vcl::Exception("The player's form file does not describe the player's form");
    }
    return form;
}

}  // namespace player
