// The renderer's GLSL ES 3.00 programs (the same sources a phone's GL ES 3 driver compiles) and the
// helpers that build them.
#pragma once

#include <string>

#include "engine/render/gl.h"

namespace engine {

/// Attribute slots shared by every program; from AttrInstance on, each copy of an instanced draw
/// brings its own values (four slots for a matrix, one for each vector after it).
enum AttributeSlot : GLuint { AttrPosition = 0, AttrNormal = 1, AttrUv = 2, AttrColor = 3, AttrInstance = 4 };

/// Vertex source of the lit mesh program, without its `#version` line: each copy of the mesh brings
/// its model-view-projection, model and normal matrices, colour, texture scale and offset and emission.
extern const char* const MeshVertexShader;
/// Fragment source of the lit mesh program (no `#version` line either, and GLOWS defined to the number
/// of glowing surfaces, 0 to 4): one directional light plus ambient, the glows' light, material colour
/// × texture, haze.
extern const char* const MeshFragmentShader;
/// Fragment source of the depth-only program that runs the mesh vertex source first for the large
/// surfaces (the colour is masked off).
extern const char* const DepthFragmentShader;
/// Camera-facing particle quads with a soft round edge.
extern const char* const ParticleVertexShader;
/// Fragment source of the particle program.
extern const char* const ParticleFragmentShader;
/// The sky behind the scene: a gradient from the horizon up, a warm glow and two ranges of hills
/// that slide with the camera (sky_shader.cpp).
extern const char* const SkyVertexShader;
/// Fragment source of the sky program.
extern const char* const SkyFragmentShader;
/// UI quads in screen pixels, many to a draw: plain, textured (text, icons), rounded, radially filled.
extern const char* const UiVertexShader;
/// Fragment source of the UI program.
extern const char* const UiFragmentShader;

/// Compiles and links a program; 0 with a "[render]" log line holding the driver's message on failure.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, const std::string& name);

/// Makes an RGBA8 texture from bottom-up rows; `repeat` tiles it, else edges are clamped.
GLuint makeTexture(int width, int height, const void* rgba, bool repeat, bool smooth = true);

}  // namespace engine
