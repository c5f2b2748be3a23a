// The crossbow: swipes turn it inside its limits, a release fires the loaded arrow, shots are counted
// against the level's allowance and the next arrow is loaded once the last one landed. It also runs the
// first-run aim tutorial.
#pragma once

#include <cstdint>
#include <vector>

#include "game/crossbow/arrow.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/particles.h"
#include "platform/registry.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui_widgets.h"

namespace game {

/// The crossbow.
class Arbalet : public platform::ComponentOf<Arbalet> {
  public:
    static constexpr std::string_view TypeName = "Arbalet";

    // Design-time settings.
    platform::Ref<platform::SceneObject> arrowPivot;  ///< parent of the model and the loaded arrow
    std::vector<platform::Ref<platform::ParticleSystem>> particles;  ///< muzzle effects, one per shot
    platform::Ref<platform::Toggle> XAutoToggle;          ///< on: pitch follows the automatic sweep
    platform::Ref<platform::Toggle> YAutoToggle;          ///< on: yaw follows the automatic sweep
    platform::Ref<platform::SceneObject> AimObject;       ///< tutorial aim marker
    platform::Ref<platform::SceneObject> HandObject;      ///< tutorial hand icon
    platform::Ref<platform::SceneObject> TutorialPanel;   ///< tutorial panel
    platform::Vector3 tutorialDestRotation;               ///< world Euler angles the tutorial swings to
    float tutorialHandDestScaleMultiplier = 1;            ///< squeezed hand scale, as a factor
    float tutorialAnimDuration = 1;                       ///< one swing, seconds
    float tutorialResetDuration = 1;                      ///< pause after a swing, seconds
    float autoRotateSpeed = 0;                            ///< automatic sweep, degrees per second
    platform::Ref<platform::SceneObject> RotationAnchor;  ///< what swipes rotate
    float minSwipeLenght = 0;                ///< pixels per frame at or below which an axis does not turn
    float RotationSensitivity = 0;           ///< turn rate beyond the threshold, degrees per second
    float MaxRotationSpeed = 0;              ///< cap of the turn rate, degrees per second
    platform::Vector2 Y_AxisRotationLimits;  ///< yaw range (min, max), signed degrees
    platform::Vector2 X_AxisRotationLimits;  ///< pitch range (min, max), signed degrees

    // Run-time state.
    platform::Ref<platform::SceneObject> crossbowVisual;  ///< the current crossbow model
    platform::Vector3 lastInput;                          ///< pointer position at the previous frame
    platform::RoutineHandle tutorialRoutine;              ///< the running aim tutorial
    platform::Quaternion initRot;                         ///< own world rotation at session start
    platform::Vector3 initHandScale;                      ///< hand's local scale at session start
    platform::Tween AimTween;                             ///< the tutorial's swing
    platform::Tween HandTween;                            ///< the tutorial's hand scaling

    /// A finger release may fire (only the crossbow changes it).
    bool canShoot() const { return m_canShoot; }
    /// Arrows fired since the last ResetArbalet.
    std::int32_t ArrowsShot() const { return m_arrowsShot; }
    /// Sets the shot count and refreshes the HUD's arrow count.
    void setArrowsShot(std::int32_t value);
    /// The loaded arrow; from a shot until it lands, the arrow in flight; null when none.
    Arrow* currentArrow() const { return m_currentArrow.get(); }
    /// Arrows left to fire in the current level (0 without a level).
    int arrowsLeft() const;

    /// Session start: disarm, record the tutorial pose, arm at the end of the frame, tutorial on a first run.
    void StartGame();
    /// Clears the shot count and rebuilds crossbow and arrow.
    void ResetArbalet();
    /// Releases the current arrow (destroying it when asked) and loads a new one if arrows are left.
    void RespawnArrow(bool DestroyOld);
    /// Rebuilds the crossbow model with the selected skin, then reloads the arrow.
    void RespawnArbalet();
    /// Where the aim marker goes: the preview path's point nearest the wall straight ahead of the pivot.
    platform::Vector3 FindLandingPoint() const;
    /// Sets canShoot at the end of the current frame.
    platform::Routine FrameDelayedCanShootActivation();

    void onAwake() override;
    void onUpdate() override;

  private:
    void Rotate();
    void autoSweep();
    void tutorialCancelCheck();
    platform::Routine Shoot();
    platform::Routine TutorialSequence();
    platform::Quaternion pathStartRotation() const;

    bool m_canShoot = false;
    std::int32_t m_arrowsShot = 0;
    int m_resetFrame = -1;       // frame of the last ResetArbalet: its release belongs to the old level
    int m_startPressFrame = -1;  // frame whose press also released the start control (a quick tap)
    platform::Ref<Arrow> m_currentArrow;
};

}  // namespace game
