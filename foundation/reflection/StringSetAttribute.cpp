/*
 * Keeps one table of functions that supply texts, keyed by type and name, and lets an attribute
 * bind to one of them. Registration has to come before construction, because the constructor looks
 * the function up once, checks its signature and keeps its own copy. Reading the texts calls that
 * copy each time and unwraps the array from the returned value.
 */
#include "foundation/reflection/StringSetAttribute.h"

#include <map>
#include <stdexcept>
#include <utility>

#include "engine/reflect/Array.h"

namespace VeltoEngine {
namespace {

using MethodTable = std::map<std::pair<const engine::TypeInfo*, std::string>, StringSetAttribute::MethodInfo,
                             std::less<>>;

// Built on first use, so static initialisers elsewhere can register in any order.
MethodTable& Methods() {
  static MethodTable table;
  return table;
}

}  // namespace

void StringSetAttribute::RegisterMethod(const engine::TypeInfo& type, MethodInfo method) {
  std::string name = method.name;
  Methods()[{&type, std::move(name)}] = std::move(method);
}

void StringSetAttribute::RegisterStringSetMethod(
    const engine::TypeInfo& type, std::string name,
    std::function<std::optional<std::vector<std::string>>()> function) {
  MethodInfo method;
  method.name = std::move(name);
  method.returnType = &engine::TypeDesc::Of<engine::Array<std::string>>();
  method.invoke = [function = std::move(function)]() -> engine::Value {
    std::optional<std::vector<std::string>> texts = function ? function() : std::nullopt;
    // No texts become an empty value, which _pStringSet reads back as none; an empty vector
    // becomes a zero-length array and comes back as an empty list.
    if (!texts) return {};
    engine::Array<std::string> array(texts->size());
    for (size_t i = 0; i < texts->size(); ++i) array[i] = (*texts)[i];
    return engine::Value(std::move(array));
  };
  RegisterMethod(type, std::move(method));
}

void StringSetAttribute::UnregisterMethod(const engine::TypeInfo& type, std::string_view name) {
  Methods().erase({&type, std::string(name)});
}

StringSetAttribute::StringSetAttribute(const engine::TypeInfo& getStringSetMethodClass,
                                       std::string_view getStringSetMethodName) {
  auto it = Methods().find({&getStringSetMethodClass, std::string(getStringSetMethodName)});
  const MethodInfo* found = it == Methods().end() ? nullptr : &it->second;
  if (!IsValidGetStringSetMethod(found))
    throw std::invalid_argument(std::string(LOG_TAG) + "Invalid getStringSetMethod '" +
                                std::string(getStringSetMethodName) + "' in type '" + getStringSetMethodClass.name +
                                "'");
  // A copy, so replacing or unregistering the function later leaves this attribute unchanged.
  _getStringSetMethodInfo = *found;
}

std::optional<std::vector<std::string>> StringSetAttribute::_pStringSet() const {
  if (!_getStringSetMethodInfo || !_getStringSetMethodInfo->invoke) return std::nullopt;
  engine::Value result = _getStringSetMethodInfo->invoke();
  const auto* array = result.TryGet<engine::Array<std::string>>();
  if (!array) return std::nullopt;
  return std::vector<std::string>(array->begin(), array->end());
}

bool StringSetAttribute::IsValidGetStringSetMethod(const MethodInfo* methodInfo) {
  // Descriptors are compared by address, so only this exact array type passes; an unset invoke is
  // accepted here and gives none in _pStringSet.
  return methodInfo && methodInfo->isStatic && methodInfo->parameterCount == 0 &&
         methodInfo->returnType == &engine::TypeDesc::Of<engine::Array<std::string>>();
}

}  // namespace VeltoEngine
