/*
 * Supplies the GLSL ES 3.00 sources of the mesh, particle and UI programs and turns sources and
 * pixel arrays into GL objects. buildProgram passes each stage through compile, links the two and
 * gives the caller a program id to delete, or 0 after logging the driver's message. The vertex
 * sources fix their attribute locations to the AttributeSlot numbers, so a vertex layout works
 * without asking the program. The functions go through the gl table and need a current context.
 */
#include "engine/render/shaders.h"

#include <fmt/format.h>

#include "platform/log.h"

namespace engine {

// The normal has its own matrix because a non-uniform scale in uModel would tilt it off the
// surface. Texture coordinates are scaled first, then shifted: (1, 1) with a transform of (2, 2,
// 0.5, 0) becomes (2.5, 2).
const char* const MeshVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform vec4 uUvTransform;  // scale xy, offset zw
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
void main() {
    gl_Position = uMvp * vec4(aPosition, 1.0);
    vWorld = (uModel * vec4(aPosition, 1.0)).xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
}
)";

// Clamping the position into a glow box gives the box's nearest point, so d is 0 inside it; the
// 0.001 test then avoids a division by zero. A surface side-on to the glow still gets 0.3 of it,
// one facing away gets none. At a distance of uGlowRange about 37% is left. The arrays hold four
// boxes, which is also the loop's limit.
const char* const MeshFragmentShader = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uLightDirection;  // direction the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
// Glowing surfaces light what is near them: world boxes and their light, fading with distance.
uniform int uGlowCount;
uniform vec3 uGlowMin[4];
uniform vec3 uGlowMax[4];
uniform vec3 uGlowColor[4];
uniform float uGlowRange;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    vec3 glow = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        if (i >= uGlowCount) break;
        vec3 toGlow = clamp(vWorld, uGlowMin[i], uGlowMax[i]) - vWorld;
        float d = length(toGlow);
        float facing = d > 0.001 ? max(dot(n, toGlow / d) * 0.7 + 0.3, 0.0) : 1.0;
        glow += uGlowColor[i] * facing * exp(-d / uGlowRange);
    }
    vec4 t = texture(uTexture, vUv);
    vec3 lit = uColor.rgb * t.rgb * (uAmbient + uLightColor * diffuse + glow);
    fragColor = vec4(lit + uEmission * t.rgb, uColor.a * t.a);
}
)";

// Positions arrive in world space, so there is no model matrix. Slot 1 stays free because normals
// own it in the shared numbering.
const char* const ParticleVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

// The distance d is 0 in the middle and 1 halfway along an edge, so the corners are discarded. The
// factor 1.5 keeps an opaque particle solid up to d = 1/3, where (1 - 1/3) × 1.5 = 1, and fades it
// from there.
const char* const ParticleFragmentShader = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float d = length(vUv - vec2(0.5)) * 2.0;
    float a = vColor.a * clamp(1.0 - d, 0.0, 1.0) * 1.5;
    if (a <= 0.0) discard;
    fragColor = vec4(vColor.rgb, min(a, 1.0));
}
)";

// Pixels become clip coordinates: x = 200 on a screen 800 wide gives 200 / 800 × 2 - 1 = -0.5.
const char* const UiVertexShader = R"(#version 300 es
layout(location = 0) in vec2 aPosition;  // unit quad
uniform vec4 uRect;      // x, y, width, height in pixels, origin bottom left
uniform vec2 uScreen;    // screen size in pixels
uniform vec4 uUvRect;    // u0, v0, u1, v1
out vec2 vUv;
out vec2 vLocal;
void main() {
    vec2 p = uRect.xy + aPosition * uRect.zw;
    gl_Position = vec4(p / uScreen * 2.0 - 1.0, 0.0, 1.0);
    vUv = mix(uUvRect.xy, uUvRect.zw, aPosition);
    vLocal = aPosition;
}
)";

// The corner test is a signed distance in pixels, negative inside, and clamping 0.5 - d gives an
// edge one pixel soft. The radial test measures clockwise from the start angle: starting at the
// top with amount 0.25, a pixel to the left lies three quarters of a turn on and is discarded.
const char* const UiFragmentShader = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec2 vLocal;
uniform vec4 uColor;
uniform int uTextured;
uniform sampler2D uTexture;
uniform vec2 uSize;      // rectangle size in pixels
uniform float uRadius;   // corner radius in pixels (0: square corners)
uniform vec3 uRadial;    // on, amount 0-1, start angle (radians, counter-clockwise from +x)
out vec4 fragColor;
void main() {
    vec4 c = uColor;
    if (uTextured == 1) c *= texture(uTexture, vUv);
    if (uRadius > 0.0) {
        vec2 p = (vLocal - 0.5) * uSize;
        vec2 q = abs(p) - (uSize * 0.5 - vec2(uRadius));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - uRadius;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    if (uRadial.x > 0.5) {
        vec2 p = vLocal - 0.5;
        float angle = atan(p.y, p.x);
        float clockwise = mod(uRadial.z - angle, 6.2831853);
        if (clockwise > uRadial.y * 6.2831853) discard;
    }
    if (c.a <= 0.0) discard;
    fragColor = c;
}
)";

namespace {

// On failure the shader is deleted here, so a caller has nothing to free when it gets 0.
GLuint compile(GLenum type, const char* source, const std::string& name) {
    const GLuint shader = gl.CreateShader(type);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        platform::Log::error(fmt::format("[render] {} {} shader: {}", name,
                                         type == GL_VERTEX_SHADER ? "vertex" : "fragment", log));
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLuint buildProgram(const char* vertexSource, const char* fragmentSource, const std::string& name) {
    // Both stages are compiled before either is checked, so one run logs the errors of both.
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, name);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, name);
    if (!vs || !fs) {
        if (vs) gl.DeleteShader(vs);
        if (fs) gl.DeleteShader(fs);
        return 0;
    }
    const GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    gl.LinkProgram(program);
    // GL only marks an attached shader for deletion; it goes away with the program.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl.GetProgramInfoLog(program, sizeof log, nullptr, log);
        platform::Log::error(fmt::format("[render] {} program: {}", name, log));
        gl.DeleteProgram(program);
        return 0;
    }
    return program;
}

// The caller owns the texture, which is left bound to the active unit. The pixels must be tightly
// packed, width × height × 4 bytes.
GLuint makeTexture(int width, int height, const void* rgba, bool repeat, bool smooth) {
    GLuint tex = 0;
    gl.GenTextures(1, &tex);
    gl.BindTexture(GL_TEXTURE_2D, tex);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    // GL's default minifying filter expects mipmaps. None are made here, so without this line the
    // texture would be incomplete and could not be sampled properly.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return tex;
}

}  // namespace engine
