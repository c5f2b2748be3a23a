// Draws the scene's objects: every enabled mesh renderer on an active object with its material and
// world transform over a sky with distant hills, lit by a warm sun and a sky/ground ambient and hazed
// with distance, then particle effects as billboards and tracers as streaks. A hit shakes the view for a
// moment: only the picture moves, the camera object keeps its pose.
#pragma once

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
    };
    struct Particle {
        float x, y, z, u, v, r, g, b, a;
    };
    GLuint texture(const std::string& name);
    void clearWithSky(const CameraView& view, int width, int height);
    void useMeshProgram(const CameraView& view);
    void drawMesh(const CameraView& view, const platform::MeshRenderer& renderer, const glm::mat4& model,
                  const platform::Material* material);
    void drawSky(const CameraView& view, int width, int height);
    void drawParticles(platform::Scene& scene, const CameraView& view, bool overlay);
    // Adds the flying tracers to the glowing particles: a streak each, and a glint where it started.
    void addTracers(platform::Scene& scene, const CameraView& view);

    GLuint m_meshProgram = 0, m_particleProgram = 0, m_skyProgram = 0, m_skyVao = 0;
    GLint m_uEye = -1, m_uHaze = -1;
    GLint m_uSkyScreen = -1, m_uSkyHorizon = -1, m_uSkyTop = -1, m_uSkyLow = -1, m_uSkyFar = -1,
          m_uSkyNear = -1, m_uSkyParallax = -1;
    GLint m_uMvp = -1, m_uNormalMatrix = -1, m_uUvTransform = -1, m_uColor = -1, m_uLightDirection = -1,
          m_uLightColor = -1, m_uAmbient = -1, m_uTexture = -1, m_uViewProjection = -1;
    GLint m_uModel = -1, m_uEmission = -1, m_uGlowCount = -1, m_uGlowMin = -1, m_uGlowMax = -1,
          m_uGlowColor = -1, m_uGlowRange = -1;
    std::vector<GpuMesh> m_meshes;             // by MeshKind
    std::map<std::string, GLuint> m_textures;  // "" is plain white
    GLuint m_particleVao = 0, m_particleVbo = 0;
    std::vector<Particle> m_particleVertices;  // glowing: sparks, confetti, fire
    std::vector<Particle> m_softVertices;      // dust and smoke, blended over what is behind
    int m_drawnMeshes = 0, m_drawnParticles = 0;
    CameraView m_lastView;
    int m_lastWidth = 0, m_lastHeight = 0;
};

}  // namespace engine
