/*
 * Forwards the pulse to the haptic controller's current instance, looked up anew on each call.
 */
#include "game/common/haptic_pulse.h"

#include "game/feedback/haptic_feedback_controller.h"

namespace game {

void hapticPulse(int strength) {
    if (HapticFeedbackController* haptics = HapticFeedbackController::Instance.get())
        haptics->MakeHapticFeedback(strength);
}

}  // namespace game
