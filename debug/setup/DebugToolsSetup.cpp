/*
 * Sets up the developer tools in one call: copies the template, keeps the copy across scene loads,
 * then connects the error popup and creates its view. The popup steps run even when the template
 * is missing, so a null result says nothing about the popup.
 */
#include "debug/setup/DebugToolsSetup.h"

#include <string>

#include "debug/popup/DebugLogPopupController.h"
#include "engine/content/Instantiate.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace VeltoEngine::DebugTools {

engine::GameObject* InstallDebugTools() {
  engine::GameObject* tools = nullptr;
  if (engine::GameObject* prefab = engine::Resources::LoadTemplate(DEBUG_TOOLS_RESOURCE)) {
    tools = engine::Instantiate(prefab);
    if (tools != nullptr) {
      tools->SetName(DEBUG_TOOLS_RESOURCE);
      engine::DontDestroyOnLoad(tools);
    }
  } else {
    engine::Log::Error(std::string("[DebugTools] no template \"") + DEBUG_TOOLS_RESOURCE + "\"");
  }
  DebugLogPopupController::Connect();
  DebugLogPopupController::InitPopup();
  return tools;
}

}  // namespace VeltoEngine::DebugTools
