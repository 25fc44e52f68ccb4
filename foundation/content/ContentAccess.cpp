/*
 * Looks up packaged content by name and hands back either the loaded asset or a fresh copy of a
 * template. Each lookup by name first passes the engine's name check, so a rejected name ends as
 * an empty result before any loading starts. Copies of whole templates go through
 * InstantiateObject, while a component lookup copies from the component itself.
 */
#include "foundation/content/ContentAccess.h"

#include "engine/content/Content.h"
#include "engine/content/Instantiate.h"
#include "engine/content/Resources.h"
#include "engine/content/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/TypeInfo.h"

namespace VeltoEngine::ContentAccess {

bool IsSafeResourceName(std::string_view name) { return engine::Content::IsSafeName(name); }

std::optional<std::string> LoadTextResource(std::string_view name) {
  if (!IsSafeResourceName(name)) return std::nullopt;
  const engine::TextAsset* text = engine::Resources::LoadText(std::string(name));
  if (!text) return std::nullopt;
  return text->text();
}

engine::GameObject* InstantiateTemplate(std::string_view name) {
  if (!IsSafeResourceName(name)) return nullptr;
  engine::GameObject* templateObject = engine::Resources::LoadTemplate(std::string(name));
  return templateObject ? InstantiateObject(templateObject) : nullptr;
}

engine::Component* InstantiateTemplateComponent(std::string_view name, const engine::TypeInfo& componentType) {
  if (!IsSafeResourceName(name)) return nullptr;
  // The template's root component of that class, if it has one.
  auto* original = dynamic_cast<engine::Component*>(engine::Resources::Load(std::string(name), componentType));
  if (!engine::IsPresent(original)) return nullptr;
  // The cast to Object picks the overload for plain engine objects; the copy comes back as an
  // Object and is cast to a component again.
  return dynamic_cast<engine::Component*>(engine::Instantiate(static_cast<engine::Object*>(original)));
}

engine::GameObject* InstantiateObject(engine::GameObject* templateObject) {
  if (!engine::IsPresent(templateObject)) return nullptr;
  return engine::Instantiate(templateObject);
}

engine::Object* LoadDataAsset(std::string_view name, const engine::TypeInfo& type) {
  if (!IsSafeResourceName(name)) return nullptr;
  engine::Object* asset = engine::Resources::Load(std::string(name), type);
  const engine::TypeInfo* actual = asset ? asset->GetTypeInfo() : nullptr;
  // A missing asset leaves actual null, so absence and a wrong type both end in nullptr.
  return actual && actual->IsSubclassOf(&type) ? asset : nullptr;
}

}  // namespace VeltoEngine::ContentAccess
