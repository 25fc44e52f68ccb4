#pragma once

// Device-kind flags and constants of a Windows app-store build. This build
// targets phones, where both flags are always false.

class UwpUtils {
 public:
  static constexpr const char* PRODUCT_CODE = "WHSE";
  static constexpr const char* EXECUTABLE_NAME = "warehouse";
  static constexpr const char* LOG_TAG = "[UwpUtils] ";

  static constexpr bool _pIsDeviceMobile() { return false; }
  static constexpr bool _pIsDeviceDesktop() { return false; }
};
