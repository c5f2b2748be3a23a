#include "game/crossbow/arbalet.h"

#include <cmath>

#include "game/common/game_data.h"
#include "game/crossbow/arrow.h"
#include "game/crossbow/prediction.h"
#include "game/feedback/sound_controller.h"
#include "game/session/app_data.h"
#include "game/session/constants.h"
#include "game/session/game_manager.h"
#include "game/session/level_info.h"
#include "game/shop/shop_enums.h"
#include "game/shop/shop_tab.h"
#include "game/ui/ui_manager.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/time.h"

namespace game {

namespace {

// Triangle wave: 0 at v = 0, L at v = L, 0 again at v = 2L.
float triangle(float v, float length) {
    // A zero range would make fmod divide by zero and return NaN, which would then end up in the
    // rotation.
    if (length <= 0) return 0;
    // With length 10, v = 13 gives 10 - |13 - 10| = 7, on the way back down; v = 23 wraps to 3 and
    // gives 3.
    return length - std::abs(std::fmod(v, 2 * length) - length);
}

// Read-back angles lie in [0, 360); limits are written as signed angles.
float signedAngle(float a) {
    // 350 becomes -10, while 180 itself stays positive.
    return a <= 180.0f ? a : a - 360.0f;
}

// Undoes signedAngle(): -10 becomes 350, and 360 comes out as 0. Adding one full turn is enough
// for inputs down to -360.
float unsignedAngle(float a) {
    return std::fmod(a + 360.0f, 360.0f);
}

// One axis's turn for this frame: a fixed rate in the finger's direction once past the threshold.
float axisStep(bool automatic, float delta, float threshold, float sensitivity, float maxSpeed) {
    // A swipe of exactly the threshold does not turn yet, and an axis on automatic ignores the
    // finger.
    if (automatic || std::abs(delta) <= threshold) return 0;
    // Only the sign of the swipe counts, not its length: with sensitivity 50, a maximum of 30 and
    // a frame of 0.02 s, the turn is 0.6 degrees.
    return platform::Mathf::Clamp(platform::Mathf::Sign(delta) * sensitivity, -maxSpeed, maxSpeed) *
           platform::Time::deltaTime();
}

bool isOn(const platform::Ref<platform::Toggle>& toggle) {
    return toggle && toggle->isOn();
}

// The selected skin of a shop tab, or null when the catalogue has none.
platform::SceneObject* selectedTemplate(shopTabsTypes type) {
    GameManager* gm = GameManager::Instance.get();
    return gm && gm->gameData ? selectedItemTemplate(*gm->gameData, type) : nullptr;
}

bool sessionActive() {
    GameManager* gm = GameManager::Instance.get();
    return gm && gm->gameActive;
}

}  // namespace

void Arbalet::onAwake() {
    ResetArbalet();
}

void Arbalet::onUpdate() {
    // Stands ahead of the session test, so it runs even while no session is active.
    tutorialCancelCheck();
    if (!sessionActive()) return;
    // A release that ended a press on a button or the shop's pages is the UI's, never a shot; nor is one
    // in the frame of a reset, which would fire into the level just made.
    const bool fresh = platform::Time::frameCount() == m_resetFrame;
    if (platform::Input::pointerWentUp() && !platform::Input::pointerOnUi() && !fresh && m_canShoot)
        startRoutine(Shoot());
    Rotate();
}

// Shoot() and ResetArbalet() both change the count through here, which keeps the displayed number
// in step with it.
void Arbalet::setArrowsShot(std::int32_t value) {
    m_arrowsShot = value;
    if (GameManager* gm = GameManager::Instance.get())
        if (Ui_Manager* ui = gm->ui_Manager.get()) ui->RefreshArrowCount();
}

// Without a level the answer is 0, the same as when all arrows are used up.
int Arbalet::arrowsLeft() const {
    LevelInfo* level = liveLevel();
    return level ? level->arrowCount - m_arrowsShot : 0;
}

// Works out the angles from the clock instead of adding up steps, so the sweep keeps its pace at
// any frame rate. It turns this object's own transform, whereas the finger turns RotationAnchor.
void Arbalet::autoSweep() {
    const bool xAuto = isOn(XAutoToggle), yAuto = isOn(YAutoToggle);
    if (!xAuto && !yAuto) return;
    // In both limit pairs x is the lower bound and y the upper one.
    const float xMin = X_AxisRotationLimits.x, xMax = X_AxisRotationLimits.y;
    const float yMin = Y_AxisRotationLimits.x, yMax = Y_AxisRotationLimits.y;
    // With yaw limits of -30 and 30 and a speed of 20, v is 90 after 4.5 s, the wave gives 30 and
    // the yaw is 0; there and back takes 6 s.
    const float v = platform::Time::time() * autoRotateSpeed;
    const float sweepYaw = triangle(v, std::abs(yMin - yMax));
    const float sweepPitch = triangle(v, std::abs(xMin - xMax));
    platform::Transform& own = *transform();
    if (yAuto) {
        const platform::Vector3 e = own.eulerAngles();
        own.setEulerAngles({e.x, yMin + sweepYaw, e.z});
    }
    if (xAuto) {
        const platform::Vector3 e = own.eulerAngles();
        own.setEulerAngles({xMin + sweepPitch, e.y, e.z});
    }
    // With both axes on, pitch and yaw are set together from the sweep values, so neither depends
    // on angles read back after the two writes above.
    if (xAuto && yAuto) own.setEulerAngles({xMin + sweepPitch, yMin + sweepYaw, own.eulerAngles().z});
}

void Arbalet::Rotate() {
    // Comes before the test for a held pointer, so the sweep goes on without a finger on the
    // screen.
    autoSweep();
    const platform::Vector3 pos = platform::Input::pointerPosition();
    // Starts the drag at the point of the press. Otherwise the first held frame would measure the
    // way from where the last drag ended and turn the aim.
    if (platform::Input::pointerWentDown()) lastInput = pos;
    if (!platform::Input::pointerHeld()) return;

    const float dx = pos.x - lastInput.x;
    const float dy = lastInput.y - pos.y;  // positive when the finger moves down: the aim drops
    const float yawStep =
        axisStep(isOn(YAutoToggle), dx, minSwipeLenght, RotationSensitivity, MaxRotationSpeed);
    const float pitchStep =
        axisStep(isOn(XAutoToggle), dy, minSwipeLenght, RotationSensitivity, MaxRotationSpeed);
    if (platform::SceneObject* anchor = RotationAnchor.get()) {
        platform::Transform& t = anchor->transform();
        t.rotate({pitchStep, yawStep, 0});
        // The limits bound world angles, whatever the anchor's parent does; roll never survives a held frame.
        const platform::Vector3 e = t.eulerAngles();
        // The angle must be signed before it is clamped: a pitch of -10 reads back as 350, which
        // limits of -30 and 30 would otherwise push to 30.
        const float pitch =
            platform::Mathf::Clamp(signedAngle(e.x), X_AxisRotationLimits.x, X_AxisRotationLimits.y);
        const float yaw =
            platform::Mathf::Clamp(signedAngle(e.y), Y_AxisRotationLimits.x, Y_AxisRotationLimits.y);
        t.setEulerAngles({unsignedAngle(pitch), unsignedAngle(yaw), 0});
    }
    // Updated on every held frame, even when nothing turned, so minSwipeLenght is compared with
    // the movement of one frame; a drag slower than that never adds up to a turn.
    lastInput = pos;
}

// One shot from release to reload. It keeps running over many frames, until the arrow has landed.
platform::Routine Arbalet::Shoot() {
    LevelInfo* level = liveLevel();
    if (!level || m_arrowsShot >= level->arrowCount) co_return;

    if (SoundController* sound = SoundController::Instance.get()) sound->PlaySound(sound->arrowThrow);
    // The arrow that leaves is always a fresh one, aligned with the preview as it is now.
    Arrow* loaded = m_currentArrow.get();
    // An arrow that has not landed is the preview and is destroyed; one that has landed is only
    // let go and stays in the scene.
    RespawnArrow(loaded && !loaded->hasLanded);
    if (!particles.empty()) {
        const int i = platform::Random::rangeInt(0, static_cast<int>(particles.size()));
        if (platform::ParticleSystem* fx = particles[static_cast<std::size_t>(i)].get()) fx->play();
    }
    if (Arrow* arrow = m_currentArrow.get()) arrow->Shoot();
    m_canShoot = false;
    // Counted only after the respawn above, which loads nothing once the count is reached. With 9
    // of 10 shot the last arrow still loads; counted first, 10 of 10 would leave nothing to fire.
    setArrowsShot(m_arrowsShot + 1);

    // Nothing may replace currentArrow while it flies, or this wait would never end.
    co_await platform::WaitUntil{[this] {
        // An empty reference ends the wait as a landing does; without that test a removed arrow
        // would keep shooting blocked.
        Arrow* a = m_currentArrow.get();
        return !a || a->hasLanded;
    }};
    // Leaves the landed arrow where it is and loads the next preview, if any arrows remain.
    RespawnArrow(false);
    // Set even after the last arrow; the count test at the top then turns further releases away.
    m_canShoot = true;
}

// Lines a new arrow or crossbow up with the start of the predicted path, or with this object when
// there is no path.
platform::Quaternion Arbalet::pathStartRotation() const {
    GameManager* gm = GameManager::Instance.get();
    if (gm && gm->prediction && gm->prediction->predictedPath)
        return gm->prediction->predictedPath->rotationAtDistance(0);
    return transform()->rotation();
}

// DestroyOld decides only the fate of the old arrow; its reference is dropped either way.
// Afterwards m_currentArrow is empty if there is no level, arrow, pivot or selected skin to load
// from.
void Arbalet::RespawnArrow(bool DestroyOld) {
    if (Arrow* old = m_currentArrow.get()) {
        if (DestroyOld) scene()->destroy(old->gameObject());
    }
    // Has to precede the early returns, or they would leave the old arrow standing as the loaded
    // one.
    m_currentArrow.reset();

    LevelInfo* level = liveLevel();
    if (!level || m_arrowsShot >= level->arrowCount) return;
    platform::SceneObject* pivot = arrowPivot.get();
    platform::SceneObject* tmpl = selectedTemplate(shopTabsTypes::Arrow);
    if (!pivot || !tmpl) return;
    platform::SceneObject* arrow =
        scene()->instantiate(*tmpl, pivot->transform().position(), pathStartRotation(), pivot);
    m_currentArrow = arrow->getComponent<Arrow>();
}

// The old visual goes even when no new one can be made. The arrow is replaced too, so it takes on
// the skin selected now.
void Arbalet::RespawnArbalet() {
    if (platform::SceneObject* old = crossbowVisual.get()) scene()->destroy(old);
    crossbowVisual.reset();
    platform::SceneObject* pivot = arrowPivot.get();
    if (platform::SceneObject* tmpl = selectedTemplate(shopTabsTypes::Crossbow); tmpl && pivot)
        crossbowVisual =
            scene()->instantiate(*tmpl, pivot->transform().position(), pathStartRotation(), pivot);
    RespawnArrow(true);
}

void Arbalet::ResetArbalet() {
    m_resetFrame = platform::Time::frameCount();
    // Must come before the respawn: with the old count still at the level's limit, no arrow would
    // be loaded.
    setArrowsShot(0);
    RespawnArbalet();
}

void Arbalet::StartGame() {
    m_canShoot = false;
    initRot = transform()->rotation();
    initHandScale = HandObject ? HandObject->transform().localScale() : platform::Vector3::one();
    startRoutine(FrameDelayedCanShootActivation());
    // A tap quick enough to press and release the start control within one frame is still the tap
    // that started the session, not the player's first touch of the tutorial.
    m_startPressFrame = platform::Input::pointerWentDown() ? platform::Time::frameCount() : -1;
    if (AppData::isFirstRun()) tutorialRoutine = startRoutine(TutorialSequence());
}

platform::Routine Arbalet::FrameDelayedCanShootActivation() {
    // A release in the frame the session starts (the start button's own tap) must never fire.
    co_await platform::EndOfFrame{};
    m_canShoot = true;
}

// Casts a ray along the world's forward axis, not along the aim, and moves the hit to the nearest
// point of the predicted path if there is one. Without a wall it returns the pivot's position, and
// without a pivot this object's own.
platform::Vector3 Arbalet::FindLandingPoint() const {
    platform::SceneObject* pivot = arrowPivot.get();
    if (!pivot) return transform()->position();
    const platform::Vector3 from = pivot->transform().position();
    platform::RaycastHit hit;
    // The mask has a single bit set, so the ray passes through everything outside the wall layer;
    // a layer number of 8, say, would give 256.
    if (!platform::Physics::raycast(from, platform::Vector3::forward(), hit, platform::Physics::Infinity,
                                    1 << Constants::Walllayer))
        return from;
    GameManager* gm = GameManager::Instance.get();
    if (gm && gm->prediction && gm->prediction->predictedPath)
        return gm->prediction->predictedPath->closestPointTo(hit.point);
    return hit.point;
}

HF_REGISTER_COMPONENT(Arbalet, [](auto& t) {
    t.field("arrowPivot", &Arbalet::arrowPivot).required();
    t.field("particles", &Arbalet::particles);
    t.field("XAutoToggle", &Arbalet::XAutoToggle);
    t.field("YAutoToggle", &Arbalet::YAutoToggle);
    t.field("AimObject", &Arbalet::AimObject);
    t.field("HandObject", &Arbalet::HandObject);
    t.field("TutorialPanel", &Arbalet::TutorialPanel);
    t.field("tutorialDestRotation", &Arbalet::tutorialDestRotation);
    t.field("tutorialHandDestScaleMultiplier", &Arbalet::tutorialHandDestScaleMultiplier);
    t.field("tutorialAnimDuration", &Arbalet::tutorialAnimDuration);
    t.field("tutorialResetDuration", &Arbalet::tutorialResetDuration);
    t.field("autoRotateSpeed", &Arbalet::autoRotateSpeed);
    t.field("RotationAnchor", &Arbalet::RotationAnchor).required();
    t.field("minSwipeLenght", &Arbalet::minSwipeLenght);
    t.field("RotationSensitivity", &Arbalet::RotationSensitivity);
    t.field("MaxRotationSpeed", &Arbalet::MaxRotationSpeed);
    t.field("Y_AxisRotationLimits", &Arbalet::Y_AxisRotationLimits);
    t.field("X_AxisRotationLimits", &Arbalet::X_AxisRotationLimits);
    t.state("crossbowVisual", &Arbalet::crossbowVisual);
    // This and the next two entries go through getters, so they hand out a value and not access to
    // the member.
    t.state("canShoot", [](const Arbalet& a) { return a.canShoot(); });
    t.state("ArrowsShot", [](const Arbalet& a) { return a.ArrowsShot(); });
    t.state("currentArrow", [](const Arbalet& a) { return platform::Ref<Arrow>(a.currentArrow()); });
    t.state("lastInput", &Arbalet::lastInput);
    t.state("tutorialRoutine", &Arbalet::tutorialRoutine);
    t.state("initRot", &Arbalet::initRot);
    t.state("initHandScale", &Arbalet::initHandScale);
    t.state("AimTween", &Arbalet::AimTween);
    t.state("HandTween", &Arbalet::HandTween);
    t.op("StartGame", &Arbalet::StartGame);
    t.op("ResetArbalet", &Arbalet::ResetArbalet);
    t.op("RespawnArrow", &Arbalet::RespawnArrow);
    t.op("RespawnArbalet", &Arbalet::RespawnArbalet);
});

}  // namespace game
