/*
 * Turns a pair of GLSL sources into a linked program plus a table of its uniforms, so later code
 * can set values without asking the driver for locations. Build links first, then lists the active
 * uniforms, then fills the renderer's own location fields from that table. There is no destructor,
 * so copies share one program and Destroy belongs to a single owner.
 */
#include "engine/render/GlProgram.h"

#include "engine/render/GlShaderBuild.h"

namespace engine {

namespace {
// The vertex inputs of the built-in shaders, bound to the renderer's buffer slots.
constexpr GlAttributeBinding MESH_ATTRIBUTES[] = {{0, "aPosition"}, {1, "aNormal"}, {2, "aColor"}, {3, "aUV"}};
}  // namespace

GlProgram GlProgram::Build(const std::string& vertex, const std::string& fragment, std::string& error) {
  GlProgram p;
  p.failed = true;
  const GLuint id = BuildGlProgram(vertex.c_str(), fragment.c_str(), MESH_ATTRIBUTES, error);
  if (!id) return p;
  p.id = id;
  p.failed = false;
  GLint count = 0;
  glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char name[256];
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(id, static_cast<GLuint>(i), sizeof(name), &length, &size, &type, name);
    std::string key(name, static_cast<size_t>(length));
    // OpenGL may report an array by its first element, so "_Weights[0]" is stored as "_Weights";
    // the location is still asked for with the reported name.
    if (key.size() > 3 && key.compare(key.size() - 3, 3, "[0]") == 0) key.resize(key.size() - 3);
    p.uniforms[key] = Uniform{glGetUniformLocation(id, name), type};
  }
  // A uniform the linker dropped is not in the table and gets -1, which the senders test for.
  auto loc = [&](const char* n) {
    const Uniform* u = p.Find(n);
    return u ? u->location : -1;
  };
  p.objectToWorld = loc("_ObjectToWorld");
  p.normalMatrix = loc("_NormalMatrix");
  p.matrixVP = loc("_MatrixVP");
  p.matrixV = loc("_MatrixV");
  p.matrixP = loc("_MatrixP");
  p.cameraPos = loc("_WorldSpaceCameraPos");
  p.lightDir = loc("_LightDir");
  p.lightColor = loc("_LightColor");
  p.ambient = loc("_AmbientColor");
  p.mainTex = loc("_MainTex");
  p.mainTexST = loc("_MainTex_ST");
  p.mainTexTexelSize = loc("_MainTex_TexelSize");
  p.depthTex = loc("_CameraDepthTexture");
  p.projectionParams = loc("_ProjectionParams");
  return p;
}

void GlProgram::Destroy() {
  if (id) glDeleteProgram(id);
  id = 0;
}

const GlProgram::Uniform* GlProgram::Find(std::string_view name) const {
  auto it = uniforms.find(std::string(name));
  return it == uniforms.end() ? nullptr : &it->second;
}

}  // namespace engine
