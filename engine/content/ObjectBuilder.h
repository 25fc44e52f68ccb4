#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"

namespace engine {

class Component;
class GameObject;
class LoadReport;
class Scene;
class Transform;

// Builds scene objects from the object entries of a scene or template file,
// in three steps so that nothing wakes up half-built:
//   1. Build: every object, child and component of the entries, root
//      objects left inactive (ids recorded);
//   2. FillFields: every component's fields, references resolved by id;
//   3. ActivateRoots: each root gets the active flag of its entry, which is
//      when Awake runs.
//
// An object entry:
//   {"id": 1, "name": "Shelf", "tag": "Untagged", "layer": 0, "active": true,
//    "template": "Box",                       (optional: start from a copy of a template)
//    "transform": {"position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1]},
//    "components": [{"type": "Box", "id": 2, "enabled": true, "fields": {"_colour": "RED"}}],
//    "children": [ ...object entries... ]}
// "rotation" is Euler degrees [x, y, z] or a quaternion [x, y, z, w]. On a
// template copy, a component entry of a class the copy already has sets
// fields of that component instead of adding one.
class ObjectBuilder {
 public:
  ObjectBuilder(LoadReport& report, Scene* scene) : _report(report), _scene(scene) {}

  // Step 1 for one entry (under `parent`, or a root when nullptr); an entry
  // without "name" is called `defaultName`.
  GameObject* Build(const nlohmann::json& entry, Transform* parent, const std::string& defaultName = "GameObject");
  // Step 2.
  void FillFields();
  // Step 3.
  void ActivateRoots();

 private:
  struct PendingFields {
    ObjectHandle component;
    const nlohmann::json* fields;
    std::string where;
  };
  struct Root {
    ObjectHandle object;
    bool active;
  };

  GameObject* BuildNode(const nlohmann::json& entry, Transform* parent, const std::string& parentPath,
                        const std::string& defaultName, int depth);
  void ReadTransform(GameObject* go, const nlohmann::json& transform, const std::string& where);
  void BuildComponents(GameObject* go, const nlohmann::json& list, bool fromTemplate, const std::string& where);
  void RecordId(const nlohmann::json& entry, Object* object, const std::string& where);
  Object* FindById(int64_t id) const;

  LoadReport& _report;
  Scene* _scene;
  std::unordered_map<int64_t, ObjectHandle> _ids;
  std::vector<PendingFields> _pending;
  std::vector<Root> _roots;
};

}  // namespace engine
