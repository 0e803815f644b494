// The player's form: a container panel for the video with the fitted
// player's bar below it, laid out by the form file shipped with the app or
// by a form file of the user's. The form keeps the playlist and the
// history, carries out the player's actions (one table shared by the keys
// and the menu) and says what went wrong in a box.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "apps/player/History.h"
#include "apps/player/MediaInfo.h"
#include "apps/player/PictureNote.h"
#include "orvpellax/OrvPellax.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/TrackBar.h"

namespace player {

class TPlayerForm;

struct Shortcut {
    win::WORD key = 0;
    bool control = false;  // Ctrl held
    // Shift: Any for the keys that ignore it; the bracket and number keys
    // name their shifted character ({, }, #) with On.
    enum class Shift { Any, Off, On } shift = Shift::Any;
};

// One thing a user can ask of the player, by key or from the menu.
struct Action {
    // Its item in the menu, the accelerator letter marked with '&'; empty
    // for an action reached by its keys alone.
    std::string menu;
    std::vector<Shortcut> keys;
    void (TPlayerForm::*run)() = nullptr;
};

class TPlayerForm : public vcl::TForm {
public:
    using vcl::TForm::TForm;
    std::string ClassName() const override { return "TPlayerForm"; }

    orvpellax::TKorvelMediaPlayer* Player() const;
    // The player is the form's TKorvelMediaPlayer; the picture's container
    // is its Display. The other controls are optional, found by name:
    // Position and Volume (track bars), Time (a label), Mute (a check
    // box); the open dialog is the form's TOpenDialog.
    vcl::TWinControl* Screen() const;
    vcl::TTrackBar* PositionBar() const;
    vcl::TTrackBar* VolumeBar() const;
    vcl::TLabel* TimeLabel() const;
    vcl::TCheckBox* MuteBox() const;
    // Optional too: Level (the volume in percent) and Title (what plays).
    vcl::TLabel* LevelLabel() const;
    vcl::TLabel* TitleLabel() const;
    vcl::TOpenDialog* OpenDialog() const;

    // Sets up what the form file does not say: called once it is read.
    void Prepare();

    // Replaces the playlist and opens its first file; `play` starts it.
    // False when that file could not be opened (the user has been told).
    bool OpenList(const std::vector<std::string>& files, bool play);
    // Opens entry `index` of the playlist, playing it when `play`.
    bool OpenEntry(std::size_t index, bool play);
    // Plays entry `index`, or the first after it that can be played; the
    // playlist has ended when none can.
    void PlayOnFrom(std::size_t index);
    const std::vector<std::string>& Playlist() const { return playlist_; }
    std::size_t Current() const { return current_; }
    // The tags and cover of the audio file open now; null for video.
    const TMediaInfoView* InfoView() const { return infoView_ && infoView_->GetVisible() ? infoView_ : nullptr; }
    // Whether the last open failed.
    bool OpenFailed() const { return openFailed_; }
    // How many opens have failed since the form was made.
    int Failures() const { return failures_; }

    // The actions, in menu order; each also has its key.
    static const std::vector<Action>& Actions();
    void PlayPause();
    void SeekForward() { SeekBy(5000); }
    // The speed, in thousandths of normal (250 to 4000), kept across the
    // playlist and sent to each device the player opens; a line on the
    // picture shows it when it changes.
    int Speed() const { return speed_; }
    void SetSpeed(int speed);
    void Faster() { SetSpeed(speed_ * 11 / 10); }
    void Slower() { SetSpeed(speed_ * 10 / 11); }
    void DoubleSpeed() { SetSpeed(speed_ * 2); }
    void HalveSpeed() { SetSpeed(speed_ / 2); }
    void NormalSpeed() { SetSpeed(1000); }
    // The open file's audio and subtitle tracks: the next one (subtitles:
    // after the last, none), and subtitles off and on again.
    void NextAudioTrack();
    void NextSubtitles();
    void ToggleSubtitles();
    // Asks for a stream's location (Ctrl+L) and plays it.
    void OpenLocation();
    // For the first file the program opens: an audio track (from 1), a
    // subtitle file; and no subtitles for any file.
    void SetStartTracks(int audioTrack, const std::string& subtitleFile, bool noSubtitles);
    // The device's answers for the open file (0 with none open).
    int AudioTracks() const;
    int AudioTrack() const;
    int SubtitleTracks() const;
    int SubtitleTrack() const;
    void SeekBack() { SeekBy(-5000); }
    void SeekHome();
    void SeekEnd();
    void FrameForward();
    void FrameBack();
    void VolumeUp() { SetVolume(volume_ + 50); }
    void VolumeDown() { SetVolume(volume_ - 50); }
    void ToggleMute() { SetMuted(!muted_); }
    void ToggleFullScreen();
    // Asks for a file with the open dialog and plays it.
    void OpenWithDialog();
    // Opens the menu of the files played lately beside the popup menu.
    void ShowRecent();
    // OnClick of an item of that menu: plays its file.
    void RecentClick(vcl::TObject* sender);
    // Notes where the open file stands in the history and saves it.
    void SaveHistory();
    const History& GetHistory() const { return history_; }
    // The line over the picture (null before Prepare).
    const TPictureNote* Note() const { return note_; }
    void LeaveFullScreen();
    void Quit();
    // Volume 0..1000 and mute, kept across the playlist and sent to each
    // device the player opens.
    int Volume() const { return volume_; }
    void SetVolume(int volume);
    bool Muted() const { return muted_; }
    void SetMuted(bool muted);
    // What the open device answers for its volume and audio (-1: none open).
    int DeviceVolume() const;
    int DeviceAudioOn() const;
    // Seeks by `ms` from the present position, within the medium; a play
    // that was running goes on from there.
    void SeekBy(int ms);
    // Seeks to `ms`, keeping a running play going.
    void SeekTo(int ms);

    // Bound by the form file.
    // The player's OnNotify: reports the notice, moves on through the
    // playlist at the end of a play, and re-arms the one-shot notify option
    // as the player's own handler would have done.
    void PlayerNotify(vcl::TObject* sender);
    // The player's OnClick: Next and Previous move through a playlist of
    // several files when the device has no tracks of its own; Previous
    // later than kRestartMs into a file starts it over.
    void PlayerClick(vcl::TObject* sender, mplayer2::TMPBtnType button, bool& doDefault);
    // The player's OnPostClick: notes a play started or stopped from the bar,
    // and has a refused record told to the user.
    void PlayerPostClick(vcl::TObject* sender, mplayer2::TMPBtnType button);
    // The form's OnKeyDown with KeyPreview: the player's keys wherever the
    // focus is, except those the bar uses while it has the focus.
    void FormKeyDown(vcl::TObject* sender, win::WORD& key, vcl::TShiftState shift);

    // The position track bar's OnChange: a drag seeks with the play paused
    // (it resumes on release), keys and clicks seek at once.
    void PositionChange(vcl::TObject* sender);
    // The OnResize of the title's panel: the title fills the room between
    // the bar and the volume bar.
    void ButtonsResize(vcl::TObject* sender);
    // The mute box's OnClick.
    void MuteClick(vcl::TObject* sender);
    // A double click on the picture: full screen on or off.
    void ScreenDblClick(vcl::TObject* sender);
    // The volume track bar's OnChange.
    void VolumeChange(vcl::TObject* sender);
    // The ticker's OnTimer: the position bar and the time follow the play;
    // a message left by a bar command is shown.
    void TickerTimer(vcl::TObject* sender);
    // Brings the position bar and the time label up to date now.
    void ShowPosition();

    // The form's OnDropFiles: the dropped files become the playlist.
    void FormDropFiles(vcl::TObject* sender, const std::vector<std::string>& files);
    // OnClick of the menu's items: runs the item's action (its tag, which
    // Prepare gives every item of the menu).
    void MenuClick(vcl::TObject* sender);

    // Every notice, after the form has handled it.
    std::function<void(mplayer2::TMPNotifyValues)> Notified;
    // The volume or the mute changed.
    std::function<void()> AudioChanged;
    // After the speed changed (thousandths of normal).
    std::function<void(int)> SpeedChanged;
    // While a stream fills its buffer: how full it is (0 to 99), then 100.
    std::function<void(int)> Buffering;
    // An entry of the playlist has been opened.
    std::function<void(const std::string&)> EntryOpened;
    // The last entry of the playlist has played to its end.
    std::function<void()> PlaylistEnded;
    // A file played before has been opened where it was left (ms).
    std::function<void(int)> Resumed;

    static constexpr int kRestartMs = 3000;
    // A file left closer than this to its start or end starts from the start.
    static constexpr int kResumeMarginMs = 3000;

    // The item of the form's popup menu that runs `run`; null when the
    // menu has none.
    vcl::TMenuItem* MenuItem(void (TPlayerForm::*run)()) const;
    // The action of an item of the menu, by its tag; null for none.
    static const Action* ActionOf(const vcl::TMenuItem& item);

private:
    void UpdateTitle();
    // The volume's percent beside the volume bar and in its hint.
    void ShowLevel();
    // Whether the bar is on the screen (full screen hides it).
    bool BarShowing() const;
    // A still picture whose rectangle changed size is decoded again at the
    // new size once the size has settled.
    void RedecodeStillPicture();
    // The picture has just been decoded at the present size.
    void NoteDecodedSize();
    // Plays from the present position, with a notice at the end.
    void StartPlay();
    // Clicks a bar button through the bar's own input; false when the
    // button is hidden or disabled.
    bool PressBarButton(mplayer2::TMPBtnType button);
    // Moves one frame on or back while not playing.
    void StepFrame(bool back);
    // Sends the volume and mute to the open device.
    void ApplyAudio();
    // Tells the user that `file` could not be played and what to try, with
    // the service's text `why` as the detail; `missing`: it is not there.
    void ReportOpenFailure(const std::string& file, const std::string& why, bool missing = false);

    // Shows an audio file's tags over the container; hidden for video.
    void ShowInfo(const std::string& file, bool audioOnly);

    // A message for the user about a bar command, shown by the ticker once
    // the bar has finished with its click (a message box's loop inside the
    // click would let the ticker's status queries clear the bar's error
    // before the bar chose its buttons by it).
    std::string pendingMessage_;
    TMediaInfoView* infoView_ = nullptr;  // owned by the form, made on first use
    TPictureNote* note_ = nullptr;        // owned by the form, made by Prepare
    vcl::TPopupMenu* recentMenu_ = nullptr;  // owned by the form, made on first use
    std::vector<std::string> recentShown_;   // the files of recentMenu_'s items, in order
    History history_{History::DefaultPath()};
    std::vector<std::string> playlist_;
    std::size_t current_ = 0;
    std::string openFile_;  // the file the device has open; empty when none
    bool openFailed_ = false;
    int failures_ = 0;
    bool playing_ = false;  // a play was started and has not ended or stopped
    int speed_ = 1000;      // see Speed
    int startAudioTrack_ = 0;      // for the first file opened; 0 the media's choice
    std::string startSubtitles_;   // for the first file opened
    bool noSubtitles_ = false;     // no file shows subtitles
    int lastSubtitles_ = 1;        // the track v turns on again
    // Sends the speed and tracks to the device just opened.
    void ApplyMediaSettings();
    // A status item of the open device; `otherwise` when none is open or
    // it refuses.
    int DeviceStatus(unsigned item, int otherwise = 0) const;
    int buffered_ = 100;           // how full the stream's buffer was at the last tick
    void ShowNote(const std::string& text);
    // Shows subtitle track `track` of `count` (0: none) and says so on the
    // picture; false when the device refused.
    bool ShowSubtitleTrack(int track, int count);
    bool updating_ = false;        // the form itself moves a track bar
    bool resumeAfterDrag_ = false;  // a drag paused the play
    std::pair<int, int> decodedSize_{0, 0};  // the size the still picture was decoded at
    std::pair<int, int> pendingSize_{0, 0};  // the size seen at the last tick
    std::uint16_t savedMargin_ = 10;         // the window's picture margin, while in full screen
    // How full screen found a control it changed: a control beside the
    // container's line that it hid, or one of that line that it made fill
    // its parent.
    struct SavedLook {
        vcl::TControl* control = nullptr;
        vcl::TAlign align = vcl::alNone;
        vcl::TRect bounds;
        bool hidden = false;
        std::optional<vcl::TBevelCut> bevel;
    };
    std::vector<SavedLook> saved_;
    vcl::TWindowState savedState_ = vcl::wsNormal;  // the state full screen came from
    int volume_ = 1000;
    bool muted_ = false;
};

// Registers the form class with the class registry (once).
void RegisterPlayerForm();

// Builds the form from the form file embedded in the program.
TPlayerForm* CreatePlayerForm();

// Builds the form from a form file of the user's (a designed form): any
// form with a TKorvelMediaPlayer whose Display is set. Raises
// vcl::Exception, naming the file, when it cannot be read or has no such
// player.
TPlayerForm* LoadPlayerForm(const std::string& path);

// A form file's text with its root made a TPlayerForm and the events that
// name methods the player has not left out.
std::string AsPlayerFormText(const std::string& text);

// "name - Pellax player" for a file, the program's name alone for none.
std::string WindowTitle(const std::string& file);

}  // namespace player
