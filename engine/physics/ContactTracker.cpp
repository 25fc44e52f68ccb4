/*
 * Turns the library's contact manifolds into enter and exit calls on behaviours. Update gathers
 * one sample per usable manifold, sorts them by collider pair and merges them with the sorted
 * pairs of the previous step, which yields the new touching set and a list of events. It then
 * copies the contact data and only afterwards calls handlers, since these may change the world.
 * The working vectors are members reused between steps, and the sorted order of the touching set
 * must survive every edit.
 */
#include "engine/physics/ContactTracker.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using physics_internal::FromBt;
using physics_internal::ObjectInfo;

namespace {

// A pair starts touching once its surfaces are this close (the library keeps
// points a little beyond touching, which gives the exit its hysteresis).
constexpr float kEnterDistance = 0.01f;

const ObjectInfo* InfoOf(const btCollisionObject* o) { return static_cast<const ObjectInfo*>(o->getUserPointer()); }

template <typename F>
void SendTo(GameObject* go, F&& call) {
  if (!IsPresent(go) || !go->activeInHierarchy()) return;
  // Iterates over a copy, so a handler that adds or removes components does not disturb the loop.
  const std::vector<Component*> components = go->components();
  for (Component* c : components) {
    auto* b = dynamic_cast<Behaviour*>(c);
    // Presence and activity are tested again before each call, because the previous handler may
    // have destroyed or deactivated something.
    if (b && IsPresent(b) && IsPresent(go) && go->activeInHierarchy()) call(b);
  }
}

// The collider's object, then its body's object when that is another one.
template <typename F>
void SendToOwners(Collider* collider, F&& call) {
  GameObject* own = collider->gameObject();
  Rigidbody* body = collider->attachedRigidbody();
  // Both objects are looked up before the first call, so what the first object's handlers do does
  // not change who is addressed second.
  GameObject* bodyObject = IsPresent(body) ? body->gameObject() : nullptr;
  SendTo(own, call);
  if (bodyObject && bodyObject != own) SendTo(bodyObject, call);
}

Vector3 VelocityOf(Collider* c) {
  Rigidbody* body = c->attachedRigidbody();
  // A collider without a body counts as standing still.
  return IsPresent(body) ? body->velocity() : Vector3{0, 0, 0};
}

}  // namespace

void ContactTracker::Update(btDispatcher& dispatcher) {
  _samples.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    // A manifold can exist while the bounding volumes overlap but the surfaces have no contact
    // points yet.
    if (points == 0) continue;
    const btManifoldPoint& first = m->getContactPoint(0);
    // The first point's indices decide which collider on each side the whole manifold is credited
    // to.
    Collider* c0 = PhysicsWorld::ColliderOf(m->getBody0(), first.m_index0);
    Collider* c1 = PhysicsWorld::ColliderOf(m->getBody1(), first.m_index1);
    if (!c0 || !c1 || c0 == c1) continue;
    float minDistance = first.getDistance();
    for (int p = 1; p < points; ++p) minDistance = std::min(minDistance, m->getContactPoint(p).getDistance());
    Sample s;
    s.manifold = m;
    s.minDistance = minDistance;
    const bool trigger = InfoOf(m->getBody0())->trigger || InfoOf(m->getBody1())->trigger;
    // Ordering by instance id gives a pair the same key whichever body the library lists first. If
    // body 0 holds id 7 and body 1 id 3, a is the collider with id 3 and aIsBody0 is false.
    const bool swap = c1->GetInstanceID() < c0->GetInstanceID();
    s.aIsBody0 = !swap;
    s.pair.a = swap ? c1 : c0;
    s.pair.b = swap ? c0 : c1;
    s.pair.idA = s.pair.a->GetInstanceID();
    s.pair.idB = s.pair.b->GetInstanceID();
    s.pair.trigger = trigger;
    s.order = i;
    _samples.push_back(s);
  }
  // The merge below needs the samples in the same order as _touching, with the manifolds of one
  // pair side by side. The dispatcher index breaks ties because std::sort is not stable.
  std::sort(_samples.begin(), _samples.end(), [](const Sample& x, const Sample& y) {
    return x.pair < y.pair || (x.pair.SameKey(y.pair) && x.order < y.order);
  });

  _next.clear();
  _events.clear();
  size_t prev = 0;
  // A pair without points ends, unless both sides are at rest: the library
  // does not look at sleeping pairs again, so they keep touching.
  auto endOrKeep = [&](const Pair& gone) {
    if (PhysicsWorld::IsAtRest(gone.a) && PhysicsWorld::IsAtRest(gone.b))
      _next.push_back(gone);
    else
      _events.push_back({gone.trigger ? EEvent::TRIGGER_EXIT : EEvent::COLLISION_EXIT, gone, 0, 0});
  };
  // Handles the old pairs that sort before key and have no sample now. Those kept enter _next
  // ahead of key, so _next comes out sorted.
  auto flushEndedBefore = [&](const Pair& key) {
    while (prev < _touching.size() && _touching[prev] < key) endOrKeep(_touching[prev++]);
  };
  // Walks both sorted lists together. With (1,2) and (3,4) touching before and samples for (1,2)
  // and (5,6), the first pair continues, (3,4) is ended or kept on reaching (5,6), and (5,6)
  // enters if it is close enough.
  for (size_t i = 0; i < _samples.size();) {
    size_t end = i + 1;
    float minDistance = _samples[i].minDistance;
    // Several manifolds may belong to one pair; they count as one contact with the smallest
    // distance among them.
    while (end < _samples.size() && _samples[end].pair.SameKey(_samples[i].pair)) {
      minDistance = std::min(minDistance, _samples[end].minDistance);
      ++end;
    }
    const Pair& pair = _samples[i].pair;
    flushEndedBefore(pair);
    bool wasTouching = false;
    if (prev < _touching.size() && _touching[prev].SameKey(pair)) {
      const Pair& old = _touching[prev++];
      if (old.trigger == pair.trigger) {
        wasTouching = true;
      } else {  // turned from trigger to solid or back: the old kind ends
        _events.push_back({old.trigger ? EEvent::TRIGGER_EXIT : EEvent::COLLISION_EXIT, old, 0, 0});
      }
    }
    // A gap of 0.015 keeps an old pair touching but does not start a new one. A pair that changed
    // kind counts as new here, so it must pass the enter distance again.
    if (wasTouching || minDistance <= kEnterDistance) {
      _next.push_back(pair);
      // The event refers to its contacts by a range in _samples, which must therefore stay
      // unchanged until the contacts have been copied.
      if (!wasTouching)
        _events.push_back({pair.trigger ? EEvent::TRIGGER_ENTER : EEvent::COLLISION_ENTER, pair, i, end - i});
    }
    i = end;
  }
  while (prev < _touching.size()) endOrKeep(_touching[prev++]);
  // The new set is in place before any handler runs, so a Forget made from a handler edits the
  // current pairs.
  _touching.swap(_next);

  if (_events.empty()) return;
  // Contact data is read before any handler runs: a handler may remove
  // bodies, which frees the manifolds.
  struct Prepared {
    EEvent kind;
    Collider* a;
    Collider* b;
    std::vector<ContactPoint> contactsOfA;
    Vector3 velocityOfBRelativeToA;
  };
  std::vector<Prepared> prepared;
  prepared.reserve(_events.size());
  for (const Event& e : _events) {
    Prepared p{e.kind, e.pair.a, e.pair.b, {}, {0, 0, 0}};
    // Only this kind carries contact data; exit events are delivered with no points and zero
    // relative velocity.
    if (e.kind == EEvent::COLLISION_ENTER) {
      for (size_t s = e.firstSample; s < e.firstSample + e.sampleCount; ++s) {
        const Sample& sample = _samples[s];
        for (int k = 0; k < sample.manifold->getNumContacts(); ++k) {
          const btManifoldPoint& mp = sample.manifold->getContactPoint(k);
          ContactPoint cp;
          // The two surface points differ by the gap or the penetration, so their midpoint is
          // reported.
          cp.point = FromBt((mp.getPositionWorldOnA() + mp.getPositionWorldOnB()) * btScalar(0.5));
          // The library's normal lies on the second object and points at the first.
          const Vector3 towardsBody0 = FromBt(mp.m_normalWorldOnB);
          // The stored normal points towards collider a, so it is reversed when a is the
          // manifold's second object.
          cp.normal = sample.aIsBody0 ? towardsBody0 : -towardsBody0;
          cp.separation = mp.getDistance();
          cp.thisCollider = e.pair.a;
          cp.otherCollider = e.pair.b;
          p.contactsOfA.push_back(cp);
        }
      }
      p.velocityOfBRelativeToA = VelocityOf(e.pair.b) - VelocityOf(e.pair.a);
    }
    prepared.push_back(std::move(p));
  }

  for (Prepared& p : prepared) {
    // A handler of an earlier event may have removed either collider, in which case this event is
    // dropped for both sides.
    if (!IsPresent(p.a) || !IsPresent(p.b)) continue;
    switch (p.kind) {
      case EEvent::TRIGGER_ENTER:
      case EEvent::TRIGGER_EXIT: {
        const bool enter = p.kind == EEvent::TRIGGER_ENTER;
        Collider* a = p.a;
        Collider* b = p.b;
        SendToOwners(a, [&](Behaviour* h) { enter ? h->OnTriggerEnter(b) : h->OnTriggerExit(b); });
        if (IsPresent(a) && IsPresent(b))
          SendToOwners(b, [&](Behaviour* h) { enter ? h->OnTriggerEnter(a) : h->OnTriggerExit(a); });
        break;
      }
      case EEvent::COLLISION_ENTER:
      case EEvent::COLLISION_EXIT: {
        const bool enter = p.kind == EEvent::COLLISION_ENTER;
        // B's contacts are copied and mirrored before A's list is moved into seenByA below, which
        // leaves the source without its points.
        std::vector<ContactPoint> contactsOfB = p.contactsOfA;
        for (ContactPoint& cp : contactsOfB) {
          cp.normal = -cp.normal;
          std::swap(cp.thisCollider, cp.otherCollider);
        }
        const Collision seenByA(p.b, std::move(p.contactsOfA), p.velocityOfBRelativeToA);
        const Collision seenByB(p.a, std::move(contactsOfB), -p.velocityOfBRelativeToA);
        SendToOwners(p.a, [&](Behaviour* h) { enter ? h->OnCollisionEnter(seenByA) : h->OnCollisionExit(seenByA); });
        // B's side is told only if both colliders outlived A's handlers.
        if (IsPresent(p.a) && IsPresent(p.b))
          SendToOwners(p.b,
                       [&](Behaviour* h) { enter ? h->OnCollisionEnter(seenByB) : h->OnCollisionExit(seenByB); });
        break;
      }
    }
  }
}

// remove_if keeps the remaining pairs in order, so the next merge can still rely on _touching
// being sorted.
void ContactTracker::Forget(const Collider* collider) {
  _touching.erase(std::remove_if(_touching.begin(), _touching.end(),
                                 [&](const Pair& p) { return p.a == collider || p.b == collider; }),
                  _touching.end());
}

void ContactTracker::Clear() {
  _touching.clear();
  _next.clear();
  _samples.clear();
  _events.clear();
}

}  // namespace engine
