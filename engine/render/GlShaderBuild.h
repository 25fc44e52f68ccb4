#pragma once

#include <epoxy/gl.h>

#include <span>
#include <string>

namespace engine {

// An attribute name bound to a location before linking, for shaders that do
// not give their inputs a layout location themselves.
struct GlAttributeBinding {
  GLuint location;
  const char* name;
};

// Compiles a vertex and a fragment stage and links them into a program. On
// failure it returns 0 with `error` saying which step failed and the driver's
// log ("vertex stage: ...", "fragment stage: ...", "link: ..."), and leaves no
// shader or program object behind.
GLuint BuildGlProgram(const char* vertexSource, const char* fragmentSource,
                      std::span<const GlAttributeBinding> attributes, std::string& error);

}  // namespace engine
