// The media control service: device table, driver choice, factories,
// error texts and the two entry points of the interface.
#include "platform/mci/Service.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/mci/drivers/BuiltinDrivers.h"
#include "platform/mci/ErrorText.h"
#include "platform/mci/MediaTable.h"
#include "platform/mci/engine/NetworkSource.h"
#include "platform/mci/Notifier.h"
#include "platform/mci/Waker.h"

namespace mci {

namespace {

// Names and extensions are compared in lower case, so "WaveAudio" and "waveaudio" meet. The cast
// to unsigned char is needed because std::tolower is undefined for negative values, which a plain
// char can hold.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Type names of the media control world. A name here without a driver on
// this machine is refused as "not installed"; any other name as unknown.
constexpr const char* kKnownTypes[] = {"animation", "avivideo", "cdaudio", "dat",       "digitalvideo",
                                       "mmmovie",   "other",    "overlay", "scanner",   "sequencer",
                                       "vcr",       "videodisc", "waveaudio"};

// One registered factory. The token ties the entry to the FactoryGuard that removes it, so two
// entries with the same name can still be told apart.
struct Installed {
    std::uint64_t token;
    std::string name;  // lower case; empty for an override
    DriverFactory factory;
};

struct Device {
    // Declared first so that it outlives the driver: a driver may end its
    // pending notice while being destroyed.
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<Driver> driver;
    std::string type;
    std::string element;
    bool shareable = false;
    // Counts the opens that hold this device. A joining open raises it, and a close lowers it
    // while it is above 1; the close that finds it at 1 goes to the driver.
    int shares = 1;
};

struct State {
    std::vector<Installed> installed;   // newest last
    std::vector<Installed> overrides;   // newest last
    std::map<std::string, DriverFactory> builtins;
    bool builtinsLoaded = false;
    std::uint64_t nextToken = 1;
    std::map<MCIDEVICEID, std::unique_ptr<Device>> devices;
    // The next id to try, from 1 to 0xFFFF. 0 is left out because it stands for "no device".
    MCIDEVICEID nextId = 1;
    CommandObserver observer;
};

State& S() {
    // Never destroyed: devices still open at exit would otherwise be torn
    // down after the window system they draw into.
    static State* state = new State;
    return *state;
}

// The drivers, the waker and the transport core pump the devices through
// the waker, which knows no device table: the service hands it this one
// as the library loads.
[[maybe_unused]] const bool gPumpInstalled = (Waker::InstallPump(&PumpDevices), true);

// Runs once, at the first lookup that no installed factory answers. The flag is set before
// registering, so a nested call returns at once. A name registered twice keeps the later factory.
void LoadBuiltins(State& s) {
    if (s.builtinsLoaded) return;
    s.builtinsLoaded = true;
    RegisterBuiltinDrivers([&s](const std::string& name, DriverFactory factory) {
        s.builtins[Lower(name)] = std::move(factory);
    });
}

// The newest installed factory wins, then the builtin one. The name must already be in lower case.
// The result points into the tables and holds only until they change, so Open copies it.
const DriverFactory* FindFactory(State& s, const std::string& name) {
    for (auto it = s.installed.rbegin(); it != s.installed.rend(); ++it)
        if (it->name == name) return &it->factory;
    LoadBuiltins(s);
    auto b = s.builtins.find(name);
    return b == s.builtins.end() ? nullptr : &b->second;
}

// Decides only which error an open without a factory gets; it never makes a type usable.
bool IsKnownType(const std::string& name) {
    return std::any_of(std::begin(kKnownTypes), std::end(kKnownTypes),
                       [&](const char* t) { return name == t; });
}

// After 0xFFFF the counter goes back to 1, and ids still in use are skipped. The loop tries each
// of the 65535 ids once, so 0 comes back only when all are taken.
MCIDEVICEID AllocateId(State& s) {
    // Ids grow so that a closed id stays invalid for a long while; they stay
    // within 16 bits because callers may keep only the low word.
    for (unsigned tries = 0; tries < 0xFFFF; ++tries) {
        const MCIDEVICEID id = s.nextId;
        s.nextId = s.nextId >= 0xFFFF ? 1 : s.nextId + 1;
        if (!s.devices.contains(id)) return id;
    }
    return 0;
}

constexpr DWORD kOpenFlags = MCI_NOTIFY | MCI_WAIT | MCI_OPEN_SHAREABLE | MCI_OPEN_ELEMENT | MCI_OPEN_TYPE;

void CloseAllAtExit();

MCIERROR Open(State& s, MCIDEVICEID device, DWORD flags, void* params, bool& reached) {
    if (device != 0) return MCIERR_INVALID_DEVICE_ID;
    if (!params) return MCIERR_NULL_PARAMETER_BLOCK;
    if (flags & ~kOpenFlags) return MCIERR_UNSUPPORTED_FLAG;
    auto* open = static_cast<MCI_OPEN_PARMS*>(params);

    std::string element =
        (flags & MCI_OPEN_ELEMENT) && open->lpstrElementName ? std::string(open->lpstrElementName) : std::string();
    // A file:// location is the file it names, checked as any file is.
    if (const std::string local = LocalPathOf(element); !local.empty()) element = local;
    std::string type;
    if ((flags & MCI_OPEN_TYPE) && open->lpstrDeviceType) type = Lower(open->lpstrDeviceType);

    // A copy: the factory may install or remove factories while it runs.
    DriverFactory factory;
    if (!s.overrides.empty()) {
        factory = s.overrides.back().factory;
        if (type.empty()) type = DeviceTypeForElement(element);
    } else {
        if (flags & MCI_OPEN_TYPE) {
            if (type.empty()) return MCIERR_DEVICE_TYPE_REQUIRED;
        } else if (flags & MCI_OPEN_ELEMENT) {
            if (element.empty()) return MCIERR_FILENAME_REQUIRED;
            type = DeviceTypeForFile(element);
            if (type.empty()) return MCIERR_EXTENSION_NOT_FOUND;
        } else {
            return MCIERR_DEVICE_TYPE_REQUIRED;
        }
        const DriverFactory* found = FindFactory(s, type);
        if (!found) return IsKnownType(type) ? MCIERR_DEVICE_NOT_INSTALLED : MCIERR_INVALID_DEVICE_NAME;
        factory = *found;

        if (flags & MCI_OPEN_SHAREABLE) {
            for (auto& [id, d] : s.devices) {
                if (d->shareable && d->type == type && d->element == element) {
                    ++d->shares;
                    open->wDeviceID = id;
                    d->notifier->Immediate(flags, open->dwCallback);
                    return 0;
                }
            }
        }
    }

    const MCIDEVICEID id = AllocateId(s);
    if (id == 0) return MCIERR_OUT_OF_MEMORY;
    auto entry = std::make_unique<Device>();
    entry->notifier = std::make_unique<Notifier>(id);
    entry->type = type;
    entry->element = element;
    entry->shareable = (flags & MCI_OPEN_SHAREABLE) != 0;
    DeviceContext context{id, *entry->notifier};
    entry->driver = factory(context);
    if (!entry->driver) return MCIERR_CANNOT_LOAD_DRIVER;

    OpenRequest request;
    request.deviceId = id;
    request.typeName = type;
    request.element = element;
    request.flags = flags;
    request.callback = open->dwCallback;
    request.params = open;
    reached = true;
    const MCIERROR err = entry->driver->Open(request);
    if (err != 0) return err;
    s.devices.emplace(id, std::move(entry));
    open->wDeviceID = id;
    static const bool closesAtExit = std::atexit(CloseAllAtExit) == 0;
    (void)closesAtExit;
    return 0;
}

MCIERROR Send(State& s, MCIDEVICEID device, UINT command, DWORD flags, void* params, bool& reached) {
    if (command == MCI_OPEN) return Open(s, device, flags, params, reached);
    auto it = s.devices.find(device);
    if (device == 0 || it == s.devices.end()) return MCIERR_INVALID_DEVICE_ID;
    Device& d = *it->second;
    // With two openers shares is 2: the first close makes it 1 without the driver hearing of it,
    // and the second reaches the driver.
    if (command == MCI_CLOSE && d.shares > 1) {
        // Another opener still holds the device: only this share ends.
        --d.shares;
        const auto* generic = static_cast<const MCI_GENERIC_PARMS*>(params);
        d.notifier->Immediate(flags, generic ? generic->dwCallback : 0);
        return 0;
    }
    reached = true;
    const MCIERROR err = d.driver->Command(command, flags, params);
    // A close that the driver refuses leaves the device open under its id.
    if (command == MCI_CLOSE && err == 0) {
        // The entry may have moved if the driver re-entered the service.
        s.devices.erase(device);
    }
    return err;
}

// Closes what is still open when the process ends, before the static
// objects that the devices' streaming threads use are destroyed: the
// handler is registered after the first open, so it runs before the
// destructors of everything that open made.
void CloseAllAtExit() {
    State& s = S();
    while (!s.devices.empty()) {
        const auto it = s.devices.begin();
        const MCIDEVICEID id = it->first;
        it->second->shares = 1;
        MCI_GENERIC_PARMS p{};
        bool reached = false;
        Send(s, id, MCI_CLOSE, MCI_WAIT, &p, reached);
        s.devices.erase(id);  // gone even if its driver refused
    }
}

}  // namespace

FactoryGuard::FactoryGuard(FactoryGuard&& other) noexcept : token_(other.token_) { other.token_ = 0; }

FactoryGuard& FactoryGuard::operator=(FactoryGuard&& other) noexcept {
    if (this != &other) {
        Release();
        token_ = other.token_;
        other.token_ = 0;
    }
    return *this;
}

FactoryGuard::~FactoryGuard() { Release(); }

// Tokens start at 1, so 0 marks a guard that holds nothing, and a second call does nothing.
// Removing an entry uncovers an older one of the same name; devices already open keep their
// driver.
void FactoryGuard::Release() {
    if (token_ == 0) return;
    auto& s = S();
    auto match = [t = token_](const Installed& i) { return i.token == t; };
    std::erase_if(s.installed, match);
    std::erase_if(s.overrides, match);
    token_ = 0;
}

// An earlier factory of the same type is covered, not replaced. The caller must keep the guard,
// since dropping it uninstalls the factory at once.
FactoryGuard InstallDriver(const std::string& typeName, DriverFactory factory) {
    auto& s = S();
    const std::uint64_t token = s.nextToken++;
    s.installed.push_back(Installed{token, Lower(typeName), std::move(factory)});
    return FactoryGuard(token);
}

FactoryGuard InstallDriverOverride(DriverFactory factory) {
    auto& s = S();
    const std::uint64_t token = s.nextToken++;
    s.overrides.push_back(Installed{token, std::string(), std::move(factory)});
    return FactoryGuard(token);
}

std::string DeviceTypeForElement(const std::string& element) { return DeviceTypeByName(element); }

std::string DeviceTypeForFile(const std::string& path) {
    std::string type = DeviceTypeByName(path);
    // A stream's content is known only once it plays: the video device
    // plays sound alone too.
    if (type.empty() && IsNetworkLocation(path)) return "digitalvideo";
    return type.empty() ? DeviceTypeByContent(path) : type;
}

// Hands back the previous observer, so that the caller can restore it later.
CommandObserver SetCommandObserver(CommandObserver observer) {
    auto& s = S();
    std::swap(s.observer, observer);
    return observer;
}

std::vector<MCIDEVICEID> OpenDevices() {
    std::vector<MCIDEVICEID> ids;
    for (const auto& [id, d] : S().devices) ids.push_back(id);
    return ids;
}

void PumpDevices(bool direct) {
    // Copy the drivers first: pumping never closes a device, but keep the
    // loop safe against a table that changes under it all the same.
    std::vector<Driver*> drivers;
    for (const auto& [id, d] : S().devices) drivers.push_back(d->driver.get());
    for (Driver* d : drivers) d->Pump(direct);
}

// The observer hears of failed commands too. For an open, the event's device is the one passed in;
// the new id is in the parameter block.
MCIERROR mciSendCommandA(MCIDEVICEID device, UINT command, DWORD flags, void* params) {
    auto& s = S();
    bool reached = false;
    MCIERROR result;
    try {
        result = Send(s, device, command, flags, params, reached);
    } catch (const std::bad_alloc&) {
        result = MCIERR_OUT_OF_MEMORY;
    } catch (const std::exception& e) {
        DebugLog(std::string("command failed inside the driver: ") + e.what());
        result = MCIERR_INTERNAL;
    }
    if (s.observer) s.observer(CommandEvent{device, command, flags, params, result, reached});
    return result;
}

win::BOOL mciGetErrorStringA(MCIERROR error, char* buffer, UINT size) {
    if (!ErrorText(error) || !buffer || size == 0) return 0;
    const std::string text = ErrorTextWithDetail(error);
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return 1;
}

}  // namespace mci
