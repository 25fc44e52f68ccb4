/*
 * Fills a pooled row's label and background from its element index and blanks the label when the
 * row is given back.
 */
#include "shell/lists/PooledListDemo.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

ENGINE_REGISTER_TYPE(VeltoEngine::PooledListDemo) { t.Field("_itemCount", &VeltoEngine::PooledListDemo::_itemCount); }

namespace VeltoEngine {

void PooledListDemo::InitialiseElementUI(engine::GameObject* elementUI, int elementIdx) {
  if (auto* label = elementUI->GetComponentInChildren<engine::ui::Text>(true))
    label->SetText("Item " + std::to_string(elementIdx + 1));
  if (auto* background = elementUI->GetComponent<engine::ui::Image>()) {
    // Alternates two shades: even indices get (0.22, 0.27, 0.37), odd ones (0.3, 0.35, 0.45).
    const float shade = elementIdx % 2 == 0 ? 0.22f : 0.3f;
    background->SetColor(engine::Color{shade, shade + 0.05f, shade + 0.15f, 1});
  }
}

// The background keeps its colour, because the next InitialiseElementUI sets it anyway.
void PooledListDemo::UninitialiseElementUI(engine::GameObject* elementUI, int /*elementIdx*/) {
  if (auto* label = elementUI->GetComponentInChildren<engine::ui::Text>(true)) label->SetText("");
}

}  // namespace VeltoEngine
