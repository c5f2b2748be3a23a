/*
 * Flies an arrow along its private copy of the crossbow's preview curve and settles what its first
 * contact does. Shoot makes the copy, starts the lifetime countdown and the growth tweens, and
 * announces the shot; from then on onUpdate advances dist and places the arrow at that distance.
 * onTriggerEnter listens only while a path exists and hasLanded is false. Splashable, metal, wall,
 * ground and player objects end the flight by dropping the path and stopping the countdown; other
 * contacts are ignored. A wall hit also leaves a crack and offers the arrow to the climber.
 */
#include "game/crossbow/arrow.h"

#include "game/climber/character.h"
#include "game/common/haptic_pulse.h"
#include "game/common/scene_object_extensions.h"
#include "game/common/splashable.h"
#include "game/crossbow/arrow_length_scaler.h"
#include "game/crossbow/prediction.h"
#include "game/hazards/surface_snapper.h"
#include "game/session/constants.h"
#include "game/session/game_manager.h"
#include "platform/random.h"
#include "platform/time.h"
#include "platform/tween.h"

namespace game {

namespace {

// Uniform pick; null for an empty list (no random number is drawn then).
template <class T>
const T* pickOne(const std::vector<T>& items) {
    if (items.empty()) return nullptr;
    // The index relies on rangeInt leaving out its upper bound: three items must give 0, 1 or 2.
    // The result points into the list, so it holds only while the list is unchanged.
    return &items[static_cast<std::size_t>(platform::Random::rangeInt(0, static_cast<int>(items.size())))];
}

}  // namespace

// Without a preview curve no path is made: the arrow still leaves the crossbow and grows, but with
// no path it neither advances nor reacts to contacts, and Lifetime removes it.
void Arrow::Shoot() {
    GameManager* gm = GameManager::Instance.get();
    platform::BezierPath* preview = gm && gm->prediction ? gm->prediction->predictedPath.get() : nullptr;
    platform::SceneObject& self = *gameObject();

    const std::string name = self.name() + " Path";
    self.setName(name);
    if (preview) {
        // A frozen copy: aiming after the shot must not bend this flight.
        path = platform::BezierPath::create(*scene(), name);
        platform::Transform& pathTransform = *path->transform();
        const platform::Transform& from = *preview->transform();
        pathTransform.setPositionAndRotation(from.position(), from.rotation());
        pathTransform.setParent(gm->pathsParent.get(), true);
        // The normals angle goes along with the points because rotationAtDistance may turn the
        // arrow by it during flight.
        path->setNormalsAngle(preview->normalsAngle());
        for (std::size_t i = 0; i < 4; ++i) path->setControlPoint(i, preview->controlPoint(i));
        // onUpdate switches itself off while there is no path, so an arrow that waited on the
        // crossbow would stay put without this.
        setNeedsUpdate(true);
    }

    self.transform().setParent(gm ? gm->arrowParent.get() : nullptr, true);
    if (rb) rb->setKinematic(false);
    startRoutine(Lifetime());

    platform::Tween::scale(self, self.transform().localScale() * ScaleMultiplier, scaleDuration);
    if (ArrowLengthScaler* scaler = arrowScaler.get()) {
        const platform::Vector3 s = scaler->scale();
        // The tween can outlive the scaler, so both callbacks hold a Ref and check it instead of
        // keeping the raw pointer.
        platform::Ref<ArrowLengthScaler> ref = scaler;
        platform::Tween::to([ref] { return ref ? ref->scale() : platform::Vector3::one(); },
                            [ref](platform::Vector3 v) {
                                if (ref) ref->setScale(v);
                            },
                            {s.x, s.y, s.z * LengthMultiplier}, scaleDuration, scaler);
    }
    // Fired last, so listeners find the arrow already detached, with its path and countdown in
    // place.
    shot.invoke();
}

// Landing stops this routine through stopAllRoutines, so the timeout only takes arrows that hit
// nothing that ends a flight.
platform::Routine Arrow::Lifetime() {
    co_await platform::WaitSeconds{lifetime};
    if (platform::SceneObject* self = gameObject()) self->scene().destroy(self);
}

void Arrow::onUpdate() {
    platform::BezierPath* flight = path.get();
    if (!flight) {
        setNeedsUpdate(false);  // until the next shot gives it a path (a path once gone never returns)
        return;
    }
    // Frame time scales the step: at speed 30 a frame of 0.02 s adds 0.6 units to the distance.
    const float d = dist + platform::Time::deltaTime() * static_cast<float>(speed);
    if (platform::Rigidbody* body = rb.get()) {
        body->movePosition(flight->pointAtDistance(d));
        if (setRotation) body->moveRotation(flight->rotationAtDistance(d));
    } else {
        transform()->setPosition(flight->pointAtDistance(d));
        if (setRotation) transform()->setRotation(flight->rotationAtDistance(d));
    }
    dist = d;
}

// Ends the flight by destroying the path's whole object, not just the component. Calling it again
// is harmless, since the reset Ref yields null.
void Arrow::dropPath() {
    if (platform::BezierPath* p = path.get()) scene()->destroy(p->gameObject());
    path.reset();
}

void Arrow::onTriggerEnter(platform::Collider& other) {
    // The path test also keeps an arrow still loaded on the crossbow from reacting to what it
    // touches.
    if (hasLanded || !path) return;
    platform::SceneObject& touched = *other.gameObject();

    // There is no return after a splash, so the tag checks below still run for the same object.
    if (ISplashable* splash = splashableOn(touched); splash && !hasLanded && path) {
        splash->MakeSplash(other.closestPointOnBounds(transform()->position()));
        dropPath();
        hasLanded = true;
        stopAllRoutines();
        hapticPulse(1);
    }

    if (touched.compareTag(Constants::MetalTag)) {
        // Bounces off and falls away; never a hold.
        dropPath();
        hasLanded = true;
        if (platform::Rigidbody* body = rb.get()) {
            // From here physics moves the arrow: gravity pulls it, no axis is locked, and with the
            // trigger flag off below it collides as a solid body.
            body->setKinematic(false);
            body->setUseGravity(true);
            body->setConstraints(platform::RigidbodyConstraints::None);
        }
        if (coll) coll->setIsTrigger(false);
        SetLayerRecursively(gameObject(), Constants::IgnorePlayerLayer);
        // Landed but never a hold: the climber's search must not pick it while it tumbles past.
        SetTagRecursively(gameObject(), std::string(Constants::UntaggedTag));
        stopAllRoutines();
        hapticPulse(1);
        // Set before the signal, because listeners read it to learn which metal was hit.
        glancedOff = &touched;
        glanced.invoke();
        return;
    }

    const bool wall = touched.compareTag(Constants::WallTag);
    const bool player = touched.compareTag(Constants::PlayerTag);
    if (wall || player || touched.compareTag(Constants::GroundTag)) {
        dropPath();
        // A kinematic body is no longer moved by forces, so the arrow stays stuck where it
        // touched.
        if (rb) rb->setKinematic(true);
        hasLanded = true;
        stopAllRoutines();
        hapticPulse(1);
    }

    if (wall) {
        CreateCrack();
        // Both checks are needed: fx is null for an empty list, and a list entry may itself be an
        // empty Ref.
        if (const auto* fx = pickOne(particles); fx && *fx) (*fx)->play();
        SetLayerRecursively(gameObject(), Constants::IgnorePlayerLayer);
        // The climber decides whether this becomes its next hold.
        if (GameManager* gm = GameManager::Instance.get())
            if (Character* climber = gm->character.get()) climber->ShotLanded(*this);
    }

    // Keeps the world pose while parenting, so the arrow stays where it struck and then moves with
    // the player's object.
    if (player) transform()->setParent(&touched, true);
}

void Arrow::CreateCrack() {
    const platform::Vector3 p = transform()->position();
    platform::RaycastHit hit;
    // The ray starts 10 units back along z, so it meets the wall's face even when the arrow has
    // already sunk into it.
    if (!platform::Physics::raycast({p.x, p.y, p.z - 10.0f}, platform::Vector3::forward(), hit,
                                    platform::Physics::Infinity, layersToCrack))
        return;
    // Stepped along the arrow's own axis but measured as the gap in z: exact only for a straight shot.
    const platform::Vector3 f = transform()->forward().normalized();
    // The 0.05 leaves the mark just in front of the face. For a straight arrow at z 5.2 and a face
    // at 5.0 the step is -0.25, which puts the crack at z 4.95.
    const platform::Vector3 c = p + f * (hit.point.z - 0.05f - p.z);
    const platform::TemplateRef* tmpl = pickOne(crackTemplates);
    if (!tmpl || !tmpl->get()) return;
    GameManager* gm = GameManager::Instance.get();
    platform::SceneObject* crack = scene()->instantiate(*tmpl->get(), c, platform::Quaternion::identity(),
                                                        gm ? gm->crackParent.get() : nullptr);
    // Cracks carry a snapper, but whether to snap them onto the wall's face is left open: nothing calls it.
    [[maybe_unused]] SurfaceSnapper* snapper = crack->getComponent<SurfaceSnapper>();
}

platform::Vector3 Arrow::holdPoint(float depth) const {
    return holdPointOf(transform()->position(), transform()->forward(), depth);
}

platform::Vector3 Arrow::holdPointOf(platform::Vector3 position, platform::Vector3 forward, float depth) {
    // An arrow at z 5 pointing along (0.6, 0, 0.8) with depth 4 moves by -1 along its axis, ending
    // 0.6 lower in x and at z 4.2.
    return position + forward.normalized() * (depth - position.z);
}

HF_REGISTER_COMPONENT(Arrow, [](auto& t) {
    t.field("speed", &Arrow::speed);
    t.field("lifetime", &Arrow::lifetime);
    t.field("rb", &Arrow::rb);
    t.field("coll", &Arrow::coll);
    t.field("arrowScaler", &Arrow::arrowScaler);
    t.field("setRotation", &Arrow::setRotation);
    t.field("ScaleMultiplier", &Arrow::ScaleMultiplier);
    t.field("LengthMultiplier", &Arrow::LengthMultiplier);
    t.field("scaleDuration", &Arrow::scaleDuration);
    t.field("crackTemplates", &Arrow::crackTemplates);
    t.field("particles", &Arrow::particles);
    t.field("layersToCrack", &Arrow::layersToCrack);
    t.state("path", &Arrow::path);
    t.state("dist", &Arrow::dist);
    t.state("hasLanded", &Arrow::hasLanded);
    t.op("Shoot", &Arrow::Shoot);
    t.op("CreateCrack", &Arrow::CreateCrack);
});

}  // namespace game
