/*
 * Checks how named resources are found, shared, awaited and forgotten. Each test writes small
 * files under the content root and asks Resources for them by name, with the requested class
 * deciding what may come back. Repeated requests must give the same instance until it is destroyed
 * or the content path changes. Asynchronous requests depend on stepped frames, so nothing
 * completes until StepFrame runs.
 */
#include <memory>
#include <string>
#include <vector>

#include "ContentTestSupport.h"
#include "engine/content/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace content_test {
namespace {

using engine::GameObject;
using engine::Resources;

class ContentResourcesTest : public ContentTest {};

TEST_F(ContentResourcesTest, DataAssetsLoadOnceWithTheirFieldsBeforeAwake) {
  // The two files refer to each other, once with a plain name and once with an asset object, so
  // both spellings are covered along with the cycle.
  Write("assets/Rating.asset.json",
        R"({"type": "CtAsset", "fields": {"_threshold": 0.5, "_names": ["a", "b"], "_next": "Other"}})");
  Write("assets/Other.asset.json", R"({"type": "CtAsset", "fields": {"_next": {"asset": "Rating"}}})");
  auto* rating = Resources::Load<CtAsset>("Rating");
  ASSERT_NE(rating, nullptr);
  EXPECT_EQ(rating->GetName(), "Rating");
  EXPECT_EQ(rating->_threshold, 0.5f);
  EXPECT_EQ(rating->_names, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(rating->awakeCount, 1);
  // Awake noted 0.5, not the default, so the fields were filled in before it ran.
  EXPECT_EQ(rating->thresholdSeenInAwake, 0.5f);
  // Assets that refer to each other resolve to the same instances.
  ASSERT_TRUE(rating->_next);
  EXPECT_EQ(rating->_next->_next.Get(), rating);
  EXPECT_EQ(Resources::Load<CtAsset>("Rating"), rating);
  // Asking through a base class must find the instance already loaded, not make a second one.
  EXPECT_EQ(Resources::Load<engine::ScriptableObject>("Rating"), rating);
  EXPECT_EQ(Resources::Load<engine::Object>("Rating"), rating);
  EXPECT_EQ(ErrorCount(), 0u);

  // A destroyed asset reads absent and is loaded afresh.
  engine::Ref<CtAsset> old(rating);
  engine::DestroyImmediate(rating);
  EXPECT_FALSE(old);
  auto* again = Resources::Load<CtAsset>("Rating");
  ASSERT_NE(again, nullptr);
  // Compares references, not bare pointers: a new object could be given the address of the old
  // one, and the pointers would then look equal.
  EXPECT_NE(engine::Ref<CtAsset>(again), old);
}

// Rating exists only as a data asset, so asking for another class gives null. Neither that nor an
// absent name counts as an error.
TEST_F(ContentResourcesTest, MissingOrMistypedResourcesGiveNothingQuietly) {
  Write("assets/Rating.asset.json", R"({"type": "CtAsset"})");
  EXPECT_EQ(Resources::Load<CtAsset>("Nowhere"), nullptr);
  EXPECT_EQ(Resources::Load<GameObject>("Rating"), nullptr);
  EXPECT_EQ(Resources::Load<engine::TextAsset>("Rating"), nullptr);
  EXPECT_EQ(Resources::Load<CtProbe>("Rating"), nullptr);
  EXPECT_EQ(ErrorCount(), 0u);
}

TEST_F(ContentResourcesTest, TextResourcesKeepTheirBytes) {
  // The carriage return is there to show that line ends are not converted on reading.
  Write("text/BuildInfo.txt", "PROJECT_CODE=VANMOL\r\nBUILD_ID=42");
  auto* text = Resources::Load<engine::TextAsset>("BuildInfo");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "PROJECT_CODE=VANMOL\r\nBUILD_ID=42");
  EXPECT_EQ(text->GetName(), "BuildInfo");
  std::filesystem::create_directories(_root / "text" / "sub");
  Write("text/sub/Nested.txt", "n");
  ASSERT_NE(Resources::LoadText("sub/Nested"), nullptr);
  EXPECT_EQ(Resources::LoadText("sub/Nested")->text(), "n");
}

TEST_F(ContentResourcesTest, TemplatesStayAsleepAndOutsideTheLoadedScenes) {
  // The file gives no name, so the object is expected to take that of the file, Crate.
  Write("templates/Crate.template.json",
        R"({"tag": "Crate", "components": [{"type": "CtProbe", "fields": {"_value": 4}}], "children": [{"name": "Lid"}]})");
  GameObject* crate = Resources::Load<GameObject>("Crate");
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->GetName(), "Crate");
  // The template's own flag is on although it is inactive in the hierarchy, so activeSelf alone
  // does not tell that it is asleep.
  EXPECT_TRUE(crate->activeSelf());
  EXPECT_FALSE(crate->activeInHierarchy());
  EXPECT_EQ(Resources::Load<CtProbe>("Crate"), crate->GetComponent<CtProbe>());
  EXPECT_EQ(crate->GetComponent<CtProbe>()->_value, 4);
  EXPECT_EQ(GameObject::Find("Crate"), nullptr);
  EXPECT_EQ(GameObject::FindWithTag("Crate"), nullptr);
  StepFrames(2);
  EXPECT_TRUE(CtProbe::Events().empty());
  EXPECT_EQ(Resources::LoadTemplate("Crate"), crate);
}

// Loads a resource from a routine and notes the frame it resumed in.
class CtResourceWaiter : public engine::Behaviour {
 public:
  // Stays 0 if the routine never resumes, which the test tells apart from the expected frame 1.
  uint64_t resumedFrame = 0;
  CtAsset* loaded = nullptr;
  engine::Routine LoadAndWait() {
    // The request is a local of the routine, so it is kept across the wait and can be read after
    // resuming.
    auto request = Resources::LoadAsync<CtAsset>("Rating");
    co_await request;
    resumedFrame = engine::Time::frameCount();
    loaded = request->Get<CtAsset>();
  }
};

TEST_F(ContentResourcesTest, AsyncLoadsCompleteInTheNextFrameAndCanBeAwaited) {
  Write("assets/Rating.asset.json", R"({"type": "CtAsset", "fields": {"_threshold": 2}})");
  auto request = Resources::LoadAsync<CtAsset>("Rating");
  int completions = 0;
  request->completed.Add([&](engine::AsyncOperation*) { ++completions; });
  // Checked before any frame is stepped: even though the file is there, the request must not
  // finish at once.
  EXPECT_FALSE(request->IsDone());
  EXPECT_EQ(request->asset(), nullptr);

  auto* waiter = GameObject::Create("Waiter")->AddComponent<CtResourceWaiter>();
  waiter->StartRoutine(waiter->LoadAndWait());
  StepFrame();
  EXPECT_TRUE(request->IsDone());
  EXPECT_EQ(completions, 1);
  ASSERT_NE(request->Get<CtAsset>(), nullptr);
  EXPECT_EQ(request->Get<CtAsset>()->_threshold, 2.0f);
  // Exactly one frame has been stepped, so the waiter resumed in the same frame that completed the
  // load.
  EXPECT_EQ(waiter->resumedFrame, 1u);
  EXPECT_EQ(waiter->loaded, request->Get<CtAsset>());

  auto missing = Resources::LoadAsync<CtAsset>("Nowhere");
  StepFrame();
  // A name without a file still completes, with a null asset, so waiting code is not left hanging.
  EXPECT_TRUE(missing->IsDone());
  EXPECT_EQ(missing->asset(), nullptr);
}

TEST_F(ContentResourcesTest, NamesThatLeaveTheirFolderAreRefused) {
  Write("assets/Rating.asset.json", R"({"type": "CtAsset"})");
  // Rating exists, and ../assets/Rating and ./Rating would lead to it as plain paths, so null must
  // come from the refusal and not from an absent file.
  for (const std::string name : {"../assets/Rating", "/etc/passwd", "a/../../Rating", "", "a//b", "a\\b", "./Rating"}) {
    log().Clear();
    EXPECT_EQ(Resources::Load<engine::Object>(name), nullptr) << name;
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "refused the name")) << name;
  }
  // A single slash between plain parts stays allowed, so subfolders can be used.
  EXPECT_TRUE(engine::Content::IsSafeName("ui/Popup"));
}

TEST_F(ContentResourcesTest, PointingTheContentElsewhereForgetsWhatWasLoaded) {
  Write("assets/Rating.asset.json", R"({"type": "CtAsset", "fields": {"_threshold": 1}})");
  auto* first = Resources::Load<CtAsset>("Rating");
  ASSERT_NE(first, nullptr);
  const std::filesystem::path other = dataFolder() / "other";
  std::filesystem::create_directories(other / "assets");
  // The unnamed stream closes at the end of this statement, so the text is on disk before the load
  // below.
  std::ofstream(other / "assets" / "Rating.asset.json") << R"({"type": "CtAsset", "fields": {"_threshold": 2}})";
  engine::Paths::SetContentPath(other.string());
  auto* second = Resources::Load<CtAsset>("Rating");
  ASSERT_NE(second, nullptr);
  // Both folders hold a Rating; getting 2 and not 1 proves that the earlier instance was not
  // reused.
  EXPECT_EQ(second->_threshold, 2.0f);
}

}  // namespace
}  // namespace content_test
