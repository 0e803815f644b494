// TKorvelMediaPlayer: the transport bar with its video shown inside a
// container control of the application's choosing. The player puts a
// borderless panel of its own into the container, lets the device draw into
// that panel, and fits the picture again whenever the container's size
// changes. Hosting and the handlers live in KorvelMediaPlayer.cpp, the
// fitting arithmetic in KorvelMediaPlayerFit.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "mplayer2/MPlayer2.h"
#include "orvpellax/Types.h"
#include "platform/vcl/ExtCtrls.h"

namespace orvpellax {

// The transport bar with the device's video fitted inside Display, a
// container control of the application's choosing.
class TKorvelMediaPlayer : public mplayer2::TCustomMediaPlayer {
public:
    // A player with DisplayZoom 100, DisplayMargin 10, Truncate on, both
    // positions centred, alignNone and no container.
    explicit TKorvelMediaPlayer(vcl::TComponent* AOwner);
    // Leaves the container (its events no longer reach the player) and
    // deletes the panel; the bar closes the device.
    ~TKorvelMediaPlayer() override;
    std::string ClassName() const override { return "TKorvelMediaPlayer"; }

    // Opens the file into DisplayPanel and fits it a first time; refuses a
    // missing file or a missing Display with a message box.
    void Open() override;
    // Closes the device and arms the capture of the next fit.
    void Close() override;
    void Play() override;  // plays as the bar does

    // Published properties. Where a W... writer exists it does the work and
    // the Set... name forwards to it.

    // Whether a zoomed picture larger than the panel is shown cut off
    // (true) or refused (false).
    bool GetTruncate() const { return Truncate; }
    void WTruncate(bool Value);  // stores Truncate and fits an open video again
    void SetTruncate(bool Value) { WTruncate(Value); }  // forwards to WTruncate
    std::uint16_t GetDisplayMargin() const { return DisplayMargin; }  // pixels kept free around the picture
    void SetDisplayMargin(std::uint16_t Value) { DisplayMargin = Value; }  // used by the next fit
    // The container. This hides the bar's own SetDisplay, which keeps
    // naming the bar's display window (DisplayPanel once wired).
    vcl::TWinControl* GetDisplay() const { return Display; }
    // Moves the player's panel into this container (not owned) and fits
    // the picture to it whenever it changes size.
    void WDisplay(vcl::TWinControl* Value);
    void SetDisplay(vcl::TWinControl* Value) { WDisplay(Value); }  // forwards to WDisplay
    TAdvMpVPos GetDisplayVPos() const { return DisplayVPos; }  // where a zoomed picture sits down the panel
    void WDisplayVPos(TAdvMpVPos Value);  // stores DisplayVPos and fits an open video again
    void SetDisplayVPos(TAdvMpVPos Value) { WDisplayVPos(Value); }  // forwards to WDisplayVPos
    TAdvMpHPos GetDisplayHPos() const { return DisplayHPos; }  // where a zoomed picture sits across the panel
    void WDisplayHPos(TAdvMpHPos Value);  // stores DisplayHPos and fits an open video again
    void SetDisplayHPos(TAdvMpHPos Value) { WDisplayHPos(Value); }  // forwards to WDisplayHPos
    TAdvMpAlign GetDisplayAlign() const { return DisplayAlign; }  // fill the panel, or zoomed natural size
    void WDisplayAlign(TAdvMpAlign Value);  // stores DisplayAlign and fits an open video again
    void SetDisplayAlign(TAdvMpAlign Value) { WDisplayAlign(Value); }  // forwards to WDisplayAlign
    std::int32_t GetDisplayZoom() const { return DisplayZoom; }  // percent of the natural size, in alignNone
    void WZoom(std::int32_t Value);  // stores a zoom of 2 % or more and fits an open video again
    void SetDisplayZoom(std::int32_t Value) { WZoom(Value); }  // forwards to WZoom

    // Offered each new picture size (width, height, zoom) before it is
    // shown; a handler that clears CanResize refuses it.
    TOnNewMediaSize OnNewMediaSize;

    // Lays the picture out for a DisplayPanel client size of NewWidth x
    // NewHeight (current or proposed) and hands the rectangle to the device.
    // False when nothing was handed on: not ready, or refused.
    bool OrvPOnResizeDisplay(vcl::TObject* Sender, std::int32_t NewWidth, std::int32_t NewHeight);

    // Handlers the player installs, each bound to the player.
    // The container's OnCanResize: refuses an outer size at which the
    // picture would not fit.
    void ParentPanelCanResize(vcl::TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize);
    // The container's OnResize: fits at the panel's new size.
    void OnresizeWindows(vcl::TObject* Sender);
    // The player's own OnResize: the one automatic open.
    void KorvelOnresize(vcl::TObject* Sender);
    // The player's OnNotify: arms Notify for the next command.
    void MPNotify(vcl::TObject* Sender);
    // The player's OnMouseDown and OnMouseUp (right and middle button only:
    // the bar keeps the left button to itself).
    void AdvMouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
    // The player's OnMouseUp, as AdvMouseDown.
    void AdvMouseUp(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);

    // Tracks the panel and the container going away before the player.
    void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;

protected:
    // Fits at DisplayPanel's present client size and ignores the result.
    void ReFit();

    // The state of the fitted player, after the bar's fields.
    vcl::TPanel* DisplayPanel = nullptr;  // owned; its parent is the container
    bool MediaReady = false;
    std::int32_t DisplayZoom = 100;
    TAdvMpVPos DisplayVPos = vaCenter;
    TAdvMpHPos DisplayHPos = haCenter;
    TAdvMpAlign DisplayAlign = alignNone;
    std::int32_t NaturalWidth = -1;
    std::int32_t NaturalHeight = -1;
    std::int32_t AspectPercent = -1;
    std::int32_t FrameExtraHeight = 0;
    std::int32_t FrameExtraWidth = 0;
    std::uint16_t DisplayMargin = 10;
    vcl::TWinControl* Display = nullptr;      // the container, not owned
    // The same control as Display. Typed as the class that really holds
    // OnResize: no container is ever viewed as a TOrvWinControl.
    vcl::TWinControl* DisplayHost = nullptr;
    bool Truncate = true;
    bool AutoOpened = false;

private:
    void CreateDisplayPanel();
    // Takes the player's handlers off the container it leaves.
    void DetachContainer();
};

}  // namespace orvpellax
