// The one way game code asks for a vibration: through the haptic controller, when there is one.
#pragma once

namespace game {

/// Asks the haptic controller for a pulse of `strength` (nothing happens without one).
void hapticPulse(int strength);

}  // namespace game
