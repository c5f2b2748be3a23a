// Scenery that returns to the pose it was created with at every level reset (or is destroyed then),
// and fires its own reset signal for the object's further reset hooks.
#pragma once

#include "platform/math.h"
#include "platform/scene.h"
#include "platform/signal.h"

namespace game {

/// Restores (or destroys) its object whenever the session manager resets the level.
class Ressetable : public platform::ComponentOf<Ressetable> {
  public:
    static constexpr std::string_view TypeName = "Ressetable";

    bool useRessetable = true;    ///< master switch
    bool destroyOnReset = false;  ///< destroy the object instead of restoring it
    bool resetPosition = false;
    bool useLocalPosition = false;     ///< position relative to the parent
    bool useAnchoredPosition = false;  ///< the UI rectangle's anchored position; wins over local
    bool resetRotation = false;
    bool useLocalRotation = false;
    bool resetScale = false;
    bool useLocalScale = false;  ///< local scale instead of the world (lossy) one
    platform::Signal onReset;    ///< fired after every restore

    platform::Vector3 backupPosition;                          ///< captured position (anchored: z = 0)
    platform::Quaternion backupRotation;                       ///< captured rotation
    platform::Vector3 backupScale = platform::Vector3::one();  ///< captured scale
    bool valuesSet = false;

    /// Captures the current pose.
    void SetResetValues();
    /// Restores or destroys; runs from the restart signal.
    void ResetObject();

    void onAwake() override;
    void onDestroy() override;

  private:
    void leaveRestartSignal();

    // Registration with the restart signal (0: none). A copy made by instantiation registers afresh.
    struct ListenerSlot {
        platform::Signal::ListenerId id = 0;
        ListenerSlot() = default;
        ListenerSlot(const ListenerSlot&) {}
        ListenerSlot& operator=(const ListenerSlot&) { return *this; }
    };
    ListenerSlot m_call;
};

}  // namespace game
