/*
 * Answers questions about the host machine from Linux system calls and files, with a fallback when
 * a source gives nothing. An override, where set, takes precedence over the system's answer.
 * Results are not cached, so SetOverrides() and Reset() take effect on the next call.
 */
#include "engine/device/SystemInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/StaticReset.h"
#include "engine/device/Sha256.h"

namespace engine {

namespace {
SystemInfo::Overrides& O() {
  static SystemInfo::Overrides overrides;
  return overrides;
}

std::string ReadFirstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  // A file that is missing or unreadable leaves the line empty, which callers treat as no value.
  std::getline(in, line);
  return line;
}
}  // namespace

int SystemInfo::processorCount() {
  if (O().processorCount) return *O().processorCount;
  const unsigned n = std::thread::hardware_concurrency();
  // hardware_concurrency() may return 0 when the count is unknown.
  return n > 0 ? static_cast<int>(n) : 1;
}

int SystemInfo::systemMemorySize() {
  if (O().systemMemorySize) return *O().systemMemorySize;
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  // Widened so the byte count fits: 4194304 pages of 4096 bytes give 16384 megabytes.
  return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

int SystemInfo::graphicsMemorySize() { return O().graphicsMemorySize.value_or(0); }

std::string SystemInfo::operatingSystem() {
  if (O().operatingSystem) return *O().operatingSystem;
  utsname u{};
  if (uname(&u) != 0) return "Linux";
  return std::string(u.sysname) + " " + u.release;
}

std::string SystemInfo::deviceModel() {
  if (O().deviceModel) return *O().deviceModel;
  const std::string product = ReadFirstLine("/sys/devices/virtual/dmi/id/product_name");
  return product.empty() ? "Desktop" : product;
}

std::string SystemInfo::deviceUniqueIdentifier() {
  std::string machineId = O().machineId ? *O().machineId : ReadFirstLine("/etc/machine-id");
  // An empty override skips this second file, so a machine without an id can be simulated.
  if (machineId.empty() && !O().machineId) machineId = ReadFirstLine("/var/lib/dbus/machine-id");
  if (machineId.empty()) return "";
  // Hashing the application id along with the machine id gives different applications different
  // results on one machine; 40 of the 64 hex digits are kept.
  return Sha256Hex(Application::identifier() + ":" + machineId).substr(0, 40);
}

void SystemInfo::SetOverrides(Overrides overrides) { O() = std::move(overrides); }
void SystemInfo::Reset() { O() = {}; }

ENGINE_STATIC_RESET("engine.SystemInfo", [] { SystemInfo::Reset(); });

}  // namespace engine
