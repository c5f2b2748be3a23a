// Physics cost of a late level: a wall holding 1,000 stuck arrows (kinematic triggers), the climber moving
// on it and 5 arrows in flight, all moved every frame. Goals: a step <= 100 us, a sphere overlap over the
// stuck arrows (the climber's next-hold search) <= 20 us, medians of --benchmark_repetitions=5.
// The argument is the number of colliders per arrow: 1 (a trigger capsule) or 2 (plus the tagged shaft
// collider on a child, as the arrow templates have it).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/world.h"
#include "engine/scene/runtime.h"
#include "platform/physics.h"

using namespace platform;

namespace {

constexpr int StuckArrows = 1000;
constexpr int FlyingArrows = 5;
constexpr int StuckLayer = 12;
constexpr float Step = 1.0f / 60.0f;

// An arrow: a body with a trigger capsule along its flight axis and, optionally, a tagged shaft collider on a
// child.
SceneObject* makeArrow(Scene& scene, Vector3 pos, bool kinematic, bool shaft) {
    SceneObject* arrow = scene.createObject("arrow");
    arrow->transform().setPosition(pos);
    auto* rb = arrow->addComponent<Rigidbody>();
    rb->setKinematic(kinematic);
    rb->setUseGravity(false);
    auto* tip = arrow->addComponent<CapsuleCollider>();
    tip->setDirection(CapsuleCollider::ZAxis);
    tip->setRadius(0.05f);
    tip->setHeight(0.6f);
    tip->setIsTrigger(true);
    if (!shaft) return arrow;
    SceneObject* child = scene.createObject("shaft", arrow);
    child->transform().setLocalPosition({0, 0, -0.3f});
    child->setTag("Arrow");
    auto* box = child->addComponent<BoxCollider>();
    box->setSize({0.06f, 0.06f, 0.6f});
    box->setIsTrigger(true);
    return arrow;
}

struct Level {
    engine::Runtime rt;
    Scene& scene = rt.scene();
    Rigidbody* climber = nullptr;
    std::vector<Rigidbody*> flying;
    int frame = 0;

    explicit Level(int collidersPerArrow) {
        const bool shafts = collidersPerArrow > 1;
        SceneObject* wall = scene.createObject("wall");
        wall->transform().setPosition({0, 50, 1});
        wall->setTag("Wall");
        wall->addComponent<BoxCollider>()->setSize({30, 110, 1});
        // Stuck arrows: spread over the wall, tips in it, moved to their own layer as landed arrows are.
        for (int i = 0; i < StuckArrows; ++i) {
            const float x = float(i % 25) - 12.0f + 0.3f * float(i % 7);
            const float y = 1.0f + float(i / 25) * 2.5f;
            SceneObject* a = makeArrow(scene, {x, y, 0.45f}, true, shafts);
            a->setLayer(StuckLayer);
            for (SceneObject* c : a->children()) c->setLayer(StuckLayer);
        }
        // The climber: a kinematic body with a solid capsule and two trigger hands.
        SceneObject* body = scene.createObject("climber");
        body->transform().setPosition({0, 2, -0.4f});
        climber = body->addComponent<Rigidbody>();
        climber->setKinematic(true);
        climber->setUseGravity(false);
        body->addComponent<CapsuleCollider>()->setRadius(0.3f);
        for (float side : {-0.4f, 0.4f}) {
            SceneObject* hand = scene.createObject("hand", body);
            hand->transform().setLocalPosition({side, 0.9f, 0});
            auto* h = hand->addComponent<SphereCollider>();
            h->setRadius(0.15f);
            h->setIsTrigger(true);
        }
        for (int i = 0; i < FlyingArrows; ++i)
            flying.push_back(
                makeArrow(scene, {float(i) * 3 - 6, 10, -8}, false, shafts)->getComponent<Rigidbody>());
        for (int i = 0; i < 60; ++i) step();  // settle: everything built, stuck arrows asleep and parked
    }

    // What the game does every frame: the climber climbs, the flying arrows follow their paths.
    void moveThings() {
        ++frame;
        const float t = float(frame) * Step;
        climber->movePosition({std::sin(t) * 8, 2 + std::fmod(t * 3, 90.0f), -0.4f});
        for (int i = 0; i < FlyingArrows; ++i) {
            const float d = std::fmod(t * 20 + float(i), 7.0f);  // stays short of the wall
            flying[i]->movePosition({float(i) * 3 - 6, 10 + d, -8 + d});
        }
    }
    void step() {
        moveThings();
        engine::PhysicsWorld::of(scene).step(Step);
    }
};

void BM_PhysicsStepStuckArrows(benchmark::State& state) {
    Level level(int(state.range(0)));
    for (auto _ : state) level.step();
    const auto s = engine::PhysicsWorld::of(level.scene).stats();
    state.counters["colliders"] = s.colliders;
    state.counters["awake"] = s.awakeObjects;
    state.counters["touching"] = s.touchingPairs;
    state.counters["parked"] = s.parked;
}
BENCHMARK(BM_PhysicsStepStuckArrows)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_OverlapSphereOverStuckArrows(benchmark::State& state) {
    Level level(int(state.range(0)));
    const Vector3 hands = level.climber->position() + Vector3{0, 0.9f, 0};
    std::size_t found = 0;
    for (auto _ : state) {
        // The climber's next-hold search: every collider within a radius far beyond the wall.
        const std::vector<Collider*> hits = Physics::overlapSphere(hands, 300.0f);
        found = hits.size();
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["found"] = double(found);
}
BENCHMARK(BM_OverlapSphereOverStuckArrows)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_RaycastIntoTheWall(benchmark::State& state) {
    Level level(int(state.range(0)));
    RaycastHit hit;
    int i = 0;
    for (auto _ : state) {
        const Vector3 from{float(i % 20) - 10.0f, float(i % 97), -10.0f};
        benchmark::DoNotOptimize(Physics::raycast(from, Vector3::forward(), hit, Physics::Infinity, 1));
        ++i;
    }
}
BENCHMARK(BM_RaycastIntoTheWall)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
