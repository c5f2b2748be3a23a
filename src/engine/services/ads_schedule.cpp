/*
 * Decides from a forced flag or a load deadline whether an ad kind is ready, at a time the caller
 * passes in.
 */
#include "engine/services/ads_schedule.h"

namespace engine {

AdsReadiness::AdsReadiness(HouseAdsTiming timing, double now) : m_timing(timing) {
    m_interstitial.readyAt = now + timing.interstitialReadyAfter;
    m_rewarded.readyAt = now + timing.rewardedReadyAfter;
}

void AdsReadiness::setReady(Kind kind, bool ready) {
    State& s = state(kind);
    s.ready = ready;
    s.readyAt.reset();
}

bool AdsReadiness::ready(Kind kind, double now) const {
    const State& s = state(kind);
    // The tolerance absorbs rounding: with a deadline of 3.0, a clock at 2.9999999999 already
    // counts as ready.
    return s.ready || (s.readyAt && now + 1e-9 >= *s.readyAt);
}

void AdsReadiness::shown(Kind kind, double now) {
    if (!m_timing) return;
    State& s = state(kind);
    s.ready = false;
    s.readyAt = now + m_timing->reloadAfter;
}

}  // namespace engine
