#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/datapath/IDataPathReadOnly.h"

namespace VeltoEngine {

// A place inside nested data: member names and list indices, written as
// a.b[2].c. Parsing never fails; blanks are ignored, '.' and '[' separate
// elements, and an element that reads as a 32-bit integer is an index.
class DataPath : public IDataPathReadOnly {
 public:
  DataPath() = default;
  explicit DataPath(std::string_view pathStr);
  explicit DataPath(int32_t idx);

  static DataPath Combine(const IDataPathReadOnly& path, std::string_view newElements);
  static DataPath Combine(const IDataPathReadOnly& path, int32_t newIndex);
  // An absent `otherPath` adds nothing.
  static DataPath Combine(const IDataPathReadOnly& path, const IDataPathReadOnly* otherPath);
  static DataPath Combine(const IDataPathReadOnly& path, const IDataPathReadOnly& otherPath);
  static DataPath GetParent(const IDataPathReadOnly& path);

  bool _pIsEmpty() const { return _elements.empty(); }

  const std::vector<std::string>& _pElements() const override { return _elements; }
  const std::vector<std::optional<int32_t>>& _pIndices() const override { return _indices; }
  std::string _pFullPath() const override { return _fullPath; }
  // Throws std::out_of_range for a negative start.
  DataPath Subpath(int32_t startIndex, int32_t length = -1) const override;

  std::string ToString() const { return _fullPath; }
  bool operator==(const DataPath& other) const {
    return _elements == other._elements && _indices == other._indices;
  }

  // The index a path element denotes: a whole decimal 32-bit number with an
  // optional sign, else none.
  static std::optional<int32_t> ReadIndex(std::string_view element);

 private:
  void Reset();
  void ParsePathStr(std::string_view pathStr);
  void Copy(const IDataPathReadOnly& other);
  void Add(std::string element, std::optional<int32_t> index);
  void Add(std::string_view element);
  void Add(int32_t index);
  void Add(const IDataPathReadOnly& other);
  void RemoveLast();
  void AppendRendered(const std::string& element, std::optional<int32_t> index);

  std::vector<std::string> _elements;
  std::vector<std::optional<int32_t>> _indices;
  std::string _fullPath;
};

}  // namespace VeltoEngine
