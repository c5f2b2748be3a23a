// Bullet's memory: small blocks come from per-thread free lists instead of calloc.
#pragma once

namespace engine {

/// Routes Bullet's allocations through the engine's block lists (each world does so when it is made, on the
/// thread that makes worlds) and makes sure the lists hold some room for a level's first colliders. Blocks
/// Bullet made before keep working and are freed the way they were made.
void installBulletMemory();

}  // namespace engine
