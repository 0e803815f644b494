// The value types of the transport bar: its buttons and their sets, the glyph
// kinds, the per-button record, the device-side enumerations, and the event
// types of its click events.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/vcl/Event.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Set.h"

namespace mplayer2 {

// The nine buttons, in the left-to-right order of the bar.
enum class TMPBtnType : std::uint8_t { btPlay, btPause, btStop, btNext, btPrev, btStep, btBack, btRecord, btEject };
using enum TMPBtnType;
inline constexpr std::size_t kButtonCount = 9;  // the number of buttons

// A set of buttons in 16 bits: bit n for the button of ordinal n.
using TButtonSet = vcl::Set<TMPBtnType, std::uint16_t>;
inline constexpr TButtonSet kAllButtons = TButtonSet::FromBits(0x1FF);  // all nine buttons

// The three glyphs of a button: enabled, disabled and coloured.
enum class TMPGlyph : std::uint8_t { mgEnabled, mgDisabled, mgColored };
using enum TMPGlyph;
inline constexpr std::size_t kGlyphCount = 3;  // the number of glyph kinds

// The kinds of media device; dtAutoSelect picks one by the file's extension.
enum class TMPDeviceTypes : std::uint8_t {
    dtAutoSelect,
    dtAVIVideo,
    dtCDAudio,
    dtDAT,
    dtDigitalVideo,
    dtMMMovie,
    dtOther,
    dtOverlay,
    dtScanner,
    dtSequencer,
    dtVCR,
    dtVideodisc,
    dtWaveAudio,
};
using enum TMPDeviceTypes;

// Ordinals are the media control interface's own time format values.
enum class TMPTimeFormats : std::uint8_t {
    tfMilliseconds,
    tfHMS,
    tfMSF,
    tfFrames,
    tfSMPTE24,
    tfSMPTE25,
    tfSMPTE30,
    tfSMPTE30Drop,
    tfBytes,
    tfSamples,
    tfTMSF,
};
using enum TMPTimeFormats;

// The device's mode answer minus MCI_MODE_NOT_READY.
enum class TMPModes : std::uint8_t { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };
using enum TMPModes;

// How a notified command ended: done, replaced by another command,
// stopped by the device, or failed.
enum class TMPNotifyValues : std::uint8_t { nvSuccessful, nvSuperseded, nvAborted, nvFailure };
using enum TMPNotifyValues;

// What a device can do: step by frames, eject, play, record, show video in
// a window.
enum class TMPDevCaps : std::uint8_t { mpCanStep, mpCanEject, mpCanPlay, mpCanRecord, mpUsesWindow };
using enum TMPDevCaps;
using TMPDevCapsSet = vcl::Set<TMPDevCaps, std::uint8_t>;  // a set of capabilities

// OnClick: (Sender, Button, DoDefault); the handler may clear DoDefault to
// stop the button's command.
using EMPNotify = vcl::TEvent<void(vcl::TObject*, TMPBtnType, bool&)>;
// OnPostClick: (Sender, Button), after the command.
using EMPPostNotify = vcl::TEvent<void(vcl::TObject*, TMPBtnType)>;

// A fixed array indexed by one of the enumerations above.
template <typename E, typename T, std::size_t N>
struct EnumArray {
    std::array<T, N> Items{};  // the elements, in the enumeration's order

    T& operator[](E e) { return Items[static_cast<std::size_t>(e)]; }              // the element of `e`
    const T& operator[](E e) const { return Items[static_cast<std::size_t>(e)]; }  // the element of `e`
    auto begin() { return Items.begin(); }              // the first element
    auto end() { return Items.end(); }                  // past the last element
    auto begin() const { return Items.begin(); }        // the first element
    auto end() const { return Items.end(); }            // past the last element
};

// The state of one button. Visible, Enabled and Colored mirror the published
// sets; Auto mirrors the automatic set as of the last DrawAutoButtons.
struct ButtonInfo {
    bool Visible = false;  // shown in the bar
    bool Enabled = false;  // takes clicks
    bool Colored = false;  // drawn with its coloured glyph when enabled
    bool Auto = false;     // enabled by AutoEnable
    EnumArray<TMPGlyph, std::unique_ptr<vcl::TBitmap>, kGlyphCount> Glyphs;  // its three glyphs
};

// Every button, in ordinal order (for loops).
inline constexpr std::array<TMPBtnType, kButtonCount> kButtons = {btPlay, btPause, btStop,   btNext, btPrev,
                                                                  btStep, btBack,  btRecord, btEject};
// Every glyph kind, in ordinal order.
inline constexpr std::array<TMPGlyph, kGlyphCount> kGlyphs = {mgEnabled, mgDisabled, mgColored};

// The device type names that Open passes to the service.
inline constexpr std::array<const char*, 13> DeviceTypeNames = {
    "",    "AVIVideo", "CDAudio", "DAT", "DigitalVideo", "MMMovie",  "Other",
    "Overlay", "Scanner", "Sequencer", "VCR", "Videodisc", "WaveAudio",
};

}  // namespace mplayer2
