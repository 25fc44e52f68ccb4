// Finding scene objects by registered name, settings assets loaded once by
// type from real asset files, and textures by resource path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RegistryTestTypes.h"
#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Paths.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/EngineTest.h"
#include "shell/registry/ResourceLoadedTexture.h"
#include "shell/registry/SceneObjectReference.h"

namespace registry_test {
namespace {

using engine::GameObject;
using engine::LogType;

// Gives each test a content folder of its own with empty asset and texture folders. Content is not
// initialised here: the scene test does that itself, once its scene list is written.
class SceneObjectRegistryTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    _root = dataFolder() / "content";
    std::filesystem::create_directories(_root / "assets");
    std::filesystem::create_directories(_root / "textures");
    engine::Paths::SetContentPath(_root.string());
  }

  // Replaces the whole file if it exists. The parent folder must be there already, since an
  // ofstream creates none.
  void Write(const std::string& relative, const std::string& text) {
    std::ofstream out(_root / relative, std::ios::binary | std::ios::trunc);
    out << text;
  }

  // An object with a reference; the override is left empty when not given.
  static SceneObjectReference* MakeReference(const std::string& objectName, const std::string& nameOverride = "") {
    GameObject* go = GameObject::Create(objectName);
    // The object stays inactive while the reference is set up, so that the override is in place
    // when activation lets it register. Otherwise "Other" with the override "Door" could register
    // as "Other".
    go->SetActive(false);
    auto* reference = go->AddComponent<SceneObjectReference>();
    reference->_nameOverride = nameOverride;
    go->SetActive(true);
    return reference;
  }

  std::filesystem::path _root;
};

TEST_F(SceneObjectRegistryTest, DuplicateNamesKeepTheFirstUntilItIsDestroyed) {
  SceneObjectReference* first = MakeReference("Door");
  // The object's own name is different; the clash comes from the override alone.
  SceneObjectReference* second = MakeReference("Other", "Door");
  EXPECT_TRUE(log().Contains(LogType::Error, "[SceneObjectReference] Already registered reference named 'Door'"));
  EXPECT_EQ(SceneObjectReference::FindGameObject("Door"), first->gameObject());

  // The second reference never got the name, so destroying it must warn and leave the first one's
  // entry in place.
  engine::DestroyImmediate(second->gameObject());
  EXPECT_TRUE(log().Contains(LogType::Warning, "[SceneObjectReference] Reference named 'Door' not registered"));
  EXPECT_EQ(SceneObjectReference::FindGameObject("Door"), first->gameObject());

  GameObject* firstObject = first->gameObject();
  engine::DestroyImmediate(firstObject);
  EXPECT_EQ(SceneObjectReference::FindGameObject("Door"), nullptr);
  // The name is free again.
  SceneObjectReference* third = MakeReference("Door");
  EXPECT_EQ(SceneObjectReference::FindGameObject("Door"), third->gameObject());
  // The one error is the clash above: neither the removals nor the third registration added
  // another.
  EXPECT_EQ(log().Count(LogType::Error), 1u);
}

TEST_F(SceneObjectRegistryTest, UnknownAndEmptyNamesGiveNothingSilently) {
  MakeReference("Door");
  // An empty name, one that differs from "Door" only by case, and one that was never registered.
  for (const char* name : {"", "door", "Window"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SceneObjectReference::FindGameObject(name), nullptr);
    EXPECT_EQ(SceneObjectReference::FindComponent<Lamp>(name), nullptr);
  }
  EXPECT_TRUE(log().Entries().empty());
}

TEST_F(SceneObjectRegistryTest, FindComponentPrefersTheChosenComponentOnlyWhenItIsTheAskedType) {
  GameObject* go = GameObject::Create("Porch");
  go->SetActive(false);
  Shade* shade = go->AddComponent<Shade>();
  Lamp* lamp = go->AddComponent<Lamp>();
  Lamp* secondLamp = go->AddComponent<Lamp>();
  auto* reference = go->AddComponent<SceneObjectReference>();
  // The second lamp is chosen because a plain search of the object would meet the first lamp
  // before it, so the two results can be told apart.
  reference->_component = secondLamp;
  go->SetActive(true);

  EXPECT_EQ(SceneObjectReference::FindComponent<Lamp>("Porch"), secondLamp);  // not the first lamp
  // The chosen component is a Lamp and cannot serve as a Shade, so the lookup falls back to the
  // object's other components.
  EXPECT_EQ(SceneObjectReference::FindComponent<Shade>("Porch"), shade);      // the object's own
  // The shade was added first and is a Behaviour too, so getting the second lamp shows that the
  // chosen component is tried before the object is searched.
  EXPECT_EQ(SceneObjectReference::FindComponent<engine::Behaviour>("Porch"), secondLamp);  // a base type
  EXPECT_NE(lamp, secondLamp);

  EXPECT_TRUE(SceneObjectReference::DoesReferenceMatchType(reference, Lamp::StaticType()));
  EXPECT_TRUE(SceneObjectReference::DoesReferenceMatchType(reference, engine::Behaviour::StaticType()));
  // False although the object has a Shade: matching looks at the chosen component, not at its
  // neighbours.
  EXPECT_FALSE(SceneObjectReference::DoesReferenceMatchType(reference, Shade::StaticType()));
  EXPECT_TRUE(SceneObjectReference::DoesReferenceExactlyMatchType(reference, Lamp::StaticType()));
  // The exact match wants the component's own type, so a base class that passes the looser check
  // fails here.
  EXPECT_FALSE(SceneObjectReference::DoesReferenceExactlyMatchType(reference, engine::Behaviour::StaticType()));

  // Without a chosen component the reference stands for the object itself.
  SceneObjectReference* plain = MakeReference("Gate");
  EXPECT_TRUE(SceneObjectReference::DoesReferenceExactlyMatchType(plain, engine::ObjectTypeOf<GameObject>()));
  EXPECT_EQ(SceneObjectReference::FindComponent<Lamp>("Gate"), nullptr);
}

TEST_F(SceneObjectRegistryTest, ReferencesFromAContentFileRegisterUnderTheirNames) {
  std::filesystem::create_directories(_root / "scenes");
  Write("scenes/build.json", R"({"scenes": ["Hall"]})");
  // The "ref" of 2 points at the component with "id" 2, the second lamp, and the override replaces
  // the object name "Light" for lookups.
  Write("scenes/Hall.scene.json", R"({"objects": [
    {"name": "Light", "components": [
      {"type": "Lamp"},
      {"type": "Lamp", "id": 2},
      {"type": "SceneObjectReference", "fields": {"_nameOverride": "HallLight", "_component": {"ref": 2}}}
    ]}]})");
  engine::Content::Initialise();
  engine::SceneManager::LoadScene("Hall");
  GameObject* light = SceneObjectReference::FindGameObject("HallLight");
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->GetName(), "Light");
  // Index 1 is the second lamp; a reference that lost its link would give the one at index 0.
  EXPECT_EQ(SceneObjectReference::FindComponent<Lamp>("HallLight"), light->GetComponents<Lamp>().at(1));
}

TEST_F(SceneObjectRegistryTest, SettingsLoadOnceAndStayWhateverNameIsAskedLater) {
  EXPECT_FALSE(TuningAsset::Exists("A"));  // no file yet; tried again next time
  EXPECT_EQ(TuningAsset::GetSettings("A"), nullptr);
  Write("assets/A.asset.json", R"({"type": "TuningAsset", "fields": {"_data": {"speed": 3, "label": "slow"}}})");
  // B differs in both fields, so reading it by mistake would show as 9 and "fast".
  Write("assets/B.asset.json", R"({"type": "TuningAsset", "fields": {"_data": {"speed": 9, "label": "fast"}}})");

  const Tuning* a = TuningAsset::GetSettings("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->speed, 3);
  EXPECT_EQ(a->label, "slow");
  const Tuning* b = TuningAsset::GetSettings("B");
  // The same pointer, not just equal values: the loaded settings are kept per type, and the name
  // matters only until a load succeeds.
  EXPECT_EQ(b, a);
  EXPECT_EQ(TuningAsset::GetInstance("B")->_pData().label, "slow");
  // The tag carries the name of the data struct, not of the asset class.
  EXPECT_EQ(TuningAsset::LOG_TAG(), "[ResourceLoadedSettings:Tuning] ");
}

TEST_F(SceneObjectRegistryTest, TexturesComeFromTheAssignedOneOrTheResourcePath) {
  engine::Texture2D* assigned = engine::Texture2D::Create(2, 2, "Assigned");
  // A real PNG file under the textures folder.
  engine::Image image;
  image.width = 3;
  image.height = 1;
  // Three pixels of four bytes each, red, green and blue: 3 x 1 x 4 = 12 values.
  image.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
  std::filesystem::create_directories(_root / "textures" / "icons");
  ASSERT_TRUE(engine::ImageFile::SavePng(image, (_root / "textures" / "icons" / "crate.png").string()));

  VeltoEngine::ResourceLoadedTexture fromPath;
  // The path starts at the textures folder and leaves out the extension, so this finds
  // textures/icons/crate.png.
  fromPath._resourcePath = "icons/crate";
  engine::Texture* loaded = fromPath._pTexture();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->width(), 3);
  EXPECT_EQ(loaded->height(), 1);

  VeltoEngine::ResourceLoadedTexture empty;
  EXPECT_FALSE(empty._pIsValid());
  EXPECT_EQ(empty._pTexture(), nullptr);

  VeltoEngine::ResourceLoadedTexture missing;
  missing._resourcePath = "icons/none";
  EXPECT_TRUE(missing._pIsValid());  // the path alone counts
  EXPECT_EQ(missing._pTexture(), nullptr);
  EXPECT_EQ(missing.ToString(), "icons/none");

  VeltoEngine::ResourceLoadedTexture escaping;
  // Two steps up from the textures folder lead out of the content folder; the result is null, as
  // for a missing file.
  escaping._resourcePath = "../../secret";
  EXPECT_EQ(escaping._pTexture(), nullptr);

  VeltoEngine::ResourceLoadedTexture both;
  // No file exists at this path, so a texture can only come from the assigned one, which also
  // decides the text of ToString.
  both._resourcePath = "icons/none";
  both._preLoadedTexture = assigned;
  EXPECT_EQ(both._pTexture(), assigned);
  EXPECT_EQ(both.ToString(), "Assigned");
  // Covers every case above: an empty, missing or outside path gives null without a log entry.
  EXPECT_TRUE(log().Entries().empty());
}

}  // namespace
}  // namespace registry_test
