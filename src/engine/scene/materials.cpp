// Mesh renderers' material semantics and the material library. Drawing is the desktop renderer's.
#include "platform/materials.h"

#include <array>
#include <utility>

#include "platform/log.h"

namespace platform {

namespace {
// Both lookups below scan this table, so a new kind needs one row here and a larger array size.
constexpr std::array<std::pair<MeshKind, std::string_view>, 7> MeshNames{{
    {MeshKind::Box, "Box"},
    {MeshKind::Sphere, "Sphere"},
    {MeshKind::Capsule, "Capsule"},
    {MeshKind::Cylinder, "Cylinder"},
    {MeshKind::Cone, "Cone"},
    {MeshKind::Quad, "Quad"},
    {MeshKind::Plane, "Plane"},
}};
}  // namespace

std::string_view meshKindName(MeshKind kind) {
    for (const auto& [k, name] : MeshNames)
        if (k == kind) return name;
    // A kind without a row reads as a box, so callers get a usable name in every case.
    return "Box";
}

std::optional<MeshKind> meshKindFromName(std::string_view name) {
    for (const auto& [k, n] : MeshNames)
        if (n == name) return k;
    return std::nullopt;
}

// m_ownsMaterial is not taken from `other`: both renderers now point at one material, so the copy
// must not count it as its own.
MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : ComponentOf<MeshRenderer>(other),
      outline(other.outline),
      outlineScale(other.outlineScale),
      outlineOffset(other.outlineOffset),
      m_mesh(other.m_mesh),
      m_material(other.m_material) {}

void MeshRenderer::recycleFrom(const Component& original) {
    // As the copy constructor: the same fields, the material shared again.
    const auto& other = static_cast<const MeshRenderer&>(original);
    outline = other.outline;
    outlineScale = other.outlineScale;
    outlineOffset = other.outlineOffset;
    m_mesh = other.m_mesh;
    m_material = other.m_material;
    // The renderer may have owned a clone in its earlier use. With the flag still set, material()
    // would hand out the shared material for editing.
    m_ownsMaterial = false;
}

void MeshRenderer::setSharedMaterial(MaterialPtr material) {
    m_material = std::move(material);
    m_ownsMaterial = false;
}

// Clones the shared material on the first call, so edits stay with this renderer; later calls
// return that same clone. A renderer without a material gets a new default one.
const MaterialPtr& MeshRenderer::material() {
    if (!m_ownsMaterial) {
        m_material = m_material ? m_material->clone() : std::make_shared<Material>();
        m_ownsMaterial = true;
    }
    return m_material;
}

void MeshRenderer::setMaterial(MaterialPtr material) {
    m_material = std::move(material);
    // A given material counts as owned, so material() returns it uncloned. Null clears the flag,
    // and material() then makes a new one.
    m_ownsMaterial = m_material != nullptr;
}

MaterialPtr MaterialLibrary::add(MaterialPtr material) {
    if (!material) {
        Log::error("[materials] a null material cannot be added to the library");
        return nullptr;
    }
    // A second material of the same name replaces the first in the library; renderers holding the
    // first keep it.
    m_materials[material->name()] = material;
    return material;
}

MaterialPtr MaterialLibrary::find(std::string_view name) const {
    auto it = m_materials.find(name);
    return it == m_materials.end() ? nullptr : it->second;
}

MaterialPtr MaterialLibrary::getOrCreate(std::string_view name) {
    if (MaterialPtr m = find(name)) return m;
    return add(std::make_shared<Material>(std::string(name)));
}

std::vector<std::string> MaterialLibrary::names() const {
    std::vector<std::string> out;
    out.reserve(m_materials.size());
    for (const auto& [name, m] : m_materials) out.push_back(name);
    return out;
}

}  // namespace platform
