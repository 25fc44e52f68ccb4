#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace VeltoEngine {

class DataPath;

// A read-only view of a path of member names and list indices.
class IDataPathReadOnly {
 public:
  virtual ~IDataPathReadOnly() = default;
  // The path's elements as texts.
  virtual const std::vector<std::string>& _pElements() const = 0;
  // One entry per element: its index when the element is a list index.
  virtual const std::vector<std::optional<int32_t>>& _pIndices() const = 0;
  // The text form, e.g. a.b[2].c.
  virtual std::string _pFullPath() const = 0;
  // The elements from `startIndex`, `length` of them (negative: to the end).
  virtual DataPath Subpath(int32_t startIndex, int32_t length = -1) const = 0;
};

}  // namespace VeltoEngine
