// Registrations of the engine's physics components.
#include <string>
#include <vector>

#include "platform/physics.h"
#include "platform/registry.h"

namespace platform {

namespace {

// Rigid-body constraints are flags; data lists them by name.
const std::pair<const char*, RigidbodyConstraints> ConstraintNames[] = {
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
};

// Walks the table rather than the body's flags, so the names come out in table order whatever
// order they were set in, and only the six single-axis names are ever written. A body with none of
// these flags gives an empty list.
std::vector<std::string> constraintNames(const Rigidbody& body) {
    std::vector<std::string> out;
    for (const auto& [name, flag] : ConstraintNames)
        if (hasConstraint(body.constraints(), flag)) out.emplace_back(name);
    return out;
}

// Replaces the body's constraints as a whole instead of adding to them: an empty list clears them
// all, and a name listed twice changes nothing, since flags are joined by OR.
bool setConstraintNames(Rigidbody& body, const std::vector<std::string>& names) {
    RigidbodyConstraints set = RigidbodyConstraints::None;
    for (const std::string& n : names) {
        // Reset for each name, so one good name cannot cover for a bad one after it.
        bool known = false;
        for (const auto& [name, flag] : ConstraintNames)
            if (n == name) {
                set = set | flag;
                known = true;
            }
        // The group names are accepted here but are not in the table, so reading never yields
        // them. The comma keeps both assignments under the `if`.
        if (n == "FreezePosition") set = set | RigidbodyConstraints::FreezePosition, known = true;
        if (n == "FreezeRotation") set = set | RigidbodyConstraints::FreezeRotation, known = true;
        if (n == "FreezeAll") set = set | RigidbodyConstraints::FreezeAll, known = true;
        // Flags gathered so far live only in `set`: for {"FreezePositionY", "Sideways"} the first
        // name is matched, the second returns false, and the body keeps its old constraints.
        if (!known) return false;
    }
    body.setConstraints(set);
    return true;
}

}  // namespace

HF_REGISTER_BASE(Collider,
                 [](auto& t) { t.property("isTrigger", &Collider::isTrigger, &Collider::setIsTrigger); });

// `isTrigger` is not listed here because it is registered on the Collider base, which must be
// named for each shape.
HF_REGISTER_COMPONENT(BoxCollider, [](auto& t) {
    t.base(tag<Collider>);
    t.property("center", &BoxCollider::center, &BoxCollider::setCenter);
    t.property("size", &BoxCollider::size, &BoxCollider::setSize);
    // Zero is allowed on each axis; a NaN component fails, as its comparison is false.
    t.invariant("size", "must not be negative",
                [](const BoxCollider& c) { return c.size().x >= 0 && c.size().y >= 0 && c.size().z >= 0; });
});

HF_REGISTER_COMPONENT(SphereCollider, [](auto& t) {
    t.base(tag<Collider>);
    t.property("center", &SphereCollider::center, &SphereCollider::setCenter);
    t.property("radius", &SphereCollider::radius, &SphereCollider::setRadius);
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
    // Free functions stand in for member accessors, turning flags into names and back; the
    // setter's bool reports an unknown name.
    t.property("constraints", &constraintNames, &setConstraintNames);
    // Registered with a getter alone, unlike the properties above, so this entry offers no way to
    // set it.
    t.state("velocity", [](const Rigidbody& b) { return b.velocity(); });
});

}  // namespace platform

// Named by the engine's link options (src/engine/CMakeLists.txt), so a program that links the engine
// as a static library keeps this file and its registrations.
extern "C" void holdfast_keep_physics_registrations() {}
