#include "engine/render/GlProgram.h"

#include <vector>

namespace engine {

namespace {
GLuint Compile(GLenum kind, const std::string& source, std::string& error) {
  GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex stage: " : "fragment stage: ") + log.data();
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}
}  // namespace

GlProgram GlProgram::Build(const std::string& vertex, const std::string& fragment, std::string& error) {
  GlProgram p;
  p.failed = true;
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
  if (!vs) return p;
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return p;
  }
  const GLuint id = glCreateProgram();
  glAttachShader(id, vs);
  glAttachShader(id, fs);
  glBindAttribLocation(id, 0, "aPosition");
  glBindAttribLocation(id, 1, "aNormal");
  glBindAttribLocation(id, 2, "aColor");
  glBindAttribLocation(id, 3, "aUV");
  glLinkProgram(id);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetProgramiv(id, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(id, length, nullptr, log.data());
    error = std::string("link: ") + log.data();
    glDeleteProgram(id);
    return p;
  }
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
    if (key.size() > 3 && key.compare(key.size() - 3, 3, "[0]") == 0) key.resize(key.size() - 3);
    p.uniforms[key] = Uniform{glGetUniformLocation(id, name), type};
  }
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
