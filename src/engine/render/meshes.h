// Low-poly meshes for the built-in mesh kinds, flat shaded: every triangle carries its own face normal.
#pragma once

#include <vector>

#include "platform/materials.h"
#include "platform/math.h"

namespace engine {

/// One vertex of a mesh.
struct MeshVertex {
    platform::Vector3 position;  ///< object space
    platform::Vector3 normal;    ///< face normal, unit length
    platform::Vector2 uv;        ///< texture coordinates
};

/// Triangles of a mesh, three vertices each, no index buffer.
struct MeshData {
    std::vector<MeshVertex> vertices;  ///< a multiple of three
    platform::Vector3 boundsMin;       ///< smallest corner of the vertices
    platform::Vector3 boundsMax;       ///< largest corner of the vertices
};

/// The mesh of a kind, sized like the usual built-ins: box, quad 1 unit across; sphere 1 across;
/// capsule and cylinder 1 across and 2 tall; cone 1 across and 1 tall (apex up). The quad faces -z,
/// toward a camera that looks along +z.
MeshData buildMesh(platform::MeshKind kind);

}  // namespace engine
