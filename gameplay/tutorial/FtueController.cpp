#include "gameplay/tutorial/FtueController.h"

#include <algorithm>

#include "gameplay/GlobalDefines.h"
#include "gameplay/level/LevelServices.h"
#include "gameplay/tutorial/FtueModuleDrawLine.h"
#include "persistence/savedata/SaveDataFacade.h"

using VeltoEngine::SaveData::SaveDataFacade;

ENGINE_REGISTER_TYPE(FtueController) {}

std::string FtueController::CompletedKey(FtueModuleBase::EModuleType type) {
  return GameDefines::GlobalDefines::SK_COMPLETED_FTUE_PREFIX + FtueModuleBase::TypeName(type);
}

// Only the key's presence counts, whatever value it holds.
bool FtueController::IsModuleCompleted(FtueModuleBase::EModuleType type) {
  return SaveDataFacade::HasKey(CompletedKey(type));
}

bool FtueController::_pIsInputDisabled() {
  const FtueController* controller = _pInstance();
  return controller && controller->_activeModule && controller->_activeModule->_pDisableInput();
}

bool FtueController::_pOverrideLineDrawer() {
  const FtueController* controller = _pInstance();
  return controller && controller->_activeModule && controller->_activeModule->_pOverrideLineDrawer();
}

void FtueController::OnSingletonAwake() {
  if (!IsModuleCompleted(FtueModuleBase::EModuleType::DRAW_LINE))
    _modules.push_back(std::make_unique<FtueModuleDrawLine>());
  // The level asks through its services so that it runs without a tutorial;
  // the answers end with this controller.
  LevelServices& services = LevelServices::Get();
  services.isTutorialInputDisabled.Set(this, [] { return _pExists() && _pIsInputDisabled(); });
  services.isTutorialOverrideLineDrawerActive.Set(this, [] { return _pExists() && _pOverrideLineDrawer(); });
}

void FtueController::OnSingletonDestroy() {
  if (_activeModule) _activeModule->OnCancel();
  _activeModule = nullptr;
  _modules.clear();
}

void FtueController::Update() {
  if (!_modules.empty() && !_activeModule) TryStartModule();
}

void FtueController::TryStartModule() {
  for (const std::unique_ptr<FtueModuleBase>& module : _modules) {
    if (!module->CanStart()) continue;
    _activeModule = module.get();
    _activeModule->OnStart();
    return;
  }
}

void FtueController::OnActiveFtueFinish() {
  if (!_activeModule) return;
  SaveDataFacade::SetBool(CompletedKey(_activeModule->_pModuleType()), true);
  FtueModuleBase* finished = _activeModule;
  _activeModule = nullptr;
  // The module may be finishing from inside one of its own routines: keep
  // it alive until the routine has returned.
  auto it = std::find_if(_modules.begin(), _modules.end(), [finished](const auto& m) { return m.get() == finished; });
  if (it != _modules.end()) {
    _retired.push_back(std::move(*it));
    _modules.erase(it);
  }
}
