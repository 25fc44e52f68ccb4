#pragma once

// Reads the type or value at a data path in an object graph and writes a
// value there, through the reflective member access of Extensions. The
// walks never log and never raise for a missing member or a kind mismatch;
// a value that does not fit its member raises as member access does.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/reflect/TypeDesc.h"
#include "engine/reflect/Value.h"
#include "foundation/datapath/IDataPathReadOnly.h"
#include "foundation/reflection/ReflectTarget.h"

namespace VeltoEngine::DataPathExtensions {

// Throw std::out_of_range on an empty path.
const std::string& GetLastElement(const IDataPathReadOnly& dataPath);
std::optional<int32_t> GetLastIndex(const IDataPathReadOnly& dataPath);

// The declared type at the path starting from `rootType`, or nullptr.
const engine::TypeDesc* GetType(const IDataPathReadOnly& dataPath, const engine::TypeDesc* rootType);
// A copy of the value at the path inside `rootObject`, or an empty value.
engine::Value GetValue(const IDataPathReadOnly& dataPath, const ReflectTarget& rootObject);
// Stores `newValue` at the path when every step exists; true when stored.
// Members held by value are changed in place; a step through a property
// changes the property's copy and hands it back to the property's setter,
// so a path through a read-only property is refused (false, nothing set).
bool SetValue(const IDataPathReadOnly& dataPath, const ReflectTarget& rootObject, const engine::Value& newValue);

}  // namespace VeltoEngine::DataPathExtensions
