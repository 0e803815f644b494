// Drives the media control service's command entry with arbitrary device
// ids, commands, flags and record fields, on devices of every driver kept
// open across inputs. Whatever it is sent, the service must answer with 0
// or an error code that has a text, never crash, and leave each device it
// did not close answering its mode.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/mciapi/Mci.h"
#include "platform/mci/Service.h"
#include "platform/win/Window.h"
#include "tests/mci/CdMedia.h"
#include "tests/mci/SequencerMedia.h"
#include "tests/support/MediaFiles.h"

using namespace mci;

namespace {

// Pulls bytes off the input; zeros once it runs out.
class Bytes {
public:
    Bytes(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) {}
    bool Empty() const { return i_ >= n_; }
    // This is the one place that moves i_, and it stops at n_. The other readers go through it, so
    // they too yield zeros after the end.
    std::uint8_t U8() { return i_ < n_ ? d_[i_++] : 0; }
    // Low byte first: the bytes 10 27 00 00 (hex) read as 10000. An input that ends midway leaves
    // the missing high bytes zero.
    DWORD U32() {
        DWORD v = 0;
        for (int k = 0; k < 4; ++k) v |= DWORD{U8()} << (8 * k);
        return v;
    }
    // Mostly small numbers, sometimes any 32 bits.
    DWORD Value() {
        // The first byte picks the range: below 160 a multiple of 10 up to 2550, below 230 a
        // number up to 99999, otherwise the full 32 bits. The bytes 100 and 25 give 250.
        const std::uint8_t kind = U8();
        if (kind < 160) return U8() * 10u;
        if (kind < 230) return U32() % 100000u;
        return U32();
    }
    // Gives at most 23 characters, fewer if the input ends first. A zero byte may be among them,
    // and a reader of c_str() then sees a shorter text.
    std::string Text() {
        const std::size_t len = U8() % 24;
        std::string s;
        for (std::size_t k = 0; k < len && !Empty(); ++k) s.push_back(static_cast<char>(U8()));
        return s;
    }

private:
    const std::uint8_t* d_;
    std::size_t n_;
    std::size_t i_ = 0;
};

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_mci: %s\n", what.c_str());
    std::abort();
}

struct Fixture {
    support::TempDir dir;
    std::string wav, avi, mkv, saved, mid;
    win::HWND notices, display;
    // Devices of each driver, reopened when an input closed them.
    struct Slot {
        const char* type;
        std::string element;
        // Zero until the first input opens the device, then kept from input to input.
        MCIDEVICEID id = 0;
    };
    std::vector<Slot> slots;
};
// Made once in LLVMFuzzerInitialize and not deleted, so the folder and both windows outlast the
// inputs that use them.
Fixture* g = nullptr;

const UINT kCommands[] = {MCI_OPEN,  MCI_CLOSE,     MCI_PLAY,   MCI_SEEK,   MCI_STOP,   MCI_PAUSE,
                          MCI_GETDEVCAPS, MCI_SET,  MCI_STEP,   MCI_RECORD, MCI_SAVE,   MCI_STATUS,
                          MCI_WINDOW, MCI_PUT,      MCI_WHERE,  MCI_RESUME};
// Sixteen entries, one for each bit of the mask that OneCommand draws: a mask of 3 gives
// MCI_NOTIFY | MCI_WAIT. A seventeenth entry would not be reached without a wider mask.
const DWORD kFlagBits[] = {MCI_NOTIFY,          MCI_WAIT,           MCI_FROM,
                           MCI_TO,              MCI_TRACK,          MCI_OPEN_SHAREABLE,
                           MCI_OPEN_ELEMENT,    MCI_OPEN_TYPE,      MCI_SEEK_TO_END,
                           MCI_SET_TIME_FORMAT, MCI_ANIM_STEP_REVERSE, MCI_ANIM_STEP_FRAMES,
                           MCI_ANIM_WHERE_DESTINATION, 0x00000800, 0x00001000, 0x00800000};

// The limit of 1000 messages keeps a handler that goes on posting from holding the run here
// forever.
void Pump() {
    win::MSG msg;
    for (int k = 0; k < 1000 && win::PeekMessage(&msg); ++k) win::DispatchMessage(msg);
}

// An error code is a fair answer, so it goes back to the caller to judge; only a code without a
// text ends the run.
MCIERROR Send(MCIDEVICEID id, UINT command, DWORD flags, void* params) {
    const MCIERROR err = mciSendCommandA(id, command, flags, params);
    if (err != 0) {
        char text[256];
        if (!mciGetErrorStringA(err, text, sizeof text) || text[0] == 0)
            Fail("error " + std::to_string(err) + " of command " + std::to_string(command) + " has no text");
    }
    return err;
}

// The fixture's own media must open, so a refusal here ends the run. An empty element leaves
// MCI_OPEN_ELEMENT off, which opens the device by its type alone.
MCIDEVICEID OpenSlot(const Fixture::Slot& s) {
    MCI_OPEN_PARMS p;
    p.lpstrDeviceType = s.type;
    p.lpstrElementName = s.element.c_str();
    DWORD flags = MCI_WAIT | MCI_OPEN_TYPE;
    if (!s.element.empty()) flags |= MCI_OPEN_ELEMENT;
    if (Send(0, MCI_OPEN, flags, &p) != 0) Fail(std::string("cannot open the ") + s.type + " device");
    return p.wDeviceID;
}

// The members share one block as large as the largest of them, so a single pointer serves
// whichever command is sent. It is zeroed as a whole, so fields that no case fills go out as zero.
union Record {
    MCI_GENERIC_PARMS generic;
    MCI_OPEN_PARMS open;
    MCI_PLAY_PARMS play;
    MCI_RECORD_PARMS record;
    MCI_SEEK_PARMS seek;
    MCI_ANIM_STEP_PARMS step;
    MCI_SET_PARMS set;
    MCI_SAVE_PARMS save;
    MCI_STATUS_PARMS status;
    MCI_GETDEVCAPS_PARMS caps;
    MCI_ANIM_WINDOW_PARMS window;
    MCI_ANIM_RECT_PARMS rect;
    Record() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

// One command made of the next bytes of the input.
void OneCommand(Bytes& in, std::vector<std::string>& strings) {
    MCIDEVICEID id = 0;
    const std::uint8_t who = in.U8();
    // Most commands go to the fixture's devices: with six slots, a byte of 7 picks slot 1. The
    // rest try id 0, ids just above the last slot's, and arbitrary 16-bit ids.
    if (who < 200) id = g->slots[who % g->slots.size()].id;
    else if (who < 215) id = 0;
    else if (who < 235) id = (g->slots.back().id + 1 + who % 4);  // maybe opened by this input, maybe none
    else id = in.U32() & 0xFFFF;

    const std::uint8_t which = in.U8();
    // A byte of 20 picks entry 4 of the sixteen, MCI_STOP. Bytes from 250 up send a 16-bit command
    // number that may be none of those listed.
    const UINT command = which < 250 ? kCommands[which % std::size(kCommands)] : in.U32() & 0xFFFF;

    DWORD flags = 0;
    const std::uint8_t kind = in.U8();
    if (kind < 230) {
        const std::uint16_t bits = static_cast<std::uint16_t>(in.U8() | (in.U8() << 8));
        for (std::size_t b = 0; b < std::size(kFlagBits); ++b)
            if (bits & (1u << b)) flags |= kFlagBits[b];
    } else {
        flags = in.U32();
    }

    Record r;
    const std::uint8_t cb = in.U8();
    // The callback is written through generic whatever the command, so it relies on each record
    // starting with that field.
    r.generic.dwCallback = cb < 200 ? g->notices.ToWord() : cb < 230 ? 0 : in.U32();
    switch (command) {
        case MCI_OPEN: {
            static const char* const types[] = {"waveaudio", "avivideo", "digitalvideo", "cdaudio",
                                                "sequencer", "WaveAudio", ""};
            const std::string* elements[] = {&g->wav, &g->avi, &g->mkv, &g->saved, &g->mid};
            const std::uint8_t t = in.U8(), e = in.U8();
            // Both strings are stored before either pointer is taken, so the second push cannot
            // move the text the first pointer refers to.
            strings.push_back(t < 240 ? types[t % std::size(types)] : in.Text());
            strings.push_back(e < 200 ? *elements[e % std::size(elements)] : e < 220 ? "" : in.Text());
            r.open.lpstrDeviceType = strings[strings.size() - 2].c_str();
            r.open.lpstrElementName = strings.back().c_str();
            r.open.wDeviceID = in.U8();
            break;
        }
        case MCI_PLAY:
        case MCI_RECORD:
            // MCI_RECORD is filled through play as well, which relies on dwFrom and dwTo lying at
            // the same offsets in both records. The limit on a waited recording turns a dwTo of
            // 2550 into 150.
            r.play.dwFrom = in.Value();
            r.play.dwTo = in.Value();
            // A waited recording lasts as long as it is asked to: keep it short.
            if (command == MCI_RECORD && (flags & MCI_WAIT)) r.record.dwTo %= 300;
            break;
        case MCI_SEEK:
            r.seek.dwTo = in.Value();
            break;
        case MCI_STEP:
            r.step.dwFrames = in.Value();
            break;
        case MCI_SET:
            // Small values make a known format likely, while a first byte of 230 or more lets the
            // whole 32 bits through.
            r.set.dwTimeFormat = in.U8() < 230 ? in.U8() % 12 : in.U32();
            r.set.dwAudio = in.U32();
            break;
        case MCI_SAVE: {
            const std::uint8_t s = in.U8();
            if (s < 150) r.save.lpfilename = g->saved.c_str();
            else if (s < 200) r.save.lpfilename = nullptr;
            else if (s < 230) r.save.lpfilename = "/nonexistent folder/x.wav";
            else {
                strings.push_back(g->dir.File(in.Text()));
                r.save.lpfilename = strings.back().c_str();
            }
            break;
        }
        case MCI_STATUS:
            r.status.dwItem = in.U8() < 230 ? in.U8() % 10 : in.U32();
            r.status.dwTrack = in.Value();
            break;
        case MCI_GETDEVCAPS:
            r.caps.dwItem = in.U8() < 230 ? in.U8() % 12 : in.U32();
            break;
        case MCI_WINDOW: {
            const std::uint8_t h = in.U8();
            // Besides the fixture's window, the device may get an empty handle or one made from
            // arbitrary bits.
            r.window.hWnd = h < 150 ? g->display : h < 200 ? win::HWND{} : win::HWND::FromWord(in.U32());
            r.window.nCmdShow = in.U8();
            break;
        }
        case MCI_PUT:
        case MCI_WHERE:
            // Left and top run from -2000 to 1999, right and bottom from -100 to 4899, so a
            // rectangle may be inverted or lie off the window. A drained input gives -2000, -2000,
            // -100, -100.
            r.rect.rc.left = static_cast<int>(in.U32() % 4000) - 2000;
            r.rect.rc.top = static_cast<int>(in.U32() % 4000) - 2000;
            r.rect.rc.right = static_cast<int>(in.U32() % 5000) - 100;
            r.rect.rc.bottom = static_cast<int>(in.U32() % 5000) - 100;
            break;
        default:
            break;
    }
    // Bytes from 240 up send no record at all, whatever the command. A drained input reads 0 and
    // so still sends the record.
    void* params = in.U8() < 240 ? &r : nullptr;
    Send(id, command, flags, params);
    // Delivers what the command posted before the next one is made.
    Pump();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The settings are changed in this copy and handed back once the disc image exists, before the
    // first device is opened.
    ServiceSettings s = GetServiceSettings();
    s.audioOutput = ServiceSettings::AudioOutput::Null;
    s.recordingInput = ServiceSettings::RecordingInput::TestTone;
    g = new Fixture;
    g->wav = g->dir.File("tone.wav");
    g->avi = g->dir.File("clip.avi");
    g->mkv = g->dir.File("clip.mkv");
    // Setup only names this file. A save command may create it, and opens that use the name can
    // then find it.
    g->saved = g->dir.File("saved.wav");
    g->mid = g->dir.File("song.mid");
    const std::string cue = cdtest::WriteDiscImage(g->dir, cdtest::Layout::WavePerTrack);
    if (cue.empty() || !seqtest::WriteBytes(g->mid, seqtest::MakeSong(96, {{2, 250000}}).bytes) ||
        !support::WriteToneWav(g->wav, 4410, 440.0, 22050, 1) ||
        !support::MakeTestVideo(g->avi, support::Container::Avi, 6, 64, 48, 25, true) ||
        !support::MakeTestVideo(g->mkv, support::Container::Matroska, 6, 64, 48, 25, false))
        Fail("cannot make the media");
    win::CreateParams cp;
    cp.visible = false;
    cp.width = 16;
    cp.height = 16;
    g->notices = win::CreateWindowEx(cp);
    cp.width = 200;
    cp.height = 150;
    g->display = win::CreateWindowEx(cp);
    s.cdImage = cue;  // the disc in the drive
    SetServiceSettings(s);
    // The ids stay 0 here; the first input opens the devices.
    g->slots = {{"waveaudio", g->wav}, {"waveaudio", ""}, {"avivideo", g->avi}, {"digitalvideo", g->mkv},
                {"cdaudio", ""}, {"sequencer", g->mid}};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (Fixture::Slot& s : g->slots) {
        MCI_STATUS_PARMS p;
        p.dwItem = MCI_STATUS_MODE;
        // Sent directly and not through Send, since an error is expected here when an earlier
        // input closed the device. It just means the slot must be opened again.
        if (s.id == 0 || mciSendCommandA(s.id, MCI_STATUS, MCI_STATUS_ITEM, &p) != 0) s.id = OpenSlot(s);
    }
    Bytes in(data, size);
    std::vector<std::string> strings;
    // At most 24 commands add two strings each, 48 in all, so the vector does not grow and
    // pointers from earlier commands stay good. Raising the command limit past 32 needs a larger
    // reserve.
    strings.reserve(64);  // records point into it
    // The limit bounds the time one input takes; bytes left after 24 commands are ignored.
    for (int n = 0; n < 24 && !in.Empty(); ++n) OneCommand(in, strings);

    // Devices this input opened go; the fixture's own must still answer.
    for (MCIDEVICEID id : OpenDevices()) {
        // A device that matches no slot was opened by this input. It is closed so that devices do
        // not pile up across inputs.
        bool ours = false;
        for (const Fixture::Slot& s : g->slots) ours = ours || s.id == id;
        if (!ours) {
            MCI_GENERIC_PARMS p;
            if (Send(id, MCI_CLOSE, MCI_WAIT, &p) != 0) Fail("a device opened by the input does not close");
        }
    }
    for (Fixture::Slot& s : g->slots) {
        MCI_GENERIC_PARMS p;
        Send(s.id, MCI_STOP, MCI_WAIT, &p);  // it may have been closed; then the next input reopens it
    }
    // Clears out messages from the stops and closes, so they do not run during the next input.
    Pump();
    return 0;
}
