#pragma once

#include <string>

namespace engine {

enum class EDeviceType { UNKNOWN, HANDHELD, CONSOLE, DESKTOP };
// The graphics interface in use; NULL_ when nothing draws (headless).
enum class EGraphicsDeviceType { NULL_, OPENGL_CORE };

const char* ToString(EDeviceType type);
const char* ToString(EGraphicsDeviceType type);

// What the device and its graphics interface offer, gathered in one place
// for reports: the system's own answers (processors, memory, operating
// system, host name), the drawing device's (OpenGL strings and limits), and
// the engine's input and vibration stand-ins. Facts no portable interface
// gives (graphics memory, vendor and device ids) are 0; headless the
// graphics facts say "Null Device" and "unknown".
struct DeviceFacts {
  std::string deviceModel;
  std::string deviceName;
  EDeviceType deviceType = EDeviceType::UNKNOWN;
  int maxTextureSize = 0;
  bool npotSupport = false;
  std::string operatingSystem;
  int processorCount = 0;
  std::string processorType;
  int systemMemorySize = 0;  // megabytes
  int supportedRenderTargetCount = 0;
  bool supports3DTextures = false;
  bool supportsAccelerometer = false;
  bool supportsComputeShaders = false;
  bool supportsGyroscope = false;

  bool supportsImageEffects = false;
  bool supportsLocationService = false;
  bool supportsRenderTextures = false;
  bool supportsRenderToCubemap = false;
  bool supportsShadows = false;
  bool supportsSparseTextures = false;
  bool supportsVibration = false;
  int graphicsDeviceID = 0;
  std::string graphicsDeviceName;
  EGraphicsDeviceType graphicsDeviceType = EGraphicsDeviceType::NULL_;
  std::string graphicsDeviceVendor;
  int graphicsDeviceVendorID = 0;
  std::string graphicsDeviceVersion;
  int graphicsMemorySize = 0;  // megabytes
  bool graphicsMultiThreaded = false;
  // The shading language version times ten (3.30 gives 33); 0 without one.
  int graphicsShaderLevel = 0;

  // The facts now. The graphics facts need the drawing device's context
  // current (the main thread, after the window opened).
  static DeviceFacts Gather();
  // "3.30 NVIDIA ..." gives 33, "4.60" 46; anything else 0.
  static int ShaderLevelOf(const std::string& shadingLanguageVersion);
  // The OpenGL version string's major and minor numbers ("4.5 (Core ...)",
  // "OpenGL ES 3.2 ..."), times ten plus minor: 45, 32; 0 when unreadable.
  static int ApiLevelOf(const std::string& version);
};

}  // namespace engine
