// A pulse: the object breathes between two scales for as long as it exists.
#pragma once

#include "platform/math.h"
#include "platform/routine.h"
#include "platform/scene.h"

namespace game {

/// Pulses its object between two scales for as long as the object exists.
class ScaleAnimation : public platform::ComponentOf<ScaleAnimation> {
  public:
    static constexpr std::string_view TypeName = "ScaleAnimation";

    platform::Vector3 initScale{1, 1, 1};           ///< scale at rest
    platform::Vector3 destScale{0.5f, 0.5f, 0.5f};  ///< scale at the other end of the pulse
    float duration = 1;                             ///< seconds of each half of the pulse

    void onAwake() override;
    /// Pulses again after the object was hidden and shown (hiding ends its routines).
    void onEnable() override;

  private:
    platform::Routine Pulse();
    platform::RoutineHandle m_pulse;
};

}  // namespace game
