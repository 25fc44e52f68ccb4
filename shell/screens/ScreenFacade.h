#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/math/Math.h"
#include "foundation/pools/ObjectPool.h"
#include "shell/screens/ScreenBase.h"

namespace engine {
class Camera;
}
namespace engine::gui {
struct GuiStyle;
}
namespace engine::ui {
class Canvas;
}
namespace VeltoEngine {
class JobCounter;
}
class ScreenFlow;

// The screen manager: one component, kept across scene loads and reached
// through Facades<ScreenFacade>. It registers the screens placed under it
// and the copies it makes from screen templates (one per type in its type
// map), owns the main flow and a fixed pool of flows it lends to popup
// overlays, keeps the flows in use ordered by the depth of what they show,
// works out the current screen and a location text, and passes the back key
// to the current screen. Transitions do not block UI input: screens stay
// touchable while they animate.
class ScreenFacade : public engine::Behaviour {
  ENGINE_TYPE(ScreenFacade, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[ScreenFacade] ";
  using DCallback = std::function<void()>;
  static constexpr int DEFAULT_SCREEN_FLOW_COUNT_MAX = 4;

  ScreenFacade();
  ~ScreenFacade() override;

  static engine::Event<ScreenBase*>& _pOnRegisterScreen();
  static engine::Event<>& _pOnCurrentScreenChanged();
  static engine::Event<>& _pOnCurrentLocationChanged();

  engine::Camera* _pMainUICamera() const;
  ScreenBase* _pCurrentScreen() const { return _currentScreen.Get(); }
  const std::optional<std::string>& _pCurrentLocation() const { return _currentLocation; }
  const std::optional<std::string>& _pPreviousLocation() const { return _previousLocation; }
  ScreenFlow* _pMainScreenFlow() const { return _mainScreenFlow; }
  bool _pMoreThanOneFlowActive() const { return _activeScreenFlows.size() > 1; }
  bool _pIsAnyScreenTweening() const;
  const std::vector<ScreenFlow*>& _pActiveScreenFlows() const { return _activeScreenFlows; }
  int _pFreeScreenFlowCount() const;

  // Holds a registration batch open around several loads.
  void BeginRegisteringScreens();
  void EndRegisteringScreens();
  // Registers a screen (done for the screens under the facade at its first
  // frame and for loaded copies).
  void RegisterScreen(ScreenBase* screen);
  // Copies a screen template under the main (or secondary) canvas and
  // registers the copy, which starts inactive; nullptr for no template.
  ScreenBase* LoadScreenPrefab(ScreenBase* screenTemplate);

  // Requests on the main flow; false when the request was refused (logged),
  // by the facade or by the main flow.
  bool ShowScreen(const std::string& screenName, bool doClearHistory, bool doAddCurrentScreenToHistory,
                  DCallback onComplete = {});
  bool ShowScreen(ScreenBase* screen, bool doClearHistory, bool doAddCurrentScreenToHistory,
                  DCallback onComplete = {});
  bool ShowPreviousScreen(DCallback onComplete = {});
  bool ShowNoScreen(bool doClearHistory, bool doAddCurrentScreenToHistory, DCallback onComplete = {});
  // Shows a screen on a flow of its own; onFlowEnd runs when that flow ends.
  // False (logged) when refused or when every flow is in use.
  bool ShowPopupOverlay(ScreenBase* screen, DCallback onShowComplete = {}, DCallback onFlowEnd = {});

  bool IsScreenOnTop(const ScreenBase* screen) const;
  void ForEachActiveScreen(const std::function<void(ScreenBase*)>& action) const;
  ScreenBase* FindActiveScreen(const std::function<bool(ScreenBase*)>& predicate) const;
  template <typename T>
  T* FindActiveScreenOfType() const {
    return dynamic_cast<T*>(FindActiveScreen([](ScreenBase* s) { return dynamic_cast<T*>(s) != nullptr; }));
  }
  ScreenBase* FindScreen(const std::string& screenName) const;
  template <typename T>
  T* GetScreenInstance() const {
    auto it = _screenSingletons.find(std::type_index(typeid(T)));
    return it == _screenSingletons.end() ? nullptr : dynamic_cast<T*>(it->second.Get());
  }
  const std::vector<engine::Ref<ScreenBase>>& _pScreens() const { return _screens; }

  bool ScreenToCanvasWorldPoint(engine::Vector2 screenPoint, engine::Vector3& worldPoint) const;
  bool ScreenToCanvasWorldPoint(engine::Vector2 screenPoint, const engine::ui::Canvas* canvas,
                                engine::Vector3& worldPoint) const;
  void DebugRender();

  // Sibling order by depth, ascending (equal depths keep their order).
  static void RefreshScreenOrder(const std::vector<engine::Ref<ScreenBase>>& screens);
  static void Log(const std::string& /*text*/, const engine::Object* /*context*/) {}

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  void DebugRender(int leftX, int topY, int columnWidth, int lineHeight, const engine::gui::GuiStyle* guiStyle);
  void CheckRefreshScreenOrder(ScreenBase* screen);
  void OnRegistrationBatchEnd();
  void OnDeviceBackButtonPressed(bool& isHandled);
  void OnScreenChanged(ScreenFlow* flow);
  ScreenFlow* CreateScreenFlow(DCallback onFlowEnd);
  void ReleaseScreenFlow(ScreenFlow* flow);
  // Ends the popup flows whose overlay was destroyed: nothing else would end
  // them, and their flows would never go back to the pool.
  void EndAbandonedPopupFlows();

  // Editor-set fields.
  engine::Ref<engine::ui::Canvas> _bguiMainCanvas;
  engine::Ref<engine::Camera> _bguiUICamera;
  engine::Ref<engine::ui::Canvas> _secondaryCanvas;
  int _screenFlowCountMax = DEFAULT_SCREEN_FLOW_COUNT_MAX;

  std::vector<engine::Ref<ScreenBase>> _screens;
  std::map<std::type_index, engine::Ref<ScreenBase>> _screenSingletons;
  std::unique_ptr<VeltoEngine::JobCounter> _screenRegistrationJobs;
  std::vector<std::unique_ptr<ScreenFlow>> _ownedFlows;
  std::unique_ptr<VeltoEngine::ObjectPool<ScreenFlow*>> _screenFlowPool;
  ScreenFlow* _mainScreenFlow = nullptr;
  std::vector<ScreenFlow*> _activeScreenFlows;
  engine::Ref<ScreenBase> _currentScreen;
  std::optional<std::string> _currentLocation;
  std::optional<std::string> _previousLocation;
};
