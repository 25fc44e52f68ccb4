#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/InputSource.h"

namespace engine {

// Scripted input for tests: actions are written into frames and each Input
// stage plays one frame. Single actions (PointerDown, KeyDown...) go into
// the frame being written; NextFrame moves on. The multi-frame helpers
// (Tap, KeyPress, Drag, DrawPath) start in the frame being written and leave
// the writing position on the frame after their last one.
// Screen points are in pixels with the origin bottom-left.
class SimulatedInput final : public IInputSource {
 public:
  // Makes one and registers it as an input source.
  static std::shared_ptr<SimulatedInput> Install();

  SimulatedInput& PointerDown(const Vector2& screenPoint, int button = 0);
  SimulatedInput& PointerMove(const Vector2& screenPoint);
  SimulatedInput& PointerUp(int button = 0);
  SimulatedInput& KeyDown(EKeyCode key);
  SimulatedInput& KeyUp(EKeyCode key);
  SimulatedInput& TouchBegan(int fingerId, const Vector2& screenPoint);
  SimulatedInput& TouchMoved(int fingerId, const Vector2& screenPoint);
  SimulatedInput& TouchEnded(int fingerId, const Vector2& screenPoint);
  SimulatedInput& TouchCanceled(int fingerId);
  SimulatedInput& Scroll(const Vector2& delta);
  SimulatedInput& SetAxis(const std::string& name, float value);
  SimulatedInput& SetAcceleration(const Vector3& acceleration);
  SimulatedInput& SetGravity(const Vector3& gravity);
  SimulatedInput& ReleaseAll();

  SimulatedInput& NextFrame();
  SimulatedInput& Wait(int frames);

  // Down in one frame, up in the next.
  SimulatedInput& Tap(const Vector2& screenPoint);
  SimulatedInput& KeyPress(EKeyCode key);
  // Down at the first point, one point per frame, up in the frame after the last.
  SimulatedInput& Drag(const std::vector<Vector2>& screenPath);
  // A drag from `from` to `to` in `frames` equal moves.
  SimulatedInput& DrawPath(const Vector2& from, const Vector2& to, int frames);

  // Frames still to play (including the one being written).
  int PendingFrames() const { return static_cast<int>(_frames.size()); }
  bool Idle() const { return _frames.empty(); }

  void Poll(InputFeed& feed) override;

 private:
  using Action = std::function<void(InputFeed&)>;
  SimulatedInput& Add(Action action);
  std::deque<std::vector<Action>> _frames;
  size_t _writing = 0;  // index of the frame being written
};

}  // namespace engine
