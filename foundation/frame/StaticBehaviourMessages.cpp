#include "foundation/frame/StaticBehaviourMessages.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Initialisers.h"
#include "engine/core/StaticReset.h"

namespace VeltoEngine {

// The hub's component: its per-frame step runs the two lists.
class StaticBehaviourMessages::Behaviour final : public engine::Behaviour {
 public:
  void Update() override { StaticBehaviourMessages::Step(); }
};

engine::Event<>& StaticBehaviourMessages::_OnUpdate() {
  static engine::Event<> event;
  return event;
}

engine::Event<>& StaticBehaviourMessages::_OnNextUpdate() {
  static engine::Event<> event;
  return event;
}

void StaticBehaviourMessages::Step() {
  // Taken and cleared first: a one-shot callback added now waits for the
  // next frame, while a persistent one added now runs in this frame.
  _OnNextUpdate().RaiseOnce();
  _OnUpdate().Raise();
}

void StaticBehaviourMessages::Init() {
  engine::GameObject* object = engine::GameObject::Create(OBJECT_NAME);
  object->AddComponent<Behaviour>();
  engine::DontDestroyOnLoad(object);
}

ENGINE_LOAD_INITIALISER(engine::InitPhase::BeforeSceneLoad, "VeltoEngine::StaticBehaviourMessages",
                        &StaticBehaviourMessages::Init);

ENGINE_STATIC_RESET("VeltoEngine::StaticBehaviourMessages", [] {
  StaticBehaviourMessages::_OnUpdate().Clear();
  StaticBehaviourMessages::_OnNextUpdate().Clear();
});

}  // namespace VeltoEngine
