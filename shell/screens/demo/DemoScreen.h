#pragma once

#include <string>

#include "shell/screens/ScreenBaseProject.h"

namespace engine::ui {
class Button;
}

// Simple screens for trying the screen system out and for its tests: a
// button that goes on to a named screen, one that opens a named popup
// overlay, one that goes back and one that closes (ends the flow). Escape
// goes back when there is somewhere to go, and closes a popup.
class DemoScreen : public ScreenBaseProject<> {
  ENGINE_TYPE(DemoScreen, ScreenBaseProject<>)

 public:
  void Awake() override;

 protected:
  void OnDeviceBackButtonPressed(bool& isHandled) override;

 private:
  void OnNext();
  void OnPopup();

  engine::Ref<engine::ui::Button> _nextButton;
  std::string _nextScreenName;
  engine::Ref<engine::ui::Button> _popupButton;
  std::string _popupScreenName;
  engine::Ref<engine::ui::Button> _backButton;
  engine::Ref<engine::ui::Button> _closeButton;
  bool _isPopup = false;
};

// One screen type per demo screen: the screen manager maps one screen per type.
class DemoScreenA final : public DemoScreen {
  ENGINE_TYPE(DemoScreenA, DemoScreen)
};
class DemoScreenB final : public DemoScreen {
  ENGINE_TYPE(DemoScreenB, DemoScreen)
};
class DemoPopup final : public DemoScreen {
  ENGINE_TYPE(DemoPopup, DemoScreen)
};
