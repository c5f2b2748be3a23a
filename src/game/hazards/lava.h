// The hazard below the climber: a body that starts rising a while after play begins (never on the first
// level), speeds up to a top speed, keeps rising a little after play stops, and splashes where an arrow
// or the falling climber enters it.
#pragma once

#include "game/common/splashable.h"
#include "game/hazards/shark.h"
#include "game/session/level_info.h"
#include "platform/handle.h"
#include "platform/registry_types.h"
#include "platform/routine.h"
#include "platform/scene.h"

namespace game {

/// Rising lava; the game's only splashable surface.
class Lava : public platform::ComponentOf<Lava>, public ISplashable {
  public:
    static constexpr std::string_view TypeName = "Lava";

    float initDelay = 0;         ///< real seconds between the moment play may begin and the start of the rise
    float EndDelay = 0;          ///< game seconds the lava keeps rising once play has stopped
    float startSpeed = 0;        ///< speed when the rise begins; also the lowest speed
    float endSpeed = 0;          ///< highest speed
    float acceleration = 0;      ///< speed gained per game second while rising
    platform::Ref<Shark> shark;  ///< lives in this lava; the climber sends it to attack
    platform::TemplateRef splashTemplate;  ///< the splash effect
    bool useSplash = false;                ///< splashes create the effect (the sound plays anyway)
    float splashLifetime = 0;              ///< game seconds one splash effect lasts
    float splashSize = 1;                  ///< factor on the splash effect's own scale

    float speed = 0;         ///< current rise speed
    bool Activated = false;  ///< the rise routine's flags: a rise stretch may start / has run
    bool Deactivated = false;
    float timer = 0;  ///< game seconds into the end phase
    platform::RoutineHandle riseRoutine;

    /// Plays the splash sound and, with useSplash, a splash effect at a world point.
    void MakeSplash(platform::Vector3 point) override;
    /// Stops the lava's momentum: the next stretch starts again from startSpeed.
    void OnReset();

    void onAwake() override;

  private:
    platform::Routine Rise();
    /// Moves up by speed × dt, then speeds up within the clamp.
    void step(float dt);
};

/// The live level's lava, looked up once per level, for what follows it every frame (decoration and hints).
class LiveLevelLava {
  public:
    Lava* get();

  private:
    platform::Ref<LevelInfo> m_level;
    platform::Ref<Lava> m_lava;
};

}  // namespace game
