// Tells the player that slow motion is on: shows its sign while a climb runs slower than normal.
#pragma once

#include <string_view>

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace game {

/// Shows `sign` while a session plays with the global time scale below 1 and makes `pulse` throb in
/// real time.
class SlowMotionSign : public platform::ComponentOf<SlowMotionSign> {
  public:
    static constexpr std::string_view TypeName = "SlowMotionSign";

    platform::Ref<platform::SceneObject> sign;   ///< shown only while slowed (tint, label, icon)
    platform::Ref<platform::SceneObject> pulse;  ///< scaled up and down once a real second; may be none
    float pulseAmount = 0.1f;                    ///< how far the pulse grows, as a fraction of its scale

    /// True while the sign is shown.
    bool slowed() const { return m_slowed; }

    void onStart() override;
    void onUpdate() override;

  private:
    void show(bool on);

    bool m_slowed = false;
    platform::Vector3 m_pulseScale = platform::Vector3::one();
};

}  // namespace game
