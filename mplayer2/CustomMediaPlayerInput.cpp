// TCustomMediaPlayer: the message dispatch, and pointer and key input turned
// into button clicks: hit-testing, the press that follows the pointer, the
// click events around each command, and the focus mark on the arrow keys.
#include "mplayer2/CustomMediaPlayer.h"
#include "platform/mciapi/Mci.h"
#include "platform/win/Rect.h"

namespace mplayer2 {

// A message listed here reaches the inherited Dispatch only if its handler passes it on; the
// button, pointer and focus handlers below do not.
void TCustomMediaPlayer::Dispatch(vcl::TMessage& message) {
    switch (message.Msg) {
        case win::WM_LBUTTONDOWN: WMLButtonDown(message); break;
        case win::WM_LBUTTONDBLCLK: WMLButtonDblClk(message); break;
        case win::WM_MOUSEMOVE: WMMouseMove(message); break;
        case win::WM_LBUTTONUP: WMLButtonUp(message); break;
        case win::WM_SETFOCUS: WMSetFocus(message); break;
        case win::WM_KILLFOCUS: WMKillFocus(message); break;
        case win::WM_GETDLGCODE: WMGetDlgCode(message); break;
        case win::WM_SIZE: WMSize(message); break;
        case mci::MM_MCINOTIFY: MMNotify(message); break;
        default: vcl::TCustomControl::Dispatch(message); break;
    }
}

void TCustomMediaPlayer::WMLButtonDown(vcl::TMessage& m) { DoMouseDown(m.XPos(), m.YPos()); }

// A double click is a second press.
void TCustomMediaPlayer::WMLButtonDblClk(vcl::TMessage& m) { DoMouseDown(m.XPos(), m.YPos()); }

// Walks the visible buttons from the left; hidden ones take no room, and Y plays no part.
// Neighbouring cells share one column: with ButtonWidth 30 they start at 0, 29 and 58, so X = 30
// still hits the first.
void TCustomMediaPlayer::DoMouseDown(int X, int /*Y*/) {
    int x0 = 0;
    for (TMPBtnType b : kButtons) {
        const ButtonInfo& info = Buttons[b];
        if (!info.Visible) continue;
        // Both ends inclusive: the shared border and the column after it
        // belong to the left-hand button, which is tried first.
        if (x0 <= X && X <= x0 + ButtonWidth) {
            // AutoEnable selects which of the two flags counts. A press on an unusable button ends
            // here, before the focus mark or any press state changes.
            const bool usable = AutoEnable ? info.Auto : info.Enabled;
            if (!usable) return;
            ActiveButton = b;
            if (b != FocusedButton) {
                FocusedButton = b;
                // Moves the focus mark at once, while ShownDown is not yet set for this press; the
                // DrawButton below then redraws this one cell with the press state in place.
                Paint();
            }
            ActiveRect = vcl::TRect{x0, 0, x0 + ButtonWidth, GetHeight()};
            TrackingPress = true;
            ShownDown = true;
            DrawButton(b, x0);
            // Capture keeps moves and the release coming to this window when the pointer leaves
            // it, so the press can follow the pointer and end properly.
            SetMouseCapture(true);
            return;
        }
        x0 += ButtonWidth - 1;
    }
}

void TCustomMediaPlayer::WMMouseMove(vcl::TMessage& m) {
    if (!TrackingPress) return;
    const bool inside = vcl::PtInRect(ActiveRect, vcl::TPoint{m.XPos(), m.YPos()});
    // Redraws only when the pointer crosses the cell's edge. Leaving lifts the button but keeps
    // the press alive, so coming back pushes it down again.
    if (inside != ShownDown) {
        ShownDown = !ShownDown;
        DrawButton(ActiveButton, ActiveRect.Left);
    }
}

void TCustomMediaPlayer::WMLButtonUp(vcl::TMessage&) {
    SetMouseCapture(false);
    // The press ends on every release, also when the command raises.
    struct EndPress {
        // A reference, so that the destructor resets the member itself. That happens on leaving
        // the function, which means TrackingPress is still true while DoClick runs.
        bool& tracking;
        ~EndPress() { tracking = false; }
    } endPress{TrackingPress};
    // A release away from the button finds ShownDown false and cancels the click.
    if (TrackingPress && ShownDown) {
        // The button is drawn up before the command, which may wait for its end and would
        // otherwise leave it looking pressed.
        ShownDown = false;
        DrawButton(ActiveButton, ActiveRect.Left);
        DoClick(ActiveButton);
        // After a failed command, or one that left no device open, the automatic set stays as it
        // is.
        if (AutoEnable && LastError == 0 && IsOpen) {
            AutoButtonSet(ActiveButton);
            DrawAutoButtons();
        }
    }
}

void TCustomMediaPlayer::WMSetFocus(vcl::TMessage&) { Paint(); }

// The focus has already gone: the repaint draws no mark.
void TCustomMediaPlayer::WMKillFocus(vcl::TMessage&) { Paint(); }

// Asks a dialog to leave the arrow keys to this control; otherwise they would move between
// controls and not reach KeyDown.
void TCustomMediaPlayer::WMGetDlgCode(vcl::TMessage& m) { m.Result = win::DLGC_WANTARROWS; }

void TCustomMediaPlayer::KeyDown(win::WORD& Key, vcl::TShiftState /*Shift*/) {
    switch (Key) {
        case win::VK_SPACE: {
            const TMPBtnType b = FocusedButton;
            if (!Buttons[b].Enabled) return;
            // Needed before DoClick, which ignores its parameter and works from ActiveButton.
            ActiveButton = b;
            DoClick(b);
            if (AutoEnable) {
                AutoButtonSet(ActiveButton);
                DrawAutoButtons();
            }
            break;
        }
        case win::VK_LEFT: {
            // Steps down in type order past hidden buttons, without wrapping: from Stop with Pause
            // hidden it lands on Play. On btPlay itself nothing changes and nothing is repainted.
            auto b = FocusedButton;
            do {
                if (b > btPlay) b = static_cast<TMPBtnType>(static_cast<int>(b) - 1);
            } while (b != btPlay && !Buttons[b].Visible);
            if (b != FocusedButton) {
                FocusedButton = b;
                Invalidate();
            }
            break;
        }
        case win::VK_RIGHT: {
            // The mirror of the left arrow, with btEject as the far end.
            auto b = FocusedButton;
            do {
                if (b < btEject) b = static_cast<TMPBtnType>(static_cast<int>(b) + 1);
            } while (b != btEject && !Buttons[b].Visible);
            if (b != FocusedButton) {
                FocusedButton = b;
                Invalidate();
            }
            break;
        }
        default:
            break;
    }
}

// Runs the click event, the command and the post-click event in that order. A handler that clears
// DoDefault skips both later steps, and a command that raises skips the post-click event.
void TCustomMediaPlayer::DoClick(TMPBtnType /*Button*/) {
    bool DoDefault = true;
    Click(ActiveButton, DoDefault);
    if (!DoDefault) return;
    RunCommand(ActiveButton);
    // Next and Previous may have turned the click into Play.
    DoPostClick(ActiveButton);
}

void TCustomMediaPlayer::RunCommand(TMPBtnType Button) {
    switch (Button) {
        // Play is virtual, so a click runs a descendant's override.
        case btPlay: Play(); break;
        case btPause: Pause(); break;
        case btStop: Stop(); break;
        case btNext: Next(); break;
        case btPrev: Previous(); break;
        case btStep: Step(); break;
        case btBack: Back(); break;
        case btRecord: StartRecording(); break;
        case btEject: Eject(); break;
    }
}

void TCustomMediaPlayer::DoPostClick(TMPBtnType /*Button*/) { PostClick(ActiveButton); }

// A descendant can override this step to intercept clicks. With no handler assigned, DoDefault
// keeps the true that DoClick gave it, and the command runs.
void TCustomMediaPlayer::Click(TMPBtnType Button, bool& DoDefault) {
    if (OnClick) OnClick(this, Button, DoDefault);
}

void TCustomMediaPlayer::PostClick(TMPBtnType Button) {
    if (OnPostClick) OnPostClick(this, Button);
}

}  // namespace mplayer2
