#include "engine/render/AmbientOcclusionShader.h"

#include "engine/render/Shader.h"

namespace engine {

namespace {

// Screen-space ambient occlusion from the depth texture alone, then a
// gentle vibrance (saturation) boost and an optional corner vignette.
//
// Occlusion looks at pairs of samples on opposite sides of the pixel: on a
// flat or sloping surface the pair's mean depth matches the centre, in a
// crease (a box standing on the floor, a shelf against a wall) it lies in
// front of it. Pairs with a depth jump beyond `cutoff` (an outline against
// the distance) are ignored, so silhouettes get no dark halo.
const char* const FRAGMENT = R"(#version 330 core
in vec2 uv;
uniform sampler2D _MainTex;
uniform sampler2D _CameraDepthTexture;
uniform vec4 _ProjectionParams;
uniform float intensity;
uniform float spread;
uniform vec4 offset;
uniform float cutoff;
uniform float threshold;
uniform float vignetteAmount;
out vec4 fragColor;

float LinearDepth(vec2 p) {
  float d = texture(_CameraDepthTexture, clamp(p, vec2(0.0), vec2(1.0))).r;
  float n = _ProjectionParams.y;
  float f = _ProjectionParams.z;
  float z = d * 2.0 - 1.0;
  return (2.0 * n * f) / (f + n - z * (f - n));
}

void main() {
  vec4 colour = texture(_MainTex, uv);
  float raw = texture(_CameraDepthTexture, uv).r;
  float occlusion = 0.0;
  if (raw < 0.99999) {
    float centre = LinearDepth(uv);
    const int PAIRS = 6;
    for (int i = 0; i < PAIRS; ++i) {
      float angle = float(i) * 2.3999632;
      float ring = 0.35 + 0.65 * float(i + 1) / float(PAIRS);
      vec2 o = vec2(cos(angle), sin(angle)) * ring * (spread + offset.xy * 0.5);
      float a = LinearDepth(uv + o);
      float b = LinearDepth(uv - o);
      float crease = (centre - 0.5 * (a + b)) / centre;
      float jump = max(centre - min(a, b), 0.0) / centre;
      float inRange = 1.0 - smoothstep(cutoff * 0.5, cutoff, jump);
      occlusion += smoothstep(0.0, threshold * 0.05, crease) * inRange;
    }
    occlusion /= float(PAIRS);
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
  Shader::Register(AMBIENT_OCCLUSION_SHADER_NAME, Shader::BLIT_VERTEX_SOURCE, FRAGMENT, blit);
}

}  // namespace engine
