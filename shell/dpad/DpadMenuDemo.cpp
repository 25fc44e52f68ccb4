/*
 * Shows a working menu driven by directional input. Start wraps each child image in an item,
 * registers the menu with the focus logic and ties the four press events to focus moves; Update
 * refreshes the rectangles before reading input, so a move is judged on the current layout. The
 * focus logic holds plain pointers to the items, which _items owns, so the menu must leave it
 * before they go.
 */
#include "shell/dpad/DpadMenuDemo.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

ENGINE_REGISTER_TYPE(VeltoEngine::DpadMenuDemo) {}

namespace VeltoEngine {

// One menu item: a child image, tinted while focused.
class DpadMenuDemo::Item : public DpadUI::IElement {
 public:
  Item(DpadMenuDemo* screen, engine::ui::Image* image) : _screen(screen), _image(image) {}
  DpadUI::IScreen* _pScreen() const override { return _screen; }
  engine::Rect _pRect() const override { return _rect; }
  int _pDepth() const override { return 0; }
  bool _pIsVisible() const override { return static_cast<bool>(_image) && _image->gameObject()->activeInHierarchy(); }
  void RefreshRect() override {
    // If the image is gone, the last known rectangle is kept.
    if (engine::ui::Image* image = _image.Get()) _rect = image->rectTransform()->screenRect();
  }
  void OnGainedFocus() override { Tint(engine::Color{0.95f, 0.7f, 0.2f, 1}); }
  void OnLostFocus() override { Tint(engine::Color{0.25f, 0.3f, 0.4f, 1}); }

 private:
  void Tint(const engine::Color& color) {
    if (engine::ui::Image* image = _image.Get()) image->SetColor(color);
  }
  DpadMenuDemo* _screen;
  engine::Ref<engine::ui::Image> _image;
  engine::Rect _rect;
};

DpadMenuDemo::DpadMenuDemo() = default;
// Defined here because destroying the owned items needs the full Item type, which the header only
// declares.
DpadMenuDemo::~DpadMenuDemo() = default;

// The index is not checked, so it must be from 0 to _pElementCount() - 1.
DpadUI::IElement* DpadMenuDemo::GetElement(int i) const { return _items[static_cast<size_t>(i)].get(); }

void DpadMenuDemo::Start() {
  for (engine::Transform* child : transform()->children()) {
    if (auto* image = child->gameObject()->GetComponent<engine::ui::Image>()) {
      _items.push_back(std::make_unique<Item>(this, image));
      // Gives the item its unfocused tint, since no focus change will reach it until it is first
      // focused.
      _items.back()->OnLostFocus();
    }
  }
  _dpad.OnShowScreen(this);
  _dpad.OnShowScreenComplete(this);
  _analog._pOnJustPressedUp.Add(this, [this] { _dpad.ChangeFocus({0, 1}); });
  _analog._pOnJustPressedDown.Add(this, [this] { _dpad.ChangeFocus({0, -1}); });
  _analog._pOnJustPressedLeft.Add(this, [this] { _dpad.ChangeFocus({-1, 0}); });
  _analog._pOnJustPressedRight.Add(this, [this] { _dpad.ChangeFocus({1, 0}); });
}

void DpadMenuDemo::Update() {
  // Rectangles follow the layout (a resized window moves them).
  _dpad.OnScreenLayoutChanged(this);
  _analog.OnUpdate();
}

void DpadMenuDemo::OnDestroy() {
  // This calls into the items, so it must run while they still exist.
  _dpad.OnExitScreen(this);
  _dpad.OnExitScreenComplete(this);
}

}  // namespace VeltoEngine
