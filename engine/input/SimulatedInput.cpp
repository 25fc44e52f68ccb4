/*
 * Plays scripted input by storing closures in a queue of frames and running the front frame's
 * closures on each Poll. The builder calls append to the frame at _writing and return the object
 * for chaining, and the multi-frame helpers are built from the single actions and NextFrame.
 * Writing and playing may be interleaved, because Poll shifts _writing along with the queue.
 */
#include "engine/input/SimulatedInput.h"

#include <algorithm>

#include "engine/input/Input.h"

namespace engine {

std::shared_ptr<SimulatedInput> SimulatedInput::Install() {
  auto source = std::make_shared<SimulatedInput>();
  Input::AddSource(source);
  return source;
}

// Frames are created lazily, so the one being written may not exist until its first action
// arrives.
SimulatedInput& SimulatedInput::Add(Action action) {
  while (_frames.size() <= _writing) _frames.emplace_back();
  _frames[_writing].push_back(std::move(action));
  return *this;
}

SimulatedInput& SimulatedInput::PointerDown(const Vector2& p, int button) {
  return Add([p, button](InputFeed& f) {
    // The move goes first so that the press lands at p and not at the old position.
    f.PointerMoved(p);
    f.MouseButtonDown(button);
  });
}
SimulatedInput& SimulatedInput::PointerMove(const Vector2& p) {
  return Add([p](InputFeed& f) { f.PointerMoved(p); });
}
SimulatedInput& SimulatedInput::PointerUp(int button) {
  return Add([button](InputFeed& f) { f.MouseButtonUp(button); });
}
SimulatedInput& SimulatedInput::KeyDown(EKeyCode key) {
  return Add([key](InputFeed& f) { f.KeyDown(key); });
}
SimulatedInput& SimulatedInput::KeyUp(EKeyCode key) {
  return Add([key](InputFeed& f) { f.KeyUp(key); });
}
SimulatedInput& SimulatedInput::TouchBegan(int id, const Vector2& p) {
  return Add([id, p](InputFeed& f) { f.TouchBegan(id, p); });
}
SimulatedInput& SimulatedInput::TouchMoved(int id, const Vector2& p) {
  return Add([id, p](InputFeed& f) { f.TouchMoved(id, p); });
}
SimulatedInput& SimulatedInput::TouchEnded(int id, const Vector2& p) {
  return Add([id, p](InputFeed& f) { f.TouchEnded(id, p); });
}
SimulatedInput& SimulatedInput::TouchCanceled(int id) {
  return Add([id](InputFeed& f) { f.TouchCanceled(id); });
}
SimulatedInput& SimulatedInput::Scroll(const Vector2& d) {
  return Add([d](InputFeed& f) { f.Scroll(d); });
}
SimulatedInput& SimulatedInput::SetAxis(const std::string& name, float value) {
  return Add([name, value](InputFeed& f) { f.Axis(name, value); });
}
SimulatedInput& SimulatedInput::SetAcceleration(const Vector3& a) {
  return Add([a](InputFeed& f) { f.Acceleration(a); });
}
SimulatedInput& SimulatedInput::SetGravity(const Vector3& g) {
  return Add([g](InputFeed& f) { f.Gravity(g); });
}
SimulatedInput& SimulatedInput::ReleaseAll() {
  return Add([](InputFeed& f) { f.ReleaseAll(); });
}

SimulatedInput& SimulatedInput::NextFrame() {
  // Frames passed over are stored empty and still take one Poll each; from a fresh script, one
  // call leaves one empty frame and _writing at 1.
  ++_writing;
  while (_frames.size() < _writing) _frames.emplace_back();
  return *this;
}

SimulatedInput& SimulatedInput::Wait(int frames) {
  for (int i = 0; i < frames; ++i) NextFrame();
  return *this;
}

SimulatedInput& SimulatedInput::Tap(const Vector2& p) { return PointerDown(p).NextFrame().PointerUp().NextFrame(); }

SimulatedInput& SimulatedInput::KeyPress(EKeyCode key) { return KeyDown(key).NextFrame().KeyUp(key).NextFrame(); }

// Three points take four frames: press, move, move, release. An empty path adds nothing, not even
// a frame.
SimulatedInput& SimulatedInput::Drag(const std::vector<Vector2>& path) {
  if (path.empty()) return *this;
  PointerDown(path.front());
  for (size_t i = 1; i < path.size(); ++i) NextFrame().PointerMove(path[i]);
  return NextFrame().PointerUp().NextFrame();
}

SimulatedInput& SimulatedInput::DrawPath(const Vector2& from, const Vector2& to, int frames) {
  std::vector<Vector2> path{from};
  // At least one move is made, which also prevents a division by zero. From x 0 to 100 in 4
  // frames, the moves go to 25, 50, 75 and 100.
  const int n = std::max(1, frames);
  for (int i = 1; i <= n; ++i) path.push_back(from + (to - from) * (static_cast<float>(i) / static_cast<float>(n)));
  return Drag(path);
}

void SimulatedInput::Poll(InputFeed& feed) {
  if (_frames.empty()) {
    _writing = 0;
    return;
  }
  const std::vector<Action> frame = std::move(_frames.front());
  _frames.pop_front();
  // Removing the front shifts every index down by one. At 0 the frame being written is the one now
  // playing, so later actions go into the next.
  if (_writing > 0) --_writing;
  for (const Action& a : frame) a(feed);
}

}  // namespace engine
