#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/singletons/VeltoMonoSingleton.h"
#include "gameplay/tutorial/FtueModuleBase.h"

// Runs the tutorial modules not yet completed, one at a time: each frame,
// with no module active, the first that can start becomes active. A
// finished module is stored as completed in the global save-data group and
// never created again. Placed in the first level's scene, so that it reads
// the save data of the running game and its modules end with that scene.
class FtueController final : public VeltoMonoSingleton<FtueController> {
  ENGINE_TYPE(FtueController, VeltoMonoSingleton<FtueController>)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[FtueController] ";

  // An active module holds the player's input / lets boxes show marking
  // effects outside path drawing.
  static bool _pIsInputDisabled();
  static bool _pOverrideLineDrawer();

  static std::string CompletedKey(FtueModuleBase::EModuleType type);
  static bool IsModuleCompleted(FtueModuleBase::EModuleType type);

  void TryStartModule();
  void OnActiveFtueFinish();

  const std::vector<std::unique_ptr<FtueModuleBase>>& _pModules() const { return _modules; }
  FtueModuleBase* _pActiveModule() const { return _activeModule; }

  void Update() override;

 protected:
  void OnSingletonAwake() override;
  void OnSingletonDestroy() override;

 private:
  std::vector<std::unique_ptr<FtueModuleBase>> _modules;
  // Finished modules, kept until the controller goes (a module finishes
  // from inside its own routine).
  std::vector<std::unique_ptr<FtueModuleBase>> _retired;
  FtueModuleBase* _activeModule = nullptr;
};
