/*
 * Turns queued input events into a per-frame snapshot of keys, buttons, pointer, touches, axes and
 * sensors, held in one shared state. Update polls the sources, takes their events, ages the
 * previous frame, applies the events in order, then builds the touch list and eases the key axes.
 * The query functions read that snapshot, so key and touch answers hold still until the next
 * Update. The first touch also drives the pointer and button 0, and a mouse press of button 0 can
 * show up as a touch.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

constexpr size_t kKeys = static_cast<size_t>(EKeyCode::COUNT);
constexpr int kButtons = 3;
// The mouse's finger joins the touch list only when no real finger is there, so this id can't
// clash with a real one in the same list.
constexpr int kMouseFinger = 0;
// Key input eases in and out at this many units per second.
constexpr float kAxisSpeed = 3.0f;

struct Finger {
  Touch touch;
  // Position at the end of the previous frame; the frame's delta and the STATIONARY to MOVED
  // change are measured from it.
  Vector2 lastPosition{0, 0};
  bool endPending = false;  // began and ended in one frame: shows ENDED next frame
  ETouchPhase pendingPhase = ETouchPhase::ENDED;
};

// NONE fills unused slots in both key tables, and every scan skips it.
struct AxisKeys {
  const char* name;
  EKeyCode negative[2];
  EKeyCode positive[2];
};
constexpr AxisKeys kAxes[] = {
    {"Horizontal", {EKeyCode::A, EKeyCode::LEFT_ARROW}, {EKeyCode::D, EKeyCode::RIGHT_ARROW}},
    {"Vertical", {EKeyCode::S, EKeyCode::DOWN_ARROW}, {EKeyCode::W, EKeyCode::UP_ARROW}},
    {"Jump", {EKeyCode::NONE, EKeyCode::NONE}, {EKeyCode::SPACE, EKeyCode::NONE}},
};

struct ButtonKeys {
  const char* name;
  EKeyCode keys[3];
  int mouseButton;  // -1 for none
};
constexpr ButtonKeys kButtonsByName[] = {
    {"Jump", {EKeyCode::SPACE, EKeyCode::NONE, EKeyCode::NONE}, -1},
    {"Submit", {EKeyCode::RETURN, EKeyCode::KEYPAD_ENTER, EKeyCode::SPACE}, -1},
    {"Cancel", {EKeyCode::ESCAPE, EKeyCode::NONE, EKeyCode::NONE}, -1},
    {"Fire1", {EKeyCode::LEFT_CONTROL, EKeyCode::NONE, EKeyCode::NONE}, 0},
    {"Fire2", {EKeyCode::LEFT_ALT, EKeyCode::NONE, EKeyCode::NONE}, 1},
    {"Fire3", {EKeyCode::LEFT_SHIFT, EKeyCode::NONE, EKeyCode::NONE}, 2},
};

struct State {
  // A key pressed and released within one frame ends with held false but both down and up true, so
  // a quick tap is not lost.
  std::bitset<kKeys> held, down, up;
  std::array<bool, kButtons> buttonHeld{}, buttonDown{}, buttonUp{};
  Vector2 pointer{0, 0};
  bool pointerKnown = false;
  Vector2 scroll{0, 0};
  std::vector<Finger> fingers;  // reported fingers, in the order they touched
  // The touch made from a mouse press. It is kept apart from the reported fingers and stays active
  // through the frame that shows its end.
  Finger mouseFinger;
  bool mouseFingerActive = false;
  // -1 when no finger drives the pointer. When this finger lifts, the others still down don't take
  // over; the next new touch does.
  int primaryFinger = -1;  // the finger driving the primary pointer
  bool mouseEmulatesTouch = true;
  bool mouseIsFinger = false;
  std::vector<Touch> touches;
  // The transparent comparison lets these maps be searched with a string_view without building a
  // string.
  std::map<std::string, float, std::less<>> analog;
  std::map<std::string, float, std::less<>> eased;
  std::set<std::string, std::less<>> unknownReported;
  Vector3 acceleration{0, 0, -1};
  Gyroscope gyro;
  bool gyroSupported = false;
  bool deviceInputIgnored = false;
  std::vector<std::shared_ptr<IInputSource>> sources;
  InputFeed feed;

  State() {
    for (const AxisKeys& axis : kAxes) eased[axis.name] = 0;
  }
};

// Built on first use, so input can be touched during static initialisation in any order.
State& S() {
  static State state;
  return state;
}

// Guards the bitset index: codes outside the enum's range are turned away before they are used as
// positions.
bool ValidKey(EKeyCode key) { return key > EKeyCode::NONE && key < EKeyCode::COUNT; }
bool ValidButton(int b) { return b >= 0 && b < kButtons; }

void PressButton(State& s, int b) {
  if (!ValidButton(b) || s.buttonHeld[b]) return;
  s.buttonHeld[b] = true;
  s.buttonDown[b] = true;
  // Button 0 makes a mouse finger only when no real finger drives it; otherwise one touch would
  // exist twice.
  if (b == 0 && s.primaryFinger < 0) {
    s.mouseFinger = Finger{};
    s.mouseFinger.touch.fingerId = kMouseFinger;
    s.mouseFinger.touch.position = s.mouseFinger.touch.rawPosition = s.pointer;
    s.mouseFinger.touch.phase = ETouchPhase::BEGAN;
    s.mouseFinger.lastPosition = s.pointer;
    s.mouseFingerActive = true;
  }
}

// A touch that begins and ends in one frame would go straight to ENDED and its BEGAN would never
// be seen. So the end waits: frame 1 shows BEGAN, frame 2 shows ENDED, and frame 3 no longer has
// the finger. A finger already ending keeps its first end phase.
void EndFinger(Finger& f, ETouchPhase phase) {
  if (f.touch.phase == ETouchPhase::ENDED || f.touch.phase == ETouchPhase::CANCELED || f.endPending) return;
  if (f.touch.phase == ETouchPhase::BEGAN) {
    f.endPending = true;  // keep BEGAN visible for this frame
    f.pendingPhase = phase;
  } else {
    f.touch.phase = phase;
  }
}

void MoveFinger(Finger& f, const Vector2& p) {
  if (f.touch.phase == ETouchPhase::ENDED || f.touch.phase == ETouchPhase::CANCELED) return;
  f.touch.position = p;
  // BEGAN stays BEGAN even if the finger moves in its first frame. A finger that moves away and
  // comes back within a frame stays MOVED with a zero delta.
  if (f.touch.phase == ETouchPhase::STATIONARY && p != f.lastPosition) f.touch.phase = ETouchPhase::MOVED;
}

void ReleaseButton(State& s, int b) {
  if (!ValidButton(b) || !s.buttonHeld[b]) return;
  s.buttonHeld[b] = false;
  s.buttonUp[b] = true;
  if (b == 0 && s.mouseFingerActive) EndFinger(s.mouseFinger, ETouchPhase::ENDED);
}

Finger* FindFinger(State& s, int id) {
  for (Finger& f : s.fingers)
    if (f.touch.fingerId == id) return &f;
  return nullptr;
}

void SetPointer(State& s, const Vector2& p) {
  s.pointer = p;
  s.pointerKnown = true;
  if (s.mouseFingerActive) MoveFinger(s.mouseFinger, p);
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void Apply(State& s, const InputFeed::Event& e) {
  using K = InputFeed::Event::EKind;
  const Vector2 p{e.value.x, e.value.y};
  // A cancelled touch is left out because its position is not used, so it ends whatever the value;
  // axes are checked in their own case, where the name can be logged.
  const bool positional = e.kind == K::POINTER || e.kind == K::SCROLL || e.kind == K::TOUCH_BEGAN ||
                          e.kind == K::TOUCH_MOVED || e.kind == K::TOUCH_ENDED || e.kind == K::ACCELERATION ||
                          e.kind == K::GRAVITY;
  if (positional && !Finite(e.value)) {
    Log::Error("[Input] Non-finite input value ignored");
    return;
  }
  switch (e.kind) {
    case K::KEY_DOWN: {
      const auto key = static_cast<EKeyCode>(e.code);
      if (!ValidKey(key)) return;
      const size_t k = static_cast<size_t>(key);
      // Repeated key-down events for a held key make no new down edge.
      if (!s.held[k]) {
        s.held[k] = true;
        s.down[k] = true;
      }
      return;
    }
    case K::KEY_UP: {
      const auto key = static_cast<EKeyCode>(e.code);
      if (!ValidKey(key)) return;
      const size_t k = static_cast<size_t>(key);
      if (s.held[k]) {
        s.held[k] = false;
        s.up[k] = true;
      }
      return;
    }
    case K::BUTTON_DOWN: PressButton(s, e.code); return;
    case K::BUTTON_UP: ReleaseButton(s, e.code); return;
    case K::POINTER: SetPointer(s, p); return;
    case K::SCROLL: s.scroll += p; return;
    case K::TOUCH_BEGAN: {
      // A begin for an id still in the list restarts that finger in its slot, so an id appears at
      // most once.
      Finger* f = FindFinger(s, e.code);
      if (!f) {
        s.fingers.push_back({});
        f = &s.fingers.back();
      }
      *f = Finger{};
      f->touch.fingerId = e.code;
      f->touch.position = f->touch.rawPosition = f->lastPosition = p;
      f->touch.phase = ETouchPhase::BEGAN;
      // The order matters: the pointer moves first so the press happens at the touch, and
      // primaryFinger is set before PressButton so that no mouse finger is made. A mouse already
      // holding button 0 keeps the pointer.
      if (s.primaryFinger < 0 && !s.buttonHeld[0]) {
        SetPointer(s, p);
        s.primaryFinger = e.code;
        PressButton(s, 0);
      }
      return;
    }
    case K::TOUCH_MOVED:
      if (Finger* f = FindFinger(s, e.code)) MoveFinger(*f, p);
      if (e.code == s.primaryFinger) SetPointer(s, p);
      return;
    case K::TOUCH_ENDED:
    case K::TOUCH_CANCELED: {
      const bool ended = e.kind == K::TOUCH_ENDED;
      if (Finger* f = FindFinger(s, e.code)) {
        // The lift position counts as the finger's last movement; a cancel leaves it where it was.
        if (ended) f->touch.position = p;
        EndFinger(*f, ended ? ETouchPhase::ENDED : ETouchPhase::CANCELED);
      }
      if (e.code == s.primaryFinger) {
        if (ended) SetPointer(s, p);
        ReleaseButton(s, 0);
        s.primaryFinger = -1;
      }
      return;
    }
    case K::AXIS:
      if (!std::isfinite(e.value.x)) {
        Log::Error("[Input] Non-finite axis value ignored for " + e.name);
        return;
      }
      // Analogue values stay until replaced or released, so a source need not send them each
      // frame.
      s.analog[e.name] = std::clamp(e.value.x, -1.0f, 1.0f);
      return;
    case K::ACCELERATION: s.acceleration = e.value; return;
    case K::GRAVITY:
      s.gyro.SetGravity(e.value);
      s.gyroSupported = true;
      return;
    case K::RELEASE_ALL:
      for (size_t k = 0; k < kKeys; ++k)
        if (s.held[k]) {
          s.held[k] = false;
          s.up[k] = true;
        }
      for (Finger& f : s.fingers) EndFinger(f, ETouchPhase::CANCELED);
      // Cancel before releasing the buttons: ReleaseButton would otherwise end the mouse finger as
      // ENDED, as if it were a normal lift, while now its own EndFinger call finds the finger
      // already ending and does nothing.
      if (s.mouseFingerActive) EndFinger(s.mouseFinger, ETouchPhase::CANCELED);
      s.primaryFinger = -1;
      for (int b = 0; b < kButtons; ++b) ReleaseButton(s, b);
      s.analog.clear();
      return;
  }
}

// A new frame: edges clear, lifted fingers go, the rest stand still until moved.
void BeginFrame(State& s) {
  s.down.reset();
  s.up.reset();
  s.buttonDown.fill(false);
  s.buttonUp.fill(false);
  s.scroll = {0, 0};
  // Starts a finger's new frame: movement is measured from here, and a waiting end becomes its
  // visible phase.
  auto advance = [](Finger& f) {
    f.lastPosition = f.touch.position;
    f.touch.deltaPosition = {0, 0};
    if (f.endPending) {
      f.touch.phase = f.pendingPhase;
      f.endPending = false;
    } else {
      f.touch.phase = ETouchPhase::STATIONARY;
    }
  };
  // Removal comes before advancing. The other way round, a waiting end would turn into ENDED and
  // be erased at once, before anyone saw it.
  s.fingers.erase(std::remove_if(s.fingers.begin(), s.fingers.end(),
                                 [](const Finger& f) {
                                   return f.touch.phase == ETouchPhase::ENDED || f.touch.phase == ETouchPhase::CANCELED;
                                 }),
                  s.fingers.end());
  for (Finger& f : s.fingers) advance(f);
  if (s.mouseFingerActive) {
    const ETouchPhase last = s.mouseFinger.touch.phase;
    if (last == ETouchPhase::ENDED || last == ETouchPhase::CANCELED)
      s.mouseFingerActive = false;
    else
      advance(s.mouseFinger);
  }
}

// Runs after all events, so several moves in one frame give a single delta: from (100, 50) through
// (104, 50) to (110, 50) is (10, 0).
void EndFrame(State& s) {
  const float dt = Time::unscaledDeltaTime();
  auto finish = [dt](Finger& f) {
    f.touch.deltaPosition = f.touch.phase == ETouchPhase::BEGAN ? Vector2{0, 0} : f.touch.position - f.lastPosition;
    f.touch.deltaTime = dt;
  };
  s.touches.clear();
  for (Finger& f : s.fingers) {
    finish(f);
    s.touches.push_back(f.touch);
  }
  if (s.mouseFingerActive) {
    finish(s.mouseFinger);
    // The mouse finger is hidden while real fingers are listed, including those in their last,
    // ended frame.
    if (s.mouseEmulatesTouch && s.fingers.empty()) s.touches.push_back(s.mouseFinger.touch);
  }
  for (const AxisKeys& axis : kAxes) {
    auto heldAny = [&s](const EKeyCode (&keys)[2]) {
      for (EKeyCode k : keys)
        if (k != EKeyCode::NONE && s.held[static_cast<size_t>(k)]) return true;
      return false;
    };
    // Opposite keys held together cancel to 0, and the value eases back to rest.
    const float target = (heldAny(axis.positive) ? 1.0f : 0.0f) - (heldAny(axis.negative) ? 1.0f : 0.0f);
    float& v = s.eased[axis.name];
    if (target != 0 && v != 0 && (target > 0) != (v > 0)) v = 0;  // reversing snaps through zero
    // With a frame of 0.02 s the step is 0.06, so 0.5 held towards 1 becomes 0.56 and a full press
    // takes about a third of a second. Reversed from 0.5 towards -1, it drops to 0 and ends the
    // frame at -0.06. The min and max stop it from overshooting the target.
    const float step = kAxisSpeed * dt;
    v = v < target ? std::min(target, v + step) : std::max(target, v - step);
  }
}

const AxisKeys* FindAxis(std::string_view name) {
  for (const AxisKeys& a : kAxes)
    if (name == a.name) return &a;
  return nullptr;
}

// Gives -1, 0 or 1 with no easing; two keys for the same direction count once.
float KeyAxis(const State& s, const AxisKeys& axis) {
  float v = 0;
  for (EKeyCode k : axis.positive)
    if (k != EKeyCode::NONE && s.held[static_cast<size_t>(k)]) {
      v += 1;
      break;
    }
  for (EKeyCode k : axis.negative)
    if (k != EKeyCode::NONE && s.held[static_cast<size_t>(k)]) {
      v -= 1;
      break;
    }
  return v;
}

// The stronger of the key value and the analogue value of an axis.
float Combine(float keys, const State& s, std::string_view name) {
  auto it = s.analog.find(name);
  const float analog = it == s.analog.end() ? 0.0f : it->second;
  // Compared by size, keeping the sign: keys 0.5 and analogue -0.8 give -0.8. On a tie the keys
  // win.
  return std::abs(analog) > std::abs(keys) ? analog : keys;
}

// Logs each kind and name once until Reset, so a query repeated every frame doesn't flood the log.
void ReportUnknown(std::string_view what, std::string_view name) {
  State& s = S();
  std::string key = std::string(what) + ":" + std::string(name);
  if (s.unknownReported.insert(key).second)
    Log::Error("[Input] " + std::string(what) + " \"" + std::string(name) + "\" is not set up");
}

// The caller passes the tests, so one lookup serves held, down and up. Any one key is enough:
// pressing SPACE while RETURN is held still gives a down edge for "Submit".
template <typename KeyTest, typename ButtonTest>
bool ButtonState(std::string_view name, KeyTest keyTest, ButtonTest buttonTest) {
  for (const ButtonKeys& b : kButtonsByName) {
    if (name != b.name) continue;
    for (EKeyCode k : b.keys)
      if (k != EKeyCode::NONE && keyTest(k)) return true;
    // Because a primary touch presses button 0, it sets off "Fire1" too.
    return b.mouseButton >= 0 && buttonTest(b.mouseButton);
  }
  ReportUnknown("Button", name);
  return false;
}

}  // namespace

ENGINE_STATIC_RESET("Input", [] { Input::Reset(); });

bool Input::GetKey(EKeyCode key) { return ValidKey(key) && S().held[static_cast<size_t>(key)]; }
bool Input::GetKeyDown(EKeyCode key) { return ValidKey(key) && S().down[static_cast<size_t>(key)]; }
bool Input::GetKeyUp(EKeyCode key) { return ValidKey(key) && S().up[static_cast<size_t>(key)]; }
bool Input::anyKey() {
  const State& s = S();
  return s.held.any() || s.buttonHeld[0] || s.buttonHeld[1] || s.buttonHeld[2];
}
bool Input::anyKeyDown() {
  const State& s = S();
  return s.down.any() || s.buttonDown[0] || s.buttonDown[1] || s.buttonDown[2];
}

bool Input::GetMouseButton(int button) { return ValidButton(button) && S().buttonHeld[button]; }
bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && S().buttonDown[button]; }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && S().buttonUp[button]; }
Vector3 Input::mousePosition() { return {S().pointer.x, S().pointer.y, 0}; }
bool Input::mousePresent() { return S().pointerKnown; }
Vector2 Input::mouseScrollDelta() { return S().scroll; }

int Input::touchCount() { return static_cast<int>(S().touches.size()); }
Touch Input::GetTouch(int index) {
  const auto& t = S().touches;
  if (index < 0 || index >= static_cast<int>(t.size())) return {};
  return t[static_cast<size_t>(index)];
}
const std::vector<Touch>& Input::touches() { return S().touches; }
bool Input::mouseEmulatesTouch() { return S().mouseEmulatesTouch; }
void Input::SetMouseEmulatesTouch(bool emulate) { S().mouseEmulatesTouch = emulate; }
bool Input::mouseIsFinger() { return S().mouseIsFinger; }
void Input::SetMouseIsFinger(bool isFinger) { S().mouseIsFinger = isFinger; }
// A mouse treated as a finger touches only while pressed. The down edge is included so that a
// press and release within one frame still counts.
bool Input::pointerTouching() {
  const State& s = S();
  return !s.mouseIsFinger || s.buttonHeld[0] || s.buttonDown[0];
}

// Key axes use the eased value, but analogue values are not eased. A name outside the key table is
// known only while it has an analogue value; otherwise it is reported and reads 0.
float Input::GetAxis(std::string_view name) {
  const State& s = S();
  if (FindAxis(name)) {
    auto it = s.eased.find(name);
    return Combine(it == s.eased.end() ? 0.0f : it->second, s, name);
  }
  if (auto it = s.analog.find(name); it != s.analog.end()) return it->second;
  ReportUnknown("Axis", name);
  return 0;
}

float Input::GetAxisRaw(std::string_view name) {
  const State& s = S();
  if (const AxisKeys* axis = FindAxis(name)) return Combine(KeyAxis(s, *axis), s, name);
  if (auto it = s.analog.find(name); it != s.analog.end()) return it->second;
  ReportUnknown("Axis", name);
  return 0;
}

bool Input::GetButton(std::string_view name) { return ButtonState(name, GetKey, GetMouseButton); }
bool Input::GetButtonDown(std::string_view name) { return ButtonState(name, GetKeyDown, GetMouseButtonDown); }
bool Input::GetButtonUp(std::string_view name) { return ButtonState(name, GetKeyUp, GetMouseButtonUp); }

Vector3 Input::acceleration() { return S().acceleration; }
Gyroscope& Input::gyro() { return S().gyro; }
bool Input::gyroSupported() { return S().gyroSupported; }

void Input::AddSource(std::shared_ptr<IInputSource> source) {
  if (!source) return;
  S().sources.push_back(std::move(source));
}

void Input::RemoveSource(const IInputSource* source) {
  auto& list = S().sources;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& s) { return s.get() == source; }), list.end());
}

void Input::SetDeviceInputIgnored(bool ignored) { S().deviceInputIgnored = ignored; }
bool Input::isDeviceInputIgnored() { return S().deviceInputIgnored; }

InputFeed& Input::Feed() { return S().feed; }

void Input::Update() {
  State& s = S();
  // The copy also keeps each source alive if it removes itself while being polled; one added
  // during polling is first polled in the next Update.
  const auto sources = s.sources;  // a source may add or remove sources
  for (const auto& source : sources) source->Poll(s.feed);
  const std::vector<InputFeed::Event> events = s.feed.TakeEvents();
  // Old edges are cleared before the new events are applied; clearing afterwards would wipe the
  // edges those events had just set.
  BeginFrame(s);
  for (const InputFeed::Event& e : events) Apply(s, e);
  EndFrame(s);
}

// Drops sources, settings and queued events along with the input itself. The state is assigned in
// place, so references from gyro(), touches() and Feed() stay valid.
void Input::Reset() { S() = State{}; }

}  // namespace engine
