#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/TypeDesc.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/Value.h"

namespace VeltoEngine {

// Inspector attribute for a text field: names a function of a type that
// gives the texts the field may hold. The functions it may name are those
// registered with RegisterMethod, each described by its signature.
class StringSetAttribute {
 public:
  static constexpr const char* LOG_TAG = "[StringSetAttribute] ";

  // A public function registered on a type.
  struct MethodInfo {
    std::string name;
    bool isStatic = true;
    size_t parameterCount = 0;
    const engine::TypeDesc* returnType = nullptr;
    // Called with no object and no arguments; an empty value means null.
    std::function<engine::Value()> invoke;
  };

  // Makes `method` findable on `type` (a later one of the same name replaces it).
  static void RegisterMethod(const engine::TypeInfo& type, MethodInfo method);
  // A static, parameterless function of that name returning texts, the usual case.
  static void RegisterStringSetMethod(const engine::TypeInfo& type, std::string name,
                                      std::function<std::optional<std::vector<std::string>>()> function);
  static void UnregisterMethod(const engine::TypeInfo& type, std::string_view name);

  // Throws std::invalid_argument when the function is missing or unusable.
  StringSetAttribute(const engine::TypeInfo& getStringSetMethodClass, std::string_view getStringSetMethodName);

  // The function's texts; none when no function is held or it gives null.
  std::optional<std::vector<std::string>> _pStringSet() const;

  // Static, without parameters, returning an array of texts.
  static bool IsValidGetStringSetMethod(const MethodInfo* methodInfo);

 private:
  std::optional<MethodInfo> _getStringSetMethodInfo;
};

}  // namespace VeltoEngine
