/*
 * Fills a box with copies of randomly chosen templates, either scattered through its volume or
 * laid out as a grid on its front face. onAwake finds the box collider on the same object, and
 * onStart runs the chosen mode if automatic spawning is on. Both modes only work out positions;
 * Spawn picks the template and creates the copy under the box's object. Without a collider nothing
 * is spawned.
 */
#include "game/hazards/spawner.h"

#include <cmath>

#include "game/hazards/surface_snapper.h"
#include "platform/random.h"

namespace game {

// Entries 0 to 3 are the front corners, and entry i + 4 lies straight behind entry i. Extents are
// half sizes: a centre z of 2 with extent 1 puts the back at 3.
std::array<platform::Vector3, 8> boxCorners(const platform::Bounds& bounds) {
    const std::array<platform::Vector3, 4> front = frontFaceCorners(bounds);
    const float backZ = bounds.center.z + bounds.extents.z;
    std::array<platform::Vector3, 8> out{};
    for (std::size_t i = 0; i < 4; ++i) {
        out[i] = front[i];
        out[i + 4] = {front[i].x, front[i].y, backZ};
    }
    return out;
}

// areaBounds is a snapshot taken at waking; spawning reads the collider's bounds itself.
void Spawner::onAwake() {
    spawnArea = getComponent<platform::BoxCollider>();
    if (spawnArea) areaBounds = boxCorners(spawnArea->bounds());
}

void Spawner::onStart() {
    if (!useAutoSpawner) return;
    if (randomSpawn) {
        // The copies go under the box's object, never moving its box: its bounds are read once.
        if (!spawnArea) return;
        const platform::Bounds area = spawnArea->bounds();
        for (int i = 0; i < spawnCount; ++i) randomSpawnIn(area);
    } else {
        GridSpawn();
    }
}

// Returns null when there are no templates, no box, or the drawn slot is empty. An empty slot
// still takes part in the draw, so it lowers the number of copies made.
platform::SceneObject* Spawner::Spawn(platform::Vector3 pos) {
    if (spawnTemplates.empty() || !spawnArea) return nullptr;
    // The upper bound must be exclusive, as the result is used directly as an index.
    const int i = platform::Random::rangeInt(0, static_cast<int>(spawnTemplates.size()));
    platform::SceneObject* tmpl = spawnTemplates[static_cast<std::size_t>(i)].get();
    if (!tmpl) return nullptr;
    return scene()->instantiate(*tmpl, pos, platform::Quaternion::identity(), spawnArea->gameObject());
}

platform::SceneObject* Spawner::RandomSpawn() {
    if (!spawnArea) return nullptr;
    return randomSpawnIn(spawnArea->bounds());
}

// Draws each axis on its own within half the size either side of the centre: centre 5 and size 4
// give 3 to 7. Taking the bounds as a parameter lets onStart read them once for the whole batch.
platform::SceneObject* Spawner::randomSpawnIn(const platform::Bounds& b) {
    const platform::Vector3 c = b.center, h = b.size() * 0.5f;
    const float x = platform::Random::rangeFloat(c.x - h.x, c.x + h.x);
    const float y = platform::Random::rangeFloat(c.y - h.y, c.y + h.y);
    const float z = platform::Random::rangeFloat(c.z - h.z, c.z + h.z);
    return Spawn({x, y, z});
}

// The list has one entry per attempt, including null for those that made nothing, so callers must
// check each. A count of zero or less gives an empty list.
std::vector<platform::SceneObject*> Spawner::RandomSpawn(int count) {
    std::vector<platform::SceneObject*> out;
    for (int i = 0; i < count; ++i) out.push_back(RandomSpawn());
    return out;
}

void Spawner::GridSpawn() {
    if (!spawnArea) return;
    // The grid is square, so the count is rounded down to a square number: 10 gives n = 3 and 9
    // copies. Clamping at 0 keeps a negative count out of the square root.
    const int n = static_cast<int>(std::sqrt(static_cast<double>(std::max(gridSpawnCount, 0))));
    if (n <= 0) return;
    const platform::Bounds b = spawnArea->bounds();
    const platform::Vector3 size = b.size();
    // Copies stand at the low edge of each cell. A width of 6 with n = 3 puts columns at 0, 2 and
    // 4 from the left edge, none on the right edge.
    const float cellX = size.x / static_cast<float>(n), cellY = size.y / static_cast<float>(n);
    // Rows start at the spawner's own height, not at the box's bottom; the grid sits on the front face.
    const float startY = transform()->position().y;
    platform::Vector3 p{b.center.x - size.x * 0.5f, startY, b.center.z - size.z * 0.5f};
    for (int col = 0; col < n; ++col) {
        for (int row = 0; row < n; ++row) {
            Spawn(p);
            p.y += cellY;
        }
        p.x += cellX;
        // Each column starts again from the first row's height; without this the next would
        // continue above the last.
        p.y = startY;
    }
}

HF_REGISTER_COMPONENT(Spawner, [](auto& t) {
    t.field("useAutoSpawner", &Spawner::useAutoSpawner);
    t.field("randomSpawn", &Spawner::randomSpawn);
    t.field("spawnCount", &Spawner::spawnCount);
    t.field("gridSpawnCount", &Spawner::gridSpawnCount);
    t.field("spawnTemplates", &Spawner::spawnTemplates);
    t.state("spawnArea", &Spawner::spawnArea);
    t.state("areaBounds", &Spawner::areaBounds);
    t.op("GridSpawn", &Spawner::GridSpawn);
    // The lambda selects the overload without a count and drops the returned object.
    t.op("RandomSpawn", [](Spawner& s) { s.RandomSpawn(); });
});

}  // namespace game
