#pragma once

#include <string>
#include <typeinfo>

#include "engine/core/StaticReset.h"
#include "engine/reflect/TypeInfo.h"
#include "foundation/singletons/TypeNames.h"
#include "shell/screens/ScreenBase.h"

namespace engine::ui {
class CanvasGroup;
}

// The game's screen bases.
//
// ScreenBaseProject<> adds a whole-screen fade over a canvas group: a show
// fades in over _fadeInSpeed seconds of scaled frame time (0: at once); a
// fade-out that was asked for ends the flow once it reaches 0.
//
// ScreenBaseProject<T> adds a static instance per screen type, set when the
// screen manager registers the screen: the game reaches each of its screens
// through T::_pInstance(). A game screen declares
//   class TitleScreen : public ScreenBaseProject<TitleScreen> {
//     ENGINE_TYPE(TitleScreen, ScreenBaseProject<TitleScreen>)
//     ...
//   };
// and registers itself with ENGINE_REGISTER_TYPE(TitleScreen) { ... }.
template <typename T = void>
class ScreenBaseProject;

namespace screen_detail {
// The last registered screen of type T, one slot per T, cleared by the
// engine's static reset.
template <typename T>
engine::Ref<T>& InstanceSlot() {
  static engine::Ref<T> slot;
  static const bool resetRegistered =
      (engine::StaticReset::Register(std::string("ScreenInstance<") + typeid(T).name() + ">", [] { slot.Reset(); }),
       true);
  (void)resetRegistered;
  return slot;
}
}  // namespace screen_detail

template <>
class ScreenBaseProject<void> : public ScreenBase {
 public:
  using BaseType = ScreenBase;
  using SelfType = ScreenBaseProject;
  static const engine::TypeInfo& StaticType();
  const engine::TypeInfo* GetTypeInfo() const override { return &StaticType(); }
  static void DescribeType(engine::TypeBuilder<ScreenBaseProject>& t);

  static constexpr float DEFAULT_FADE_SPEED = 2.0f;

  const std::string& _pNameForAnalytics() const { return _nameForAnalytics; }
  float _pScreenAlpha() const { return _screenAlpha; }

  void Awake() override;
  void Update() override;

 protected:
  void OnShowScreen() override;

  // Editor-set fields.
  std::string _nameForAnalytics;
  engine::Ref<engine::ui::CanvasGroup> _screenFadeCanvasGroup;
  float _fadeInSpeed = DEFAULT_FADE_SPEED;
  float _fadeOutSpeed = DEFAULT_FADE_SPEED;

  // A fade-out has been asked for / the flow was ended after it.
  bool _exit = false;
  bool _exitFinished = false;
  float _screenAlpha = 0;
};

template <typename T>
class ScreenBaseProject : public ScreenBaseProject<void> {
 public:
  using BaseType = ScreenBaseProject<void>;
  using SelfType = ScreenBaseProject;
  static const engine::TypeInfo& StaticType() {
    static engine::TypeInfo* info = engine::detail::DefineType<ScreenBaseProject>(
        VeltoEngine::detail::GenericBaseRegistryName<ScreenBaseProject, T>("ScreenBaseProject"));
    return *info;
  }
  const engine::TypeInfo* GetTypeInfo() const override { return &StaticType(); }
  static void DescribeType(engine::TypeBuilder<ScreenBaseProject>& /*t*/) {}

  // The last registered screen of type T, or nullptr.
  static T* _pInstance() { return screen_detail::InstanceSlot<T>().Get(); }

 protected:
  void OnRegisterScreen() override {
    ScreenBaseProject<void>::OnRegisterScreen();
    screen_detail::InstanceSlot<T>() = dynamic_cast<T*>(this);
  }
};

// A screen base with a static instance per screen type and no fade. Nothing
// in the game derives from it; game screens use ScreenBaseProject<T>.
template <typename T>
class ScreenBaseT : public ScreenBase {
 public:
  using BaseType = ScreenBase;
  using SelfType = ScreenBaseT;
  static const engine::TypeInfo& StaticType() {
    static engine::TypeInfo* info =
        engine::detail::DefineType<ScreenBaseT>(VeltoEngine::detail::GenericBaseRegistryName<ScreenBaseT, T>("ScreenBase"));
    return *info;
  }
  const engine::TypeInfo* GetTypeInfo() const override { return &StaticType(); }
  static void DescribeType(engine::TypeBuilder<ScreenBaseT>& /*t*/) {}

  static T* _pInstance() { return screen_detail::InstanceSlot<T>().Get(); }

 protected:
  void OnRegisterScreen() override {
    ScreenBase::OnRegisterScreen();
    screen_detail::InstanceSlot<T>() = dynamic_cast<T*>(this);
  }
};
