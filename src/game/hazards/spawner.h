// Fills its box with copies of object templates, at random points or on a grid, when its level starts.
#pragma once

#include <array>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/scene.h"

namespace game {

/// Eight corners of a box collider's world bounds: the front face (nearest negative z) as bottom-left,
/// top-left, top-right, bottom-right, then the same four on the back face.
std::array<platform::Vector3, 8> boxCorners(const platform::Bounds& bounds);

/// Scatters props over a box.
class Spawner : public platform::ComponentOf<Spawner> {
  public:
    static constexpr std::string_view TypeName = "Spawner";

    bool useAutoSpawner = false;                        ///< spawn on the first frame
    bool randomSpawn = false;                           ///< random placement, otherwise a grid
    int spawnCount = 0;                                 ///< objects placed at random
    int gridSpawnCount = 0;                             ///< the grid is floor(sqrt(n)) square
    std::vector<platform::TemplateRef> spawnTemplates;  ///< each object is a random entry

    platform::Ref<platform::BoxCollider> spawnArea;  ///< own box collider, taken on creation
    std::array<platform::Vector3, 8> areaBounds{};   ///< its corners, taken on creation

    /// One object at a random point of the box.
    platform::SceneObject* RandomSpawn();
    /// `count` objects, each at a random point.
    std::vector<platform::SceneObject*> RandomSpawn(int count);
    /// Objects on the cell corners of a square grid over the box's front face.
    void GridSpawn();

    void onAwake() override;
    void onStart() override;

  protected:
    /// A random template at `pos`, unrotated, under the box's object; null without templates.
    platform::SceneObject* Spawn(platform::Vector3 pos);
    /// RandomSpawn() within `area`, the box's bounds.
    platform::SceneObject* randomSpawnIn(const platform::Bounds& area);
};

}  // namespace game
