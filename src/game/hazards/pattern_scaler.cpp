/*
 * Gives a stretched surface its own material and repeats the texture more often the larger the
 * surface is, so the pattern does not stretch with it. This happens once at start, and
 * RescaleMaterial is also registered as an operation.
 */
#include "game/hazards/pattern_scaler.h"

#include "platform/log.h"
#include "platform/registry.h"

namespace game {

void PatternScaler::onStart() {
    RescaleMaterial();
}

void PatternScaler::RescaleMaterial() {
    platform::MeshRenderer* r = surface.get();
    if (!r) return;
    // A clone is changed, not the shared material, so other surfaces using that one keep their
    // tiling.
    NewMaterial = r->sharedMaterial() ? r->sharedMaterial()->clone() : std::make_shared<platform::Material>();
    platform::Vector3 s = r->transform()->localScale();
    if (const platform::SceneObject* parent = r->gameObject()->parent())
        s = platform::Vector3::Scale(s, parent->transform().localScale());
    else
        platform::Log::warning("[PatternScaler] surface " + r->gameObject()->name() +
                               " has no parent; its own scale alone sets the tiling");
    // The surface lies in its x–z plane: y (its thickness) does not stretch the pattern.
    const platform::Vector2 tiling = NewMaterial->mainTextureScale();
    // NormalSurfaceScale.y holds the z value. With own scale 2, parent scale 3 and a normal scale
    // of 2 on x, a tiling of 1 becomes 1 × 6 / 2 = 3.
    NewMaterial->setMainTextureScale(
        {tiling.x * s.x / NormalSurfaceScale.x, tiling.y * s.z / NormalSurfaceScale.y});
    r->setMaterial(NewMaterial);
}

HF_REGISTER_COMPONENT(PatternScaler, [](auto& t) {
    t.field("surface", &PatternScaler::surface).required();
    t.field("NormalSurfaceScale", &PatternScaler::NormalSurfaceScale);
    t.state("NewMaterial", &PatternScaler::NewMaterial);
    t.op("RescaleMaterial", &PatternScaler::RescaleMaterial);
    t.invariant("NormalSurfaceScale", "must be positive in x and z", [](const PatternScaler& p) {
        return p.NormalSurfaceScale.x > 0 && p.NormalSurfaceScale.y > 0;
    });
});

}  // namespace game
