// The service's own logic: device table, driver choice, sharing, override,
// observer and error texts, on fake drivers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/mciapi/Mci.h"
#include "platform/mci/Driver.h"
#include "platform/mci/Service.h"

using namespace mci;

namespace {

// Sends MCI commands through mciSendCommandA to fake drivers and checks who got them and what the
// device table holds afterwards. The fixture installs a fake for three device types, and single
// tests lay further fakes or overrides on top, held by guards. Each fake writes its opens,
// commands and destruction into a Log that belongs to the test, and reads from it the answer it
// gives to a close. The fakes hold that Log by reference, so their devices have to be closed
// before it goes. The last test uses no driver and checks the error texts alone.
struct Log {
    std::vector<std::string> opens;  // "<factory>:<type>:<element>"
    std::vector<std::pair<MCIDEVICEID, UINT>> commands;
    int destroyed = 0;
    MCIERROR closeError = 0;  // what every fake answers to MCI_CLOSE
};

class FakeDriver : public Driver {
public:
    // The id comes from the DeviceContext the service passes to the factory, so each recorded
    // command can be matched to the device it was sent to.
    FakeDriver(Log& log, std::string name, MCIDEVICEID id, MCIERROR openError)
        : log_(log), name_(std::move(name)), id_(id), openError_(openError) {}
    // The count is how a test sees that the service let go of a driver, after a last close as well
    // as after a refused open.
    ~FakeDriver() override { ++log_.destroyed; }
    // The entry is written before the answer is given, so a refused open shows up too. Without an
    // element nothing follows the last colon, as in "inner:videodisc:".
    MCIERROR Open(const OpenRequest& r) override {
        log_.opens.push_back(name_ + ":" + r.typeName + ":" + r.element);
        return openError_;
    }
    // Only MCI_CLOSE can fail here. Its answer is read from the log at the time of the call, so a
    // test can change it while the device is open.
    MCIERROR Command(UINT command, DWORD, void*) override {
        log_.commands.emplace_back(id_, command);
        return command == MCI_CLOSE ? log_.closeError : 0;
    }

private:
    Log& log_;
    std::string name_;
    MCIDEVICEID id_;
    MCIERROR openError_;
};

// The returned factory copies the name but refers to the log, and it makes a new driver for each
// call. With an openError the driver is still built and fails in its Open, which lets a test check
// that the service destroys it again.
DriverFactory Fake(Log& log, std::string name, MCIERROR openError = 0) {
    return [&log, name, openError](DeviceContext& c) {
        return std::make_unique<FakeDriver>(log, name, c.deviceId, openError);
    };
}

// MCI_OPEN_ELEMENT is set only when an element is given. The id is written after a refused open as
// well, so a caller can check that it stayed 0.
MCIERROR OpenType(const char* type, MCIDEVICEID* id, const char* element = nullptr, DWORD extra = 0) {
    MCI_OPEN_PARMS p;
    p.lpstrDeviceType = type;
    p.lpstrElementName = element;
    DWORD flags = MCI_WAIT | MCI_OPEN_TYPE | extra;
    if (element) flags |= MCI_OPEN_ELEMENT;
    const MCIERROR err = mciSendCommandA(0, MCI_OPEN, flags, &p);
    *id = p.wDeviceID;
    return err;
}

// MCI_OPEN_TYPE is not among the flags, so the service has to find the type from the element.
MCIERROR OpenElement(const char* element, MCIDEVICEID* id, DWORD extra = 0) {
    MCI_OPEN_PARMS p;
    p.lpstrDeviceType = "";
    p.lpstrElementName = element;
    const MCIERROR err = mciSendCommandA(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT | extra, &p);
    *id = p.wDeviceID;
    return err;
}

MCIERROR Close(MCIDEVICEID id) {
    MCI_GENERIC_PARMS g;
    return mciSendCommandA(id, MCI_CLOSE, MCI_WAIT, &g);
}

// Fakes in place of the real drivers, so these tests never touch media.
class ServiceTest : public ::testing::Test {
protected:
    // Each guard is stored because the fake stays installed only as long as its guard holds it.
    void SetUp() override {
        for (const char* name : {"waveaudio", "avivideo", "digitalvideo"}) guards_.push_back(InstallDriver(name, Fake(log_, name)));
    }
    void TearDown() override {
        // Devices a test leaves open are closed here, while log_ still exists for their fakes to
        // write to. A test that sets closeError has to reset it first, or these closes are
        // refused.
        for (MCIDEVICEID id : OpenDevices()) Close(id);
    }
    Log log_;
    // Declared after log_ and so destroyed before it: the factories are withdrawn while the log
    // they refer to is still there.
    std::vector<FactoryGuard> guards_;
};

TEST_F(ServiceTest, IdsStartAtOneAndAClosedIdIsRefused) {
    MCIDEVICEID a = 0, b = 0;
    ASSERT_EQ(OpenType("waveaudio", &a), 0u);
    ASSERT_EQ(OpenType("waveaudio", &b), 0u);
    EXPECT_GE(a, 1u);
    EXPECT_NE(a, b);
    // The table is listed in ascending order of id. The min and max keep the check from assuming
    // that the first open got the lower id.
    EXPECT_EQ(OpenDevices(), (std::vector<MCIDEVICEID>{std::min(a, b), std::max(a, b)}));

    ASSERT_EQ(Close(a), 0u);
    EXPECT_EQ(log_.destroyed, 1);
    // Counted after the close, because the close itself was a command that reached the driver.
    const auto before = log_.commands.size();
    MCI_STATUS_PARMS st;
    st.dwItem = MCI_STATUS_MODE;
    EXPECT_EQ(mciSendCommandA(a, MCI_STATUS, MCI_STATUS_ITEM, &st), MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(mciSendCommandA(0, MCI_STATUS, MCI_STATUS_ITEM, &st), MCIERR_INVALID_DEVICE_ID);
    // An id that was never opened is refused in the same way as a closed one and as 0.
    EXPECT_EQ(mciSendCommandA(0xFFFF, MCI_PLAY, 0, nullptr), MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(Close(a), MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(log_.commands.size(), before);  // nothing reached a driver
    EXPECT_EQ(OpenDevices(), std::vector<MCIDEVICEID>{b});

    // A later open never hands out the id just closed.
    MCIDEVICEID c = 0;
    ASSERT_EQ(OpenType("waveaudio", &c), 0u);
    EXPECT_NE(c, a);
}

TEST_F(ServiceTest, TypeNamesMatchWithoutRegardToCase) {
    const struct {
        const char* sent;
        const char* driver;
    } cases[] = {{"WaveAudio", "waveaudio"}, {"waveaudio", "waveaudio"}, {"WAVEAUDIO", "waveaudio"},
                 {"AVIVideo", "avivideo"},   {"DigitalVideo", "digitalvideo"}};
    for (const auto& c : cases) {
        // Emptied for each case, so that the size check below counts this open alone.
        log_.opens.clear();
        MCIDEVICEID id = 0;
        ASSERT_EQ(OpenType(c.sent, &id, "clip.bin"), 0u) << c.sent;
        ASSERT_EQ(log_.opens.size(), 1u);
        // Both the factory chosen and the type name handed to the driver are in lower case:
        // "AVIVideo" gives "avivideo:avivideo:clip.bin". The type is named in the open, so the
        // extension plays no part.
        EXPECT_EQ(log_.opens[0], std::string(c.driver) + ":" + c.driver + ":clip.bin") << c.sent;
        Close(id);
    }
}

TEST_F(ServiceTest, AutoSelectGoesByExtension) {
    const struct {
        const char* element;
        const char* type;
    } cases[] = {{"a.wav", "waveaudio"},       {"/x/Y.WAV", "waveaudio"},     {"song.mid", "sequencer"},
                 {"song.rmi", "sequencer"},    {"m.avi", "avivideo"},         {"m.mpg", "digitalvideo"},
                 {"m.mpeg", "digitalvideo"},   {"m.mp4", "digitalvideo"},     {"m.MKV", "digitalvideo"},
                 {"m.webm", "digitalvideo"},   {"m.mov", "digitalvideo"},     {"m.ogv", "digitalvideo"},
                 {"noext", ""},                {"a.txt", ""},                 {"dir.wav/file", ""},
                 {"a.wav.bak", ""}};
    // Only the last extension of the file name counts, in either case. The dot in "dir.wav/file"
    // belongs to a directory and "a.wav.bak" ends in another extension, so both give an empty
    // type.
    for (const auto& c : cases) EXPECT_EQ(DeviceTypeForElement(c.element), c.type) << c.element;

    MCIDEVICEID id = 0;
    // The same choice through a whole open: the driver gets the type that was found, and the path
    // with its space and capitals unchanged.
    ASSERT_EQ(OpenElement("/tmp/with space.AVI", &id), 0u);
    EXPECT_EQ(log_.opens.back(), "avivideo:avivideo:/tmp/with space.AVI");
}

TEST_F(ServiceTest, RefusedOpensChangeNothing) {
    // The element is filled in, but its case below passes no MCI_OPEN_ELEMENT. The flags decide
    // which fields count, so this is an open without a type.
    MCI_OPEN_PARMS typeless;
    typeless.lpstrElementName = "a.wav";
    MCI_OPEN_PARMS emptyType;
    emptyType.lpstrDeviceType = "";
    // A case with its own params sends that block, and the others are built from type and element.
    // In the last case "a.wav" alone would find the waveaudio fake, so the refusal comes from the
    // extra flag bit.
    const struct {
        const char* what;
        DWORD flags;
        MCI_OPEN_PARMS* params;
        const char* type;
        const char* element;
        MCIERROR expected;
    } cases[] = {
        {"unknown type", MCI_OPEN_TYPE, nullptr, "Toaster", nullptr, MCIERR_INVALID_DEVICE_NAME},
        // The known types without a driver here.
        {"dat", MCI_OPEN_TYPE, nullptr, "DAT", nullptr, MCIERR_DEVICE_NOT_INSTALLED},
        {"mmmovie", MCI_OPEN_TYPE, nullptr, "MMMovie", nullptr, MCIERR_DEVICE_NOT_INSTALLED},
        {"other", MCI_OPEN_TYPE, nullptr, "Other", nullptr, MCIERR_DEVICE_NOT_INSTALLED},
        {"overlay", MCI_OPEN_TYPE, nullptr, "Overlay", nullptr, MCIERR_DEVICE_NOT_INSTALLED},
        {"scanner", MCI_OPEN_TYPE, nullptr, "Scanner", nullptr, MCIERR_DEVICE_NOT_INSTALLED},
        {"vcr", MCI_OPEN_TYPE, nullptr, "VCR", nullptr, MCIERR_DEVICE_NOT_INSTALLED},
        {"videodisc", MCI_OPEN_TYPE, nullptr, "Videodisc", nullptr, MCIERR_DEVICE_NOT_INSTALLED},
        {"unknown extension", MCI_OPEN_ELEMENT, nullptr, nullptr, "notes.txt", MCIERR_EXTENSION_NOT_FOUND},
        {"empty element", MCI_OPEN_ELEMENT, nullptr, nullptr, "", MCIERR_FILENAME_REQUIRED},
        {"no type, no element", 0, &typeless, nullptr, nullptr, MCIERR_DEVICE_TYPE_REQUIRED},
        {"empty type name", MCI_OPEN_TYPE, &emptyType, nullptr, nullptr, MCIERR_DEVICE_TYPE_REQUIRED},
        {"unknown flag", MCI_OPEN_ELEMENT | 0x00400000, nullptr, nullptr, "a.wav", MCIERR_UNSUPPORTED_FLAG},
    };
    for (const auto& c : cases) {
        MCI_OPEN_PARMS p;
        p.lpstrDeviceType = c.type;
        p.lpstrElementName = c.element;
        MCI_OPEN_PARMS* rec = c.params ? c.params : &p;
        EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_WAIT | c.flags, rec), c.expected) << c.what;
        // A refused open must leave the id at 0, so that a caller cannot take it for a device.
        EXPECT_EQ(rec->wDeviceID, 0u) << c.what;
    }
    EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, nullptr), MCIERR_NULL_PARAMETER_BLOCK);
    // These opens are refused before any driver is asked, unlike one that fails in the driver's
    // own Open, which would leave an entry here.
    EXPECT_TRUE(log_.opens.empty());
    EXPECT_TRUE(OpenDevices().empty());
}

TEST_F(ServiceTest, FailedDriverOpenAndFailedCloseKeepTheTableRight) {
    // The name differs in case from the fixture's "waveaudio" yet covers the same type, and the
    // newest installation is the one used.
    guards_.push_back(InstallDriver("WaveAudio", Fake(log_, "broken", MCIERR_INVALID_FILE)));
    MCIDEVICEID id = 0;
    EXPECT_EQ(OpenType("waveaudio", &id, "x.wav"), MCIERR_INVALID_FILE);
    EXPECT_EQ(id, 0u);
    // The driver was built, refused its Open and was destroyed, and its error went back to the
    // caller unchanged.
    EXPECT_EQ(log_.destroyed, 1);
    EXPECT_TRUE(OpenDevices().empty());

    // Removing the newest installation brings back the one before it.
    guards_.back().Release();
    ASSERT_EQ(OpenType("waveaudio", &id, "x.wav"), 0u);
    EXPECT_EQ(log_.opens.back(), "waveaudio:waveaudio:x.wav");
    log_.closeError = MCIERR_HARDWARE;
    EXPECT_EQ(Close(id), MCIERR_HARDWARE);
    // A close the driver refuses leaves the device in the table under its id. The count stays at
    // 1, which is the broken driver from above, so this driver is still alive and can be closed
    // again.
    EXPECT_EQ(OpenDevices(), std::vector<MCIDEVICEID>{id});
    EXPECT_EQ(log_.destroyed, 1);
    log_.closeError = 0;
    EXPECT_EQ(Close(id), 0u);
    EXPECT_TRUE(OpenDevices().empty());
}

TEST_F(ServiceTest, ShareableOpensOfOneElementShareTheDevice) {
    MCIDEVICEID a = 0, b = 0, c = 0;
    ASSERT_EQ(OpenType("waveaudio", &a, "same.wav", MCI_OPEN_SHAREABLE), 0u);
    // The other spelling of the type does not prevent sharing, since both names lead to the same
    // device type.
    ASSERT_EQ(OpenType("WaveAudio", &b, "same.wav", MCI_OPEN_SHAREABLE), 0u);
    // Opened without MCI_OPEN_SHAREABLE, so it gets a device of its own although the element is
    // the same.
    ASSERT_EQ(OpenType("waveaudio", &c, "same.wav"), 0u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Three opens but two drivers, one shared by a and b and one for c.
    EXPECT_EQ(log_.opens.size(), 2u);

    ASSERT_EQ(Close(a), 0u);
    EXPECT_EQ(log_.destroyed, 0);  // the other share still holds it
    MCI_STATUS_PARMS st;
    st.dwItem = MCI_STATUS_MODE;
    EXPECT_EQ(mciSendCommandA(b, MCI_STATUS, MCI_STATUS_ITEM, &st), 0u);
    ASSERT_EQ(Close(b), 0u);
    EXPECT_EQ(log_.destroyed, 1);
    // The id stayed valid until the last share was closed. The device c is left for TearDown.
    EXPECT_EQ(Close(b), MCIERR_INVALID_DEVICE_ID);
}

TEST_F(ServiceTest, OverrideTakesEveryOpenUntilItsGuardGoes) {
    // Declared outside the block so that it outlives the two guards and the devices whose fakes
    // write to it.
    Log other;
    {
        FactoryGuard outer = InstallDriverOverride(Fake(other, "outer"));
        FactoryGuard inner = InstallDriverOverride(Fake(other, "inner"));
        MCIDEVICEID ids[3] = {};
        ASSERT_EQ(OpenType("Videodisc", &ids[0]), 0u);  // no driver, yet the override takes it
        ASSERT_EQ(OpenElement("notes.txt", &ids[1]), 0u);
        // The newest override takes the opens. Once it is released the one below it takes over,
        // while devices it already opened stay open.
        inner.Release();
        ASSERT_EQ(OpenElement("clip.mp4", &ids[2]), 0u);
        // The override gets the type the service worked out: "clip.mp4" arrives as digitalvideo,
        // and "notes.txt", which has no known type, arrives with an empty one.
        EXPECT_EQ(other.opens, (std::vector<std::string>{"inner:videodisc:", "inner::notes.txt",
                                                         "outer:digitalvideo:clip.mp4"}));
        // Closed here and not in TearDown, because the log these fakes write to is local to the
        // test.
        for (MCIDEVICEID id : ids) EXPECT_EQ(Close(id), 0u);
        EXPECT_EQ(other.destroyed, 3);
    }
    MCIDEVICEID id = 0;
    EXPECT_EQ(OpenType("Videodisc", &id), MCIERR_DEVICE_NOT_INSTALLED);
    ASSERT_EQ(OpenElement("clip.mp4", &id), 0u);
    EXPECT_EQ(log_.opens.back(), "digitalvideo:digitalvideo:clip.mp4");
}

TEST_F(ServiceTest, ObserverSeesEveryCallAndWhoAnsweredIt) {
    std::vector<CommandEvent> seen;
    // The call returns the observer it replaces, which is kept to be put back.
    auto previous = SetCommandObserver([&](const CommandEvent& e) { seen.push_back(e); });
    MCIDEVICEID id = 0;
    ASSERT_EQ(OpenType("waveaudio", &id, "a.wav"), 0u);
    mciSendCommandA(id, MCI_STOP, MCI_WAIT, nullptr);
    mciSendCommandA(0, MCI_STATUS, MCI_STATUS_ITEM, nullptr);
    OpenType("Toaster", &id);
    // The lambda refers to the local vector, so it must not stay installed after the test.
    SetCommandObserver(std::move(previous));

    // One event for each of the four calls, those refused before reaching a driver included.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].command, MCI_OPEN);
    EXPECT_TRUE(seen[0].reachedDriver);
    EXPECT_EQ(seen[1].command, MCI_STOP);
    EXPECT_TRUE(seen[1].reachedDriver);
    EXPECT_EQ(seen[2].device, 0u);
    EXPECT_EQ(seen[2].result, MCIERR_INVALID_DEVICE_ID);
    EXPECT_FALSE(seen[2].reachedDriver);
    EXPECT_EQ(seen[3].result, MCIERR_INVALID_DEVICE_NAME);
    EXPECT_FALSE(seen[3].reachedDriver);
}

TEST(ErrorText, EveryCodeHasItsOwnText) {
    const MCIERROR codes[] = {
        MCIERR_INVALID_DEVICE_ID,   MCIERR_UNRECOGNIZED_COMMAND, MCIERR_HARDWARE,
        MCIERR_INVALID_DEVICE_NAME, MCIERR_OUT_OF_MEMORY,        MCIERR_DEVICE_OPEN,
        MCIERR_CANNOT_LOAD_DRIVER,  MCIERR_UNSUPPORTED_FUNCTION, MCIERR_FILE_NOT_FOUND,
        MCIERR_DEVICE_NOT_READY,    MCIERR_INTERNAL,             MCIERR_DRIVER,
        MCIERR_EXTENSION_NOT_FOUND, MCIERR_OUTOFRANGE,           MCIERR_FLAGS_NOT_COMPATIBLE,
        MCIERR_FILE_NOT_SAVED,      MCIERR_DEVICE_TYPE_REQUIRED, MCIERR_BAD_CONSTANT,
        MCIERR_MISSING_PARAMETER,   MCIERR_BAD_TIME_FORMAT,      MCIERR_INVALID_FILE,
        MCIERR_NULL_PARAMETER_BLOCK, MCIERR_NONAPPLICABLE_FUNCTION,
        MCIERR_FILENAME_REQUIRED,   MCIERR_DEVICE_NOT_INSTALLED, MCIERR_UNSUPPORTED_FLAG,
        MCIERR_NO_WINDOW,           MCIERR_WAVE_INPUTUNAVAILABLE, MCIERR_WAVE_OUTPUTUNAVAILABLE,
        MCIERR_CDA_NO_DISC,         MCIERR_SEQ_NOSOUNDFONT,       MCIERR_FILE_TOO_LARGE,
        MCIERR_DISK_FULL};
    std::vector<std::string> texts;
    for (MCIERROR code : codes) {
        char buf[4096] = "untouched";
        ASSERT_NE(mciGetErrorStringA(code, buf, sizeof buf), 0) << code;
        EXPECT_GT(std::strlen(buf), 10u) << code;
        // Each text is compared with all earlier ones, so two codes that share a text fail here.
        for (const std::string& t : texts) EXPECT_NE(t, buf) << code;
        texts.emplace_back(buf);
    }
    char small[8];
    ASSERT_NE(mciGetErrorStringA(MCIERR_FILE_NOT_FOUND, small, sizeof small), 0);
    // A text too long for the buffer is cut and still terminated: 8 bytes hold 7 characters and
    // the zero. Index 8 is the place of MCIERR_FILE_NOT_FOUND in codes, so the index has to follow
    // a change in that list.
    EXPECT_EQ(std::string(small), std::string(texts[8]).substr(0, 7));
    char buf[64] = "kept";
    // A code without a text answers 0 and leaves the caller's buffer as it was.
    EXPECT_EQ(mciGetErrorStringA(MCIERR_BASE + 250, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "kept");
    EXPECT_EQ(mciGetErrorStringA(MCIERR_FILE_NOT_FOUND, nullptr, 10), 0);
}

}  // namespace
