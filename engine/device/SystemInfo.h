#pragma once

#include <optional>
#include <string>

namespace engine {

// Facts about the device the game runs on. Tests may override each fact.
class SystemInfo {
 public:
  static int processorCount();
  static int systemMemorySize();    // megabytes
  static int graphicsMemorySize();  // megabytes; 0 when unknown
  static std::string operatingSystem();
  static std::string deviceModel();
  // An identifier of this installation's device, scoped to the application:
  // a hash of the machine id with the application id, never the raw machine
  // id. Empty when the machine has no id.
  static std::string deviceUniqueIdentifier();

  struct Overrides {
    std::optional<int> processorCount, systemMemorySize, graphicsMemorySize;
    std::optional<std::string> operatingSystem, deviceModel, machineId;
  };
  static void SetOverrides(Overrides overrides);
  static void Reset();
};

}  // namespace engine
