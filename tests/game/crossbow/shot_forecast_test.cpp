// The shot forecast along the aim's sampled path: it casts only the steps that come near a collider it
// could meet, and answers exactly as casting every step of the path does, for aims that hit the wall,
// graze its edge, glance off a plate, sink into the ground, pass through a collider without a rule or
// miss; the sampling is shared and kept until the path moves.
#include <cstring>
#include <optional>

#include "game/crossbow/crossbow_fixture.h"
#include "game/crossbow/shot_forecast.h"

namespace testgame {
namespace {

bool sameBits(Vector3 a, Vector3 b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The forecast's walk without any culling: every step cast, every step's girth looked at.
struct Reference {
    std::optional<RaycastHit> hit;
    bool tagged = false;
};

bool reacts(SceneObject& o) {
    return o.compareTag(Constants::MetalTag) || o.compareTag(Constants::WallTag) ||
           o.compareTag(Constants::GroundTag);
}

Reference castEveryStep(const BezierPath& path, const ShotForecastSettings& s) {
    const float length = path.length();
    Vector3 from = path.pointAtDistance(0);
    for (float d = 0; d < length; d += s.step) {
        const Vector3 to = path.pointAtDistance(std::min(d + s.step, length));
        const Vector3 delta = to - from;
        const float span = delta.magnitude();
        if (span > 1e-5f) {
            const Vector3 dir = delta / span;
            float travelled = 0;
            for (int tries = 0; tries < 8 && travelled < span; ++tries) {
                RaycastHit hit;
                if (!Physics::raycast(from + dir * travelled, dir, hit, span - travelled, s.layerMask)) break;
                if (reacts(*hit.collider->gameObject())) return {hit, true};
                travelled = travelled + hit.distance + 1e-3f;
            }
            if (!(to.z < s.grazeFromZ))
                for (Collider* c : Physics::overlapSphere(to, s.arrowRadius, s.layerMask))
                    if (reacts(*c->gameObject())) {
                        RaycastHit graze;
                        graze.point = c->closestPointOnBounds(to);
                        graze.normal = -Vector3::forward();
                        graze.collider = c;
                        return {graze, true};
                    }
        }
        from = to;
    }
    return {};
}

class ShotForecastTest : public CrossbowFixture {
  protected:
    SceneObject* box(const char* name, std::string_view tag, Vector3 at, Vector3 size) {
        SceneObject* o = scene.createObject(name);
        if (!tag.empty()) o->setTag(std::string(tag));
        o->setLayer(Constants::Walllayer);
        o->transform().setPosition(at);
        o->addComponent<BoxCollider>()->setSize(size);
        return o;
    }
};

TEST_F(ShotForecastTest, CullingAnswersAsCastingEveryStep) {
    buildRig();  // the wall's face at z = 8, 20 wide and high around (0, 5)
    box("Plate", Constants::MetalTag, {2, 4, 7.9f}, {1.5f, 1.5f, 0.2f});
    box("Ground", Constants::GroundTag, {0, -0.5f, 5}, {40, 1, 40});
    box("Finish", "", {-2, 3, 5}, {1, 1, 1});  // no rule: the arrow flies through
    ShotForecastSettings settings;
    settings.layerMask = 1 << Constants::Walllayer;
    settings.step = 0.25f;
    settings.arrowRadius = 0.085f;
    settings.wallFrontZ = 8;
    settings.hasWall = true;
    settings.grazeFromZ = 8 - 1.5f;
    rt.runFrame();

    SampledPath sampled;
    int hits = 0, misses = 0;
    for (float x = -12; x <= 12; x += 0.75f)
        for (float y = -3; y <= 18; y += 0.75f) {
            path->setControlPoints({{0, 0, 0}, {x / 3, y / 3 + 1, 3}, {x * 0.7f, y * 0.7f, 6}, {x, y, 10}});
            sampled.follow(*path, settings.step);
            const ShotForecast got = forecastShot(sampled, nullptr, settings);
            const Reference want = castEveryStep(*path, settings);
            SCOPED_TRACE(testing::Message() << "aim end (" << x << ", " << y << ")");
            if (!want.hit) {
                ++misses;
                EXPECT_EQ(got.outcome, ShotOutcome::Miss);
                continue;
            }
            ++hits;
            EXPECT_NE(got.outcome, ShotOutcome::Miss);
            EXPECT_TRUE(sameBits(got.point, want.hit->point));
            EXPECT_TRUE(sameBits(got.normal, want.hit->normal));
            const bool plate = want.hit->collider->gameObject()->compareTag(Constants::MetalTag);
            EXPECT_EQ(got.outcome == ShotOutcome::Plate, plate);
        }
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 20) << "over the top and past the sides";
}

TEST_F(ShotForecastTest, TheSamplingIsKeptUntilThePathMoves) {
    buildRig();
    SampledPath sampled;
    sampled.follow(*path, 0.25f);
    const Vector3 before = sampled.stepPoint(8);
    EXPECT_TRUE(sameBits(before, path->pointAtDistance(sampled.stepStart(8))));
    EXPECT_FLOAT_EQ(sampled.stepStart(8), 2.0f);

    anchor->transform().setLocalRotation(anchor->transform().localRotation());  // the same pose again
    sampled.follow(*path, 0.25f);
    EXPECT_TRUE(sameBits(sampled.stepPoint(8), before));

    anchor->transform().setLocalRotation(anchor->transform().localRotation() *
                                         Quaternion::Euler(-10, 0, 0));  // the aim rises
    sampled.follow(*path, 0.25f);
    EXPECT_TRUE(sameBits(sampled.stepPoint(8), path->pointAtDistance(2.0f)));
    EXPECT_FALSE(sameBits(sampled.stepPoint(8), before));
    EXPECT_FLOAT_EQ(sampled.length(), path->length());
    sampled.follow(*path, 0.001f);
    EXPECT_FLOAT_EQ(sampled.step(), 0.01f) << "a step is at least a centimetre";
}

}  // namespace
}  // namespace testgame
