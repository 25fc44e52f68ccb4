/*
 * Passes a module's finish to the controller and names module types for their save keys.
 */
#include "gameplay/tutorial/FtueModuleBase.h"

#include "gameplay/tutorial/FtueController.h"

void FtueModuleBase::OnFinish() { FtueController::_pInstance()->OnActiveFtueFinish(); }

const char* FtueModuleBase::TypeName(EModuleType type) {
  switch (type) {
    case EModuleType::DRAW_LINE:
      return "DRAW_LINE";
  }
  return "UNKNOWN";
}
