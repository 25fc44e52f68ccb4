/*
 * Each reporting call becomes one Event appended to a single queue, so events of different kinds
 * keep their relative order until TakeEvents hands over the whole batch. All kinds share one
 * record: code carries the key, button or finger id, value the coordinates or reading, and name is
 * filled for axes alone.
 */
#include "engine/input/InputSource.h"

#include <cmath>
#include <utility>

namespace engine {

void InputFeed::Push(Event e) { _events.push_back(std::move(e)); }

void InputFeed::KeyDown(EKeyCode key) { Push({Event::EKind::KEY_DOWN, static_cast<int>(key)}); }
void InputFeed::KeyUp(EKeyCode key) { Push({Event::EKind::KEY_UP, static_cast<int>(key)}); }
void InputFeed::MouseButtonDown(int button) { Push({Event::EKind::BUTTON_DOWN, button}); }
void InputFeed::MouseButtonUp(int button) { Push({Event::EKind::BUTTON_UP, button}); }
void InputFeed::PointerMoved(const Vector2& p) { Push({Event::EKind::POINTER, 0, {p.x, p.y, 0}}); }
void InputFeed::Scroll(const Vector2& d) { Push({Event::EKind::SCROLL, 0, {d.x, d.y, 0}}); }
void InputFeed::TouchBegan(int id, const Vector2& p) { Push({Event::EKind::TOUCH_BEGAN, id, {p.x, p.y, 0}}); }
void InputFeed::TouchMoved(int id, const Vector2& p) { Push({Event::EKind::TOUCH_MOVED, id, {p.x, p.y, 0}}); }
void InputFeed::TouchEnded(int id, const Vector2& p) { Push({Event::EKind::TOUCH_ENDED, id, {p.x, p.y, 0}}); }
void InputFeed::TouchCanceled(int id) { Push({Event::EKind::TOUCH_CANCELED, id}); }
void InputFeed::Axis(std::string_view name, float value) {
  // The name is copied into an owned string because the event outlives the caller's view; the
  // scalar travels in value.x.
  Push({Event::EKind::AXIS, 0, {value, 0, 0}, std::string(name)});
}
void InputFeed::Acceleration(const Vector3& a) { Push({Event::EKind::ACCELERATION, 0, a}); }
void InputFeed::Gravity(const Vector3& g) { Push({Event::EKind::GRAVITY, 0, g}); }
void InputFeed::ReleaseAll() { Push({Event::EKind::RELEASE_ALL}); }

// Swapping with an empty local empties the queue at once, so later pushes start a new batch.
std::vector<InputFeed::Event> InputFeed::TakeEvents() {
  std::vector<Event> taken;
  taken.swap(_events);
  return taken;
}

}  // namespace engine
