// The physics tests' fixture: a runtime with helpers that build colliders and bodies, and a probe
// component that records the contacts its object hears of.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/world.h"
#include "engine/scene/runtime.h"
#include "platform/physics.h"

namespace physics_fixture {

using namespace platform;

// Builds small physics scenes for tests and gathers the contacts they produce. The helpers add
// colliders, bodies and probes to objects in the fixture's scene, and running frames lets contacts
// reach the probes. A probe keeps its own lists and also appends to one journal shared by all
// probes, which shows the order of contacts across objects. That journal is a static that outlives
// each test, so SetUp empties it.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
}

// Records every contact its object hears of, and can react to triggers.
class ContactProbe : public ComponentOf<ContactProbe> {
  public:
    static constexpr std::string_view TypeName = "ContactProbe";
    // One entry per enter call, repeats included, so the size counts enters; the pointers are not
    // owned.
    std::vector<Collider*> triggers;
    std::vector<Collision> collisions;
    std::function<void(Collider&)> react;

    void onTriggerEnter(Collider& other) override {
        triggers.push_back(&other);
        // "<" marks a trigger and "#" a collision, with the hearer first: "flier<stuck".
        journal().push_back(gameObject()->name() + "<" + other.gameObject()->name());
        // Runs after both records are made, so the reaction already finds this contact in them;
        // unset means no reaction.
        if (react) react(other);
    }
    void onCollisionEnter(const Collision& c) override {
        collisions.push_back(c);
        journal().push_back(gameObject()->name() + "#" + c.collider->gameObject()->name());
    }
};

class PhysicsTest : public ::testing::Test {
  protected:
    void SetUp() override { journal().clear(); }

    SceneObject* object(const std::string& name, Vector3 pos, SceneObject* parent = nullptr) {
        SceneObject* o = scene.createObject(name, parent);
        o->transform().setPosition(pos);
        return o;
    }
    BoxCollider* box(SceneObject* o, Vector3 size, bool trigger = false) {
        auto* c = o->addComponent<BoxCollider>();
        c->setSize(size);
        c->setIsTrigger(trigger);
        return c;
    }
    SphereCollider* sphere(SceneObject* o, float radius, bool trigger = false) {
        auto* c = o->addComponent<SphereCollider>();
        c->setRadius(radius);
        c->setIsTrigger(trigger);
        return c;
    }
    Rigidbody* body(SceneObject* o, bool kinematic, bool gravity = false) {
        auto* b = o->addComponent<Rigidbody>();
        b->setKinematic(kinematic);
        b->setUseGravity(gravity);
        return b;
    }
    ContactProbe* probe(SceneObject* o) { return o->addComponent<ContactProbe>(); }
    // A kinematic trigger ball that reports what it touches.
    SceneObject* triggerBall(const std::string& name, Vector3 pos, float radius = 0.25f) {
        SceneObject* o = object(name, pos);
        sphere(o, radius, true);
        // Kinematic and without gravity, so the ball stays put until a test moves it.
        body(o, true);
        probe(o);
        return o;
    }
    void frames(int n) { rt.runFrames(n); }
    engine::PhysicsWorld& world() { return engine::PhysicsWorld::of(scene); }

    // Declared before `scene`, whose initialiser calls into it.
    engine::Runtime rt;
    Scene& scene = rt.scene();
};

}  // namespace physics_fixture
