// The first-run aim tutorial of the crossbow: the crossbow swings on its own while a hand squeezes and
// the marker follows the aim, until the player touches the screen.
#include "game/crossbow/arbalet.h"
#include "game/session/app_data.h"
#include "game/session/game_manager.h"
#include "platform/input.h"
#include "platform/time.h"

namespace game {

platform::Routine Arbalet::TutorialSequence() {
    if (AimObject) AimObject->setActive(true);
    if (TutorialPanel) TutorialPanel->setActive(true);
    for (;;) {
        transform()->setRotation(initRot);
        if (HandObject) HandObject->transform().setLocalScale(initHandScale);
        AimTween = platform::Tween::rotate(*gameObject(), tutorialDestRotation, tutorialAnimDuration);
        AimTween.onUpdate([this] {
            if (AimObject) AimObject->transform().setPosition(FindLandingPoint());
        });
        if (HandObject)
            HandTween = platform::Tween::scale(*HandObject, initHandScale * tutorialHandDestScaleMultiplier,
                                               tutorialAnimDuration * 0.5f);
        co_await platform::waitForTween(AimTween);
        if (HandObject)
            HandTween = platform::Tween::scale(*HandObject, initHandScale, tutorialResetDuration * 0.5f);
        co_await platform::WaitSeconds{tutorialResetDuration};
    }
}

void Arbalet::tutorialCancelCheck() {
    if (!tutorialRoutine.valid()) return;
    const bool touched =
        platform::Input::pointerWentDown() && platform::Time::frameCount() != m_startPressFrame;
    GameManager* gm = GameManager::Instance.get();
    if (!touched && gm && gm->gameActive) return;

    // Only a real touch means the player has learnt to aim; a session that just ended shows it again.
    AppData::setIsFirstRun(!touched);
    stopRoutine(tutorialRoutine);
    tutorialRoutine = {};
    if (AimObject) AimObject->setActive(false);
    if (TutorialPanel) TutorialPanel->setActive(false);
    // The crossbow and the hand stay where the swing was stopped.
    if (platform::Tracked* target = AimTween.target()) platform::Tween::killAll(target);
    if (platform::Tracked* target = HandTween.target()) platform::Tween::killAll(target);
}

}  // namespace game
