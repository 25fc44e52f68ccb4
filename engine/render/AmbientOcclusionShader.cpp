#include "engine/render/AmbientOcclusionShader.h"

#include "engine/render/Shader.h"

namespace engine {

namespace {

// Screen-space ambient occlusion from the depth texture alone, measured at
// half size. Each pixel's view-space position comes back from its depth; its
// normal from the neighbour on each axis that lies on the same surface (so a
// pixel on an outline takes its own surface's normal, not a slope across the
// gap). Samples on a disc around it occlude by how far they rise above its
// surface (the cosine to the normal, less `threshold` / 2 so that a flat or
// gently curved surface stays open), and only while they are near: past
// `cutoff` of the contact range the weight falls to 0 at the range, twice the
// disc's radius in the scene. A crease (a box on the floor, a shelf at a
// wall) darkens; a convex edge does not (its samples fall away below the
// surface); a silhouette against anything farther than the range gets no
// halo. The disc spans `spread` + `offset` of the frame on each axis. Four
// rotations of the sample pattern alternate over 2x2 pixels, and the
// composite's 2x2 gather averages them.
const char* const OCCLUSION_FRAGMENT = R"(#version 330 core
in vec2 uv;
uniform sampler2D _CameraDepthTexture;
uniform vec4 _ProjectionParams;
uniform mat4 _MatrixP;
uniform float spread;
uniform vec4 offset;
uniform float cutoff;
uniform float threshold;
out vec4 fragColor;

const int SAMPLES = 8;
ivec2 fullSize;

float LinearDepth(float d) {
  float n = _ProjectionParams.y;
  float f = _ProjectionParams.z;
  return (2.0 * n * f) / (f + n - (d * 2.0 - 1.0) * (f - n));
}

vec3 ViewPosition(ivec2 px) {
  px = clamp(px, ivec2(0), fullSize - 1);
  float z = LinearDepth(texelFetch(_CameraDepthTexture, px, 0).r);
  vec2 ndc = (vec2(px) + 0.5) / vec2(fullSize) * 2.0 - 1.0;
  return vec3(ndc.x * z / abs(_MatrixP[0][0]), ndc.y * z / abs(_MatrixP[1][1]), z);
}

void main() {
  fullSize = textureSize(_CameraDepthTexture, 0);
  ivec2 cell = ivec2(gl_FragCoord.xy);
  ivec2 px = min(cell * 2, fullSize - 1);
  float raw = texelFetch(_CameraDepthTexture, px, 0).r;
  if (raw >= 0.99999) {
    fragColor = vec4(0.0, 1.0, 1.0, 1.0);  // nothing drawn: open, at the far plane
    return;
  }
  vec3 c = ViewPosition(px);
  vec3 l = ViewPosition(px - ivec2(1, 0)), r = ViewPosition(px + ivec2(1, 0));
  vec3 d = ViewPosition(px - ivec2(0, 1)), u = ViewPosition(px + ivec2(0, 1));
  vec3 dx = abs(r.z - c.z) < abs(c.z - l.z) ? r - c : c - l;
  vec3 dy = abs(u.z - c.z) < abs(c.z - d.z) ? u - c : c - d;
  vec3 n = normalize(cross(dx, dy));
  if (dot(n, c) > 0.0) n = -n;  // facing the camera

  vec2 radius = (vec2(spread) + offset.xy) * vec2(fullSize);  // pixels
  float discInScene = radius.x * 2.0 * c.z / (abs(_MatrixP[0][0]) * float(fullSize.x));
  float range = 2.0 * discInScene;
  float bias = 0.5 * threshold;
  int phase = (cell.x & 1) + 2 * (cell.y & 1);
  float rotation = float(phase) * 1.5707963;
  float occlusion = 0.0;
  for (int i = 0; i < SAMPLES; ++i) {
    float angle = float(i) * 2.3999632 + rotation;
    float along = sqrt((float(i) + 0.25 + 0.125 * float(phase)) / float(SAMPLES));
    vec3 s = ViewPosition(px + ivec2(vec2(cos(angle), sin(angle)) * along * radius));
    vec3 v = s - c;
    float dist = length(v) + 1e-4;
    float near = 1.0 - smoothstep(cutoff, 1.0, dist / range);
    occlusion += max(dot(v, n) / dist - bias, 0.0) * near;
  }
  // At most half the disc rises above a surface in a right-angled crease.
  occlusion = clamp(2.0 * occlusion / (float(SAMPLES) * (1.0 - bias)), 0.0, 1.0);
  float depth = clamp(c.z / _ProjectionParams.z, 0.0, 1.0) * 255.0;
  fragColor = vec4(occlusion, floor(depth) / 255.0, fract(depth), 1.0);
}
)";

// The frame darkened by the half-size occlusion, a gentle vibrance
// (saturation) boost and an optional corner vignette. Each pixel averages
// the 2x2 half-size samples around it, weighted by how close each sample's
// depth is to its own: across an outline the other side's samples count
// for almost nothing, so the occlusion keeps to its surface.
const char* const COMPOSITE_FRAGMENT = R"(#version 330 core
in vec2 uv;
uniform sampler2D _MainTex;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _OcclusionTex;
uniform vec4 _ProjectionParams;
uniform float intensity;
uniform float vignetteAmount;
out vec4 fragColor;

void main() {
  ivec2 fullSize = textureSize(_CameraDepthTexture, 0);
  ivec2 px = min(ivec2(uv * vec2(fullSize)), fullSize - 1);
  vec4 colour = texelFetch(_MainTex, px, 0);
  float raw = texelFetch(_CameraDepthTexture, px, 0).r;
  float occlusion = 0.0;
  if (raw < 0.99999) {
    float n = _ProjectionParams.y;
    float f = _ProjectionParams.z;
    float depth = (2.0 * n * f) / (f + n - (raw * 2.0 - 1.0) * (f - n)) / f;
    ivec2 halfSize = textureSize(_OcclusionTex, 0);
    ivec2 base = clamp((px - 1) >> 1, ivec2(0), max(halfSize - 2, ivec2(0)));
    float total = 0.0;
    for (int i = 0; i < 4; ++i) {
      vec4 s = texelFetch(_OcclusionTex, min(base + ivec2(i & 1, i >> 1), halfSize - 1), 0);
      float sampleDepth = s.g + s.b / 255.0;
      float w = 1.0 / (0.002 + abs(sampleDepth - depth) / max(depth, 1e-6));
      occlusion += s.r * w;
      total += w;
    }
    occlusion /= total;
  }
  vec3 c = colour.rgb * (1.0 - clamp(intensity, 0.0, 1.0) * occlusion);
  float luma = dot(c, vec3(0.299, 0.587, 0.114));
  c = max(mix(vec3(luma), c, 1.0 + 0.2 * intensity), vec3(0.0));
  float edge = length(uv - vec2(0.5)) * 1.41421356;
  c *= 1.0 - vignetteAmount * 0.6 * smoothstep(0.35, 1.0, edge);
  fragColor = vec4(c, colour.a);
}
)";

}  // namespace

void RegisterAmbientOcclusionShader() {
  ShaderState blit;
  blit.zWrite = false;
  blit.zTest = false;
  blit.cull = ECullMode::OFF;
  Shader::Register(AMBIENT_OCCLUSION_PASS_SHADER_NAME, Shader::BLIT_VERTEX_SOURCE, OCCLUSION_FRAGMENT, blit);
  Shader::Register(AMBIENT_OCCLUSION_SHADER_NAME, Shader::BLIT_VERTEX_SOURCE, COMPOSITE_FRAGMENT, blit);
}

}  // namespace engine
