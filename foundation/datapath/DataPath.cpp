/*
 * Builds and edits paths through nested data, held as three parallel pieces of state: the element
 * texts, an optional index for each, and the rendered full path. Text is cut into elements by
 * ParsePathStr, and each addition goes through the two-argument Add, which keeps the three in
 * step. The static functions leave their inputs untouched by copying into a new path and changing
 * that.
 */
#include "foundation/datapath/DataPath.h"

#include <limits>
#include <stdexcept>

namespace VeltoEngine {

DataPath::DataPath(std::string_view pathStr) { ParsePathStr(pathStr); }

DataPath::DataPath(int32_t idx) { Add(idx); }

DataPath DataPath::Combine(const IDataPathReadOnly& path, std::string_view newElements) {
  DataPath result;
  result.Copy(path);
  DataPath parsed(newElements);
  result.Add(parsed);
  return result;
}

DataPath DataPath::Combine(const IDataPathReadOnly& path, int32_t newIndex) {
  DataPath result;
  result.Copy(path);
  result.Add(newIndex);
  return result;
}

DataPath DataPath::Combine(const IDataPathReadOnly& path, const IDataPathReadOnly* otherPath) {
  DataPath result;
  result.Copy(path);
  if (otherPath) result.Add(*otherPath);
  return result;
}

DataPath DataPath::Combine(const IDataPathReadOnly& path, const IDataPathReadOnly& otherPath) {
  return Combine(path, &otherPath);
}

DataPath DataPath::GetParent(const IDataPathReadOnly& path) {
  DataPath result;
  result.Copy(path);
  result.RemoveLast();
  return result;
}

// A negative length means up to the end, and a range running past the end is cut short. For
// a.b[2].c, start 1 and length 2 give b[2].
DataPath DataPath::Subpath(int32_t startIndex, int32_t length) const {
  if (startIndex < 0) throw std::out_of_range("DataPath::Subpath: negative start index");
  DataPath result;
  const size_t count = _elements.size();
  const size_t start = static_cast<size_t>(startIndex);
  const size_t end = length < 0 ? count : start + static_cast<size_t>(length);
  for (size_t i = start; i < end && i < count; ++i) result.Add(_elements[i], _indices[i]);
  return result;
}

std::optional<int32_t> DataPath::ReadIndex(std::string_view element) {
  if (element.empty()) return std::nullopt;
  size_t pos = 0;
  bool negative = false;
  if (element[0] == '+' || element[0] == '-') {
    negative = element[0] == '-';
    pos = 1;
  }
  if (pos == element.size()) return std::nullopt;
  // Accumulate as a negative magnitude so that INT32_MIN is reachable.
  const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                 : static_cast<int64_t>(std::numeric_limits<int32_t>::max());
  int64_t value = 0;
  for (; pos < element.size(); ++pos) {
    const char c = element[pos];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

void DataPath::Reset() {
  _elements.clear();
  _indices.clear();
  _fullPath.clear();
}

void DataPath::ParsePathStr(std::string_view pathStr) {
  Reset();
  std::string compact;
  compact.reserve(pathStr.size());
  for (char c : pathStr)
    if (c != ' ') compact.push_back(c);

  size_t pieceStart = 0;
  // Runs one step past the last character so that the final piece is added too. For a.b[2].c the
  // pieces are a, b, 2] and c.
  for (size_t i = 0; i <= compact.size(); ++i) {
    if (i < compact.size() && compact[i] != '.' && compact[i] != '[') continue;
    std::string_view piece(compact.data() + pieceStart, i - pieceStart);
    pieceStart = i + 1;
    // Neighbouring separators leave empty pieces, as at the start of [1][2]; they add no element.
    if (piece.empty()) continue;
    if (piece.back() == ']') piece.remove_suffix(1);
    Add(piece);
  }
}

void DataPath::Copy(const IDataPathReadOnly& other) {
  _elements = other._pElements();
  _indices = other._pIndices();
  _fullPath = other._pFullPath();
}

void DataPath::Add(std::string element, std::optional<int32_t> index) {
  // Must come before the move below, which leaves element without its text.
  AppendRendered(element, index);
  _elements.push_back(std::move(element));
  _indices.push_back(index);
}

void DataPath::Add(std::string_view element) { Add(std::string(element), ReadIndex(element)); }

void DataPath::Add(int32_t index) { Add(std::to_string(index), index); }

void DataPath::Add(const IDataPathReadOnly& other) {
  // Copied first: `other` may be this path.
  const std::vector<std::string> elements = other._pElements();
  const std::vector<std::optional<int32_t>> indices = other._pIndices();
  // Passes the stored index along instead of reading the text again, so an element keeps the kind
  // it had in the other path.
  for (size_t i = 0; i < elements.size() && i < indices.size(); ++i) Add(elements[i], indices[i]);
}

void DataPath::RemoveLast() {
  // An empty path stays empty, so the parent of the root is the root.
  if (_elements.empty()) return;
  _elements.pop_back();
  _indices.pop_back();
  // Rendered again from the elements: cutting the text at its last separator
  // goes wrong for member names that themselves contain ']'.
  _fullPath.clear();
  for (size_t i = 0; i < _elements.size(); ++i) AppendRendered(_elements[i], _indices[i]);
}

void DataPath::AppendRendered(const std::string& element, std::optional<int32_t> index) {
  // Renders the number, not the element's text: an element written as +07 stays +07 in the list
  // but appears as [7] here.
  if (index) {
    _fullPath += '[';
    _fullPath += std::to_string(*index);
    _fullPath += ']';
  } else {
    // No dot at the very start, and none before a bracket: a, 2, c becomes a[2].c.
    if (!_fullPath.empty()) _fullPath += '.';
    _fullPath += element;
  }
}

}  // namespace VeltoEngine
