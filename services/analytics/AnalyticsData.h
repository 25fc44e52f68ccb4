#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace VeltoEngine::Analytics {

// One analytics value; std::monostate stands for an absent value.
using AnalyticsValue = std::variant<std::monostate, int32_t, int64_t, float, double, bool, std::string>;

// The fixed type name of a value, used in messages ("Int32", "Single", ...).
const char* TypeName(const AnalyticsValue& value);
// The text form of a value; empty for an absent one.
std::string ToText(const AnalyticsValue& value);

// Event data and global data: text keys to values, enumerated in the order
// the keys were first added.
class AnalyticsData {
 public:
  using Entry = std::pair<std::string, AnalyticsValue>;

  AnalyticsData() = default;
  AnalyticsData(std::initializer_list<Entry> entries);

  const AnalyticsValue* Find(const std::string& key) const;
  bool Contains(const std::string& key) const { return Find(key) != nullptr; }
  // Adds the key at the end, or replaces its value in place.
  void Set(const std::string& key, AnalyticsValue value);
  bool Remove(const std::string& key);
  // The global-data rule: an absent value removes the key, an equal value
  // changes nothing. Returns whether the map changed.
  bool Apply(const std::string& key, const std::optional<AnalyticsValue>& value);

  size_t size() const { return _entries.size(); }
  bool empty() const { return _entries.empty(); }
  std::vector<Entry>::const_iterator begin() const { return _entries.begin(); }
  std::vector<Entry>::const_iterator end() const { return _entries.end(); }
  bool operator==(const AnalyticsData&) const = default;

 private:
  std::vector<Entry> _entries;
};

}  // namespace VeltoEngine::Analytics
