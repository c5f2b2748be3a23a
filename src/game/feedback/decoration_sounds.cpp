/*
 * Plays a clang on request and, on each update, sets a looping rumble from the height of the
 * climber's hands above the lava. The first component to wake claims the shared Instance and later
 * ones destroy themselves. The sound setting is read at each use, so turning it off silences a
 * running rumble on the next update.
 */
#include "game/feedback/decoration_sounds.h"

#include <algorithm>

#include "game/climber/character.h"
#include "game/session/app_data.h"
#include "game/session/game_manager.h"
#include "platform/log.h"
#include "platform/registry.h"

namespace game {

platform::Ref<DecorationSounds> DecorationSounds::Instance;

namespace {

bool soundOn() {
    return AppData::Sound() > 0.0f;
}

}  // namespace

void DecorationSounds::onAwake() {
    if (!Instance) {
        Instance = this;
    } else if (Instance.get() != this) {
        platform::Log::info("More than one DecorationSounds");
        scene()->destroy(this);
        return;
    }
    if (platform::AudioSource* s = effects.get()) s->setDecoration(true);
    if (platform::AudioSource* s = rumble.get()) s->setDecoration(true);
}

void DecorationSounds::onDestroy() {
    // A discarded duplicate also ends up here, and must not clear the survivor's Instance.
    if (Instance.get() == this) Instance.reset();
}

void DecorationSounds::PlayMetalHit() {
    // The empty check also protects the modulo below from dividing by zero. A refused hit does not
    // use up a turn.
    if (!soundOn() || metalHits.empty() || !isActiveAndEnabled()) return;
    platform::AudioSource* source = effects.get();
    if (!source || !source->isActiveAndEnabled()) return;
    // In turn, not at random: decoration must not draw from the game's random numbers.
    source->playOneShot(metalHits[m_nextHit++ % metalHits.size()], 1.0f);
}

float DecorationSounds::rumbleVolumeAt(float gap) const {
    // Without a positive range the division below is meaningless, so the rumble becomes a plain
    // switch at rumbleNear.
    if (!(rumbleFar > rumbleNear)) return gap <= rumbleNear ? rumbleVolume : 0.0f;
    // With the defaults, a gap of 4 gives (7 - 4) / 6 = 0.5, squared to 0.25, so the volume is
    // 0.175. Gaps under rumbleNear, even negative ones, clamp to full volume.
    const float closeness = std::clamp((rumbleFar - gap) / (rumbleFar - rumbleNear), 0.0f, 1.0f);
    return rumbleVolume * closeness * closeness;  // swells late, as the lava closes in
}

void DecorationSounds::onUpdate() {
    platform::AudioSource* source = rumble.get();
    if (!source) return;
    // Silence is the starting point, so a missing climber, lava or hand ends in the stop branch
    // below.
    float volume = 0.0f;
    if (soundOn()) {
        const GameManager* gm = GameManager::Instance.get();
        const Character* climber = gm ? gm->character.get() : nullptr;
        const Lava* lava = m_lava.get();
        if (climber && lava && climber->leftHand && climber->rightHand)
            volume = rumbleVolumeAt(climber->handsPivot().y - lava->transform()->position().y);
    }
    if (volume > 0.0f) {
        source->setVolume(volume);
        if (!source->isPlaying()) source->play();
    } else if (source->isPlaying()) {
        source->stop();
    }
}

HF_REGISTER_COMPONENT(DecorationSounds, [](auto& t) {
    t.field("effects", &DecorationSounds::effects);
    t.field("rumble", &DecorationSounds::rumble);
    t.field("metalHits", &DecorationSounds::metalHits);
    t.field("rumbleVolume", &DecorationSounds::rumbleVolume);
    t.field("rumbleNear", &DecorationSounds::rumbleNear);
    t.field("rumbleFar", &DecorationSounds::rumbleFar);
    t.invariant("rumbleVolume", "must be from 0 to 1",
                [](const DecorationSounds& d) { return d.rumbleVolume >= 0 && d.rumbleVolume <= 1; });
});

}  // namespace game
