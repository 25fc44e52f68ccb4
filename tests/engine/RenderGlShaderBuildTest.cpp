// Shader programs built by the driver of a real OpenGL context: the bound
// attribute slots, the step a failure names, and nothing left behind by one.
// Needs a display (tools/with-xvfb.sh); skipped without one.

#include <epoxy/gl.h>

#include <string>

#include "RenderGlSupport.h"
#include "engine/render/GlShaderBuild.h"

namespace {

using engine::BuildGlProgram;
using engine::GlAttributeBinding;

constexpr const char* VERTEX = R"(#version 330 core
in vec3 aPosition;
in vec4 aColor;
uniform float uShared;
out vec4 vColor;
void main() {
  vColor = aColor * uShared;
  gl_Position = vec4(aPosition, 1.0);
}
)";

constexpr const char* FRAGMENT = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

constexpr const char* BROKEN = R"(#version 330 core
void main() { this is not GLSL; }
)";

// Declares the vertex stage's uniform with another type: each stage compiles,
// the two do not link.
constexpr const char* FRAGMENT_CLASHING = R"(#version 330 core
in vec4 vColor;
uniform vec2 uShared;
out vec4 fragColor;
void main() { fragColor = vColor * uShared.x; }
)";

class RenderGlShaderBuildTest : public engine::testing::GlWindowTest {
 protected:
  // Shader and program names alive among the first few thousand.
  static int LiveObjects() {
    int live = 0;
    for (GLuint name = 1; name < 4096; ++name) live += (glIsShader(name) ? 1 : 0) + (glIsProgram(name) ? 1 : 0);
    return live;
  }
};

TEST_F(RenderGlShaderBuildTest, BindsTheGivenAttributeSlots) {
  const GlAttributeBinding attributes[] = {{3, "aPosition"}, {5, "aColor"}};
  std::string error;
  const GLuint program = BuildGlProgram(VERTEX, FRAGMENT, attributes, error);
  ASSERT_NE(program, 0u) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(glGetAttribLocation(program, "aPosition"), 3);
  EXPECT_EQ(glGetAttribLocation(program, "aColor"), 5);
  glDeleteProgram(program);
}

TEST_F(RenderGlShaderBuildTest, AFailureNamesItsStepAndLeavesNothingBehind) {
  const struct {
    const char* vertex;
    const char* fragment;
    std::string prefix;
  } cases[] = {
      {BROKEN, FRAGMENT, "vertex stage: "},
      {VERTEX, BROKEN, "fragment stage: "},
      {VERTEX, FRAGMENT_CLASHING, "link: "},
  };
  const int before = LiveObjects();
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(BuildGlProgram(c.vertex, c.fragment, {}, error), 0u) << c.prefix;
    EXPECT_EQ(error.rfind(c.prefix, 0), 0u) << error;
    EXPECT_GT(error.size(), c.prefix.size()) << "no driver log after " << c.prefix;
    EXPECT_EQ(LiveObjects(), before) << "left behind after a failed " << c.prefix;
  }
}

}  // namespace
