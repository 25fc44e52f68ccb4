/*
 * Holds analytics values under text keys and turns them into type names or text. Entries sit in a
 * vector searched from the front, so a lookup takes linear time but the order of first insertion
 * is kept. New entries go in only through Set, which looks for the key first, so no key appears
 * twice.
 */
#include "services/analytics/AnalyticsData.h"

#include <algorithm>
#include <sstream>

namespace VeltoEngine::Analytics {

const char* TypeName(const AnalyticsValue& value) {
  // Indexed by the variant's alternative, so the names must stay in the order in which
  // AnalyticsValue lists its types.
  static constexpr const char* NAMES[] = {"Null", "Int32", "Int64", "Single", "Double", "Boolean", "String"};
  return NAMES[value.index()];
}

std::string ToText(const AnalyticsValue& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(float f) const { return Number(f); }
    std::string operator()(double d) const { return Number(d); }
    std::string operator()(int32_t i) const { return std::to_string(i); }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    static std::string Number(double d) {
      std::ostringstream out;
      // The classic locale keeps the decimal point a point whatever the global locale; nine
      // significant digits turn 0.1f into "0.100000001".
      out.imbue(std::locale::classic());
      out.precision(9);
      out << d;
      return out.str();
    }
  };
  return std::visit(Visitor{}, value);
}

AnalyticsData::AnalyticsData(std::initializer_list<Entry> entries) {
  for (const Entry& e : entries) Set(e.first, e.second);
}

const AnalyticsValue* AnalyticsData::Find(const std::string& key) const {
  for (const Entry& e : _entries)
    if (e.first == key) return &e.second;
  return nullptr;
}

void AnalyticsData::Set(const std::string& key, AnalyticsValue value) {
  for (Entry& e : _entries)
    if (e.first == key) {
      e.second = std::move(value);
      return;
    }
  _entries.emplace_back(key, std::move(value));
}

bool AnalyticsData::Remove(const std::string& key) {
  auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.first == key; });
  if (it == _entries.end()) return false;
  _entries.erase(it);
  return true;
}

bool AnalyticsData::Apply(const std::string& key, const std::optional<AnalyticsValue>& value) {
  const AnalyticsValue* current = Find(key);
  if (!value) return current && Remove(key);
  // Equality includes the type: an Int32 5 replaced by an Int64 5 counts as a change. A present
  // std::monostate is stored as a value; only an empty optional removes the key.
  if (current && *current == *value) return false;
  Set(key, *value);
  return true;
}

}  // namespace VeltoEngine::Analytics
