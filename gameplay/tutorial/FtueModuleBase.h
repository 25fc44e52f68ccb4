#pragma once

#include <cstdint>

// One step of the first-play tutorial, run by FtueController. A module is
// pending until its CanStart() holds, then active until it calls OnFinish().
class FtueModuleBase {
 public:
  enum class EModuleType : int32_t { DRAW_LINE = 0 };

  static constexpr const char* DEBUG_LOG_PREFIX = "[FtueModuleBase] ";

  virtual ~FtueModuleBase() = default;

  virtual EModuleType _pModuleType() const { return _moduleType; }
  virtual void _pModuleType(EModuleType type) { _moduleType = type; }
  virtual bool CanStart() { return false; }
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  // Reports the finish to the controller, which stores it and drops the module.
  virtual void OnFinish();
  // Stops whatever the module runs (its scene is going away).
  virtual void OnCancel() {}

  bool _pDisableInput() const { return _disableInput; }
  bool _pOverrideLineDrawer() const { return _overrideLineDrawer; }

  static const char* TypeName(EModuleType type);

 protected:
  bool _disableInput = false;
  bool _overrideLineDrawer = false;

 private:
  EModuleType _moduleType = EModuleType::DRAW_LINE;
};
