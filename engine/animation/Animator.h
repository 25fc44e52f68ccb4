#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/core/Behaviour.h"

namespace engine {

enum class AnimatorUpdateMode {
  Normal,        // game time (scaled)
  UnscaledTime,  // ignores the time scale
};

// Runs an animator controller's state machine on its object: parameters,
// states playing their clips, timed blends between states, state behaviour
// hooks and clip events. It evaluates in the frame's animation stage, so a
// parameter set during Update takes effect in the same frame.
class Animator : public Behaviour {
  ENGINE_TYPE(Animator, Behaviour)

 public:
  Animator();
  ~Animator() override;

  const std::shared_ptr<const AnimatorController>& runtimeAnimatorController() const { return _controller; }
  // Sets the controller and starts its state machine afresh.
  void SetController(std::shared_ptr<const AnimatorController> controller);

  // Parameters; an unknown name (or one of another type) logs a warning
  // and reads as the type's zero.
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool HasParameter(std::string_view name) const;

  int layerCount() const;
  bool IsInTransition(int layerIndex) const;
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex) const;
  // The state being blended to; empty while not in a transition.
  AnimatorStateInfo GetNextAnimatorStateInfo(int layerIndex) const;
  bool HasState(int layerIndex, std::string_view stateName) const;

  // Switches to a state at once (leaving the current one).
  void Play(std::string_view stateName, int layerIndex = 0, float normalizedTime = 0);
  // Blends to a state over `seconds`.
  void CrossFade(std::string_view stateName, float seconds, int layerIndex = 0);

  float speed() const { return _speed; }
  void SetSpeed(float speed) { _speed = speed; }
  AnimatorUpdateMode updateMode() const { return _updateMode; }
  void SetUpdateMode(AnimatorUpdateMode mode) { _updateMode = mode; }
  // Off: leaving the object inactive (or disabling) rewinds states and parameters.
  bool keepAnimatorStateOnDisable() const { return _keepStateOnDisable; }
  void SetKeepAnimatorStateOnDisable(bool keep) { _keepStateOnDisable = keep; }

  // The first state behaviour of type T in any state.
  template <typename T>
  T* GetBehaviour() const {
    for (const LayerRun& layer : _layers)
      for (const auto& list : layer.behaviours)
        for (const auto& b : list)
          if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
  }

  // One frame of the state machine (the animation stage calls this).
  void Tick(float deltaTime);
  // Stable hash of a state or parameter name.
  static int StringToHash(std::string_view name);

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Value {
    AnimatorParameterType type;
    float f = 0;
    int i = 0;
    bool b = false;
  };
  struct LayerRun {
    int current = -1;
    float currentTime = 0;  // state seconds, not wrapped
    int next = -1;
    float nextTime = 0;
    bool inTransition = false;
    float transitionTime = 0;
    float transitionDuration = 0;
    bool currentFresh = false;  // entered and not yet advanced: events at time 0 are due
    bool nextFresh = false;
    std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours;  // per state
  };

  void Build();
  void ResetParameters();
  bool StartLayer(int layerIndex);
  Value* Find(std::string_view name, AnimatorParameterType type, const char* caller);
  const Value* Find(std::string_view name, AnimatorParameterType type, const char* caller) const;
  const AnimatorState* StateOf(int layerIndex, int stateIndex) const;
  AnimatorStateInfo InfoOf(int layerIndex, int stateIndex, float time) const;
  bool ConditionsHold(const AnimatorTransition& t) const;
  void ConsumeTriggers(const AnimatorTransition& t);
  const AnimatorTransition* FindTransition(int layerIndex, float before, float after) const;
  // Each returns false when a hook destroyed or disabled this animator.
  bool BeginTransition(int layerIndex, int destination, float seconds, float offset);
  bool FinishTransition(int layerIndex);
  bool Enter(int layerIndex, int stateIndex);
  bool Exit(int layerIndex, int stateIndex, float time);
  bool StillRunning() const;

  std::shared_ptr<const AnimatorController> _controller;
  std::vector<std::pair<std::string, Value>> _parameters;
  std::vector<LayerRun> _layers;
  bool _started = false;
  float _speed = 1;
  AnimatorUpdateMode _updateMode = AnimatorUpdateMode::Normal;
  bool _keepStateOnDisable = false;
};

}  // namespace engine
