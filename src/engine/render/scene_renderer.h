// Draws the scene's objects: every enabled mesh renderer on an active object with its material and
// world transform, lit by one directional light and ambient, then particle effects as billboards.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/gl.h"

namespace platform {
class Scene;
}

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
    void drawParticles(platform::Scene& scene, const CameraView& view);

    GLuint m_meshProgram = 0, m_particleProgram = 0;
    GLint m_uMvp = -1, m_uNormalMatrix = -1, m_uUvTransform = -1, m_uColor = -1, m_uLightDirection = -1,
          m_uLightColor = -1, m_uAmbient = -1, m_uTexture = -1, m_uViewProjection = -1;
    GLint m_uModel = -1, m_uEmission = -1, m_uGlowCount = -1, m_uGlowMin = -1, m_uGlowMax = -1,
          m_uGlowColor = -1, m_uGlowRange = -1;
    std::vector<GpuMesh> m_meshes;             // by MeshKind
    std::map<std::string, GLuint> m_textures;  // "" is plain white
    GLuint m_particleVao = 0, m_particleVbo = 0;
    std::vector<Particle> m_particleVertices;
    int m_drawnMeshes = 0, m_drawnParticles = 0;
};

}  // namespace engine
