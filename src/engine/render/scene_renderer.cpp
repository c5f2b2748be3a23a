#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/meshes.h"
#include "engine/render/particle_jitter.h"
#include "engine/render/shaders.h"
#include "engine/render/textures.h"
#include "engine/scene/scene_internal.h"
#include "platform/materials.h"
#include "platform/particles.h"
#include "platform/ui_rect.h"

namespace engine {

namespace {

// The order has to match the enum's numeric values: init() pushes one GpuMesh per entry and draw()
// indexes m_meshes with the kind's value. A kind left out here would shift or overrun that index.
constexpr platform::MeshKind AllKinds[] = {platform::MeshKind::Box,     platform::MeshKind::Sphere,
                                           platform::MeshKind::Capsule, platform::MeshKind::Cylinder,
                                           platform::MeshKind::Cone,    platform::MeshKind::Quad,
                                           platform::MeshKind::Plane};

// Particles: a burst at play, then the emission rate; each one flies out, falls and fades.
constexpr int MaxParticlesPerEffect = 256;

// How an effect's particles move, by the kind its name suggests.
struct ParticleStyle {
    int burst = 8;          // particles at play
    float life = 0.8f;      // seconds each one lasts
    float speed = 2.5f;     // metres per second at birth
    float gravity = -4.0f;  // metres per second squared (up is positive)
    float size = 0.18f;     // half width in metres at birth
    // Used as size * (1 + grow * life), so -0.5 ends at half the birth size and 1.4 at 2.4 times.
    float grow = -0.5f;     // share of its size it gains over its life
    bool soft = false;      // blended over the scene instead of glowing
};

// A hit shakes the picture for this long, by at most this far.
constexpr float ShakeTime = 0.22f;
constexpr float ShakeDistance = 0.045f;

// Glowing surfaces (emissive materials) light their surroundings: at most this many, each as a box.
constexpr int MaxGlows = SceneRenderer::MaxGlows;
constexpr float GlowRange = 2.5f;     // metres over which a glow fades to about a third
constexpr float GlowStrength = 1.3f;  // share of the emitted light that reaches nearby surfaces

// Attribute slots of one copy of a mesh: its two matrices and normal matrix by columns, its colour,
// and its texture transform in the slot meshes leave free.
constexpr GLuint InstanceSlots = 12;
constexpr GLuint AttrUvTransform = AttrColor;

// Opaque surfaces this long on some side (metres) are drawn one by one, nearest first, before the
// small ones: they cover most of the picture, and what they hide then costs next to nothing.
constexpr float LargeSurface = 4.0f;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// plain char can hold for non-ASCII bytes.
std::string lowerName(const std::string& name) {
    std::string n(name);
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return n;
}

// The colour an effect's name suggests (effects carry no colour of their own).
platform::Color particleColor(const std::string& name, int index) {
    const std::string n = lowerName(name);
    auto has = [&](const char* w) { return n.find(w) != std::string::npos; };
    if (has("smoke") || has("dust")) return {0.78f, 0.7f, 0.6f, 0.55f};
    if (has("hit")) return {0.55f, 0.45f, 0.36f, 0.9f};  // chips of the wall
    // Lava first: a lava splash is molten, not water.
    if (has("lava") || has("fire") || has("burn")) return {1.0f, 0.45f, 0.1f, 1.0f};
    if (has("splash") || has("water") || has("bubble")) return {0.5f, 0.75f, 1.0f, 0.9f};
    if (has("confetti") || has("win") || has("victory") || has("finish")) {
        const float h = particleJitter(std::uint32_t(index) * 7919u) * 6.0f;
        const float f = h - std::floor(h);
        switch (int(h)) {
            case 0:
                return {1, f, 0, 1};
            case 1:
                return {1 - f, 1, 0, 1};
            case 2:
                return {0, 1, f, 1};
            case 3:
                return {0, 1 - f, 1, 1};
            case 4:
                return {f, 0, 1, 1};
            default:
                return {1, 0, 1 - f, 1};
        }
    }
    return {1.0f, 0.85f, 0.35f, 1.0f};  // sparks
}

// Tests words in its own order, separate from particleColor(): "HitSpark" moves like a spark but
// takes the hit colour. A name that matches nothing here, such as "LavaSplash", keeps the defaults
// of 8 particles lasting 0.8 seconds.
ParticleStyle particleStyle(const std::string& name) {
    const std::string n = lowerName(name);
    auto has = [&](const char* w) { return n.find(w) != std::string::npos; };
    ParticleStyle s;
    if (has("spark")) {
        s.burst = 24, s.life = 0.4f, s.speed = 4.0f, s.gravity = -9.0f, s.size = 0.1f, s.grow = -0.7f;
    } else if (has("dust") || has("smoke")) {
        // Positive gravity makes the puff drift upward, while it swells from 0.16 to about 0.38
        // metres half width.
        s.burst = 12, s.life = 0.75f, s.speed = 1.1f, s.gravity = 0.6f, s.size = 0.16f, s.grow = 1.4f,
        s.soft = true;
    } else if (has("hit")) {
        s.burst = 10, s.life = 0.45f, s.speed = 1.6f, s.gravity = -5.0f, s.size = 0.07f, s.grow = -0.3f,
        s.soft = true;
    } else if (has("confetti") || has("firework")) {
        // These two words also make drawParticles() hold the effect back for drawOverlay(), so
        // both places have to change together.
        s.burst = 24, s.life = 1.4f, s.speed = 4.0f, s.gravity = -3.0f, s.size = 0.12f, s.grow = 0.0f;
    }
    return s;
}

}  // namespace

SceneRenderer::~SceneRenderer() {
    if (!gl.DeleteBuffers) return;
    for (GpuMesh& m : m_meshes) {
        gl.DeleteBuffers(1, &m.vbo);
        gl.DeleteVertexArrays(1, &m.vao);
    }
    for (auto& [name, tex] : m_textures) gl.DeleteTextures(1, &tex);
    if (m_instanceVbo) gl.DeleteBuffers(1, &m_instanceVbo);
    if (m_particleVbo) gl.DeleteBuffers(1, &m_particleVbo);
    if (m_particleVao) gl.DeleteVertexArrays(1, &m_particleVao);
    for (MeshProgram& p : m_meshPrograms)
        if (p.id) gl.DeleteProgram(p.id);
    if (m_depthProgram) gl.DeleteProgram(m_depthProgram);
    if (m_particleProgram) gl.DeleteProgram(m_particleProgram);
    if (m_skyProgram) gl.DeleteProgram(m_skyProgram);
    if (m_skyVao) gl.DeleteVertexArrays(1, &m_skyVao);
}

bool SceneRenderer::MeshProgram::build(int glows) {
    const std::string head = fmt::format("#version 300 es\n#define GLOWS {}\n", glows);
    id = buildProgram((head + MeshVertexShader).c_str(), (head + MeshFragmentShader).c_str(),
                      fmt::format("mesh ({} glows)", glows));
    if (!id) return false;
    uLightDirection = gl.GetUniformLocation(id, "uLightDirection");
    uLightColor = gl.GetUniformLocation(id, "uLightColor");
    uAmbient = gl.GetUniformLocation(id, "uAmbient");
    uTexture = gl.GetUniformLocation(id, "uTexture");
    uEye = gl.GetUniformLocation(id, "uEye");
    uHaze = gl.GetUniformLocation(id, "uHaze");
    uGlowMin = gl.GetUniformLocation(id, "uGlowMin");
    uGlowMax = gl.GetUniformLocation(id, "uGlowMax");
    uGlowColor = gl.GetUniformLocation(id, "uGlowColor");
    uGlowRange = gl.GetUniformLocation(id, "uGlowRange");
    return true;
}

bool SceneRenderer::init() {
    m_particleProgram = buildProgram(ParticleVertexShader, ParticleFragmentShader, "particle");
    m_skyProgram = buildProgram(SkyVertexShader, SkyFragmentShader, "sky");
    m_depthProgram =
        buildProgram((std::string("#version 300 es\n#define GLOWS 0\n") + MeshVertexShader).c_str(),
                     DepthFragmentShader, "depth");
    if (!m_particleProgram || !m_skyProgram || !m_depthProgram) return false;
    for (int glows = 0; glows <= MaxGlows; ++glows)
        if (!m_meshPrograms[std::size_t(glows)].build(glows)) return false;
    m_uSkyScreen = gl.GetUniformLocation(m_skyProgram, "uScreen");
    m_uSkyHorizon = gl.GetUniformLocation(m_skyProgram, "uHorizon");
    m_uSkyTop = gl.GetUniformLocation(m_skyProgram, "uTop");
    m_uSkyLow = gl.GetUniformLocation(m_skyProgram, "uLow");
    m_uSkyFar = gl.GetUniformLocation(m_skyProgram, "uFarHills");
    m_uSkyNear = gl.GetUniformLocation(m_skyProgram, "uNearHills");
    m_uSkyParallax = gl.GetUniformLocation(m_skyProgram, "uParallax");
    gl.GenVertexArrays(1, &m_skyVao);
    m_uViewProjection = gl.GetUniformLocation(m_particleProgram, "uViewProjection");

    gl.GenBuffers(1, &m_instanceVbo);
    for (platform::MeshKind kind : AllKinds) {
        const MeshData data = buildMesh(kind);
        GpuMesh m;
        gl.GenVertexArrays(1, &m.vao);
        gl.GenBuffers(1, &m.vbo);
        gl.BindVertexArray(m.vao);
        gl.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)),
                      data.vertices.data(), GL_STATIC_DRAW);
        const GLsizei stride = sizeof(MeshVertex);
        gl.EnableVertexAttribArray(AttrPosition);
        gl.VertexAttribPointer(AttrPosition, 3, GL_FLOAT, GL_FALSE, stride,
                               reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
        gl.EnableVertexAttribArray(AttrNormal);
        gl.VertexAttribPointer(AttrNormal, 3, GL_FLOAT, GL_FALSE, stride,
                               reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
        gl.EnableVertexAttribArray(AttrUv);
        gl.VertexAttribPointer(AttrUv, 2, GL_FLOAT, GL_FALSE, stride,
                               reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
        // The copies' attributes.
        for (GLuint slot = AttrInstance; slot <= AttrInstance + InstanceSlots; ++slot) {
            const GLuint s = slot < AttrInstance + InstanceSlots ? slot : AttrUvTransform;
            gl.EnableVertexAttribArray(s);
            gl.VertexAttribDivisor(s, 1);
        }
        m.count = GLsizei(data.vertices.size());
        m.boundsMin = glm::vec3(data.boundsMin.x, data.boundsMin.y, data.boundsMin.z);
        m.boundsMax = glm::vec3(data.boundsMax.x, data.boundsMax.y, data.boundsMax.z);
        m_meshes.push_back(m);
    }

    gl.GenVertexArrays(1, &m_particleVao);
    gl.GenBuffers(1, &m_particleVbo);
    gl.BindVertexArray(m_particleVao);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_particleVbo);
    const GLsizei stride = sizeof(Particle);
    gl.EnableVertexAttribArray(AttrPosition);
    gl.VertexAttribPointer(AttrPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    gl.EnableVertexAttribArray(AttrUv);
    gl.VertexAttribPointer(AttrUv, 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(3 * sizeof(float)));
    gl.EnableVertexAttribArray(AttrColor);
    gl.VertexAttribPointer(AttrColor, 4, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(5 * sizeof(float)));
    gl.BindVertexArray(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    m_textures[""] = makeTexture(1, 1, white, true);
    return true;
}

// Builds a texture the first time its name is used and returns the cached one afterwards. The map
// owns the GL name until the destructor, so callers must not delete it.
GLuint SceneRenderer::texture(const std::string& name) {
    auto it = m_textures.find(name);
    if (it != m_textures.end()) return it->second;
    const TextureImage img = makeProceduralTexture(name);
    const GLuint tex = makeTexture(img.width, img.height, img.rgba.data(), true);
    m_textures.emplace(name, tex);
    return tex;
}

namespace {

// The freshest hit shakes the picture; the camera object is never moved.
void shake(platform::Scene& scene, CameraView& view) {
    float shakeAge = ShakeTime;
    for (const std::shared_ptr<platform::Component>& c : liveComponents(scene)) {
        if (!c || !c->isActiveAndEnabled()) continue;
        const auto* ps = platform::SceneObject::componentAs<const platform::ParticleSystem>(*c);
        if (ps && ps->isPlaying() && lowerName(ps->gameObject()->name()).find("hit") != std::string::npos)
            shakeAge = std::min(shakeAge, ps->time());
    }
    if (shakeAge >= ShakeTime) return;
    const float amount = ShakeDistance * (1.0f - shakeAge / ShakeTime);
    const glm::vec3 offset(std::sin(shakeAge * 95.0f) * amount, std::cos(shakeAge * 70.0f) * amount * 0.7f,
                           0);
    view.view = glm::translate(glm::mat4(1.0f), offset) * view.view;
    view.viewProjection = view.projection * view.view;
}

// One mesh to draw: a renderer, or its outline, with its model matrix and distance from the eye.
struct MeshItem {
    const platform::MeshRenderer* renderer;
    glm::mat4 model;
    float distance;                      // squared, from the eye to the object's position
    const platform::Material* material;  // the renderer's, or its outline's
};

// The glowing surfaces of a frame, each as a world box, as the mesh shader takes them.
struct Glows {
    float min[MaxGlows * 3], max[MaxGlows * 3], color[MaxGlows * 3];
    int count = 0;

    void add(const glm::mat4& model, platform::Color emission) {
        // The renderer's world box: the unit mesh's corners through its model matrix.
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (int k = 0; k < 8; ++k) {
            const glm::vec4 c =
                model * glm::vec4(k & 1 ? 0.5f : -0.5f, k & 2 ? 0.5f : -0.5f, k & 4 ? 0.5f : -0.5f, 1);
            lo = glm::min(lo, glm::vec3(c));
            hi = glm::max(hi, glm::vec3(c));
        }
        for (int a = 0; a < 3; ++a) {
            min[count * 3 + a] = lo[a];
            max[count * 3 + a] = hi[a];
        }
        color[count * 3 + 0] = emission.r * GlowStrength;
        color[count * 3 + 1] = emission.g * GlowStrength;
        color[count * 3 + 2] = emission.b * GlowStrength;
        ++count;
    }
};

glm::mat4 modelOf(const platform::Transform& t) {
    const platform::Vector3 p = t.position(), s = t.lossyScale();
    const platform::Quaternion q = t.rotation();
    return glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(p.x, p.y, p.z)) *
                          glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z)),
                      glm::vec3(s.x, s.y, s.z));
}

// Every enabled mesh renderer and outline, opaque or see-through by its colour, and the glows.
void collectMeshes(platform::Scene& scene, const CameraView& view, std::vector<MeshItem>& opaque,
                   std::vector<MeshItem>& transparent, Glows& glows) {
    for (const std::shared_ptr<platform::Component>& c : liveComponents(scene)) {
        if (!c || !c->isActiveAndEnabled()) continue;
        const auto* r = platform::SceneObject::componentAs<const platform::MeshRenderer>(*c);
        if (!r) continue;
        const glm::mat4 model = modelOf(r->gameObject()->transform());
        const platform::Vector3 p = r->gameObject()->transform().position();
        const platform::Color color = r->sharedMaterial() ? r->sharedMaterial()->color() : platform::Color{};
        const MeshItem item{r, model, (p - view.position).sqrMagnitude(), r->sharedMaterial().get()};
        if (const platform::MaterialPtr& m = r->sharedMaterial(); m && m->emits() && glows.count < MaxGlows)
            glows.add(model, m->emission());
        (color.a < 0.999f ? transparent : opaque).push_back(item);
        if (const platform::Material* outline = r->outline.get()) {
            const glm::mat4 around = glm::scale(
                glm::translate(model, glm::vec3(r->outlineOffset.x, r->outlineOffset.y, r->outlineOffset.z)),
                glm::vec3(r->outlineScale));
            const platform::Vector3 at{around[3].x, around[3].y, around[3].z};
            const MeshItem back{r, around, (at - view.position).sqrMagnitude(), outline};
            (outline->color().a < 0.999f ? transparent : opaque).push_back(back);
        }
    }
}

}  // namespace

namespace {

// Where the eye meets a mesh's world box first: the squared distance to its nearest point (0 from
// inside), and whether it is a large surface.
struct Extent {
    float nearest;
    bool large;
};

Extent extentOf(const glm::mat4& model, glm::vec3 boundsMin, glm::vec3 boundsMax, platform::Vector3 eye) {
    const glm::vec3 centre = glm::vec3(model * glm::vec4((boundsMin + boundsMax) * 0.5f, 1.0f));
    const glm::vec3 half = (boundsMax - boundsMin) * 0.5f;
    glm::vec3 reach(0.0f);
    for (int column = 0; column < 3; ++column) reach += glm::abs(glm::vec3(model[column])) * half[column];
    const glm::vec3 e(eye.x, eye.y, eye.z);
    const glm::vec3 closest = glm::clamp(e, centre - reach, centre + reach);
    const glm::vec3 d = e - closest;
    return {glm::dot(d, d), std::max(reach.x, std::max(reach.y, reach.z)) * 2.0f >= LargeSurface};
}

}  // namespace

void SceneRenderer::clearScreen(int width, int height) {
    gl.Viewport(0, 0, width, height);
    gl.Disable(GL_SCISSOR_TEST);
    // No colour to clear: the opaque surfaces and then the sky cover every pixel.
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.DepthMask(GL_TRUE);
    gl.Disable(GL_CULL_FACE);  // quads and thin walls are seen from both sides
    gl.Disable(GL_BLEND);
}

void SceneRenderer::useMeshProgram(const MeshProgram& program, const CameraView& view) {
    gl.UseProgram(program.id);
    // A sun from the upper left front, as a default scene light sits.
    const platform::Vector3 light =
        (platform::Quaternion::Euler(50, -30, 0) * platform::Vector3::forward()).normalized();
    gl.Uniform3f(program.uLightDirection, light.x, light.y, light.z);
    // A warm late-afternoon sun and a cooler sky light.
    gl.Uniform3f(program.uLightColor, 0.86f, 0.76f, 0.6f);
    gl.Uniform3f(program.uAmbient, 0.46f, 0.47f, 0.52f);
    gl.Uniform3f(program.uEye, view.position.x, view.position.y, view.position.z);
    const platform::Color bg = view.background;
    gl.Uniform3f(program.uHaze, bg.r * 0.7f + 0.3f * 0.95f, bg.g * 0.7f + 0.3f * 0.9f,
                 bg.b * 0.7f + 0.3f * 0.85f);
    gl.Uniform1i(program.uTexture, 0);
    gl.ActiveTexture(GL_TEXTURE0);
}

void SceneRenderer::drawBatches(const std::vector<Batch>& batches) {
    gl.BindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    const GLsizei stride = sizeof(Instance);
    for (const Batch& b : batches) {
        const GpuMesh& m = m_meshes[b.mesh];
        gl.BindVertexArray(m.vao);
        const std::size_t base = std::size_t(b.first) * sizeof(Instance);
        auto at = [base](std::size_t offset) { return reinterpret_cast<const void*>(base + offset); };
        for (GLuint column = 0; column < 11; ++column)
            gl.VertexAttribPointer(AttrInstance + column, 4, GL_FLOAT, GL_FALSE, stride,
                                   at(offsetof(Instance, mvp) + column * 4 * sizeof(float)));
        gl.VertexAttribPointer(AttrInstance + 11, 4, GL_FLOAT, GL_FALSE, stride,
                               at(offsetof(Instance, color)));
        gl.VertexAttribPointer(AttrUvTransform, 4, GL_FLOAT, GL_FALSE, stride,
                               at(offsetof(Instance, uvTransform)));
        gl.BindTexture(GL_TEXTURE_2D, b.texture);
        gl.DrawArraysInstanced(GL_TRIANGLES, 0, m.count, b.count);
    }
}

void SceneRenderer::draw(platform::Scene& scene, int width, int height) {
    m_drawnMeshes = m_drawnParticles = 0;
    CameraView view = findCameraView(scene, float(width) / float(std::max(height, 1)));
    shake(scene, view);
    clearScreen(width, height);
    std::vector<MeshItem> opaque, transparent;
    Glows glows;
    collectMeshes(scene, view, opaque, transparent, glows);
    std::sort(transparent.begin(), transparent.end(),
              [](const MeshItem& a, const MeshItem& b) { return a.distance > b.distance; });

    // Each item as a copy of its mesh, in the order drawn; it joins the last batch when that has the
    // same mesh and texture.
    m_instances.clear();
    m_opaqueBatches.clear();
    m_transparentBatches.clear();
    auto add = [this, &view](const MeshItem& item, std::vector<Batch>& batches) {
        const platform::Material* mat = item.material;
        const std::size_t mesh = std::size_t(item.renderer->mesh());
        const GLuint tex = texture(mat ? mat->mainTexture() : std::string());
        if (!batches.empty() && batches.back().mesh == mesh && batches.back().texture == tex &&
            batches.back().first + batches.back().count == int(m_instances.size()))
            ++batches.back().count;
        else
            batches.push_back({mesh, tex, int(m_instances.size()), 1});
        const platform::Color color = mat ? mat->color() : platform::Color{};
        const platform::Vector2 scale = mat ? mat->mainTextureScale() : platform::Vector2{1, 1};
        const platform::Vector2 offset = mat ? mat->mainTextureOffset() : platform::Vector2{0, 0};
        const platform::Color emission = mat ? mat->emission() : platform::Color{0, 0, 0, 1};
        Instance in;
        const glm::mat4 mvp = view.viewProjection * item.model;
        glm::mat3 normalMatrix(item.model);
        if (std::abs(glm::determinant(normalMatrix)) > 1e-12f)
            normalMatrix = glm::transpose(glm::inverse(normalMatrix));
        std::copy_n(glm::value_ptr(mvp), 16, in.mvp);
        std::copy_n(glm::value_ptr(item.model), 16, in.model);
        const float glow[3] = {emission.r, emission.g, emission.b};
        for (int column = 0; column < 3; ++column) {
            for (int row = 0; row < 3; ++row) in.normal[column * 4 + row] = normalMatrix[column][row];
            in.normal[column * 4 + 3] = glow[column];
        }
        in.color[0] = color.r, in.color[1] = color.g, in.color[2] = color.b, in.color[3] = color.a;
        in.uvTransform[0] = scale.x, in.uvTransform[1] = scale.y;
        in.uvTransform[2] = offset.x, in.uvTransform[3] = offset.y;
        m_instances.push_back(in);
        ++m_drawnMeshes;
    };

    // Opaque: the small ones, each mesh and texture in one draw, the group with the nearest copy first
    // and in each group the nearest copy first; then the large surfaces by mesh and texture. Their
    // depth goes first of all, so neither the small things behind them nor their own pixels behind
    // small things run the lit shader.
    struct Sorted {
        const MeshItem* item;
        float nearest;  // squared distance from the eye to its world box
        std::size_t mesh;
        GLuint texture;
        bool large;
        std::size_t group;  // small ones: the rank of their mesh and texture
    };
    std::vector<Sorted> sorted;
    sorted.reserve(opaque.size());
    for (const MeshItem& item : opaque) {
        const std::size_t mesh = std::size_t(item.renderer->mesh());
        const Extent e =
            extentOf(item.model, m_meshes[mesh].boundsMin, m_meshes[mesh].boundsMax, view.position);
        const GLuint tex = texture(item.material ? item.material->mainTexture() : std::string());
        sorted.push_back({&item, e.nearest, mesh, tex, e.large, 0});
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const Sorted& a, const Sorted& b) {
        if (a.large != b.large) return b.large;
        if (a.large && a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.large && a.texture != b.texture) return a.texture < b.texture;
        return a.nearest < b.nearest;
    });
    std::vector<std::pair<std::size_t, GLuint>> groups;
    for (Sorted& s : sorted) {
        if (s.large) continue;
        const std::pair<std::size_t, GLuint> key{s.mesh, s.texture};
        s.group = std::size_t(std::find(groups.begin(), groups.end(), key) - groups.begin());
        if (s.group == groups.size()) groups.push_back(key);
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const Sorted& a, const Sorted& b) {
        if (a.large != b.large) return b.large;
        return !a.large && a.group < b.group;
    });
    // The large surfaces' depth, drawn first on its own: a mesh kind a draw, whatever the textures.
    m_depthBatches.clear();
    for (const Sorted& s : sorted) {
        add(*s.item, m_opaqueBatches);
        if (!s.large) continue;
        if (!m_depthBatches.empty() && m_depthBatches.back().mesh == s.mesh)
            ++m_depthBatches.back().count;
        else
            m_depthBatches.push_back({s.mesh, 0, int(m_instances.size()) - 1, 1});
    }
    // See-through: far to near, as sorted; neighbours with the same mesh and texture share a draw.
    for (const MeshItem& item : transparent) add(item, m_transparentBatches);

    if (!m_instances.empty()) {
        gl.BindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_instances.size() * sizeof(Instance)), m_instances.data(),
                      GL_STREAM_DRAW);
    }
    if (!m_depthBatches.empty()) {
        gl.UseProgram(m_depthProgram);
        gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        drawBatches(m_depthBatches);
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    const MeshProgram& program = m_meshPrograms[std::size_t(glows.count)];
    useMeshProgram(program, view);
    if (glows.count > 0) {
        gl.Uniform1f(program.uGlowRange, GlowRange);
        gl.Uniform3fv(program.uGlowMin, glows.count, glows.min);
        gl.Uniform3fv(program.uGlowMax, glows.count, glows.max);
        gl.Uniform3fv(program.uGlowColor, glows.count, glows.color);
    }
    drawBatches(m_opaqueBatches);
    drawSky(view, width, height);
    if (!m_transparentBatches.empty()) {
        gl.UseProgram(program.id);
        gl.Enable(GL_BLEND);
        gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl.DepthMask(GL_FALSE);
        drawBatches(m_transparentBatches);
        gl.DepthMask(GL_TRUE);
    }
    drawParticles(scene, view, false);
    gl.BindVertexArray(0);
    m_lastView = view;
    m_lastWidth = width;
    m_lastHeight = height;
}

void SceneRenderer::drawOverlay(platform::Scene& scene, int width, int height) {
    // The saved view was made for the last draw's size and aspect ratio, so nothing is drawn when
    // the size has changed since.
    if (width != m_lastWidth || height != m_lastHeight) return;
    gl.Viewport(0, 0, width, height);
    // Without the depth test the celebration covers the scene instead of being hidden behind
    // meshes.
    gl.Disable(GL_DEPTH_TEST);
    // Adds to the particle count that draw() reset, so the total covers both passes.
    drawParticles(scene, m_lastView, true);
    gl.Enable(GL_DEPTH_TEST);
    gl.BindVertexArray(0);
}

// Projects a world point into pixels of the last drawn frame, with y counted from the bottom.
// Points beside the view give coordinates outside the frame, not an empty result.
std::optional<platform::Vector2> SceneRenderer::toScreen(platform::Vector3 world) const {
    const glm::vec4 c = m_lastView.viewProjection * glm::vec4(world.x, world.y, world.z, 1.0f);
    // Points on or behind the camera plane have no usable projection: dividing by a negative w
    // would mirror them onto the screen.
    if (c.w <= 1e-4f) return std::nullopt;
    // Division by w gives -1 to 1, which is then mapped to the frame. With x = 1, w = 2 and a
    // width of 800, the result is (0.25 + 0.5) * 800 = 600.
    return platform::Vector2{(c.x / c.w * 0.5f + 0.5f) * float(m_lastWidth),
                             (c.y / c.w * 0.5f + 0.5f) * float(m_lastHeight)};
}

void SceneRenderer::drawSky(const CameraView& view, int width, int height) {
    // The horizon is where a point far ahead at eye height lands on the screen.
    const glm::vec4 far =
        view.viewProjection * glm::vec4(view.position.x, view.position.y, view.position.z + 1000.0f, 1);
    const float horizon = far.w > 0 ? (far.y / far.w * 0.5f + 0.5f) * float(height) : float(height) * 0.5f;
    const platform::Color b = view.background;
    auto mix = [](platform::Color a, glm::vec3 c, float t) {
        return glm::vec3(a.r + (c.x - a.r) * t, a.g + (c.y - a.g) * t, a.b + (c.z - a.b) * t);
    };
    const glm::vec3 top = mix(b, glm::vec3(0.16f, 0.36f, 0.72f), 0.45f);
    const glm::vec3 low = mix(b, glm::vec3(1.0f, 0.93f, 0.8f), 0.5f);
    const glm::vec3 farHills = mix(b, glm::vec3(0.42f, 0.52f, 0.62f), 0.55f);
    const glm::vec3 nearHills = mix(b, glm::vec3(0.3f, 0.44f, 0.38f), 0.75f);
    // At the far plane, behind everything drawn before it: only the uncovered pixels run the sky.
    gl.DepthMask(GL_FALSE);
    gl.UseProgram(m_skyProgram);
    gl.Uniform2f(m_uSkyScreen, float(width), float(height));
    gl.Uniform1f(m_uSkyHorizon, horizon);
    gl.Uniform3f(m_uSkyTop, top.x, top.y, top.z);
    gl.Uniform3f(m_uSkyLow, low.x, low.y, low.z);
    gl.Uniform3f(m_uSkyFar, farHills.x, farHills.y, farHills.z);
    gl.Uniform3f(m_uSkyNear, nearHills.x, nearHills.y, nearHills.z);
    gl.Uniform2f(m_uSkyParallax, view.position.x, view.position.y);
    gl.BindVertexArray(m_skyVao);
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
    gl.DepthMask(GL_TRUE);
}

void SceneRenderer::addTracers(platform::Scene& scene, const CameraView& view) {
    const platform::Vector3 toEye = platform::Vector3::Cross(view.right, view.up).normalized();
    auto ribbon = [&](std::vector<Particle>& out, platform::Vector3 a, platform::Vector3 b, float wa,
                      float wb, platform::Color ca, platform::Color cb) {
        platform::Vector3 side = platform::Vector3::Cross(b - a, toEye);
        if (side.sqrMagnitude() < 1e-12f) side = view.right;
        side = side.normalized();
        // u stays at the middle, so the particle shader fades across the streak only, not along it.
        const platform::Vector3 corners[4] = {a - side * wa, a + side * wa, b + side * wb, b - side * wb};
        const float v[4] = {0, 1, 1, 0};
        const platform::Color c[4] = {ca, ca, cb, cb};
        for (int i : {0, 1, 2, 0, 2, 3})
            out.push_back(
                {corners[i].x, corners[i].y, corners[i].z, 0.5f, v[i], c[i].r, c[i].g, c[i].b, c[i].a});
    };
    auto dot = [&](platform::Vector3 p, float size, platform::Color col) {
        const platform::Vector3 r = view.right * size, u = view.up * size;
        const platform::Vector3 corners[4] = {p - r - u, p + r - u, p + r + u, p - r + u};
        const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i : {0, 1, 2, 0, 2, 3})
            m_particleVertices.push_back(
                {corners[i].x, corners[i].y, corners[i].z, uvs[i][0], uvs[i][1], col.r, col.g, col.b, col.a});
    };
    // The hot rim around the white core: dark enough to show on a bright plate.
    constexpr platform::Color Rim{1.0f, 0.38f, 0.06f, 0.7f};
    for (const std::shared_ptr<platform::Component>& c : liveComponents(scene)) {
        if (!c || !c->isActiveAndEnabled()) continue;
        const auto* tr = platform::SceneObject::componentAs<const platform::Tracer>(*c);
        if (!tr || !tr->isFlying()) continue;
        const float age = tr->age();
        const float fade = 1.0f - age / tr->life;
        // The tail reaches back `length` metres along the path, never to before the launch.
        const float span = tr->speed > 0 ? std::min(age, tr->length / tr->speed) : 0.0f;
        constexpr int Segments = 10;
        for (int k = 0; k < Segments; ++k) {
            const float t0 = age - span * float(Segments - k) / Segments;
            const float t1 = age - span * float(Segments - k - 1) / Segments;
            const float f0 = float(k) / Segments, f1 = float(k + 1) / Segments;  // 0 at the tail
            const platform::Vector3 a = tr->pointAt(t0), b = tr->pointAt(t1);
            const float w0 = tr->width * (0.3f + 0.7f * f0), w1 = tr->width * (0.3f + 0.7f * f1);
            platform::Color r0 = Rim, r1 = Rim, c0 = tr->color, c1 = tr->color;
            r0.a *= fade * f0, r1.a *= fade * f1;
            c0.a *= fade * fade * f0, c1.a *= fade * fade * f1;
            ribbon(m_softVertices, a, b, w0 * 2.2f, w1 * 2.2f, r0, r1);
            ribbon(m_particleVertices, a, b, w0, w1, c0, c1);
        }
        // A glint where it struck, gone in the first fifth of its life, and a spray of sparks from there
        // that stays at the strike while the arrow drops away.
        const float glint = 1.0f - age / (0.2f * tr->life);
        if (glint > 0) {
            platform::Color g = tr->color;
            g.a *= glint;
            dot(tr->origin(), tr->width * 6.0f * (0.6f + 0.4f * glint), g);
        }
        constexpr int Sparks = 16;
        const std::uint32_t seed = std::uint32_t(tr->launchCount()) * 2246822519u;
        for (int k = 0; k < Sparks; ++k) {
            const std::uint32_t id = seed + std::uint32_t(k) * 131u;
            const float life = tr->life * (0.45f + 0.55f * particleJitter(id));
            if (age > life) continue;
            // Around the streak's way out, spread by up to about 50 degrees.
            const platform::Vector3 jitter{particleJitter(id + 1) - 0.5f, particleJitter(id + 2) - 0.5f,
                                           particleJitter(id + 3) - 0.5f};
            const platform::Vector3 way = (tr->direction() + jitter * 1.8f).normalized();
            const float speed = tr->speed * (0.25f + 0.4f * particleJitter(id + 4));
            const platform::Vector3 p =
                tr->origin() + way * (speed * age) + platform::Vector3{0, 0.5f * tr->gravity * age * age, 0};
            platform::Color col{1.0f, 0.7f + 0.3f * particleJitter(id + 5), 0.3f, 1.0f - age / life};
            dot(p, tr->width * 0.9f * (1.0f - 0.5f * age / life), col);
        }
        ++m_drawnParticles;
    }
}

void SceneRenderer::drawParticles(platform::Scene& scene, const CameraView& view, bool overlay) {
    m_particleVertices.clear();
    m_softVertices.clear();
    for (const std::shared_ptr<platform::Component>& c : liveComponents(scene)) {
        if (!c || !c->isActiveAndEnabled()) continue;
        const auto* ps = platform::SceneObject::componentAs<const platform::ParticleSystem>(*c);
        if (!ps || !ps->isPlaying()) continue;
        if (ps->getComponent<platform::RectTransform>()) continue;  // a UI effect: the canvas draws it
        const std::string lower = lowerName(ps->gameObject()->name());
        const bool celebration =
            lower.find("confetti") != std::string::npos || lower.find("firework") != std::string::npos;
        if (celebration != overlay) continue;
        const platform::Vector3 origin = ps->gameObject()->transform().position();
        const float t = ps->time();
        const float rate = ps->emissionRateOverTime();
        const std::uint32_t seed = std::uint32_t(ps->playCount()) * 2654435761u;
        const ParticleStyle style = particleStyle(ps->gameObject()->name());
        const int emitted =
            std::min(MaxParticlesPerEffect, style.burst + int(rate * std::min(t, ps->duration())));
        std::vector<Particle>& out = style.soft ? m_softVertices : m_particleVertices;
        for (int k = 0; k < emitted; ++k) {
            const float born = k < style.burst ? 0.0f : float(k - style.burst + 1) / std::max(rate, 1e-3f);
            const float age = t - born;
            if (age < 0 || age > style.life) continue;
            const std::uint32_t id = seed + std::uint32_t(k) * 97u;
            // A direction on the upper half sphere, so effects spray up and out.
            const float yaw = particleJitter(id) * 6.2831853f, up = 0.2f + 0.8f * particleJitter(id + 1);
            const float side = std::sqrt(std::max(0.0f, 1 - up * up));
            const float speed = style.speed * (0.5f + 0.5f * particleJitter(id + 2));
            const platform::Vector3 dir{side * std::cos(yaw), up, side * std::sin(yaw)};
            const platform::Vector3 p =
                origin + dir * (speed * age) + platform::Vector3{0, 0.5f * style.gravity * age * age, 0};
            const float life = age / style.life;
            const float size = style.size * (1.0f + style.grow * life);
            platform::Color col = particleColor(ps->gameObject()->name(), k);
            col.a *= 1.0f - life;
            const platform::Vector3 r = view.right * size, u = view.up * size;
            const platform::Vector3 corners[4] = {p - r - u, p + r - u, p + r + u, p - r + u};
            const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int i : {0, 1, 2, 0, 2, 3})
                out.push_back({corners[i].x, corners[i].y, corners[i].z, uvs[i][0], uvs[i][1], col.r, col.g,
                               col.b, col.a});
            ++m_drawnParticles;
        }
    }
    if (!overlay) addTracers(scene, view);
    if (m_particleVertices.empty() && m_softVertices.empty()) return;
    gl.UseProgram(m_particleProgram);
    gl.UniformMatrix4fv(m_uViewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    gl.BindVertexArray(m_particleVao);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_particleVbo);
    gl.Enable(GL_BLEND);
    gl.DepthMask(GL_FALSE);
    for (const bool soft : {true, false}) {
        const std::vector<Particle>& list = soft ? m_softVertices : m_particleVertices;
        if (list.empty()) continue;
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.size() * sizeof(Particle)), list.data(),
                      GL_STREAM_DRAW);
        if (soft)
            gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else
            gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // additive glow
        gl.DrawArrays(GL_TRIANGLES, 0, GLsizei(list.size()));
    }
    gl.DepthMask(GL_TRUE);
    gl.Disable(GL_BLEND);
}

}  // namespace engine
