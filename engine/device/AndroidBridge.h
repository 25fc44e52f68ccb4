#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// What the game asks of Android's Java side. On the desktop the stand-in
// answers as a device without those services would, and records each call.
class IAndroidBridge {
 public:
  virtual ~IAndroidBridge() = default;
  // 0 when granted, -1 when denied (Android's PERMISSION_GRANTED / DENIED).
  virtual int CheckSelfPermission(const std::string& permission) = 0;
  virtual void RequestPermissions(const std::vector<std::string>& permissions, int requestId) = 0;
  virtual bool AreNotificationsEnabled() = 0;
  // The telephony device id; nullopt when the call fails.
  virtual std::optional<std::string> GetTelephonyDeviceId() = 0;
  virtual std::string GetAndroidId() = 0;
  virtual std::optional<std::string> ReadFirstLine(const std::string& path) = 0;
};

class DesktopAndroidBridge final : public IAndroidBridge {
 public:
  int CheckSelfPermission(const std::string& permission) override;
  void RequestPermissions(const std::vector<std::string>& permissions, int requestId) override;
  bool AreNotificationsEnabled() override;
  std::optional<std::string> GetTelephonyDeviceId() override;
  std::string GetAndroidId() override;
  std::optional<std::string> ReadFirstLine(const std::string& path) override;

  const std::vector<std::string>& calls() const { return _calls; }

 private:
  std::vector<std::string> _calls;
};

class AndroidBridge {
 public:
  static IAndroidBridge& Get();
  static void Set(std::shared_ptr<IAndroidBridge> bridge);
  static void Reset();
};

}  // namespace engine
