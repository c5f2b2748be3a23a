/*
 * Holds GLSL ES sources for meshes, a depth pass, particles and interface quads, and turns source
 * pairs into programs and pixels into textures. buildProgram sends both sources through compile
 * and links the results, with 0 standing for failure at either stage. The mesh pair needs a
 * #version line put in front, and its fragment half a GLOWS definition; the other sources here are
 * complete. The helpers need a current GL context, and the caller owns the names they return.
 */
#include "engine/render/shaders.h"

#include <fmt/format.h>

#include "platform/log.h"

namespace engine {

// One draw takes many copies of a mesh: each copy brings its matrices (worked out on the CPU, so every
// vertex lands where it did when each mesh had its own draw) and its material. The fragment program
// keeps its arithmetic as it is: the picture stays the same to the pixel.
const char* const MeshVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 4) in vec4 aMvp0;  // the copy's model-view-projection matrix, by columns
layout(location = 5) in vec4 aMvp1;
layout(location = 6) in vec4 aMvp2;
layout(location = 7) in vec4 aMvp3;
layout(location = 8) in vec4 aModel0;  // its model matrix
layout(location = 9) in vec4 aModel1;
layout(location = 10) in vec4 aModel2;
layout(location = 11) in vec4 aModel3;
layout(location = 12) in vec4 aNormal0;  // its normal matrix by columns in xyz, its emission in w
layout(location = 13) in vec4 aNormal1;
layout(location = 14) in vec4 aNormal2;
layout(location = 15) in vec4 aColor;
layout(location = 3) in vec4 aUvTransform;  // scale xy, offset zw
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
flat out vec4 vColor;
flat out vec3 vEmission;
void main() {
    gl_Position = mat4(aMvp0, aMvp1, aMvp2, aMvp3) * vec4(aPosition, 1.0);
    vWorld = (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0)).xyz;
    vNormal = mat3(aNormal0.xyz, aNormal1.xyz, aNormal2.xyz) * aNormal;
    vUv = aUv * aUvTransform.xy + aUvTransform.zw;
    vColor = aColor;
    vEmission = vec3(aNormal0.w, aNormal1.w, aNormal2.w);
}
)";

// Light wraps past edge-on: a facing of 0 still gives diffuse 0.2, which reaches 0 at -0.25. For a
// glow, clamp finds the box point nearest the fragment; inside the box the distance is near 0, so
// the test against 0.001 avoids dividing by it. Haze starts 30 units from the eye and stops
// growing at 0.55, reached at 107 units. Emission is added after the ground darkening, so it is
// not dimmed there. GLOWS must not exceed 4, the size of the arrays.
const char* const MeshFragmentShader = R"(
precision mediump float;
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
uniform sampler2D uTexture;
flat in vec4 vColor;
flat in vec3 vEmission;
uniform vec3 uLightDirection;  // direction the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
// Glowing surfaces light what is near them: world boxes and their light, fading with distance. The
// program is built for each number of them (GLOWS, 0 to 4), so a fragment loops over just those.
uniform vec3 uGlowMin[4];
uniform vec3 uGlowMax[4];
uniform vec3 uGlowColor[4];
uniform float uGlowRange;
uniform vec3 uEye;       // camera position, for the haze
uniform vec3 uHaze;      // colour far things fade toward
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float facing = dot(n, -uLightDirection);
    // Wrapped light: faces turned a little away still catch some, so shapes keep their volume.
    float diffuse = clamp(facing * 0.8 + 0.2, 0.0, 1.0);
    // Sky light from above, warm bounce from the ground below.
    vec3 ambient = mix(uAmbient * vec3(0.86, 0.8, 0.74), uAmbient * vec3(1.0, 1.04, 1.12), n.y * 0.5 + 0.5);
    vec3 glow = vec3(0.0);
    for (int i = 0; i < GLOWS; ++i) {
        vec3 toGlow = clamp(vWorld, uGlowMin[i], uGlowMax[i]) - vWorld;
        float d = length(toGlow);
        float f = d > 0.001 ? max(dot(n, toGlow / d) * 0.7 + 0.3, 0.0) : 1.0;
        glow += uGlowColor[i] * f * exp(-d / uGlowRange);
    }
    vec4 t = texture(uTexture, vUv);
    vec3 lit = vColor.rgb * t.rgb * (ambient + uLightColor * diffuse + glow);
    // A soft dark foot where things meet the ground.
    lit *= 0.82 + 0.18 * clamp(vWorld.y * 1.5 + 0.35, 0.0, 1.0);
    vec3 c = lit + vEmission * t.rgb;
    float haze = clamp((length(vWorld - uEye) - 30.0) / 140.0, 0.0, 0.55);
    fragColor = vec4(mix(c, uHaze, haze), vColor.a * t.a);
}
)";

// It reads none of the mesh vertex outputs, which GLSL ES allows, but the vertex source linked
// with it must carry the same #version 300 es line.
const char* const DepthFragmentShader = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() {
    fragColor = vec4(0.0);
}
)";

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

// Here d is 0 at the quad's centre and 1 at the middle of its sides, so the corners are discarded.
// The factor 1.5 and the cap at 1 give a solid core: with colour alpha 1 it is opaque up to d =
// 1/3 and 0.75 at d = 0.5.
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

// One draw takes a run of quads: each copy of the unit quad brings its rectangle, texture corners,
// colour and shape.
const char* const UiVertexShader = R"(#version 300 es
layout(location = 0) in vec2 aPosition;  // unit quad
layout(location = 4) in vec4 aRect;      // x, y, width, height in pixels, origin bottom left
layout(location = 5) in vec4 aUvRect;    // u0, v0, u1, v1
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aShape;     // corner radius in pixels (0: square), radial on, amount 0-1, start angle
layout(location = 8) in float aTextured;
uniform vec2 uScreen;    // screen size in pixels
out vec2 vUv;
out vec2 vLocal;
flat out vec4 vColor;
flat out vec2 vSize;
flat out vec4 vShape;
flat out float vTextured;
void main() {
    vec2 p = aRect.xy + aPosition * aRect.zw;
    gl_Position = vec4(p / uScreen * 2.0 - 1.0, 0.0, 1.0);
    vUv = mix(aUvRect.xy, aUvRect.zw, aPosition);
    vLocal = aPosition;
    vColor = aColor;
    vSize = aRect.zw;
    vShape = aShape;
    vTextured = aTextured;
}
)";

const char* const UiFragmentShader = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec2 vLocal;
flat in vec4 vColor;
flat in vec2 vSize;   // rectangle size in pixels
flat in vec4 vShape;  // corner radius, radial on, amount 0-1, start angle (radians, counter-clockwise from +x)
flat in float vTextured;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (vTextured > 0.5) c *= texture(uTexture, vUv);
    float radius = vShape.x;
    if (radius > 0.0) {
        vec2 p = (vLocal - 0.5) * vSize;
        vec2 q = abs(p) - (vSize * 0.5 - vec2(radius));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    if (vShape.y > 0.5) {
        vec2 p = vLocal - 0.5;
        float angle = atan(p.y, p.x);
        float clockwise = mod(vShape.w - angle, 6.2831853);
        if (clockwise > vShape.z * 6.2831853) discard;
    }
    if (c.a <= 0.0) discard;
    fragColor = c;
}
)";

namespace {

// Returns 0 on failure, a name GL does not give to a shader. The null length array makes GL read
// the source up to its terminating zero.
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
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, name);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, name);
    // Both halves are compiled before this test, so one run logs the errors of both. A half that
    // succeeded is freed here.
    if (!vs || !fs) {
        if (vs) gl.DeleteShader(vs);
        if (fs) gl.DeleteShader(fs);
        return 0;
    }
    const GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    gl.LinkProgram(program);
    // GL only marks an attached shader for deletion and keeps it while the program lives, so
    // deleting the program later frees these too.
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

// Leaves the new texture bound to GL_TEXTURE_2D on the active unit and the unpack alignment at 1.
// A null rgba reserves storage with undefined contents.
GLuint makeTexture(int width, int height, const void* rgba, bool repeat, bool smooth) {
    GLuint tex = 0;
    gl.GenTextures(1, &tex);
    gl.BindTexture(GL_TEXTURE_2D, tex);
    // Rows are tightly packed. Under an alignment of 8, a width of 3 (12 bytes a row) would be
    // read as 16 bytes a row.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    // Only level 0 is uploaded, while GL's default minifying filter expects mipmaps; without this
    // setting the texture would be incomplete and could not be sampled properly.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return tex;
}

}  // namespace engine
