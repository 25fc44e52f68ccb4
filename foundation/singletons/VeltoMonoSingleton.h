#pragma once

#include <string>
#include <type_traits>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/reflect/TypeDesc.h"
#include "engine/reflect/TypeInfo.h"
#include "foundation/content/ContentAccess.h"
#include "foundation/singletons/SceneSearch.h"
#include "foundation/singletons/TypeNames.h"

// Base of a scene component of which one instance per type is registered.
// T is the deriving class, which declares ENGINE_TYPE(T, VeltoMonoSingleton<T>).
// Every static value exists once per T.
//
// The creation step (Awake) and the destruction step (OnDestroy) are the
// base's own and cannot be overridden. A deriving class puts its own
// creation and destruction work in OnSingletonAwake and OnSingletonDestroy,
// which run after the base step and only for the registered instance. A
// newcomer that is refused is disabled at once (so it gets no OnEnable,
// Start or Update) and its scene object is destroyed at the end of the
// frame: nothing of the deriving class runs for it, so it leaves no
// subscriptions behind. A newcomer that the registered instance's conflict
// hook keeps lives on unregistered, without those two steps.
template <typename T>
class VeltoMonoSingleton : public engine::Behaviour {
 public:
  // The registry entry of the base (it carries the three flags as fields).
  using BaseType = engine::Behaviour;
  using SelfType = VeltoMonoSingleton;
  static const engine::TypeInfo& StaticType() {
    static engine::TypeInfo* info = engine::detail::DefineType<VeltoMonoSingleton>(
        VeltoEngine::detail::GenericBaseRegistryName<VeltoMonoSingleton, T>("VeltoMonoSingleton"));
    return *info;
  }
  const engine::TypeInfo* GetTypeInfo() const override { return &StaticType(); }
  static void DescribeType(engine::TypeBuilder<VeltoMonoSingleton>& t) {
    t.Field("_dontDestroyOnLoad", &VeltoMonoSingleton::_dontDestroyOnLoad);
    t.Field("_isAutoInitialise", &VeltoMonoSingleton::_isAutoInitialise);
    t.Field("_allowBeingDestroyed", &VeltoMonoSingleton::_allowBeingDestroyed);
  }

  // The registered instance; when there is none, the first live active T in
  // the loaded scenes, else a copy of the template named like T, else a new
  // scene object named with T's full name carrying a new T. Empty once the
  // type has been finally destroyed.
  static T* _pInstance();
  // The registered instance is present; never looks up or creates one.
  static bool _pExists() { return engine::IsPresent(State()._instance.Get()); }
  static bool _pIsInitialised() { return _pExists() && State()._hasBeenInitialised; }

  // This instance is the registered one.
  bool IsRegisteredInstance() const { return State()._instance.Get() == static_cast<const T*>(this); }
  // This instance was refused at its creation and is being destroyed.
  bool IsRefusedInstance() const { return _isRefused; }

  bool DontDestroyOnLoadFlag() const { return _dontDestroyOnLoad; }
  bool IsAutoInitialiseFlag() const { return _isAutoInitialise; }
  bool AllowBeingDestroyedFlag() const { return _allowBeingDestroyed; }

 protected:
  VeltoMonoSingleton() {
    static_assert(std::is_base_of_v<VeltoMonoSingleton, T>, "T derives from VeltoMonoSingleton<T>");
  }

  // Runs once, when the registered instance is initialised.
  virtual void OnInitialise() {}
  // Asked on the registered instance when another instance is created:
  // true keeps the newcomer (unregistered), false has it destroyed.
  virtual bool OnResolveSingletonConflict(T* /*newInstance*/) { return false; }
  // The deriving class's creation and destruction work (see above).
  virtual void OnSingletonAwake() {}
  virtual void OnSingletonDestroy() {}

  // Runs OnInitialise, then marks the type initialised.
  void Initialise() {
    OnInitialise();
    State()._hasBeenInitialised = true;
  }

  // The singleton creation step.
  void Awake() final;
  // The singleton destruction step.
  void OnDestroy() final;

  // Editor flags, set per placed component; these are the defaults.
  bool _dontDestroyOnLoad = true;
  bool _isAutoInitialise = true;
  bool _allowBeingDestroyed = false;

 private:
  struct TypeState {
    engine::Ref<T> _instance;
    bool _hasBeenInitialised = false;
    bool _hasBeenFinalDestroyed = false;
  };
  static TypeState& State() {
    static TypeState state;
    static const bool resetRegistered =
        (engine::StaticReset::Register(
             VeltoEngine::detail::GenericBaseRegistryName<VeltoMonoSingleton, T>("VeltoMonoSingleton"),
             [] { state = TypeState{}; }),
         true);
    (void)resetRegistered;
    return state;
  }

  void Refuse();

  bool _isRefused = false;
  bool _ranSingletonAwake = false;
};

template <typename T>
void VeltoMonoSingleton<T>::Awake() {
  static_assert(std::is_base_of_v<VeltoMonoSingleton<T>, typename T::BaseType>,
                "declare ENGINE_TYPE(T, VeltoMonoSingleton<T>) in the singleton class");
  TypeState& s = State();
  T* self = static_cast<T*>(this);
  // Kept across loads first, also for an instance refused below.
  if (_dontDestroyOnLoad) engine::DontDestroyOnLoad(gameObject());

  T* registered = s._instance.Get();
  if (!engine::IsPresent(registered)) {
    if (s._hasBeenFinalDestroyed) {
      Refuse();  // the type does not come back once finally destroyed
      return;
    }
    s._instance = self;
    if (_isAutoInitialise && !s._hasBeenInitialised) Initialise();
  } else if (registered != self) {
    if (!static_cast<VeltoMonoSingleton*>(registered)->OnResolveSingletonConflict(self)) Refuse();
    return;
  }
  // The registered instance (also one that _pInstance registered before
  // this step ran): the deriving class's own creation work.
  if (engine::IsPresent(this) && IsRegisteredInstance()) {
    _ranSingletonAwake = true;
    OnSingletonAwake();
  }
}

template <typename T>
void VeltoMonoSingleton<T>::Refuse() {
  _isRefused = true;
  SetEnabled(false);
  engine::Destroy(gameObject());
}

template <typename T>
void VeltoMonoSingleton<T>::OnDestroy() {
  TypeState& s = State();
  if (s._instance.Get() == static_cast<T*>(this)) {
    s._instance.Reset();
    s._hasBeenFinalDestroyed = !_allowBeingDestroyed;
    s._hasBeenInitialised = false;
  }
  if (_ranSingletonAwake) OnSingletonDestroy();
}

template <typename T>
T* VeltoMonoSingleton<T>::_pInstance() {
  TypeState& s = State();
  if (s._hasBeenFinalDestroyed) return nullptr;
  if (T* registered = s._instance.Get()) return registered;

  T* found = VeltoEngine::detail::FindFirstLiveInstance<T>([](T* t) { return !t->IsRefusedInstance(); });
  if (!found) {
    const std::string shortName = VeltoEngine::detail::TypeShortName<T>();
    engine::Component* copy = VeltoEngine::ContentAccess::InstantiateTemplateComponent(shortName, T::StaticType());
    found = dynamic_cast<T*>(copy);
    if (found && found->IsRefusedInstance()) found = nullptr;
  }
  if (!found) {
    // Its creation step runs inside AddComponent: with the defaults it is
    // kept across loads, registered and initialised there.
    engine::GameObject* object = engine::GameObject::Create(VeltoEngine::detail::TypeFullName<T>());
    found = object->AddComponent<T>();
  }
  if (!engine::IsPresent(found) || s._hasBeenFinalDestroyed) return nullptr;

  s._instance = found;
  if (!s._hasBeenInitialised) {
    VeltoMonoSingleton* base = found;
    if (base->_isAutoInitialise) {
      base->Initialise();
    } else {
      engine::Log::Error(VeltoEngine::detail::TypeFullName<T>() +
                         " was not initialised before it's instance was accessed!");
    }
  }
  return s._instance.Get();
}
