#pragma once

// Finds contact-enter/exit and trigger-enter/exit events by comparing the
// touching collider pairs of one step with those of the step before
// (engine-internal).

#include <cstddef>
#include <cstdint>
#include <vector>

class btDispatcher;
class btPersistentManifold;

namespace engine {

class Collider;

class ContactTracker {
 public:
  // Reads the pairs touching after a step, then delivers the events.
  void Update(btDispatcher& dispatcher);
  // A collider leaves the world: its pairs end without exit events.
  void Forget(const Collider* collider);
  void Clear();
  size_t TouchingCount() const { return _touching.size(); }

 private:
  struct Pair {
    int64_t idA = 0, idB = 0;  // instance ids, idA < idB
    Collider* a = nullptr;
    Collider* b = nullptr;
    bool trigger = false;
    bool operator<(const Pair& o) const { return idA != o.idA ? idA < o.idA : idB < o.idB; }
    bool SameKey(const Pair& o) const { return idA == o.idA && idB == o.idB; }
  };
  struct Sample {
    Pair pair;
    const btPersistentManifold* manifold = nullptr;
    bool aIsBody0 = true;  // whether collider a sits on the manifold's first object
    float minDistance = 0;
    int order = 0;  // the manifold's place in the dispatcher, for a stable order
  };
  enum class EEvent { COLLISION_ENTER, COLLISION_EXIT, TRIGGER_ENTER, TRIGGER_EXIT };
  struct Event {
    EEvent kind;
    Pair pair;
    size_t firstSample = 0, sampleCount = 0;  // contacts of an enter event
  };

  std::vector<Pair> _touching;  // sorted
  std::vector<Pair> _next;
  std::vector<Sample> _samples;
  std::vector<Event> _events;
};

}  // namespace engine
