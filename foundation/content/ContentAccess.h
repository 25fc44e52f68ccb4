#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Component;
class GameObject;
class Object;
struct TypeInfo;
}  // namespace engine

// The foundation's one door to the packaged content: text resources,
// templates and data assets by name. Everything that loads content goes
// through these functions, so that they alone follow the engine's resource
// loading as it grows.
namespace VeltoEngine::ContentAccess {

// A resource name that stays inside its folder (the engine's rule: no
// empty, absolute, "." or ".." parts, no backslashes).
bool IsSafeResourceName(std::string_view name);

// The text of the packaged text resource `name` (content/text/NAME.txt);
// nothing when it is missing or the name is not safe.
std::optional<std::string> LoadTextResource(std::string_view name);

// A copy of the packaged template `name`, placed as the template is and
// without parent; nullptr when there is no such template.
engine::GameObject* InstantiateTemplate(std::string_view name);

// A copy of the packaged template `name` whose root holds a component of
// `componentType`: the copy's matching component, or nullptr.
engine::Component* InstantiateTemplateComponent(std::string_view name, const engine::TypeInfo& componentType);

// A copy of a template object, placed as the template is and without
// parent; nullptr when the engine cannot copy it.
engine::GameObject* InstantiateObject(engine::GameObject* templateObject);

// The packaged data asset `name` when it is a `type` (or a subtype);
// nullptr otherwise.
engine::Object* LoadDataAsset(std::string_view name, const engine::TypeInfo& type);

}  // namespace VeltoEngine::ContentAccess
