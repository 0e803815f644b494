// The player's form class: the playlist, the actions behind its keys and
// menu, the position, time and volume controls, and the form file.
#include "apps/player/PlayerForm.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <filesystem>

#include "apps/player/CommandLine.h"
#include "platform/mciapi/Mci.h"
#include "package/Pellax.h"
#include "platform/mci/Service.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/TypeInfo.h"
#include "platform/win/Input.h"
#include "platform/win/Resource.h"
#include "platform/win/Window.h"

// Runs the player's form: it plays a list of files one after another through a single media player
// control and keeps the position, time, volume and mute controls in step with it. OpenList and
// OpenEntry load a file, StartPlay sets it going, and PlayerNotify opens the next entry when a
// play has reached its end. The handlers share a few flags: openFailed_ says that no usable file
// is open, playing_ tells the end of a play from other stops, and updating_ marks changes to the
// controls made by the code itself. The controls are found by name, and CreatePlayerForm refuses a
// form that lacks one of them.
void PellaxResources_player();

namespace player {

using namespace mplayer2;
using namespace mci;

std::string WindowTitle(const std::string& file) {
    if (file.empty()) return "Pellax player";
    return std::filesystem::path(file).filename().string() + " - Pellax player";
}

orvpellax::TKorvelMediaPlayer* TPlayerForm::Player() const {
    // The form's player is found by its class: any form that has one plays.
    for (vcl::TComponent* c : Components())
        if (auto* p = dynamic_cast<orvpellax::TKorvelMediaPlayer*>(c)) return p;
    return nullptr;
}

vcl::TWinControl* TPlayerForm::Screen() const {
    auto* p = Player();
    return p ? p->GetDisplay() : nullptr;
}

vcl::TTrackBar* TPlayerForm::PositionBar() const { return dynamic_cast<vcl::TTrackBar*>(FindComponent("Position")); }

vcl::TTrackBar* TPlayerForm::VolumeBar() const { return dynamic_cast<vcl::TTrackBar*>(FindComponent("Volume")); }

vcl::TLabel* TPlayerForm::LevelLabel() const { return dynamic_cast<vcl::TLabel*>(FindComponent("Level")); }

vcl::TLabel* TPlayerForm::TitleLabel() const { return dynamic_cast<vcl::TLabel*>(FindComponent("Title")); }

void TPlayerForm::ButtonsResize(vcl::TObject*) {
    // The title takes the room between the bar and the volume bar.
    auto* title = TitleLabel();
    auto* volume = VolumeBar();
    auto* p = Player();
    if (!title || !volume || !p || title->GetParent() != volume->GetParent()) return;
    const int left = p->GetLeft() + p->GetWidth() + 8;
    const int width = volume->GetLeft() - 8 - left;
    title->SetVisible(width >= 24);
    if (width >= 24) title->SetBounds(left, title->GetTop(), width, title->GetHeight());
}

void TPlayerForm::ShowLevel() {
    const std::string percent = std::to_string((volume_ + 5) / 10) + "%";
    if (auto* level = LevelLabel()) level->SetCaption(muted_ ? "muted" : percent);
    if (auto* bar = VolumeBar()) {
        bar->SetHint("Volume " + percent);
        bar->SetShowHint(true);
    }
}

vcl::TCheckBox* TPlayerForm::MuteBox() const { return dynamic_cast<vcl::TCheckBox*>(FindComponent("Mute")); }

vcl::TOpenDialog* TPlayerForm::OpenDialog() const {
    for (vcl::TComponent* c : Components())
        if (auto* d = dynamic_cast<vcl::TOpenDialog*>(c)) return d;
    return nullptr;
}

vcl::TLabel* TPlayerForm::TimeLabel() const { return dynamic_cast<vcl::TLabel*>(FindComponent("Time")); }

namespace {

// The device the bar has open: the player opens one at a time.
MCIDEVICEID OpenDevice() {
    // No open device, or more than one, gives 0, which the callers take as nothing to command.
    const std::vector<MCIDEVICEID> ids = mci::OpenDevices();
    return ids.size() == 1 ? ids.front() : 0;
}

// The size the device draws the picture at; 0 x 0 for none.
std::pair<int, int> DestinationSize(MCIDEVICEID id) {
    MCI_ANIM_RECT_PARMS where{};
    if (!id || mciSendCommandA(id, MCI_WHERE, MCI_ANIM_WHERE_DESTINATION, &where) != 0) return {0, 0};
    return {where.rc.right - where.rc.left, where.rc.bottom - where.rc.top};
}

}  // namespace

// ---- position and time -------------------------------------------------

void TPlayerForm::ShowPosition() {
    auto* bar = PositionBar();
    auto* label = TimeLabel();
    if (!bar || !label) return;
    int position = 0, length = 0;
    // Without an open file both times stay zero, so the label reads "0:00 / 0:00" and the device
    // is not asked.
    if (!openFailed_ && !playlist_.empty()) {
        // The length is kept from going negative because std::clamp needs its upper bound to be no
        // lower than the lower one.
        length = std::max(0, Player()->GetLength());
        position = std::clamp(Player()->GetPosition(), 0, length);
    }
    // While the user drags, the bar and the time show where the drag is.
    if (bar->GetMouseCapture()) {
        position = bar->GetPosition();
    } else {
        // PositionChange returns at once while updating_ is set; otherwise each refresh would
        // count as a move by the user and seek. The maximum is set before the position, which may
        // lie beyond the old maximum.
        updating_ = true;
        bar->SetMax(length);
        bar->SetPageSize(std::max(1, length / 10));
        bar->SetLineSize(5000);
        bar->SetPosition(position);
        updating_ = false;
    }
    // The length is the reference for both times, so they take the same form: 65 s into two hours
    // shows as "0:01:05 / 2:00:00".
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
    RedecodeStillPicture();
    // A stream that fills its buffer says how far it has got.
    const int buffered = playing_ ? DeviceStatus(mci::MCI_DGV_STATUS_BUFFERED, 100) : 100;
    if (buffered != buffered_) {
        buffered_ = buffered;
        if (buffered < 100 && note_) note_->ShowFor("Buffering " + std::to_string(buffered) + "%", std::chrono::seconds(1));
        if (Buffering) Buffering(buffered);
    }
    if (note_) note_->Tick();
    ShowPosition();
}


void TPlayerForm::NoteDecodedSize() { decodedSize_ = DestinationSize(OpenDevice()); }

void TPlayerForm::RedecodeStillPicture() {
    // A picture that stands still is scaled when its rectangle changes (the
    // device makes no frames then). Once the size has settled for a tick,
    // the frame is decoded again at the new size: a seek to where it stands.
    auto* p = Player();
    if (openFailed_ || playlist_.empty() || InfoView() || !p->GetCapabilities().Contains(mpUsesWindow)) return;
    const MCIDEVICEID id = OpenDevice();
    const std::pair<int, int> size = DestinationSize(id);
    if (p->GetMode() == mpPlaying || p->GetMode() == mpSeeking || size.first <= 0) {
        decodedSize_ = size;
        pendingSize_ = size;
        return;
    }
    if (size == decodedSize_) return;
    if (size != pendingSize_) {
        pendingSize_ = size;
        return;
    }
    MCI_STATUS_PARMS status{};
    status.dwItem = MCI_STATUS_POSITION;
    if (mciSendCommandA(id, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, &status) != 0) return;
    MCI_SEEK_PARMS seek{};
    seek.dwTo = static_cast<DWORD>(status.dwReturn);
    mciSendCommandA(id, MCI_SEEK, MCI_TO, &seek);
    decodedSize_ = size;
}

void TPlayerForm::PositionChange(vcl::TObject*) {
    auto* bar = PositionBar();
    if (updating_ || !bar || openFailed_ || playlist_.empty()) return;
    auto* p = Player();
    if (bar->GetMouseCapture()) {
        if (p->GetMode() == mpPlaying) {
            p->Stop();  // harmless on a stopped device; a failed one refuses it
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
    // SetMuted changes the box under updating_, and this test keeps that change from calling
    // SetMuted again.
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
    // The dialog starts at the file playing; a stream has no folder here,
    // so the dialog keeps the one it was last in.
    if (!playlist_.empty() && !IsStreamLocation(playlist_[current_])) dialog->SetFileName(playlist_[current_]);
    if (dialog->Execute() && !dialog->Files().empty()) OpenList(dialog->Files(), true);
}

void TPlayerForm::VolumeChange(vcl::TObject*) {
    if (updating_) return;
    if (auto* bar = VolumeBar()) SetVolume(bar->GetPosition());
}

// ---- playlist ----------------------------------------------------------

bool TPlayerForm::OpenList(const std::vector<std::string>& files, bool play) {
    // An empty list keeps the old playlist.
    if (files.empty()) return false;
    playlist_ = files;
    return OpenEntry(0, play);
}

bool TPlayerForm::OpenEntry(std::size_t index, bool play) {
    if (index >= playlist_.size()) return false;
    auto* p = Player();
    SaveHistory();
    current_ = index;
    playing_ = false;
    const std::string& file = playlist_[index];
    p->Close();
    openFile_.clear();
    p->SetFileName(file);
    UpdateTitle();
    openFailed_ = true;
    if (infoView_) infoView_->Hide();
    if (!IsStreamLocation(file) && !vcl::FileExists(file)) {
        ReportOpenFailure(file, "", true);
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
    openFile_ = file;
    // The picture lies in a panel of the player's inside the container: a
    // double click on it works as one on the container.
    for (vcl::TControl* c : Screen()->Controls()) c->OnDblClick = vcl::TNotifyEvent(this, &TPlayerForm::ScreenDblClick);
    ShowInfo(file, !p->GetCapabilities().Contains(mpUsesWindow));
    if (auto* title = TitleLabel()) {
        const MediaInfo* info = InfoView() ? &InfoView()->Info() : nullptr;
        std::string text = info && !info->title.empty() ? info->title : std::filesystem::path(file).filename().string();
        if (info && !info->artist.empty()) text += " - " + info->artist;
        title->SetCaption(text);
    }
    ApplyAudio();
    ApplyMediaSettings();
    p->SetNotify(true);
    // A file played before goes on where it was left.
    if (const int at = history_.PositionOf(file); at > 0 && at < p->GetLength()) {
        p->SetPosition(at);
        if (note_)
            note_->ShowFor("Resumed at " + FormatTime(at, p->GetLength()) + " (Home: from the start)",
                           std::chrono::seconds(5));
        if (Resumed) Resumed(at);
    }
    history_.Played(file, history_.PositionOf(file));
    history_.Save();
    ShowPosition();
    NoteDecodedSize();
    if (EntryOpened) EntryOpened(file);
    if (play) {
        StartPlay();
    }
    return true;
}

void TPlayerForm::SaveHistory() {
    if (openFile_.empty()) return;
    auto* p = Player();
    const int length = p->GetLength(), at = p->GetPosition();
    // Near either end there is nothing worth going back to.
    const bool worthIt = at > kResumeMarginMs && at < length - kResumeMarginMs;
    history_.Played(openFile_, worthIt ? at : 0);
    history_.Save();
}

void TPlayerForm::ShowRecent() {
    if (!recentMenu_) recentMenu_ = new vcl::TPopupMenu(this);
    while (recentMenu_->Count() > 0) delete recentMenu_->Items().back();
    recentShown_ = history_.Recent();
    for (std::size_t i = 0; i < recentShown_.size(); ++i) {
        auto* item = new vcl::TMenuItem(this);
        // "&1 name" .. "1&0 name": a digit chooses it.
        const std::string number = std::to_string(i + 1);
        item->SetCaption(number.substr(0, number.size() - 1) + "&" + number.back() + " " +
                         std::filesystem::path(recentShown_[i]).filename().string());
        item->SetTag(static_cast<int>(i));
        item->OnClick = vcl::TNotifyEvent(this, &TPlayerForm::RecentClick);
        recentMenu_->Add(item);
    }
    if (recentShown_.empty()) {
        auto* none = new vcl::TMenuItem(this);
        none->SetCaption("No files played yet");
        none->SetEnabled(false);
        recentMenu_->Add(none);
    }
    // Beside the popup menu's own item, as a submenu opens.
    win::POINT at{GetLeft() + 40, GetTop() + 40};
    if (vcl::TPopupMenu* menu = GetPopupMenu(); menu && menu->WindowHandle()) {
        win::RECT r{};
        win::GetWindowRect(menu->WindowHandle(), &r);
        int row = 0;
        for (int i = 0; i < menu->Count(); ++i)
            if (menu->Items()[i] == MenuItem(&TPlayerForm::ShowRecent)) row = menu->ItemRect(i).Top;
        at = win::POINT{r.right - 4, r.top + row};
    }
    recentMenu_->Popup(at.x, at.y);
}

void TPlayerForm::RecentClick(vcl::TObject* sender) {
    auto* item = dynamic_cast<vcl::TMenuItem*>(sender);
    if (!item || item->GetTag() < 0 || static_cast<std::size_t>(item->GetTag()) >= recentShown_.size()) return;
    OpenList({recentShown_[static_cast<std::size_t>(item->GetTag())]}, true);
}

void TPlayerForm::PlayOnFrom(std::size_t index) {
    // A file that cannot be played is told and passed over.
    for (; index < playlist_.size(); ++index)
        if (OpenEntry(index, true)) return;
    if (PlaylistEnded) PlaylistEnded();
}

void TPlayerForm::ShowInfo(const std::string& file, bool audioOnly) {
    if (!audioOnly) {
        if (infoView_) infoView_->Hide();
        return;
    }
    // Created at the first file without a picture and reused after that. The form is its owner and
    // frees it.
    if (!infoView_) {
        infoView_ = new TMediaInfoView(this);
        infoView_->SetAlign(vcl::alClient);
        infoView_->SetParent(Screen());
    }
    infoView_->ShowFile(file);
    infoView_->Show();
}

void TPlayerForm::ReportOpenFailure(const std::string& file, const std::string& why, bool missing) {
    ++failures_;
    // What the user can do first; the media service's own words last, as
    // the detail.
    if (missing) {
        vcl::ShowMessage("Cannot play " + file + ":\nThe file does not exist or cannot be read.\n"
                         "Check its name and that you may read it, or open another one.");
        return;
    }
    vcl::ShowMessage("Cannot play " + file + ":\nPellax cannot play this kind of file, or the file is damaged.\n"
                     "Check that it is a complete audio or video file, or open another one.\n(" + why + ")");
}

void TPlayerForm::UpdateTitle() {
    const std::string title = WindowTitle(playlist_.empty() ? std::string{} : playlist_[current_]);
    SetCaption(title);
}

// ---- speed and tracks ----------------------------------------------------

namespace {

// The keys of [ and ] (with Shift: { and }).
constexpr win::WORD kBracketLeft = win::VK_OEM_4;
constexpr win::WORD kBracketRight = win::VK_OEM_6;

}  // namespace

int TPlayerForm::DeviceStatus(unsigned item, int otherwise) const {
    const mci::MCIDEVICEID id = OpenDevice();
    if (!Player() || id == 0) return otherwise;
    mci::MCI_STATUS_PARMS parms;
    parms.dwItem = item;
    if (mci::mciSendCommandA(id, mci::MCI_STATUS, mci::MCI_STATUS_ITEM | mci::MCI_WAIT, &parms) != 0) return otherwise;
    return static_cast<int>(parms.dwReturn);
}

int TPlayerForm::AudioTracks() const { return DeviceStatus(mci::MCI_DGV_STATUS_AUDIO_TRACKS); }
int TPlayerForm::AudioTrack() const { return DeviceStatus(mci::MCI_DGV_STATUS_AUDIO_TRACK); }
int TPlayerForm::SubtitleTracks() const { return DeviceStatus(mci::MCI_DGV_STATUS_TEXT_TRACKS); }
int TPlayerForm::SubtitleTrack() const { return DeviceStatus(mci::MCI_DGV_STATUS_TEXT_TRACK); }

namespace {

// Sends MCI_SET with the wave and video devices' own items.
mci::MCIERROR SetMedia(std::uint16_t device, mci::DWORD flags, const mci::MCI_DGV_SET_PARMS& parms) {
    mci::MCI_DGV_SET_PARMS copy = parms;
    return mci::mciSendCommandA(device, mci::MCI_SET, flags | mci::MCI_WAIT, &copy);
}

// "fr, Commentary" for a track the media tags; empty when it tags nothing.
std::string TrackTags(std::uint16_t device, mci::DWORD languageItem, mci::DWORD titleItem, int track) {
    std::string out;
    for (const mci::DWORD item : {languageItem, titleItem}) {
        char text[128] = "";
        mci::MCI_DGV_INFO_PARMS parms;
        parms.lpstrReturn = text;
        parms.dwRetSize = sizeof text;
        parms.dwItem = item;
        parms.dwTrack = static_cast<mci::DWORD>(track);
        if (mci::mciSendCommandA(device, mci::MCI_INFO, mci::MCI_DGV_INFO_ITEM | mci::MCI_TRACK | mci::MCI_WAIT, &parms) != 0 ||
            !*text)
            continue;
        out += (out.empty() ? "" : ", ") + std::string(text);
    }
    return out.empty() ? out : " (" + out + ")";
}

std::string SpeedText(int speed) {
    char text[32];
    std::snprintf(text, sizeof text, "Speed %.2fx", speed / 1000.0);
    return text;
}

}  // namespace

void TPlayerForm::ShowNote(const std::string& text) {
    if (note_) note_->ShowFor(text, std::chrono::seconds(2));
}

void TPlayerForm::SetSpeed(int speed) {
    speed = std::clamp(speed, 250, 4000);
    const bool changed = speed != speed_;
    speed_ = speed;
    if (auto* p = Player(); p && OpenDevice() != 0) {
        mci::MCI_DGV_SET_PARMS parms;
        parms.dwSpeed = static_cast<mci::DWORD>(speed_);
        SetMedia(OpenDevice(), mci::MCI_DGV_SET_SPEED, parms);
    }
    if (changed || speed == 250 || speed == 4000) ShowNote(SpeedText(speed_));
    if (changed && SpeedChanged) SpeedChanged(speed_);
}

void TPlayerForm::NextAudioTrack() {
    const int n = AudioTracks();
    if (n < 1) return;
    const int next = AudioTrack() % n + 1;
    mci::MCI_DGV_SET_PARMS parms;
    parms.dwAudioTrack = static_cast<mci::DWORD>(next);
    if (SetMedia(OpenDevice(), mci::MCI_DGV_SET_AUDIO_TRACK, parms) != 0) return;
    ShowNote("Audio track " + std::to_string(next) + " of " + std::to_string(n) +
             TrackTags(OpenDevice(), mci::MCI_DGV_INFO_AUDIO_LANGUAGE, mci::MCI_DGV_INFO_AUDIO_TITLE, next));
}

bool TPlayerForm::ShowSubtitleTrack(int track, int count) {
    mci::MCI_DGV_SET_PARMS parms;
    parms.dwTextTrack = static_cast<mci::DWORD>(track);
    if (SetMedia(OpenDevice(), mci::MCI_DGV_SET_TEXT_TRACK, parms) != 0) return false;
    ShowNote(track == 0 ? std::string("Subtitles off")
                        : "Subtitles " + std::to_string(track) + " of " + std::to_string(count) +
                              TrackTags(OpenDevice(), mci::MCI_DGV_INFO_TEXT_LANGUAGE, mci::MCI_DGV_INFO_TEXT_TITLE,
                                        track));
    return true;
}

void TPlayerForm::NextSubtitles() {
    const int n = SubtitleTracks();
    if (n < 1) {
        ShowNote("No subtitles");
        return;
    }
    // Through every track, then none.
    const int current = SubtitleTrack();
    const int next = current >= n ? 0 : current + 1;
    if (ShowSubtitleTrack(next, n) && next > 0) lastSubtitles_ = next;
}

void TPlayerForm::ToggleSubtitles() {
    const int n = SubtitleTracks();
    if (n < 1) {
        ShowNote("No subtitles");
        return;
    }
    // Off, or on again with the track shown last.
    const int current = SubtitleTrack();
    if (current > 0) lastSubtitles_ = current;
    ShowSubtitleTrack(current > 0 ? 0 : std::min(lastSubtitles_, n), n);
}

void TPlayerForm::SetStartTracks(int audioTrack, const std::string& subtitleFile, bool noSubtitles) {
    startAudioTrack_ = audioTrack;
    startSubtitles_ = subtitleFile;
    noSubtitles_ = noSubtitles;
}

void TPlayerForm::ApplyMediaSettings() {
    auto* p = Player();
    if (!p || OpenDevice() == 0) return;
    if (speed_ != 1000) {
        mci::MCI_DGV_SET_PARMS parms;
        parms.dwSpeed = static_cast<mci::DWORD>(speed_);
        SetMedia(OpenDevice(), mci::MCI_DGV_SET_SPEED, parms);
    }
    if (!startSubtitles_.empty()) {
        mci::MCI_DGV_SET_PARMS parms;
        parms.lpstrTextFile = startSubtitles_.c_str();
        if (SetMedia(OpenDevice(), mci::MCI_DGV_SET_TEXT_FILE, parms) != 0)
            vcl::ShowMessage("The subtitles of " + startSubtitles_ + " cannot be shown: " + p->GetErrorMessage());
        startSubtitles_.clear();
    }
    if (startAudioTrack_ > 0) {
        mci::MCI_DGV_SET_PARMS parms;
        parms.dwAudioTrack = static_cast<mci::DWORD>(startAudioTrack_);
        if (SetMedia(OpenDevice(), mci::MCI_DGV_SET_AUDIO_TRACK, parms) != 0)
            vcl::ShowMessage("The file has no audio track " + std::to_string(startAudioTrack_) + "; it plays its first.");
        startAudioTrack_ = 0;
    }
    if (noSubtitles_ && SubtitleTracks() > 0) {
        mci::MCI_DGV_SET_PARMS parms;
        parms.dwTextTrack = 0;
        SetMedia(OpenDevice(), mci::MCI_DGV_SET_TEXT_TRACK, parms);
    }
}

void TPlayerForm::OpenLocation() {
    // A small modal form: the location, OK and Cancel.
    vcl::TForm box(this);
    box.SetCaption("Open a location");
    box.SetBounds(0, 0, 460, 120);
    auto* label = new vcl::TLabel(&box);
    label->SetParent(&box);
    label->SetCaption("&Location (http, https, rtsp):");
    label->SetBounds(10, 12, 300, 18);
    auto* edit = new vcl::TEdit(&box);
    edit->SetParent(&box);
    edit->SetBounds(10, 32, 440, 24);
    label->SetFocusControl(edit);
    auto* ok = new vcl::TButton(&box);
    ok->SetParent(&box);
    ok->SetCaption("&Open");
    ok->SetDefault(true);
    ok->SetModalResult(vcl::mrOk);
    ok->SetBounds(290, 70, 75, 25);
    auto* cancel = new vcl::TButton(&box);
    cancel->SetParent(&box);
    cancel->SetCaption("Cancel");
    cancel->SetCancel(true);
    cancel->SetModalResult(vcl::mrCancel);
    cancel->SetBounds(375, 70, 75, 25);
    box.SetActiveControl(edit);
    if (box.ShowModal() != vcl::mrOk) return;
    std::string location = edit->GetText();
    while (!location.empty() && std::isspace(static_cast<unsigned char>(location.back()))) location.pop_back();
    while (!location.empty() && std::isspace(static_cast<unsigned char>(location.front()))) location.erase(0, 1);
    if (location.empty()) return;
    if (!IsStreamLocation(location)) {
        vcl::ShowMessage(location + " is not a stream's location: it starts with http://, https:// or rtsp://.");
        return;
    }
    OpenList({location}, true);
}

// ---- actions -----------------------------------------------------------

const std::vector<Action>& TPlayerForm::Actions() {
    static const std::vector<Action> actions = {
        {"&Open...", {{'O', false}, {'O', true}}, &TPlayerForm::OpenWithDialog},
        {"Open &location...", {{'L', true}}, &TPlayerForm::OpenLocation},
        {"&Recent files", {}, &TPlayerForm::ShowRecent},
        {"&Full screen", {{'F', false}}, &TPlayerForm::ToggleFullScreen},
        {"&Mute", {{'M', false}}, &TPlayerForm::ToggleMute},
        {"Fas&ter", {{kBracketRight, false, Shortcut::Shift::Off}}, &TPlayerForm::Faster},
        {"&Slower", {{kBracketLeft, false, Shortcut::Shift::Off}}, &TPlayerForm::Slower},
        {"&Normal speed", {{win::VK_BACK, false}}, &TPlayerForm::NormalSpeed},
        {"", {{kBracketRight, false, Shortcut::Shift::On}}, &TPlayerForm::DoubleSpeed},
        {"", {{kBracketLeft, false, Shortcut::Shift::On}}, &TPlayerForm::HalveSpeed},
        {"Next &audio track", {{'3', false, Shortcut::Shift::On}}, &TPlayerForm::NextAudioTrack},
        {"Next su&btitles", {{'J', false}}, &TPlayerForm::NextSubtitles},
        {"Subtitles on or o&ff", {{'V', false}}, &TPlayerForm::ToggleSubtitles},
        {"&Quit", {{'Q', false}, {'W', true}}, &TPlayerForm::Quit},
        {"", {{win::VK_SPACE, false}}, &TPlayerForm::PlayPause},
        {"", {{win::VK_RIGHT, false}}, &TPlayerForm::SeekForward},
        {"", {{win::VK_LEFT, false}}, &TPlayerForm::SeekBack},
        {"", {{win::VK_UP, false}}, &TPlayerForm::VolumeUp},
        {"", {{win::VK_DOWN, false}}, &TPlayerForm::VolumeDown},
        {"", {{win::VK_HOME, false}}, &TPlayerForm::SeekHome},
        {"", {{win::VK_END, false}}, &TPlayerForm::SeekEnd},
        {"", {{win::VK_OEM_PERIOD, false}}, &TPlayerForm::FrameForward},
        {"", {{win::VK_OEM_COMMA, false}}, &TPlayerForm::FrameBack},
        {"", {{win::VK_ESCAPE, false}}, &TPlayerForm::LeaveFullScreen},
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
    if (p && BarShowing() && p->Focused() && barKey && !control) return;
    for (const Action& a : Actions()) {
        for (const Shortcut& s : a.keys) {
            if (s.key != key || s.control != control) continue;
            const bool shifted = shift.Contains(vcl::ssShift);
            if ((s.shift == Shortcut::Shift::On && !shifted) || (s.shift == Shortcut::Shift::Off && shifted)) continue;
            key = 0;
            (this->*a.run)();
            return;
        }
    }
}

bool TPlayerForm::PressBarButton(TMPBtnType button) {
    // A press and release on the button's cell: the bar's own click path,
    // so that its buttons follow as for a user's click. The bar takes them
    // hidden as well (full screen) and whatever lies over it, so that its
    // buttons are right when it shows again.
    auto* bar = Player();
    if (!bar || !bar->HandleAllocated()) return false;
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
    const win::LPARAM at = win::MAKELPARAM(cell * cellWidth + cellWidth / 2, bar->GetHeight() / 2);
    const win::HWND h = bar->GetHandle();
    win::SendMessage(h, win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
    win::SendMessage(h, win::WM_LBUTTONUP, 0, at);
    return true;
}

void TPlayerForm::StartPlay() {
    // The end of the play is the notice the playlist moves on at: the play
    // asks for one whatever the notices of earlier commands have left.
    auto* p = Player();
    p->SetNotify(true);
    if (!PressBarButton(btPlay)) p->Play();
    // Set after the command, from when on a stop at the end of the medium counts as the end of a
    // play.
    playing_ = true;
}

void TPlayerForm::PlayPause() {
    auto* p = Player();
    if (openFailed_ || playlist_.empty()) return;
    if (p->GetMode() == mpPlaying) {
        if (!PressBarButton(btPause)) p->PauseOnly();
        playing_ = false;
        SaveHistory();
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
    else NoteDecodedSize();
    ShowPosition();
}

void TPlayerForm::SeekBy(int ms) {
    // SeekTo makes the same test, but only after the position would have been asked of a player
    // without an open file.
    if (openFailed_ || playlist_.empty()) return;
    SeekTo(Player()->GetPosition() + ms);
}

void TPlayerForm::SeekHome() {
    if (note_) note_->Hide();
    SeekTo(0);
}

void TPlayerForm::SeekEnd() {
    if (openFailed_ || playlist_.empty()) return;
    // Just short of the end: a video shows its last frame (at the end
    // itself no frame starts).
    SeekTo(std::max(0, Player()->GetLength() - 1));
}

void TPlayerForm::FrameForward() { StepFrame(false); }

void TPlayerForm::FrameBack() { StepFrame(true); }

void TPlayerForm::StepFrame(bool back) {
    // One frame, where the bar's own Step and Back move by its step size.
    // While playing, the play pauses first, so that the step goes from the
    // frame it was showing.
    auto* p = Player();
    if (openFailed_ || playlist_.empty()) return;
    if (p->GetMode() == mpPlaying) PlayPause();
    if (p->GetMode() == mpPlaying) return;
    const MCIDEVICEID id = OpenDevice();
    if (!id) return;
    MCI_ANIM_STEP_PARMS step;
    step.dwFrames = 1;
    mciSendCommandA(id, MCI_STEP, MCI_ANIM_STEP_FRAMES | (back ? MCI_ANIM_STEP_REVERSE : 0) | MCI_WAIT, &step);
    NoteDecodedSize();
    ShowPosition();
}

void TPlayerForm::ApplyAudio() {
    const MCIDEVICEID id = OpenDevice();
    if (!id) return;
    // Devices without sound refuse both; that is no error for the player.
    MCI_DGV_SETAUDIO_PARMS volume;
    volume.dwItem = MCI_DGV_SETAUDIO_VOLUME;
    // The volume is sent even while muted, since muting is a separate switch of the sound.
    // Unmuting therefore brings back the volume last set.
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
    ShowLevel();
    if (AudioChanged) AudioChanged();
}

void TPlayerForm::SetMuted(bool muted) {
    muted_ = muted;
    if (auto* box = MuteBox(); box && box->GetChecked() != muted) {
        updating_ = true;
        box->SetChecked(muted);
        updating_ = false;
    }
    if (vcl::TMenuItem* item = MenuItem(&TPlayerForm::ToggleMute)) item->SetChecked(muted);
    ShowLevel();
    ApplyAudio();
    if (AudioChanged) AudioChanged();
}

// Asks the device itself, not volume_. The answer is -1 when no device is open or the query is
// refused, which keeps it apart from a true volume of 0.
int TPlayerForm::DeviceVolume() const {
    const MCIDEVICEID id = OpenDevice();
    MCI_STATUS_PARMS status;
    status.dwItem = MCI_DGV_STATUS_VOLUME;
    if (!id || mciSendCommandA(id, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, &status) != 0) return -1;
    return static_cast<int>(status.dwReturn);
}

// 1 for on, 0 for off, and -1 when there is no device or no answer.
int TPlayerForm::DeviceAudioOn() const {
    const MCIDEVICEID id = OpenDevice();
    MCI_STATUS_PARMS status;
    status.dwItem = MCI_DGV_STATUS_AUDIO;
    if (!id || mciSendCommandA(id, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, &status) != 0) return -1;
    return status.dwReturn == MCI_ON ? 1 : 0;
}

bool TPlayerForm::BarShowing() const {
    auto* bar = Player();
    return bar && bar->HandleAllocated() && win::IsWindowVisible(bar->GetHandle());
}

void TPlayerForm::ToggleFullScreen() {
    const bool full = GetWindowState() != vcl::wsFullScreen;
    auto* p = Player();
    vcl::TWinControl* screen = Screen();
    if (!p || !screen) return;
    // Full screen shows the picture alone, edge to edge: the container and
    // the controls it lies in fill the form, everything beside them is
    // hidden, and the picture has no bevel and no margin around it. The
    // window gets all of it back as it was.
    if (full) {
        // The window manager may have maximized the window: its show state
        // knows.
        savedState_ = win::GetShowState(GetHandle()) == win::ShowState::Maximized ? vcl::wsMaximized : vcl::wsNormal;
        savedMargin_ = p->GetDisplayMargin();
        p->SetDisplayMargin(0);
        saved_.clear();
        for (vcl::TControl* c = screen; c && c != this; c = c->GetParent()) {
            vcl::TWinControl* parent = c->GetParent();
            if (!parent) break;
            for (vcl::TControl* sibling : parent->Controls()) {
                if (sibling == c || !sibling->GetVisible()) continue;
                saved_.push_back(SavedLook{sibling, sibling->GetAlign(), sibling->BoundsRect(), true, {}});
                sibling->SetVisible(false);
            }
            SavedLook look{c, c->GetAlign(), c->BoundsRect(), false, {}};
            if (auto* panel = dynamic_cast<vcl::TPanel*>(c)) {
                look.bevel = panel->GetBevelOuter();
                panel->SetBevelOuter(vcl::bvNone);
            }
            saved_.push_back(look);
            c->SetAlign(vcl::alClient);
        }
    } else {
        p->SetDisplayMargin(savedMargin_);
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->hidden) {
                it->control->SetVisible(true);
                continue;
            }
            it->control->SetAlign(it->align);
            const vcl::TRect& r = it->bounds;
            it->control->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
            if (auto* panel = dynamic_cast<vcl::TPanel*>(it->control); panel && it->bevel) panel->SetBevelOuter(*it->bevel);
        }
        saved_.clear();
    }
    // Back from full screen, a maximized window is maximized again.
    SetWindowState(full ? vcl::wsFullScreen : savedState_);
}

void TPlayerForm::LeaveFullScreen() {
    // Escape only ever leaves full screen: without this test it would also enter it from a normal
    // window.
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
    bool ended = value == nvSuccessful && playing_ && p->GetMode() == mpStopped &&
                 p->GetPosition() >= p->GetLength() - 40;
    // Played to its end: the next time it starts from the beginning.
    if (ended && !openFile_.empty()) {
        history_.Played(openFile_, 0);
        history_.Save();
    }
    std::string broke;
    if (value == nvFailure && playing_ && p->GetMode() != mpPlaying) {
        // The play broke off (the sound output went away, the decoder
        // failed): the device says why to the next command it refuses.
        ended = true;
        ++failures_;  // the program's status says a file could not be played
        p->Stop();  // harmless on a stopped device; a failed one refuses it
        const std::string file = playlist_.empty() ? std::string() : playlist_[current_];
        if (p->GetError() != 0)
            broke = "Playback of " + file + " stopped:\n" + p->GetErrorMessage() +
                    (p->GetError() == mci::MCIERR_WAVE_OUTPUTUNAVAILABLE
                         ? "\nStart the sound server again, or start the player with --audio-fallback null to "
                           "play on without sound."
                         : "");
    }
    if (ended) playing_ = false;
    if (Notified) Notified(value);
    // OnNotify is the last the bar does with the notice: a box may wait here.
    if (!broke.empty()) vcl::ShowMessage(broke);
    if (!ended) return;
    PlayOnFrom(current_ + 1);
}

const Action* TPlayerForm::ActionOf(const vcl::TMenuItem& item) {
    const auto& actions = Actions();
    const int tag = item.GetTag();
    return tag >= 1 && tag <= static_cast<int>(actions.size()) ? &actions[static_cast<std::size_t>(tag - 1)] : nullptr;
}

vcl::TMenuItem* TPlayerForm::MenuItem(void (TPlayerForm::*run)()) const {
    vcl::TPopupMenu* menu = GetPopupMenu();
    if (!menu) return nullptr;
    for (vcl::TMenuItem* item : menu->Items()) {
        if (item->OnClick != vcl::TNotifyEvent(const_cast<TPlayerForm*>(this), &TPlayerForm::MenuClick)) continue;
        if (const Action* a = ActionOf(*item); a && a->run == run) return item;
    }
    return nullptr;
}

void TPlayerForm::PlayerClick(vcl::TObject*, TMPBtnType button, bool& doDefault) {
    if (button != btNext && button != btPrev) return;
    if (playlist_.size() < 2 || Player()->GetTracks() > 1) return;
    doDefault = false;
    // Past its first seconds, Previous starts the file over.
    if (button == btPrev && !openFailed_ && Player()->GetPosition() > kRestartMs) {
        SeekTo(0);
        return;
    }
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
            pendingMessage_ = "Nothing was recorded, and " + file + " was not changed:\n" + p->GetErrorMessage() +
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
    if (const Action* a = ActionOf(*item)) (this->*a->run)();
}

void TPlayerForm::Prepare() {
    // What the player's code does is bound here, whatever the form file
    // bound: a designed form knows nothing of this code.
    auto* p = Player();
    p->OnNotify = vcl::TNotifyEvent(this, &TPlayerForm::PlayerNotify);
    p->OnClick = mplayer2::EMPNotify(this, &TPlayerForm::PlayerClick);
    p->OnPostClick = mplayer2::EMPPostNotify(this, &TPlayerForm::PlayerPostClick);
    // The program opens what it plays.
    p->SetAutoOpen(false);
    SetKeyPreview(true);
    OnKeyDown = vcl::TKeyEvent(this, &TPlayerForm::FormKeyDown);
    OnDropFiles = vcl::TDropFilesEvent(this, &TPlayerForm::FormDropFiles);
    Screen()->OnDblClick = vcl::TNotifyEvent(this, &TPlayerForm::ScreenDblClick);
    if (auto* bar = PositionBar()) {
        bar->OnChange = vcl::TNotifyEvent(this, &TPlayerForm::PositionChange);
        // A click on the position bar goes to the time clicked.
        bar->SetJumpToClick(true);
    }
    if (auto* bar = VolumeBar()) bar->OnChange = vcl::TNotifyEvent(this, &TPlayerForm::VolumeChange);
    if (auto* box = MuteBox()) box->OnClick = vcl::TNotifyEvent(this, &TPlayerForm::MuteClick);
    if (auto* title = TitleLabel(); title && title->GetParent()) {
        title->GetParent()->OnResize = vcl::TNotifyEvent(this, &TPlayerForm::ButtonsResize);
        ButtonsResize(this);
    }
    ShowLevel();
    // The ticker, the open dialog and the menu, where the form has none.
    vcl::TTimer* ticker = nullptr;
    for (vcl::TComponent* c : Components())
        if (auto* t = dynamic_cast<vcl::TTimer*>(c); t && t->OnTimer == vcl::TNotifyEvent(this, &TPlayerForm::TickerTimer))
            ticker = t;
    if (!ticker) {
        ticker = new vcl::TTimer(this);
        ticker->SetInterval(100);
        ticker->OnTimer = vcl::TNotifyEvent(this, &TPlayerForm::TickerTimer);
    }
    if (!OpenDialog()) (new vcl::TOpenDialog(this))->SetTitle("Open a media file");
    // Each item of the menu knows its action by its tag: the menu is made
    // from the actions where the form has none, and a form file's items
    // that run MenuClick are matched to theirs here, once, by caption.
    const auto& actions = Actions();
    if (!GetPopupMenu()) {
        auto* menu = new vcl::TPopupMenu(this);
        for (std::size_t i = 0; i < actions.size(); ++i) {
            if (actions[i].menu.empty()) continue;
            auto* item = new vcl::TMenuItem(this);
            item->SetCaption(actions[i].menu);
            item->SetTag(static_cast<int>(i + 1));
            item->OnClick = vcl::TNotifyEvent(this, &TPlayerForm::MenuClick);
            menu->Add(item);
        }
        SetPopupMenu(menu);
        Screen()->SetPopupMenu(menu);
    } else {
        for (vcl::TMenuItem* item : GetPopupMenu()->Items()) {
            if (item->OnClick != vcl::TNotifyEvent(this, &TPlayerForm::MenuClick)) continue;
            const std::string caption = vcl::StripHotkey(item->GetCaption());
            const auto it = std::find_if(actions.begin(), actions.end(), [&](const Action& a) {
                return !a.menu.empty() && vcl::StripHotkey(a.menu) == caption;
            });
            if (it == actions.end())
                throw vcl::Exception("The menu item " + item->GetName() + " (\"" + caption +
                                     "\") names no action of the player");
            item->SetTag(static_cast<int>(it - actions.begin() + 1));
        }
    }
    history_.Load();
    // The tags' view lies under the note: both over the picture, the note
    // made last.
    if (!infoView_) {
        infoView_ = new TMediaInfoView(this);
        infoView_->SetAlign(vcl::alClient);
        infoView_->SetVisible(false);
        infoView_->SetParent(Screen());
    }
    note_ = new TPictureNote(this);
    note_->SetParent(Screen());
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

namespace {

// Reads `text` into a new player form; `origin` names it in messages.
TPlayerForm* ReadPlayerForm(const std::string& text, const std::string& origin) {
    vcl::TComponent* root = vcl::ReadFormText(text);
    auto* form = dynamic_cast<TPlayerForm*>(root);
    if (!form) {
        delete root;
        throw vcl::Exception(origin + " does not describe a form");
    }
    if (!form->Player()) {
        delete root;
        throw vcl::Exception(origin + " has no TKorvelMediaPlayer to play with");
    }
    if (!form->Screen()) {
        delete root;
        throw vcl::Exception(origin + ": the player has no Display to show the picture in");
    }
    try {
        form->Prepare();
    } catch (const vcl::Exception& e) {
        delete root;
        throw vcl::Exception(origin + ": " + e.Message());
    }
    return form;
}

bool IsIdentifier(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

}  // namespace

std::string AsPlayerFormText(const std::string& text) {
    const vcl::TClassInfo* info = vcl::classes::Find("TPlayerForm");
    std::istringstream in(text);
    std::string out, line;
    bool rootSeen = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(' ');
        const std::string body = first == std::string::npos ? std::string() : line.substr(first);
        if (!rootSeen && !body.empty()) {
            // "object Name: TClass" (or inherited/inline) of the root.
            rootSeen = true;
            const auto colon = body.find(':');
            if (colon != std::string::npos && body.find(' ') < colon) {
                out += body.substr(0, colon) + ": TPlayerForm\n";
                continue;
            }
        }
        // An event bound to a method of the designed form's own class: the
        // player has no code of that class, so the event is left unbound
        // (as the designer's Run does, whose made-up methods do nothing).
        const auto eq = body.find(" = ");
        if (info && body.rfind("On", 0) == 0 && eq != std::string::npos && IsIdentifier(body.substr(0, eq))) {
            const std::string method = body.substr(eq + 3);
            if (IsIdentifier(method) && !info->FindMethod(method)) continue;
        }
        out += line + "\n";
    }
    return out;
}

TPlayerForm* CreatePlayerForm() {
    PellaxResources_player();
    static const char anchor = 0;
    auto bytes = win::FindResourceData(win::ModuleFromAddress(&anchor), "PLAYERFORM", win::RT_RCDATA);
    if (bytes.empty()) throw vcl::Exception("The player's form file is missing from the program");
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    TPlayerForm* form = ReadPlayerForm(text, "The player's form file");
    if (!form->PositionBar() || !form->VolumeBar() || !form->TimeLabel() || !form->MuteBox() || !form->OpenDialog()) {
        delete form;
        throw vcl::Exception("The player's form file does not describe the player's form");
    }
    return form;
}

TPlayerForm* LoadPlayerForm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw vcl::Exception("Cannot read the form file " + path);
    std::stringstream text;
    text << in.rdbuf();
    return ReadPlayerForm(AsPlayerFormText(text.str()), "The form file " + path);
}

}  // namespace player
