/*
 * Drives the singleton bases inside the engine fixture: component singletons through Controller
 * and Packaged, asset singletons through GameSettings and Tuning, then the pointer holders Facades
 * and VeltoEngine::Singleton. The Controller tests set the static Settings, create objects, and
 * compare the lines that the hooks wrote to the shared Journal. Journal, Broadcast and Settings
 * are static and outlive a test, so SetUp puts them back to a known state. Controller labels come
 * from a counter that keeps rising between tests, so expected lines are built from label and not
 * from fixed names.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SingletonTestTypes.h"
#include "engine/content/Content.h"
#include "engine/content/Resources.h"
#include "engine/content/ScriptableObject.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Paths.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/EngineTest.h"
#include "foundation/singletons/Facades.h"
#include "foundation/singletons/Singleton.h"
#include "foundation/singletons/VeltoScriptableObjectReference.h"

namespace singleton_test {
namespace {

using engine::GameObject;
using engine::LogType;

class SingletonTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Journal().clear();
    // A handler left by an earlier test would add its own "heard" lines to this test's Journal.
    Broadcast().Clear();
    Settings::keepAcrossLoads = true;
    Settings::autoInitialise = true;
    Settings::allowBeingDestroyed = false;
    Settings::keepNewcomer = false;
    _content = dataFolder() / "content";
    // Write opens files with std::ofstream, which does not create missing folders, so they must
    // exist before any test writes content.
    for (const char* folder : {"scenes", "templates", "assets", "text"})
      std::filesystem::create_directories(_content / folder);
    engine::Paths::SetContentPath(_content.string());
  }
  void TearDown() override {
    EngineTest::TearDown();
    // Handlers are bound to Controller pointers, so none may stay in the static event once the
    // test's objects are gone.
    Broadcast().Clear();
  }

  // The path is relative to the content folder. The temporary stream closes at the end of the
  // statement, so the file is complete before the next line loads it. A failed write is not
  // reported here; it shows up as a failed load.
  void Write(const std::string& relative, const std::string& text) {
    std::ofstream(_content / relative, std::ios::binary) << text;
  }

  // A new object holding a Controller, in the given scene.
  static Controller* Place(const std::string& name, engine::Scene* scene = nullptr) {
    // On an active object the creation step runs inside AddComponent, so the Journal lines are
    // already there on return. A refused duplicate is still returned as a usable pointer, because
    // it is destroyed only at the end of the frame.
    return GameObject::Create(name, scene)->AddComponent<Controller>();
  }

  bool Journaled(const std::string& entry) const {
    return std::find(Journal().begin(), Journal().end(), entry) != Journal().end();
  }

  std::filesystem::path _content;
};

TEST_F(SingletonTest, FirstInstanceIsRegisteredKeptAndInitialisedAtCreation) {
  engine::Scene* level = engine::SceneManager::CreateScene("Level");
  Controller* first = Place("First", level);
  EXPECT_TRUE(Controller::_pExists());
  EXPECT_TRUE(Controller::_pIsInitialised());
  EXPECT_EQ(Controller::_pInstance(), first);
  EXPECT_TRUE(first->gameObject()->IsKeptAcrossLoads());
  // Comparing the whole vector fixes the order, initialise before awake, and also proves that no
  // hook ran twice.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"initialise " + first->label, "awake " + first->label}));
  // Inside OnInitialise the instance is already the registered one.
  EXPECT_EQ(first->instanceSeenWhileInitialising, first);
}

// A second Controller meets a registered one while keepNewcomer is false, so the conflict hook
// refuses it. The test follows it through creation, a broadcast, a frame step and its destruction.
TEST_F(SingletonTest, RefusedDuplicateDoesNothingAfterItIsRefused) {
  Controller* first = Place("First");
  Journal().clear();
  Controller* second = Place("Second", engine::SceneManager::CreateScene("Later"));
  ASSERT_NE(second, nullptr);
  // Taken before the frame step: the Ref turns false when its object is destroyed, while the raw
  // pointer could not be tested afterwards.
  engine::Ref<Controller> secondRef(second);
  EXPECT_TRUE(second->IsRefusedInstance());
  EXPECT_FALSE(second->enabled());
  EXPECT_TRUE(second->gameObject()->IsKeptAcrossLoads());  // marked before the refusal, as the base does
  // No creation work of its own: it never subscribed, so the broadcast
  // reaches the registered instance alone.
  Broadcast().Raise();
  // The registered instance is asked, with the newcomer as argument, so its label stands first, as
  // in "conflict controller1 vs controller2".
  EXPECT_EQ(Journal(), (std::vector<std::string>{"conflict " + first->label + " vs " + second->label,
                                                 "heard " + first->label}));
  Journal().clear();
  StepFrame();
  EXPECT_FALSE(secondRef);  // destroyed at the end of the frame
  // The exact match also shows that the refused instance wrote no "destroy" line when it went.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"update " + first->label}));  // the refused one never updated
  EXPECT_EQ(Controller::_pInstance(), first);
  // Raised again after the duplicate's destruction, to show that it did not take the registered
  // instance's subscription with it.
  Broadcast().Raise();
  EXPECT_EQ(Journal().back(), "heard " + first->label);
}

TEST_F(SingletonTest, ConflictHookThatKeepsTheNewcomerLeavesItUnregistered) {
  Controller* first = Place("First");
  // Set after the first instance exists, because the hook reads this flag at the moment of the
  // conflict instead of copying it at construction.
  Settings::keepNewcomer = true;
  Controller* second = Place("Second");
  StepFrame();
  // A refused duplicate would be gone after the frame step above, so being present here means the
  // newcomer was really kept.
  ASSERT_TRUE(engine::IsPresent(second));
  EXPECT_FALSE(second->IsRegisteredInstance());
  EXPECT_FALSE(second->IsRefusedInstance());
  EXPECT_EQ(Controller::_pInstance(), first);
  EXPECT_TRUE(Journaled("update " + second->label));
  EXPECT_FALSE(Journaled("awake " + second->label));  // the registered instance's work only
}

// Reading _pInstance with no Controller around makes a new object, named after the qualified type.
// Later reads return the same one, and it is initialised once however often it is read.
TEST_F(SingletonTest, InstanceIsCreatedWhenNoneExists) {
  Controller* made = Controller::_pInstance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->gameObject()->GetName(), "singleton_test::Controller");
  EXPECT_TRUE(made->gameObject()->IsKeptAcrossLoads());
  EXPECT_TRUE(Controller::_pIsInitialised());
  EXPECT_EQ(Controller::_pInstance(), made);
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "initialise " + made->label), 1);
}

TEST_F(SingletonTest, InstanceFoundBeforeItsCreationStepIsInitialisedOnce) {
  GameObject* go = GameObject::Create("Both");
  // On an inactive object Awake waits until activation. Without this, EarlyCaller would wake
  // inside its own AddComponent, before the Controller had been added.
  go->SetActive(false);
  auto* caller = go->AddComponent<EarlyCaller>();
  // Added second on purpose: the components wake in the order they were added, so the lookup comes
  // before the Controller's own creation step.
  Controller* controller = go->AddComponent<Controller>();
  go->SetActive(true);  // EarlyCaller's Awake runs first and finds the controller
  EXPECT_EQ(caller->seen, controller);
  // Both the early lookup and the Controller's own Awake reach the same instance, yet only one
  // "initialise" line may appear.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"initialise " + controller->label, "awake " + controller->label}));
  EXPECT_TRUE(controller->IsRegisteredInstance());
}

// With auto-initialise off, an instance that registers through its own Awake exists but stays
// uninitialised. Reading it afterwards returns it without an error, unlike the next test, where
// the lookup finds it before it has registered.
TEST_F(SingletonTest, InstanceThatDoesNotInitialiseItselfIsReportedWhenAccessed) {
  Settings::autoInitialise = false;
  GameObject* go = GameObject::Create("Lazy");
  go->SetActive(false);
  Controller* lazy = go->AddComponent<Controller>();
  go->SetActive(true);
  EXPECT_TRUE(Controller::_pExists());
  EXPECT_FALSE(Controller::_pIsInitialised());
  EXPECT_EQ(Controller::_pInstance(), lazy);  // registered: no test, no message
  EXPECT_EQ(log().Count(LogType::Error), 0u);
}

TEST_F(SingletonTest, FoundInstanceThatDoesNotAutoInitialiseLogsAndStaysUninitialised) {
  Settings::autoInitialise = false;
  GameObject* go = GameObject::Create("Both");
  go->SetActive(false);
  // Its Awake reads the instance before the Controller has woken, which sends the read through the
  // search and its initialisation check.
  go->AddComponent<EarlyCaller>();
  Controller* controller = go->AddComponent<Controller>();
  go->SetActive(true);
  // The message is compared as text, so a change to its wording has to be repeated here.
  EXPECT_TRUE(log().Contains(LogType::Error,
                             "singleton_test::Controller was not initialised before it's instance was accessed!"));
  EXPECT_TRUE(controller->IsRegisteredInstance());
  EXPECT_FALSE(Controller::_pIsInitialised());
}

// Once an instance that does not allow destruction is gone, the type stays closed: reads give null
// instead of creating a replacement, and later instances are refused.
TEST_F(SingletonTest, DestroyedInstanceLatchesTheTypeUnlessItAllowsIt) {
  Controller* first = Place("First");
  engine::DestroyImmediate(first->gameObject());
  EXPECT_EQ(Controller::_pInstance(), nullptr);
  EXPECT_FALSE(Controller::_pExists());
  // Removes the lines of the first instance's life, so the empty check below speaks only about the
  // late one.
  Journal().clear();
  Controller* late = Place("Late", engine::SceneManager::CreateScene("NewLevel"));
  engine::Ref<Controller> lateRef(late);
  // Refused although no instance is registered, so the cause is the latch and not a conflict.
  EXPECT_TRUE(late->IsRefusedInstance());
  EXPECT_TRUE(Journal().empty());  // no hook asked, no creation work
  StepFrame();
  EXPECT_FALSE(lateRef);
  EXPECT_EQ(Controller::_pInstance(), nullptr);
}

TEST_F(SingletonTest, InstanceThatAllowsBeingDestroyedComesBack) {
  // Must come before Place, because the constructor copies the flag into the instance.
  Settings::allowBeingDestroyed = true;
  Controller* first = Place("First");
  engine::DestroyImmediate(first->gameObject());
  EXPECT_TRUE(Journaled("destroy " + first->label));
  Controller* next = Controller::_pInstance();
  ASSERT_NE(next, nullptr);
  // Labels are compared instead of addresses, since a new object may be given the memory of the
  // destroyed one. The counter gives each Controller its own label.
  EXPECT_NE(next->label, first->label);
  EXPECT_TRUE(Controller::_pIsInitialised());
}

TEST_F(SingletonTest, FlagsComeFromContentAndTemplatesSupplyInstances) {
  // The template is named like the type and must be on disk before the first read. The value 7
  // differs from the default 0, so it can only come from this content.
  Write("templates/Packaged.template.json",
        R"({"components": [{"type": "Packaged", "fields": {"_value": 7, "_allowBeingDestroyed": true}}]})");
  Packaged* packaged = Packaged::_pInstance();
  ASSERT_NE(packaged, nullptr);
  EXPECT_EQ(packaged->_value, 7);
  EXPECT_TRUE(packaged->AllowBeingDestroyedFlag());
  EXPECT_TRUE(packaged->IsRegisteredInstance());
  EXPECT_TRUE(packaged->gameObject()->activeInHierarchy());
  EXPECT_EQ(Packaged::_pInstance(), packaged);
}

TEST_F(SingletonTest, ScriptableSingletonLoadsTheAssetNamedLikeItsType) {
  // The file carries the type name without its namespace. The level 3 differs from the default 0,
  // which separates a loaded asset from an empty one.
  Write("assets/GameSettings.asset.json", R"({"type": "GameSettings", "fields": {"_level": 3}})");
  GameSettings* settings = GameSettings::_pInstance();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->_level, 3);
  EXPECT_EQ(settings->initialised, 1);
  EXPECT_EQ(GameSettings::_pInstance(), settings);
  // Still 1 after the second read: Initialise runs when the instance is obtained, not on each
  // access.
  EXPECT_EQ(settings->initialised, 1);
  EXPECT_TRUE(GameSettings::_pExists());
  // Gone: the next read obtains it again (no latch).
  engine::DestroyImmediate(settings);
  EXPECT_FALSE(GameSettings::_pExists());
  GameSettings* again = GameSettings::_pInstance();
  ASSERT_NE(again, nullptr);
  // The counter belongs to the object, so 1 here means that the new instance went through
  // Initialise once itself.
  EXPECT_EQ(again->initialised, 1);
}

TEST_F(SingletonTest, ScriptableSingletonWithoutAnySourceWarnsOnceAndMakesAnEmptyOne) {
  GameSettings* empty = GameSettings::_pInstance();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->_level, 0);
  EXPECT_EQ(empty->initialised, 1);
  // This second read comes before the warnings are counted, so the count of one covers both reads.
  EXPECT_EQ(GameSettings::_pInstance(), empty);
  EXPECT_EQ(log().Count(LogType::Warning), 1u);
  EXPECT_TRUE(log().Contains(LogType::Warning,
                             "VeltoScriptableSingleton instance of type [singleton_test::GameSettings] couldn't be "
                             "found. Does it exist? Is it in a Resources folder, or has it been added to the "
                             "VeltoScriptableObjectReference?"));
  // The reference singleton was made empty on the way, and its empty list is cached.
  EXPECT_TRUE(VeltoScriptableObjectReference::_pExists());
}

TEST_F(SingletonTest, ScriptableSingletonTakesTheAssetListedByTheReference) {
  auto* special = engine::ScriptableObject::CreateInstance<SpecialTuning>();
  special->_speed = 2.5f;
  GameObject* go = GameObject::Create("References");
  // Keeps Awake back until the list is filled, because waking moves the list into the cache.
  go->SetActive(false);
  auto* reference = go->AddComponent<VeltoScriptableObjectReference>();
  // The list holds an empty entry, an asset of another type and the wanted one, so the search must
  // pass the first two to reach special.
  reference->_scriptableObjects = {nullptr, engine::ScriptableObject::CreateInstance<GameSettings>(), special};
  go->SetActive(true);
  Tuning* tuning = Tuning::_pInstance();
  EXPECT_EQ(tuning, special);  // a subclass counts; empty entries are skipped
  EXPECT_TRUE(reference->_scriptableObjects.empty());  // the list moved to the cache
  EXPECT_EQ(log().Count(LogType::Warning), 0u);
  engine::DestroyImmediate(go);  // the cache goes with the registered reference
  // Nothing here destroys special itself, so the null result shows that the lookup list is gone,
  // not the asset.
  EXPECT_EQ(VeltoScriptableObjectReference::GetScriptableObject<SpecialTuning>(), nullptr);
}

TEST_F(SingletonTest, SerializableWrapperCarriesItsData) {
  // The wrapper keeps its struct under "_data", and the names inside it are those registered for
  // Limits.
  Write("assets/Limits.asset.json",
        R"({"type": "LimitsAsset", "fields": {"_data": {"maxBoxes": 12, "label": "hard"}}})");
  auto* limits = engine::Resources::Load<LimitsAsset>("Limits");
  ASSERT_NE(limits, nullptr);
  EXPECT_EQ(limits->_pData().maxBoxes, 12);
  EXPECT_EQ(limits->_pData().label, "hard");
}

// A plain type, not an engine object. It sits in the unnamed namespace, which is why the expected
// warning spells that part out.
struct PlainFacade {
  int id = 0;
};

TEST_F(SingletonTest, FacadesHoldOneInstancePerType) {
  PlainFacade a{1}, b{2};
  EXPECT_EQ(Facades<PlainFacade>::Instance(), nullptr);
  Facades<PlainFacade>::Register(&a);
  EXPECT_EQ(log().Count(LogType::Warning), 0u);
  Facades<PlainFacade>::Register(&a);  // the same object twice
  EXPECT_TRUE(log().Contains(LogType::Warning,
                             "Overwritten pre-existing singleton reference for singleton_test::(anonymous "
                             "namespace)::PlainFacade"));
  Facades<PlainFacade>::Register(&b);
  EXPECT_EQ(Facades<PlainFacade>::Instance(), &b);
  // Registering null empties the slot. The slot is static while a and b are locals, so it must not
  // keep their addresses after the test.
  Facades<PlainFacade>::Register(nullptr);
  EXPECT_EQ(Facades<PlainFacade>::Instance(), nullptr);
  // The total after four Register calls; the first one, into an empty slot, gave no warning.
  EXPECT_EQ(log().Count(LogType::Warning), 2u);

  // An engine object that was destroyed reads as absent instead of dangling.
  GameObject* go = GameObject::Create("Facade");
  Facades<GameObject>::Register(go);
  engine::DestroyImmediate(go);
  EXPECT_EQ(Facades<GameObject>::Instance(), nullptr);
}

// The slot accepts a pointer only while empty. Here even setting the held pointer again returns
// false, whereas Facades replaces its entry and warns.
TEST_F(SingletonTest, SingletonSlotSetOnceAndUnsetIfCurrent) {
  int a = 1, b = 2;
  VeltoEngine::Singleton<int> slot;
  EXPECT_FALSE(slot._pExists());
  EXPECT_TRUE(slot.Set(&a));
  EXPECT_FALSE(slot.Set(&b));
  EXPECT_FALSE(slot.Set(&a));
  EXPECT_EQ(slot._pInstance(), &a);
  // Unset needs the pointer that is currently held, so an owner that never got the slot cannot
  // clear it for another.
  EXPECT_FALSE(slot.Unset(&b));
  slot._pInstance(&b);  // ignored while a is held
  EXPECT_EQ(slot._pInstance(), &a);
  // Assigning null is the exception to the ignored assignment above: it empties an occupied slot.
  slot._pInstance(nullptr);
  EXPECT_FALSE(slot._pExists());
  // The static forms apply the same rules to a pointer owned by the caller. Setting null reports
  // false, since nothing was stored.
  int* raw = nullptr;
  EXPECT_FALSE(VeltoEngine::Singleton<int>::Set(raw, nullptr));
  EXPECT_TRUE(VeltoEngine::Singleton<int>::Set(raw, &b));
  EXPECT_TRUE(VeltoEngine::Singleton<int>::Unset(raw, &b));
  EXPECT_EQ(raw, nullptr);
}

}  // namespace
}  // namespace singleton_test
