/*
 * Compiles GLSL sources and links them, turning a failure into a readable message and deleting
 * what was created up to then. BuildGlProgram compiles the vertex stage, then the fragment stage,
 * and stops at the first that fails, so `error` describes a single step; on success `error` is
 * left untouched.
 */
#include "engine/render/GlShaderBuild.h"

#include <vector>

namespace engine {

namespace {

// The info log of a shader or program, read with the matching pair of calls.
template <typename GetIv, typename GetLog>
std::string InfoLog(GLuint object, GetIv getIv, GetLog getLog) {
  GLint length = 0;
  getIv(object, GL_INFO_LOG_LENGTH, &length);
  // The reported length includes the closing zero. With no log it is 0, and the single zeroed byte
  // still makes a valid empty string.
  std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
  getLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
  return log.data();
}

GLuint CompileStage(GLenum stage, const char* source, std::string& error) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  error = std::string(stage == GL_VERTEX_SHADER ? "vertex stage: " : "fragment stage: ") +
          InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
  glDeleteShader(shader);
  return 0;
}

}  // namespace

GLuint BuildGlProgram(const char* vertexSource, const char* fragmentSource,
                      std::span<const GlAttributeBinding> attributes, std::string& error) {
  const GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexSource, error);
  if (!vs) return 0;
  const GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  // Attribute locations take effect at link time, so they are set before glLinkProgram. Binding a
  // name the shader does not use is allowed and does no harm.
  for (const GlAttributeBinding& attribute : attributes) glBindAttribLocation(program, attribute.location, attribute.name);
  glLinkProgram(program);
  // The program keeps what it linked; the stages are only flagged for
  // deletion until it goes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return program;
  error = "link: " + InfoLog(program, glGetProgramiv, glGetProgramInfoLog);
  glDeleteProgram(program);
  return 0;
}

}  // namespace engine
