#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/AnimationClip.h"

namespace engine {

class StateMachineBehaviour;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

// One test of a parameter: If / IfNot for bools and triggers, the others
// against `threshold` for floats and ints.
struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0;
};

struct AnimatorTransition {
  std::string destination;
  std::vector<AnimatorCondition> conditions;  // all must hold
  float duration = 0.25f;     // blend time
  bool fixedDuration = true;  // seconds; otherwise a share of the source state's length
  bool hasExitTime = false;   // also waits for the source to reach exitTime
  float exitTime = 1;         // normalised time of the source state
  float offset = 0;           // normalised start time in the destination
};

// A behaviour to make for a state: by registered type name with data
// fields, or by a factory in code (which wins when set).
struct AnimatorStateBehaviourSpec {
  std::string type;
  nlohmann::json fields = nlohmann::json::object();
  std::function<std::unique_ptr<StateMachineBehaviour>()> make;
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // may be empty
  float length = 1;  // seconds, for a state without a clip
  float speed = 1;
  std::vector<AnimatorStateBehaviourSpec> behaviours;
  std::vector<AnimatorTransition> transitions;  // checked in order

  float Length() const { return clip ? clip->length() : length; }
  bool Loops() const { return clip && clip->isLooping(); }
};

struct AnimatorLayer {
  std::string name = "Base Layer";
  std::string defaultState;  // the first state when empty
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> anyStateTransitions;  // checked before the state's own
  float weight = 1;

  const AnimatorState* FindState(std::string_view stateName) const;
  int IndexOf(std::string_view stateName) const;
};

// An animator's state machine as data: parameters and layers of states,
// transitions and state behaviours. Shared, read-only once built.
struct AnimatorController {
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;

  const AnimatorParameter* FindParameter(std::string_view parameterName) const;

  // From JSON: {"name", "parameters": [{"name", "type", "default"}],
  // "clips": [clip...], "layers": [{"name", "defaultState", "states":
  // [{"name", "clip", "length", "speed", "behaviours": [{"type",
  // "fields"}], "transitions": [{"to", "duration", "fixedDuration",
  // "hasExitTime", "exitTime", "offset", "conditions": [{"parameter",
  // "mode", "threshold"}]}]}], "anyStateTransitions": [...]}]}. A state's
  // "clip" names one of "clips" or a clip asset. Problems go to `errors`,
  // each naming its field; what is valid loads.
  static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& json, std::vector<std::string>& errors);
  // content/assets/<name>.controller.json, cached; nullptr when missing.
  static std::shared_ptr<const AnimatorController> Load(std::string_view name);
};

}  // namespace engine
