/*
 * Routes platform service calls to back ends held per runtime. Type::current() goes through
 * installed() to the running runtime's slots and answers from the slot's pointer, or from the
 * built-in recording set when that is null. The install functions build a set, point the slots at
 * it with makeCurrent() and keep it in the same state. The save folder is read while
 * installHeadless() or installDesktop() runs, so it must be set before them.
 */
#include "engine/services/services.h"

#include <fmt/format.h>

#include "engine/scene/runtime.h"
#include "platform/assert.h"
#include "platform/log.h"
#include "platform/time.h"

namespace {

// What the platform services answer through in this run. Null slots answer from the run's own
// recording set, made when first needed, so a test of one component needs no set-up.
struct InstalledServices final : engine::RunState {
    // Borrowed pointers: whoever fills a slot must keep the back end alive until the slot is
    // changed.
    platform::AudioOutput* audio = nullptr;
    platform::AdsService* ads = nullptr;
    platform::RemoteConfig* remote = nullptr;
    platform::NotificationService* notifications = nullptr;
    platform::LocalClock* clock = nullptr;
    platform::AnalyticsService* analytics = nullptr;
    platform::SocialSdk* social = nullptr;
    platform::JavaBridge* java = nullptr;

    // Neither installs nor uninstall() reset builtIn, so values set in it outlast them.
    std::unique_ptr<engine::RecordingServices> builtIn;
    std::unique_ptr<engine::RecordingServices> recording;
    std::unique_ptr<engine::DesktopServices> desktop;
    std::filesystem::path saveDir = ".";
    std::vector<std::string> overrides;

    engine::RecordingServices& fallback() {
        if (!builtIn) builtIn = std::make_unique<engine::RecordingServices>();
        return *builtIn;
    }

    ~InstalledServices() override;
};

// The running runtime's slots, remembered: every service call asks for them, and the runtime's
// state list finds them by comparing types. Forgotten when the runtime lets them go.
engine::Runtime* g_slotsOwner = nullptr;
InstalledServices* g_slots = nullptr;

InstalledServices::~InstalledServices() {
    // After a switch from runtime A to B, destroying A's slots must leave the remembered B alone.
    // When the remembered slots go, they must be forgotten, or a new runtime at the same address
    // would match g_slotsOwner and get dead slots.
    if (g_slots != this) return;
    g_slots = nullptr;
    g_slotsOwner = nullptr;
}

InstalledServices& installed() {
    engine::Runtime* runtime = engine::Runtime::current();
    HF_ASSERT(runtime != nullptr && "services belong to the runtime being run");
    if (runtime && runtime == g_slotsOwner) return *g_slots;
    if (runtime) {
        g_slots = &runtime->state<InstalledServices>();
        g_slotsOwner = runtime;
        return *g_slots;
    }
    // Only reached when a test has replaced the aborting assert handler.
    static InstalledServices scratch;
    return scratch;
}

// Points all the slots at one set, or empties them when s is null. It fits both sets because their
// members share names.
template <class Set>
void makeCurrent(Set* s) {
    platform::AudioOutput::setCurrent(s ? &s->audio : nullptr);
    platform::AdsService::setCurrent(s ? &s->ads : nullptr);
    platform::RemoteConfig::setCurrent(s ? &s->remote : nullptr);
    platform::NotificationService::setCurrent(s ? &s->notifications : nullptr);
    platform::LocalClock::setCurrent(s ? &s->clock : nullptr);
    platform::AnalyticsService::setCurrent(s ? &s->analytics : nullptr);
    platform::SocialSdk::setCurrent(s ? &s->social : nullptr);
    platform::JavaBridge::setCurrent(s ? &s->java : nullptr);
}

}  // namespace

namespace platform {

// The slot name must exist in both InstalledServices and RecordingServices, since the null case
// reads the same name from fallback().
#define HF_SERVICE_SLOT(Type, slot)                  \
    Type& Type::current() {                          \
        InstalledServices& s = installed();          \
        return s.slot ? *s.slot : s.fallback().slot; \
    }                                                \
    void Type::setCurrent(Type* service) {           \
        installed().slot = service;                  \
    }

HF_SERVICE_SLOT(AudioOutput, audio)
HF_SERVICE_SLOT(AdsService, ads)
HF_SERVICE_SLOT(RemoteConfig, remote)
HF_SERVICE_SLOT(NotificationService, notifications)
HF_SERVICE_SLOT(LocalClock, clock)
HF_SERVICE_SLOT(AnalyticsService, analytics)
HF_SERVICE_SLOT(SocialSdk, social)
HF_SERVICE_SLOT(JavaBridge, java)

#undef HF_SERVICE_SLOT

}  // namespace platform

namespace engine {

RecordingServices& Services::installRecording() {
    auto& state = installed();
    auto fresh = std::make_unique<RecordingServices>();
    makeCurrent(fresh.get());
    // The slots already point at the fresh set, so destroying the old one here leaves none of them
    // dangling.
    state.recording = std::move(fresh);
    state.desktop.reset();
    return *state.recording;
}

RecordingServices& Services::installHeadless() {
    RecordingServices& s = installRecording();
    auto& state = installed();
    // File first, overrides second: with a=1 in the file and a=2 as an override, a reads as "2". A
    // bad file is only logged, and the overrides still apply.
    s.remote.values().loadFile(state.saveDir / RemoteValues::FileName);
    for (const auto& o : state.overrides) s.remote.values().addOverride(o);
    s.ads.readiness() = AdsReadiness(HouseAdsTiming{}, platform::Time::realtimeSinceStartup());
    return s;
}

DesktopServices& Services::installDesktop() {
    auto& state = installed();
    auto fresh = std::make_unique<DesktopServices>(state.saveDir);
    fresh->remote.loadFolder(state.saveDir);
    for (const auto& o : state.overrides) fresh->remote.values().addOverride(o);
    // Switched over only once the remote values are complete, and before the old sets are
    // released.
    makeCurrent(fresh.get());
    state.desktop = std::move(fresh);
    state.recording.reset();
    return *state.desktop;
}

// The set stays the caller's, so recording() and desktop() answer null afterwards and later
// overrides do not reach it.
void Services::useRecording(RecordingServices& services) {
    auto& state = installed();
    state.recording.reset();
    state.desktop.reset();
    makeCurrent(&services);
}

void Services::uninstall() {
    // A bare nullptr gives no type to deduce, hence the explicit argument. The slots are emptied
    // before their sets are destroyed; the save folder and overrides stay.
    makeCurrent<RecordingServices>(nullptr);
    installed().recording.reset();
    installed().desktop.reset();
}

void Services::setSaveDir(std::filesystem::path dir) {
    installed().saveDir = std::move(dir);
}

const std::filesystem::path& Services::saveDir() {
    return installed().saveDir;
}

bool Services::addRemoteOverride(std::string_view keyEqualsValue) {
    // A throwaway set parses the text first, so malformed text is logged once and stays out of the
    // stored list.
    RemoteValues check;
    if (!check.addOverride(keyEqualsValue)) return false;
    auto& state = installed();
    state.overrides.emplace_back(keyEqualsValue);
    if (state.recording) state.recording->remote.values().addOverride(keyEqualsValue);
    if (state.desktop) state.desktop->remote.values().addOverride(keyEqualsValue);
    return true;
}

// Values already applied to an installed set stay there; only later installs go without them.
void Services::clearRemoteOverrides() {
    installed().overrides.clear();
}

RecordingServices* Services::recording() {
    return installed().recording.get();
}

DesktopServices* Services::desktop() {
    return installed().desktop.get();
}

}  // namespace engine
