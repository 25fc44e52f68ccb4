/*
 * Builds a one-time snapshot of device and graphics properties for reports. Gather() copies values
 * from SystemInfo, the input and vibration layers and the render backend, and reads the processor
 * and host names from the operating system itself. Missing text becomes "unknown", and version
 * strings are reduced to two-digit levels that can be compared as numbers. Fields it does not set
 * keep the defaults from the struct.
 */
#include "engine/device/DeviceFacts.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <fstream>

#include "engine/device/SystemInfo.h"
#include "engine/device/Vibrator.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {

// "3.30" or "4.6 ..." from the first digit on: major * 10 + first minor digit.
int MajorMinorLevel(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  int major = 0;
  size_t digits = 0;
  // Stopping after three digits keeps major small; a longer number such as "2024.1" then fails the
  // '.' test below, because the next character is '4', and gives 0.
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 3) {
    major = major * 10 + (text[i] - '0');
    ++i;
    ++digits;
  }
  if (digits == 0 || i >= text.size() || text[i] != '.' || i + 1 >= text.size() ||
      !std::isdigit(static_cast<unsigned char>(text[i + 1])))
    return 0;
  // Only the first minor digit counts: "3.30 NVIDIA" gives 3 * 10 + 3 = 33, and "4.60" gives 46.
  return major * 10 + (text[i + 1] - '0');
}

std::string ProcessorType() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    // rfind with position 0 can match only at the start of the line, so this is a prefix test. The
    // first matching entry is used, though the file may list one for each processor.
    if (line.rfind("model name", 0) == 0) {
      const size_t colon = line.find(':');
      if (colon != std::string::npos) {
        size_t start = colon + 1;
        while (start < line.size() && line[start] == ' ') ++start;
        return line.substr(start);
      }
    }
  }
  return "unknown";
}

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  // The zeroed last byte is kept out of the length passed, so the name stays terminated even if it
  // is cut short.
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "unknown";
  return name;
}

std::string OrUnknown(const std::string& text) { return text.empty() ? "unknown" : text; }

}  // namespace

const char* ToString(EDeviceType type) {
  switch (type) {
    case EDeviceType::HANDHELD: return "HANDHELD";
    case EDeviceType::CONSOLE: return "CONSOLE";
    case EDeviceType::DESKTOP: return "DESKTOP";
    // Breaking out instead of using a default label lets the compiler warn about an unhandled
    // enumerator, while values outside the enum still get the final return.
    case EDeviceType::UNKNOWN: break;
  }
  return "UNKNOWN";
}

const char* ToString(EGraphicsDeviceType type) {
  switch (type) {
    case EGraphicsDeviceType::OPENGL_CORE: return "OPENGL_CORE";
    case EGraphicsDeviceType::NULL_: break;
  }
  return "NULL";
}

int DeviceFacts::ShaderLevelOf(const std::string& shadingLanguageVersion) { return MajorMinorLevel(shadingLanguageVersion); }

int DeviceFacts::ApiLevelOf(const std::string& version) { return MajorMinorLevel(version); }

DeviceFacts DeviceFacts::Gather() {
  DeviceFacts f;
  f.deviceModel = SystemInfo::deviceModel();
  f.deviceName = HostName();
  f.deviceType = EDeviceType::DESKTOP;
  f.operatingSystem = SystemInfo::operatingSystem();
  f.processorCount = SystemInfo::processorCount();
  f.processorType = ProcessorType();
  f.systemMemorySize = SystemInfo::systemMemorySize();
  f.graphicsMemorySize = SystemInfo::graphicsMemorySize();
  f.supportsAccelerometer = Input::gyroSupported();
  f.supportsGyroscope = Input::gyroSupported();
  f.supportsVibration = Vibrator::Get().HasVibrator();

  const IRenderBackend& backend = RenderSystem::Backend();
  const GraphicsDeviceInfo gpu = backend.deviceInfo();
  f.graphicsDeviceName = OrUnknown(gpu.name);
  f.graphicsDeviceVendor = OrUnknown(gpu.vendor);
  f.graphicsDeviceVersion = OrUnknown(gpu.version);
  f.maxTextureSize = gpu.maxTextureSize;
  f.supportedRenderTargetCount = gpu.maxDrawBuffers;
  f.graphicsShaderLevel = ShaderLevelOf(gpu.shadingLanguageVersion);
  // With a null backend the type stays NULL_ and these capability flags stay false.
  if (!backend.isNull()) {
    // The renderer asks for an OpenGL 3.3 core context, which has these.
    f.graphicsDeviceType = EGraphicsDeviceType::OPENGL_CORE;
    f.npotSupport = true;
    f.supports3DTextures = true;
    f.supportsRenderTextures = true;
    f.supportsRenderToCubemap = true;
    f.supportsImageEffects = true;
    // Compute shaders became core in OpenGL 4.3: "4.6" gives 46 and passes, "3.3" gives 33 and
    // does not.
    f.supportsComputeShaders = ApiLevelOf(gpu.version) >= 43;
  }
  return f;
}

}  // namespace engine
