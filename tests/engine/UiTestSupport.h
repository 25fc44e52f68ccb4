#pragma once

// Shared set-up for the UI tests: an 800 x 600 screen, canvases, rectangles
// placed in screen pixels, and a recorder of pointer events.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/SimulatedInput.h"
#include "engine/render/Screen.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputModule.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"

namespace uitest {

using namespace engine;
using namespace engine::ui;
using engine::ui::Image;  // not the pixel image of the renderer

// Appends the pointer events its object receives to a shared log, as
// "<object name>:<event>".
class EventRecorder : public Behaviour,
                      public IPointerDownHandler,
                      public IPointerUpHandler,
                      public IPointerClickHandler,
                      public IPointerEnterHandler,
                      public IPointerExitHandler {
 public:
  std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
  void OnPointerDown(PointerEventData&) override { Add("down"); }
  void OnPointerUp(PointerEventData&) override { Add("up"); }
  void OnPointerClick(PointerEventData&) override { Add("click"); }
  void OnPointerEnter(PointerEventData&) override { Add("enter"); }
  void OnPointerExit(PointerEventData&) override { Add("exit"); }

 private:
  void Add(const char* what) { log->push_back(gameObject()->GetName() + ":" + what); }
};

class UiTest : public engine::testing::EngineTest {
 protected:
  static constexpr int SCREEN_W = 800;
  static constexpr int SCREEN_H = 600;

  void SetUp() override {
    EngineTest::SetUp();
    Screen::SetResolution(SCREEN_W, SCREEN_H, false);
  }

  Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0) {
    GameObject* go = GameObject::Create(name);
    Canvas* canvas = go->AddComponent<Canvas>();
    canvas->SetSortingOrder(sortingOrder);
    return canvas;
  }

  // A rectangle anchored at its parent's lower-left corner, so that with a
  // canvas scale of 1 its position and size are screen pixels.
  RectTransform* MakeRect(Component* parent, const std::string& name, const Rect& r) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    RectTransform* rt = RectTransform::Ensure(go);
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta({r.width, r.height});
    rt->SetAnchoredPosition({r.x, r.y});
    return rt;
  }

  Image* MakeImage(Component* parent, const std::string& name, const Rect& r, Color color = Color::White()) {
    Image* image = MakeRect(parent, name, r)->gameObject()->AddComponent<Image>();
    image->SetColor(color);
    return image;
  }

  // A button with an image, counting its clicks.
  Button* MakeButton(Component* parent, const std::string& name, const Rect& r, int* clicks = nullptr) {
    Image* image = MakeImage(parent, name, r);
    Button* button = image->gameObject()->AddComponent<Button>();
    if (clicks) button->onClick().Add([clicks] { ++*clicks; });
    return button;
  }

  EventSystem* MakeEventSystem(const std::string& name = "EventSystem") {
    GameObject* go = GameObject::Create(name);
    EventSystem* es = go->AddComponent<EventSystem>();
    go->AddComponent<StandaloneInputModule>();
    return es;
  }

  std::shared_ptr<SimulatedInput> Pointer() {
    if (!_input) _input = SimulatedInput::Install();
    return _input;
  }

  // A tap (press one frame, release the next) and the frames to play it.
  void TapAt(Vector2 point) {
    Pointer()->Tap(point);
    StepFrames(3);
  }

 private:
  std::shared_ptr<SimulatedInput> _input;
};

}  // namespace uitest
