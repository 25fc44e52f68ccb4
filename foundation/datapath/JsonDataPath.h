#pragma once

// JSON lookups by data path, next to the element and index list forms.

#include "foundation/datapath/IDataPathReadOnly.h"
#include "foundation/json/JsonExtensions.h"

namespace Extensions {

// The node at the path's elements and indices, or nullptr (see TryGet).
inline JsonPtr TryGet(const JsonPtr& node, const VeltoEngine::IDataPathReadOnly& path) {
  return TryGet(node, path._pElements(), path._pIndices());
}
inline JsonPtr TryGet(const JsonPtr& node, const VeltoEngine::IDataPathReadOnly& path, EJsonType kind) {
  return TryGet(node, path._pElements(), path._pIndices(), kind);
}

}  // namespace Extensions
