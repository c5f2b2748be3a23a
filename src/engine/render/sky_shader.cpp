/*
 * Supplies the two shader stages that paint the sky over the whole screen without a vertex buffer:
 * the first makes a covering triangle, the second computes the colour of each pixel from its
 * screen position.
 */
#include "engine/render/shaders.h"

namespace engine {

// The corners (-1, -1), (3, -1) and (-1, 3) enclose the whole clip square. Depth 1.0 puts the sky
// on the far plane.
const char* const SkyVertexShader = R"(#version 300 es
// One triangle that covers the screen, made from the vertex index.
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Sizes are given for a screen 960 pixels high and scaled by unit. The ridge sum stays within
// ±0.92, so the far hills rise about 35 to 105 units above the horizon before the camera's height
// shifts them. The near range is mixed in last, so it covers the far one.
const char* const SkyFragmentShader = R"(#version 300 es
precision highp float;
uniform vec2 uScreen;      // pixels
uniform float uHorizon;    // pixel row of the horizon
uniform vec3 uTop;         // sky colour overhead
uniform vec3 uLow;         // sky colour at the horizon
uniform vec3 uFarHills;    // the farthest range, hazy
uniform vec3 uNearHills;   // the nearer range
uniform vec2 uParallax;    // camera x and height in metres, to slide the ranges
out vec4 fragColor;
float ridge(float x, float seed) {
    return sin(x * 1.7 + seed) * 0.5 + sin(x * 3.1 + seed * 2.3) * 0.3 + sin(x * 7.3 + seed * 0.7) * 0.12;
}
void main() {
    vec2 p = gl_FragCoord.xy;
    float unit = uScreen.y / 960.0;
    float above = (p.y - uHorizon) / uScreen.y;
    vec3 sky = mix(uLow, uTop, smoothstep(0.0, 0.75, above));
    // A warm glow low in the sky, toward the sun on the left.
    float sun = exp(-length((p - vec2(uScreen.x * 0.15, uHorizon + 260.0 * unit)) / (420.0 * unit)));
    sky += vec3(1.0, 0.78, 0.45) * sun * 0.22;
    // Two ranges of hills; the farther one moves less as the camera moves.
    float x = (p.x - uScreen.x * 0.5) / unit;
    float far = uHorizon + (70.0 + 38.0 * ridge((x + uParallax.x * 6.0) / 160.0, 1.3)) * unit - uParallax.y * 2.0 * unit;
    float near = uHorizon + (28.0 + 26.0 * ridge((x + uParallax.x * 14.0) / 90.0, 4.1)) * unit - uParallax.y * 5.0 * unit;
    vec3 c = sky;
    float edge = 1.5 * unit;
    c = mix(c, mix(uFarHills, uLow, 0.25 * clamp((far - p.y) / (120.0 * unit), 0.0, 1.0)), smoothstep(far + edge, far - edge, p.y));
    c = mix(c, uNearHills * (0.9 + 0.1 * clamp((near - p.y) / (60.0 * unit), 0.0, 1.0)), smoothstep(near + edge, near - edge, p.y));
    fragColor = vec4(c, 1.0);
}
)";

}  // namespace engine
