/*
 * Answers Android service requests on a desktop: permissions are denied, notifications are off and
 * there is no device id, while ReadFirstLine() really reads the local file. Requests are logged as
 * text in call order, with their arguments. AndroidBridge hands out one shared bridge, created on
 * first use and dropped by the registered static reset.
 */
#include "engine/device/AndroidBridge.h"

#include <fstream>

#include "engine/core/StaticReset.h"

namespace engine {

int DesktopAndroidBridge::CheckSelfPermission(const std::string& permission) {
  _calls.push_back("CheckSelfPermission " + permission);
  return -1;
}

void DesktopAndroidBridge::RequestPermissions(const std::vector<std::string>& permissions, int requestId) {
  std::string call = "RequestPermissions " + std::to_string(requestId);
  for (const std::string& p : permissions) call += " " + p;
  _calls.push_back(call);
}

bool DesktopAndroidBridge::AreNotificationsEnabled() {
  _calls.push_back("AreNotificationsEnabled");
  return false;
}

std::optional<std::string> DesktopAndroidBridge::GetTelephonyDeviceId() {
  _calls.push_back("GetTelephonyDeviceId");
  return std::nullopt;
}

std::string DesktopAndroidBridge::GetAndroidId() {
  _calls.push_back("GetAndroidId");
  return "";
}

std::optional<std::string> DesktopAndroidBridge::ReadFirstLine(const std::string& path) {
  _calls.push_back("ReadFirstLine " + path);
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::string line;
  // A file that opens but holds no line gives an empty string, which callers can tell from nullopt
  // for one that cannot be opened.
  if (!std::getline(in, line)) return std::string();
  return line;
}

namespace {
std::shared_ptr<IAndroidBridge>& Slot() {
  static std::shared_ptr<IAndroidBridge> bridge;
  return bridge;
}
}  // namespace

IAndroidBridge& AndroidBridge::Get() {
  // Also refills the slot after Reset() or Set(nullptr), so the dereference below has an object.
  if (!Slot()) Slot() = std::make_shared<DesktopAndroidBridge>();
  return *Slot();
}

void AndroidBridge::Set(std::shared_ptr<IAndroidBridge> bridge) { Slot() = std::move(bridge); }
void AndroidBridge::Reset() { Slot().reset(); }

ENGINE_STATIC_RESET("engine.AndroidBridge", [] { AndroidBridge::Reset(); });

}  // namespace engine
