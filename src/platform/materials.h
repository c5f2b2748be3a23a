// Materials (colour, texture and its tiling) and the mesh renderers that show them.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

/// Surface look shared by every renderer that uses it.
class Material {
  public:
    /// White, untextured material.
    Material() = default;
    /// White, untextured material with a name.
    explicit Material(std::string name) : m_name(std::move(name)) {}

    /// Name (design data refers to materials by name).
    const std::string& name() const { return m_name; }
    /// Renames the material.
    void setName(std::string name) { m_name = std::move(name); }
    /// Main colour.
    Color color() const { return m_color; }
    /// Sets the main colour.
    void setColor(Color c) { m_color = c; }
    /// Name of the main texture (empty for none).
    const std::string& mainTexture() const { return m_mainTexture; }
    /// Sets the main texture by name.
    void setMainTexture(std::string texture) { m_mainTexture = std::move(texture); }
    /// Main texture offset in texture units.
    Vector2 mainTextureOffset() const { return m_offset; }
    void setMainTextureOffset(Vector2 offset) { m_offset = offset; }
    /// Main texture tiling (1, 1 shows it once).
    Vector2 mainTextureScale() const { return m_scale; }
    /// Sets the main texture tiling.
    void setMainTextureScale(Vector2 scale) { m_scale = scale; }
    /// Light the surface gives off by itself (black for none); it also lights what is near it.
    Color emission() const { return m_emission; }
    /// Sets the emitted light.
    void setEmission(Color c) { m_emission = c; }
    /// True when the surface gives off light.
    bool emits() const { return m_emission.r > 0 || m_emission.g > 0 || m_emission.b > 0; }

    /// A new material with the same values; changing it leaves this one alone.
    std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }

  private:
    std::string m_name;
    Color m_color;
    std::string m_mainTexture;
    Vector2 m_offset{0, 0};
    Vector2 m_scale{1, 1};
    Color m_emission{0, 0, 0, 1};
};

/// Materials are shared objects.
using MaterialPtr = std::shared_ptr<Material>;

/// Built-in mesh shapes a renderer can show.
/// Quad lies in the local x–y plane facing -z; Plane lies in the local x–z plane facing +y (a floor,
/// or a wall face when stood upright).
enum class MeshKind { Box, Sphere, Capsule, Cylinder, Cone, Quad, Plane };

/// Name of a mesh kind as design data writes it ("Box", "Sphere", ...).
std::string_view meshKindName(MeshKind kind);
/// Mesh kind for a design-data name; empty when the name is unknown.
std::optional<MeshKind> meshKindFromName(std::string_view name);

/// Shows a mesh with a material; the component's enabled flag decides whether it is drawn.
class MeshRenderer : public ComponentOf<MeshRenderer> {
  public:
    static constexpr std::string_view TypeName = "MeshRenderer";

    MeshRenderer() = default;
    /// Copies share the material; a copy makes its own instance again on first material() use.
    MeshRenderer(const MeshRenderer& other);

    /// Shape shown.
    MeshKind mesh() const { return m_mesh; }
    /// Sets the shape shown.
    void setMesh(MeshKind kind) { m_mesh = kind; }

    /// The material as it is, possibly shared with other renderers (may be null).
    const MaterialPtr& sharedMaterial() const { return m_material; }
    /// Uses a (possibly shared) material; material() will copy it before the first change.
    void setSharedMaterial(MaterialPtr material);
    /// This renderer's own material: copies the shared one on first use, then returns that copy.
    const MaterialPtr& material();
    /// Uses `material` as this renderer's own material (no copy is made).
    void setMaterial(MaterialPtr material);
    /// True once the renderer holds a material of its own.
    bool hasOwnMaterial() const { return m_ownsMaterial; }

    /// An outline drawn behind the mesh by the renderer (null: none): the same mesh in this material,
    /// scaled by `outlineScale` and moved by `outlineOffset` in the object's own space. Drawing only,
    /// so a dot made every frame costs no second object.
    MaterialPtr outline;
    float outlineScale = 1.0f;
    Vector3 outlineOffset;

  protected:
    bool recyclable() const override { return true; }
    void recycleFrom(const Component& original) override;

  private:
    MeshKind m_mesh = MeshKind::Box;
    MaterialPtr m_material;
    bool m_ownsMaterial = false;
};

/// Materials by name, for design data; the loader fills it and hands out the shared pointers.
class MaterialLibrary {
  public:
    /// Adds or replaces a material under its name; returns it.
    MaterialPtr add(MaterialPtr material);
    /// The material of that name, or null.
    MaterialPtr find(std::string_view name) const;
    /// The material of that name, made (white, untextured) when missing.
    MaterialPtr getOrCreate(std::string_view name);
    /// True when a material of that name exists.
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    /// Names in alphabetical order.
    std::vector<std::string> names() const;
    /// Number of materials.
    std::size_t size() const { return m_materials.size(); }
    /// Forgets every material (renderers keep theirs).
    void clear() { m_materials.clear(); }

  private:
    std::map<std::string, MaterialPtr, std::less<>> m_materials;
};

}  // namespace platform
