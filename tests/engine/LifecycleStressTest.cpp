/*
 * Each Probe hook reports to the one Chaos through gChaos and may then have it carry out a random
 * act, which can make or destroy objects and so run further hooks before the first one returns.
 * Chaos::Record catches calls that come out of order as they arrive; calls that fail to come are
 * caught by SnapshotRunning at the start of a frame and CheckFrame after it. Faults collect as
 * text and are reported at the end of the test. The Chaos has to outlive its probes, because their
 * hooks use gChaos without a check.
 */
#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/testing/EngineTest.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"

// Objects and components made and destroyed from everywhere a game may do
// so (a hook of every frame stage, routines, Awake/OnEnable/OnDisable/
// OnDestroy, contact and trigger events, tween and event callbacks) on a
// seeded random schedule. Every probe's calls are checked against the order
// the frame promises; the sanitizer build checks that nothing freed is read.
namespace {

using engine::FrameStage;
using engine::GameObject;
using engine::Ref;

enum class Call { AWAKE, ON_ENABLE, START, FIXED_UPDATE, UPDATE, LATE_UPDATE, ON_DISABLE, ON_DESTROY };

const char* CallName(Call c) {
  switch (c) {
    case Call::AWAKE: return "Awake";
    case Call::ON_ENABLE: return "OnEnable";
    case Call::START: return "Start";
    case Call::FIXED_UPDATE: return "FixedUpdate";
    case Call::UPDATE: return "Update";
    case Call::LATE_UPDATE: return "LateUpdate";
    case Call::ON_DISABLE: return "OnDisable";
    case Call::ON_DESTROY: return "OnDestroy";
  }
  // Reached only by a value outside the enum, since each enumerator returns above.
  return "?";
}

// The lifecycle of one probe as it happened, kept after the probe is gone.
// Each call is checked against what may come next as it arrives.
struct History {
  std::vector<std::pair<Call, uint64_t>> calls;  // with the frame it came in
  // enabled goes back and forth, while the other three stay set once they are set. That is how a
  // second Awake or Start is noticed even after the probe was disabled and enabled again.
  bool awake = false, enabled = false, started = false, destroyed = false;

  // Walks the probe's whole history for one frame's calls; the run's 400 frames keep that
  // affordable.
  int CountIn(uint64_t frame, Call c) const {
    int n = 0;
    for (const auto& [call, f] : calls) n += (call == c && f == frame) ? 1 : 0;
    return n;
  }
};

class Chaos;
// Set by the constructor of Chaos and cleared by its destructor. Probes find it here because
// AddComponent hands them nothing.
Chaos* gChaos = nullptr;

// A behaviour that records its lifecycle and acts at random from its hooks.
class Probe : public engine::Behaviour {
 public:
  void Awake() override;
  void OnEnable() override;
  // Start, FixedUpdate and LateUpdate only record. Acts during the fixed and late stages come from
  // the stage hooks that the test adds.
  void Start() override { Note(Call::START); }
  void FixedUpdate() override { Note(Call::FIXED_UPDATE); }
  void Update() override;
  void LateUpdate() override { Note(Call::LATE_UPDATE); }
  void OnDisable() override;
  void OnDestroy() override;
  void OnCollisionEnter(const engine::Collision&) override;
  void OnTriggerEnter(engine::Collider*) override;

 private:
  void Note(Call c);
};

class Chaos {
 public:
  // The seed decides the whole sequence of draws, so a failing seed can be run again.
  explicit Chaos(uint32_t seed) : _random(seed) { gChaos = this; }
  ~Chaos() { gChaos = nullptr; }

  // Keyed by instance id, not by address: an entry outlives its probe, and a later probe may be
  // given the same memory.
  std::map<int64_t, History> histories;
  std::vector<std::string> faults;
  // These show at the end that each kind of callback really ran; otherwise a schedule that never
  // got there would pass unnoticed.
  int contacts = 0, triggers = 0, tweenCalls = 0, routineCalls = 0, eventCalls = 0;
  engine::Event<> broadcast;  // raised once a frame; probes listen bound to themselves

  // The flags change even when the call is a fault, so later calls are judged by what happened. An
  // OnEnable without Awake is reported once, and the OnDisable that follows it is not blamed as
  // well.
  void Record(const Probe* p, Call c) {
    History& h = histories[p->GetInstanceID()];
    const uint64_t frame = engine::Time::frameCount();
    auto fault = [&](const std::string& why) {
      faults.push_back("probe " + std::to_string(p->GetInstanceID()) + " frame " + std::to_string(frame) + ": " +
                       CallName(c) + " " + why);
    };
    // Checked apart from the switch, so a late call can give two faults: an Update after OnDestroy
    // is reported here and again as an Update while disabled.
    if (h.destroyed) fault("after OnDestroy");
    switch (c) {
      case Call::AWAKE:
        if (h.awake) fault("twice");
        h.awake = true;
        break;
      case Call::ON_ENABLE:
        if (!h.awake || h.enabled) fault("without Awake or while enabled");
        h.enabled = true;
        break;
      case Call::ON_DISABLE:
        if (!h.enabled) fault("while not enabled");
        h.enabled = false;
        break;
      case Call::START:
        if (!h.enabled || h.started) fault("while disabled or twice");
        h.started = true;
        break;
      case Call::FIXED_UPDATE:
      case Call::UPDATE:
      case Call::LATE_UPDATE:
        if (!h.enabled || !h.started) fault("while disabled or before Start");
        break;
      case Call::ON_DESTROY:
        // A probe that never woke, such as one on an object that stayed inactive, must not get
        // OnDestroy at all, and an enabled one has to be disabled first.
        if (!h.awake || h.enabled) fault("without Awake or before OnDisable");
        h.destroyed = true;
        break;
    }
    h.calls.emplace_back(c, frame);
  }

  // One random act, maybe. Nested acts (a spawn whose Awake acts again)
  // stop at a small depth.
  void MaybeAct(double chance = 0.2) {
    // The depth counts acts in progress across all probes, so a spawn whose Awake spawns again
    // stops at the third level. When acts are off or too deep, no random number is drawn.
    if (_quiet || _depth >= 3 || !Roll(chance)) return;
    ++_depth;
    Act();
    --_depth;
  }

  // Probes active and started as the frame began: they must get one
  // FixedUpdate per fixed step, one Update and one LateUpdate in the frame
  // unless they are disabled in it.
  void SnapshotRunning() {
    // Ids are kept because a probe may be gone by the time CheckFrame runs. Probes that have not
    // started yet are left out, since one that starts in mid-frame may rightly miss some of its
    // calls.
    _running.clear();
    for (const Ref<GameObject>& ref : _objects)
      if (GameObject* go = ref.Get())
        for (Probe* p : go->GetComponents<Probe>())
          if (p->isActiveAndEnabled() && histories[p->GetInstanceID()].started) _running.insert(p->GetInstanceID());
  }

  // Must run before the frame count moves on, because the calls are looked up under that number.
  // With two fixed steps a probe has to show 2/1/1. One that was disabled or destroyed on the way
  // has an OnDisable in this frame and is passed over, as its calls may stop at any stage.
  void CheckFrame(uint64_t frame, int fixedSteps) {
    for (int64_t id : _running) {
      const History& h = histories[id];
      if (h.CountIn(frame, Call::ON_DISABLE) > 0) continue;
      const int fixed = h.CountIn(frame, Call::FIXED_UPDATE);
      const int update = h.CountIn(frame, Call::UPDATE);
      const int late = h.CountIn(frame, Call::LATE_UPDATE);
      if (fixed != fixedSteps || update != 1 || late != 1)
        faults.push_back("probe " + std::to_string(id) + " frame " + std::to_string(frame) +
                         ": FixedUpdate/Update/LateUpdate " + std::to_string(fixed) + "/" + std::to_string(update) +
                         "/" + std::to_string(late) + " with " + std::to_string(fixedSteps) + " fixed steps");
    }
  }

  // The end of the run: no more acts, every object goes.
  void DestroyEverything() {
    // Set before anything is destroyed: the OnDisable and OnDestroy hooks would otherwise act and
    // could spawn new objects during the clean-up.
    _quiet = true;
    // The loop walks a copy, so a change to _objects cannot disturb it, and an object that has
    // already gone is skipped through its empty Ref.
    const std::vector<Ref<GameObject>> objects = _objects;
    for (const Ref<GameObject>& ref : objects)
      if (GameObject* go = ref.Get()) engine::DestroyImmediate(go);
    _objects.clear();
  }

  size_t spawned() const { return _spawned; }

 private:
  bool Roll(double chance) { return std::uniform_real_distribution<double>(0, 1)(_random) < chance; }
  // The distribution includes both ends, hence n - 1. n must be at least 1.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(_random); }

  GameObject* AnyObject() {
    // Dead entries go first, so the pick lands on a living object and the list is empty only when
    // none is left.
    std::erase_if(_objects, [](const Ref<GameObject>& r) { return !r; });
    return _objects.empty() ? nullptr : _objects[static_cast<size_t>(Pick(static_cast<int>(_objects.size())))].Get();
  }
  // Null also when the chosen object has no probe, for instance after its probe was destroyed; the
  // act then does nothing.
  Probe* AnyProbe() {
    GameObject* go = AnyObject();
    if (!go) return nullptr;
    const std::vector<Probe*> probes = go->GetComponents<Probe>();
    return probes.empty() ? nullptr : probes[static_cast<size_t>(Pick(static_cast<int>(probes.size())))];
  }

  void Spawn() {
    std::erase_if(_objects, [](const Ref<GameObject>& r) { return !r; });
    // Counted after the dead entries are removed, so the limit is on living objects and spawning
    // resumes as others go.
    if (_objects.size() >= 40) return;
    GameObject* go = GameObject::Create("chaos" + std::to_string(_spawned++));
    // Listed before its components are added, so an act started from a probe's Awake can already
    // pick this unfinished object.
    _objects.emplace_back(go);
    const int shape = Pick(4);
    if (shape == 0) {  // falls onto the ground: contact events
      go->transform()->SetPosition({static_cast<float>(Pick(9) - 4), 1.0f, 0});
      go->AddComponent<engine::SphereCollider>();
      go->AddComponent<engine::Rigidbody>();
    } else if (shape == 1) {  // sits in the trigger zone: trigger events
      // The height is 3 or 4, inside the trigger zone, which reaches from 2 to 5.
      go->transform()->SetPosition({0, 3.0f + static_cast<float>(Pick(2)), 0});
      go->AddComponent<engine::SphereCollider>();
      go->AddComponent<engine::Rigidbody>();
    } else if (shape == 2) {
      // Switched off before the probe is added, so that the probe stays asleep. Half of these are
      // woken at the end of Spawn; the rest wait for a random act or are destroyed without ever
      // waking.
      go->SetActive(false);
    }
    if (!engine::IsPresent(go)) return;
    go->AddComponent<Probe>();
    // The Awake or OnEnable of the probe just added may have destroyed the object, so its presence
    // is tested again before each further use.
    if (engine::IsPresent(go) && Roll(0.3)) go->AddComponent<Probe>();
    if (engine::IsPresent(go) && shape == 2 && Roll(0.5)) go->SetActive(true);
  }

  void Act() {
    switch (Pick(12)) {
      case 0:
      // Two of the twelve cases spawn, which helps to offset the acts that destroy.
      case 1: Spawn(); break;
      case 2:
        // Half of these are destroyed without delay and half after 0.05 seconds, so that the
        // object lives on for a while with its destruction pending.
        if (GameObject* go = AnyObject()) engine::Destroy(go, Roll(0.5) ? 0.0f : 0.05f);
        break;
      case 3:
        if (GameObject* go = AnyObject()) engine::DestroyImmediate(go);
        break;
      case 4:
        if (Probe* p = AnyProbe()) Roll(0.5) ? engine::DestroyImmediate(p) : engine::Destroy(p);
        break;
      case 5:
        if (GameObject* go = AnyObject()) go->AddComponent<Probe>();
        break;
      case 6:
        if (GameObject* go = AnyObject()) go->SetActive(!go->activeSelf());
        break;
      case 7:
        if (Probe* p = AnyProbe()) p->SetEnabled(!p->enabled());
        break;
      case 8: {
        GameObject* child = AnyObject();
        GameObject* parent = AnyObject();
        // The two picks are independent and may be the same object, which is then left alone.
        if (child && parent && child != parent)
          child->transform()->SetParent(Roll(0.2) ? nullptr : parent->transform());
        break;
      }
      case 9:
        if (Probe* p = AnyProbe(); p && p->gameObject()->activeInHierarchy()) StartRoutine(p);
        break;
      case 10:
        if (GameObject* go = AnyObject()) StartTween(go);
        break;
      case 11:
        if (Probe* p = AnyProbe()) broadcast.Add(p, [] {
            ++gChaos->eventCalls;
            gChaos->MaybeAct(0.1);
          });
        break;
    }
  }

  void StartRoutine(Probe* p) {
    // One to four waits, all of the kind drawn here, so a routine resumes in the same stage each
    // time.
    const int waits = 1 + Pick(4);
    const int kind = Pick(3);
    p->StartRoutine([waits, kind]() -> engine::Routine {
      for (int i = 0; i < waits; ++i) {
        if (kind == 0) co_await engine::NextFrame{};
        else if (kind == 1) co_await engine::EndOfFrame{};
        else co_await engine::Seconds{0.03};
        // Checked because a routine keeps its own place in the schedule and may resume when no
        // Chaos is set.
        if (gChaos) {
          ++gChaos->routineCalls;
          gChaos->MaybeAct(0.5);
        }
      }
    });
  }

  // Moves the object up by 0.1 over 0.05, 0.1 or 0.15 seconds. Later acts may destroy the object
  // while the tween runs.
  void StartTween(GameObject* go) {
    engine::Tween* tween = engine::DOMove(go->transform(), go->transform()->position() + engine::Vector3(0, 0.1f, 0),
                                          0.05f * static_cast<float>(1 + Pick(3)));
    tween
        ->OnUpdate([] {
          ++gChaos->tweenCalls;
          gChaos->MaybeAct(0.05);
        })
        ->OnComplete([] { gChaos->MaybeAct(0.8); });
  }

  std::mt19937 _random;
  // Refs that read as empty once their object is destroyed, so stale entries may stay until
  // AnyObject or Spawn removes them.
  std::vector<Ref<GameObject>> _objects;
  std::set<int64_t> _running;
  size_t _spawned = 0;
  int _depth = 0;
  bool _quiet = false;
};

void Probe::Note(Call c) { gChaos->Record(this, c); }
// The hooks record first and act last, because the act may destroy this very probe; nothing of the
// probe is used after it.
void Probe::Awake() {
  Note(Call::AWAKE);
  gChaos->MaybeAct(0.1);
}
void Probe::OnEnable() {
  Note(Call::ON_ENABLE);
  gChaos->MaybeAct(0.1);
}
void Probe::Update() {
  Note(Call::UPDATE);
  gChaos->MaybeAct(0.02);
}
void Probe::OnDisable() {
  Note(Call::ON_DISABLE);
  gChaos->MaybeAct(0.1);
}
void Probe::OnDestroy() {
  Note(Call::ON_DESTROY);
  gChaos->MaybeAct(0.2);
}
// Contacts and triggers are counted but not entered in the history, which has no rule for when
// they may come.
void Probe::OnCollisionEnter(const engine::Collision&) {
  ++gChaos->contacts;
  gChaos->MaybeAct(0.5);
}
void Probe::OnTriggerEnter(engine::Collider*) {
  ++gChaos->triggers;
  gChaos->MaybeAct(0.5);
}

class LifecycleStressTest : public engine::testing::EngineTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(LifecycleStressTest, RandomMakingAndDestroyingKeepsEveryProbesLifecycleInOrder) {
  Chaos chaos(GetParam());
  // A floor for contacts and a trigger zone above it.
  GameObject* floor = GameObject::Create("floor");
  // The box is 1 high, so its top lies at 0. Neither the floor nor the zone is in the object list
  // of Chaos, so no act can pick them.
  floor->transform()->SetPosition({0, -0.5f, 0});
  floor->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
  GameObject* zone = GameObject::Create("zone");
  zone->transform()->SetPosition({0, 3.5f, 0});
  auto* zoneBox = zone->AddComponent<engine::BoxCollider>();
  zoneBox->SetSize({10, 3, 10});
  zoneBox->SetIsTrigger(true);

  auto& runtime = engine::Runtime::Get();
  // The snapshot has to be taken before the Input stage's own chaos hook changes anything, hence
  // the order of -100.
  runtime.AddStageHook(FrameStage::Input, "snapshot", [&] { chaos.SnapshotRunning(); }, -100);
  for (FrameStage stage : {FrameStage::Input, FrameStage::FixedUpdate, FrameStage::Physics, FrameStage::Update,
                           FrameStage::Routines, FrameStage::Animation, FrameStage::LateUpdate, FrameStage::Render,
                           FrameStage::EndOfFrame, FrameStage::Destroy})
    runtime.AddStageHook(stage, std::string("chaos ") + engine::FrameStageName(stage), [&] { chaos.MaybeAct(0.3); });
  // Listeners act while the event is being raised, so they may add a listener or destroy the probe
  // behind one that is still to be called.
  runtime.AddStageHook(FrameStage::Render, "broadcast", [&] { chaos.broadcast.Raise(); });

  for (int frame = 0; frame < 400; ++frame) {
    StepFrame(frame % 3 == 0 ? 0.045 : 0.016);  // zero, one or two fixed steps
    const std::vector<FrameStage>& stages = runtime.LastFrameStages();
    // The fixed steps are counted from the stages that really ran, so the check does not rest on
    // its own sum of frame times.
    chaos.CheckFrame(engine::Time::frameCount(),
                     static_cast<int>(std::count(stages.begin(), stages.end(), FrameStage::FixedUpdate)));
    // A broken order tends to repeat from frame to frame, and twenty faults are enough to find it.
    if (chaos.faults.size() > 20) break;
  }
  chaos.DestroyEverything();
  // One more frame, with the acts switched off, lets destruction that was put off take place
  // before the histories are judged.
  StepFrame();

  EXPECT_GT(chaos.spawned(), 50u);
  // The schedule reached every kind of site.
  EXPECT_GT(chaos.contacts, 0);
  EXPECT_GT(chaos.triggers, 0);
  EXPECT_GT(chaos.tweenCalls, 0);
  EXPECT_GT(chaos.routineCalls, 0);
  EXPECT_GT(chaos.eventCalls, 0);
  size_t awoken = 0;
  for (const auto& [id, h] : chaos.histories) {
    // Without an Awake no OnDestroy is due.
    if (!h.awake) continue;
    ++awoken;
    if (!h.destroyed) chaos.faults.push_back("probe " + std::to_string(id) + ": awake but never got OnDestroy");
  }
  EXPECT_GT(awoken, 50u);
  for (const std::string& f : chaos.faults) ADD_FAILURE() << f;
  EXPECT_EQ(log().Count(engine::LogType::Exception), 0u);
}

// Fixed seeds, so each run of the tests replays the same four schedules.
INSTANTIATE_TEST_SUITE_P(Seeds, LifecycleStressTest, ::testing::Values(1u, 2u, 3u, 20261227u));

}  // namespace
