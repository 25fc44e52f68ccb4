#pragma once

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "shell/dpad/AnalogDpad.h"
#include "shell/dpad/DpadUI.h"

namespace VeltoEngine {

// The directional-pad demo: its child images are the menu's items; the
// arrow keys or a game controller's stick or d-pad (the "Horizontal" and
// "Vertical" axes) move the focus, and the focused item is highlighted.
class DpadMenuDemo : public engine::Behaviour, public DpadUI::IScreen {
  ENGINE_TYPE(DpadMenuDemo, engine::Behaviour)

 public:
  DpadMenuDemo();
  ~DpadMenuDemo() override;

  int _pElementCount() const override { return static_cast<int>(_items.size()); }
  DpadUI::IElement* GetElement(int i) const override;
  DpadUI::IElement* _pInitialFocusElement() const override { return _items.empty() ? nullptr : GetElement(0); }
  int _pDepth() const override { return 0; }
  bool _pIsBlocking() const override { return false; }
  bool _pIsScrollingHorizontal() const override { return false; }
  bool _pIsScrollingVertical() const override { return false; }
  bool GetBlockingElementDepth(int& /*depth*/) const override { return false; }
  void OnElementGainedFocus(DpadUI::IElement* /*element*/) override {}
  void OnElementLostFocus(DpadUI::IElement* /*element*/) override {}

  DpadUI& _pDpad() { return _dpad; }

  class Item;

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  DpadUI _dpad{"MenuDemo"};
  AnalogDpad _analog;
  std::vector<std::unique_ptr<Item>> _items;
};

}  // namespace VeltoEngine
