/*
 * Writes small JSON scenes, templates and assets into a content folder made for each test, loads
 * them through SceneManager and checks the objects that result. Many tests use LoadObjects, which
 * writes a one-scene build, initialises the content system and loads the scene, so files a scene
 * refers to must be written before that call. Tests that need two scenes call WriteScenes and then
 * load by name or build index. CtProbe keeps one static event list, cleared in SetUp, from which
 * the lifecycle tests read the order of awake and enable and the field values seen at that moment.
 */
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "ContentTestSupport.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace content_test {
namespace {

using engine::GameObject;
using engine::LoadSceneMode;
using engine::Ref;
using engine::Scene;
using engine::SceneManager;

// A quaternion and its negation describe the same rotation, so the dot product may be near 1 or
// near -1, and the absolute value accepts both. For unit quaternions the dot is the cosine of half
// the angle between them, so 0.99999 allows a difference of about half a degree.
bool Near(const engine::Quaternion& a, const engine::Quaternion& b) {
  return std::abs(glm::dot(a, b)) > 0.99999f;
}

class ContentSceneTest : public ContentTest {};

TEST_F(ContentSceneTest, EveryFieldKindIsSetFromTheSceneFile) {
  // These three files must exist before LoadObjects initialises the content and builds the scene.
  // The scene refers to them by bare name ("Rating", "Crate", "Notes"), without folder or
  // extension.
  Write("assets/Rating.asset.json", R"({"type": "CtAsset", "fields": {"_threshold": 0.75}})");
  Write("templates/Crate.template.json", R"({"components": [{"type": "CtProbe"}]})");
  Write("text/Notes.txt", "line one\nline two\n");
  // The integers are picked to expose a detour through double: 9007199254740993 is 2^53 + 1, which
  // a double would round, and 18446744073709551615 is the largest uint64, too big for a signed
  // parse. Refs 3 and 4 point at the second array entry, so a reference has to resolve even when
  // its target appears later in the file.
  Scene* scene = LoadObjects(R"([
    {"id": 1, "name": "Holder", "components": [{"type": "CtEverything", "id": 2, "fields": {
      "_flag": true, "_int32": -7, "_int64": 9007199254740993, "_uint64": 18446744073709551615,
      "_float": 0.5, "_double": 0.1, "_text": "h\u00e9llo \"q\"", "_colour": "GREEN",
      "_v2": [1, 2], "_v3": {"x": 1, "y": 2, "z": 3}, "_v4": [1, 2, 3, 4],
      "_rotation": [0, 90, 0], "_tint": [0.5, 0.25, 1],
      "_objective": {"_colour": "RED", "_count": 3, "_slots": [4, 5], "_marker": {"ref": 1}},
      "_objectives": [{"_count": 1}, {"_colour": 5, "_count": 2}],
      "_weights": [0.5, 1.5],
      "_other": {"ref": 3}, "_probe": {"ref": 4}, "_anchor": {"ref": 3},
      "_asset": "Rating", "_template": {"template": "Crate"}, "_note": "Notes",
      "_targets": [{"ref": 1}, null, {"ref": 3}],
      "_pSpeed": 2.5
    }}]},
    {"id": 3, "name": "Other", "components": [{"type": "CtProbe", "id": 4, "fields": {"_value": 9}}]}
  ])");
  EXPECT_EQ(ErrorCount(), 0u);
  GameObject* holder = Root(scene, "Holder");
  GameObject* other = Root(scene, "Other");
  ASSERT_NE(holder, nullptr);
  ASSERT_NE(other, nullptr);
  auto* e = holder->GetComponent<CtEverything>();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->_flag);
  EXPECT_EQ(e->_int32, -7);
  EXPECT_EQ(e->_int64, 9007199254740993);
  EXPECT_EQ(e->_uint64, 18446744073709551615u);
  EXPECT_EQ(e->_float, 0.5f);
  EXPECT_EQ(e->_double, 0.1);
  EXPECT_EQ(e->_text, "h\xc3\xa9llo \"q\"");
  EXPECT_EQ(e->_colour, CtColour::GREEN);
  EXPECT_EQ(e->_v2, (engine::Vector2{1, 2}));
  EXPECT_EQ(e->_v3, (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(e->_v4, (engine::Vector4{1, 2, 3, 4}));
  // Three numbers are read as Euler angles in degrees. Four numbers are read as quaternion
  // components, as the next test shows.
  EXPECT_TRUE(Near(e->_rotation, engine::EulerDegrees({0, 90, 0})));
  // The file gives three components for the tint, and alpha then comes out as 1.
  EXPECT_EQ(e->_tint, (engine::Color{0.5f, 0.25f, 1, 1}));
  EXPECT_EQ(e->_objective._colour, CtColour::RED);
  EXPECT_EQ(e->_objective._count, 3);
  EXPECT_EQ(e->_objective._slots, (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(e->_objective._marker.Get(), holder);
  ASSERT_EQ(e->_objectives.size(), 2u);
  EXPECT_EQ(e->_objectives[0]._count, 1);
  // The first list entry leaves out its colour, so the struct's default BLUE stays. The second
  // gives the number 5, which is matched by enum value and not by position, hence GREEN.
  EXPECT_EQ(e->_objectives[0]._colour, CtColour::BLUE);
  EXPECT_EQ(e->_objectives[1]._colour, CtColour::GREEN);
  EXPECT_EQ(e->_weights, (engine::Array<float>{0.5f, 1.5f}));
  EXPECT_EQ(e->_other.Get(), other);
  // Ref 4 is the id of the component itself, while the anchor below uses the id of the object that
  // owns one.
  EXPECT_EQ(e->_probe.Get(), other->GetComponent<CtProbe>());
  EXPECT_EQ(e->_anchor.Get(), other->transform());  // an object id fits a component reference
  ASSERT_TRUE(e->_asset);
  EXPECT_EQ(e->_asset->_threshold, 0.75f);
  ASSERT_TRUE(e->_template);
  EXPECT_NE(e->_template->GetComponent<CtProbe>(), nullptr);
  ASSERT_TRUE(e->_note);
  EXPECT_EQ(e->_note->text(), "line one\nline two\n");
  ASSERT_EQ(e->_targets.size(), 3u);
  EXPECT_EQ(e->_targets[0].Get(), holder);
  // A null entry keeps its place as an empty reference; dropping it would shift the third target
  // to index 1.
  EXPECT_FALSE(e->_targets[1]);
  EXPECT_EQ(e->_targets[2].Get(), other);
  EXPECT_EQ(e->GetSpeed(), 2.5f);
  // The count shows that the loader went through SetSpeed, exactly once, and did not write the
  // private member directly.
  EXPECT_EQ(e->speedSets, 1);
}

TEST_F(ContentSceneTest, ObjectEntriesSetNameTagLayerActiveTransformAndChildren) {
  // The rotation has four components in x, y, z, w order and is already of unit length: 0.36 +
  // 0.64 = 1.
  Scene* scene = LoadObjects(R"([
    {"name": "Root", "tag": "Player", "layer": 8,
     "transform": {"position": [1, 2, 3], "rotation": [0, 0, 0.6, 0.8], "scale": [2, 2, 2]},
     "children": [
       {"name": "Arm", "transform": {"position": [0, 1, 0]},
        "children": [{"name": "Hand", "active": false}]},
       {"name": "Leg"}
     ]},
    {"name": "Hidden", "active": false}
  ])");
  EXPECT_EQ(ErrorCount(), 0u);
  // Five objects are described, but children do not count as roots, which leaves Root and Hidden.
  ASSERT_EQ(scene->rootCount(), 2);
  GameObject* root = Root(scene, "Root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->tag(), "Player");
  EXPECT_EQ(root->layer(), 8);
  EXPECT_TRUE(root->activeInHierarchy());
  EXPECT_EQ(root->transform()->localPosition(), (engine::Vector3{1, 2, 3}));
  EXPECT_TRUE(Near(root->transform()->localRotation(), engine::MakeQuaternion(0, 0, 0.6f, 0.8f)));
  EXPECT_EQ(root->transform()->localScale(), (engine::Vector3{2, 2, 2}));
  ASSERT_EQ(root->transform()->childCount(), 2);
  EXPECT_EQ(root->transform()->GetChild(0)->gameObject()->GetName(), "Arm");
  EXPECT_EQ(root->transform()->GetChild(1)->gameObject()->GetName(), "Leg");
  // Find takes a slash-separated path from this transform and reaches Hand although it is
  // inactive.
  engine::Transform* hand = root->transform()->Find("Arm/Hand");
  ASSERT_NE(hand, nullptr);
  EXPECT_FALSE(hand->gameObject()->activeSelf());
  EXPECT_EQ(hand->gameObject()->scene(), scene);
  EXPECT_EQ(root->transform()->Find("Arm")->localPosition(), (engine::Vector3{0, 1, 0}));
  // An inactive root is still built and listed among the scene's roots.
  GameObject* hidden = Root(scene, "Hidden");
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(hidden->activeSelf());
}

TEST_F(ContentSceneTest, AllFieldsAndReferencesAreSetBeforeAnyAwake) {
  // A and B refer to each other, so whichever wakes first sees the other before its Awake. The
  // text "peer=B:2" can only appear if B's fields were filled in before A woke; building and
  // waking one object at a time would give a missing peer or the value 0.
  Scene* scene = LoadObjects(R"([
    {"name": "A", "components": [{"type": "CtProbe", "id": 1, "fields": {"_value": 1, "_peer": {"ref": 2}}}]},
    {"name": "B", "components": [{"type": "CtProbe", "id": 2, "fields": {"_value": 2, "_peer": {"ref": 1}}}]},
    {"name": "Sleeper", "active": false, "components": [{"type": "CtProbe", "fields": {"_value": 3}}]},
    {"name": "Parent", "children": [
      {"name": "Child", "active": false, "components": [{"type": "CtProbe", "fields": {"_value": 4}}]}]},
    {"name": "Off", "components": [{"type": "CtProbe", "enabled": false, "fields": {"_value": 5}}]}
  ])");
  EXPECT_EQ(ErrorCount(), 0u);
  // Each probe is enabled straight after its own Awake, not after all of them have woken. Sleeper
  // and Child are inactive and log nothing. Off is a disabled component on an active object, so it
  // wakes but gets no enable event.
  EXPECT_EQ(CtProbe::Events(), (std::vector<std::string>{
                                   "awake A value=1 peer=B:2",
                                   "enable A",
                                   "awake B value=2 peer=A:1",
                                   "enable B",
                                   "awake Off value=5 peer=none",
                               }));
  EXPECT_FALSE(Root(scene, "Off")->GetComponent<CtProbe>()->enabled());

  // Inactive objects wake when first activated.
  CtProbe::Events().clear();
  Root(scene, "Sleeper")->SetActive(true);
  // Child is inactive in its own right beneath an active parent, so setting its own flag is enough
  // to wake it.
  Root(scene, "Parent")->transform()->GetChild(0)->gameObject()->SetActive(true);
  EXPECT_EQ(CtProbe::Events(), (std::vector<std::string>{"awake Sleeper value=3 peer=none", "enable Sleeper",
                                                         "awake Child value=4 peer=none", "enable Child"}));
  CtProbe::Events().clear();
  StepFrame();
  // Five probes have woken by now, but Off is still disabled and therefore logs no start.
  EXPECT_EQ(CtProbe::Events().size(), 4u);  // Start of A, B, Sleeper and Child
}

TEST_F(ContentSceneTest, SingleLoadsReplaceAdditiveLoadsAddAndBothRaiseSceneLoaded) {
  // The order of this list is the build order: First has index 0 and Second index 1, which the
  // additive load below relies on.
  WriteScenes({{"First", R"({"objects": [{"name": "One"}]})"}, {"Second", R"({"objects": [{"name": "Two"}]})"}});
  std::vector<std::string> loaded;
  // The root count is taken inside the handler, so it tells how much of the scene existed when the
  // event was raised.
  SceneManager::sceneLoaded().Add([&](Scene* scene, LoadSceneMode mode) {
    loaded.push_back(scene->name() + (mode == LoadSceneMode::Single ? " single" : " additive") + " roots=" +
                     std::to_string(scene->rootCount()));
  });

  Scene* first = SceneManager::LoadScene("First");
  // Ref turns false once its object is destroyed, so it can be tested after the single load, where
  // a raw pointer would dangle.
  Ref<GameObject> one(Root(first, "One"));
  Scene* second = SceneManager::LoadScene(1, LoadSceneMode::Additive);
  Ref<GameObject> two(Root(second, "Two"));
  EXPECT_TRUE(one);
  EXPECT_TRUE(two);
  // An additive load leaves the earlier scene active.
  EXPECT_EQ(SceneManager::GetActiveScene(), first);
  EXPECT_EQ(SceneManager::sceneCount(), 2);

  // A copy of Second is already open from the additive load. The single load discards that copy
  // together with First and builds a new one, so both references go false and one scene remains.
  SceneManager::LoadScene("Second");
  EXPECT_FALSE(one);
  EXPECT_FALSE(two);
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_EQ(SceneManager::GetActiveScene()->rootCount(), 1);
  // The objects are built (and awake) when the event runs.
  EXPECT_EQ(loaded, (std::vector<std::string>{"First single roots=1", "Second additive roots=1", "Second single roots=1"}));
  EXPECT_EQ(ErrorCount(), 0u);
}

TEST_F(ContentSceneTest, ObjectsKeptAcrossLoadsSurviveSingleLoads) {
  // The keep flag makes CtProbe call DontDestroyOnLoad from its Awake, so Keeper is marked by the
  // time LoadScene returns.
  WriteScenes({{"First", R"({"objects": [
                   {"name": "Keeper", "components": [{"type": "CtProbe", "fields": {"_keep": true}}]},
                   {"name": "Local"}]})"},
               {"Second", R"({"objects": [{"name": "Two"}]})"}});
  Scene* first = SceneManager::LoadScene("First");
  Ref<GameObject> local(Root(first, "Local"));
  GameObject* keeper = GameObject::Find("Keeper");
  ASSERT_NE(keeper, nullptr);
  EXPECT_TRUE(keeper->IsKeptAcrossLoads());
  SceneManager::LoadScene("Second");
  EXPECT_FALSE(local);
  // Comparing pointers proves that the same object survived, not a rebuilt one of the same name.
  // The lookup is by name across scenes because the pointer to the first scene must not be used
  // after a single load.
  EXPECT_EQ(GameObject::Find("Keeper"), keeper);
  EXPECT_NE(GameObject::Find("Two"), nullptr);
}

// Loads a scene from a routine and notes the frame it resumed in.
class CtLoader : public engine::Behaviour {
 public:
  // Frame 0 doubles as "never resumed", since the test expects the routine to resume in frame 1.
  uint64_t resumedFrame = 0;
  bool foundObject = false;
  // The name is taken by value so that the coroutine frame owns its copy; a reference to the
  // caller's temporary string would dangle once the routine is suspended.
  engine::Routine LoadAndWait(std::string name) {
    auto operation = SceneManager::LoadSceneAsync(name, LoadSceneMode::Additive);
    co_await operation;
    resumedFrame = engine::Time::frameCount();
    foundObject = GameObject::Find("Two") != nullptr;
  }
};

TEST_F(ContentSceneTest, AsyncLoadCompletesInTheNextFrameAndCanBeAwaited) {
  WriteScenes({{"First", R"({"objects": [{"name": "Loader"}]})"}, {"Second", R"({"objects": [{"name": "Two"}]})"}});
  Scene* first = SceneManager::LoadScene("First");
  auto* loader = Root(first, "Loader")->AddComponent<CtLoader>();
  loader->StartRoutine(loader->LoadAndWait("Second"));
  // Starting the routine only requests the load. Nothing of Second exists until a frame is
  // stepped.
  EXPECT_EQ(GameObject::Find("Two"), nullptr);
  StepFrame();
  // The first stepped frame both finishes the load and resumes the routine, which already finds
  // the new object.
  EXPECT_EQ(loader->resumedFrame, 1u);
  EXPECT_TRUE(loader->foundObject);
  EXPECT_EQ(SceneManager::sceneCount(), 2);
}

TEST_F(ContentSceneTest, TemplateInstancesTakeTheEntrysOverrides) {
  // Ids 10 and 11 are local to the template. The probe refers to itself through id 11, so each
  // instance must have that reference mapped to its own copy.
  Write("templates/Crate.template.json", R"({
    "id": 10, "tag": "Crate",
    "transform": {"position": [0, 5, 0]},
    "components": [{"type": "CtProbe", "id": 11, "fields": {"_value": 3, "_peer": {"ref": 11}}}],
    "children": [{"name": "Lid"}]})");
  // The first entry overrides name, position and probe value and adds a component. The second
  // overrides nothing and, as the template states no name either, is called Crate.
  Scene* scene = LoadObjects(R"([
    {"name": "CrateA", "template": "Crate", "transform": {"position": [1, 0, 0]},
     "components": [{"type": "CtProbe", "fields": {"_value": 8}}, {"type": "CtEverything"}]},
    {"template": "Crate"}
  ])");
  EXPECT_EQ(ErrorCount(), 0u);
  GameObject* a = Root(scene, "CrateA");
  GameObject* b = Root(scene, "Crate");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->tag(), "Crate");
  EXPECT_EQ(a->transform()->localPosition(), (engine::Vector3{1, 0, 0}));
  EXPECT_EQ(b->transform()->localPosition(), (engine::Vector3{0, 5, 0}));
  // The entry's CtProbe is merged into the one from the template, so there is still one. The
  // template has no CtEverything, so that one is added.
  ASSERT_EQ(a->GetComponents<CtProbe>().size(), 1u);
  EXPECT_NE(a->GetComponent<CtEverything>(), nullptr);
  EXPECT_EQ(a->GetComponent<CtProbe>()->_value, 8);
  EXPECT_EQ(a->GetComponent<CtProbe>()->_peer.Get(), a->GetComponent<CtProbe>());
  EXPECT_EQ(b->GetComponent<CtProbe>()->_value, 3);
  EXPECT_NE(a->transform()->Find("Lid"), nullptr);
  // The value 8 in the awake line shows that overrides are applied before Awake, and "CrateA:8"
  // that the self-reference stays within the instance.
  EXPECT_EQ(CtProbe::Events(), (std::vector<std::string>{"awake CrateA value=8 peer=CrateA:8", "enable CrateA",
                                                         "awake Crate value=3 peer=Crate:3", "enable Crate"}));
}

// The Boot scene holds the framework's start-up components, whose types the
// engine alone does not know; that it loads without errors is checked where
// every layer is linked (tests/gameplay/BootSceneTest.cpp).
TEST_F(ContentSceneTest, TheShippedBuildStartsWithTheBootScene) {
  // SetUp pointed the content path at this test's own empty folder. It has to be reset before
  // Initialise reads the build list.
  engine::Paths::SetContentPath({});
  engine::Content::Initialise();
  // The assertion must stop the test on an empty list, because front() on an empty vector is
  // undefined.
  ASSERT_FALSE(SceneManager::BuildScenes().empty());
  EXPECT_EQ(SceneManager::BuildScenes().front(), "Boot");
  EXPECT_EQ(ErrorCount(), 0u);
}

}  // namespace
}  // namespace content_test
