/*
 * Drives the lava's rise with one endless routine, started in onAwake. Rise alternates between a
 * stretch during play, an end phase after it and a wait for the next play, and both moving phases
 * go through step. Activated and Deactivated make the end phase run once per stretch.
 * LiveLevelLava is separate from this and caches the lava of the current level for code that asks
 * every frame.
 */
#include "game/hazards/lava.h"

#include "game/feedback/sound_controller.h"
#include "game/session/app_data.h"
#include "game/session/game_manager.h"
#include "platform/registry.h"
#include "platform/time.h"

namespace game {

namespace {

// Counts as not active while no game manager exists.
bool gameActive() {
    GameManager* gm = GameManager::Instance.get();
    return gm && gm->gameActive;
}

}  // namespace

void Lava::onAwake() {
    riseRoutine = startRoutine(Rise());
}

void Lava::step(float dt) {
    transform()->translate(transform()->up() * (speed * dt));
    speed += acceleration * dt;
    if (speed < startSpeed)
        speed = startSpeed;
    else if (speed > endSpeed)
        speed = endSpeed;
}

platform::Routine Lava::Rise() {
    speed = startSpeed;
    // Both start true: a new lava first runs one end phase, then waits for play.
    Activated = true;
    Deactivated = true;
    for (;;) {
        // The first level never rises during play.
        while (gameActive() && AppData::currentLevel() != 1) {
            // Play can stop during this wait; the step below still runs for that frame before the
            // condition is tested again.
            co_await platform::EndOfFrame{};
            if (Activated) {
                Activated = false;
                Deactivated = true;
            }
            step(platform::Time::deltaTime());
        }
        // Deactivated is set again only by a rise stretch, so passes without one, as on the first
        // level, skip the end phase.
        if (Deactivated) {
            Activated = true;
            Deactivated = false;
            timer = 0;
            // The test precedes the added time, so even an EndDelay of 0 gives one step. With
            // EndDelay 1 and frames of 0.4 s the timer reaches 0.4, 0.8 and 1.2: three steps. Play
            // starting again does not cut this short.
            while (timer <= EndDelay) {
                co_await platform::EndOfFrame{};
                const float dt = platform::Time::deltaTime();
                timer += dt;
                step(dt);
            }
        }
        co_await platform::WaitUntil{[] { return gameActive() && !AppData::isFirstRun(); }};
        // Real time: slow motion does not stretch the pause, only the rise after it.
        co_await platform::WaitRealSeconds{initDelay};
    }
}

void Lava::MakeSplash(platform::Vector3 point) {
    if (SoundController* sound = SoundController::Instance.get()) sound->PlaySound(sound->waterFall);
    if (!useSplash) return;
    const platform::SceneObject* tmpl = splashTemplate.get();
    if (!tmpl) return;
    // The splash is created under the lava's object, so it moves up with it.
    platform::SceneObject* splash =
        scene()->instantiate(*tmpl, point, platform::Quaternion::identity(), gameObject());
    platform::Transform& t = splash->transform();
    // Scales the new copy, leaving the template as it was.
    t.setLocalScale(t.localScale() * splashSize);
    scene()->destroy(splash, splashLifetime);
}

// Leaves the routine and its flags alone. If the lava is moving, the next step covers no distance,
// and the clamp then lifts the speed to at least startSpeed.
void Lava::OnReset() {
    speed = 0;
}

HF_REGISTER_COMPONENT(Lava, [](auto& t) {
    t.field("initDelay", &Lava::initDelay);
    t.field("EndDelay", &Lava::EndDelay);
    t.field("startSpeed", &Lava::startSpeed);
    t.field("endSpeed", &Lava::endSpeed);
    t.field("acceleration", &Lava::acceleration);
    t.field("shark", &Lava::shark);
    t.field("splashTemplate", &Lava::splashTemplate);
    t.field("useSplash", &Lava::useSplash);
    t.field("splashLifetime", &Lava::splashLifetime);
    t.field("splashSize", &Lava::splashSize);
    t.state("speed", &Lava::speed);
    t.state("Activated", &Lava::Activated);
    t.state("Deactivated", &Lava::Deactivated);
    t.state("timer", &Lava::timer);
    t.state("riseRoutine", &Lava::riseRoutine);
    t.op("OnReset", &Lava::OnReset);
});

// Searches the level's children only when the live level changes. A level without lava is
// remembered as null and not searched again, so lava added to it later isn't noticed.
Lava* LiveLevelLava::get() {
    LevelInfo* live = liveLevel();
    if (live != m_level.get()) {  // a new level: look for its lava once
        m_level = live;
        m_lava = live ? live->gameObject()->getComponentInChildren<Lava>() : nullptr;
    }
    return m_lava.get();
}

}  // namespace game
