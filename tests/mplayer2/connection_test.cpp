// Opening and closing the device, the capability probe, the display window
// and the destination rectangle, on the scripted device: the exact commands
// sent, the bar's state afterwards, and the failures.
#include <functional>

#include "DeviceFixture.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/SysUtils.h"

namespace bartest {
namespace {

using V = std::vector<std::string>;

// Scripts the device's answers, drives the bar and compares the trace with lines built by Cmd. An
// open is expected to send the open command, the length query and the capability probe, then for
// video the display window and destination query, and last the mode query; the constants and
// helpers here supply those recurring parts. Calls accumulate, so ClearCalls marks where the next
// trace begins. A failure scripted for a command is set back to 0 before a test relies on that
// command succeeding.
std::string ServiceText(MCIERROR code) {
    char buffer[512] = {};
    return mciGetErrorStringA(code, buffer, sizeof buffer) ? buffer : "";
}

// The probe every open sends after the length query.
V Probe(const std::string& sourceRect = "0,0,0,0") {
    // The order counts, because the vector is compared element by element. The source rectangle is
    // asked for on devices without video too, hence the empty default.
    return {Cmd(MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, "item=8"),
            Cmd(MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, "item=1"),
            Cmd(MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, "item=7"),
            Cmd(MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, "item=3"),
            Cmd(MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, "item=4"),
            Cmd(MCI_WHERE, MCI_ANIM_WHERE_SOURCE, "rc=" + sourceRect)};
}

V Join(std::initializer_list<V> parts) {
    V out;
    for (const V& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Both lines use the default "@dev", so they match only queries sent to the most recently opened
// device.
const std::string kLength = Cmd(MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, "item=1");
const std::string kMode = Cmd(MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, "item=4");

TEST_F(DeviceTest, OpenComposesItsFlagsFromTypeFileShareableAndTheOneShotOptions) {
    struct Case {
        const char* name;
        TMPDeviceTypes type;
        const char* file;
        bool shareable;
        std::function<void(TCustomMediaPlayer&)> before;
        DWORD flags;
        const char* typeName;
    };
    // The element flag is expected when there is a file or the type is auto-select, so it appears
    // in the first case despite the empty name and is missing for CD audio. The type flag is
    // expected for any type but auto-select.
    const Case cases[] = {
        {"auto-select, no file", dtAutoSelect, "", false, nullptr, MCI_OPEN_ELEMENT | MCI_WAIT, ""},
        {"CD audio, no file", dtCDAudio, "", false, nullptr, MCI_OPEN_TYPE | MCI_WAIT, "CDAudio"},
        {"wave audio, file, shareable", dtWaveAudio, "tone.wav", true, nullptr,
         MCI_OPEN_ELEMENT | MCI_OPEN_TYPE | MCI_OPEN_SHAREABLE | MCI_WAIT, "WaveAudio"},
        {"Wait false", dtAutoSelect, "a.wav", false, [](TCustomMediaPlayer& b) { b.SetWait(false); },
         MCI_OPEN_ELEMENT, ""},
        {"Notify true", dtAVIVideo, "a.avi", false, [](TCustomMediaPlayer& b) { b.SetNotify(true); },
         MCI_OPEN_ELEMENT | MCI_OPEN_TYPE | MCI_WAIT | MCI_NOTIFY, "AVIVideo"},
    };
    Script(kAudio);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar->Close();
        ClearCalls();
        bar->SetDeviceType(c.type);
        bar->SetFileName(c.file);
        bar->SetShareable(c.shareable);
        // Wait and Notify last for one command. They are set after the Close above and right
        // before the open, since closing a bound device would use them up.
        if (c.before) c.before(*bar);
        bar->Open();
        const V trace = Trace();
        ASSERT_FALSE(trace.empty());
        // The bar's handle goes along even when no notice is asked for. The device is "@0" because
        // none exists yet when the open is sent.
        EXPECT_EQ(trace[0], Cmd(MCI_OPEN, c.flags, std::string("type='") + c.typeName + "' elem='" + c.file + "' cb",
                                "@0"));
    }
    // The Notify of the last case was used up: the next open asks for no notice.
    bar->Close();
    ClearCalls();
    bar->Open();
    EXPECT_EQ(Trace()[0], Cmd(MCI_OPEN, MCI_OPEN_ELEMENT | MCI_OPEN_TYPE | MCI_WAIT, "type='AVIVideo' elem='a.avi' cb",
                              "@0"));
}

TEST_F(DeviceTest, OpeningAnAudioDeviceProbesItAndSetsTheIdleButtons) {
    Script(kEverything);
    Answer(MCI_STATUS_LENGTH, 1234);
    bar->SetFileName("tone.wav");
    bar->Open();

    EXPECT_EQ(Trace(), Join({{Cmd(MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, "type='' elem='tone.wav' cb", "@0"), kLength},
                             Probe(),
                             {kMode}}));
    EXPECT_TRUE(bar->IsOpen);
    EXPECT_EQ(bar->DeviceId, dev.LastDevice());
    // A tenth of the scripted length in whole numbers: 1234 / 10 = 123. The video test expects 25
    // from 250 in the same way.
    EXPECT_EQ(bar->StepFrames, 123);
    // Caps holds no answer about stepping. mpCanStep is expected for the VCR here and for digital
    // video below, but not for waveform audio, so it has to come from the device type.
    EXPECT_EQ(bar->GetCapabilities(), (TMPDevCapsSet{mpCanPlay, mpCanRecord, mpCanEject, mpCanStep}));
    EXPECT_EQ(bar->GetAutoEnabledButtons(),
              (TButtonSet{btPlay, btNext, btPrev, btStep, btBack, btRecord, btEject}));
    for (TMPBtnType b : kButtons) EXPECT_EQ(bar->Buttons[b].Auto, bar->GetAutoEnabledButtons().Contains(b));
}

TEST_F(DeviceTest, OpeningAVideoDeviceBindsTheDisplayAndReadsItsSize) {
    auto* panel = new vcl::TPanel(form);
    panel->SetParent(form);
    bar->SetDisplay(panel);  // kept; nothing sent without a device
    EXPECT_TRUE(Trace().empty());

    Script(kVideo);
    Answer(MCI_STATUS_LENGTH, 250);
    // The two rectangles differ to show which query wins: the probe reads 320 x 240 first, then
    // the destination query replaces it with 160 x 120.
    dev.SetRect(MCI_ANIM_WHERE_SOURCE, win::RECT{0, 0, 320, 240});
    dev.SetRect(MCI_ANIM_WHERE_DESTINATION, win::RECT{0, 0, 160, 120});
    // Replaces the mode answer that Script set. The queries before it succeed, so the error
    // checked at the end can only come from this one.
    dev.SetItem(MCI_STATUS, MCI_STATUS_MODE, MCI_MODE_STOP, MCIERR_HARDWARE);
    bar->SetFileName("clip.avi");
    bar->Open();

    const std::string display = "hwnd=" + std::to_string(panel->GetHandle().value);
    EXPECT_EQ(Trace(), Join({{Cmd(MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, "type='' elem='clip.avi' cb", "@0"), kLength},
                             Probe("0,0,320,240"),
                             {Cmd(MCI_WINDOW, MCI_ANIM_WINDOW_HWND | MCI_WAIT, display),
                              Cmd(MCI_WHERE, MCI_ANIM_WHERE_DESTINATION, "rc=0,0,160,120"), kMode}}));
    EXPECT_EQ(bar->GetDisplay(), panel);
    EXPECT_EQ(bar->MediaWidth, 160);  // the destination, read last
    EXPECT_EQ(bar->MediaHeight, 120);
    EXPECT_EQ(bar->StepFrames, 25);
    EXPECT_EQ(bar->GetCapabilities(), (TMPDevCapsSet{mpCanPlay, mpUsesWindow, mpCanStep}));
    EXPECT_EQ(bar->GetAutoEnabledButtons(), (TButtonSet{btPlay, btNext, btPrev, btStep, btBack}));
    // The mode query is the last one recorded.
    EXPECT_EQ(bar->GetError(), MCIERR_HARDWARE);
}

TEST_F(DeviceTest, TheCapabilitiesAreReadAfreshAtEveryOpen) {
    OpenWith(kVideo);
    bar->Close();
    // Between the close and the next open they still describe the video device.
    EXPECT_TRUE(bar->CanStep);
    EXPECT_TRUE(bar->HasVideo);
    EXPECT_TRUE(bar->GetCapabilities().Contains(mpUsesWindow));

    // Audio after video: a value kept from the first device would show up here as CanStep or
    // HasVideo still being true.
    OpenWith(kAudio);
    EXPECT_FALSE(bar->CanStep);
    EXPECT_FALSE(bar->HasVideo);
    EXPECT_EQ(bar->GetCapabilities(), (TMPDevCapsSet{mpCanPlay}));
    EXPECT_EQ(bar->GetAutoEnabledButtons(), (TButtonSet{btPlay, btNext, btPrev}));
}

TEST_F(DeviceTest, TheInitialSetFollowsTheCapabilitiesAndAPlayingDevice) {
    struct Case {
        Caps caps;
        DWORD mode;
        TButtonSet want;
    };
    // Next and Prev are in every set. A playing device swaps Play for Pause and Stop and loses
    // Record but keeps Eject, as the first two cases show; a paused one is treated like a stopped
    // one.
    const Case cases[] = {
        {kEverything, MCI_MODE_STOP, {btPlay, btNext, btPrev, btStep, btBack, btRecord, btEject}},
        {kEverything, MCI_MODE_PLAY, {btPause, btStop, btNext, btPrev, btStep, btBack, btEject}},
        {Caps{false, false, false, false, MCI_DEVTYPE_OTHER}, MCI_MODE_STOP, {btNext, btPrev}},
        {Caps{false, true, true, false, MCI_DEVTYPE_SCANNER}, MCI_MODE_PAUSE, {btNext, btPrev, btRecord, btEject}},
        {kVideo, MCI_MODE_PLAY, {btPause, btStop, btNext, btPrev, btStep, btBack}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", type " << c.caps.deviceType);
        // From the second case on the bar is still open, so this Open closes the previous device
        // first.
        OpenWith(c.caps, c.mode);
        EXPECT_EQ(bar->GetAutoEnabledButtons(), c.want);
        for (TMPBtnType b : kButtons) EXPECT_EQ(bar->Buttons[b].Auto, c.want.Contains(b));
    }
}

TEST_F(DeviceTest, OpenOnAnOpenBarClosesFirstWithThePendingOptions) {
    OpenWith(kAudio);
    // Kept now, because LastDevice moves on to the new device with the second open.
    const MCIDEVICEID first = dev.LastDevice();
    bar->SetWait(false);
    bar->Open();
    const V trace = Trace();
    ASSERT_GE(trace.size(), 2u);
    // The implicit close takes the Wait of false and goes out with flags 0, so the open after it
    // is back to the default MCI_WAIT. The closed device shows its number, since "@dev" already
    // means the new one.
    EXPECT_EQ(trace[0], Cmd(MCI_CLOSE, 0, "cb", "@" + std::to_string(first)));
    EXPECT_EQ(trace[1], Cmd(MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, "type='' elem='' cb", "@0"));
    EXPECT_FALSE(dev.IsOpen(first));
    EXPECT_TRUE(dev.IsOpen(dev.LastDevice()));
}

TEST_F(DeviceTest, AFailedOpenRaisesTheServiceTextAndLeavesTheBarAsTheCloseLeftIt) {
    OpenWith(kEverything);
    dev.SetAnswer(MCI_OPEN, MCIERR_FILE_NOT_FOUND);
    bar->SetNotify(true);
    try {
        bar->Open();
        FAIL() << "no exception";
    } catch (const EMCIDeviceError& e) {
        EXPECT_EQ(e.Message(), ServiceText(MCIERR_FILE_NOT_FOUND));
        EXPECT_FALSE(e.Message().empty());
    }
    EXPECT_EQ(bar->GetError(), MCIERR_FILE_NOT_FOUND);
    EXPECT_FALSE(bar->IsOpen);
    EXPECT_EQ(bar->DeviceId, 0);
    EXPECT_TRUE(bar->GetAutoEnabledButtons().Empty());
    // The implicit close took the Notify; the open had the defaults.
    const V trace = Trace();
    ASSERT_EQ(trace.size(), 2u);
    // The refused open produced no new device, so LastDevice still names the closed one and the
    // trace writes "@dev", unlike in the test above.
    EXPECT_EQ(trace[0], Cmd(MCI_CLOSE, MCI_WAIT | MCI_NOTIFY, "cb"));
    EXPECT_EQ(trace[1], Cmd(MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, "type='' elem='' cb", "@0"));
}

TEST_F(DeviceTest, AnErrorCodeWithoutATextGivesTheLibrarysUnknownErrorText) {
    OpenWith(kAudio);
    // A code for which the service has no text, so the message must come from the library instead.
    // Stop reports through GetError and does not raise.
    dev.SetAnswer(MCI_STOP, 0xFFFF);
    bar->Stop();
    EXPECT_EQ(bar->GetError(), 0xFFFFu);
    EXPECT_EQ(bar->GetErrorMessage(), vcl::SMCIUnknownError);
    dev.SetAnswer(MCI_STOP, MCIERR_HARDWARE);
    bar->Stop();
    EXPECT_EQ(bar->GetErrorMessage(), ServiceText(MCIERR_HARDWARE));
}

TEST_F(DeviceTest, CloseSendsOnlyForABoundDeviceAndAFailureKeepsItOpen) {
    // Never opened: nothing is sent and the error stays.
    bar->SetWait(false);
    bar->Close();
    EXPECT_TRUE(Trace().empty());
    EXPECT_EQ(bar->GetError(), 0u);
    EXPECT_TRUE(bar->WaitPending);  // nothing composed

    // This open uses up the Wait of false still pending from above, which is why the close below
    // carries MCI_WAIT again.
    OpenWith(kEverything);
    // Kept for comparison: after a refused close the button set must be unchanged, not emptied as
    // after a successful one.
    const TButtonSet idle = bar->GetAutoEnabledButtons();
    dev.SetAnswer(MCI_CLOSE, MCIERR_HARDWARE);
    bar->Close();
    EXPECT_EQ(Trace(), (V{Cmd(MCI_CLOSE, MCI_WAIT, "cb")}));
    EXPECT_EQ(bar->GetError(), MCIERR_HARDWARE);
    EXPECT_TRUE(bar->IsOpen);
    EXPECT_EQ(bar->DeviceId, dev.LastDevice());
    EXPECT_EQ(bar->GetAutoEnabledButtons(), idle);

    dev.SetAnswer(MCI_CLOSE, 0);
    bar->Close();
    EXPECT_FALSE(bar->IsOpen);
    EXPECT_EQ(bar->DeviceId, 0);
    EXPECT_EQ(bar->GetError(), 0u);
    EXPECT_TRUE(bar->GetAutoEnabledButtons().Empty());
    for (TMPBtnType b : kButtons) EXPECT_FALSE(bar->Buttons[b].Auto);
    EXPECT_FALSE(dev.IsOpen(dev.LastDevice()));
}

TEST_F(DeviceTest, TheDestinationRectangleGoesToAVideoDeviceOnly) {
    // No device: nothing sent, an empty rectangle read.
    bar->SetDisplayRect(vcl::TRect{1, 2, 3, 4});
    EXPECT_EQ(bar->GetDisplayRect(), (vcl::TRect{}));
    EXPECT_TRUE(Trace().empty());

    OpenWith(kAudio);
    bar->SetDisplayRect(vcl::TRect{1, 2, 3, 4});
    // The result does not matter here, only that asking an audio device sends no command.
    bar->GetDisplayRect();
    EXPECT_TRUE(Trace().empty());

    dev.SetRect(MCI_ANIM_WHERE_SOURCE, win::RECT{0, 0, 64, 48});
    dev.SetRect(MCI_ANIM_WHERE_DESTINATION, win::RECT{0, 0, 64, 48});
    OpenWith(kVideo);
    // Fatal checks, because the expected rectangle below is built from this media size.
    ASSERT_EQ(bar->MediaWidth, 64);
    ASSERT_EQ(bar->MediaHeight, 48);
    const DWORD put = MCI_ANIM_RECT | MCI_ANIM_PUT_DESTINATION;
    // Right and bottom travel as width and height. When both are 0 the media size stands in, so
    // 10,20,0,0 is sent as 10,20,64,48; with only one of them 0, as in 10,20,0,5, the values go
    // out unchanged.
    bar->SetDisplayRect(vcl::TRect{10, 20, 0, 0});
    bar->SetDisplayRect(vcl::TRect{10, 20, 0, 5});
    // Differs from both rectangles put before, so the getter must ask the device and cannot return
    // a remembered value.
    dev.SetRect(MCI_ANIM_WHERE_DESTINATION, win::RECT{5, 6, 7, 8});
    EXPECT_EQ(bar->GetDisplayRect(), (vcl::TRect{5, 6, 7, 8}));
    EXPECT_EQ(Trace(), (V{Cmd(MCI_PUT, put, "rc=10,20,64,48"), Cmd(MCI_PUT, put, "rc=10,20,0,5"),
                          Cmd(MCI_WHERE, MCI_ANIM_WHERE_DESTINATION, "rc=5,6,7,8")}));
    dev.SetAnswer(MCI_PUT, MCIERR_OUTOFRANGE);
    bar->SetDisplayRect(vcl::TRect{0, 0, 1, 1});
    EXPECT_EQ(bar->GetError(), MCIERR_OUTOFRANGE);
}

TEST_F(DeviceTest, TheDisplayWindowFollowsItsControlAndItsDestruction) {
    auto* first = new vcl::TPanel(form);
    first->SetParent(form);
    auto* second = new vcl::TPanel(form);
    second->SetParent(form);
    OpenWith(kVideo);

    // With a video device open the window is sent at once, whereas a bar without a device only
    // keeps the control for the next open.
    bar->SetDisplay(first);
    EXPECT_EQ(Trace(), (V{Cmd(MCI_WINDOW, MCI_ANIM_WINDOW_HWND | MCI_WAIT,
                              "hwnd=" + std::to_string(first->GetHandle().value))}));
    EXPECT_EQ(bar->GetDisplay(), first);

    // Refused: the bar drops the window.
    dev.SetAnswer(MCI_WINDOW, MCIERR_NO_WINDOW);
    bar->SetDisplay(second);
    EXPECT_EQ(bar->GetDisplay(), nullptr);
    EXPECT_EQ(bar->GetError(), MCIERR_NO_WINDOW);
    dev.SetAnswer(MCI_WINDOW, 0);

    // nil leaves the video where it was: nothing sent.
    bar->SetDisplay(second);
    ClearCalls();
    bar->SetDisplay(nullptr);
    EXPECT_TRUE(Trace().empty());

    // The display goes away while the device is open: back to the device's
    // own window.
    bar->SetDisplay(second);
    ClearCalls();
    // The command is sent from within this delete, through the bar's link to its display. The form
    // owns the panel as well, and deleting it here also takes it off the form's list.
    delete second;
    EXPECT_EQ(Trace(), (V{Cmd(MCI_WINDOW, MCI_ANIM_WINDOW_HWND | MCI_WAIT, "hwnd=0")}));
    EXPECT_EQ(bar->GetDisplay(), nullptr);

    // ... and while it is closed: only forgotten.
    bar->SetDisplay(first);
    bar->Close();
    ClearCalls();
    delete first;
    EXPECT_TRUE(Trace().empty());
    EXPECT_EQ(bar->GetDisplay(), nullptr);
}

TEST_F(DeviceTest, DestroyingTheBarClosesItsDeviceSynchronouslyEvenWhenThatFails) {
    // The refused close comes first, then the accepted one; both must send the same single
    // command.
    for (MCIERROR answer : {MCIERR_HARDWARE, MCIERROR{0}}) {
        SCOPED_TRACE(answer);
        auto* doomed = new ProbePlayer(form);
        doomed->SetParent(form);
        doomed->Open();
        const MCIDEVICEID id = dev.LastDevice();
        dev.SetAnswer(MCI_CLOSE, answer);
        ClearCalls();
        EXPECT_NO_THROW(delete doomed);
        ASSERT_EQ(dev.Calls().size(), 1u) << dev.Describe();
        // Read from the raw record, because Trace compares callbacks with the fixture's own bar
        // and not with the doomed one. The callback must be 0: the window is going away and could
        // not take a notice.
        const support::RecordedCall& close = dev.Calls()[0];
        EXPECT_EQ(close.command, MCI_CLOSE);
        EXPECT_EQ(close.device, id);
        EXPECT_EQ(close.flags, MCI_WAIT);
        EXPECT_EQ(close.callback, 0u);
        // A refused close leaves the device open in the service although its bar is gone.
        EXPECT_EQ(dev.IsOpen(id), answer != 0);
        dev.SetAnswer(MCI_CLOSE, 0);
    }
}

TEST_F(DeviceTest, LoadingNeverOpensTheDevice) {
    // AutoOpen and a file name are both set, so nothing but the loading rule is left to hold the
    // open back.
    bar->SetAutoOpen(true);
    bar->SetFileName("tone.wav");
    bar->SetLoading(true);
    bar->Loaded();
    // Runs the message loop so that an open posted for later would show in the trace too.
    Pump();
    EXPECT_TRUE(Trace().empty());
    EXPECT_FALSE(bar->IsOpen);
}

}  // namespace
}  // namespace bartest
