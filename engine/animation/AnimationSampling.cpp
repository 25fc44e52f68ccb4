#include "engine/animation/AnimationSampling.h"

#include <cmath>
#include <algorithm>
#include <vector>

#include "engine/animation/AnimationProperties.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {

namespace {
GameObject* ObjectAtPath(GameObject* root, const std::string& path) {
  if (path.empty()) return root;
  Transform* t = root->transform()->Find(path);
  return t ? t->gameObject() : nullptr;
}
}  // namespace

void ApplyClips(GameObject* root, std::span<const WeightedClip> clips) {
  if (!IsPresent(root)) return;
  struct Blend {
    std::string_view path;
    std::string_view property;
    GameObject* object = nullptr;
    float sum = 0;
    float weight = 0;
  };
  // A pose blends a handful of curves: a flat list searched in place costs
  // less than a tree built every frame. It is written in (path, property)
  // order, so that properties sharing one value are set in a fixed order.
  thread_local std::vector<Blend> blends;
  blends.clear();
  for (const WeightedClip& wc : clips) {
    if (!wc.clip || wc.weight <= 0) continue;
    for (const AnimationCurve& curve : wc.clip->curves) {
      const std::string_view path = curve.path, property = curve.property;
      auto it = std::find_if(blends.begin(), blends.end(),
                             [&](const Blend& b) { return b.path == path && b.property == property; });
      if (it == blends.end()) {
        blends.push_back({path, property, ObjectAtPath(root, curve.path)});
        it = blends.end() - 1;
      }
      it->sum += curve.Evaluate(wc.time) * wc.weight;
      it->weight += wc.weight;
    }
  }
  std::sort(blends.begin(), blends.end(), [](const Blend& a, const Blend& b) {
    return a.path != b.path ? a.path < b.path : a.property < b.property;
  });
  // Setting a property (activity) may run code that applies another pose:
  // the list is taken out of the shared buffer so that a nested call cannot
  // disturb it.
  std::vector<Blend> local;
  local.swap(blends);
  for (const Blend& b : local) {
    if (!IsPresent(b.object)) continue;
    AnimatedProperty p = AnimationProperties::Resolve(b.object, b.property);
    if (!p) continue;
    float value = b.sum;
    if (b.weight < 1) value += p.get() * (1 - b.weight);
    else if (b.weight > 1) value /= b.weight;
    p.set(value);
  }
  if (blends.empty()) blends.swap(local);  // keep the capacity for the next call
}

void FireClipEvents(GameObject* root, const AnimationClip& clip, WrapMode mode, float from, float to) {
  if (clip.events.empty() || !(to > from)) return;
  const Ref<GameObject> ref(root);
  const float length = clip.length();
  const bool cycles = (mode == WrapMode::Loop || mode == WrapMode::PingPong) && length > 0;
  if (!cycles) {
    for (const AnimationEvent& e : clip.events) {
      if (!ref) return;
      if (e.time > from && e.time <= to) SendAnimationEvent(ref.Get(), e.functionName);
    }
    return;
  }
  // Each pass through the clip runs its events once; backward halves of a
  // ping-pong run them too, in reverse time order.
  const double firstCycle = std::floor(std::max(from, 0.0f) / length);
  const double lastCycle = std::floor(to / length);
  for (double cycle = firstCycle; cycle <= lastCycle && cycle - firstCycle < 16; cycle += 1) {
    const float base = static_cast<float>(cycle * length);
    for (const AnimationEvent& e : clip.events) {
      if (!ref) return;
      float at = base + e.time;
      if (mode == WrapMode::PingPong && static_cast<long long>(cycle) % 2 == 1) at = base + (length - e.time);
      if (at > from && at <= to) SendAnimationEvent(ref.Get(), e.functionName);
    }
  }
}

int SendAnimationEvent(GameObject* object, std::string_view functionName) {
  if (!IsPresent(object)) return 0;
  const std::vector<Component*> components = object->components();  // a method may add or remove some
  int called = 0;
  for (Component* c : components) {
    if (!IsPresent(c) || !IsPresent(object)) continue;
    const TypeInfo* info = c->GetTypeInfo();
    const MethodInfo* method = info ? info->FindMethod(functionName) : nullptr;
    if (!method) continue;
    method->invoke(c);
    ++called;
  }
  if (called == 0)
    Log::Error("[Animation] Event '" + std::string(functionName) + "' on '" + object->GetName() +
               "' has no receiver");
  return called;
}

}  // namespace engine
