#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {

enum class EBlendMode { OPAQUE, ALPHA, ADDITIVE };
enum class ECullMode { BACK, FRONT, OFF };

// Fixed-function state a shader draws with.
struct ShaderState {
  EBlendMode blend = EBlendMode::OPAQUE;
  bool zWrite = true;
  bool zTest = true;
  ECullMode cull = ECullMode::BACK;
  int renderQueue = 2000;  // below 2500 opaque, drawn first; from 2500 blended, drawn back to front
};

// A GLSL 3.30 program found by name. Scene shaders read the vertex
// attributes aPosition (0), aNormal (1), aColor (2), aUV (3) and get the
// uniforms _ObjectToWorld, _NormalMatrix, _MatrixVP, _MatrixV, _MatrixP,
// _WorldSpaceCameraPos, _LightDir (towards the light), _LightColor and
// _AmbientColor from the renderer, plus their material's properties
// ("_Color", "_MainTex" with "_MainTex_ST" = scale.xy, offset.zw, ...).
// Full-screen shaders for Graphics::Blit start from BLIT_VERTEX_SOURCE
// (out vec2 uv) and get _MainTex (the source), _MainTex_TexelSize,
// _CameraDepthTexture (the source's depth, when it has one) and
// _ProjectionParams = (1, near, far, 1 / far) of the camera being drawn.
class Shader final : public Object {
  ENGINE_TYPE(Shader, Object)

 public:
  Shader() = default;
  ~Shader() override;

  // The shader of that name, or nullptr when none is registered.
  static Shader* Find(std::string_view name);
  // Registers (or replaces) a named program. Built-in names: "Standard",
  // "Unlit/Color", "Unlit/Transparent", "Particles/Unlit",
  // "Hidden/BlitCopy", "DebugDrawShader", "Hidden/SSAO_GI_VIBRANCE".
  static void Register(std::string name, std::string vertexSource, std::string fragmentSource,
                       ShaderState state = {});
  static std::vector<std::string> RegisteredNames();

  const std::string& vertexSource() const { return _vertexSource; }
  const std::string& fragmentSource() const { return _fragmentSource; }
  const ShaderState& state() const { return _state; }
  int renderQueue() const { return _state.renderQueue; }
  int passCount() const { return 1; }

  // False once the GPU refused to build it; draws then skip it and blits
  // through it copy the source unchanged.
  bool isSupported() const { return _supported; }
  const std::string& failure() const { return _failure; }
  void MarkUnsupported(std::string reason);

  static const char* const BLIT_VERTEX_SOURCE;

 private:
  friend struct ShaderRegistry;
  std::string _vertexSource;
  std::string _fragmentSource;
  ShaderState _state;
  bool _supported = true;
  std::string _failure;
};

}  // namespace engine
