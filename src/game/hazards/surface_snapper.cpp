/*
 * Shifts a box object in x and y until it fits the front face of another box. Creation stores the
 * object's own front corners; a snap reads the other box's corners, turns them into four limits
 * and tests the stored corners against them. The z part of each shift is zero, so depth is not
 * corrected.
 */
#include "game/hazards/surface_snapper.h"

#include "platform/log.h"

namespace game {

std::array<platform::Vector3, 4> frontFaceCorners(const platform::Bounds& bounds) {
    const platform::Vector3 c = bounds.center, h = bounds.extents;
    const float z = c.z - h.z;
    return {{{c.x - h.x, c.y - h.y, z},
             {c.x - h.x, c.y + h.y, z},
             {c.x + h.x, c.y + h.y, z},
             {c.x + h.x, c.y - h.y, z}}};
}

void SurfaceSnapper::onAwake() {
    myCollider = getComponent<platform::BoxCollider>();
    if (myCollider) myPoints = frontFaceCorners(myCollider->bounds());
}

void SurfaceSnapper::XY_Frontsnap(platform::Collider* collToSnap) {
    // A null or non-box collider leaves both the object and OtherPoints as they were.
    if (!collToSnap || !collToSnap->isBox()) {
        platform::Log::info("Wrong Collider Type");
        return;
    }
    OtherPoints = frontFaceCorners(collToSnap->bounds());
    // The indices rely on the order of frontFaceCorners: 0 bottom-left, 1 top-left, 3
    // bottom-right.
    const float left = OtherPoints[0].x, right = OtherPoints[3].x;
    const float bottom = OtherPoints[0].y, top = OtherPoints[1].y;
    platform::Transform& t = *transform();
    // The corners were taken on creation and are not refreshed as the object moves, so every
    // overhanging corner pushes again.
    for (const platform::Vector3& p : myPoints) {
        if (p.x > right)
            t.translate({right - p.x, 0, 0});
        else if (p.x < left)
            t.translate({left - p.x, 0, 0});
        if (p.y > top)
            t.translate({0, top - p.y, 0});
        else if (p.y < bottom)
            t.translate({0, bottom - p.y, 0});
    }
}

HF_REGISTER_COMPONENT(SurfaceSnapper, [](auto& t) {
    t.state("myCollider", &SurfaceSnapper::myCollider);
    t.state("myPoints", &SurfaceSnapper::myPoints);
    t.state("OtherPoints", &SurfaceSnapper::OtherPoints);
});

}  // namespace game
