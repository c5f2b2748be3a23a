// Registrations of the scene's own components: the mesh renderer and its mesh kinds.
#include "platform/materials.h"
#include "platform/registry.h"

namespace platform {

HF_REGISTER_ENUM(MeshKind, "Box", "Sphere", "Capsule", "Cylinder", "Cone", "Quad", "Plane");

HF_REGISTER_COMPONENT(MeshRenderer, [](auto& t) {
    t.property("mesh", &MeshRenderer::mesh, &MeshRenderer::setMesh);
    t.property("material", &MeshRenderer::sharedMaterial, &MeshRenderer::setSharedMaterial);
    t.field("outline", &MeshRenderer::outline);
    t.field("outlineScale", &MeshRenderer::outlineScale);
    t.field("outlineOffset", &MeshRenderer::outlineOffset);
    // What the renderer draws with right now (its own copy once it has one), so recolouring and
    // scrolling show in the dump.
    t.state("ownMaterial", [](const MeshRenderer& r) { return r.hasOwnMaterial(); });
    t.state("color",
            [](const MeshRenderer& r) { return r.sharedMaterial() ? r.sharedMaterial()->color() : Color{}; });
    t.state("mainTextureOffset", [](const MeshRenderer& r) {
        return r.sharedMaterial() ? r.sharedMaterial()->mainTextureOffset() : Vector2{0, 0};
    });
    t.state("mainTextureScale", [](const MeshRenderer& r) {
        return r.sharedMaterial() ? r.sharedMaterial()->mainTextureScale() : Vector2{1, 1};
    });
});

}  // namespace platform

// Named by the engine's link options (src/engine/CMakeLists.txt), so a program that links the engine
// as a static library keeps this file and its registrations.
extern "C" void holdfast_keep_scene_registrations() {}
