// TCustomMediaPlayer: construction, destruction, the glyph bitmaps and the
// writers of the button sets.
#include "mplayer2/CustomMediaPlayer.h"

#include "platform/mciapi/Mci.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Resource.h"

// The anchor of this library's resource table (generated at build time).
void PellaxResources_mplayer2();

namespace mplayer2 {

namespace {

constexpr EnumArray<TMPGlyph, const char*, kGlyphCount> GlyphPrefix = {{"EN2", "DI2", "CL2"}};
constexpr EnumArray<TMPBtnType, const char*, kButtonCount> ButtonResName = {
    {"MPPLAY", "MPPAUSE", "MPSTOP", "MPNEXT", "MPPREV", "MPSTEP", "MPBACK", "MPRECORD", "MPEJECT"}};

// The module this class lives in: the glyphs always come from it.
win::HINSTANCE OwnModule() {
    PellaxResources_mplayer2();
    return win::ModuleFromAddress(reinterpret_cast<const void*>(&PellaxResources_mplayer2));
}

}  // namespace

TCustomMediaPlayer::TCustomMediaPlayer(vcl::TComponent* owner) : vcl::TCustomControl(owner) {
    ControlStyle().Include(vcl::csOpaque);
    LoadBitmaps();
    VisibleButtons = kAllButtons;
    EnabledButtons = kAllButtons;
    ColoredButtons = kAllButtons;
    for (ButtonInfo& b : Buttons) {
        b.Visible = true;
        b.Enabled = true;
        b.Colored = true;
        b.Auto = false;
    }
    SetWidth(240);
    SetHeight(30);
    FocusedButton = btPlay;
    AutoEnable = true;
    AutoOpen = false;
    AutoRewind = true;
    DeviceType = dtAutoSelect;
    SetTabStop(true);
}

TCustomMediaPlayer::~TCustomMediaPlayer() {
    Destroying();
    if (DeviceId != 0) {
        // Closed without Close: nothing of the bar's state is touched, and a
        // failure has nobody left to tell.
        mci::MCI_GENERIC_PARMS parms{};
        mci::mciSendCommandA(DeviceId, mci::MCI_CLOSE, mci::MCI_WAIT, &parms);
    }
    DestroyBitmaps();
}

void TCustomMediaPlayer::LoadBitmaps() {
    const win::HINSTANCE module = OwnModule();
    MinGlyphCell = vcl::TPoint{0, 0};
    for (TMPBtnType b : kButtons) {
        for (TMPGlyph g : kGlyphs) {
            auto bitmap = std::make_unique<vcl::TBitmap>();
            const std::string name = vcl::Format("%s_%s", GlyphPrefix[g], ButtonResName[b]);
            // A missing resource leaves an empty bitmap: size 0 x 0, drawn as nothing.
            bitmap->SetHandle(win::LoadBitmapA(module, name.c_str()));
            if (bitmap->GetWidth() > MinGlyphCell.x) MinGlyphCell.x = bitmap->GetWidth();
            if (bitmap->GetHeight() > MinGlyphCell.y) MinGlyphCell.y = bitmap->GetHeight();
            Buttons[b].Glyphs[g] = std::move(bitmap);
        }
    }
    MinGlyphCell.x += 8;
    MinGlyphCell.y += 4;
}

void TCustomMediaPlayer::DestroyBitmaps() {
    for (TMPBtnType b : kButtons) {
        for (TMPGlyph g : kGlyphs) Buttons[b].Glyphs[g].reset();
    }
}

void TCustomMediaPlayer::SetEnabledButtons(TButtonSet Value) {
    EnabledButtons = Value;
    for (TMPBtnType b : kButtons) Buttons[b].Enabled = Value.Contains(b);
    Invalidate();
}

void TCustomMediaPlayer::SetColored(TButtonSet Value) {
    ColoredButtons = Value;
    for (TMPBtnType b : kButtons) Buttons[b].Colored = Value.Contains(b);
    Invalidate();
}

void TCustomMediaPlayer::SetAutoEnable(bool Value) {
    if (Value == AutoEnable) return;
    AutoEnable = Value;
    if (Value) {
        DrawAutoButtons();
    } else {
        SetEnabledButtons(EnabledButtons);
    }
}

void TCustomMediaPlayer::DrawAutoButtons() {
    for (TMPBtnType b : kButtons) Buttons[b].Auto = AutoEnabledButtons.Contains(b);
    Invalidate();
}

void TCustomMediaPlayer::SetDeviceType(TMPDeviceTypes Value) {
    if (Value != DeviceType) DeviceType = Value;
}

void TCustomMediaPlayer::Loaded() {
    // The bar never opens its device by itself, whatever AutoOpen holds.
    vcl::TCustomControl::Loaded();
}

}  // namespace mplayer2
