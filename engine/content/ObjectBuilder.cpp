/*
 * Turns JSON object entries into GameObjects, depth first, and goes on after a bad part so that
 * one load can report many errors. Build makes the objects and components and records the ids, the
 * field blocks still to be read, and the wanted active flag of each root. FillFields reads those
 * blocks once the ids are known, so an entry may refer to one further down the file. ActivateRoots
 * comes last. The field blocks are pointers into the parsed JSON, so the document passed to Build
 * must stay alive and unchanged until FillFields returns.
 */
#include "engine/content/ObjectBuilder.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "engine/content/Instantiate.h"
#include "engine/content/JsonExcerpt.h"
#include "engine/content/JsonFieldReader.h"
#include "engine/content/LoadDepth.h"
#include "engine/content/LoadReport.h"
#include "engine/content/Resources.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

using nlohmann::json;

// Limits nesting inside one entry: the root is depth 0, so depth 64 is still built and 65 is
// refused. LoadDepth::Level separately counts across files that load each other.
constexpr int MAX_DEPTH = 64;
constexpr int MAX_LAYER = 31;

std::string Shown(const json& value) { return JsonExcerpt(value); }

// Levels of objects from `root` down to its deepest descendant (1 alone),
// counted without recursion.
int HierarchyDepth(GameObject* root) {
  int deepest = 0;
  std::vector<std::pair<Transform*, int>> todo{{root->transform(), 1}};
  while (!todo.empty()) {
    auto [node, level] = todo.back();
    todo.pop_back();
    deepest = std::max(deepest, level);
    for (Transform* child : node->children()) todo.push_back({child, level + 1});
  }
  return deepest;
}

bool IsOneOf(const std::string& key, std::initializer_list<const char*> keys) {
  return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; });
}

}  // namespace

GameObject* ObjectBuilder::Build(const json& entry, Transform* parent, const std::string& defaultName) {
  return BuildNode(entry, parent, {}, defaultName, 0);
}

GameObject* ObjectBuilder::BuildNode(const json& entry, Transform* parent, const std::string& parentPath,
                                     const std::string& defaultName, int depth) {
  const std::string parentWhere = parentPath.empty() ? std::string() : "object '" + parentPath + "'";
  // Counts this object for as long as its children, and templates loaded for it, are being built.
  // It counts itself before tooDeep() looks, so level 128 passes and 129 does not.
  const LoadDepth::Level level;
  if (depth > MAX_DEPTH || level.tooDeep()) {
    _report.Error(parentWhere, "objects are nested too deeply");
    return nullptr;
  }
  if (!entry.is_object()) {
    _report.Error(parentWhere, "an object entry must be a JSON object, got " + Shown(entry));
    return nullptr;
  }

  std::string name = defaultName;
  bool nameGiven = false;
  if (auto it = entry.find("name"); it != entry.end()) {
    if (it->is_string()) {
      name = it->get<std::string>();
      nameGiven = true;
    } else {
      _report.Error(parentWhere, "an object's \"name\" must be a string, got " + Shown(*it));
    }
  }

  // Start from a copy of a template, or from a new object.
  GameObject* go = nullptr;
  // When the template cannot be used, go stays null and a plain new object is made further down,
  // so the rest of the entry still loads.
  bool fromTemplate = false;
  bool active = true;
  if (auto it = entry.find("template"); it != entry.end()) {
    const std::string where = "object '" + (parentPath.empty() ? name : parentPath + "/" + name) + "'";
    // The loading check must come before LoadTemplate: a template still being built is not cached
    // yet, so asking for it again would read the same file once more, level after level. If A
    // holds a copy of B and B one of A, the entry inside B is refused while A is loading.
    if (!it->is_string()) {
      _report.Error(where, "\"template\" must be a template name, got " + Shown(*it));
    } else if (Resources::IsTemplateLoading(it->get<std::string>())) {
      _report.Error(where, "template '" + Log::Excerpt(it->get<std::string>()) + "' contains a copy of itself");
    } else if (GameObject* original = Resources::LoadTemplate(it->get<std::string>())) {
      // A copy of a template built earlier adds its own levels; copies of
      // copies must not pile up without bound.
      if (depth + HierarchyDepth(original) > LoadDepth::MAX_LEVELS) {
        // Depth 60 plus a template 68 levels deep is 128 and still fits; 69 levels make 129 and
        // are refused.
        _report.Error(where, "a copy of template '" + Log::Excerpt(it->get<std::string>()) +
                                 "' here would nest objects too deeply");
      } else {
        go = detail::CopyInactive(original, _scene);
        // The copy itself is inactive, so the flag is taken from the original; an "active" key in
        // the entry overrides it below.
        active = original->activeSelf();
        fromTemplate = true;
        if (!nameGiven) name = original->GetName();
        go->SetName(name);
      }
    } else {
      _report.Error(where, "no template named '" + Log::Excerpt(it->get<std::string>()) + "'");
    }
  }
  const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  const std::string where = "object '" + path + "'";

  for (auto& [key, value] : entry.items())
    if (!IsOneOf(key, {"id", "name", "tag", "layer", "active", "template", "transform", "components", "children"}))
      _report.Error(where, "unknown key '" + Log::Excerpt(key) + "'");

  if (auto it = entry.find("active"); it != entry.end()) {
    if (it->is_boolean())
      active = it->get<bool>();
    else
      _report.Error(where, "\"active\" must be true or false, got " + Shown(*it));
  }

  if (!go) {
    go = GameObject::Create(name, _scene);
    if (!parent) go->SetActive(false);
  }
  if (parent) {
    // The parent comes before the active flag: under a root or holder that is still inactive, an
    // active object does not wake yet.
    go->transform()->SetParent(parent, false);
    go->SetActive(active);
  } else {
    // A root has no inactive parent to hold it back, so its flag is only noted here and applied by
    // ActivateRoots.
    _roots.push_back({go->Handle(), active});
  }

  if (auto it = entry.find("tag"); it != entry.end()) {
    if (it->is_string())
      go->SetTag(it->get<std::string>());
    else
      _report.Error(where, "\"tag\" must be a string, got " + Shown(*it));
  }
  if (auto it = entry.find("layer"); it != entry.end()) {
    // A value above the int64 range, such as 18446744073709551615, turns negative when read as
    // int64_t and so fails the lower bound.
    if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() <= MAX_LAYER)
      go->SetLayer(static_cast<int>(it->get<int64_t>()));
    else
      _report.Error(where, "\"layer\" must be a whole number from 0 to 31, got " + Shown(*it));
  }
  if (auto it = entry.find("transform"); it != entry.end()) ReadTransform(go, *it, where);
  RecordId(entry, go, where);
  if (auto it = entry.find("components"); it != entry.end()) BuildComponents(go, *it, fromTemplate, where);
  if (auto it = entry.find("children"); it != entry.end()) {
    if (!it->is_array()) {
      _report.Error(where, "\"children\" must be an array of object entries, got " + Shown(*it));
    } else {
      for (const json& child : *it) BuildNode(child, go->transform(), path, "GameObject", depth + 1);
    }
  }
  return go;
}

void ObjectBuilder::ReadTransform(GameObject* go, const json& transform, const std::string& where) {
  if (!transform.is_object()) {
    _report.Error(where, "\"transform\" must be an object, got " + Shown(transform));
    return;
  }
  JsonFieldReader reader(_report, where + ", transform");
  Transform* t = go->transform();
  // Each key reads into a copy of the current value, and only a successful read is stored. Keys
  // left out keep what the object has, which on a template copy is the template's own placement.
  for (auto& [key, value] : transform.items()) {
    if (key == "position") {
      Vector3 p = t->localPosition();
      if (reader.ReadValue(TypeDesc::Of<Vector3>(), &p, value, key)) t->SetLocalPosition(p);
    } else if (key == "rotation") {
      Quaternion q = t->localRotation();
      if (reader.ReadValue(TypeDesc::Of<Quaternion>(), &q, value, key)) t->SetLocalRotation(q);
    } else if (key == "scale") {
      Vector3 s = t->localScale();
      if (reader.ReadValue(TypeDesc::Of<Vector3>(), &s, value, key)) t->SetLocalScale(s);
    } else {
      _report.Error(where + ", transform", "unknown key '" + Log::Excerpt(key) + "'");
    }
  }
}

void ObjectBuilder::BuildComponents(GameObject* go, const json& list, bool fromTemplate, const std::string& where) {
  if (!list.is_array()) {
    _report.Error(where, "\"components\" must be an array, got " + Shown(list));
    return;
  }
  const TypeInfo& componentType = ObjectTypeOf<Component>();
  // Components already matched to an entry, so that two entries of one type do not set the same
  // one. If the copy has two components of a type, the first two entries take them in order and a
  // third adds a new one.
  std::vector<Component*> claimed;
  for (size_t i = 0; i < list.size(); ++i) {
    const json& entry = list[i];
    std::string here = where + ", components[" + std::to_string(i) + "]";
    if (!entry.is_object()) {
      _report.Error(here, "a component entry must be a JSON object, got " + Shown(entry));
      continue;
    }
    auto typeIt = entry.find("type");
    if (typeIt == entry.end() || !typeIt->is_string()) {
      _report.Error(here, "a component entry needs a \"type\" name");
      continue;
    }
    const std::string typeName = typeIt->get<std::string>();
    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    if (!type) {
      _report.Error(here, "unknown component type '" + Log::Excerpt(typeName) + "'");
      continue;
    }
    if (!type->IsSubclassOf(&componentType)) {
      _report.Error(here, "'" + typeName + "' is not a component type");
      continue;
    }
    if (type == &ObjectTypeOf<Transform>()) {
      _report.Error(here, "every object has its Transform; set it with \"transform\"");
      continue;
    }
    here = where + ", component '" + typeName + "'";
    for (auto& [key, value] : entry.items())
      if (!IsOneOf(key, {"type", "id", "enabled", "fields"})) _report.Error(here, "unknown key '" + Log::Excerpt(key) + "'");

    Component* component = nullptr;
    if (fromTemplate) {
      for (Component* c : go->components())
        if (TypeOf(c) == type && std::find(claimed.begin(), claimed.end(), c) == claimed.end()) {
          component = c;
          break;
        }
    }
    if (!component) {
      if (!type->factory) {
        _report.Error(here, "'" + typeName + "' cannot be made (it is abstract or has no default constructor)");
        continue;
      }
      std::unique_ptr<Object> made = type->factory();
      auto* made_component = dynamic_cast<Component*>(made.get());
      // On a failed cast the object is still owned by made and is freed here. Otherwise it is
      // released and wrapped again at once, so that exactly one owner is left.
      if (!made_component) continue;
      made.release();
      component = go->AddComponent(std::unique_ptr<Component>(made_component));
      if (!component) continue;
    }
    claimed.push_back(component);

    if (auto it = entry.find("enabled"); it != entry.end()) {
      auto* behaviour = dynamic_cast<Behaviour*>(component);
      if (!behaviour)
        _report.Error(here, "only behaviours have \"enabled\"");
      else if (!it->is_boolean())
        _report.Error(here, "\"enabled\" must be true or false, got " + Shown(*it));
      else
        behaviour->SetEnabled(it->get<bool>());
    }
    RecordId(entry, component, here);
    // The pointer leads into the caller's JSON; the handle lets FillFields notice a component
    // destroyed in the meantime.
    if (auto it = entry.find("fields"); it != entry.end()) _pending.push_back({component->Handle(), &*it, here});
  }
}

void ObjectBuilder::RecordId(const json& entry, Object* object, const std::string& where) {
  auto it = entry.find("id");
  if (it == entry.end()) return;
  // Above the int64 maximum, 9223372036854775807, the conversion below would wrap:
  // 9223372036854775808 would become a negative id.
  if (!it->is_number_integer() || (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))) {
    _report.Error(where, "\"id\" must be a whole number, got " + Shown(*it));
    return;
  }
  const int64_t id = it->get<int64_t>();
  if (!_ids.emplace(id, object->Handle()).second)
    _report.Error(where, "id " + std::to_string(id) + " is used twice; the first keeps it");
}

// Knows only the ids of entries this builder has built. A template loaded from its own file has
// its own builder, so equal ids in two files do not clash.
Object* ObjectBuilder::FindById(int64_t id) const {
  auto it = _ids.find(id);
  return it == _ids.end() ? nullptr : it->second.Get();
}

void ObjectBuilder::FillFields() {
  JsonFieldReader reader(_report, {});
  reader.SetIdLookup([this](int64_t id) { return FindById(id); });
  for (const PendingFields& p : _pending) {
    Object* component = p.component.Get();
    if (!component) continue;
    reader.SetWhere(p.where);
    reader.ReadMembers(*TypeOf(component), component, *p.fields);
  }
  // Cleared so that a second call does not read through pointers into a document that may be gone.
  _pending.clear();
}

void ObjectBuilder::ActivateRoots() {
  for (const Root& root : _roots) {
    // Waking one root can run code that destroys a later one, so each handle is looked up just
    // before use. Roots whose entry says inactive are left as they are.
    auto* go = static_cast<GameObject*>(root.object.Get());
    if (go && root.active) go->SetActive(true);
  }
}

}  // namespace engine
