#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/reflect/TypeInfo.h"

namespace engine {

class LoadReport;

// Reads content-file JSON into registered fields and values.
//
// Value forms: numbers for numeric fields (integers must be whole and in
// range); true/false; strings; enum member names (or a member's number);
// vectors, quaternions and colours as arrays ([x, y, z], [x, y, z, w],
// [r, g, b] or [r, g, b, a]) or objects ({"x": 1, ...}), a quaternion also
// as three Euler angles in degrees; structs as objects of their fields;
// lists and arrays as JSON arrays; references as null, {"ref": ID} (an
// object or component of the same file), {"asset": NAME},
// {"template": NAME}, {"text": NAME}, or a bare NAME (looked up by the
// field's class: a data asset, a template or its component, a text).
class JsonFieldReader {
 public:
  JsonFieldReader(LoadReport& report, std::string where) : _report(report), _where(std::move(where)) {}

  // Resolves {"ref": ID}; without it such references are errors.
  void SetIdLookup(std::function<Object*(int64_t)> lookup) { _lookup = std::move(lookup); }
  void SetWhere(std::string where) { _where = std::move(where); }

  // Sets every member named in `members` (a JSON object) on `owner` (see
  // FieldInfo for owner pointers). An unknown or read-only member, or a value
  // that does not fit, is reported and that member keeps its value.
  void ReadMembers(const TypeInfo& type, void* owner, const nlohmann::json& members, const std::string& pathPrefix = {});
  void ReadMembers(const TypeInfo& type, Object* owner, const nlohmann::json& members) {
    ReadMembers(type, static_cast<void*>(owner), members);
  }

  // Reads `json` as a `type` value into `destination`; false (reported,
  // destination unchanged) when it does not fit. A list takes the elements
  // that fit, the others default.
  bool ReadValue(const TypeDesc& type, void* destination, const nlohmann::json& json, const std::string& path);

 private:
  bool ReadReference(const TypeDesc& type, void* destination, const nlohmann::json& json, const std::string& path);
  bool ReadByName(const TypeDesc& type, void* destination, const std::string& kind, const nlohmann::json& name,
                  const std::string& path);
  bool Store(const TypeDesc& type, void* destination, Object* object, const std::string& what, const std::string& path);
  void Fail(const std::string& path, const std::string& message);

  LoadReport& _report;
  std::string _where;
  std::function<Object*(int64_t)> _lookup;
  int _depth = 0;
};

}  // namespace engine
