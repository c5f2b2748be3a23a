// Event subscriptions shared by every advertising back end.
#include <algorithm>
#include <atomic>

#include "platform/ads.h"

namespace platform {

namespace {
// Ids are unique across every service made in the process, so a handler id kept from an earlier
// service can never unsubscribe someone else's handler from a later one.
std::atomic<AdsService::HandlerId> g_nextHandlerId{1};
}  // namespace

std::string_view adEventName(AdEvent event) {
    switch (event) {
        case AdEvent::RewardedAdCompleted:
            return "rewardedAdCompleted";
        case AdEvent::RewardedAdSkipped:
            return "rewardedAdSkipped";
        case AdEvent::InterstitialAdCompleted:
            return "interstitialAdCompleted";
    }
    return "unknown";
}

AdsService::HandlerId AdsService::subscribe(AdEvent event, Handler handler) {
    const HandlerId id = g_nextHandlerId++;
    m_subscriptions.push_back({id, event, std::move(handler)});
    return id;
}

void AdsService::unsubscribe(HandlerId id) {
    for (auto& s : m_subscriptions)
        if (s.id == id) s.handler = nullptr;  // erased after the raise in progress, if any
    if (m_raising == 0) std::erase_if(m_subscriptions, [](const Subscription& s) { return !s.handler; });
}

std::size_t AdsService::handlerCount(AdEvent event) const {
    return static_cast<std::size_t>(
        std::count_if(m_subscriptions.begin(), m_subscriptions.end(),
                      [event](const Subscription& s) { return s.event == event && s.handler; }));
}

void AdsService::raise(AdEvent event, const std::string& network, const std::string& placement) {
    // Handlers subscribed during the raise wait for the next one; index-based because handlers may
    // subscribe (growing the vector) while we walk it.
    const std::size_t count = m_subscriptions.size();
    ++m_raising;
    for (std::size_t i = 0; i < count && i < m_subscriptions.size(); ++i) {
        if (m_subscriptions[i].event != event || !m_subscriptions[i].handler) continue;
        Handler h = m_subscriptions[i].handler;  // a copy: the handler may unsubscribe itself
        h(network, placement);
    }
    --m_raising;
    if (m_raising == 0) std::erase_if(m_subscriptions, [](const Subscription& s) { return !s.handler; });
}

}  // namespace platform
