#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace VeltoEngine {

// Response headers in the order they arrived. Names are compared without
// regard to case, as HTTP defines them, and a name already present keeps
// its first value.
class ResponseHeaders {
 public:
  using Entry = std::pair<std::string, std::string>;

  // False (nothing added) when the name is present already.
  bool Add(std::string name, std::string value);
  const std::string* Find(std::string_view name) const;
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }
  const std::vector<Entry>& entries() const { return _entries; }
  bool empty() const { return _entries.empty(); }
  void Clear() { _entries.clear(); }

 private:
  std::vector<Entry> _entries;
};

}  // namespace VeltoEngine
