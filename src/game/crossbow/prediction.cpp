/*
 * Draws the aim preview as a row of evenly spaced dots that drift along a curve, and shapes that
 * curve. Each frame DrawPredict removes the old dots and, while the game is active and the
 * crossbow can shoot, places new ones from startOffset onward. setPoints moves the object to the
 * crossbow's pivot and writes the four control points, which Arrow::Shoot later copies for the
 * flight.
 */
#include "game/crossbow/prediction.h"

#include <cmath>

#include "game/crossbow/arbalet.h"
#include "game/session/game_manager.h"
#include "platform/time.h"

namespace game {

void Prediction::onUpdate() {
    DrawPredict();
}

void Prediction::DrawPredict() {
    // Rebuilt from scratch every frame, so a dot never lingers after the crossbow disarms.
    for (const auto& dot : points)
        if (platform::SceneObject* o = dot.get()) o->scene().destroy(o);
    points.clear();  // keeps its memory for the next frame's dots

    GameManager* gm = GameManager::Instance.get();
    Arbalet* crossbow = arbalet.get();
    platform::BezierPath* path = predictedPath.get();
    // Leaving after the clearing above is what hides the preview; startOffset also stands still
    // until the crossbow is armed again.
    if (!gm || !gm->gameActive || !crossbow || !crossbow->canShoot() || !path) return;
    // Rounded up, and the loop runs to count inclusive: a length of 10 with spacing 3 gives 4, so
    // five dots at 0, 3, 6, 9 and 12 plus startOffset. Passing the current step back in leaves the
    // sampling step unchanged.
    const int count =
        static_cast<int>(std::ceil(sampledPath(m_sampled.step())->length() / distanceBetweenSphere));

    platform::SceneObject* tmpl = sphereTemplate.get();
    if (tmpl) {
        float d = startOffset;
        std::size_t place = 0;
        for (int i = 0; i <= count; ++i) {
            points.emplace_back(scene()->instantiate(*tmpl, path->pointAtDistance(d, place),
                                                     platform::Quaternion::identity(), preditcParent.get()));
            d += distanceBetweenSphere;
        }
    }
    // Wrapping at one spacing hides the jump, as each dot lands where its neighbour was: with
    // spacing 0.5, an offset of 0.45 moved by 0.1 becomes 0.05.
    startOffset = std::fmod(startOffset + MoveSpeed * platform::Time::deltaTime(), distanceBetweenSphere);
}

SampledPath* Prediction::sampledPath(float step) {
    platform::BezierPath* path = predictedPath.get();
    if (!path) return nullptr;
    // Callers share this one sampled copy, so a call with another step changes what earlier
    // returned pointers show.
    m_sampled.follow(*path, step);
    return &m_sampled;
}

void Prediction::setPoints() {
    if (Arbalet* crossbow = arbalet.get())
        if (platform::SceneObject* pivot = crossbow->arrowPivot.get())
            transform()->setPosition(pivot->transform().position());
    platform::BezierPath* path = predictedPath.get();
    if (!path) return;
    path->setControlPoint(0, startPointOffset);
    // Both inner points are given relative to their own end: a final offset of (0, 0, 10) with a
    // control of (0, 1, -3) gives (0, 1, 7).
    path->setControlPoint(1, startPointOffset + startPointControlPoint);
    path->setControlPoint(2, finalPointOffset + endPointControlPoint);
    path->setControlPoint(3, finalPointOffset);
}

HF_REGISTER_COMPONENT(Prediction, [](auto& t) {
    t.field("predictedPath", &Prediction::predictedPath).required();
    t.field("arbalet", &Prediction::arbalet).required();
    t.field("startPointOffset", &Prediction::startPointOffset);
    t.field("finalPointOffset", &Prediction::finalPointOffset);
    t.field("startPointControlPoint", &Prediction::startPointControlPoint);
    t.field("endPointControlPoint", &Prediction::endPointControlPoint);
    t.field("MoveSpeed", &Prediction::MoveSpeed);
    t.field("sphereTemplate", &Prediction::sphereTemplate);
    t.field("preditcParent", &Prediction::preditcParent);
    t.field("distanceBetweenSphere", &Prediction::distanceBetweenSphere);
    t.state("points", &Prediction::points);
    t.state("startOffset", &Prediction::startOffset);
    t.op("DrawPredict", &Prediction::DrawPredict);
    t.op("setPoints", &Prediction::setPoints);
    // The spacing divides the path length and is the modulus of startOffset, so zero would break
    // both the dot count and the drift.
    t.invariant("distanceBetweenSphere", "must be positive",
                [](const Prediction& p) { return p.distanceBetweenSphere > 0; });
});

}  // namespace game
