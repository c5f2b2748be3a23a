#include "engine/services/services.h"

#include <fmt/format.h>

#include "platform/log.h"
#include "platform/time.h"

namespace {

// What each platform service answers through; null means the built-in recording set.
platform::AudioOutput* g_audio = nullptr;
platform::AdsService* g_ads = nullptr;
platform::RemoteConfig* g_remote = nullptr;
platform::NotificationService* g_notifications = nullptr;
platform::LocalClock* g_clock = nullptr;
platform::AnalyticsService* g_analytics = nullptr;
platform::SocialSdk* g_social = nullptr;
platform::JavaBridge* g_java = nullptr;

// Never destroyed: game code may still reach a service while other statics are torn down.
engine::RecordingServices& builtIn() {
    static auto* services = new engine::RecordingServices;
    return *services;
}

struct Installed {
    std::unique_ptr<engine::RecordingServices> recording;
    std::unique_ptr<engine::DesktopServices> desktop;
    std::filesystem::path saveDir = ".";
    std::vector<std::string> overrides;
};

Installed& installed() {
    static Installed state;
    return state;
}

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

AudioOutput& AudioOutput::current() { return g_audio ? *g_audio : builtIn().audio; }
void AudioOutput::setCurrent(AudioOutput* output) { g_audio = output; }
AdsService& AdsService::current() { return g_ads ? *g_ads : builtIn().ads; }
void AdsService::setCurrent(AdsService* service) { g_ads = service; }
RemoteConfig& RemoteConfig::current() { return g_remote ? *g_remote : builtIn().remote; }
void RemoteConfig::setCurrent(RemoteConfig* config) { g_remote = config; }
NotificationService& NotificationService::current() { return g_notifications ? *g_notifications : builtIn().notifications; }
void NotificationService::setCurrent(NotificationService* service) { g_notifications = service; }
LocalClock& LocalClock::current() { return g_clock ? *g_clock : builtIn().clock; }
void LocalClock::setCurrent(LocalClock* clock) { g_clock = clock; }
AnalyticsService& AnalyticsService::current() { return g_analytics ? *g_analytics : builtIn().analytics; }
void AnalyticsService::setCurrent(AnalyticsService* service) { g_analytics = service; }
SocialSdk& SocialSdk::current() { return g_social ? *g_social : builtIn().social; }
void SocialSdk::setCurrent(SocialSdk* sdk) { g_social = sdk; }
JavaBridge& JavaBridge::current() { return g_java ? *g_java : builtIn().java; }
void JavaBridge::setCurrent(JavaBridge* bridge) { g_java = bridge; }

}  // namespace platform

namespace engine {

RecordingServices& Services::installRecording() {
    auto& state = installed();
    auto fresh = std::make_unique<RecordingServices>();
    makeCurrent(fresh.get());
    state.recording = std::move(fresh);
    state.desktop.reset();
    return *state.recording;
}

RecordingServices& Services::installHeadless() {
    RecordingServices& s = installRecording();
    auto& state = installed();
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
    makeCurrent(fresh.get());
    state.desktop = std::move(fresh);
    state.recording.reset();
    return *state.desktop;
}

void Services::uninstall() {
    makeCurrent<RecordingServices>(nullptr);
    installed().recording.reset();
    installed().desktop.reset();
}

void Services::setSaveDir(std::filesystem::path dir) { installed().saveDir = std::move(dir); }

const std::filesystem::path& Services::saveDir() { return installed().saveDir; }

bool Services::addRemoteOverride(std::string_view keyEqualsValue) {
    RemoteValues check;
    if (!check.addOverride(keyEqualsValue)) return false;
    auto& state = installed();
    state.overrides.emplace_back(keyEqualsValue);
    if (state.recording) state.recording->remote.values().addOverride(keyEqualsValue);
    if (state.desktop) state.desktop->remote.values().addOverride(keyEqualsValue);
    return true;
}

void Services::clearRemoteOverrides() { installed().overrides.clear(); }

RecordingServices* Services::recording() { return installed().recording.get(); }

DesktopServices* Services::desktop() { return installed().desktop.get(); }

}  // namespace engine
