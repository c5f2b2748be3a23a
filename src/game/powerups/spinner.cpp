#include "game/powerups/spinner.h"

#include "platform/registry.h"
#include "platform/time.h"

namespace game {

// Game time, not real time: under slow motion the pick-ups turn slower too, which shows the effect.
void Spinner::onUpdate() {
    transform()->rotate(degreesPerSecond * platform::Time::deltaTime());
}

HF_REGISTER_COMPONENT(Spinner, [](auto& t) { t.field("degreesPerSecond", &Spinner::degreesPerSecond); });

}  // namespace game
