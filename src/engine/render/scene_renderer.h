// Draws the scene's objects: every enabled mesh renderer on an active object with its material and
// world transform over a sky with distant hills, lit by a warm sun and a sky/ground ambient and hazed
// with distance, then particle effects as billboards and tracers as streaks. A hit shakes the view for a
// moment: only the picture moves, the camera object keeps its pose.
//
// Copies of one mesh with one texture go in one instanced draw. Opaque surfaces come first, the large
// ones nearest first, so the depth test spares the hidden parts of those behind; the sky then fills
// only what nothing covers, and see-through surfaces follow from far to near.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/gl.h"

namespace platform {
class Material;
class MeshRenderer;
class Scene;
}  // namespace platform

namespace engine {

/// The 3D half of a frame; needs a current GL context from init() to the destructor.
class SceneRenderer {
  public:
    /// Glowing surfaces (emissive materials) that light their surroundings in a frame, at most.
    static constexpr int MaxGlows = 4;

    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Builds programs, meshes and the white texture; false with a "[render]" log line on failure.
    bool init();
    /// Clears to the camera's background and draws the scene into a viewport of that size in pixels.
    void draw(platform::Scene& scene, int width, int height);
    /// Draws the celebration effects (confetti, fireworks) again over everything, so the panels shown
    /// at a win do not hide them; call after the UI.
    void drawOverlay(platform::Scene& scene, int width, int height);
    /// Where a world point showed in the last draw() (pixels, origin bottom left); none behind the eye.
    std::optional<platform::Vector2> toScreen(platform::Vector3 world) const;
    /// Mesh renderers drawn by the last draw().
    int drawnMeshes() const { return m_drawnMeshes; }
    /// Particles drawn by the last draw().
    int drawnParticles() const { return m_drawnParticles; }

  private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0;
        GLsizei count = 0;
        glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};  // object space
    };
    struct Particle {
        float x, y, z, u, v, r, g, b, a;
    };
    // One copy of a mesh in an instanced draw, as the mesh program reads it.
    struct Instance {
        float mvp[16];
        float model[16];
        float normal[12];  // the normal matrix's columns, each with a component of the emission
        float color[4];
        float uvTransform[4];  // scale xy, offset zw
    };
    // Copies of one mesh with one texture, drawn together: instances [first, first + count).
    struct Batch {
        std::size_t mesh;
        GLuint texture;
        int first, count;
    };
    // The lit mesh program for a number of glowing surfaces.
    struct MeshProgram {
        GLuint id = 0;
        GLint uLightDirection = -1, uLightColor = -1, uAmbient = -1, uTexture = -1, uEye = -1, uHaze = -1,
              uGlowMin = -1, uGlowMax = -1, uGlowColor = -1, uGlowRange = -1;
        bool build(int glows);
    };
    GLuint texture(const std::string& name);
    void clearScreen(int width, int height);
    void useMeshProgram(const MeshProgram& program, const CameraView& view);
    void drawBatches(const std::vector<Batch>& batches);
    void drawSky(const CameraView& view, int width, int height);
    void drawParticles(platform::Scene& scene, const CameraView& view, bool overlay);
    // Adds the flying tracers to the glowing particles: a streak each, and a glint where it started.
    void addTracers(platform::Scene& scene, const CameraView& view);

    std::array<MeshProgram, MaxGlows + 1> m_meshPrograms;  // by the number of glows in the frame
    GLuint m_depthProgram = 0, m_particleProgram = 0, m_skyProgram = 0, m_skyVao = 0;
    GLint m_uSkyScreen = -1, m_uSkyHorizon = -1, m_uSkyTop = -1, m_uSkyLow = -1, m_uSkyFar = -1,
          m_uSkyNear = -1, m_uSkyParallax = -1;
    GLint m_uViewProjection = -1;
    std::vector<GpuMesh> m_meshes;             // by MeshKind
    std::map<std::string, GLuint> m_textures;  // "" is plain white
    GLuint m_instanceVbo = 0;
    std::vector<Instance> m_instances;  // this frame's copies, opaque batches first
    std::vector<Batch> m_depthBatches, m_opaqueBatches, m_transparentBatches;
    GLuint m_particleVao = 0, m_particleVbo = 0;
    std::vector<Particle> m_particleVertices;  // glowing: sparks, confetti, fire
    std::vector<Particle> m_softVertices;      // dust and smoke, blended over what is behind
    int m_drawnMeshes = 0, m_drawnParticles = 0;
    CameraView m_lastView;
    int m_lastWidth = 0, m_lastHeight = 0;
};

}  // namespace engine
