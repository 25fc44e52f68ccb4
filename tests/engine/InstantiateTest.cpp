/*
 * Copies object trees, single components and data assets and compares each copy with its source.
 * References are the hard part: one that points inside the copied tree must lead to the matching
 * part of the copy, while one that points outside must stay as it was. Templates written as JSON
 * are copied through Resources or by a scene that places them, and the event list of CtProbe shows
 * when a copy wakes and what its fields held by then.
 */
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "ContentTestSupport.h"
#include "engine/content/Instantiate.h"
#include "engine/content/Resources.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"

namespace content_test {
namespace {

using engine::GameObject;
using engine::Instantiate;
using engine::Resources;
using engine::Transform;
using engine::Vector3;

// Positions that passed through parent transforms carry rounding errors, so they are compared by
// distance, not for equality.
bool Near(const Vector3& a, const Vector3& b) { return glm::length(a - b) < 1e-4f; }

class InstantiateTest : public ContentTest {};

// The tree is Forklift with a CtEverything and its child Fork with a CtProbe; Outside and the
// asset lie beyond it. Each kind of reference is set up once on the original and then looked up in
// the copy by pointer, because a link back to the original would still show the right values.
TEST_F(InstantiateTest, CopiesAreDeepWithInternalReferencesRemappedAndExternalOnesKept) {
  GameObject* outside = GameObject::Create("Outside");
  auto* asset = engine::ScriptableObject::CreateInstance<CtAsset>();

  GameObject* original = GameObject::Create("Forklift");
  original->SetTag("Player");
  original->SetLayer(3);
  GameObject* fork = GameObject::Create("Fork");
  fork->transform()->SetParent(original->transform(), false);
  fork->transform()->SetLocalPosition({0, 1, 2});
  auto* probe = fork->AddComponent<CtProbe>();
  probe->_value = 5;
  auto* e = original->AddComponent<CtEverything>();
  e->_int32 = 42;
  // This reference to fork sits in a struct inside a vector, so the remapping has to reach into
  // nested values and not just the direct fields.
  e->_objectives = {CtObjective{CtColour::RED, 2, {1, 2}, engine::Ref<GameObject>(fork)}};
  e->_other = fork;             // internal
  e->_probe = probe;            // internal component
  e->_anchor = fork->transform();
  // One list holds an internal and an external reference, so the choice between remapping and
  // keeping is made per element.
  e->_targets = {engine::Ref<GameObject>(original), engine::Ref<GameObject>(outside)};
  e->_asset = asset;            // external asset
  e->SetSpeed(7);
  e->SetEnabled(false);
  // A component that refers to itself must come out referring to its own copy.
  probe->_peer = probe;

  GameObject* copy = Instantiate(original);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, original);
  // Only the root of the copy gets the suffix; the child below is still called Fork.
  EXPECT_EQ(copy->GetName(), "Forklift(Clone)");
  EXPECT_EQ(copy->tag(), "Player");
  EXPECT_EQ(copy->layer(), 3);
  ASSERT_EQ(copy->transform()->childCount(), 1);
  GameObject* copyFork = copy->transform()->GetChild(0)->gameObject();
  EXPECT_EQ(copyFork->GetName(), "Fork");
  EXPECT_EQ(copyFork->transform()->localPosition(), (Vector3{0, 1, 2}));
  auto* copyProbe = copyFork->GetComponent<CtProbe>();
  auto* c = copy->GetComponent<CtEverything>();
  ASSERT_NE(copyProbe, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->_int32, 42);
  EXPECT_EQ(c->GetSpeed(), 7.0f);
  EXPECT_FALSE(c->enabled());
  EXPECT_EQ(copyProbe->_value, 5);
  EXPECT_EQ(c->_other.Get(), copyFork);
  EXPECT_EQ(c->_probe.Get(), copyProbe);
  EXPECT_EQ(c->_anchor.Get(), copyFork->transform());
  EXPECT_EQ(copyProbe->_peer.Get(), copyProbe);
  ASSERT_EQ(c->_objectives.size(), 1u);
  EXPECT_EQ(c->_objectives[0]._marker.Get(), copyFork);
  EXPECT_EQ(c->_objectives[0]._slots, (std::vector<int32_t>{1, 2}));
  ASSERT_EQ(c->_targets.size(), 2u);
  EXPECT_EQ(c->_targets[0].Get(), copy);
  EXPECT_EQ(c->_targets[1].Get(), outside);
  EXPECT_EQ(c->_asset.Get(), asset);
  // The original is untouched.
  EXPECT_EQ(e->_other.Get(), fork);
  // A remapping that wrote into the source would have turned this towards the copy.
  EXPECT_EQ(probe->_peer.Get(), probe);
}

TEST_F(InstantiateTest, AwakeRunsInsideTheCallWithTheCopiedFieldsWhenActive) {
  // The ref of 1 names the component with id 1 in the same template, so the outer probe is its own
  // peer. The root has no name here and takes Crate from the file name.
  Write("templates/Crate.template.json",
        R"({"components": [{"type": "CtProbe", "id": 1, "fields": {"_value": 6, "_peer": {"ref": 1}}}],
            "children": [{"name": "Inner", "active": false, "components": [{"type": "CtProbe", "fields": {"_value": 7}}]}]})");
  GameObject* crate = Resources::Load<GameObject>("Crate");
  ASSERT_NE(crate, nullptr);
  GameObject* copy = Instantiate(crate);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_EQ(copy->scene(), engine::SceneManager::GetActiveScene());
  // The recorded values prove the order: an Awake before the fields were filled in would not show
  // 6 or the cloned peer. The exact match also shows that loading the template woke nothing and
  // that the inactive child stayed silent.
  EXPECT_EQ(CtProbe::Events(), (std::vector<std::string>{"awake Crate(Clone) value=6 peer=Crate(Clone):6",
                                                         "enable Crate(Clone)"}));
  // The inactive child waits for its activation.
  CtProbe::Events().clear();
  copy->transform()->Find("Inner")->gameObject()->SetActive(true);
  EXPECT_EQ(CtProbe::Events(), (std::vector<std::string>{"awake Inner value=7 peer=none", "enable Inner"}));

  // A copy of an inactive original is born inactive and asleep.
  CtProbe::Events().clear();
  // The template is switched off just for the call, since a copy takes the active flag its source
  // has at that moment. Switching it back on must not wake it, which the empty event list checks
  // together with the sleeping copy.
  crate->SetActive(false);
  GameObject* sleeping = Instantiate(crate);
  crate->SetActive(true);
  EXPECT_FALSE(sleeping->activeSelf());
  EXPECT_TRUE(CtProbe::Events().empty());
  EXPECT_FALSE(crate->activeInHierarchy());  // the template itself never wakes
}

// The original sits at local (1, 0, 0) under a holder at (0, 5, 0), so its world position is (1,
// 5, 0). The parent at (10, 0, 0) makes local and world placement give different results.
TEST_F(InstantiateTest, CopiesArePlacedInTheWorldOrUnderTheParent) {
  GameObject* parent = GameObject::Create("Parent");
  parent->transform()->SetPosition({10, 0, 0});
  GameObject* original = GameObject::Create("Original");
  GameObject* holder = GameObject::Create("Holder");
  holder->transform()->SetPosition({0, 5, 0});
  original->transform()->SetParent(holder->transform(), false);
  original->transform()->SetLocalPosition({1, 0, 0});

  GameObject* free = Instantiate(original);
  EXPECT_EQ(free->transform()->parent(), nullptr);
  EXPECT_TRUE(Near(free->transform()->position(), {1, 5, 0}));

  // With a parent alone the local position is kept, which puts this copy at (11, 0, 0) in the
  // world.
  GameObject* local = Instantiate(original, parent->transform());
  EXPECT_EQ(local->transform()->parent(), parent->transform());
  EXPECT_TRUE(Near(local->transform()->localPosition(), {1, 0, 0}));

  // The true keeps the world position instead, so the local one becomes (-9, 5, 0).
  GameObject* world = Instantiate(original, parent->transform(), true);
  EXPECT_TRUE(Near(world->transform()->position(), {1, 5, 0}));

  // An explicit position and rotation are world values even with a parent; read as local, they
  // would put the copy at (10, 0, 3). The quarter turn about y brings forward to +x.
  GameObject* placed = Instantiate(original, Vector3{0, 0, 3}, engine::EulerDegrees({0, 90, 0}), parent->transform());
  EXPECT_EQ(placed->transform()->parent(), parent->transform());
  EXPECT_TRUE(Near(placed->transform()->position(), {0, 0, 3}));
  EXPECT_TRUE(Near(placed->transform()->forward(), {1, 0, 0}));
}

TEST_F(InstantiateTest, ComponentsAndDataAssetsCopyToo) {
  GameObject* original = GameObject::Create("Original");
  auto* probe = original->AddComponent<CtProbe>();
  probe->_value = 9;
  // Copying a component copies the object it sits on, and the call returns the matching component
  // of the new object.
  CtProbe* copyProbe = Instantiate(probe);
  ASSERT_NE(copyProbe, nullptr);
  EXPECT_NE(copyProbe, probe);
  EXPECT_EQ(copyProbe->gameObject()->GetName(), "Original(Clone)");
  EXPECT_EQ(copyProbe->_value, 9);

  auto* asset = engine::ScriptableObject::CreateInstance<CtAsset>();
  asset->SetName("Rating");
  asset->_threshold = 3;
  asset->_names = {"x"};
  CtAsset* copy = Instantiate(asset);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, asset);
  EXPECT_EQ(copy->GetName(), "Rating(Clone)");
  EXPECT_EQ(copy->_threshold, 3.0f);
  EXPECT_EQ(copy->_names, (std::vector<std::string>{"x"}));
  // The copied asset has had its own Awake, once.
  EXPECT_EQ(copy->awakeCount, 1);
}

TEST_F(InstantiateTest, NothingToCopyOrAnUnregisteredComponentIsReported) {
  // The cast names the type to copy, which a bare nullptr would not.
  EXPECT_EQ(Instantiate(static_cast<GameObject*>(nullptr)), nullptr);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[Instantiate]"));
  log().Clear();

  GameObject* original = GameObject::Create("Mixed");
  original->AddComponent<CtUnregistered>();
  original->AddComponent<CtProbe>();
  // A component that cannot be copied is skipped with an error and does not fail the call: the
  // probe beside it still arrives.
  GameObject* copy = Instantiate(original);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "left out of the copy"));
  EXPECT_EQ(copy->GetComponents<CtProbe>().size(), 1u);
}

// Engine components keep their settings behind properties; a copy of a
// template must carry them, or every templated collider comes out as a
// solid unit box.
TEST_F(InstantiateTest, TemplateCopiesKeepEngineComponentSettings) {
  // The values differ from those of a solid unit box, so settings left at their defaults cannot
  // pass.
  Write("templates/Crate.template.json", R"({"name": "Crate", "components": [
    {"type": "Rigidbody", "fields": {"mass": 3, "isKinematic": true, "constraints": "FREEZE_ROTATION"}},
    {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 1, 2], "center": [0, 0.5, 0]}}]})");
  // A scene that places a template names the copy itself: it is found as Placed, not as
  // Crate(Clone).
  engine::Scene* scene = LoadObjects(R"([{"name": "Placed", "template": "Crate"}])");
  GameObject* copy = Root(scene, "Placed");
  ASSERT_NE(copy, nullptr);
  auto* box = copy->GetComponent<engine::BoxCollider>();
  auto* body = copy->GetComponent<engine::Rigidbody>();
  ASSERT_NE(box, nullptr);
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(box->isTrigger());
  EXPECT_TRUE(Near(box->size(), {4, 1, 2}));
  EXPECT_TRUE(Near(box->center(), {0, 0.5f, 0}));
  EXPECT_FLOAT_EQ(body->mass(), 3.0f);
  EXPECT_TRUE(body->isKinematic());
  EXPECT_EQ(body->constraints(), engine::ERigidbodyConstraints::FREEZE_ROTATION);
  EXPECT_EQ(ErrorCount(), 0u);
}

}  // namespace
}  // namespace content_test
