// The projectile: flies along its own frozen copy of the aim preview path and reacts to the first
// surface it touches (wall, ground, climber, metal, lava).
#pragma once

#include <vector>

#include "game/crossbow/arrow_length_scaler.h"
#include "platform/bezier_path.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/signal.h"

namespace game {

/// One arrow, loaded on the crossbow until shot.
class Arrow : public platform::ComponentOf<Arrow> {
  public:
    static constexpr std::string_view TypeName = "Arrow";

    // Design-time settings (set on the arrow templates).
    int speed = 0;       ///< flight speed along the path, units per second
    float lifetime = 0;  ///< seconds after the shot until an arrow that has not landed goes
    platform::Ref<platform::Rigidbody> rb;              ///< the arrow's body
    platform::Ref<platform::Collider> coll;             ///< the arrow's collider, a trigger while flying
    platform::Ref<ArrowLengthScaler> arrowScaler;       ///< stretches the shaft
    bool setRotation = false;                           ///< while flying, turn with the path
    float ScaleMultiplier = 1;                          ///< overall growth after the shot
    float LengthMultiplier = 1;                         ///< shaft length growth after the shot
    float scaleDuration = 0;                            ///< duration of both growth tweens
    std::vector<platform::TemplateRef> crackTemplates;  ///< crack marks left in the wall
    std::vector<platform::Ref<platform::ParticleSystem>> particles;  ///< wall-hit effects, one per hit
    int layersToCrack = 0;                                           ///< layer mask on which cracks are made

    // Run-time state.
    platform::Ref<platform::BezierPath> path;  ///< own flight path; none before the shot and after landing
    float dist = 0;                            ///< distance travelled along `path`
    bool hasLanded = false;                    ///< set once by the first accepted contact
    /// Fired by each shot: what shows a landed arrow without watching it every frame hears it fly again.
    platform::Signal shot;
    /// Fired as it glances off metal, `glancedOff` then naming the metal: for what shows the hit.
    platform::Signal glanced;
    platform::Ref<platform::SceneObject> glancedOff;  ///< the metal it last glanced off

    /// Starts the flight along a copy of the aim preview path; the arrow leaves the crossbow.
    void Shoot();
    /// Leaves a crack mark on the surface behind the arrow, if `layersToCrack` has one there.
    void CreateCrack();
    /// Where the climber at world depth `depth` grabs it: along the arrow's axis by the depth difference
    /// (it reaches that depth exactly only for an arrow pointing straight along z).
    platform::Vector3 holdPoint(float depth) const;
    /// The same for an arrow at `position` pointing along `forward` (any length but zero).
    static platform::Vector3 holdPointOf(platform::Vector3 position, platform::Vector3 forward, float depth);

    void onUpdate() override;
    void onTriggerEnter(platform::Collider& other) override;

  private:
    platform::Routine Lifetime();
    void dropPath();
};

}  // namespace game
