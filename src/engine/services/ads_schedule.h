// When house ads are loaded: shared by the desktop service and the headless recording one, so a
// headless run sees interstitials become ready exactly as the window game does.
#pragma once

#include <optional>

namespace engine {

/// Load times of the house ads, in real seconds.
struct HouseAdsTiming {
    double interstitialReadyAfter = 3.0;  ///< after start-up
    double rewardedReadyAfter = 5.0;      ///< after start-up
    double reloadAfter = 3.0;             ///< after one was shown
    double rewardedLength = 5.0;          ///< a rewarded ad closed earlier counts as skipped
};

/// Which ad kinds are loaded at a moment of real time.
class AdsReadiness {
  public:
    /// Ad kinds that load.
    enum class Kind { Interstitial, Rewarded };

    /// Fixed readiness, changed only by setReady() (tests).
    AdsReadiness() = default;
    /// Readiness that follows the house-ads timing from `now` on.
    AdsReadiness(HouseAdsTiming timing, double now);

    /// Forces a kind loaded or not (cancels its timed load).
    void setReady(Kind kind, bool ready);
    /// True when the kind is loaded at `now`.
    bool ready(Kind kind, double now) const;
    /// One was shown at `now`: with timing, the next loads `reloadAfter` later; without, it stays as set.
    void shown(Kind kind, double now);
    /// The timing, when readiness follows one.
    const std::optional<HouseAdsTiming>& timing() const { return m_timing; }

  private:
    struct State {
        bool ready = false;
        std::optional<double> readyAt;  // timed load pending
    };
    State& state(Kind kind) { return kind == Kind::Interstitial ? m_interstitial : m_rewarded; }
    const State& state(Kind kind) const { return kind == Kind::Interstitial ? m_interstitial : m_rewarded; }

    std::optional<HouseAdsTiming> m_timing;
    State m_interstitial;
    State m_rewarded;
};

}  // namespace engine
