#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

// What a clip does when its time runs past its end.
enum class WrapMode {
  Default,       // the clip's own mode (for players: Once)
  Once,          // stops at the end
  Loop,          // starts again
  PingPong,      // runs back and forth
  ClampForever,  // holds the last frame and keeps playing
};

struct Keyframe {
  float time = 0;
  float value = 0;
};

// One animated float: `property` of the object at `path` (a '/' path of
// child names below the animated object; empty for the object itself).
// Properties: "localPosition.x|y|z", "localScale.x|y|z",
// "localEulerAngles.x|y|z", "active", or "<ComponentType>.<name>" for a
// property registered with AnimationProperties.
struct AnimationCurve {
  std::string path;
  std::string property;
  std::vector<Keyframe> keys;  // by ascending time; linear in between

  float Evaluate(float time) const;
};

// A call, at a time in the clip, of a registered method (by name) on every
// component of the animated object that has one.
struct AnimationEvent {
  float time = 0;
  std::string functionName;
};

// Keyframed values and events over time. Clips are shared, read-only data.
class AnimationClip {
 public:
  std::string name;
  WrapMode wrapMode = WrapMode::Once;
  std::vector<AnimationCurve> curves;
  std::vector<AnimationEvent> events;

  // The explicit length, or the last key or event time.
  float length() const;
  void SetLength(float seconds) { _length = seconds; }
  bool isLooping() const { return wrapMode == WrapMode::Loop || wrapMode == WrapMode::PingPong; }

  AnimationClip& AddCurve(std::string path, std::string property, std::vector<Keyframe> keys);
  AnimationClip& AddEvent(float time, std::string functionName);

  // From a JSON object: {"name", "length", "wrapMode", "curves": [{"path",
  // "property", "keys": [[t, v], ...]}], "events": [{"time", "function"}]}.
  // Problems are added to `errors` (naming the field); what is valid loads.
  static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& json, std::vector<std::string>& errors);
  // content/assets/<name>.anim.json, cached by name; nullptr when missing.
  static std::shared_ptr<const AnimationClip> Load(std::string_view name);

 private:
  float _length = -1;
};

// Clip time for a play time under a wrap mode.
float WrapClipTime(float time, float length, WrapMode mode);

}  // namespace engine
