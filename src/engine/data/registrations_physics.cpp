// Registrations of the engine's physics, path, particle and renderer components.
#include <string>
#include <vector>

#include "engine/data/loader.h"
#include "platform/bezier_path.h"
#include "platform/materials.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/registry.h"

namespace platform {

namespace {

// Rigid-body constraints are flags; data lists them by name.
const std::pair<const char*, RigidbodyConstraints> kConstraintNames[] = {
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
};

// Tests each flag of the table against the body, so the names come out in table order whatever
// order the data used. The group names that setConstraintNames also takes are not in the table and
// never appear here. A body without constraints gives an empty list.
std::vector<std::string> constraintNames(const Rigidbody& body) {
    std::vector<std::string> out;
    for (const auto& [name, flag] : kConstraintNames)
        if (hasConstraint(body.constraints(), flag)) out.emplace_back(name);
    return out;
}

// Gathers the flags in a local set and hands them to the body only once every name is known, so
// one bad name returns false and leaves the body as it was. The names replace the earlier
// constraints instead of adding to them: an empty list clears them, and a repeated name has no
// further effect.
bool setConstraintNames(Rigidbody& body, const std::vector<std::string>& names) {
    RigidbodyConstraints set = RigidbodyConstraints::None;
    for (const std::string& n : names) {
        bool known = false;
        for (const auto& [name, flag] : kConstraintNames)
            if (n == name) {
                set = set | flag;
                known = true;
            }
        // Group names stand for several flags at once, so they are matched apart from the table.
        // The comma keeps both assignments under the if.
        if (n == "FreezePosition") set = set | RigidbodyConstraints::FreezePosition, known = true;
        if (n == "FreezeRotation") set = set | RigidbodyConstraints::FreezeRotation, known = true;
        if (n == "FreezeAll") set = set | RigidbodyConstraints::FreezeAll, known = true;
        if (!known) return false;
    }
    body.setConstraints(set);
    return true;
}

}  // namespace

// Data picks a mesh kind by one of these strings and the match is exact, so "box" does not find
// "Box".
HF_REGISTER_ENUM(MeshKind, "Box", "Sphere", "Capsule", "Cylinder", "Cone", "Quad", "Plane");

// Registered as a base so that the concrete colliders below can name it and take over isTrigger
// without listing it again.
HF_REGISTER_BASE(Collider,
                 [](auto& t) { t.property("isTrigger", &Collider::isTrigger, &Collider::setIsTrigger); });

HF_REGISTER_COMPONENT(BoxCollider, [](auto& t) {
    t.base(tag<Collider>);
    t.property("center", &BoxCollider::center, &BoxCollider::setCenter);
    t.property("size", &BoxCollider::size, &BoxCollider::setSize);
    // Zero is allowed, so a flat box of size (1, 0, 1) passes, while a single negative axis is
    // enough to fail. The first argument names the field that the error is reported under.
    t.invariant("size", "must not be negative",
                [](const BoxCollider& c) { return c.size().x >= 0 && c.size().y >= 0 && c.size().z >= 0; });
});

HF_REGISTER_COMPONENT(SphereCollider, [](auto& t) {
    t.base(tag<Collider>);
    t.property("center", &SphereCollider::center, &SphereCollider::setCenter);
    t.property("radius", &SphereCollider::radius, &SphereCollider::setRadius);
    // Runs on the component after its fields are read, so it sees the radius the collider really
    // holds and not the number in the data.
    t.invariant("radius", "must not be negative", [](const SphereCollider& c) { return c.radius() >= 0; });
});

HF_REGISTER_COMPONENT(CapsuleCollider, [](auto& t) {
    t.base(tag<Collider>);
    t.property("center", &CapsuleCollider::center, &CapsuleCollider::setCenter);
    t.property("radius", &CapsuleCollider::radius, &CapsuleCollider::setRadius);
    t.property("height", &CapsuleCollider::height, &CapsuleCollider::setHeight);
    t.property("direction", &CapsuleCollider::direction, &CapsuleCollider::setDirection);
    t.invariant("radius", "must not be negative", [](const CapsuleCollider& c) { return c.radius() >= 0; });
});

HF_REGISTER_COMPONENT(Rigidbody, [](auto& t) {
    t.property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::setKinematic);
    t.property("useGravity", &Rigidbody::useGravity, &Rigidbody::setUseGravity);
    t.property("drag", &Rigidbody::drag, &Rigidbody::setDrag);
    t.property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::setAngularDrag);
    t.property("mass", &Rigidbody::mass, &Rigidbody::setMass);
    // The body keeps flags but data holds a list of strings, so this property goes through the two
    // free functions above instead of member accessors. The bool that the setter returns is how it
    // refuses a list with an unknown name.
    t.property("constraints", &constraintNames, &setConstraintNames);
    // Velocity is state: it shows in the dump, and data that tries to set it gets an error.
    t.state("velocity", [](const Rigidbody& b) { return b.velocity(); });
});

HF_REGISTER_COMPONENT(BezierPath, [](auto& t) {
    t.property("points", &BezierPath::controlPoints, &BezierPath::setControlPoints);
    t.property("normalsAngle", &BezierPath::normalsAngle, &BezierPath::setNormalsAngle);
    // Neighbouring segments share an end point, so n segments need 1 + 3n points. 4 and 7 pass, 5
    // fails because (5 - 1) % 3 is 1, and a lone point fails the lower bound although its
    // remainder is 0.
    t.invariant("points", "must hold 1 + 3 per segment control points",
                [](const BezierPath& p) { return p.pointCount() >= 4 && (p.pointCount() - 1) % 3 == 0; });
});

HF_REGISTER_COMPONENT(ParticleSystem, [](auto& t) {
    t.property("duration", &ParticleSystem::duration, &ParticleSystem::setDuration);
    t.property("loop", &ParticleSystem::loop, &ParticleSystem::setLoop);
    t.property("playOnAwake", &ParticleSystem::playOnAwake, &ParticleSystem::setPlayOnAwake);
    t.property("emissionRateOverTime", &ParticleSystem::emissionRateOverTime,
               &ParticleSystem::setEmissionRateOverTime);
    t.state("playing", [](const ParticleSystem& p) { return p.isPlaying(); });
    t.state("playCount", [](const ParticleSystem& p) { return p.playCount(); });
    t.op("Play", &ParticleSystem::play);
    t.op("Stop", &ParticleSystem::stop);
});

HF_REGISTER_COMPONENT(Tracer, [](auto& t) {
    // These are plain members, so no setter stands between the data and the Tracer. Rules on their
    // values have to be given as invariants, as is done below for life and length.
    t.field("speed", &Tracer::speed);
    t.field("gravity", &Tracer::gravity);
    t.field("life", &Tracer::life);
    t.field("length", &Tracer::length);
    t.field("width", &Tracer::width);
    t.field("color", &Tracer::color);
    t.state("flying", [](const Tracer& r) { return r.isFlying(); });
    t.state("launchCount", [](const Tracer& r) { return r.launchCount(); });
    // The two limits differ at zero: a life of 0 fails, a length of 0 passes.
    t.invariant("life", "must be positive", [](const Tracer& r) { return r.life > 0; });
    t.invariant("length", "must not be negative", [](const Tracer& r) { return r.length >= 0; });
});

HF_REGISTER_COMPONENT(MeshRenderer, [](auto& t) {
    t.property("mesh", &MeshRenderer::mesh, &MeshRenderer::setMesh);
    t.property("material", &MeshRenderer::sharedMaterial, &MeshRenderer::setSharedMaterial);
    t.field("outline", &MeshRenderer::outline);
    t.field("outlineScale", &MeshRenderer::outlineScale);
    t.field("outlineOffset", &MeshRenderer::outlineOffset);
    // What the renderer draws with right now (its own copy once it has one), so recolouring and
    // scrolling show in the dump.
    t.state("ownMaterial", [](const MeshRenderer& r) { return r.hasOwnMaterial(); });
    // The renderer may have no material, so this reader and the two after it test the pointer
    // first and fall back to a fixed value, here a default-built Color.
    t.state("color",
            [](const MeshRenderer& r) { return r.sharedMaterial() ? r.sharedMaterial()->color() : Color{}; });
    t.state("mainTextureOffset", [](const MeshRenderer& r) {
        return r.sharedMaterial() ? r.sharedMaterial()->mainTextureOffset() : Vector2{0, 0};
    });
    // The fallback scale is one on both axes, not zero, because a scale multiplies: one leaves the
    // texture as it is.
    t.state("mainTextureScale", [](const MeshRenderer& r) {
        return r.sharedMaterial() ? r.sharedMaterial()->mainTextureScale() : Vector2{1, 1};
    });
});

}  // namespace platform

namespace engine {
// Referenced by the registry so the static library keeps this file and its registrations.
void linkBuiltinPhysicsRegistrations() {}
}  // namespace engine
