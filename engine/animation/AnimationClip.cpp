/*
 * Holds keyframed clips, reads them from JSON and maps play time to clip time. Load looks in the
 * cache, reads the file and passes it to FromJson, which fills the clip through AddCurve and
 * AddEvent. Those two keep keys and events in time order, which Evaluate and length rely on, so
 * code that fills the lists directly must sort them too. Clips from Load are shared between their
 * users and handed out as const.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/platform/Paths.h"
#include "engine/content/Content.h"

namespace engine {

float AnimationCurve::Evaluate(float time) const {
  if (keys.empty()) return 0;
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // The checks above leave a time strictly between the first and last keys, so both this key and
  // the one before it exist. Where inner keys share a time, the search passes them all, and the
  // last of them starts the next stretch.
  const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                     [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  const float span = b.time - a.time;
  if (span <= 0) return b.value;
  return a.value + (b.value - a.value) * ((time - a.time) / span);
}

float AnimationClip::length() const {
  // A negative value marks a length that was not set, so an explicit 0 still counts. Otherwise
  // keys ending at 1.5 and an event at 2 give a length of 2.
  if (_length >= 0) return _length;
  float end = 0;
  for (const AnimationCurve& c : curves)
    if (!c.keys.empty()) end = std::max(end, c.keys.back().time);
  for (const AnimationEvent& e : events) end = std::max(end, e.time);
  return end;
}

AnimationClip& AnimationClip::AddCurve(std::string path, std::string property, std::vector<Keyframe> keys) {
  // The sort is stable so that keys with equal times keep their given order, which decides the
  // value at a sudden step.
  std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  curves.push_back({std::move(path), std::move(property), std::move(keys)});
  return *this;
}

AnimationClip& AnimationClip::AddEvent(float time, std::string functionName) {
  events.push_back({time, std::move(functionName)});
  // Sorted again after each addition; events at the same time stay in the order they were added,
  // and fire in that order when played forwards.
  std::stable_sort(events.begin(), events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  return *this;
}

float WrapClipTime(float time, float length, WrapMode mode) {
  // Also keeps a zero length away from fmod, which would return NaN.
  if (length <= 0) return 0;
  switch (mode) {
    case WrapMode::Loop: {
      // With length 2, time 5 gives 1 and time -0.5 gives 1.5. Exactly 2 gives 0, so a loop shows
      // its first frame there, not its last.
      const float t = std::fmod(time, length);
      return t < 0 ? t + length : t;
    }
    case WrapMode::PingPong: {
      // One round trip is twice the length. With length 2, time 3.5 is on the way back and gives 4
      // - 3.5 = 0.5, while time 5 is 1 into the next trip.
      float t = std::fmod(time, 2 * length);
      if (t < 0) t += 2 * length;
      return t <= length ? t : 2 * length - t;
    }
    default: return std::clamp(time, 0.0f, length);
  }
}

namespace {
// Names must match exactly, including case. On failure `out` is left alone, so a clip with a bad
// mode keeps the one it had.
bool ParseWrapMode(const std::string& text, WrapMode& out) {
  static const std::map<std::string, WrapMode, std::less<>> modes = {
      {"Default", WrapMode::Default}, {"Once", WrapMode::Once},         {"Loop", WrapMode::Loop},
      {"PingPong", WrapMode::PingPong}, {"ClampForever", WrapMode::ClampForever}};
  auto it = modes.find(text);
  if (it == modes.end()) return false;
  out = it->second;
  return true;
}

bool ReadNumber(const nlohmann::json& j, float& out) {
  if (!j.is_number()) return false;
  const double v = j.get<double>();
  if (!std::isfinite(v)) return false;
  out = static_cast<float>(v);
  return true;
}
}  // namespace

// The result is never null: bad fields are reported and left at their defaults, and bad list
// entries are skipped by themselves, so a caller must look at `errors` to learn of problems.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& json, std::vector<std::string>& errors) {
  auto clip = std::make_shared<AnimationClip>();
  if (!json.is_object()) {
    errors.push_back("clip: expected an object");
    return clip;
  }
  if (auto it = json.find("name"); it != json.end()) {
    if (it->is_string())
      clip->name = it->get<std::string>();
    else
      errors.push_back("name: expected text");
  }
  // Built after the name is read, so that the messages below can tell which clip they are about.
  const std::string where = "clip '" + clip->name + "': ";
  if (auto it = json.find("length"); it != json.end()) {
    float length = 0;
    // Negative lengths are refused because a negative value means "not set" inside the clip.
    if (ReadNumber(*it, length) && length >= 0)
      clip->SetLength(length);
    else
      errors.push_back(where + "length: expected a number of seconds");
  }
  if (auto it = json.find("wrapMode"); it != json.end()) {
    if (!it->is_string() || !ParseWrapMode(it->get<std::string>(), clip->wrapMode))
      errors.push_back(where + "wrapMode: expected Once, Loop, PingPong, ClampForever or Default");
  }
  if (auto it = json.find("curves"); it != json.end()) {
    if (!it->is_array()) {
      errors.push_back(where + "curves: expected a list");
    } else {
      for (size_t i = 0; i < it->size(); ++i) {
        const nlohmann::json& c = (*it)[i];
        const std::string field = where + "curves[" + std::to_string(i) + "]";
        if (!c.is_object() || !c.contains("property") || !c["property"].is_string()) {
          errors.push_back(field + ".property: expected text");
          continue;
        }
        // A path that is not text is reported, but the curve is still added with an empty path and
        // so animates the object itself.
        std::string path;
        if (c.contains("path")) {
          if (c["path"].is_string())
            path = c["path"].get<std::string>();
          else
            errors.push_back(field + ".path: expected text");
        }
        std::vector<Keyframe> keys;
        if (auto k = c.find("keys"); k != c.end() && k->is_array()) {
          for (const nlohmann::json& key : *k) {
            Keyframe frame;
            if (key.is_array() && key.size() == 2 && ReadNumber(key[0], frame.time) && ReadNumber(key[1], frame.value))
              keys.push_back(frame);
            else
              errors.push_back(field + ".keys: expected [time, value] pairs");
          }
        } else {
          errors.push_back(field + ".keys: expected a list");
        }
        clip->AddCurve(std::move(path), c["property"].get<std::string>(), std::move(keys));
      }
    }
  }
  if (auto it = json.find("events"); it != json.end()) {
    if (!it->is_array()) {
      errors.push_back(where + "events: expected a list");
    } else {
      for (size_t i = 0; i < it->size(); ++i) {
        const nlohmann::json& e = (*it)[i];
        float time = 0;
        if (!e.is_object() || !e.contains("function") || !e["function"].is_string() || !e.contains("time") ||
            !ReadNumber(e["time"], time)) {
          errors.push_back(where + "events[" + std::to_string(i) + "]: expected {\"time\", \"function\"}");
          continue;
        }
        clip->AddEvent(time, e["function"].get<std::string>());
      }
    }
  }
  return clip;
}

namespace {
// Created on first use, so it does not depend on the order in which static objects are set up. The
// transparent comparison lets Load search with a string_view without building a string.
std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>>& ClipCache() {
  static std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> cache;
  return cache;
}
}  // namespace

std::shared_ptr<const AnimationClip> AnimationClip::Load(std::string_view name) {
  auto& cache = ClipCache();
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  // The name becomes part of a file path below, so it has to pass this check first.
  if (!Content::IsSafeName(name)) {
    Log::Error("[AnimationClip] Load: refused asset name '" + std::string(name) + "'");
    return nullptr;
  }
  const std::string file = Paths::ContentPath() + "/assets/" + std::string(name) + ".anim.json";
  std::error_code ec;
  // A missing file is not cached, so a file that appears later is found by the next call.
  if (!std::filesystem::exists(file, ec)) return nullptr;
  std::vector<std::string> errors;
  std::string error;
  // Read as the content loader reads its files, within its nesting limit.
  const std::optional<nlohmann::json> doc = Content::ReadJson(file, error);
  std::shared_ptr<AnimationClip> clip;
  if (!doc) {
    errors.push_back(error);
  } else {
    clip = FromJson(*doc, errors);
    // Players find their default clip by its name, so a clip without one takes the asset's name.
    if (clip->name.empty()) clip->name = std::string(name);
  }
  for (const std::string& e : errors) Log::Error("[AnimationClip] " + file + ": " + e);
  // Stored under the name asked for, which may differ from the clip's own. A file that could not
  // be read is stored as null, so its error is logged once and not on each call.
  cache.emplace(std::string(name), clip);
  return clip;
}

// Clearing drops only the cache's share; clips still held by players stay alive.
ENGINE_STATIC_RESET("engine.AnimationClipCache", [] { ClipCache().clear(); });

}  // namespace engine
