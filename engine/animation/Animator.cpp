/*
 * Runs the layered state machine of one animator and poses its object from the result.
 * SetController makes the per-animator data, parameter values and behaviour instances, out of the
 * shared controller, which is only read here. Tick then advances state times, fires clip events,
 * starts or finishes transitions and calls update hooks layer by layer, and applies the clips in a
 * second pass. Play and CrossFade use the same begin and finish steps. Hooks and event handlers
 * may disable or destroy the animator, so a false from a stepping helper means stop at once.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/animation/AnimationSampling.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeInfo.h"

// Content names an animator's controller by asset name
// (content/assets/NAME.controller.json).
ENGINE_REGISTER_TYPE(engine::Animator) {
  t.Property(
      "controller", [](const Animator& a) { return a._controller ? a._controller->name : std::string(); },
      [](Animator& a, std::string name) {
        std::shared_ptr<const AnimatorController> controller = AnimatorController::Load(name);
        if (!controller) {
          Log::Error("[Animator] controller: no controller asset named '" + name + "'");
          return;
        }
        a.SetController(controller);
      });
}

namespace engine {

namespace {
const char* TypeName(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Float: return "Float";
    case AnimatorParameterType::Int: return "Int";
    case AnimatorParameterType::Bool: return "Bool";
    case AnimatorParameterType::Trigger: return "Trigger";
  }
  return "?";
}

// Makes one behaviour instance for one state. A factory given in the spec wins; otherwise the type
// is looked up by name and must derive from StateMachineBehaviour. On null, Build leaves the
// behaviour out and keeps the state.
std::unique_ptr<StateMachineBehaviour> MakeBehaviour(const AnimatorStateBehaviourSpec& spec,
                                                     const std::string& controllerName) {
  if (spec.make) return spec.make();
  const TypeInfo* type = TypeRegistry::Get().Find(spec.type);
  if (!type || !type->factory || !type->IsSubclassOf(&StateMachineBehaviour::StaticType())) {
    Log::Error("[Animator] Controller '" + controllerName + "': no state behaviour type named '" + spec.type + "'");
    return nullptr;
  }
  std::unique_ptr<Object> object = type->factory();
  // The cast comes before the release, so if it fails `object` still owns the instance and frees
  // it.
  auto* behaviour = dynamic_cast<StateMachineBehaviour*>(object.get());
  if (!behaviour) return nullptr;
  object.release();
  std::unique_ptr<StateMachineBehaviour> owned(behaviour);
  owned->Configure(spec.fields);
  return owned;
}
}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

int Animator::StringToHash(std::string_view name) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (const char c : name) {
    // Without the cast to unsigned char, bytes above 127 would be sign-extended where char is
    // signed and the name would hash differently.
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

// Build drops the old layers and their behaviours without calling OnStateExit; the new default
// states are entered at the next Tick, Play or CrossFade.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  _controller = std::move(controller);
  Build();
}

// `_layers` gets one entry per controller layer, and `behaviours` one list per state even when
// that list stays empty, so the same layer and state indices work in the controller and in the
// runtime data.
void Animator::Build() {
  _layers.clear();
  _parameters.clear();
  _started = false;
  if (!_controller) return;
  for (const AnimatorParameter& p : _controller->parameters) _parameters.push_back({p.name, Value{p.type}});
  ResetParameters();
  for (const AnimatorLayer& layer : _controller->layers) {
    LayerRun run;
    run.behaviours.resize(layer.states.size());
    for (size_t s = 0; s < layer.states.size(); ++s)
      for (const AnimatorStateBehaviourSpec& spec : layer.states[s].behaviours)
        if (auto b = MakeBehaviour(spec, _controller->name)) run.behaviours[s].push_back(std::move(b));
    _layers.push_back(std::move(run));
  }
}

void Animator::ResetParameters() {
  if (!_controller) return;
  for (auto& [name, value] : _parameters) {
    const AnimatorParameter* def = _controller->FindParameter(name);
    value.f = def ? def->defaultFloat : 0;
    value.i = def ? def->defaultInt : 0;
    value.b = def ? def->defaultBool : false;
  }
}

Animator::Value* Animator::Find(std::string_view name, AnimatorParameterType type, const char* caller) {
  return const_cast<Value*>(static_cast<const Animator*>(this)->Find(name, type, caller));
}

// Bool and Trigger values both live in `b`, but the type must still match exactly: SetBool on a
// Trigger warns and changes nothing.
const Animator::Value* Animator::Find(std::string_view name, AnimatorParameterType type, const char* caller) const {
  for (const auto& [n, v] : _parameters) {
    if (n != name) continue;
    if (v.type == type) return &v;
    Log::Warning(std::string("[Animator] ") + caller + ": parameter '" + std::string(name) + "' is a " +
                 TypeName(v.type) + ", not a " + TypeName(type));
    return nullptr;
  }
  Log::Warning(std::string("[Animator] ") + caller + ": parameter '" + std::string(name) + "' does not exist on '" +
               GetName() + "'");
  return nullptr;
}

void Animator::SetBool(std::string_view name, bool value) {
  if (Value* v = Find(name, AnimatorParameterType::Bool, "SetBool")) v->b = value;
}
bool Animator::GetBool(std::string_view name) const {
  const Value* v = Find(name, AnimatorParameterType::Bool, "GetBool");
  return v && v->b;
}
void Animator::SetFloat(std::string_view name, float value) {
  if (Value* v = Find(name, AnimatorParameterType::Float, "SetFloat")) v->f = value;
}
float Animator::GetFloat(std::string_view name) const {
  const Value* v = Find(name, AnimatorParameterType::Float, "GetFloat");
  return v ? v->f : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
  if (Value* v = Find(name, AnimatorParameterType::Int, "SetInteger")) v->i = value;
}
int Animator::GetInteger(std::string_view name) const {
  const Value* v = Find(name, AnimatorParameterType::Int, "GetInteger");
  return v ? v->i : 0;
}
void Animator::SetTrigger(std::string_view name) {
  if (Value* v = Find(name, AnimatorParameterType::Trigger, "SetTrigger")) v->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
  if (Value* v = Find(name, AnimatorParameterType::Trigger, "ResetTrigger")) v->b = false;
}
bool Animator::HasParameter(std::string_view name) const {
  for (const auto& [n, v] : _parameters)
    if (n == name) return true;
  return false;
}

int Animator::layerCount() const { return static_cast<int>(_layers.size()); }

bool Animator::IsInTransition(int layerIndex) const {
  return layerIndex >= 0 && layerIndex < layerCount() && _layers[static_cast<size_t>(layerIndex)].inTransition;
}

const AnimatorState* Animator::StateOf(int layerIndex, int stateIndex) const {
  if (!_controller || layerIndex < 0 || layerIndex >= static_cast<int>(_controller->layers.size())) return nullptr;
  const auto& states = _controller->layers[static_cast<size_t>(layerIndex)].states;
  if (stateIndex < 0 || stateIndex >= static_cast<int>(states.size())) return nullptr;
  return &states[static_cast<size_t>(stateIndex)];
}

AnimatorStateInfo Animator::InfoOf(int layerIndex, int stateIndex, float time) const {
  AnimatorStateInfo info;
  const AnimatorState* s = StateOf(layerIndex, stateIndex);
  if (!s) return info;
  info.name = s->name;
  info.nameHash = StringToHash(s->name);
  info.length = s->Length();
  // The time is not wrapped, so the value keeps counting loops: 3 seconds into a 2-second state
  // gives 1.5, halfway through the second pass. A state without length reports 0 instead of
  // dividing by zero.
  info.normalizedTime = info.length > 0 ? time / info.length : 0;
  info.speed = s->speed;
  info.loop = s->Loops();
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layerIndex) const {
  if (layerIndex < 0 || layerIndex >= layerCount()) return {};
  const LayerRun& l = _layers[static_cast<size_t>(layerIndex)];
  if (!_started && _controller) {
    // Not evaluated yet: report the state it will start in.
    const AnimatorLayer& def = _controller->layers[static_cast<size_t>(layerIndex)];
    return InfoOf(layerIndex, def.defaultState.empty() ? 0 : def.IndexOf(def.defaultState), 0);
  }
  return InfoOf(layerIndex, l.current, l.currentTime);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layerIndex) const {
  if (!IsInTransition(layerIndex)) return {};
  const LayerRun& l = _layers[static_cast<size_t>(layerIndex)];
  return InfoOf(layerIndex, l.next, l.nextTime);
}

bool Animator::HasState(int layerIndex, std::string_view stateName) const {
  return _controller && layerIndex >= 0 && layerIndex < static_cast<int>(_controller->layers.size()) &&
         _controller->layers[static_cast<size_t>(layerIndex)].FindState(stateName) != nullptr;
}

bool Animator::StillRunning() const { return IsAlive() && isActiveAndEnabled(); }

// An index out of range, such as the -1 of a layer without states, counts as success so that
// callers go on.
bool Animator::Enter(int layerIndex, int stateIndex) {
  LayerRun& l = _layers[static_cast<size_t>(layerIndex)];
  if (stateIndex < 0 || stateIndex >= static_cast<int>(l.behaviours.size())) return true;
  const AnimatorStateInfo info = InfoOf(layerIndex, stateIndex, 0);
  for (auto& b : l.behaviours[static_cast<size_t>(stateIndex)]) {
    b->OnStateEnter(this, info, layerIndex);
    if (!StillRunning()) return false;
  }
  return true;
}

bool Animator::Exit(int layerIndex, int stateIndex, float time) {
  LayerRun& l = _layers[static_cast<size_t>(layerIndex)];
  if (stateIndex < 0 || stateIndex >= static_cast<int>(l.behaviours.size())) return true;
  const AnimatorStateInfo info = InfoOf(layerIndex, stateIndex, time);
  for (auto& b : l.behaviours[static_cast<size_t>(stateIndex)]) {
    b->OnStateExit(this, info, layerIndex);
    if (!StillRunning()) return false;
  }
  return true;
}

// Starts in the default state, in the first one when no default is named, or in -1 when there are
// no states. The fields are set before the enter hooks run, so a hook can already read the current
// state.
bool Animator::StartLayer(int layerIndex) {
  const AnimatorLayer& def = _controller->layers[static_cast<size_t>(layerIndex)];
  LayerRun& l = _layers[static_cast<size_t>(layerIndex)];
  l.current = def.states.empty() ? -1 : (def.defaultState.empty() ? 0 : def.IndexOf(def.defaultState));
  l.currentTime = 0;
  l.currentFresh = true;
  l.inTransition = false;
  l.next = -1;
  return Enter(layerIndex, l.current);
}

// Conditions are joined with "and", so an empty list holds; FindTransition relies on this for
// transitions that have only an exit time. A condition on an unknown parameter fails.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const Value* v = nullptr;
    for (const auto& [n, value] : _parameters)
      if (n == c.parameter) v = &value;
    if (!v) return false;
    const float number = v->type == AnimatorParameterType::Int ? static_cast<float>(v->i) : v->f;
    switch (c.mode) {
      case AnimatorConditionMode::If:
        if (!v->b) return false;
        break;
      case AnimatorConditionMode::IfNot:
        if (v->b) return false;
        break;
      case AnimatorConditionMode::Greater:
        if (!(number > c.threshold)) return false;
        break;
      case AnimatorConditionMode::Less:
        if (!(number < c.threshold)) return false;
        break;
      case AnimatorConditionMode::Equals:
        if (number != c.threshold) return false;
        break;
      case AnimatorConditionMode::NotEqual:
        if (number == c.threshold) return false;
        break;
    }
  }
  return true;
}

// Clears just the triggers this transition names. Layers run in order within a Tick, so a trigger
// used by layer 0 is already off when layer 1 looks for a transition in the same frame.
void Animator::ConsumeTriggers(const AnimatorTransition& t) {
  for (const AnimatorCondition& c : t.conditions)
    for (auto& [n, v] : _parameters)
      if (n == c.parameter && v.type == AnimatorParameterType::Trigger) v.b = false;
}

// Picks a transition for the step from `before` to `after`, both in unwrapped state seconds.
// Any-state transitions come before the state's own, and the first one ready in a list wins, so
// list order is priority. An any-state transition to the current state is skipped, or it would
// restart that state while its conditions hold.
const AnimatorTransition* Animator::FindTransition(int layerIndex, float before, float after) const {
  const AnimatorLayer& def = _controller->layers[static_cast<size_t>(layerIndex)];
  const LayerRun& l = _layers[static_cast<size_t>(layerIndex)];
  const AnimatorState* current = StateOf(layerIndex, l.current);
  const float length = current ? current->Length() : 0;
  const float from = length > 0 ? before / length : 0;
  const float to = length > 0 ? after / length : 1;
  auto ready = [&](const AnimatorTransition& t) {
    if (t.conditions.empty() && !t.hasExitTime) return false;  // would fire every frame
    if (t.hasExitTime) {
      // With an exit time of 0.75, a step from 1.7 to 1.8 gives k = ceil(0.95) = 1, and 1.75 <=
      // 1.8 is ready; from 1.8 to 1.9, k is 2 and 2.75 is not reached. The conditions must hold in
      // the very frame of the crossing. A state that does not loop, or an exit time of 1 or more,
      // takes the other branch and stays ready from the exit time on.
      if (current && current->Loops() && t.exitTime < 1) {
        // Once per loop, when the loop passes the exit time.
        const float k = std::ceil(from - t.exitTime);
        // Just after entry `before` is -1 and `from` is negative; keeping k at 0 or above places
        // the exit time in the first loop.
        if (!(t.exitTime + std::max(k, 0.0f) <= to)) return false;
      } else if (to < t.exitTime) {
        return false;
      }
    }
    return ConditionsHold(t);
  };
  for (const AnimatorTransition& t : def.anyStateTransitions)
    if (def.IndexOf(t.destination) != l.current && ready(t)) return &t;
  if (current)
    for (const AnimatorTransition& t : current->transitions)
      if (ready(t)) return &t;
  return nullptr;
}

// OnStateEnter of the new state runs before OnStateExit of the old one, which follows at once for
// a zero duration or else when the blend ends. A destination that does not exist changes nothing
// and returns true.
bool Animator::BeginTransition(int layerIndex, int destination, float seconds, float offset) {
  LayerRun& l = _layers[static_cast<size_t>(layerIndex)];
  const AnimatorState* dest = StateOf(layerIndex, destination);
  if (!dest) return true;
  l.next = destination;
  // `offset` is a share of the destination's length: 0.5 of a 2-second state starts at 1 second.
  // Starting past 0 also leaves the fresh flag off, so events at time 0 are not due.
  l.nextTime = offset * dest->Length();
  l.nextFresh = offset <= 0;
  l.inTransition = true;
  l.transitionTime = 0;
  l.transitionDuration = std::max(seconds, 0.0f);
  if (!Enter(layerIndex, destination)) return false;
  if (l.transitionDuration <= 0) return FinishTransition(layerIndex);
  return true;
}

// The old index and time are saved and the layer switched over before the exit hooks run, so a
// hook that reads the layer sees the new state and no open transition.
bool Animator::FinishTransition(int layerIndex) {
  LayerRun& l = _layers[static_cast<size_t>(layerIndex)];
  const int left = l.current;
  const float leftTime = l.currentTime;
  l.current = l.next;
  l.currentTime = l.nextTime;
  l.currentFresh = l.nextFresh;
  l.next = -1;
  l.inTransition = false;
  return Exit(layerIndex, left, leftTime);
}

void Animator::Play(std::string_view stateName, int layerIndex, float normalizedTime) {
  if (!HasState(layerIndex, stateName)) {
    Log::Warning("[Animator] Play: no state named '" + std::string(stateName) + "'");
    return;
  }
  // The default state is entered first, so it gets its enter hook before its exit hook. `_started`
  // is set before StartLayer, or a hook that calls Play would start the layers again.
  if (!_started) {
    _started = true;
    for (int i = 0; i < layerCount(); ++i)
      if (!StartLayer(i)) return;
  }
  LayerRun& l = _layers[static_cast<size_t>(layerIndex)];
  const int dest = _controller->layers[static_cast<size_t>(layerIndex)].IndexOf(stateName);
  // An open blend is completed first: playing C while A blends to B leaves A, enters C and then
  // leaves B.
  if (l.inTransition && !FinishTransition(layerIndex)) return;
  if (!BeginTransition(layerIndex, dest, 0, normalizedTime)) return;
}

void Animator::CrossFade(std::string_view stateName, float seconds, int layerIndex) {
  if (!HasState(layerIndex, stateName)) {
    Log::Warning("[Animator] CrossFade: no state named '" + std::string(stateName) + "'");
    return;
  }
  if (!_started) {
    _started = true;
    for (int i = 0; i < layerCount(); ++i)
      if (!StartLayer(i)) return;
  }
  LayerRun& l = _layers[static_cast<size_t>(layerIndex)];
  if (l.inTransition && !FinishTransition(layerIndex)) return;
  BeginTransition(layerIndex, _controller->layers[static_cast<size_t>(layerIndex)].IndexOf(stateName), seconds, 0);
}

void Animator::Tick(float deltaTime) {
  if (!_controller || _layers.empty()) return;
  if (!_started) {
    _started = true;
    for (int i = 0; i < layerCount(); ++i)
      if (!StartLayer(i)) return;
  }
  const float dt = deltaTime * _speed;
  for (int li = 0; li < layerCount(); ++li) {
    LayerRun& l = _layers[static_cast<size_t>(li)];
    const AnimatorState* current = StateOf(li, l.current);
    if (!current) continue;
    // A state just entered also runs the events at its very start.
    const float before = l.currentFresh ? -1.0f : l.currentTime;
    // The -1 puts the start of the step ahead of time 0. Clearing the flag now makes that hold for
    // one Tick per entry.
    l.currentFresh = false;
    l.currentTime += dt * current->speed;
    float nextBefore = 0;
    if (l.inTransition) {
      const AnimatorState* next = StateOf(li, l.next);
      nextBefore = l.nextFresh ? -1.0f : l.nextTime;
      l.nextFresh = false;
      l.nextTime += dt * (next ? next->speed : 1);
      l.transitionTime += dt;
    }

    // Clip events of what played this frame.
    if (current->clip) {
      FireClipEvents(gameObject(), *current->clip, current->clip->wrapMode, before, l.currentTime);
      if (!StillRunning()) return;
    }
    // A layer that is blending looks for no new transition, not even in the frame the blend ends,
    // so triggers set meanwhile wait for a later Tick.
    if (l.inTransition) {
      const AnimatorState* next = StateOf(li, l.next);
      if (next && next->clip) {
        FireClipEvents(gameObject(), *next->clip, next->clip->wrapMode, nextBefore, l.nextTime);
        if (!StillRunning()) return;
      }
      if (l.transitionTime >= l.transitionDuration && !FinishTransition(li)) return;
    } else if (const AnimatorTransition* t = FindTransition(li, before, l.currentTime)) {
      const AnimatorTransition chosen = *t;
      // Cleared before the enter hooks run, so a trigger set by such a hook survives for a later
      // transition.
      ConsumeTriggers(chosen);
      // Without `fixedDuration` the duration is a share of the current state's length: 0.25 of a
      // 2-second state blends for 0.5 seconds.
      const float seconds = chosen.fixedDuration ? chosen.duration : chosen.duration * current->Length();
      const int dest = _controller->layers[static_cast<size_t>(li)].IndexOf(chosen.destination);
      if (!BeginTransition(li, dest, seconds, chosen.offset)) return;
    }

    // The indices are read after the transition step, so a state entered in this frame gets its
    // first update now. While blending, the current state is updated before the next one.
    for (int which = 0; which < 2; ++which) {
      const int index = which == 0 ? l.current : (l.inTransition ? l.next : -1);
      if (index < 0) continue;
      const AnimatorStateInfo info = InfoOf(li, index, which == 0 ? l.currentTime : l.nextTime);
      for (auto& b : l.behaviours[static_cast<size_t>(index)]) {
        b->OnStateUpdate(this, info, li);
        if (!StillRunning()) return;
      }
    }
  }

  // Pose: layers in order, later layers over earlier ones.
  for (int li = 0; li < layerCount(); ++li) {
    const LayerRun& l = _layers[static_cast<size_t>(li)];
    const AnimatorState* current = StateOf(li, l.current);
    if (!current) continue;
    WeightedClip pose[2];
    size_t count = 0;
    // The next state's share of the blend: 0.1 seconds into a 0.4-second blend gives 0.25, leaving
    // 0.75 for the current state.
    const float w = l.inTransition && l.transitionDuration > 0
                        ? std::clamp(l.transitionTime / l.transitionDuration, 0.0f, 1.0f)
                        : 0.0f;
    if (current->clip)
      pose[count++] = {current->clip.get(),
                       WrapClipTime(l.currentTime, current->clip->length(), current->clip->wrapMode), 1 - w};
    if (l.inTransition)
      if (const AnimatorState* next = StateOf(li, l.next); next && next->clip)
        pose[count++] = {next->clip.get(), WrapClipTime(l.nextTime, next->clip->length(), next->clip->wrapMode), w};
    if (count) ApplyClips(gameObject(), std::span<const WeightedClip>(pose, count));
  }
}

void Animator::OnEnable() {
  if (!_controller) Build();
  AnimationSystem::Add(this);
}

// Rewinding calls no exit hooks; the next Tick simply enters the default states again. With the
// keep flag set, `_started` and the layer times stay, so the next Tick goes on from the same
// point.
void Animator::OnDisable() {
  AnimationSystem::Remove(this);
  if (_keepStateOnDisable) return;
  _started = false;
  ResetParameters();
  for (LayerRun& l : _layers) {
    l.current = -1;
    l.inTransition = false;
    l.next = -1;
  }
}

}  // namespace engine
