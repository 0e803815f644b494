// TCustomMediaPlayer: the automatic button set and its transitions, and the
// handling of the device's completion notices.
#include "mplayer2/CustomMediaPlayer.h"
#include "platform/mciapi/Mci.h"

namespace mplayer2 {

// Keeps AutoEnabledButtons in step with the transport: a button's transition edits the set at
// once, and a completion notice applies the stopped transition once the device reports that it has
// stopped. The notice's result is stored in NotifyValue before OnNotify runs, so the handler reads
// the new value.
void TCustomMediaPlayer::ApplyStoppedTransition() {
    if (CanPlay) AutoEnabledButtons.Include(btPlay);
    if (CanRecord) AutoEnabledButtons.Include(btRecord);
    AutoEnabledButtons -= TButtonSet{btPause, btStop};
}

void TCustomMediaPlayer::AutoButtonSet(TMPBtnType Button) {
    switch (Button) {
        case btPlay:
        case btRecord:  // running
            AutoEnabledButtons -= TButtonSet{btPlay, btRecord};
            AutoEnabledButtons += TButtonSet{btPause, btStop};
            break;
        // btPause stays as it was, since Pause also resumes a paused device.
        case btPause:  // paused: only adds
            if (CanPlay) AutoEnabledButtons.Include(btPlay);
            if (CanRecord) AutoEnabledButtons.Include(btRecord);
            break;
        default:
            ApplyStoppedTransition();
            break;
    }
}

void TCustomMediaPlayer::MMNotify(vcl::TMessage& m) {
    // With AutoEnable off no query is sent; otherwise GetMode overwrites CommandFlags and
    // LastError before OnNotify sees them.
    if (AutoEnable && GetMode() == mpStopped) {
        ApplyStoppedTransition();
        DrawAutoButtons();
    }
    switch (m.WParam) {
        case mci::MCI_NOTIFY_SUCCESSFUL: NotifyValue = nvSuccessful; break;
        case mci::MCI_NOTIFY_SUPERSEDED: NotifyValue = nvSuperseded; break;
        case mci::MCI_NOTIFY_ABORTED: NotifyValue = nvAborted; break;
        case mci::MCI_NOTIFY_FAILURE: NotifyValue = nvFailure; break;
        default: break;  // keeps the last value
    }
    DoNotify();
}

void TCustomMediaPlayer::DoNotify() {
    if (OnNotify) OnNotify(this);
}

}  // namespace mplayer2
