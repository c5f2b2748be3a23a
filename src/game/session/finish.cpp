/*
 * Plays the win effects in turn from a routine that keeps its place in `index`. That member
 * outlives the routine, so a run started after a stop goes on with the next effect, not the first.
 */
#include "game/session/finish.h"

#include "platform/registry.h"

namespace game {

void Finish::PlayWinParticles() {
    startRoutine(WonParticlesCorutine());
}

platform::Routine Finish::WonParticlesCorutine() {
    while (index < static_cast<int>(winParticles.size())) {
        co_await platform::WaitSeconds{0.6f};
        // A second call shares `index`: the other routine may have played the last effect meanwhile.
        if (index >= static_cast<int>(winParticles.size())) co_return;
        // An empty slot plays nothing but still takes up its 0.6 s, as the index moves on either
        // way.
        if (platform::ParticleSystem* effect = winParticles[static_cast<std::size_t>(index)].get())
            effect->play();
        ++index;
    }
}

void Finish::ResetFinish() {
    stopAllRoutines();
    if (platform::Collider* c = finishCollider.get()) c->setEnabled(true);
}

HF_REGISTER_COMPONENT(Finish, [](auto& t) {
    t.field("finishCollider", &Finish::finishCollider).required();
    t.field("winParticles", &Finish::winParticles);
    t.state("index", &Finish::index);
    t.op("PlayWinParticles", &Finish::PlayWinParticles);
    t.op("ResetFinish", &Finish::ResetFinish);
});

}  // namespace game
