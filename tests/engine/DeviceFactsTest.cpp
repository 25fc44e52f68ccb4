// The device facts: headless answers, the version parsing, and, in a real
// window (under tools/with-xvfb.sh), the graphics facts against what OpenGL
// itself reports.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/device/DeviceFacts.h"
#include "engine/device/SystemInfo.h"
#include "engine/testing/EngineTest.h"
#include "tests/engine/RenderGlSupport.h"

namespace {

using engine::DeviceFacts;

class DeviceFactsTest : public engine::testing::EngineTest {};

TEST_F(DeviceFactsTest, HeadlessTheSystemFactsAreTheSystemsAndTheGraphicsOnesSayNone) {
  // The values are positional, so their order must follow the members of the overrides struct.
  // Fixed values make the checks below independent of the machine running them.
  engine::SystemInfo::SetOverrides({6, 4096, 0, std::string("Linux 6.1"), std::string("Box"), {}});
  const DeviceFacts f = DeviceFacts::Gather();
  EXPECT_EQ(f.processorCount, 6);
  EXPECT_EQ(f.systemMemorySize, 4096);
  EXPECT_EQ(f.operatingSystem, "Linux 6.1");
  EXPECT_EQ(f.deviceModel, "Box");
  // The name and processor type have no fixed value to compare with here, so being non-empty is
  // all that is asked.
  EXPECT_FALSE(f.deviceName.empty());
  EXPECT_FALSE(f.processorType.empty());
  EXPECT_STREQ(engine::ToString(f.deviceType), "DESKTOP");
  // Without a window the graphics facts fall back to fixed answers: a null device, "unknown" for
  // texts, and zero or false for limits and features.
  EXPECT_EQ(f.graphicsDeviceName, "Null Device");
  EXPECT_STREQ(engine::ToString(f.graphicsDeviceType), "NULL");
  EXPECT_EQ(f.graphicsDeviceVendor, "unknown");
  EXPECT_EQ(f.graphicsDeviceVersion, "unknown");
  EXPECT_EQ(f.graphicsShaderLevel, 0);
  EXPECT_EQ(f.maxTextureSize, 0);
  EXPECT_FALSE(f.supportsRenderTextures);
  EXPECT_EQ(f.graphicsMemorySize, 0) << "not portable: unknown";
}

TEST_F(DeviceFactsTest, VersionStringsGiveLevels) {
  struct Case {
    std::string text;
    int shaderLevel;
  };
  // The level is the major number followed by the first digit of the minor: "3.30" gives 33 and
  // "4.5" gives 45. Words before the number are skipped. Text without a number, a missing minor as
  // in "4." and an overlong major as in "12345.6" all give 0.
  for (const Case& c : {Case{"3.30", 33}, Case{"4.60 NVIDIA", 46}, Case{"OpenGL ES GLSL ES 3.20", 32},
                        Case{"4.5 (Core Profile) Mesa 22.3.6", 45}, Case{"", 0}, Case{"none", 0}, Case{"4.", 0},
                        Case{"12345.6", 0}})
    EXPECT_EQ(DeviceFacts::ShaderLevelOf(c.text), c.shaderLevel) << "'" << c.text << "'";
  EXPECT_EQ(DeviceFacts::ApiLevelOf("4.3.0 Compatibility"), 43);
}

class DeviceFactsGlTest : public engine::testing::GlWindowTest {};

TEST_F(DeviceFactsGlTest, InAWindowTheGraphicsFactsAreWhatOpenGLReports) {
  // Leaves before the first OpenGL call when the fixture has marked the test as skipped.
  if (IsSkipped()) return;
  const DeviceFacts f = DeviceFacts::Gather();
  // Needs a current context: glGetString returns null on failure, and building a std::string from
  // null is undefined. The cast is there because OpenGL returns unsigned bytes.
  const auto gl = [](GLenum e) { return std::string(reinterpret_cast<const char*>(glGetString(e))); };
  EXPECT_EQ(f.graphicsDeviceName, gl(GL_RENDERER));
  EXPECT_EQ(f.graphicsDeviceVendor, gl(GL_VENDOR));
  EXPECT_EQ(f.graphicsDeviceVersion, gl(GL_VERSION));
  GLint maxTexture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  EXPECT_EQ(f.maxTextureSize, maxTexture);
  EXPECT_STREQ(engine::ToString(f.graphicsDeviceType), "OPENGL_CORE");
  // The exact level depends on the driver, so only a minimum of GLSL 3.30 is required, and the
  // driver's own string is printed on failure.
  EXPECT_GE(f.graphicsShaderLevel, 33) << gl(GL_SHADING_LANGUAGE_VERSION);
  EXPECT_GE(f.supportedRenderTargetCount, 1);
  EXPECT_TRUE(f.supportsRenderTextures);
}

}  // namespace
