#pragma once

#include <epoxy/gl.h>

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/math/Math.h"

namespace engine {

class Shader;

// A linked GLSL program with its uniforms looked up once.
struct GlProgram {
  struct Uniform {
    GLint location = -1;
    GLenum type = 0;
  };

  GLuint id = 0;
  bool failed = false;
  uint64_t cameraGeneration = 0;  // camera uniforms last sent for this camera
  std::unordered_map<std::string, Uniform> uniforms;
  // The uniforms the renderer itself sets.
  GLint objectToWorld = -1, normalMatrix = -1, matrixVP = -1, matrixV = -1, matrixP = -1;
  GLint cameraPos = -1, lightDir = -1, lightColor = -1, ambient = -1;
  GLint mainTex = -1, mainTexST = -1, mainTexTexelSize = -1, depthTex = -1, projectionParams = -1;

  // Compiles and links; on failure `failed` is set and `error` says why.
  static GlProgram Build(const std::string& vertex, const std::string& fragment, std::string& error);
  void Destroy();
  const Uniform* Find(std::string_view name) const;
};

}  // namespace engine
