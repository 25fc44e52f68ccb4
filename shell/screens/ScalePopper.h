#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "foundation/easing/Easing.h"

// Grows its object to a larger scale and eases it back: a pop. The object's
// local scale is written every frame as a factor of the scale it had at the
// popper's creation.
class ScalePopper : public engine::Behaviour {
  ENGINE_TYPE(ScalePopper, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[ScalePopper] ";
  using DOnEnd = std::function<void()>;

  // Starts (or restarts) a pop; onEnd joins the callbacks run once at the
  // end of it.
  void TriggerPop(DOnEnd onEnd = nullptr);
  // A one-off pop of any object: a popper is added for the pop and removed
  // at its end, before onEndPop runs.
  static void Pop(engine::GameObject* obj, float popScale, float popTime, float unpopTime,
                  Easing::EaseType popEasing, Easing::EaseType unpopEasing, DOnEnd onEndPop = nullptr);

  bool _pIsPopping() const { return _isPopping; }
  float _pCurrentScale() const { return _currentScale; }

  // Set in the scene.
  float _popScale = 2.0f;
  float _popTime = 0.0f;
  float _unpopTime = 0.2f;
  Easing::EaseType _popEasing = Easing::EaseType::EaseInSine;
  Easing::EaseType _unpopEasing = Easing::EaseType::EaseInSine;

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Vector3 _baseScale{1, 1, 1};
  float _currentScale = 1.0f;
  float _popClock = 0.0f;
  bool _isPopping = false;
  std::vector<DOnEnd> _onNextPopEnd;
};
