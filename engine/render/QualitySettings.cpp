/*
 * Keeps one process-wide table of quality levels, the index of the current one and two ways to
 * announce a switch: a single apply handler and an event. SetQualityLevel changes the index, then
 * runs the handler, then raises the event. LoadFromFile builds a new table aside and passes it to
 * SetLevels only once the whole file is accepted. The table must hold at least one level and the
 * index must lie inside it, because current() looks the level up unchecked.
 */
#include "engine/render/QualitySettings.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

namespace engine {

namespace {
std::vector<QualityLevel> DefaultLevels() {
  // The values follow the field order of QualityLevel, so a new field in the middle would shift
  // them. Medium and High leave out the last one and so get ambientOcclusion's default, true.
  return {
      QualityLevel{"Low", 0, 1, 1, 0, 0.5f, false},
      QualityLevel{"Medium", 0, 1, 0, 20, 0.75f},
      QualityLevel{"High", 4, 1, 0, 40, 1.0f},
  };
}

struct State {
  std::vector<QualityLevel> levels = DefaultLevels();
  // Index of "High" in the default table; Reset repeats the number, so both must follow a change
  // to that table.
  int current = 2;
  Event<int> changed;
  std::function<void(const QualityLevel&, bool)> apply;
};
State& S() {
  static State state;
  return state;
}
}  // namespace

ENGINE_STATIC_RESET("QualitySettings", [] { QualitySettings::Reset(); });

std::vector<std::string> QualitySettings::names() {
  std::vector<std::string> out;
  for (const QualityLevel& l : S().levels) out.push_back(l.name);
  return out;
}

const std::vector<QualityLevel>& QualitySettings::levels() { return S().levels; }
int QualitySettings::GetQualityLevel() { return S().current; }
// The reference points into the table, so it must not be kept across SetLevels or Reset, which
// replace the elements.
const QualityLevel& QualitySettings::current() { return S().levels[static_cast<size_t>(S().current)]; }

int QualitySettings::IndexOf(const std::string& name) {
  const auto& l = S().levels;
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i].name == name) return static_cast<int>(i);
  return -1;
}

void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
  State& s = S();
  if (index < 0 || index >= static_cast<int>(s.levels.size())) {
    Log::Warning("[QualitySettings] No quality level " + std::to_string(index));
    return;
  }
  // Stored before the handler and the event run, so both already see the new level through
  // current(). Choosing the level that is already current still runs them.
  s.current = index;
  if (s.apply) s.apply(current(), applyExpensiveChanges);
  s.changed.Raise(index);
}

void QualitySettings::SetLevels(std::vector<QualityLevel> levels, int defaultIndex) {
  if (levels.empty()) {
    Log::Warning("[QualitySettings] An empty quality table is refused");
    return;
  }
  State& s = S();
  s.levels = std::move(levels);
  // Clamping keeps the index valid for the new table: with three levels, 7 becomes 2 and -1
  // becomes 0. Neither the apply handler nor the event runs here.
  s.current = std::clamp(defaultIndex, 0, static_cast<int>(s.levels.size()) - 1);
}

bool QualitySettings::LoadFromFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    Log::Error("[QualitySettings] Cannot read " + path);
    return false;
  }
  // The stream only tests that the file opens, which gives that failure its own message; ReadJson
  // is given the path and reads the content itself.
  in.close();
  std::string error;
  // Read as the content loader reads its files, within its nesting limit.
  const std::optional<nlohmann::json> parsed = Content::ReadJson(path, error);
  if (!parsed) {
    Log::Error("[QualitySettings] " + path + ": " + error + "; expected an object with a \"levels\" array");
    return false;
  }
  const nlohmann::json& doc = *parsed;
  if (!doc.is_object() || !doc.contains("levels") || !doc["levels"].is_array()) {
    Log::Error("[QualitySettings] " + path + ": expected an object with a \"levels\" array");
    return false;
  }
  std::vector<QualityLevel> levels;
  for (const auto& entry : doc["levels"]) {
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) {
      Log::Error("[QualitySettings] " + path + ": a level without a \"name\" text");
      return false;
    }
    QualityLevel level;
    level.name = entry["name"].get<std::string>();
    // An absent key keeps the default of QualityLevel. A value of the wrong type is logged and
    // also keeps it, without failing the load. A number written as 4.0 counts as floating-point
    // here and is refused.
    auto readInt = [&](const char* key, int& field) {
      if (!entry.contains(key)) return;
      if (entry[key].is_number_integer())
        field = entry[key].get<int>();
      else
        Log::Error("[QualitySettings] " + path + ": field \"" + key + "\" of \"" + level.name + "\" is not an integer");
    };
    // Accepts whole numbers too, so 20 and 20.0 both work.
    auto readFloat = [&](const char* key, float& field) {
      if (!entry.contains(key)) return;
      if (entry[key].is_number())
        field = entry[key].get<float>();
      else
        Log::Error("[QualitySettings] " + path + ": field \"" + key + "\" of \"" + level.name + "\" is not a number");
    };
    readInt("antiAliasing", level.antiAliasing);
    readInt("vSyncCount", level.vSyncCount);
    readInt("textureLimit", level.textureLimit);
    readFloat("shadowDistance", level.shadowDistance);
    readFloat("lodBias", level.lodBias);
    if (entry.contains("ambientOcclusion")) {
      if (entry["ambientOcclusion"].is_boolean())
        level.ambientOcclusion = entry["ambientOcclusion"].get<bool>();
      else
        Log::Error("[QualitySettings] " + path + ": field \"ambientOcclusion\" of \"" + level.name +
                   "\" is not true or false");
    }
    levels.push_back(std::move(level));
  }
  if (levels.empty()) {
    Log::Error("[QualitySettings] " + path + ": no levels");
    return false;
  }
  // Without an integer "default" the last level becomes current; an index outside the table is
  // left for SetLevels to clamp.
  int defaultIndex = static_cast<int>(levels.size()) - 1;
  if (doc.contains("default") && doc["default"].is_number_integer()) defaultIndex = doc["default"].get<int>();
  SetLevels(std::move(levels), defaultIndex);
  return true;
}

Event<int>& QualitySettings::levelChanged() { return S().changed; }

void QualitySettings::SetApplyHandler(std::function<void(const QualityLevel&, bool)> handler) {
  S().apply = std::move(handler);
}

void QualitySettings::Reset() {
  State& s = S();
  s.levels = DefaultLevels();
  s.current = 2;
  // Subscribers and the apply handler are dropped as well, so whoever needs them must register
  // again after a reset.
  s.changed.Clear();
  s.apply = nullptr;
}

}  // namespace engine
