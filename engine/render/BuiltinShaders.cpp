/*
 * Holds the GLSL sources of the basic programs and registers them by name with their render state.
 * The scene programs share one vertex stage and differ in fragment stage or state, while the blit
 * pairs the full-screen triangle with a plain copy.
 */
#include "engine/render/BuiltinShaders.h"

#include "engine/render/AmbientOcclusionShader.h"
#include "engine/render/Shader.h"

namespace engine {

// Needs no vertex attributes: ids 0, 1 and 2 give p = (0,0), (2,0) and (0,2), so corners at
// (-1,-1), (3,-1) and (-1,3). The part on screen has uv from 0 to 1.
const char* const Shader::BLIT_VERTEX_SOURCE = R"(#version 330 core
out vec2 uv;
void main() {
  // One triangle that covers the screen.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

namespace BuiltinShaders {
namespace {

const char* const SCENE_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
uniform mat4 _ObjectToWorld;
uniform mat3 _NormalMatrix;
uniform mat4 _MatrixVP;
uniform vec4 _MainTex_ST;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUV;
void main() {
  gl_Position = _MatrixVP * (_ObjectToWorld * vec4(aPosition, 1.0));
  vNormal = _NormalMatrix * aNormal;
  vColor = aColor;
  vUV = aUV * _MainTex_ST.xy + _MainTex_ST.zw;
}
)";

// The normal is normalised again because interpolation between vertices shortens it. Faces turned
// away from _LightDir keep only the ambient term, and light leaves alpha alone.
const char* const LIT_FRAGMENT = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
in vec2 vUV;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec3 _LightDir;
uniform vec4 _LightColor;
uniform vec4 _AmbientColor;
out vec4 fragColor;
void main() {
  vec4 albedo = _Color * vColor * texture(_MainTex, vUV);
  float diffuse = max(dot(normalize(vNormal), _LightDir), 0.0);
  fragColor = vec4(albedo.rgb * (_AmbientColor.rgb + _LightColor.rgb * diffuse), albedo.a);
}
)";

const char* const UNLIT_FRAGMENT = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
in vec2 vUV;
uniform vec4 _Color;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() {
  fragColor = _Color * vColor * texture(_MainTex, vUV);
}
)";

const char* const BLIT_COPY_FRAGMENT = R"(#version 330 core
in vec2 uv;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() {
  fragColor = texture(_MainTex, uv);
}
)";

}  // namespace

void RegisterAll() {
  Shader::Register("Standard", SCENE_VERTEX, LIT_FRAGMENT);
  Shader::Register("Unlit/Color", SCENE_VERTEX, UNLIT_FRAGMENT);
  ShaderState blended;
  blended.blend = EBlendMode::ALPHA;
  // Without depth writes, a see-through surface does not hide what is drawn behind it later.
  blended.zWrite = false;
  blended.renderQueue = 3000;
  Shader::Register("Unlit/Transparent", SCENE_VERTEX, UNLIT_FRAGMENT, blended);
  // Each state is copied from the one before, so a change to the blended state also reaches the
  // particle and debug programs.
  ShaderState particles = blended;
  particles.cull = ECullMode::OFF;
  Shader::Register("Particles/Unlit", SCENE_VERTEX, UNLIT_FRAGMENT, particles);
  ShaderState debug = particles;
  debug.renderQueue = 4000;
  Shader::Register("DebugDrawShader", SCENE_VERTEX, UNLIT_FRAGMENT, debug);
  ShaderState blit;
  blit.zWrite = false;
  // The triangle must cover every pixel whatever depth the target already holds.
  blit.zTest = false;
  blit.cull = ECullMode::OFF;
  Shader::Register("Hidden/BlitCopy", Shader::BLIT_VERTEX_SOURCE, BLIT_COPY_FRAGMENT, blit);
  RegisterAmbientOcclusionShader();
}

}  // namespace BuiltinShaders
}  // namespace engine
