#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Object.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {

class Animator;

// Facts about an animator state, as its hooks and queries see them.
struct AnimatorStateInfo {
  std::string name;
  int nameHash = 0;
  float normalizedTime = 0;  // whole loops plus the fraction of the current one
  float length = 0;          // seconds
  float speed = 1;
  bool loop = false;

  bool IsName(std::string_view stateName) const { return name == stateName; }
};

// Code attached to an animator state. Each animator makes its own
// instances, by registered type name, from its controller's data; fields come
// from the data through Configure.
class StateMachineBehaviour : public Object {
  ENGINE_TYPE(StateMachineBehaviour, Object)

 public:
  // When the state is entered (the first frame of a transition into it).
  virtual void OnStateEnter(Animator* /*animator*/, const AnimatorStateInfo& /*stateInfo*/, int /*layerIndex*/) {}
  // Every frame the state is playing.
  virtual void OnStateUpdate(Animator* /*animator*/, const AnimatorStateInfo& /*stateInfo*/, int /*layerIndex*/) {}
  // When the state has been left (the last frame of a transition out).
  virtual void OnStateExit(Animator* /*animator*/, const AnimatorStateInfo& /*stateInfo*/, int /*layerIndex*/) {}
  // Sets the instance's fields from the controller data's "fields" object.
  virtual void Configure(const nlohmann::json& /*fields*/) {}
};

}  // namespace engine
