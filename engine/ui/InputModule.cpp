/*
 * Turns mouse and touch state into UI events once per Process call. Each finger or mouse button
 * has its own PointerEventData, kept in _pointers between frames, which carries its press, drag
 * and hover state. For a pointer the order is fixed: raycast, then press and release, then hover,
 * then drag, since the later steps read what the earlier ones stored. Handlers may ask for
 * deactivation while events are going out, so the loops keep checking _deactivateRequested and the
 * pointers are dropped only when Process ends.
 */
#include "engine/ui/InputModule.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/BaseInput.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/UiLayout.h"

ENGINE_REGISTER_TYPE(engine::ui::BaseInputModule) {}
ENGINE_REGISTER_TYPE(engine::ui::StandaloneInputModule) {}

namespace engine::ui {

namespace {

constexpr double kDoubleClickSeconds = 0.3;
constexpr int kMouseLeftId = -1;
constexpr int kMouseRightId = -2;
constexpr int kMouseMiddleId = -3;

// Nearest ancestor the two objects share, counting the objects themselves: for a parent and its
// child it is the parent. Returns nullptr when either is absent or they sit in separate trees.
GameObject* FindCommonRoot(GameObject* a, GameObject* b) {
  if (!IsPresent(a) || !IsPresent(b)) return nullptr;
  for (Transform* ta = a->transform(); ta; ta = ta->parent())
    for (Transform* tb = b->transform(); tb; tb = tb->parent())
      if (ta == tb) return ta->gameObject();
  return nullptr;
}

// Compares squared lengths to avoid a square root. With a threshold of 10, a move of (6, 8) gives
// 36 + 64 = 100 and just starts the drag.
bool ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold) {
  if (!useDragThreshold) return true;
  const Vector2 d = pressPos - currentPos;
  return d.x * d.x + d.y * d.y >= threshold * threshold;
}

}  // namespace

// ---- BaseInputModule ----

BaseInput* BaseInputModule::input() {
  // An override that is no longer alive is passed over, not cleared, and the cached default takes
  // its place.
  if (BaseInput* o = _inputOverride.Get(); o && o->IsAlive()) return o;
  if (BaseInput* d = _defaultInput.Get()) return d;
  // A plain BaseInput on this object reads the device; one of its derived
  // kinds is only used when made the override.
  for (BaseInput* candidate : gameObject()->GetComponents<BaseInput>()) {
    if (typeid(*candidate) == typeid(BaseInput)) {
      _defaultInput = candidate;
      return candidate;
    }
  }
  BaseInput* made = gameObject()->AddComponent<BaseInput>();
  _defaultInput = made;
  return made;
}

BaseInput* BaseInputModule::inputOverride() const { return _inputOverride.Get(); }
void BaseInputModule::SetInputOverride(BaseInput* input) { _inputOverride = input; }

EventSystem* BaseInputModule::eventSystem() const { return GetComponent<EventSystem>(); }

// ---- StandaloneInputModule ----

PointerEventData& StandaloneInputModule::PointerFor(int id, bool& created) {
  // References into a std::map stay valid while other entries are added or erased, so callers may
  // hold the result until its own id is erased.
  auto it = _pointers.find(id);
  created = it == _pointers.end();
  if (created) {
    it = _pointers.emplace(id, PointerEventData{}).first;
    it->second.pointerId = id;
  }
  return it->second;
}

void StandaloneInputModule::Raycast(PointerEventData& data) {
  UiLayout::Get().Raycast(data.position, data.pointerCurrentRaycast);
}

void StandaloneInputModule::Process() {
  EventSystem* es = eventSystem();
  if (!es || !es->isActiveAndEnabled()) return;
  BaseInput* in = input();
  if (!in) return;
  _processing = true;
  // The mouse while one of its buttons is in play (on the desktop a held
  // button also shows as a touch: it is taken once, as the mouse), else the
  // touches, else the mouse hovering.
  bool mouseInPlay = false;
  // The up state counts too, so the frame that releases a button still goes to the mouse and the
  // release is not lost.
  if (in->mousePresent()) {
    for (int b = 0; b < 3 && !mouseInPlay; ++b)
      mouseInPlay = in->GetMouseButton(b) || in->GetMouseButtonDown(b) || in->GetMouseButtonUp(b);
  }
  // Touches are not even read while the mouse is in play. Otherwise a single touch is enough to
  // skip the hovering mouse for this frame.
  if (mouseInPlay || !ProcessTouchEvents()) {
    if (!_deactivateRequested && in->mousePresent()) ProcessMouseEvent();
  }
  _processing = false;
  if (_deactivateRequested) DropAllPointers();
}

bool StandaloneInputModule::ProcessTouchEvents() {
  BaseInput* in = input();
  const int count = in->touchCount();
  for (int i = 0; i < count && !_deactivateRequested; ++i) {
    const Touch touch = in->GetTouch(i);
    bool created = false;
    PointerEventData& data = PointerFor(touch.fingerId, created);
    data.Reset();
    // A finger not seen before counts as pressed whatever its phase, so it has press state before
    // it moves or lifts.
    const bool pressed = created || touch.phase == ETouchPhase::BEGAN;
    const bool released = touch.phase == ETouchPhase::CANCELED || touch.phase == ETouchPhase::ENDED;
    if (touch.phase == ETouchPhase::BEGAN) data.position = touch.position;
    data.delta = pressed ? Vector2(0, 0) : touch.position - data.position;
    data.position = touch.position;
    data.button = EInputButton::LEFT;
    // A cancelled touch is over nothing, so the release below finds no click handler and no drop
    // target, while the pressed object still gets its pointer up.
    if (touch.phase == ETouchPhase::CANCELED) {
      data.pointerCurrentRaycast.Clear();
    } else {
      Raycast(data);
    }
    ProcessPress(data, pressed, released);
    if (_deactivateRequested) break;
    if (released) {
      HandlePointerExitAndEnter(data, nullptr);  // a lifted finger hovers nothing
      // The entry goes with the finger, and with it lastPress and clickCount, so a later touch
      // starts counting clicks at 1.
      _pointers.erase(touch.fingerId);
      continue;
    }
    ProcessMove(data);
    ProcessDrag(data);
  }
  return count > 0;
}

void StandaloneInputModule::ProcessMouseEvent() {
  BaseInput* in = input();
  struct ButtonInfo {
    int id;
    int index;
    EInputButton button;
  };
  const ButtonInfo buttons[3] = {{kMouseLeftId, 0, EInputButton::LEFT},
                                 {kMouseRightId, 1, EInputButton::RIGHT},
                                 {kMouseMiddleId, 2, EInputButton::MIDDLE}};
  const Vector2 position = in->mousePosition();
  RaycastResult hit;
  // One raycast serves all three buttons, as they share a position.
  UiLayout::Get().Raycast(position, hit);
  for (const ButtonInfo& b : buttons) {
    if (_deactivateRequested) return;
    bool created = false;
    PointerEventData& data = PointerFor(b.id, created);
    data.Reset();
    // Makes the first delta zero instead of a jump from the default position.
    if (created) data.position = position;
    data.delta = position - data.position;
    data.position = position;
    // Only the left pointer carries the scroll, so it is sent once per frame, after the loop.
    data.scrollDelta = b.index == 0 ? in->mouseScrollDelta() : Vector2(0, 0);
    data.button = b.button;
    data.pointerCurrentRaycast = hit;
    const bool pressed = in->GetMouseButtonDown(b.index);
    const bool released = in->GetMouseButtonUp(b.index);
    ProcessPress(data, pressed, released);
    if (_deactivateRequested) return;
    if (released && !MouseLifted(data)) {
      // The pointer stays where it is: refresh what it hovers.
      GameObject* over = data.pointerCurrentRaycast.gameObject.Get();
      if (over != data.pointerEnter.Get()) {
        // Leaving to nothing first makes ancestors shared by the old and new objects get an exit
        // and an enter as well; a single direct call would skip them.
        HandlePointerExitAndEnter(data, nullptr);
        HandlePointerExitAndEnter(data, over);
      }
    }
    // Plain movement updates hover for the left pointer only; the other two change theirs on a
    // press or release.
    if (b.index == 0) ProcessMove(data);
    ProcessDrag(data);
  }
  PointerEventData& left = _pointers[kMouseLeftId];
  if (left.scrollDelta.x != 0 || left.scrollDelta.y != 0) {
    GameObject* handler = ExecuteEvents::GetEventHandler<IScrollHandler>(left.pointerCurrentRaycast.gameObject.Get());
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(handler, [&](IScrollHandler& h) { h.OnScroll(left); });
  }
}

// Press comes before release, so a tap that begins and ends within one frame still gives down, up
// and click.
void StandaloneInputModule::ProcessPress(PointerEventData& data, bool pressed, bool released) {
  using namespace ExecuteEvents;
  GameObject* over = data.pointerCurrentRaycast.gameObject.Get();
  if (pressed) {
    data.eligibleForClick = true;
    data.delta = Vector2(0, 0);
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    if (data.pointerEnter.Get() != over) HandlePointerExitAndEnter(data, over);

    GameObject* newPressed =
        ExecuteHierarchy<IPointerDownHandler>(over, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // When nothing takes the pointer down, the click handler found from the hit object becomes the
    // pressed one, so an object that handles only clicks can still be clicked.
    if (!newPressed) newPressed = GetEventHandler<IPointerClickHandler>(over);
    const double now = Time::unscaledTime();
    if (newPressed && newPressed == data.lastPress.Get()) {
      // Time is measured from press to press on the same object. Presses at 10.0 and 10.2 seconds
      // give counts 1 and 2; another at 10.6 is 0.4 later and starts again at 1.
      data.clickCount = (now - data.clickTime < kDoubleClickSeconds) ? data.clickCount + 1 : 1;
    } else {
      data.clickCount = 1;
    }
    data.clickTime = now;
    data.pointerPress = newPressed;
    data.rawPointerPress = over;
    data.pointerDrag = GetEventHandler<IDragHandler>(over);
    if (GameObject* drag = data.pointerDrag.Get()) {
      Execute<IInitializePotentialDragHandler>(
          drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
    }
  }
  if (released) {
    GameObject* pressedObject = data.pointerPress.Get();
    Execute<IPointerUpHandler>(pressedObject, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(over);
    GameObject* dragObject = data.pointerDrag.Get();
    // A click needs the release to resolve to the same handler as the press. Click and drop
    // exclude each other: a drop is sent only when no click was.
    if (pressedObject && pressedObject == clickHandler && data.eligibleForClick) {
      Execute<IPointerClickHandler>(pressedObject, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    } else if (dragObject && data.dragging) {
      ExecuteHierarchy<IDropHandler>(over, [&](IDropHandler& h) { h.OnDrop(data); });
    }
    data.eligibleForClick = false;
    if (pressedObject) data.lastPress = pressedObject;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
    // Read again because the handlers just called may have changed it. The end of the drag comes
    // after the drop, while dragging is still true.
    dragObject = data.pointerDrag.Get();
    if (dragObject && data.dragging)
      Execute<IEndDragHandler>(dragObject, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    data.dragging = false;
    data.pointerDrag = nullptr;
  }
}

bool StandaloneInputModule::MouseLifted(const PointerEventData& data) {
  // A mouse that stands in for a finger hovers and highlights nothing while its button is up.
  if (data.pointerId != kMouseLeftId || !Input::mouseIsFinger()) return false;
  BaseInput* in = input();
  // A button that went down this frame counts as touching even if it is no longer held.
  return !in || !(in->GetMouseButton(0) || in->GetMouseButtonDown(0));
}

void StandaloneInputModule::ProcessMove(PointerEventData& data) {
  HandlePointerExitAndEnter(data, MouseLifted(data) ? nullptr : data.pointerCurrentRaycast.gameObject.Get());
}

// Sends nothing while the pointer is still. The drag handler was chosen at press time, so it keeps
// getting events after the pointer leaves it.
void StandaloneInputModule::ProcessDrag(PointerEventData& data) {
  using namespace ExecuteEvents;
  GameObject* drag = data.pointerDrag.Get();
  if (!data.IsPointerMoving() || !drag) return;
  EventSystem* es = eventSystem();
  const float threshold = es ? static_cast<float>(es->pixelDragThreshold()) : 10.0f;
  if (!data.dragging && ShouldStartDrag(data.pressPosition, data.position, threshold, data.useDragThreshold)) {
    // OnBeginDrag still sees dragging as false; the flag is set once it returns.
    Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
    data.dragging = true;
  }
  if (!data.dragging) return;
  // A drag takes the press away from whatever got it.
  if (GameObject* pressed = data.pointerPress.Get(); pressed != data.pointerDrag.Get()) {
    Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
  }
  if (GameObject* d = data.pointerDrag.Get()) Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(data); });
}

// Moves the hover from the old object to newEnter, or to nothing when that is null. Exits go up
// from the old object and enters go up from the new one, both stopping below their common root.
// Going from A to B under one panel, A exits, B enters and the panel hears nothing.
void StandaloneInputModule::HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter) {
  using namespace ExecuteEvents;
  GameObject* oldEnter = data.pointerEnter.Get();
  if (!newEnter || !oldEnter) {
    // Works on a copy, so the loop stays valid if a handler causes data.hovered to change.
    const std::vector<Ref<GameObject>> hovered = data.hovered;
    for (const Ref<GameObject>& h : hovered)
      Execute<IPointerExitHandler>(h.Get(), [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
    data.hovered.clear();
    if (!newEnter) {
      data.pointerEnter = nullptr;
      return;
    }
    oldEnter = nullptr;
  }
  if (oldEnter == newEnter) return;
  GameObject* commonRoot = FindCommonRoot(oldEnter, newEnter);
  if (oldEnter) {
    for (Transform* t = oldEnter->transform(); t; t = t->parent()) {
      GameObject* go = t->gameObject();
      if (go == commonRoot) break;
      Execute<IPointerExitHandler>(go, [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
      auto& hv = data.hovered;
      hv.erase(std::remove_if(hv.begin(), hv.end(), [&](const Ref<GameObject>& r) { return r.Get() == go; }), hv.end());
    }
  }
  data.pointerEnter = newEnter;
  for (Transform* t = newEnter->transform(); t; t = t->parent()) {
    GameObject* go = t->gameObject();
    if (go == commonRoot) break;
    Execute<IPointerEnterHandler>(go, [&](IPointerEnterHandler& x) { x.OnPointerEnter(data); });
    data.hovered.push_back(Ref<GameObject>(go));
  }
}

void StandaloneInputModule::DeactivateModule() {
  if (_processing) {
    // Dropping now would destroy the PointerEventData that the callers up the stack still hold by
    // reference.
    _deactivateRequested = true;
    return;
  }
  DropAllPointers();
}

void StandaloneInputModule::DropAllPointers() {
  _deactivateRequested = false;
  std::map<int, PointerEventData> pointers;
  // Emptying _pointers before sending the exits means a handler that calls DeactivateModule again
  // finds nothing left to drop.
  pointers.swap(_pointers);
  for (auto& [id, data] : pointers) HandlePointerExitAndEnter(data, nullptr);
}

bool StandaloneInputModule::IsPointerOverGameObject(int pointerId) const {
  auto it = _pointers.find(pointerId);
  return it != _pointers.end() && static_cast<bool>(it->second.pointerEnter);
}

}  // namespace engine::ui
